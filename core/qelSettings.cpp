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

template <class List, class Value>
void Store(List &list, const QString &name, const Value &value)
{
    int index = list.IndexOf(name);
    if (index < 0) {
        list.Add()->Name = name;
        index = list.Count() - 1;
    }
    list.Items(index)->Value = value;
}

} // namespace

TqelSettings::TqelSettings() = default;

TqelSettings::~TqelSettings()
{
    if (m_keyPath.trimmed().isEmpty())
        return;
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
    if (!OpenForRead(reg))
        return def;
    const bool value = ReadRegBoolDef(reg, name, def);
    Store(m_booleans, name, value);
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
    Store(m_integers, name, value);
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
    Store(m_floats, name, value);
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
    Store(m_strings, name, value);
    return value;
}

void TqelSettings::SetBoolean(const QString &name, bool value)
{
    CheckName(name, "No BooleanSetting name specified.");
    Store(m_booleans, name, value);
}

void TqelSettings::SetInteger(const QString &name, int value)
{
    CheckName(name, "No IntegerSetting name specified.");
    Store(m_integers, name, qint32(value));
}

void TqelSettings::SetFloat(const QString &name, double value)
{
    CheckName(name, "No FloatSetting name specified.");
    Store(m_floats, name, value);
}

void TqelSettings::SetString(const QString &name, const QString &value)
{
    CheckName(name, "No StringSetting name specified.");
    Store(m_strings, name, value);
}

void TqelSettings::SetCardinal(const QString &name, quint32 value)
{
    CheckName(name, "No CardinalSetting name specified.");
    // Its readers use GetInteger under the same name: keep the same 32 bits there.
    Store(m_integers, name, qint32(value));
}

void TqelSettings::Save()
{
    // One batch: the whole cache reaches the key, or nothing does.
    RegistryBatch batch(m_rootKey);
    TRegistry reg(m_rootKey);
    if (!reg.OpenKey(KeyWithDelimiter(), true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(KeyWithDelimiter()));
    for (int i = 0; i < m_strings.Count(); ++i)
        reg.WriteString(m_strings.Items(i)->Name, m_strings.Items(i)->Value);
    for (int i = 0; i < m_stringLists.Count(); ++i) {
        const QStringList &lines = m_stringLists.Items(i)->Value;
        reg.WriteString(m_stringLists.Items(i)->Name,
                        lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    for (int i = 0; i < m_integers.Count(); ++i)
        reg.WriteInteger(m_integers.Items(i)->Name, m_integers.Items(i)->Value);
    for (int i = 0; i < m_floats.Count(); ++i)
        reg.WriteFloat(m_floats.Items(i)->Name, m_floats.Items(i)->Value);
    for (int i = 0; i < m_booleans.Count(); ++i)
        reg.WriteBool(m_booleans.Items(i)->Name, m_booleans.Items(i)->Value);
    for (int i = 0; i < m_fonts.Count(); ++i)
        WriteRegFont(reg, m_fonts.Items(i)->Name, m_fonts.Items(i)->Value);
    reg.CloseKey();
    batch.Commit();
}

void TqelSettings::Clear(bool save)
{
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
