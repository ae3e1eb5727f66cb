#!/usr/bin/env python3
"""Contract generator: turns a contract definition file into C++.

Usage: contractgen.py <definition file> <output folder>
       contractgen.py --list <definition file>

Writes <Name>_Intf.h, <Name>_Intf.cpp, <Name>_Intf_Proxy.cpp,
<Name>_Intf_Invoker.h and <Name>_Intf_Invoker.cpp, where <Name> is the
definition file's base name, and for a large contract further units
<Name>_Intf_<n>.cpp, <Name>_Intf_Proxy_<n>.cpp and <Name>_Intf_Invoker_<n>.cpp;
--list prints the names of the files it would write, separated by ";". The format is described in README.md beside
this script. Inconsistent input is refused with "file:line: message".
"""

import os
import re
import sys

# ---------------------------------------------------------------------------
# Kinds

# definition word -> (field kind, C++ type, default, serializer suffix)
SCALARS = {
    'Integer': ('Integer', 'qint32', '0', 'Integer'),
    'Int64': ('Int64', 'qint64', '0', 'Int64'),
    'Boolean': ('Boolean', 'bool', 'false', 'Boolean'),
    'Double': ('Double', 'double', '0.0', 'Double'),
    'Currency': ('Currency', 'TROCurrency', '0', 'Currency'),
    'DateTime': ('DateTime', 'TDateTime', '0.0', 'DateTime'),
    'String': ('AnsiString', 'QString', None, 'AnsiString'),
    'AnsiString': ('AnsiString', 'QString', None, 'AnsiString'),
    'Utf8String': ('Utf8String', 'QString', None, 'Utf8String'),
    'WideString': ('WideString', 'QString', None, 'WideString'),
    'Guid': ('Guid', 'QUuid', None, 'Guid'),
}
BINARY = 'Binary'

CPP_KEYWORDS = set('''
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast
else enum explicit export extern false float for friend goto if inline int long
mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected
public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try
typedef typeid typename union unsigned using virtual void volatile wchar_t while xor
xor_eq emit signals slots foreach forever Q_EMIT Q_SIGNALS Q_SLOTS
'''.split())
# Members of the bases that a generated name must not hide.
STRUCT_MEMBERS = set('''ClassInfo ClassType ClassName InheritsFrom Assign ReadFrom WriteTo
FieldValue HeldObject FieldTable'''.split())
EXCEPTION_MEMBERS = STRUCT_MEMBERS | set('''AssignFrom Raise Message SetMessage what'''.split())
PROXY_MEMBERS = set('''Message Channel GetInterfaceName InterfaceNameInUse CallScope'''.split())
WRITER_MEMBERS = set('''ExcludeSender ExcludeSessionList SessionList EventScope'''.split())

IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
GUID = re.compile(r'^\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}$')


class DefinitionError(Exception):
    pass


def cpp_name(name, members=frozenset()):
    """C++ identifier for a wire name; the wire name itself stays as it is."""
    return name + '_' if name in CPP_KEYWORDS or name in members else name


def binary_order_key(name):
    """Order of the binary message: names compared character by character after
    upper-casing the letters a-z; a name that begins with "Vrenn" ranks as
    though it began with "Na"; a prefix comes before the longer name."""
    key = ''.join(chr(ord(c) - 32) if 'a' <= c <= 'z' else c for c in name)
    if key.startswith('VRENN'):
        key = 'NA' + key[5:]
    return key


# ---------------------------------------------------------------------------
# Model


class Field:
    def __init__(self, name, type_name, where):
        self.name = name
        self.type_name = type_name
        self.where = where
        self.type = None  # resolved: ('scalar', word) | ('binary',) | ('struct', S) | ('array', A) | ('enum', E)


class Struct:
    def __init__(self, name, parent, where, unit):
        self.name = name
        self.parent_name = parent
        self.parent = None
        self.fields = []
        self.where = where
        self.unit = unit

    def chain(self):
        out = []
        s = self
        while s:
            out.append(s)
            s = s.parent
        return list(reversed(out))

    def all_fields(self):
        return [f for s in self.chain() for f in s.fields]


class Array:
    def __init__(self, name, item, options, where, unit):
        self.name = name
        self.item_name = item
        self.item = None
        self.options = options
        self.where = where
        self.unit = unit


class Enum:
    def __init__(self, name, where, unit):
        self.name = name
        self.values = []  # (identifier, wire name)
        self.where = where
        self.unit = unit


class ExceptionType(Struct):
    pass


class Param:
    def __init__(self, direction, name, type_name, where):
        self.direction = direction
        self.name = name
        self.type_name = type_name
        self.type = None
        self.where = where


class Operation:
    def __init__(self, name, params, result, where, result_wire=None):
        self.name = name
        self.params = params
        self.result_name = result
        # The result's element name in a SOAP message ("Result" unless the
        # contract names it).
        self.result_wire = result_wire or 'Result'
        self.result = None
        self.where = where


class Service:
    def __init__(self, name, guid, options, where, unit, base=None):
        self.name = name
        self.guid = guid
        self.options = options
        self.operations = []  # its own, in file order
        self.where = where
        self.unit = unit
        self.base_name = base
        self.base = None

    def all_operations(self):
        """The inherited operations (the base's base first), then its own."""
        return (self.base.all_operations() if self.base else []) + self.operations


class EventSink(Service):
    def events(self):
        return self.operations


class Unit:
    def __init__(self, path):
        self.path = path
        self.base = os.path.splitext(os.path.basename(path))[0]
        self.name = self.base + '_Intf'
        self.library = None
        self.imports = []  # Unit objects
        self.decls = []  # in file order
        self.types = {}  # case-folded name -> declaration (own only)


# ---------------------------------------------------------------------------
# Parsing


def fail(where, message):
    raise DefinitionError('%s:%d: %s' % (where[0], where[1], message))


def check_ident(name, where, what):
    if not IDENT.match(name):
        fail(where, '%s "%s" is not a valid name' % (what, name))


PARAM = re.compile(r'^(?:(in|out|inout)\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*:\s*([A-Za-z_][A-Za-z0-9_]*)$')
OPERATION = re.compile(r'^([A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)\s*(?::\s*([A-Za-z_][A-Za-z0-9_]*)(?:\s+as\s+([A-Za-z_][A-Za-z0-9_]*))?)?$')


def parse(path, loaded):
    path = os.path.normpath(os.path.abspath(path))
    if path in loaded:
        if loaded[path] is None:
            raise DefinitionError('%s: imports itself (directly or through other files)' % path)
        return loaded[path]
    loaded[path] = None
    unit = Unit(path)
    try:
        with open(path, encoding='utf-8') as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise DefinitionError('%s: cannot read: %s' % (path, e.strerror))

    current = None  # the declaration whose members follow
    for number, raw in enumerate(lines, 1):
        where = (path, number)
        text = raw.split('#', 1)[0].rstrip()
        if not text.strip():
            continue
        indented = text[0] in ' \t'
        text = text.strip()
        if indented:
            if current is None:
                fail(where, 'indented line outside a declaration')
            parse_member(current, text, where)
            continue
        words = text.split()
        keyword = words[0]
        current = None
        if keyword == 'import':
            if len(words) != 2:
                fail(where, 'expected: import <definition file>')
            target = os.path.join(os.path.dirname(path), words[1])
            if not os.path.exists(target):
                fail(where, 'imported file "%s" not found' % words[1])
            unit.imports.append(parse(target, loaded))
        elif keyword == 'library':
            if len(words) != 2:
                fail(where, 'expected: library <name>')
            if unit.library:
                fail(where, 'library given twice')
            check_ident(words[1], where, 'library')
            unit.library = words[1]
        elif keyword == 'struct':
            m = re.match(r'^struct\s+(\w+)\s*(?::\s*(\w+))?$', text)
            if not m:
                fail(where, 'expected: struct <name> [: <parent>]')
            current = Struct(m.group(1), m.group(2), where, unit)
        elif keyword == 'exception':
            m = re.match(r'^exception\s+(\w+)\s*(?::\s*(\w+))?$', text)
            if not m:
                fail(where, 'expected: exception <name> [: <parent>]')
            current = ExceptionType(m.group(1), m.group(2), where, unit)
        elif keyword == 'array':
            m = re.match(r'^array\s+(\w+)\s+of\s+(\w+)((?:\s+\w+)*)$', text)
            if not m:
                fail(where, 'expected: array <name> of <item type> [addnew]')
            options = m.group(3).split()
            for option in options:
                if option not in ('addnew',):
                    fail(where, 'unknown array option "%s"' % option)
            current = Array(m.group(1), m.group(2), options, where, unit)
        elif keyword == 'enum':
            if len(words) != 2:
                fail(where, 'expected: enum <name>, values on the lines below')
            current = Enum(words[1], where, unit)
        elif keyword == 'eventsink':
            if len(words) != 3 or not GUID.match(words[2]):
                fail(where, 'expected: eventsink <name> {sink id}')
            current = EventSink(words[1], words[2].upper(), [], where, unit)
        elif keyword == 'service':
            m = re.match(r'^service\s+(\w+)\s+(\S+)(?:\s*:\s*(\w+))?((?:\s+\w+)*)$', text)
            if not m or not GUID.match(m.group(2)):
                fail(where, 'expected: service <name> {interface id} [: <base service>] [proxyonly]')
            options = m.group(4).split()
            for option in options:
                if option not in ('proxyonly',):
                    fail(where, 'unknown service option "%s"' % option)
            current = Service(m.group(1), m.group(2).upper(), options, where, unit, m.group(3))
        else:
            fail(where, 'unknown declaration "%s"' % keyword)
        if current is not None:
            check_ident(current.name, where, 'name')
            key = current.name.lower()
            if key in unit.types:
                other = unit.types[key]
                fail(where, 'duplicate name "%s" (first declared at line %d)' % (current.name, other.where[1]))
            unit.types[key] = current
            unit.decls.append(current)
    loaded[path] = unit
    return unit


def parse_member(decl, text, where):
    if isinstance(decl, (Struct, ExceptionType)):
        words = text.split()
        if len(words) != 2:
            fail(where, 'expected: <field name> <type>')
        check_ident(words[0], where, 'field')
        decl.fields.append(Field(words[0], words[1], where))
    elif isinstance(decl, Enum):
        for item in re.split(r'[\s,]+', text):
            if not item:
                continue
            ident, _, wire = item.partition('=')
            check_ident(ident, where, 'enum value')
            wire = wire.strip('"') if wire else ident
            decl.values.append((ident, wire, where))
    elif isinstance(decl, Service):
        m = OPERATION.match(text)
        if not m:
            fail(where, 'expected: <operation>(<params>)[: <result type> [as <result name>]]')
        params = []
        body = m.group(2).strip()
        if body:
            for part in re.split(r'[;,]', body):
                pm = PARAM.match(part.strip())
                if not pm:
                    fail(where, 'bad parameter "%s" (expected [in|out|inout] <name>: <type>)' % part.strip())
                params.append(Param(pm.group(1) or 'in', pm.group(2), pm.group(3), where))
        decl.operations.append(Operation(m.group(1), params, m.group(3), where, m.group(4)))
    else:
        fail(where, '%s takes no member lines' % type(decl).__name__.lower())


# ---------------------------------------------------------------------------
# Checking


def all_units(unit, seen=None):
    if seen is None:
        seen = []
    for imported in unit.imports:
        all_units(imported, seen)
    if unit not in seen:
        seen.append(unit)
    return seen


def check(unit):
    # Imported units first: a structure may derive from an imported one, and
    # the inherited fields need their types resolved before code is written.
    if getattr(unit, 'checked', False):
        return
    unit.checked = True
    for imported in unit.imports:
        check(imported)
    units = all_units(unit)
    known = {}
    for u in units:
        for key, decl in u.types.items():
            if key in known and known[key] is not decl:
                fail(decl.where, 'duplicate name "%s" (also declared at %s:%d)'
                     % (decl.name, known[key].where[0], known[key].where[1]))
            known[key] = decl

    def resolve(type_name, where, allow_binary=True):
        if type_name in SCALARS:
            return ('scalar', type_name)
        if type_name == BINARY:
            if not allow_binary:
                fail(where, 'Binary is not allowed here')
            return ('binary',)
        decl = known.get(type_name.lower())
        if decl is None or decl.name != type_name:
            if decl is not None:
                fail(where, 'type "%s" is spelled "%s" where it is declared' % (type_name, decl.name))
            fail(where, 'unknown type "%s"' % type_name)
        if type(decl) is Struct:
            return ('struct', decl)
        if isinstance(decl, Array):
            return ('array', decl)
        if isinstance(decl, Enum):
            return ('enum', decl)
        fail(where, '"%s" cannot be used as a type' % type_name)

    enum_idents = {}
    for decl in unit.decls:
        if isinstance(decl, (Struct, ExceptionType)):
            if decl.parent_name:
                parent = known.get(decl.parent_name.lower())
                if parent is None or parent.name != decl.parent_name:
                    fail(decl.where, 'parent "%s" of "%s" is not declared' % (decl.parent_name, decl.name))
                if type(parent) is not type(decl):
                    fail(decl.where, 'parent "%s" of "%s" is not %s' % (
                        decl.parent_name, decl.name, 'a structure' if type(decl) is Struct else 'an exception'))
                decl.parent = parent
            members = STRUCT_MEMBERS if type(decl) is Struct else EXCEPTION_MEMBERS
            for f in decl.fields:
                f.type = resolve(f.type_name, f.where)
                f.cpp = cpp_name(f.name, members)
        elif isinstance(decl, Array):
            item = resolve(decl.item_name, decl.where, allow_binary=False)
            if item[0] in ('array', 'enum'):
                fail(decl.where, 'arrays of %s items are not supported' % item[0])
            if 'addnew' in decl.options and item[0] != 'struct':
                fail(decl.where, 'addnew needs a structure item')
            decl.item = item
        elif isinstance(decl, Enum):
            if not decl.values:
                fail(decl.where, 'enum "%s" has no values' % decl.name)
    for u in units:
        for decl in u.decls:
            if isinstance(decl, Enum):
                for ident, _, where in decl.values:
                    if ident in enum_idents and enum_idents[ident] is not decl:
                        fail(where, 'enum value "%s" is declared twice' % ident)
                    if ident in enum_idents and u is unit:
                        fail(where, 'enum value "%s" is declared twice' % ident)
                    enum_idents[ident] = decl

    # Cycles, and fields that repeat within a chain.
    for decl in unit.decls:
        if isinstance(decl, (Struct, ExceptionType)):
            seen = set()
            p = decl
            while p:
                if id(p) in seen:
                    fail(decl.where, '"%s" descends from itself' % decl.name)
                seen.add(id(p))
                p = p.parent
            names = {}
            chain = []
            p = decl
            while p:
                chain.append(p)
                p = p.parent
            for s in reversed(chain):
                for f in s.fields:
                    key = f.name.lower()
                    if key in names:
                        fail(f.where, 'field "%s" repeats "%s" of the same class chain (line %d)'
                             % (f.name, names[key].name, names[key].where[1]))
                    names[key] = f
            for f in decl.fields:
                if f.name == decl.name:
                    fail(f.where, 'field "%s" has the name of its class' % f.name)

    for decl in unit.decls:
        if isinstance(decl, Service):
            what = 'event sink' if isinstance(decl, EventSink) else 'service'
            if not unit.library and 'proxyonly' not in decl.options:
                fail(decl.where, '%s "%s" needs a library line in its file' % (what, decl.name))
            ops = {}
            for op in decl.operations:
                check_ident(op.name, op.where, 'operation')
                if op.name.lower() in ops:
                    fail(op.where, 'duplicate %s "%s" (line %d)' % (
                        'event' if isinstance(decl, EventSink) else 'operation', op.name, ops[op.name.lower()].where[1]))
                if isinstance(decl, EventSink):
                    if op.result_name:
                        fail(op.where, 'event "%s" has a result; events have none' % op.name)
                    for p in op.params:
                        if p.direction != 'in':
                            fail(p.where, 'parameter "%s" of event "%s" is %s; events take in-parameters only'
                                 % (p.name, op.name, p.direction))
                ops[op.name.lower()] = op
                names = {}
                for p in op.params:
                    if p.name.lower() in names:
                        fail(p.where, 'duplicate parameter "%s" in "%s"' % (p.name, op.name))
                    if op.result_name and p.name.lower() == op.result_wire.lower():
                        fail(p.where, 'parameter "Result" of "%s" clashes with its result' % op.name)
                    names[p.name.lower()] = p
                    p.type = resolve(p.type_name, p.where)
                if op.result_name:
                    op.result = resolve(op.result_name, op.where)
            if 'proxyonly' in decl.options and decl.operations:
                fail(decl.where, 'a proxyonly service declares no operations')
            if decl.base_name:
                base = known.get(decl.base_name.lower())
                if base is None or base.name != decl.base_name:
                    fail(decl.where, 'base service "%s" of "%s" is not declared' % (decl.base_name, decl.name))
                if type(base) is not Service:
                    fail(decl.where, 'base "%s" of "%s" is not a service' % (decl.base_name, decl.name))
                if 'proxyonly' in decl.options:
                    fail(decl.where, 'a proxyonly service names no base service')
                if 'proxyonly' in base.options:
                    fail(decl.where, 'base service "%s" of "%s" is proxyonly: it has no operations to inherit'
                         % (base.name, decl.name))
                decl.base = base

    # Base chains: no cycles, and no operation declared again below its base.
    for decl in unit.decls:
        if type(decl) is Service and decl.base:
            seen, p = set(), decl
            while p:
                if id(p) in seen:
                    fail(decl.where, 'service "%s" descends from itself' % decl.name)
                seen.add(id(p))
                p = p.base
            inherited = {op.name.lower(): (b, op) for b in [decl.base] for op in b.all_operations()}
            for op in decl.operations:
                if op.name.lower() in inherited:
                    b, other = inherited[op.name.lower()]
                    fail(op.where, 'operation "%s" repeats "%s" of its base service (%s:%d)'
                         % (op.name, other.name, os.path.basename(other.where[0]), other.where[1]))


# ---------------------------------------------------------------------------
# Emitting


def struct_order(unit):
    """Own structures with every parent before its children, else file order."""
    own = [d for d in unit.decls if type(d) is Struct]
    done, out = set(), []

    def visit(s):
        if id(s) in done or s.unit is not unit:
            return
        if s.parent:
            visit(s.parent)
        done.add(id(s))
        out.append(s)
    for s in own:
        visit(s)
    return out


def exception_order(unit):
    own = [d for d in unit.decls if isinstance(d, ExceptionType)]
    done, out = set(), []

    def visit(e):
        if id(e) in done or e.unit is not unit:
            return
        if e.parent:
            visit(e.parent)
        done.add(id(e))
        out.append(e)
    for e in own:
        visit(e)
    return out


def u16(name):
    return 'u"%s"' % name


def cpp_value_type(t):
    if t[0] == 'scalar':
        return SCALARS[t[1]][1]
    if t[0] == 'enum':
        return t[1].name
    raise AssertionError(t)


def object_class(t):
    if t[0] == 'binary':
        return 'TROBinaryMemoryStream'
    return t[1].name


def is_object(t):
    return t[0] in ('struct', 'array', 'binary')


def default_init(t):
    if t[0] == 'scalar':
        d = SCALARS[t[1]][2]
        return (' = %s' % d) if d else ''
    if t[0] == 'enum':
        return ' = %s' % t[1].values[0][0]
    return ''


def kind_of(t):
    if t[0] == 'scalar':
        return SCALARS[t[1]][0]
    return {'binary': 'Binary', 'struct': 'Struct', 'array': 'Array', 'enum': 'Enum'}[t[0]]


def class_ref(t):
    return '&%s::ClassInfo' % t[1].name if t[0] in ('struct', 'array') else 'nullptr'


def enum_ref(t):
    return '&%s_EnumInfo' % t[1].name if t[0] == 'enum' else 'nullptr'


def slot_type(t):
    """C++ type of the member that owns an object field."""
    return 'std::unique_ptr<TROBinaryMemoryStream>' if t[0] == 'binary' else 'std::unique_ptr<TROObject>'


def chunks(items, size):
    """Items in as few consecutive groups of at most `size` as will do, of
    sizes as even as may be (at least one group)."""
    count = max(1, -(-len(items) // size))
    bounds = [len(items) * k // count for k in range(count + 1)]
    return [items[bounds[k]:bounds[k + 1]] for k in range(count)]


# Generated units hold at most this many types, or operations: the unit that
# holds the most then compiles in about the time of an ordinary unit, and the
# units of a large contract build side by side (tools/measure-build.py).
TYPES_PER_UNIT = 60
OPERATIONS_PER_UNIT = 80

DIRECTIONS = {'in': 'In', 'out': 'Out', 'inout': 'InOut'}


class Emitter:
    """Writes the generated files of a unit: `files` maps file name to lines."""

    def __init__(self, unit):
        self.unit = unit
        self.files = {}

    def emit(self):
        u = self.unit
        banner = '// Generated from %s by contractgen; do not edit.' % os.path.basename(u.path)
        self.banner = banner
        enums = [d for d in u.decls if isinstance(d, Enum)]
        structs = struct_order(u)
        arrays = [d for d in u.decls if isinstance(d, Array)]
        exceptions = exception_order(u)
        services = [d for d in u.decls if type(d) is Service and 'proxyonly' not in d.options]
        sinks = [d for d in u.decls if isinstance(d, EventSink)]

        h = [banner, '#pragma once', '',
             '#include "ROArray.h"', '#include "ROExceptions.h"', '#include "ROProxy.h"',
             '#include "RORegistry.h"']
        if sinks:
            h.append('#include "ROEvents.h"')
        for imported in u.imports:
            h.append('#include "%s.h"' % imported.name)
        h += ['', '#include <QString>', '#include <QUuid>', '', '#include <memory>', '', 'namespace korv {', '']
        for e in enums:
            h.append('enum %s : qint32 {' % e.name)
            for i, (ident, _, _) in enumerate(e.values):
                h.append('    %s = %d,' % (ident, i))
            h += ['};', 'extern const TROEnumInfo %s_EnumInfo;' % e.name, '']
        for d in structs + arrays:
            h.append('class %s;' % d.name)
        if structs or arrays:
            h.append('')
        for s in structs:
            h += self.struct_header(s)
        for a in arrays:
            h += self.array_header(a)
        for e in exceptions:
            h += self.exception_header(e)
        for d in u.decls:
            if isinstance(d, EventSink):
                h += self.sink_header(d)
            elif isinstance(d, Service):
                h += self.service_header(d)
        h += ['// Registers the types of this unit (and of the units it imports) with the',
              '// remoting registries; runs once however often it is called, and',
              '// %s_Finalize undoes it when the calls balance.' % u.name,
              'void %s_Initialize();' % u.name,
              'void %s_Finalize();' % u.name, '', '} // namespace korv']
        self.files[u.name + '.h'] = h

        # Types, in units of TYPES_PER_UNIT; the first also registers.
        types = [('struct', s) for s in structs] + [('array', a) for a in arrays] + \
                [('exception', e) for e in exceptions]
        for index, group in enumerate(chunks(types, TYPES_PER_UNIT)):
            body = []
            if index == 0:
                body += self.enum_infos(enums)
                for s in sinks:
                    body += self.sink_code(s)
            for kind, d in group:
                body += {'struct': self.struct_code, 'array': self.array_code,
                         'exception': self.exception_code}[kind](d)
            if index == 0:
                body += self.registration(enums, arrays)
            self.cpp_file(self.numbered(u.name, index), [u.name + '.h'], body)

        # Operations, in units of OPERATIONS_PER_UNIT across the services.
        ops = [(s, i, op) for s in services for i, op in enumerate(s.all_operations())]
        op_groups = chunks(ops, OPERATIONS_PER_UNIT)
        proxied = [d for d in u.decls if type(d) is Service]
        for index, group in enumerate(op_groups):
            body = []
            if index == 0:
                for s in proxied:
                    body += self.proxy_tables(s)
            for s, i, op in group:
                body += self.proxy_operation(s, i, op)
            self.cpp_file(self.numbered(u.name + '_Proxy', index), [u.name + '.h'], body)

        ih = [banner, '#pragma once', '', '#include "%s.h"' % u.name, '', 'namespace korv {', '']
        for s in services:
            ih += self.invoker_header(s)
        ih.append('} // namespace korv')
        self.files[u.name + '_Invoker.h'] = ih
        # The dispatch and the refusals (one call each) in the first unit; the
        # call routines too when they fit in one unit, else in units of
        # OPERATIONS_PER_UNIT after it.
        body = []
        for s in services:
            body += self.invoker_code(s)
        body += [line for s, i, op in ops for line in self.refusal(s, op)]
        routines = [[line for s, i, op in group for line in self.call_routine(s, op)] for group in op_groups]
        if len(routines) == 1:
            body += routines.pop()
        self.cpp_file(u.name + '_Invoker.cpp', [u.name + '_Invoker.h'], body)
        for index, group in enumerate(routines):
            self.cpp_file('%s_Invoker_%d.cpp' % (u.name, index + 2), [u.name + '_Invoker.h'], group)

    @staticmethod
    def numbered(base, index):
        return '%s.cpp' % base if index == 0 else '%s_%d.cpp' % (base, index + 1)

    def cpp_file(self, name, includes, body):
        lines = [self.banner]
        lines += ['#include "%s"' % i for i in includes]
        # Field tables hold member offsets of these single-inheritance classes.
        lines += ['', '#include <cstddef>', '',
                  '#pragma GCC diagnostic ignored "-Winvalid-offsetof"', '', 'namespace korv {', '']
        self.files[name] = lines + body + ['} // namespace korv']

    # -- structures and exceptions ----------------------------------------
    def fields_decl(self, decl):
        out = []
        for f in decl.fields:
            if is_object(f.type):
                cls = object_class(f.type)
                out.append('    %s *Get%s();' % (cls, f.name))
                out.append('    void Set%s(std::unique_ptr<%s> value);' % (f.name, cls))
            else:
                out.append('    %s %s%s;' % (cpp_value_type(f.type), f.cpp, default_init(f.type)))
        return out

    def field_storage(self, decl):
        objects = [f for f in decl.fields if is_object(f.type)]
        if not objects:
            return []
        return ['protected:'] + ['    %s m_%s;' % (slot_type(f.type), f.name) for f in objects]

    def field_tables(self, decl, structure):
        """The own field table and the chain's binary order; answers the
        initialiser part "table, count" of each (nullptr, 0 without fields)."""
        out = []
        table = ('nullptr', 0)
        if decl.fields:
            out.append('const TROFieldInfo %s::FieldTable[] = {' % decl.name)
            for f in decl.fields:
                t = f.type
                member = 'm_' + f.name if is_object(t) else f.cpp
                get = '&ro_detail::FieldGet' if structure and not is_object(t) else 'nullptr'
                held = '&ro_detail::FieldHeld' if structure and is_object(t) else 'nullptr'
                out.append('    {%s, TROFieldKind::%s, %s, %s, %s, %s, offsetof(%s, %s)},' % (
                    u16(f.name), kind_of(t), class_ref(t), enum_ref(t), get, held, decl.name, member))
            out += ['};']
            table = ('FieldTable', len(decl.fields))
        ordered = sorted(((s, i, f) for s in decl.chain() for i, f in enumerate(s.fields)),
                         key=lambda x: binary_order_key(x[2].name))
        order = ('nullptr', 0)
        if ordered:
            out.append('static const TROFieldInfo *const %s_BinaryOrder[] = {' % decl.name)
            out += ['    &%s::FieldTable[%d],' % (s.name, i) for s, i, _ in ordered]
            out.append('};')
            order = ('%s_BinaryOrder' % decl.name, len(ordered))
        return out, table, order

    def accessors(self, decl):
        out = []
        for f in decl.fields:
            if not is_object(f.type):
                continue
            cls = object_class(f.type)
            if f.type[0] == 'binary':
                get = 'return ro_detail::LazyBinary(m_%s);' % f.name
            else:
                get = 'return static_cast<%s *>(ro_detail::LazyObject(m_%s, %s::ClassInfo));' % (cls, f.name, cls)
            out += ['%s *%s::Get%s() { %s }' % (cls, decl.name, f.name, get),
                    'void %s::Set%s(std::unique_ptr<%s> value) { ro_detail::StoreOwned(m_%s, std::move(value)); }'
                    % (decl.name, f.name, cls, f.name)]
        return out

    def struct_header(self, s):
        base = s.parent.name if s.parent else 'TROComplexType'
        h = ['class %s : public %s {' % (s.name, base), 'public:',
             '    static const TROClassInfo ClassInfo;']
        if s.fields:
            h.append('    static const TROFieldInfo FieldTable[];')
        h += ['    const TROClassInfo &ClassType() const override { return ClassInfo; }',
              '    %s();' % s.name, '    ~%s() override;' % s.name, '']
        h += self.fields_decl(s)
        h += ['', '    void Assign(const TROObject *source) override;',
              '    void ReadFrom(TROSerializer &serializer) override;',
              '    void WriteTo(TROSerializer &serializer) override;']
        h += self.field_storage(s)
        return h + ['};', '']

    def struct_code(self, s):
        base = s.parent.name if s.parent else 'TROComplexType'
        out = ['// %s' % s.name,
               '%s::%s() = default;' % (s.name, s.name),
               '%s::~%s() = default;' % (s.name, s.name)]
        tables, table, order = self.field_tables(s, True)
        out += tables
        out += ['const TROClassInfo %s::ClassInfo{"%s", &%s::ClassInfo, [] { return static_cast<TROObject *>(new %s()); },'
                % (s.name, s.name, base, s.name),
                '    %s, %d, TROFieldKind::Struct, nullptr, %d, %s, %d};'
                % (table[0], table[1], len(s.name), order[0], order[1])]
        out += self.accessors(s)
        return out + self.generic_overrides(s.name, base, ('Assign', 'TROObject', 'AssignFields'), 'Structure')

    @staticmethod
    def generic_overrides(name, base, assign, io):
        """Assign (after the parent's), ReadFrom and WriteTo of a structure or
        exception class: one call each into the generic code."""
        method, source, routine = assign
        out = ['void %s::%s(const %s *source)' % (name, method, source), '{',
               '    %s::%s(source);' % (base, method),
               '    ro_detail::%s(*this, source, ClassInfo);' % routine, '}']
        for method, routine in (('ReadFrom', 'Read'), ('WriteTo', 'Write')):
            out.append('void %s::%s(TROSerializer &serializer) { ro_detail::%s%s(serializer, *this, ClassInfo); }'
                       % (name, method, routine, io))
        return out + ['']

    def exception_header(self, e):
        base = e.parent.name if e.parent else 'EROException'
        h = ['class %s : public %s {' % (e.name, base), 'public:',
             '    static const TROExceptionClass ClassInfo;']
        if e.fields:
            h.append('    static const TROFieldInfo FieldTable[];')
        h.append('    explicit %s(const QString &message = QString());' % e.name)
        if e.fields:
            h += ['    %s(const %s &other);' % (e.name, e.name),
                  '    %s &operator=(const %s &) = delete;' % (e.name, e.name),
                  '    ~%s() override;' % e.name]
        h += ['    const TROExceptionClass &ClassType() const override { return ClassInfo; }',
              '    [[noreturn]] void Raise() const override { throw *this; }']
        if e.fields:
            h.append('')
            h += self.fields_decl(e)
            h += ['', '    void AssignFrom(const EROException *source) override;',
                  '    void ReadFrom(TROSerializer &serializer) override;',
                  '    void WriteTo(TROSerializer &serializer) override;']
            h += self.field_storage(e)
        return h + ['};', '']

    def exception_code(self, e):
        base = e.parent.name if e.parent else 'EROException'
        out = ['// %s' % e.name,
               '%s::%s(const QString &message) : %s(message) {}' % (e.name, e.name, base)]
        tables, table, order = self.field_tables(e, False) if e.fields else ([], ('nullptr', 0), ('nullptr', 0))
        out += tables
        create = '[](const QString &message) { return static_cast<EROException *>(new %s(message)); }' % e.name
        if e.fields:
            out.append('const TROExceptionClass %s::ClassInfo{"%s", &%s::ClassInfo, %s,'
                       % (e.name, e.name, base, create))
            out.append('    %s, %d, %s, %d};' % (table[0], table[1], order[0], order[1]))
        else:
            out.append('const TROExceptionClass %s::ClassInfo{"%s", &%s::ClassInfo, %s};'
                       % (e.name, e.name, base, create))
        if not e.fields:
            return out + ['']
        out += ['%s::%s(const %s &other) : %s(other.Message()) { AssignFrom(&other); }'
                % (e.name, e.name, e.name, base),
                '%s::~%s() = default;' % (e.name, e.name)]
        out += self.accessors(e)
        return out + self.generic_overrides(e.name, base, ('AssignFrom', 'EROException', 'AssignExceptionFields'),
                                            'ExceptionFields')

    def array_header(self, a):
        item = a.item
        if item[0] == 'struct':
            base = 'TROStructArray<%s>' % item[1].name
        else:
            base = 'TROSimpleArray<TROFieldKind::%s>' % SCALARS[item[1]][0]
        h = ['class %s : public %s {' % (a.name, base), 'public:',
             '    static const TROClassInfo ClassInfo;',
             '    const TROClassInfo &ClassType() const override { return ClassInfo; }']
        if 'addnew' in a.options:
            h += ['    // Appends a new empty item and answers it.',
                  '    %s *AddNew();' % item[1].name]
        return h + ['};', '']

    def array_code(self, a):
        item = a.item
        kind = 'Struct' if item[0] == 'struct' else SCALARS[item[1]][0]
        item_class = '&%s::ClassInfo' % item[1].name if item[0] == 'struct' else 'nullptr'
        out = ['const TROClassInfo %s::ClassInfo{"%s", &TROArray::ClassInfo, [] { return static_cast<TROObject *>(new %s()); },'
               % (a.name, a.name, a.name),
               '    nullptr, 0, TROFieldKind::%s, %s, %d};' % (kind, item_class, len(a.name))]
        if 'addnew' in a.options:
            out += ['%s *%s::AddNew()' % (item[1].name, a.name), '{',
                    '    auto item = std::make_unique<%s>();' % item[1].name,
                    '    %s *result = item.get();' % item[1].name,
                    '    Add(std::move(item));', '    return result;', '}']
        return out + ['']

    # -- operations -----------------------------------------------------
    def param_decl(self, p, named=True):
        t = p.type
        n = cpp_name(p.name) if named else ''
        if p.direction == 'in':
            if is_object(t):
                return '%s *%s' % (object_class(t), n)
            ct = cpp_value_type(t)
            if ct in ('QString', 'QUuid'):
                return 'const %s &%s' % (ct, n)
            return '%s %s' % (ct, n)
        if is_object(t):
            return 'std::unique_ptr<%s> &%s' % (object_class(t), n)
        return '%s &%s' % (cpp_value_type(t), n)

    def param_decls(self, params, named=True):
        return ', '.join(self.param_decl(p, named) for p in params)

    def result_type(self, op):
        if not op.result:
            return 'void'
        if is_object(op.result):
            return 'std::unique_ptr<%s>' % object_class(op.result)
        return cpp_value_type(op.result)

    def signature(self, op, named=True):
        return '%s(%s)' % (cpp_name(op.name, PROXY_MEMBERS), self.param_decls(op.params, named))

    @staticmethod
    def param_table(name, op):
        """The parameter table of an operation or event, or none."""
        rows = ['    {%s, TROFieldKind::%s, TROParamDirection::%s, %s, %s},'
                % (u16(p.name), kind_of(p.type), DIRECTIONS[p.direction], class_ref(p.type), enum_ref(p.type))
                for p in op.params]
        if op.result:
            rows.append('    {%s, TROFieldKind::%s, TROParamDirection::Result, %s, %s},'
                        % (u16(op.result_wire), kind_of(op.result), class_ref(op.result), enum_ref(op.result)))
        if not rows:
            return [], 'nullptr', 0
        return ['static const TROParamInfo %s[] = {' % name] + rows + ['};'], name, len(rows)

    def operation_table(self, name, prefix, ops, linkage):
        out, rows = [], []
        for i, op in enumerate(ops):
            lines, table, count = self.param_table('%s_Params%d' % (prefix, i), op)
            out += lines
            rows.append('    {"%s", %s, %d},' % (op.name, table, count))
        if not rows:
            return out
        return out + ['%sconst TROOperationInfo %s[] = {' % (linkage, name)] + rows + ['};', '']

    @staticmethod
    def caller_args(op, locals_):
        """The argument list of a call, as the proxy or the writer passes its
        own parameters; `locals_` collects the adaptors it needs first."""
        args = []
        for k, p in enumerate(op.params):
            n = cpp_name(p.name)
            t = p.type
            if p.direction == 'in':
                args.append('ro_detail::InObject(%s)' % n if is_object(t) else 'ro_detail::InValue(%s)' % n)
            elif t[0] in ('struct', 'array'):
                locals_.append('    ro_detail::ErasedSlot ro_slot%d(%s);' % (k, n))
                args.append('ro_slot%d.Arg()' % k)
            else:
                args.append('&%s' % n)
        return args

    def proxy_tables(self, s):
        if 'proxyonly' in s.options:
            return []
        out = ['std::unique_ptr<I%s> Co%s::Create(TROMessage &message, TROTransportChannel &channel)'
               % (s.name, s.name), '{',
               '    return std::make_unique<T%s_Proxy>(message, channel);' % s.name, '}', '']
        return out + self.operation_table('%s_Operations' % s.name, s.name, s.all_operations(), '')

    def proxy_operation(self, s, i, op):
        out = ['%s T%s_Proxy::%s' % (self.result_type(op), s.name, self.signature(op)), '{']
        locals_ = []
        args = self.caller_args(op, locals_)
        out += locals_
        if op.result:
            out.append('    %s ro_result{};' % (slot_type(op.result) if is_object(op.result)
                                                else cpp_value_type(op.result)))
            args.append('&ro_result')
        if args:
            out.append('    void *ro_args[] = {%s};' % ', '.join(args))
        out.append('    CallOperation("%s", %s_Operations[%d], %s);'
                   % (self.unit.library, s.name, i, 'ro_args' if args else 'nullptr'))
        if op.result:
            if op.result[0] in ('struct', 'array'):
                out.append('    return ro_detail::Downcast<%s>(std::move(ro_result));' % op.result[1].name)
            else:
                out.append('    return ro_result;')
        return out + ['}', '']

    @staticmethod
    def callee_args(op, locals_):
        """The implementation's arguments from the generic argument array."""
        args = []
        for k, p in enumerate(op.params):
            t = p.type
            a = 'ro_args[%d]' % k
            if p.direction == 'in':
                if t[0] in ('struct', 'array'):
                    args.append('ro_detail::InObjectArg<%s>(%s)' % (t[1].name, a))
                elif t[0] == 'binary':
                    args.append('static_cast<TROBinaryMemoryStream *>(%s)' % a)
                else:
                    args.append('*static_cast<const %s *>(%s)' % (cpp_value_type(t), a))
            elif t[0] in ('struct', 'array'):
                n = 'ro_%d' % k
                locals_.append('    ro_detail::TypedSlot<%s> %s(%s);' % (t[1].name, n, a))
                args.append('*' + n)
            else:
                args.append('*static_cast<%s *>(%s)' % (
                    slot_type(t) if t[0] == 'binary' else cpp_value_type(t), a))
        return args

    def call_expression(self, op, target):
        locals_ = []
        args = self.callee_args(op, locals_)
        call = '%s%s(%s)' % (target, cpp_name(op.name, PROXY_MEMBERS), ', '.join(args))
        if op.result:
            t = op.result
            result = slot_type(t) if is_object(t) else cpp_value_type(t)
            call = '*static_cast<%s *>(ro_args[%d]) = %s' % (result, len(op.params), call)
        return locals_ + ['    %s;' % call]

    def invoker_header(self, s):
        name = s.name
        ih = ['// Server side of %s: reads a request, calls the implementation and' % name,
              '// writes the reply.',
              'class T%s_Invoker : public TROInvoker {' % name, 'public:',
              '    explicit T%s_Invoker(I%s &implementation) : m_implementation(implementation) {}' % (name, name),
              '    QString InterfaceName() const override { return QStringLiteral("%s"); }' % name,
              '    void Invoke(TROMessage &request, TROMessage &response,',
              '                TROTransportChannel *channel = nullptr) override;', '',
              'private:', '    I%s &m_implementation;' % name, '};', '',
              '// I%s with every operation refusing (RaiseNotServed): the base of a' % name,
              '// server that serves some operations only and overrides those.',
              'class T%s_Refusing : public I%s {' % (name, name), 'public:']
        operations = s.all_operations()
        for op in operations:
            ih.append('    %s %s override;' % (self.result_type(op), self.signature(op)))
        ih += ['};', '']
        if operations:
            ih += ['// The call routines of the dispatch table, one per operation.',
                   'namespace ro_calls_%s {' % name]
            ih += ['void %s(void *implementation, void *const *args);' % op.name for op in operations]
            ih += ['} // namespace ro_calls_%s' % name, '']
        return ih

    def invoker_code(self, s):
        name = s.name
        operations = s.all_operations()
        out = []
        if operations:
            out.append('static const TROCallRoutine %s_Calls[] = {' % name)
            out += ['    &ro_calls_%s::%s,' % (name, op.name) for op in operations]
            out.append('};')
        out += ['void T%s_Invoker::Invoke(TROMessage &request, TROMessage &response, TROTransportChannel *channel)'
                % name, '{',
                '    InvokeOperation(request, response, channel, "%s", "%s", %s, %s, %d, &m_implementation);'
                % (self.unit.library, name, '%s_Operations' % name if operations else 'nullptr',
                   '%s_Calls' % name if operations else 'nullptr', len(operations)), '}', '']
        return out

    def call_routine(self, s, op):
        return (['void ro_calls_%s::%s(void *ro_target, void *const *ro_args)' % (s.name, op.name), '{']
                + ([] if op.params or op.result else ['    (void)ro_args;'])
                + self.call_expression(op, 'static_cast<I%s *>(ro_target)->' % s.name)
                + ['}', ''])

    def refusal(self, s, op):
        return ['%s T%s_Refusing::%s' % (self.result_type(op), s.name, self.signature(op, named=False)), '{',
                '    RaiseNotServed("%s", "%s");' % (s.name, op.name), '}', '']

    # -- services and sinks in the header -----------------------------------
    def service_header(self, s):
        name = s.name
        h = ['inline constexpr char IID_I%s[] = "%s";' % (name, s.guid)]
        if 'proxyonly' in s.options:
            return h + ['// Proxy registered under its interface id; it offers no operations.',
                        'class T%s_Proxy : public TROProxy {' % name, 'public:',
                        '    using TROProxy::TROProxy;',
                        '    QString GetInterfaceName() const override { return QStringLiteral("%s"); }' % name,
                        '};', '']
        # A derived interface declares its own operations; its proxy, invoker
        # and refusing base serve the inherited ones too.
        h += ['class I%s%s {' % (name, ' : public I%s' % s.base.name if s.base else ''), 'public:',
              '    virtual ~I%s() = default;' % name]
        for op in s.operations:
            h.append('    virtual %s %s = 0;' % (self.result_type(op), self.signature(op)))
        h += ['};', '',
              'class T%s_Proxy : public TROProxy, public I%s {' % (name, name), 'public:',
              '    using TROProxy::TROProxy;',
              '    QString GetInterfaceName() const override { return QStringLiteral("%s"); }' % name]
        for op in s.all_operations():
            h.append('    %s %s override;' % (self.result_type(op), self.signature(op)))
        h += ['};', '',
              'class Co%s {' % name, 'public:',
              '    static std::unique_ptr<I%s> Create(TROMessage &message, TROTransportChannel &channel);' % name,
              '};']
        if s.all_operations():
            h += ['// The operations of %s in interface order, for the proxy and the invoker.' % name,
                  'extern const TROOperationInfo %s_Operations[];' % name]
        return h + ['']

    def event_signature(self, ev, sender):
        params = self.param_decls(ev.params)
        if sender:
            params = 'const QUuid &ro_sender' + (', ' + params if params else '')
        return '%s(%s)' % (cpp_name(ev.name, WRITER_MEMBERS), params)

    def sink_header(self, s):
        name = s.name
        h = ['inline constexpr char IID_I%s[] = "%s";' % (name, s.guid),
             '// The events of %s, implemented by whoever handles them.' % name,
             'class I%s : public virtual IROEventSink {' % name, 'public:']
        for ev in s.events():
            h.append('    virtual void %s = 0;' % self.event_signature(ev, False))
        h += ['};', '',
              '// Sends the events of %s from the session ro_sender to the repository.' % name,
              'class T%s_Writer : public TROEventWriter {' % name, 'public:',
              '    using TROEventWriter::TROEventWriter;']
        for ev in s.events():
            h.append('    void %s;' % self.event_signature(ev, True))
        return h + ['};', '',
                    '// Reads an event of %s and calls it on the handler.' % name,
                    'class T%s_Invoker : public TROEventInvoker {' % name, 'public:',
                    '    QString SinkName() const override { return QStringLiteral("%s"); }' % name,
                    '    void Invoke(TROMessage &message, IROEventSink &handler) override;',
                    '    std::unique_ptr<TROReadEvent> Read(TROMessage &message) override;', '};', '']

    def sink_code(self, s):
        name, events = s.name, s.events()
        table = '%s_Events' % name
        out = ['// %s' % name] + self.operation_table(table, name, events, 'static ')
        for i, ev in enumerate(events):
            target = 'ro_detail::SinkAs<I%s>(ro_target, "I%s").' % (name, name)
            out += ['static void %s_Call%d(void *ro_target, void *const *ro_args)' % (name, i), '{']
            if not ev.params:
                out.append('    (void)ro_args;')
            out += self.call_expression(ev, target) + ['}']
        if events:
            out += ['static const TROCallRoutine %s_Calls[] = {' % name]
            out += ['    &%s_Call%d,' % (name, i) for i in range(len(events))]
            out += ['};', '']
        for i, ev in enumerate(events):
            locals_ = []
            args = self.caller_args(ev, locals_)
            out += ['void T%s_Writer::%s' % (name, self.event_signature(ev, True)), '{'] + locals_
            if args:
                out.append('    void *ro_args[] = {%s};' % ', '.join(args))
            out += ['    WriteEvent("%s", "%s", %s[%d], ro_sender, %s);'
                    % (self.unit.library, name, table, i, 'ro_args' if args else 'nullptr'), '}', '']
        tables = (table if events else 'nullptr', '%s_Calls' % name if events else 'nullptr', len(events))
        out += ['void T%s_Invoker::Invoke(TROMessage &message, IROEventSink &handler)' % name, '{',
                '    InvokeEvent(message, handler, %s, %s, %d);' % tables, '}', '',
                'std::unique_ptr<TROReadEvent> T%s_Invoker::Read(TROMessage &message)' % name, '{',
                '    return ReadEvent(message, %s, %s, %d);' % tables, '}', '']
        return out

    # -- registration ---------------------------------------------------
    def enum_infos(self, enums):
        out = []
        for e in enums:
            out.append('static const char16_t *const %s_Identifiers[] = {%s};'
                       % (e.name, ', '.join(u16(v[0]) for v in e.values)))
            out.append('const TROEnumInfo %s_EnumInfo{"%s", %s_Identifiers, %d};'
                       % (e.name, e.name, e.name, len(e.values)))
            out.append('')
        return out

    def registration(self, enums, arrays):
        u = self.unit
        out = []
        # Registration follows the file's order, not the C++ order.
        decl_structs = [d for d in u.decls if type(d) is Struct]
        decl_exceptions = [d for d in u.decls if isinstance(d, ExceptionType)]
        # Proxies and sinks in the file's order.
        remote = [d for d in u.decls if isinstance(d, Service)]
        for s in remote:
            if isinstance(s, EventSink):
                out += ['static std::unique_ptr<TROEventWriter> Create%s_Writer(TROMessage &message, '
                        'IROEventRepository &repository)' % s.name, '{',
                        '    return std::make_unique<T%s_Writer>(message, repository);' % s.name, '}', '',
                        'static std::unique_ptr<TROEventInvoker> Create%s_Invoker()' % s.name, '{',
                        '    return std::make_unique<T%s_Invoker>();' % s.name, '}', '']
                continue
            out += ['static std::unique_ptr<TROProxy> Create%s_Proxy(TROMessage &message, TROTransportChannel &channel)'
                    % s.name, '{',
                    '    return std::make_unique<T%s_Proxy>(message, channel);' % s.name, '}', '']
        out += ['static int %s_Counter = 0;' % u.name, '',
                'void %s_Initialize()' % u.name, '{',
                '    if (%s_Counter++ > 0)' % u.name, '        return;']
        for imported in u.imports:
            out.append('    %s_Initialize();' % imported.name)
        for s in decl_structs:
            out.append('    RegisterROClass(%s::ClassInfo);' % s.name)
        for a in arrays:
            out.append('    RegisterROClass(%s::ClassInfo);' % a.name)
        for e in decl_exceptions:
            out.append('    RegisterExceptionClass(%s::ClassInfo);' % e.name)
        # Enum types come last, after the proxies and event sinks.
        for s in remote:
            if isinstance(s, EventSink):
                out.append('    RegisterEventWriter(QString::fromLatin1(IID_I%s), &Create%s_Writer);' % (s.name, s.name))
                out.append('    RegisterEventInvoker(QStringLiteral("%s"), &Create%s_Invoker);' % (s.name, s.name))
            else:
                out.append('    RegisterProxyClass(QString::fromLatin1(IID_I%s), &Create%s_Proxy);' % (s.name, s.name))
        for e in enums:
            out.append('    RegisterEnumType(%s_EnumInfo);' % e.name)
            for ident, wire, _ in e.values:
                out.append('    RegisterEnumMapping(u"%s", u"%s", u"%s");' % (e.name, ident, wire))
        out += ['}', '',
                'void %s_Finalize()' % u.name, '{',
                '    if (%s_Counter == 0 || --%s_Counter > 0)' % (u.name, u.name), '        return;']
        for s in decl_structs:
            out.append('    UnregisterROClass(%s::ClassInfo);' % s.name)
        for a in arrays:
            out.append('    UnregisterROClass(%s::ClassInfo);' % a.name)
        for e in decl_exceptions:
            out.append('    UnregisterExceptionClass(%s::ClassInfo);' % e.name)
        for s in remote:
            if isinstance(s, EventSink):
                out.append('    UnregisterEventWriter(QString::fromLatin1(IID_I%s));' % s.name)
                out.append('    UnregisterEventInvoker(QStringLiteral("%s"));' % s.name)
            else:
                out.append('    UnregisterProxyClass(QString::fromLatin1(IID_I%s));' % s.name)
        for e in enums:
            out.append('    RemoveEnumMappings(u"%s");' % e.name)
            out.append('    UnregisterEnumType(%s_EnumInfo);' % e.name)
        for imported in reversed(u.imports):
            out.append('    %s_Finalize();' % imported.name)
        return out + ['}', '']


def write_if_changed(path, lines):
    text = '\n'.join(lines) + '\n'
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    listing = len(argv) == 3 and argv[1] == '--list'
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    definition = argv[2] if listing else argv[1]
    try:
        unit = parse(definition, {})
        check(unit)
        e = Emitter(unit)
        e.emit()
    except DefinitionError as error:
        sys.stderr.write('contractgen: %s\n' % error)
        return 1
    if listing:
        sys.stdout.write(';'.join(sorted(e.files)))
        return 0
    out_dir = argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for name, lines in e.files.items():
        write_if_changed(os.path.join(out_dir, name), lines)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
