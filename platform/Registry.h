#pragma once

#include "RegistryHive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korv {

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

// The registry wrapper the program's code works with: one open key at a
// time below a root key. Key names starting with "\" are taken from the
// root, others from the open key (from the root when none is open); a
// trailing "\" is allowed. HKEY_LOCAL_MACHINE is read-only to the program
// (only the set-up tool writes it, through RegistryHive).
//
// Reads of the wrong type and refused writes raise ERegistryException.
// Every change reaches the hive file before the call returns, unless a
// RegistryBatch of that root is open.
class TRegistry {
public:
    TRegistry();                       // HKEY_CURRENT_USER
    explicit TRegistry(HKEY rootKey);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY RootKey() const { return m_rootKey; }
    void SetRootKey(HKEY rootKey);     // closes the open key
    QString CurrentPath() const;       // path of the open key, without leading "\"
    bool HasCurrentKey() const { return m_open; }

    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool CreateKey(const QString &key);   // raises "Failed to create key %s" on failure
    bool DeleteKey(const QString &key);   // with all subkeys; false when missing or refused
    bool KeyExists(const QString &key);
    // Copies a key with its values and subkeys; deletes the old one when asked.
    void MoveKey(const QString &oldName, const QString &newName, bool deleteOld);

    bool HasSubKeys();
    QStringList GetKeyNames();
    QStringList GetValueNames();
    bool ValueExists(const QString &name);
    bool DeleteValue(const QString &name);

    TRegDataType GetDataType(const QString &name);   // rdUnknown when missing
    int GetDataSize(const QString &name);            // bytes as Windows counts them; -1 when missing
    bool GetDataInfo(const QString &name, TRegDataInfo &info);

    // Missing or empty values read as ""; a value of another type raises.
    QString ReadString(const QString &name);
    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    // A missing value or one of another type raises.
    int ReadInteger(const QString &name);
    void WriteInteger(const QString &name, int value);
    bool ReadBool(const QString &name);               // any non-zero integer is true
    void WriteBool(const QString &name, bool value);  // 1 or 0
    double ReadFloat(const QString &name);            // 8-byte binary value only
    void WriteFloat(const QString &name, double value);
    // Copies the data of a binary value into buffer and returns its size;
    // raises when the value is not binary or larger than bufSize.
    int ReadBinaryData(const QString &name, void *buffer, int bufSize);
    QByteArray ReadBinaryData(const QString &name);
    void WriteBinaryData(const QString &name, const QByteArray &data);
    void WriteBinaryData(const QString &name, const void *buffer, int bufSize);

private:
    RegistryHive *Hive() const;
    QStringList Resolve(const QString &key) const;
    std::optional<RegValue> Get(const QString &name);
    void Put(const RegValue &value);

    HKEY m_rootKey = HKEY_CURRENT_USER;
    QStringList m_path;
    bool m_open = false;
    bool m_readOnly = false;
};

// Groups the changes to one hive into one write of its file (for example a
// settings save that writes many values, or a list that replaces the values
// of its key), so that the group reaches the file whole or not at all.
// Commit writes them and raises on failure. A batch destroyed without Commit
// writes them too and logs a failure, except when an exception is leaving
// its scope: then the changes made since the batch began are dropped, also
// inside an enclosing batch, which keeps its own. Batches nest; the
// outermost one writes.
class RegistryBatch {
public:
    explicit RegistryBatch(HKEY rootKey);
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch &) = delete;
    RegistryBatch &operator=(const RegistryBatch &) = delete;
    void Commit();

private:
    RegistryHive *m_hive;
    int m_exceptions;
};

} // namespace korv
