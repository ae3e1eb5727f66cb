#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace korv {

// Root keys, with the numbers Windows gives their handles. Only the current
// user's and the machine's hives exist; the others open nothing.
enum HKEY : quint32 {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

// Failures of the registry: a value of another type than asked for, a key
// that cannot be created, a write that the store refuses.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// Registry value types, numbered as in Windows (REG_SZ = 1 and so on).
enum class RegValueType : quint32 {
    None = 0,
    String = 1,
    ExpandString = 2,
    Binary = 3,
    Integer = 4,
    MultiString = 7,
    QWord = 11,
};

// One value: its data in the layout Windows uses (strings as UTF-16LE with a
// terminating zero, integers as 4 little-endian bytes), so that every type a
// .reg file can hold survives a round trip.
struct RegValue {
    QString name;       // empty: the key's default value ("@")
    quint32 type = 0;   // a RegValueType number, or any other the file held
    QByteArray data;

    static RegValue FromString(const QString &name, const QString &text,
                               RegValueType type = RegValueType::String);
    static RegValue FromInteger(const QString &name, qint32 value);
    static RegValue FromBinary(const QString &name, const QByteArray &bytes);

    bool IsText() const;        // String or ExpandString
    QString Text() const;       // the text of a String or ExpandString value, without its terminator
    qint32 Integer() const;     // the value of a 4-byte Integer value
    bool operator==(const RegValue &other) const = default;
};

// One key of a hive: values and subkeys in the order they were created;
// names are compared without regard to case, through an index per key once
// it has more than a few names, so that lookups, additions and removals do
// not grow with the number of names (a removal leaves a gap that is closed
// when the key is next listed). A key without many names, gaps or index
// carries none of their bookkeeping: hives of a million keys stay a few
// times the size of their file. Copying, destruction and every walk over
// the tree use no recursion, so a tree of any depth cannot overflow the
// stack. Not safe for concurrent use, even of const members.
class RegKeyNode {
public:
    // Windows' limits: a key lies at most 512 levels below its root and a
    // key name has at most 255 characters. Files and changes beyond them are
    // refused.
    static constexpr int MaxDepth = 512;
    static constexpr int MaxKeyNameLength = 255;

    RegKeyNode();
    explicit RegKeyNode(QString keyName);
    RegKeyNode(const RegKeyNode &other);
    RegKeyNode &operator=(const RegKeyNode &other);
    RegKeyNode(RegKeyNode &&) noexcept;
    RegKeyNode &operator=(RegKeyNode &&) noexcept;
    ~RegKeyNode();

    const QString &Name() const { return m_name; }
    const std::vector<RegValue> &Values() const;
    const std::vector<std::unique_ptr<RegKeyNode>> &Keys() const;
    // Levels of keys below this one (0 without subkeys).
    int Height() const;

    RegKeyNode *FindKey(QStringView keyName) const;
    RegKeyNode *EnsureKey(QStringView keyName);     // creates it when missing
    RegKeyNode *Find(const QStringList &path);      // nullptr when a part is missing
    RegKeyNode *Ensure(const QStringList &path);    // creates the missing parts
    qsizetype IndexOfValue(const QString &valueName) const;   // position in Values(), or -1
    const RegValue *FindValue(const QString &valueName) const;
    void SetValue(const RegValue &value);           // replaces in place, else appends
    bool RemoveValue(const QString &valueName);
    bool RemoveKey(const QString &keyName);
    // Adds the values and subkeys of source, replacing values of the same name.
    void Merge(const RegKeyNode &source);

    // Index slots looked at by this thread so far, for tests that check
    // that the work of a load grows with its names alone.
    static quint64 IndexProbes();

private:
    struct Extra;
    Extra &Ext() const;
    qsizetype FindValuePosition(const QString &valueName) const;
    qsizetype FindKeyPosition(QStringView keyName) const;
    void AddValueToIndex(qsizetype position) const;
    void AddKeyToIndex(qsizetype position) const;
    void CloseGaps() const;
    void CopyOwnPart(const RegKeyNode &other);
    void ClearKeys();

    QString m_name;
    // Removed entries stay as gaps until CloseGaps: a value marked gone in
    // the extra part, a null key.
    mutable std::vector<RegValue> m_values;
    mutable std::vector<std::unique_ptr<RegKeyNode>> m_keys;
    // Gaps and name indexes; null while the key needs none.
    mutable std::unique_ptr<Extra> m_extra;
};

// One hive persisted as a .reg file. Every read first picks up what other
// processes wrote since (the file is re-read when it changed). Every change
// is kept in this process's journal and written by Flush: under a lock file
// the hive file is read again when it changed since this process last read
// it, the journal is applied to what it holds, and the result is written
// atomically, so that processes sharing a hive keep
// each other's changes and deletions. Changes are flushed at once unless a
// batch is open. A file that cannot be parsed is moved aside and reported;
// it is never overwritten. One past the size limit, or whose lines nest far
// more new keys than there are lines, is reported and left where it is,
// unused and unwritten. The current user's hive file is readable by its
// owner only.
//
// Key paths are lists of key names below the root. All members are thread
// safe.
class RegistryHive {
public:
    // The largest hive file read or written. Settings are short texts and
    // numbers: a real hive is a few kilobytes, and one of this size already
    // holds a quarter of a million keys.
    static constexpr qint64 MaxFileBytes = qint64(16) * 1024 * 1024;

    RegistryHive(QString rootName, QString fileName);
    ~RegistryHive();
    RegistryHive(const RegistryHive &) = delete;
    RegistryHive &operator=(const RegistryHive &) = delete;

    // The process-wide hive of a root key; nullptr for roots without a hive.
    // The files lie in $KORV_REGISTRY_DIR when set; otherwise the current
    // user's hive lies in the user's configuration folder and the machine's
    // in the system configuration folder (see HiveFileName).
    static RegistryHive *ForRoot(HKEY root);
    static QString HiveFileName(HKEY root);
    static QString RootName(HKEY root);   // "HKEY_CURRENT_USER", ...
    // Forgets the process-wide hives, so that the next ForRoot reads the
    // environment again (tests that move the registry folder).
    static void ResetAll();

    const QString &RootName() const { return m_rootName; }
    const QString &FileName() const { return m_fileName; }

    // The last failure to read the hive file (and where the damaged file was
    // kept), empty when none happened.
    QString LoadError() const;
    // Where the damaged file was moved to, empty when none was.
    QString KeptAsideAs() const;

    bool KeyExists(const QStringList &path);
    std::optional<RegValue> Value(const QStringList &path, const QString &name);
    QStringList ValueNames(const QStringList &path);   // empty when the key is missing
    QStringList KeyNames(const QStringList &path);
    // A copy of the key with everything below it; nullptr when missing.
    std::unique_ptr<RegKeyNode> CopyKey(const QStringList &path);

    // Changes. Each raises ERegistryException when it cannot be written (the
    // change is then dropped and the hive shows the file's contents again).
    // One that leaves the hive as it stands (a value set to what it holds, a
    // key created that exists) writes nothing.
    void SetValue(const QStringList &path, const RegValue &value);
    bool DeleteValue(const QStringList &path, const QString &name);  // false when missing
    void CreateKey(const QStringList &path);
    bool DeleteKey(const QStringList &path);                         // with all below it
    void PutKey(const QStringList &path, const RegKeyNode &tree);    // merges a copy in

    // While a batch is open, changes stay in the journal; ending the
    // outermost batch flushes them (raising on failure). Discarding a batch
    // drops the changes made since it began and not yet written; the
    // enclosing batches keep theirs.
    void BeginBatch();
    void EndBatch();
    void DiscardBatch();
    void Flush();

private:
    struct Change;
    void Refresh();
    void Apply(const Change &change, RegKeyNode &tree) const;
    void Record(Change change);
    void FlushLocked();
    bool UnchangedSinceRead() const;
    bool ReadFile(RegKeyNode &tree, bool allowSetAside);
    QString SetAside(const QString &reason);

    QString m_rootName;
    QString m_fileName;
    mutable QRecursiveMutex m_mutex;
    RegKeyNode m_tree;                 // the file's contents with the journal applied
    std::vector<Change> m_journal;
    QByteArray m_fileStamp;            // identity of the file last read
    QByteArray m_fileSum;              // size and checksum of its contents
    QString m_loadError;
    QString m_keptAside;
    bool m_damaged = false;            // a damaged file could not be moved aside
    bool m_keptInPlace = false;        // the file is unused where it is: unreadable, or too large
    std::vector<std::size_t> m_batchMarks; // journal size at each open batch's start
};

} // namespace korv
