#pragma once

#include "Registry.h"
#include "qelRegFuncs.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <type_traits>
#include <vector>

namespace korv {

class TBaseSetting {
public:
    virtual ~TBaseSetting() = default;
    QString Name;
    // Set since the last save, or read from a value of another type or
    // form. A value only read is otherwise saved only where the key lacks
    // it, so that another running copy's later change stays.
    bool Changed = false;
};

class TBooleanSetting : public TBaseSetting {
public:
    bool Value = false;
};

class TStringSetting : public TBaseSetting {
public:
    QString Value;
};

class TIntegerSetting : public TBaseSetting {
public:
    qint32 Value = 0;
};

class TCardinalSetting : public TBaseSetting {
public:
    quint32 Value = 0;
};

class TFloatSetting : public TBaseSetting {
public:
    double Value = 0;
};

// Entries of the string-list and font lists, which nothing fills.
class TStringsSetting : public TBaseSetting {
public:
    QStringList Value;
};

class TFontSetting : public TBaseSetting {
public:
    TRegFont Value;
};

// A list that owns its entries; IndexOf compares names without regard to case.
template <class T>
class TSettingListBase {
public:
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    T *Items(int index) const { return m_items.at(size_t(index)).get(); }
    int IndexOf(const QString &name) const
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

protected:
    std::vector<std::unique_ptr<T>> m_items;
};

template <class T>
class TSettingList : public TSettingListBase<T> {
public:
    // Appends an entry with an empty name and a zero value.
    T *Add()
    {
        this->m_items.push_back(std::make_unique<T>());
        return this->m_items.back().get();
    }
};

using TBooleanSettingList = TSettingList<TBooleanSetting>;
using TStringSettingList = TSettingList<TStringSetting>;
using TIntegerSettingList = TSettingList<TIntegerSetting>;
using TCardinalSettingList = TSettingList<TCardinalSetting>;
using TFloatSettingList = TSettingList<TFloatSetting>;
using TStringsSettingList = TSettingListBase<TStringsSetting>;
using TFontSettingList = TSettingListBase<TFontSetting>;

// A typed cache in front of one registry key. A value is read from the key
// the first time it is asked for and then served from memory; set values
// stay in memory until Save writes the cache back in one go. Once the key
// exists, every setting read is cached and saved, defaults included: Save
// writes the values set since the last save, and the values only read where
// the key does not hold them yet (so it never undoes what another running
// copy saved meanwhile).
//
// Unsigned settings are kept as the integer setting of the same name (the
// same 32 bits), so GetInteger returns them and Save stores them as 32-bit
// integer values.
//
// Save raises ERegistryException when the key cannot be created or written;
// nothing of the cache reaches the key then. The destructor saves (when the
// key path is not blank) and only logs such a failure.
class TqelSettings {
public:
    TqelSettings();
    virtual ~TqelSettings();
    TqelSettings(const TqelSettings &) = delete;
    TqelSettings &operator=(const TqelSettings &) = delete;

    HKEY RootKey() const { return m_rootKey; }
    const QString &KeyPath() const { return m_keyPath; }
    void SetRootKey(HKEY rootKey);
    void SetKeyPath(const QString &keyPath);

    bool GetBoolean(const QString &name, bool def);
    int GetInteger(const QString &name, int def);
    double GetFloat(const QString &name, double def);
    QString GetString(const QString &name, const QString &def);

    void SetBoolean(const QString &name, bool value);
    void SetInteger(const QString &name, int value);
    void SetFloat(const QString &name, double value);
    void SetString(const QString &name, const QString &value);
    void SetCardinal(const QString &name, quint32 value);

    void Save();
    // Saves first when asked, then empties the cache so that the next reads
    // go to the registry again.
    void Clear(bool save);

    const TBooleanSettingList &BooleanSettings() const { return m_booleans; }
    const TIntegerSettingList &IntegerSettings() const { return m_integers; }
    const TCardinalSettingList &CardinalSettings() const { return m_cardinals; }
    const TFloatSettingList &FloatSettings() const { return m_floats; }
    const TStringSettingList &StringSettings() const { return m_strings; }

private:
    bool OpenForRead(TRegistry &reg) const;
    QString KeyWithDelimiter() const;

    TBooleanSettingList m_booleans;
    TFloatSettingList m_floats;
    TFontSettingList m_fonts;
    TIntegerSettingList m_integers;
    TCardinalSettingList m_cardinals;   // stays empty: see SetCardinal
    QString m_keyPath;
    HKEY m_rootKey = HKEY_CURRENT_USER;
    TStringSettingList m_strings;
    TStringsSettingList m_stringLists;
};

// A setting declared once with its name and default, read and written
// through a TqelSettings (bool, int, double or QString). The settings that
// several units use are declared in uSettingKeys.h.
template <class T>
struct TSettingKey {
    QStringView Name;
    T Default;

    QString NameText() const { return Name.toString(); }
    T Get(TqelSettings &settings) const { return Get(settings, Default); }
    // For the few settings whose default depends on the machine.
    T Get(TqelSettings &settings, const T &def) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return settings.GetBoolean(NameText(), def);
        else if constexpr (std::is_same_v<T, int>)
            return settings.GetInteger(NameText(), def);
        else if constexpr (std::is_same_v<T, double>)
            return settings.GetFloat(NameText(), def);
        else
            return settings.GetString(NameText(), def);
    }
    void Set(TqelSettings &settings, const T &value) const
    {
        if constexpr (std::is_same_v<T, bool>)
            settings.SetBoolean(NameText(), value);
        else if constexpr (std::is_same_v<T, int>)
            settings.SetInteger(NameText(), value);
        else if constexpr (std::is_same_v<T, double>)
            settings.SetFloat(NameText(), value);
        else
            settings.SetString(NameText(), value);
    }
};

} // namespace korv
