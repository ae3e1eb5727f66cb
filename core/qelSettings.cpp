/*
 * Caches typed settings over one registry key. A getter answers from the cache, then from the key,
 * and keeps what it read there; a setter changes the cache alone and flags the entry. Save writes
 * the flagged entries and those the key lacks, in one batch, and the destructor runs it as well.
 * Each type has its own list, so a name used with two types has two separate entries. The root key
 * and path must be set before the first read.
 */
#include "qelSettings.h"

#include "Exception.h"

#include <QtGlobal>

#include <exception>

namespace korv {
namespace {

void CheckName(const QString &name, const char *message)
{
    if (name.trimmed().isEmpty())
        throw Exception(QString::fromLatin1(message));
}

// Updates the entry of that name or appends one, which is then the last, hence Count() - 1. The
// flag can be raised here but not lowered, so a write still due is not lost.
template <class List, class Value>
void Store(List &list, const QString &name, const Value &value, bool changed)
{
    int index = list.IndexOf(name);
    if (index < 0) {
        list.Add()->Name = name;
        index = list.Count() - 1;
    }
    list.Items(index)->Value = value;
    list.Items(index)->Changed = list.Items(index)->Changed || changed;
}

// Whether the key holds the value as Save writes it; a value held in
// another type or form is rewritten at the next save even when only read.
bool HeldAsWritten(TRegistry &reg, const QString &name, TRegDataType type, int size = -1)
{
    if (!reg.ValueExists(name))
        return true;   // Save adds it
    try {
        return reg.GetDataType(name) == type && (size < 0 || reg.GetDataSize(name) == size);
    } catch (const std::exception &) {
        return false;
    }
}

// Booleans are kept as the integers 0 and 1. A stored 5 has the right type but gives false here,
// so the getter flags the entry and the next save rewrites it; a missing value counts as 0 and
// passes.
bool BooleanHeldAsWritten(TRegistry &reg, const QString &name)
{
    if (!HeldAsWritten(reg, name, rdInteger))
        return false;
    try {
        const int stored = reg.ValueExists(name) ? reg.ReadInteger(name) : 0;
        return stored == 0 || stored == 1;
    } catch (const std::exception &) {
        return false;
    }
}

// Writes the entries of a list that are due (see TBaseSetting::Changed).
template <class List, class Write>
void SaveList(TRegistry &reg, const List &list, Write write)
{
    for (int i = 0; i < list.Count(); ++i) {
        const auto *entry = list.Items(i);
        if (entry->Changed || !reg.ValueExists(entry->Name))
            write(*entry);
    }
}

template <class List>
void MarkSaved(const List &list)
{
    for (int i = 0; i < list.Count(); ++i)
        list.Items(i)->Changed = false;
}

} // namespace

TqelSettings::TqelSettings() = default;

TqelSettings::~TqelSettings()
{
    // With an empty path the key would be a bare "\", so nothing is saved.
    if (m_keyPath.trimmed().isEmpty())
        return;
    // An exception leaving a destructor ends the program, so a failed save becomes a warning.
    try {
        Save();
    } catch (const std::exception &e) {
        qWarning("The settings of \"%s\" were not saved: %s", qPrintable(m_keyPath), e.what());
    }
}

void TqelSettings::SetRootKey(HKEY rootKey)
{
    m_rootKey = rootKey;
}

// Entries cached under the earlier path stay and answer the getters until Clear. To save them to
// the earlier key, call Save before this.
void TqelSettings::SetKeyPath(const QString &keyPath)
{
    m_keyPath = keyPath;
}

QString TqelSettings::KeyWithDelimiter() const
{
    return m_keyPath.endsWith(u'\\') ? m_keyPath : m_keyPath + u'\\';
}

bool TqelSettings::OpenForRead(TRegistry &reg) const
{
    return reg.OpenKey(KeyWithDelimiter(), false);
}

bool TqelSettings::GetBoolean(const QString &name, bool def)
{
    CheckName(name, "No BooleanSetting name specified.");
    const int index = m_booleans.IndexOf(name);
    if (index >= 0)
        return m_booleans.Items(index)->Value;
    TRegistry reg(m_rootKey);
    // A missing key gives the default without caching it, so a later call looks again. With the
    // key present, a missing value caches its default, and the next save writes it.
    if (!OpenForRead(reg))
        return def;
    const bool value = ReadRegBoolDef(reg, name, def);
    Store(m_booleans, name, value, !BooleanHeldAsWritten(reg, name));
    return value;
}

int TqelSettings::GetInteger(const QString &name, int def)
{
    CheckName(name, "No IntegerSetting name specified.");
    const int index = m_integers.IndexOf(name);
    if (index >= 0)
        return m_integers.Items(index)->Value;
    TRegistry reg(m_rootKey);
    if (!OpenForRead(reg))
        return def;
    const int value = ReadRegIntegerDef(reg, name, def);
    Store(m_integers, name, value, !HeldAsWritten(reg, name, rdInteger));
    return value;
}

double TqelSettings::GetFloat(const QString &name, double def)
{
    CheckName(name, "No DoubleSetting name specified.");
    const int index = m_floats.IndexOf(name);
    if (index >= 0)
        return m_floats.Items(index)->Value;
    TRegistry reg(m_rootKey);
    if (!OpenForRead(reg))
        return def;
    const double value = ReadRegFloatDef(reg, name, def);
    Store(m_floats, name, value, !HeldAsWritten(reg, name, rdBinary, 8));
    return value;
}

QString TqelSettings::GetString(const QString &name, const QString &def)
{
    CheckName(name, "No StringSetting name specified.");
    const int index = m_strings.IndexOf(name);
    if (index >= 0)
        return m_strings.Items(index)->Value;
    TRegistry reg(m_rootKey);
    if (!OpenForRead(reg))
        return def;
    const QString value = ReadRegStringDef(reg, name, def);
    // Plain and expandable strings both pass; an existing value is flagged when it is neither.
    Store(m_strings, name, value,
          !HeldAsWritten(reg, name, rdString) && !HeldAsWritten(reg, name, rdExpandString));
    return value;
}

void TqelSettings::SetBoolean(const QString &name, bool value)
{
    CheckName(name, "No BooleanSetting name specified.");
    Store(m_booleans, name, value, true);
}

void TqelSettings::SetInteger(const QString &name, int value)
{
    CheckName(name, "No IntegerSetting name specified.");
    Store(m_integers, name, qint32(value), true);
}

void TqelSettings::SetFloat(const QString &name, double value)
{
    CheckName(name, "No FloatSetting name specified.");
    Store(m_floats, name, value, true);
}

void TqelSettings::SetString(const QString &name, const QString &value)
{
    CheckName(name, "No StringSetting name specified.");
    Store(m_strings, name, value, true);
}

// Values above 2147483647 come back negative from GetInteger: 4000000000 is cached as -294967296,
// and a cast to quint32 restores it.
void TqelSettings::SetCardinal(const QString &name, quint32 value)
{
    CheckName(name, "No CardinalSetting name specified.");
    // Its readers use GetInteger under the same name: keep the same 32 bits there.
    Store(m_integers, name, qint32(value), true);
}

void TqelSettings::Save()
{
    // One batch: the whole cache reaches the key, or nothing does.
    RegistryBatch batch(m_rootKey);
    TRegistry reg(m_rootKey);
    if (!reg.OpenKey(KeyWithDelimiter(), true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(KeyWithDelimiter()));
    SaveList(reg, m_strings, [&reg](const TStringSetting &e) { reg.WriteString(e.Name, e.Value); });
    // Each line ends in CR LF, the last one too: "a" and "b" become "a\r\nb\r\n". An empty list is
    // written as "", while a list of one empty string gives "\r\n".
    SaveList(reg, m_stringLists, [&reg](const TStringsSetting &e) {
        reg.WriteString(e.Name, e.Value.isEmpty() ? QString() : e.Value.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    });
    SaveList(reg, m_integers, [&reg](const TIntegerSetting &e) { reg.WriteInteger(e.Name, e.Value); });
    SaveList(reg, m_floats, [&reg](const TFloatSetting &e) { reg.WriteFloat(e.Name, e.Value); });
    SaveList(reg, m_booleans, [&reg](const TBooleanSetting &e) { reg.WriteBool(e.Name, e.Value); });
    SaveList(reg, m_fonts, [&reg](const TFontSetting &e) { WriteRegFont(reg, e.Name, e.Value); });
    reg.CloseKey();
    batch.Commit();
    // The flags are cleared after the commit: an exception above skips this, so the entries stay
    // due for the next save.
    MarkSaved(m_strings);
    MarkSaved(m_stringLists);
    MarkSaved(m_integers);
    MarkSaved(m_floats);
    MarkSaved(m_booleans);
    MarkSaved(m_fonts);
}

void TqelSettings::Clear(bool save)
{
    // A Save that throws leaves the cache whole. Without saving, pending changes are dropped and
    // the getters read the key again.
    if (save)
        Save();
    m_booleans.Clear();
    m_floats.Clear();
    m_fonts.Clear();
    m_integers.Clear();
    m_cardinals.Clear();
    m_strings.Clear();
    m_stringLists.Clear();
}

} // namespace korv
