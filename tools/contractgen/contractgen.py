#!/usr/bin/env python3
"""Contract generator: turns a contract definition file into C++.

Usage: contractgen.py <definition file> <output folder>

Writes <Name>_Intf.h, <Name>_Intf.cpp, <Name>_Intf_Proxy.cpp,
<Name>_Intf_Invoker.h and <Name>_Intf_Invoker.cpp, where <Name> is the
definition file's base name. The format is described in README.md beside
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
    def __init__(self, name, params, result, where):
        self.name = name
        self.params = params
        self.result_name = result
        self.result = None
        self.where = where


class Service:
    def __init__(self, name, guid, options, where, unit):
        self.name = name
        self.guid = guid
        self.options = options
        self.operations = []
        self.where = where
        self.unit = unit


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
OPERATION = re.compile(r'^([A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)\s*(?::\s*([A-Za-z_][A-Za-z0-9_]*))?$')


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
            if len(words) < 3 or not GUID.match(words[2]):
                fail(where, 'expected: service <name> {interface id} [proxyonly]')
            for option in words[3:]:
                if option not in ('proxyonly',):
                    fail(where, 'unknown service option "%s"' % option)
            current = Service(words[1], words[2].upper(), words[3:], where, unit)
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
            fail(where, 'expected: <operation>(<params>)[: <result type>]')
        params = []
        body = m.group(2).strip()
        if body:
            for part in re.split(r'[;,]', body):
                pm = PARAM.match(part.strip())
                if not pm:
                    fail(where, 'bad parameter "%s" (expected [in|out|inout] <name>: <type>)' % part.strip())
                params.append(Param(pm.group(1) or 'in', pm.group(2), pm.group(3), where))
        decl.operations.append(Operation(m.group(1), params, m.group(3), where))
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
                    if op.result_name and p.name.lower() == 'result':
                        fail(p.where, 'parameter "Result" of "%s" clashes with its result' % op.name)
                    names[p.name.lower()] = p
                    p.type = resolve(p.type_name, p.where)
                if op.result_name:
                    op.result = resolve(op.result_name, op.where)
            if 'proxyonly' in decl.options and decl.operations:
                fail(decl.where, 'a proxyonly service declares no operations')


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


def write_value(ser, name_expr, t, value):
    """Statement writing a value (not an object)."""
    if t[0] == 'scalar':
        return '%s.Write%s(%s, %s);' % (ser, SCALARS[t[1]][3], name_expr, value)
    if t[0] == 'enum':
        return '%s.WriteEnumerated(%s, %s_EnumInfo, %s);' % (ser, name_expr, t[1].name, value)
    raise AssertionError(t)


def read_value(ser, name_expr, t, target):
    if t[0] == 'scalar':
        return '%s.Read%s(%s, %s);' % (ser, SCALARS[t[1]][3], name_expr, target)
    if t[0] == 'enum':
        return ('{ qint32 ro_ordinal = %s; %s.ReadEnumerated(%s, %s_EnumInfo, ro_ordinal); '
                '%s = static_cast<%s>(ro_ordinal); }' % (target, ser, name_expr, t[1].name, target, t[1].name))
    raise AssertionError(t)


def write_object(ser, name_expr, t, pointer):
    if t[0] == 'struct':
        return '%s.WriteStruct(%s, %s, %s::ClassInfo);' % (ser, name_expr, pointer, t[1].name)
    if t[0] == 'array':
        return '%s.WriteArray(%s, %s, %s::ClassInfo);' % (ser, name_expr, pointer, t[1].name)
    return '%s.WriteBinary(%s, %s);' % (ser, name_expr, pointer)


def read_object(ser, name_expr, t, slot):
    if t[0] == 'struct':
        return '%s.ReadStructAs(%s, %s::ClassInfo, %s);' % (ser, name_expr, t[1].name, slot)
    if t[0] == 'array':
        return '%s.ReadArrayAs(%s, %s::ClassInfo, %s);' % (ser, name_expr, t[1].name, slot)
    return '%s.ReadBinaryInto(%s, %s);' % (ser, name_expr, slot)


def kind_of(t):
    if t[0] == 'scalar':
        return SCALARS[t[1]][0]
    return {'binary': 'Binary', 'struct': 'Struct', 'array': 'Array', 'enum': 'Enum'}[t[0]]


class Emitter:
    def __init__(self, unit):
        self.unit = unit
        self.h = []
        self.cpp = []
        self.proxy = []
        self.inv_h = []
        self.inv = []

    # -- header ---------------------------------------------------------
    def emit(self):
        u = self.unit
        src = os.path.basename(u.path)
        banner = '// Generated from %s by contractgen; do not edit.' % src
        h = self.h
        h += [banner, '#pragma once', '',
              '#include "ROArray.h"', '#include "ROExceptions.h"', '#include "ROProxy.h"',
              '#include "RORegistry.h"']
        if any(isinstance(d, EventSink) for d in u.decls):
            h.append('#include "ROEvents.h"')
        for imported in u.imports:
            h.append('#include "%s.h"' % imported.name)
        h += ['', '#include <QString>', '#include <QUuid>', '', '#include <memory>', '', 'namespace korv {', '']

        enums = [d for d in u.decls if isinstance(d, Enum)]
        structs = struct_order(u)
        arrays = [d for d in u.decls if isinstance(d, Array)]
        exceptions = exception_order(u)
        services = [d for d in u.decls if type(d) is Service]
        sinks = [d for d in u.decls if isinstance(d, EventSink)]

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
            self.emit_struct(s)
        for a in arrays:
            self.emit_array(a)
        for e in exceptions:
            self.emit_exception(e)
        for s in services:
            self.emit_service(s)
        for s in sinks:
            self.emit_sink(s)
        h += ['// Registers the types of this unit (and of the units it imports) with the',
              '// remoting registries; runs once however often it is called, and',
              '// %s_Finalize undoes it when the calls balance.' % u.name,
              'void %s_Initialize();' % u.name,
              'void %s_Finalize();' % u.name, '', '} // namespace korv']
        self.emit_registration(enums, arrays)

        cpp_head = [banner, '#include "%s.h"' % u.name, '', '#include "ROBinSerializer.h"', '',
                    'namespace korv {', '']
        self.cpp[:0] = cpp_head
        self.cpp.append('} // namespace korv')
        self.proxy[:0] = [banner, '#include "%s.h"' % u.name, '', 'namespace korv {', '']
        self.proxy.append('} // namespace korv')
        self.inv_h[:0] = [banner, '#pragma once', '', '#include "%s.h"' % u.name, '', 'namespace korv {', '']
        self.inv_h.append('} // namespace korv')
        self.inv[:0] = [banner, '#include "%s_Invoker.h"' % u.name, '', '#include <QHash>', '',
                        'namespace korv {', '']
        self.inv.append('} // namespace korv')

    def emit_fields_decl(self, decl, h):
        for f in decl.fields:
            n = f.cpp
            if is_object(f.type):
                cls = object_class(f.type)
                h.append('    %s *Get%s();' % (cls, f.name))
                h.append('    void Set%s(std::unique_ptr<%s> value);' % (f.name, cls))
            else:
                h.append('    %s %s%s;' % (cpp_value_type(f.type), n, default_init(f.type)))

    def emit_field_storage(self, decl, h):
        objects = [f for f in decl.fields if is_object(f.type)]
        if objects:
            h.append('protected:')
            for f in objects:
                h.append('    std::unique_ptr<%s> m_%s;' % (object_class(f.type), f.name))

    def emit_accessors(self, decl, cpp):
        for f in decl.fields:
            if not is_object(f.type):
                continue
            cls = object_class(f.type)
            cpp += ['%s *%s::Get%s()' % (cls, decl.name, f.name), '{',
                    '    if (!m_%s)' % f.name,
                    '        m_%s = std::make_unique<%s>();' % (f.name, cls),
                    '    return m_%s.get();' % f.name, '}', '',
                    'void %s::Set%s(std::unique_ptr<%s> value)' % (decl.name, f.name, cls), '{',
                    '    ro_detail::StoreOwned(m_%s, std::move(value));' % f.name, '}', '']

    def emit_field_table(self, decl, cpp):
        if not decl.fields:
            return 'nullptr'
        cpp.append('const TROFieldInfo %s::FieldTable[] = {' % decl.name)
        for f in decl.fields:
            t = f.type
            cls = '&%s::ClassInfo' % t[1].name if t[0] in ('struct', 'array') else 'nullptr'
            enum = '&%s_EnumInfo' % t[1].name if t[0] == 'enum' else 'nullptr'
            if is_object(t):
                get = 'nullptr'
                held = ('[](const TROComplexType &o) -> const void * { return static_cast<const %s &>(o).m_%s.get(); }'
                        % (decl.name, f.name))
            else:
                value = 'static_cast<const %s &>(o).%s' % (decl.name, f.cpp)
                if t[0] == 'enum':
                    value = 'static_cast<qint32>(%s)' % value
                get = '[](const TROComplexType &o) { return QVariant::fromValue(%s); }' % value
                held = 'nullptr'
            cpp.append('    {%s, TROFieldKind::%s, %s, %s,' % (u16(f.name), kind_of(t), cls, enum))
            cpp.append('     %s,' % get)
            cpp.append('     %s},' % held)
        cpp += ['};', '']
        return 'FieldTable'

    def emit_struct(self, s):
        h, cpp = self.h, self.cpp
        base = s.parent.name if s.parent else 'TROComplexType'
        h += ['class %s : public %s {' % (s.name, base), 'public:',
              '    static const TROClassInfo ClassInfo;',
              '    const TROClassInfo &ClassType() const override { return ClassInfo; }',
              '    %s();' % s.name, '    ~%s() override;' % s.name, '']
        self.emit_fields_decl(s, h)
        h += ['', '    void Assign(const TROObject *source) override;',
              '    void ReadFrom(TROSerializer &serializer) override;',
              '    void WriteTo(TROSerializer &serializer) override;', '']
        self.emit_field_storage(s, h)
        h += ['private:', '    static const TROFieldInfo FieldTable[];'] if s.fields else []
        h += ['};', '']

        cpp += ['// %s' % s.name, '',
                '%s::%s() = default;' % (s.name, s.name),
                '%s::~%s() = default;' % (s.name, s.name), '']
        table = self.emit_field_table(s, cpp)
        parent_info = '&%s::ClassInfo' % base
        cpp += ['const TROClassInfo %s::ClassInfo{"%s", %s, [] { return static_cast<TROObject *>(new %s()); },'
                % (s.name, s.name, parent_info, s.name),
                '                                %s, %d, TROFieldKind::Struct, nullptr, %d};'
                % (table, len(s.fields), len(s.name)), '']
        self.emit_accessors(s, cpp)

        # Assign
        cpp += ['void %s::Assign(const TROObject *source)' % s.name, '{',
                '    %s::Assign(source);' % base]
        if s.fields:
            cpp += ['    const auto *src = dynamic_cast<const %s *>(source);' % s.name,
                    '    if (!src)', '        return;']
            for f in s.fields:
                cpp += self.assign_field(f)
        cpp += ['}', '']

        # WriteTo / ReadFrom: the binary serializer's inline path, the strict
        # order, and the binary order for any other serializer.
        ordered = sorted(s.all_fields(), key=lambda f: binary_order_key(f.name))
        for write in (True, False):
            if write:
                cpp += ['void %s::WriteTo(TROSerializer &serializer)' % s.name, '{']
            else:
                cpp += ['void %s::ReadFrom(TROSerializer &serializer)' % s.name, '{']
            if ordered:
                cpp.append('    if (TROBinSerializer *bin = serializer.FastBinary()) {')
                for f in ordered:
                    cpp.append('        ' + self.field_io(f, write, 'bin->'))
                cpp += ['        return;', '    }']
            cpp += ['    if (serializer.StrictOrder()) {']
            if s.parent:
                cpp.append('        %s::%s(serializer);' % (s.parent.name, 'WriteTo' if write else 'ReadFrom'))
            if write:
                cpp.append('        serializer.ClassMarker(ClassInfo);')
            for f in s.fields:
                cpp.append('        ' + self.field_io(f, write))
            cpp += ['        return;', '    }']
            for f in ordered:
                cpp.append('    ' + self.field_io(f, write))
            cpp += ['}', '']

    def assign_field(self, f):
        if is_object(f.type):
            copy = ('Get%s()->Assign(*src->m_%s);' if f.type[0] == 'binary' else 'Get%s()->Assign(src->m_%s.get());') \
                % (f.name, f.name)
            return ['    if (src->m_%s)' % f.name, '        ' + copy, '    else',
                    '        m_%s.reset();' % f.name]
        return ['    %s = src->%s;' % (f.cpp, f.cpp)]

    def field_io(self, f, write, receiver='serializer.'):
        """One field's write or read statement, through `receiver` ("serializer."
        for the virtual interface, "bin->" for the binary serializer's inline path)."""
        name = u16(f.name)
        if is_object(f.type):
            if write:
                text = write_object('RECV', name, f.type, 'Get%s()' % f.name)
            else:
                text = 'Get%s(); %s' % (f.name, read_object('RECV', name, f.type, 'm_%s' % f.name))
        elif write:
            text = write_value('RECV', name, f.type, f.cpp)
        else:
            text = read_value('RECV', name, f.type, f.cpp)
        return text.replace('RECV.', receiver)

    def emit_array(self, a):
        h, cpp = self.h, self.cpp
        item = a.item
        if item[0] == 'struct':
            base = 'TROStructArray<%s>' % item[1].name
            item_class = '&%s::ClassInfo' % item[1].name
            kind = 'Struct'
        else:
            kind = SCALARS[item[1]][0]
            base = 'TROSimpleArray<TROFieldKind::%s>' % kind
            item_class = 'nullptr'
        h += ['class %s : public %s {' % (a.name, base), 'public:',
              '    static const TROClassInfo ClassInfo;',
              '    const TROClassInfo &ClassType() const override { return ClassInfo; }']
        if 'addnew' in a.options:
            h += ['    // Appends a new empty item and answers it.',
                  '    %s *AddNew();' % item[1].name]
        h += ['};', '']
        cpp += ['const TROClassInfo %s::ClassInfo{"%s", &TROArray::ClassInfo, [] { return static_cast<TROObject *>(new %s()); },'
                % (a.name, a.name, a.name),
                '                                nullptr, 0, TROFieldKind::%s, %s, %d};' % (kind, item_class, len(a.name)), '']
        if 'addnew' in a.options:
            cpp += ['%s *%s::AddNew()' % (item[1].name, a.name), '{',
                    '    auto item = std::make_unique<%s>();' % item[1].name,
                    '    %s *result = item.get();' % item[1].name,
                    '    Add(std::move(item));', '    return result;', '}', '']

    def emit_exception(self, e):
        h, cpp = self.h, self.cpp
        base = e.parent.name if e.parent else 'EROException'
        h += ['class %s : public %s {' % (e.name, base), 'public:',
              '    static const TROExceptionClass ClassInfo;',
              '    explicit %s(const QString &message = QString());' % e.name]
        if e.fields:
            h += ['    %s(const %s &other);' % (e.name, e.name),
                  '    %s &operator=(const %s &) = delete;' % (e.name, e.name),
                  '    ~%s() override;' % e.name]
        h += ['    const TROExceptionClass &ClassType() const override { return ClassInfo; }',
              '    [[noreturn]] void Raise() const override { throw *this; }']
        if e.fields:
            h.append('')
            self.emit_fields_decl(e, h)
            h += ['', '    void AssignFrom(const EROException *source) override;',
                  '    void ReadFrom(TROSerializer &serializer) override;',
                  '    void WriteTo(TROSerializer &serializer) override;', '']
            self.emit_field_storage(e, h)
        h += ['};', '']
        cpp += ['// %s' % e.name, '',
                '%s::%s(const QString &message) : %s(message) {}' % (e.name, e.name, base), '',
                'const TROExceptionClass %s::ClassInfo{"%s", &%s::ClassInfo, [](const QString &message) {'
                % (e.name, e.name, base),
                '    return static_cast<EROException *>(new %s(message)); }};' % e.name, '']
        if not e.fields:
            return
        cpp += ['%s::%s(const %s &other) : %s(other.Message())' % (e.name, e.name, e.name, base), '{',
                '    AssignFrom(&other);', '}', '',
                '%s::~%s() = default;' % (e.name, e.name), '']
        self.emit_accessors(e, cpp)
        cpp += ['void %s::AssignFrom(const EROException *source)' % e.name, '{',
                '    %s::AssignFrom(source);' % base,
                '    const auto *src = dynamic_cast<const %s *>(source);' % e.name,
                '    if (!src)', '        return;']
        for f in e.fields:
            cpp += self.assign_field(f)
        cpp += ['}', '']
        for write in (True, False):
            method = 'WriteTo' if write else 'ReadFrom'
            cpp += ['void %s::%s(TROSerializer &serializer)' % (e.name, method), '{',
                    '    if (serializer.StrictOrder()) {']
            if e.parent:
                cpp.append('        %s::%s(serializer);' % (e.parent.name, method))
            if write:
                cpp.append('        serializer.ExceptionClassMarker(ClassInfo);')
            for f in e.fields:
                cpp.append('        ' + self.field_io(f, write))
            cpp += ['        return;', '    }']
            for f in sorted(e.all_fields(), key=lambda f: binary_order_key(f.name)):
                cpp.append('    ' + self.field_io(f, write))
            cpp += ['}', '']

    # -- services -------------------------------------------------------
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

    def read_params(self, params, ser, indent):
        """Declares a local per parameter and reads those that travel in."""
        out = []
        for p in params:
            n = cpp_name(p.name)
            if is_object(p.type):
                out.append('std::unique_ptr<%s> %s;' % (object_class(p.type), n))
                if p.direction != 'out':
                    out.append(read_object(ser, u16(p.name), p.type, n))
            else:
                out.append('%s %s%s;' % (cpp_value_type(p.type), n, default_init(p.type)))
                if p.direction != 'out':
                    out.append(read_value(ser, u16(p.name), p.type, n))
        return [indent + line for line in out]

    @staticmethod
    def call_args(params):
        return ', '.join(('%s.get()' % cpp_name(p.name)) if p.direction == 'in' and is_object(p.type)
                         else cpp_name(p.name) for p in params)

    def write_params(self, params, ser, indent, owned):
        """Writes the parameters that travel in; `owned` when objects are held in
        std::unique_ptr locals or references."""
        out = []
        for p in params:
            n = cpp_name(p.name)
            if is_object(p.type):
                ptr = '%s.get()' % n if owned or p.direction != 'in' else n
                out.append(write_object(ser, u16(p.name), p.type, ptr))
            else:
                out.append(write_value(ser, u16(p.name), p.type, n))
        return [indent + line for line in out]

    def emit_service(self, s):
        h, proxy = self.h, self.proxy
        name = s.name
        lib = self.unit.library or ''
        h.append('inline constexpr char IID_I%s[] = "%s";' % (name, s.guid))
        if 'proxyonly' in s.options:
            h += ['// Proxy registered under its interface id; it offers no operations.',
                  'class T%s_Proxy : public TROProxy {' % name, 'public:',
                  '    using TROProxy::TROProxy;',
                  '    QString GetInterfaceName() const override { return QStringLiteral("%s"); }' % name,
                  '};', '']
            return
        h += ['class I%s {' % name, 'public:',
              '    virtual ~I%s() = default;' % name]
        for op in s.operations:
            h.append('    virtual %s %s = 0;' % (self.result_type(op), self.signature(op)))
        h += ['};', '',
              'class T%s_Proxy : public TROProxy, public I%s {' % (name, name), 'public:',
              '    using TROProxy::TROProxy;',
              '    QString GetInterfaceName() const override { return QStringLiteral("%s"); }' % name]
        for op in s.operations:
            h.append('    %s %s override;' % (self.result_type(op), self.signature(op)))
        h += ['};', '',
              'class Co%s {' % name, 'public:',
              '    static std::unique_ptr<I%s> Create(TROMessage &message, TROTransportChannel &channel);' % name,
              '};', '']

        proxy += ['std::unique_ptr<I%s> Co%s::Create(TROMessage &message, TROTransportChannel &channel)'
                  % (name, name), '{',
                  '    return std::make_unique<T%s_Proxy>(message, channel);' % name, '}', '']
        for op in s.operations:
            proxy += ['%s T%s_Proxy::%s' % (self.result_type(op), name, self.signature(op)), '{']
            for p in op.params:
                if p.direction == 'out' and p.type[0] == 'scalar' and SCALARS[p.type[1]][1] == 'QString':
                    proxy.append('    %s.clear();' % cpp_name(p.name))
            proxy.append('    CallScope ro_scope(*this);')
            for p in op.params:
                if p.direction == 'out' and is_object(p.type):
                    proxy.append('    %s.reset();' % cpp_name(p.name))
            proxy += ['    TROMessage &ro_message = Message();',
                      '    ro_message.InitializeRequestMessage(&Channel(), QStringLiteral("%s"), InterfaceNameInUse(),'
                      % lib,
                      '                                        QStringLiteral("%s"));' % op.name]
            if any(p.direction != 'out' for p in op.params):
                proxy.append('    TROSerializer &ro_s = ro_message.Serializer();')
            proxy += self.write_params([p for p in op.params if p.direction != 'out'], 'ro_s', '    ', False)
            proxy += ['    ro_message.Finalize();', '    Channel().Dispatch(ro_message);']
            if op.result or any(p.direction != 'in' for p in op.params):
                proxy.append('    TROSerializer &ro_r = ro_message.Serializer();')
            if op.result:
                if is_object(op.result):
                    proxy += ['    std::unique_ptr<%s> ro_result;' % object_class(op.result),
                              '    ' + read_object('ro_r', 'u"Result"', op.result, 'ro_result')]
                else:
                    proxy += ['    %s ro_result%s;' % (cpp_value_type(op.result), default_init(op.result)),
                              '    ' + read_value('ro_r', 'u"Result"', op.result, 'ro_result')]
            for p in op.params:
                if p.direction == 'in':
                    continue
                n = cpp_name(p.name)
                if is_object(p.type):
                    proxy.append('    ' + read_object('ro_r', u16(p.name), p.type, n))
                else:
                    proxy.append('    ' + read_value('ro_r', u16(p.name), p.type, n))
            if op.result:
                proxy.append('    return ro_result;')
            proxy += ['}', '']

        # server side
        ih, inv = self.inv_h, self.inv
        ih += ['// Server side of %s: reads a request, calls the implementation and' % name,
               '// writes the reply.',
               'class T%s_Invoker : public TROInvoker {' % name, 'public:',
               '    explicit T%s_Invoker(I%s &implementation) : m_implementation(implementation) {}' % (name, name),
               '    QString InterfaceName() const override { return QStringLiteral("%s"); }' % name,
               '    void Invoke(TROMessage &request, TROMessage &response,',
               '                TROTransportChannel *channel = nullptr) override;', '',
               'private:', '    I%s &m_implementation;' % name, '};', '']
        inv += ['void T%s_Invoker::Invoke(TROMessage &request, TROMessage &response, TROTransportChannel *channel)'
                % name, '{',
                '    static const QHash<QString, int> ro_operations = {']
        for i, op in enumerate(s.operations):
            inv.append('        {QStringLiteral("%s"), %d},' % (op.name.lower(), i))
        inv += ['    };',
                '    const int ro_operation = ro_operations.value(request.MessageName().toLower(), -1);',
                '    TROSerializer &ro_in = request.Serializer();',
                '    switch (ro_operation) {']
        for i, op in enumerate(s.operations):
            inv.append('    case %d: { // %s' % (i, op.name))
            inv += self.read_params(op.params, 'ro_in', '        ')
            call = 'm_implementation.%s(%s)' % (cpp_name(op.name, PROXY_MEMBERS), self.call_args(op.params))
            if op.result:
                inv.append('        auto ro_result = %s;' % call)
            else:
                inv.append('        %s;' % call)
            inv += ['        response.SetClientID(request.ClientID());',
                    '        response.InitializeResponseMessage(channel, QStringLiteral("%s"), QStringLiteral("%s"),'
                    % (lib, name),
                    '                                           QStringLiteral("%s"));' % op.name]
            if op.result or any(p.direction != 'in' for p in op.params):
                inv.append('        TROSerializer &ro_out = response.Serializer();')
            if op.result:
                if is_object(op.result):
                    inv.append('        ' + write_object('ro_out', 'u"Result"', op.result, 'ro_result.get()'))
                else:
                    inv.append('        ' + write_value('ro_out', 'u"Result"', op.result, 'ro_result'))
            inv += self.write_params([p for p in op.params if p.direction != 'in'], 'ro_out', '        ', True)
            inv += ['        response.Finalize();', '        return;', '    }']
        inv += ['    default:', '        break;', '    }',
                '    (void)ro_in;',
                '    throw EROException(QStringLiteral("Unknown operation \\"%%1\\" of \\"%s\\"").arg(request.MessageName()));'
                % name,
                '}', '']

        ih += ['// I%s with every operation refusing (RaiseNotServed): the base of a' % name,
               '// server that serves some operations only and overrides those.',
               'class T%s_Refusing : public I%s {' % (name, name), 'public:']
        for op in s.operations:
            ih.append('    %s %s override;' % (self.result_type(op), self.signature(op)))
        ih += ['};', '']
        for op in s.operations:
            inv += ['%s T%s_Refusing::%s' % (self.result_type(op), name, self.signature(op, named=False)), '{',
                    '    RaiseNotServed("%s", "%s");' % (name, op.name), '}', '']

    # -- event sinks ----------------------------------------------------
    def event_signature(self, ev, sender):
        params = self.param_decls(ev.params)
        if sender:
            params = 'const QUuid &ro_sender' + (', ' + params if params else '')
        return '%s(%s)' % (cpp_name(ev.name, WRITER_MEMBERS), params)

    def emit_sink(self, s):
        h, cpp = self.h, self.cpp
        name, lib = s.name, self.unit.library
        h += ['inline constexpr char IID_I%s[] = "%s";' % (name, s.guid),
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
        h += ['};', '',
              '// Reads an event of %s and calls it on the handler.' % name,
              'class T%s_Invoker : public TROEventInvoker {' % name, 'public:',
              '    QString SinkName() const override { return QStringLiteral("%s"); }' % name,
              '    void Invoke(TROMessage &message, IROEventSink &handler) override;', '};', '']

        cpp += ['// %s' % name, '']
        for ev in s.events():
            cpp += ['void T%s_Writer::%s' % (name, self.event_signature(ev, True)), '{',
                    '    EventScope ro_scope(*this, "%s", "%s", "%s");' % (lib, name, ev.name)]
            if ev.params:
                cpp.append('    TROSerializer &ro_s = ro_scope.Serializer();')
            cpp += self.write_params(ev.params, 'ro_s', '    ', False)
            cpp += ['    ro_scope.Send(ro_sender);', '}', '']
        cpp += ['void T%s_Invoker::Invoke(TROMessage &message, IROEventSink &handler)' % name, '{',
                '    CheckSink(message);',
                '    const QString &ro_event = message.MessageName();']
        if any(ev.params for ev in s.events()):
            cpp.append('    TROSerializer &ro_in = message.Serializer();')
        for ev in s.events():
            cpp.append('    if (ro_event.compare(QLatin1StringView("%s"), Qt::CaseInsensitive) == 0) {' % ev.name)
            cpp += self.read_params(ev.params, 'ro_in', '        ')
            cpp += ['        HandlerAs<I%s>(handler, "I%s").%s(%s);' % (
                        name, name, cpp_name(ev.name, WRITER_MEMBERS), self.call_args(ev.params)),
                    '        return;', '    }']
        cpp += ['    RaiseUnknownEvent(message);', '}', '']

    def emit_registration(self, enums, arrays):
        u = self.unit
        cpp = self.cpp
        # Registration follows the file's order, not the C++ order.
        decl_structs = [d for d in u.decls if type(d) is Struct]
        decl_exceptions = [d for d in u.decls if isinstance(d, ExceptionType)]
        for e in enums:
            cpp.append('static const char16_t *const %s_Identifiers[] = {%s};'
                       % (e.name, ', '.join(u16(v[0]) for v in e.values)))
            cpp.append('const TROEnumInfo %s_EnumInfo{"%s", %s_Identifiers, %d};'
                       % (e.name, e.name, e.name, len(e.values)))
            cpp.append('')
        # Proxies and sinks in the file's order.
        remote = [d for d in u.decls if isinstance(d, Service)]
        for s in remote:
            if isinstance(s, EventSink):
                cpp += ['static std::unique_ptr<TROEventWriter> Create%s_Writer(TROMessage &message, '
                        'IROEventRepository &repository)' % s.name, '{',
                        '    return std::make_unique<T%s_Writer>(message, repository);' % s.name, '}', '',
                        'static std::unique_ptr<TROEventInvoker> Create%s_Invoker()' % s.name, '{',
                        '    return std::make_unique<T%s_Invoker>();' % s.name, '}', '']
                continue
            cpp += ['static std::unique_ptr<TROProxy> Create%s_Proxy(TROMessage &message, TROTransportChannel &channel)'
                    % s.name, '{',
                    '    return std::make_unique<T%s_Proxy>(message, channel);' % s.name, '}', '']
        cpp += ['static int %s_Counter = 0;' % u.name, '',
                'void %s_Initialize()' % u.name, '{',
                '    if (%s_Counter++ > 0)' % u.name, '        return;']
        for imported in u.imports:
            cpp.append('    %s_Initialize();' % imported.name)
        for s in decl_structs:
            cpp.append('    RegisterROClass(%s::ClassInfo);' % s.name)
        for a in arrays:
            cpp.append('    RegisterROClass(%s::ClassInfo);' % a.name)
        for e in decl_exceptions:
            cpp.append('    RegisterExceptionClass(%s::ClassInfo);' % e.name)
        for e in enums:
            cpp.append('    RegisterEnumType(%s_EnumInfo);' % e.name)
            for ident, wire, _ in e.values:
                cpp.append('    RegisterEnumMapping(u"%s", u"%s", u"%s");' % (e.name, ident, wire))
        for s in remote:
            if isinstance(s, EventSink):
                cpp.append('    RegisterEventWriter(QString::fromLatin1(IID_I%s), &Create%s_Writer);' % (s.name, s.name))
                cpp.append('    RegisterEventInvoker(QStringLiteral("%s"), &Create%s_Invoker);' % (s.name, s.name))
            else:
                cpp.append('    RegisterProxyClass(QString::fromLatin1(IID_I%s), &Create%s_Proxy);' % (s.name, s.name))
        cpp += ['}', '',
                'void %s_Finalize()' % u.name, '{',
                '    if (%s_Counter == 0 || --%s_Counter > 0)' % (u.name, u.name), '        return;']
        for s in decl_structs:
            cpp.append('    UnregisterROClass(%s::ClassInfo);' % s.name)
        for a in arrays:
            cpp.append('    UnregisterROClass(%s::ClassInfo);' % a.name)
        for e in decl_exceptions:
            cpp.append('    UnregisterExceptionClass(%s::ClassInfo);' % e.name)
        for e in enums:
            cpp.append('    RemoveEnumMappings(u"%s");' % e.name)
            cpp.append('    UnregisterEnumType(%s_EnumInfo);' % e.name)
        for s in remote:
            if isinstance(s, EventSink):
                cpp.append('    UnregisterEventWriter(QString::fromLatin1(IID_I%s));' % s.name)
                cpp.append('    UnregisterEventInvoker(QStringLiteral("%s"));' % s.name)
            else:
                cpp.append('    UnregisterProxyClass(QString::fromLatin1(IID_I%s));' % s.name)
        for imported in reversed(u.imports):
            cpp.append('    %s_Finalize();' % imported.name)
        cpp += ['}', '']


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
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    definition, out_dir = argv[1], argv[2]
    try:
        unit = parse(definition, {})
        check(unit)
        e = Emitter(unit)
        e.emit()
    except DefinitionError as error:
        sys.stderr.write('contractgen: %s\n' % error)
        return 1
    os.makedirs(out_dir, exist_ok=True)
    base = os.path.join(out_dir, unit.name)
    write_if_changed(base + '.h', e.h)
    write_if_changed(base + '.cpp', e.cpp)
    write_if_changed(base + '_Proxy.cpp', e.proxy)
    write_if_changed(base + '_Invoker.h', e.inv_h)
    write_if_changed(base + '_Invoker.cpp', e.inv)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
