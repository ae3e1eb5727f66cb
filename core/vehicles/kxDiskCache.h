#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korv {

// Downloaded files kept in one folder across runs, at most Capacity of them,
// the least recently used evicted first. The index file lists "KEY;FILE"
// lines from the least to the most recently used entry.
class TkxDiskCache {
public:
    // A longer line of the index is skipped (a key is an address).
    static constexpr qint64 MaxIndexLineBytes = 64 * 1024;

    TkxDiskCache() = default;

    void SetFolder(const QString &folder);
    void SetIndexFileName(const QString &name) { m_indexFileName = name; }
    void SetCapacity(int capacity);

    QString Folder() const { return m_folder; }
    int Capacity() const { return m_capacity; }
    int Count() const { return int(m_keys.size()); }
    const QStringList &Keys() const { return m_keys; }
    const QStringList &FileNames() const { return m_fileNames; }

    // The path of the key's file, making it the most recent entry; "" for an
    // unknown key. Whether the file exists is not checked.
    QString Get(const QString &key);
    // Stores the bytes as the key's file and returns its path. A write that
    // fails raises and leaves no new entry.
    QString Put(const QString &key, const QByteArray &data);

    // Raise std::runtime_error when the index cannot be read or written.
    // Loading reads at most Capacity lines of the index.
    void LoadIndex();
    void SaveIndex() const;

    // The form in which keys are stored and compared: upper-cased, with ";",
    // CR and LF percent-encoded so that a key stays one field of one line.
    static QString NormalizeKey(const QString &key);

private:
    int IndexOf(const QString &normalizedKey) const;
    void Evict();

    QString m_folder;
    QString m_indexFileName;
    QStringList m_fileNames;
    int m_capacity = 250;
    QStringList m_keys;
};

} // namespace korv
