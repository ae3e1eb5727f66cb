#!/usr/bin/env python3
"""Generates the data-table code of a table definition file.

    tablegen.py <Name>.tables <output folder>
    tablegen.py --list <Name>.tables

From <Name>.tables it writes <Name>.h/.cpp (per table: field positions, the
field definitions, a Define function that sets a data table up, and a
lookup by logical name) and, for each table marked `typed`, the typed unit
<Table>Client_Intf.h/.cpp (the typed interface I<Table>, the rules class
T<Table>DataTableRules with four accessors per field in field order, and
<Table>Client_Intf_Initialize, which registers the rules class); for each
typed table with a `server` line the server unit <Table>Server_Intf.h/.cpp
(the delta interface I<Table>Delta and the business-processor rules class,
six accessors per field by name, and <Table>Server_Intf_Initialize); plus
<Name>_Initialize() calling every typed unit's initialisation in file order,
then every server unit's.
--list prints the names of the files it would write, separated by ';'.
See README.md for the definition format.
"""

import os
import re
import sys


class DefinitionError(Exception):
    pass


TYPES = {
    # kind: (TDADataType, accessor type, the table's typed read)
    'autoinc': ('AutoInc', 'qint32', 'AsInteger'),
    'integer': ('Integer', 'qint32', 'AsInteger'),
    'largeint': ('LargeInt', 'qint64', 'AsLargeInt'),
    'boolean': ('Boolean', 'bool', 'AsBoolean'),
    'datetime': ('DateTime', 'TDateTime', 'AsDateTime'),
    'string': ('String', 'QString', 'AsString'),
    'blob': ('Blob', 'QByteArray', 'AsBlob'),
}
FLAGS = {'key', 'required', 'shown', 'readonly', 'serverrefresh', 'nochangelog', 'clientside'}
VALUED = {'label', 'default', 'width', 'generator'}
GUID = re.compile(r'^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$')
NAME = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
CPP_KEYWORDS = {'default', 'delete', 'new', 'class', 'private', 'public', 'protected', 'template', 'this',
                'operator', 'register', 'union', 'virtual'}


class Field:
    def __init__(self, name, kind, size, options, line):
        self.name, self.kind, self.size, self.options, self.line = name, kind, size, options, line


class Table:
    def __init__(self, name, component, typed, line):
        self.name, self.component, self.typed, self.line = name, component, typed, line
        self.interface = self.iid = self.rules = self.rules_id = self.business_rules = None
        self.server = self.server_id = self.server_line = None
        self.attributes, self.params, self.indexes, self.fields = [], [], [], []


def tokens(text, where):
    """Splits a line into words, keeping key="quoted text" together."""
    out = []
    for match in re.finditer(r'(\w+)="([^"]*)"|(\S+)', text):
        if match.group(1):
            out.append((match.group(1), match.group(2)))
        else:
            word = match.group(3)
            if '"' in word:
                raise DefinitionError('%s: unbalanced quote in "%s"' % (where, word))
            out.append(word)
    return out


def strip_comment(line):
    """The line without a comment: a '#' outside quotes starts one."""
    quoted = False
    for i, ch in enumerate(line):
        if ch == '"':
            quoted = not quoted
        elif ch == '#' and not quoted:
            return line[:i].rstrip()
    return line.rstrip()


def parse(path):
    tables = []
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for number, raw in enumerate(lines, 1):
        where = '%s:%d' % (path, number)
        text = strip_comment(raw)
        if not text.strip():
            continue
        words = tokens(text, where)
        indented = text[0] in ' \t'
        keyword = words[0]
        if not indented:
            if keyword != 'table' or len(words) not in (3, 4) or (len(words) == 4 and words[3] != 'typed'):
                raise DefinitionError('%s: expected "table <LogicalName> <component> [typed]"' % where)
            for word in words[1:3]:
                if not isinstance(word, str) or not NAME.match(word):
                    raise DefinitionError('%s: "%s" is no name' % (where, word))
            if any(t.name.lower() == words[1].lower() for t in tables):
                raise DefinitionError('%s: table "%s" declared twice' % (where, words[1]))
            if any(t.component.lower() == words[2].lower() for t in tables):
                raise DefinitionError('%s: component "%s" used twice' % (where, words[2]))
            tables.append(Table(words[1], words[2], len(words) == 4, where))
            continue
        if not tables:
            raise DefinitionError('%s: member line outside a table' % where)
        table = tables[-1]
        if keyword in ('interface', 'rules', 'server'):
            if len(words) != 3 or not NAME.match(words[1]) or not GUID.match(words[2]):
                raise DefinitionError('%s: expected "%s <Name> {GUID}"' % (where, keyword))
            if keyword == 'interface':
                table.interface, table.iid = words[1], words[2]
            elif keyword == 'rules':
                table.rules, table.rules_id = words[1], words[2]
            else:
                table.server, table.server_id, table.server_line = words[1], words[2], where
        elif keyword == 'businessrules':
            if len(words) != 2 or not GUID.match(words[1]):
                raise DefinitionError('%s: expected "businessrules {GUID}"' % where)
            table.business_rules = words[1]
        elif keyword == 'attribute':
            if len(words) != 2:
                raise DefinitionError('%s: expected "attribute <text>"' % where)
            table.attributes.append(words[1])
        elif keyword == 'param':
            if len(words) not in (3, 4) or words[2] != 'integer' or (len(words) == 4 and words[3] != 'null'):
                raise DefinitionError('%s: expected "param <Name> integer [null]"' % where)
            if any(p[0].lower() == words[1].lower() for p in table.params):
                raise DefinitionError('%s: parameter "%s" declared twice' % (where, words[1]))
            table.params.append((words[1], len(words) == 4))
        elif keyword == 'index':
            if len(words) < 3 or any(w not in ('primary', 'unique') for w in words[3:]):
                raise DefinitionError('%s: expected "index <Name> <Field;Field> [primary] [unique]"' % where)
            table.indexes.append((words[1], words[2].split(';'), 'primary' in words[3:], 'unique' in words[3:],
                                  where))
        elif keyword == 'field':
            table.fields.append(parse_field(words, where, table))
        else:
            raise DefinitionError('%s: unknown member "%s"' % (where, keyword))
    for table in tables:
        check_table(table)
    return tables


def parse_field(words, where, table):
    if len(words) < 3 or not isinstance(words[1], str) or not NAME.match(words[1]):
        raise DefinitionError('%s: expected "field <Name> <type> [options]"' % where)
    name = words[1]
    if any(f.name.lower() == name.lower() for f in table.fields):
        raise DefinitionError('%s: field "%s" declared twice in "%s"' % (where, name, table.name))
    if name.lower() == 'recid':
        raise DefinitionError('%s: "RecID" is the record id every table has' % where)
    match = re.match(r'^(\w+)(?:\((\d+)\))?$', words[2]) if isinstance(words[2], str) else None
    if not match or match.group(1) not in TYPES:
        raise DefinitionError('%s: unknown type "%s"' % (where, words[2]))
    kind, size = match.group(1), int(match.group(2) or 0)
    if (kind == 'string') != (match.group(2) is not None):
        raise DefinitionError('%s: a string takes its size, string(N), and only a string' % where)
    if kind == 'string' and size <= 0:
        raise DefinitionError('%s: a string needs a positive size' % where)
    options = {}
    for word in words[3:]:
        if isinstance(word, tuple):
            key, value = word
            if key not in VALUED:
                raise DefinitionError('%s: unknown option "%s"' % (where, key))
        elif '=' in word:
            key, value = word.split('=', 1)
            if key not in VALUED:
                raise DefinitionError('%s: unknown option "%s"' % (where, key))
        else:
            key, value = word, True
            if key not in FLAGS:
                raise DefinitionError('%s: unknown option "%s"' % (where, key))
        if key in options:
            raise DefinitionError('%s: option "%s" given twice' % (where, key))
        if key == 'width' and not str(value).isdigit():
            raise DefinitionError('%s: width takes a number' % where)
        options[key] = value
    return Field(name, kind, size, options, where)


def check_table(table):
    for what, value in (('interface', table.interface), ('rules', table.rules)):
        if value is None:
            raise DefinitionError('%s: table "%s" has no %s line' % (table.line, table.name, what))
    if not table.fields:
        raise DefinitionError('%s: table "%s" has no fields' % (table.line, table.name))
    for name, fields, _, _, where in table.indexes:
        for field in fields:
            if not any(f.name.lower() == field.lower() for f in table.fields):
                raise DefinitionError('%s: index "%s" names the unknown field "%s"' % (where, name, field))
    if table.server and not table.typed:
        raise DefinitionError('%s: a server unit needs the typed table ("table ... typed")' % table.server_line)
    if table.typed:
        for field in table.fields:
            if field.name in CPP_KEYWORDS:
                raise DefinitionError('%s: "%s" cannot name an accessor' % (field.line, field.name))


def check_ids(tables):
    seen = {}
    for table in tables:
        for kind, value in (('interface id', table.iid), ('rules id', table.rules_id),
                            ('business-rules id', table.business_rules), ('server rules id', table.server_id)):
            if value is None:
                continue
            if value in seen:
                raise DefinitionError('%s: %s %s of "%s" is also %s' % (table.line, kind, value, table.name,
                                                                         seen[value]))
            seen[value] = '%s of "%s"' % (kind, table.name)
        for kind, value in (('interface', table.interface), ('rules class', table.rules),
                            ('server rules class', table.server)):
            if value is None:
                continue
            if value.lower() in seen:
                raise DefinitionError('%s: %s "%s" is also %s' % (table.line, kind, value, seen[value.lower()]))
            seen[value.lower()] = '%s of "%s"' % (kind, table.name)


def cpp_string(text):
    return 'QStringLiteral("%s")' % text.replace('\\', '\\\\').replace('"', '\\"')


def output_names(unit, tables):
    names = [unit + '.h', unit + '.cpp']
    for table in tables:
        if table.typed:
            names += [table.name + 'Client_Intf.h', table.name + 'Client_Intf.cpp']
        if table.server:
            names += [table.name + 'Server_Intf.h', table.name + 'Server_Intf.cpp']
    return names


HEADER_NOTE = '// Generated by tools/tablegen from %s; do not edit.'


def field_def(field):
    o = field.options
    parts = ['{%s, TDADataType::%s, %d' % (cpp_string(field.name), TYPES[field.kind][0], field.size)]
    parts.append(', '.join('true' if o.get(k) else 'false'
                           for k in ('key', 'required', 'shown', 'readonly', 'serverrefresh')))
    parts.append('false' if o.get('nochangelog') else 'true')
    parts.append('true' if o.get('clientside') else 'false')
    parts.append(cpp_string(o.get('label', '')))
    parts.append(cpp_string(o.get('default', '')))
    parts.append(str(int(o.get('width', 0))))
    parts.append(cpp_string(o.get('generator', '')) + '}')
    return '        ' + ', '.join(parts) + ','


def write_unit(unit, source, tables):
    files = {}
    note = HEADER_NOTE % os.path.basename(source)
    h = [note, '#pragma once', '', '#include "DADataTable.h"', '', '#include <QString>', '', '#include <vector>', '',
         'namespace korv {', '']
    for table in tables:
        h.append('// %s (%s): the fields in their fixed order.' % (table.name, table.component))
        h.append('namespace %sField {' % table.name)
        h.append('enum : int {')
        h += ['    %s = %d,' % (f.name if f.name not in CPP_KEYWORDS else f.name + '_', i)
              for i, f in enumerate(table.fields)]
        h += ['    Count = %d' % len(table.fields), '};', '} // namespace %sField' % table.name]
        h += ['inline constexpr char16_t %sLogicalName[] = u"%s";' % (table.name, table.name),
              'inline constexpr char16_t %sBusinessRulesID[] = u"%s";' % (table.name, table.business_rules or ''),
              'std::vector<TDAFieldDef> %sFields();' % table.name,
              '// Logical name, fields, parameters, indexes and custom attributes.',
              'void Define%s(TDADataTable &table);' % table.name, '']
    h += ['// Every table of the file, in its order.',
          'const std::vector<TTableDefinition> &%sDefinitions();' % unit,
          '// The table of a logical name (without regard to case), or null.',
          'const TTableDefinition *Find%sDefinition(const QString &logicalName);' % unit, '',
          '// Registers the rules classes of the typed tables in file order, then',
          '// the business-processor rules classes.',
          'void %s_Initialize();' % unit, '', '} // namespace korv', '']
    files[unit + '.h'] = h

    c = [note, '#include "%s.h"' % unit, '']
    c += ['#include "%sClient_Intf.h"' % t.name for t in tables if t.typed]
    c += ['#include "%sServer_Intf.h"' % t.name for t in tables if t.server]
    c += ['', 'namespace korv {', '']
    for table in tables:
        c += ['std::vector<TDAFieldDef> %sFields()' % table.name, '{', '    return {']
        c += [field_def(f) for f in table.fields]
        c += ['    };', '}', '', 'void Define%s(TDADataTable &table)' % table.name, '{',
              '    table.SetLogicalName(QString::fromUtf16(%sLogicalName));' % table.name,
              '    table.SetFields(%sFields());' % table.name]
        for name, null in table.params:
            c.append('    table.Params().push_back({QStringLiteral("%s"), TDADataType::Integer, QVariant()});' % name
                     if null else
                     '    table.Params().push_back({QStringLiteral("%s"), TDADataType::Integer, QVariant(qint32(0))});'
                     % name)
        for name, fields, primary, unique, _ in table.indexes:
            c.append('    table.AddIndexDef({QStringLiteral("%s"), {%s}, %s, %s});'
                     % (name, ', '.join('QStringLiteral("%s")' % f for f in fields), str(primary).lower(),
                        str(unique).lower()))
        for attribute in table.attributes:
            c.append('    table.CustomAttributes().append(QStringLiteral("%s"));' % attribute)
        c += ['}', '']
    c += ['const std::vector<TTableDefinition> &%sDefinitions()' % unit, '{',
          '    static const std::vector<TTableDefinition> definitions = {']
    c += ['        {%sLogicalName, u"%s", %sBusinessRulesID, &Define%s},' % (t.name, t.component, t.name, t.name)
          for t in tables]
    c += ['    };', '    return definitions;', '}', '',
          'const TTableDefinition *Find%sDefinition(const QString &logicalName)' % unit, '{',
          '    for (const TTableDefinition &definition : %sDefinitions()) {' % unit,
          '        if (logicalName.compare(QStringView(definition.LogicalName), Qt::CaseInsensitive) == 0)',
          '            return &definition;', '    }', '    return nullptr;', '}', '',
          'void %s_Initialize()' % unit, '{']
    c += ['    %sClient_Intf_Initialize();' % t.name for t in tables if t.typed]
    c += ['    %sServer_Intf_Initialize();' % t.name for t in tables if t.server]
    c += ['}', '', '} // namespace korv', '']
    files[unit + '.cpp'] = c

    for table in tables:
        if table.typed:
            files.update(typed_unit(table, note))
        if table.server:
            files.update(server_unit(table, note))
    return files


def value_arg(cpp):
    return '%s value' % cpp if cpp in ('qint32', 'qint64', 'bool', 'TDateTime') else 'const %s &value' % cpp


def accessors(field):
    """The client accessors of a field, in their order; a blob has three."""
    n = field.name
    if field.kind == 'blob':
        return [('std::shared_ptr<IROStream> Get%sValue()' % n), ('bool Get%sIsNull()' % n),
                ('void Set%sIsNull(bool isNull)' % n)]
    cpp = TYPES[field.kind][1]
    return [('%s Get%sValue()' % (cpp, n)), ('void Set%sValue(%s)' % (n, value_arg(cpp))),
            ('bool Get%sIsNull()' % n), ('void Set%sIsNull(bool isNull)' % n)]


def qualify(declaration, cls):
    """`type Name(...)` as `type Class::Name(...)`."""
    match = re.match(r'^(.*?)\b((?:Get|Set)\w+\(.*)$', declaration)
    return '%s%s::%s' % (match.group(1), cls, match.group(2))


def blob_fields(table):
    return [(i, f) for i, f in enumerate(table.fields) if f.kind == 'blob']


def stream_lifetime(cls, base, blobs):
    """The constructor and destructor of a rules class that keeps a stream per
    blob field, bound to the field's change handler while the object lives."""
    c = ['%s::%s(%s)' % (cls, cls, base[0]),
         '    : %s' % base[1] + ''.join(', %sStream(std::make_shared<TROStream>())' % f.name for _, f in blobs), '{']
    c += ['    %sStream->OnChange = [this] { %sChanged(); };' % (f.name, f.name) for _, f in blobs]
    c += ['}', '', '%s::~%s()' % (cls, cls), '{',
          '    // A caller may hold a stream still: what it writes now stays there.']
    c += ['    %sStream->OnChange = nullptr;' % f.name for _, f in blobs]
    return c + ['}', '']


def stream_getter(declaration, cls, field, bytes_expression):
    """Get<Blob>Value: the kept stream at 0, filled afresh unless in update mode."""
    stream = field.name + 'Stream'
    return [qualify(declaration, cls), '{', '    %s->SetPosition(0);' % stream,
            '    if (%s->InUpdateMode())' % stream, '        return %s;' % stream,
            '    // Into the wrapped stream: filling it is no change.',
            '    TROMemoryStream &bytes = %s->Stream();' % stream, '    bytes.Clear();',
            '    bytes.Write(%s);' % bytes_expression, '    bytes.SetPosition(0);', '    return %s;' % stream, '}', '']


def typed_unit(table, note):
    t, n = table.name, len(table.fields)
    blobs = blob_fields(table)
    h = [note, '#pragma once', '',
         '// The typed table of %s: %d fields, four accessors each (value, set' % (t, n),
         '// value, is-null, set is-null), addressing each field by its position.']
    if blobs:
        h += ['// A blob field has three (its value is a stream kept by the rules object,',
              '// written through it; no setter).']
    h += ['', '#include "DABusinessRules.h"', '#include "DateTime.h"']
    if blobs:
        h += ['#include "ROStream.h"', '', '#include <memory>']
    h += ['', 'namespace korv {', '',
          'class %s : public virtual IDAStronglyTypedDataTable {' % table.interface, 'public:',
          '    static constexpr char IID[] = "%s";' % table.iid]
    for field in table.fields:
        h += ['    virtual %s = 0;' % a for a in accessors(field)]
    h += ['};', '',
          'class %s : public TDADataTableRules, public virtual %s {' % (table.rules, table.interface), 'public:',
          '    static constexpr char RegistrationID[] = "%s";' % table.rules_id,
          '    explicit %s(TDADataTable &table);' % table.rules]
    if blobs:
        h.append('    ~%s() override;' % table.rules)
    for field in table.fields:
        h += ['    %s override;' % a for a in accessors(field)]
    if blobs:
        h += ['', 'protected:']
        for _, field in blobs:
            h += ['    // Stores the whole stream as the field\'s value while the row is edited',
                  '    // or inserted; otherwise the bytes stay in the stream alone.',
                  '    virtual void %sChanged();' % field.name,
                  '    std::shared_ptr<TROStream> %sStream;' % field.name]
    h += ['};', '', '// Registers %s under its registration id.' % table.rules,
          'void %sClient_Intf_Initialize();' % t, '', '} // namespace korv', '']

    c = [note, '#include "%sClient_Intf.h"' % t, '', 'namespace korv {', '']
    if blobs:
        c += stream_lifetime(table.rules, ('TDADataTable &table', 'TDADataTableRules(table)'), blobs)
    else:
        c += ['%s::%s(TDADataTable &table) : TDADataTableRules(table) {}' % (table.rules, table.rules), '']
    for index, field in enumerate(table.fields):
        a = accessors(field)
        if field.kind == 'blob':
            get, isnull, setnull = a
            stream = field.name + 'Stream'
            c += stream_getter(get, table.rules, field, 'DataTable().AsBlob(%d)' % index)
            c += ['void %s::%sChanged()' % (table.rules, field.name), '{',
                  '    const TDADataTableState state = DataTable().State();',
                  '    if (state == TDADataTableState::Edit || state == TDADataTableState::Insert)',
                  '        DataTable().SetValue(%d, QVariant(%s->Stream().Bytes()));' % (index, stream), '}', '']
        else:
            get, set_, isnull, setnull = a
            read = TYPES[field.kind][2]
            c += [qualify(get, table.rules), '{', '    return DataTable().%s(%d);' % (read, index), '}', '',
                  qualify(set_, table.rules), '{', '    DataTable().SetValue(%d, QVariant(value));' % index, '}', '']
        c += [qualify(isnull, table.rules), '{', '    return DataTable().IsNull(%d);' % index, '}', '',
              qualify(setnull, table.rules), '{', '    if (isNull)', '        DataTable().SetNull(%d);' % index,
              '}', '']
    c += ['void %sClient_Intf_Initialize()' % t, '{',
          '    RegisterDataTableRules<%s>(QString::fromLatin1(%s::RegistrationID));' % (table.rules, table.rules),
          '}', '', '} // namespace korv', '']
    return {t + 'Client_Intf.h': h, t + 'Client_Intf.cpp': c}


# The business-processor side: conversions of a change's values by kind.
CONVERT = {'autoinc': 'VariantToInteger', 'integer': 'VariantToInteger', 'largeint': 'VariantToLargeInt',
           'boolean': 'VariantToBoolean', 'datetime': 'VariantToDateTime', 'string': 'VariantToString'}


def server_accessors(field):
    """The six operations of a field (five for a blob), in their order."""
    n = field.name
    if field.kind == 'blob':
        value = 'std::shared_ptr<IROStream>'
    else:
        value = TYPES[field.kind][1]
    ops = [('%s Get%sValue()' % (value, n)), ('bool Get%sIsNull()' % n), ('%s GetOld%sValue()' % (value, n)),
           ('bool GetOld%sIsNull()' % n)]
    if field.kind != 'blob':
        ops.append('void Set%sValue(%s)' % (n, value_arg(value)))
    ops.append('void Set%sIsNull(bool isNull)' % n)
    return ops


def server_unit(table, note):
    t = table.name
    delta = 'I%sDelta' % t
    blobs = blob_fields(table)
    h = [note, '#pragma once', '',
         '// The business-processor rules of %s: typed access by field name to the' % t,
         '// change a business processor is applying; new and old values are read,',
         '// new values written.', '',
         '#include "%sClient_Intf.h"' % t, '#include "DABusinessProcessorRules.h"', '', '#include <memory>', '',
         'namespace korv {', '',
         '// The old values. Its id is the rules id.',
         'class %s : public virtual %s {' % (delta, table.interface), 'public:',
         '    static constexpr char IID[] = "%s";' % table.server_id]
    h += ['    virtual %s = 0;' % server_accessors(f)[2] for f in table.fields]
    h += ['};', '',
          'class %s : public TDABusinessProcessorRules, public virtual %s {' % (table.server, delta), 'public:',
          '    static constexpr char RulesID[] = "%s";' % table.server_id,
          '    explicit %s(TDABusinessProcessor &processor);' % table.server]
    if blobs:
        h.append('    ~%s() override;' % table.server)
    for field in table.fields:
        for op in server_accessors(field):
            # GetOld<Field>IsNull belongs to no interface.
            no_interface = op.startswith('bool GetOld') and op.endswith('IsNull()')
            h.append('    virtual %s;' % op if no_interface else '    %s override;' % op)
    if blobs:
        h += ['', 'protected:']
        for _, field in blobs:
            h += ['    // Stores the whole stream as the field\'s new value.',
                  '    virtual void %sChanged();' % field.name,
                  '    std::shared_ptr<TROStream> %sStream;' % field.name]
    h += ['};', '', '// Registers %s under its rules id.' % table.server,
          'void %sServer_Intf_Initialize();' % t, '', '} // namespace korv', '']

    cls = table.server
    c = [note, '#include "%sServer_Intf.h"' % t, '', 'namespace korv {', '']
    if blobs:
        c += stream_lifetime(cls, ('TDABusinessProcessor &processor', 'TDABusinessProcessorRules(processor)'), blobs)
    else:
        c += ['%s::%s(TDABusinessProcessor &processor) : TDABusinessProcessorRules(processor) {}' % (cls, cls), '']
    for field in table.fields:
        name = 'QStringLiteral("%s")' % field.name
        ops = server_accessors(field)
        if field.kind == 'blob':
            get, isnull, get_old, old_isnull, setnull = ops
            stream = field.name + 'Stream'
            c += stream_getter(get, cls, field, 'VariantToBlob(NewValue(%s))' % name)
            c += [qualify(get_old, cls), '{', '    auto stream = std::make_shared<TROStream>();',
                  '    stream->Stream().Write(VariantToBlob(OldValue(%s)));' % name, '    return stream;', '}', '',
                  'void %s::%sChanged()' % (cls, field.name), '{',
                  '    SetNewValue(%s, QVariant(%s->Stream().Bytes()));' % (name, stream), '}', '']
        else:
            get, isnull, get_old, old_isnull, set_, setnull = ops
            convert = CONVERT[field.kind]
            c += [qualify(get, cls), '{', '    return %s(NewValue(%s));' % (convert, name), '}', '',
                  qualify(get_old, cls), '{', '    return %s(OldValue(%s));' % (convert, name), '}', '',
                  qualify(set_, cls), '{', '    SetNewValue(%s, QVariant(value));' % name, '}', '']
        c += [qualify(isnull, cls), '{', '    return VariantIsNull(NewValue(%s));' % name, '}', '',
              qualify(old_isnull, cls), '{', '    return VariantIsNull(OldValue(%s));' % name, '}', '',
              qualify(setnull, cls), '{', '    if (isNull)', '        SetNewValue(%s, QVariant());' % name, '}', '']
    c += ['void %sServer_Intf_Initialize()' % t, '{',
          '    RegisterBusinessProcessorRules<%s>(QString::fromLatin1(%s::RulesID));' % (cls, cls),
          '}', '', '} // namespace korv', '']
    return {t + 'Server_Intf.h': h, t + 'Server_Intf.cpp': c}


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == '--list':
            source = argv[2]
            tables = parse(source)
            check_ids(tables)
            print(';'.join(output_names(os.path.splitext(os.path.basename(source))[0], tables)), end='')
            return 0
        if len(argv) != 3:
            print(__doc__, file=sys.stderr)
            return 2
        source, out = argv[1], argv[2]
        tables = parse(source)
        check_ids(tables)
        unit = os.path.splitext(os.path.basename(source))[0]
        os.makedirs(out, exist_ok=True)
        for name, lines in write_unit(unit, source, tables).items():
            text = '\n'.join(lines)
            path = os.path.join(out, name)
            # Unchanged files keep their time stamps, so nothing rebuilds.
            if os.path.exists(path):
                with open(path, encoding='utf-8') as f:
                    if f.read() == text:
                        continue
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
        return 0
    except (DefinitionError, OSError) as error:
        print('tablegen: %s' % error, file=sys.stderr)
        return 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
