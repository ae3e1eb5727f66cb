#include "kxDiskCache.h"

#include "AtomicFile.h"
#include "SafePath.h"
#include "Tokenizer.h"
#include "UserFile.h"
#include "qelStringFuncs.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace korv {

namespace {

void RemoveQuietly(const QString &path)
{
    QFile::remove(path);
}

} // namespace

void TkxDiskCache::SetFolder(const QString &folder)
{
    m_folder = folder;
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
}

void TkxDiskCache::SetCapacity(int capacity)
{
    m_capacity = capacity;
    while (m_keys.size() > m_capacity && !m_keys.isEmpty())
        Evict();
}

QString TkxDiskCache::NormalizeKey(const QString &key)
{
    QString result = UpperCase(key);
    result.replace(u';', QLatin1String("%3B"));
    result.replace(u'\r', QLatin1String("%0D"));
    result.replace(u'\n', QLatin1String("%0A"));
    return result;
}

int TkxDiskCache::IndexOf(const QString &normalizedKey) const
{
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i).compare(normalizedKey, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TkxDiskCache::Evict()
{
    RemoveQuietly(m_folder + m_fileNames.first());
    m_keys.removeFirst();
    m_fileNames.removeFirst();
}

QString TkxDiskCache::Get(const QString &key)
{
    const int index = IndexOf(NormalizeKey(key));
    if (index < 0)
        return {};
    const QString result = m_folder + m_fileNames.at(index);
    m_keys.move(index, m_keys.size() - 1);
    m_fileNames.move(index, m_fileNames.size() - 1);
    return result;
}

QString TkxDiskCache::Put(const QString &key, const QByteArray &data)
{
    QString path = Get(key);
    const bool known = !path.isEmpty();
    QString fileName;
    if (!known) {
        // The extension comes from a server's address: only a plain short one
        // may reach a file name.
        fileName = NewGuidString() + SafeExtension(key);
        path = m_folder + fileName;
    }
    // Written aside and renamed over, so a failed write keeps the old file
    // (or none) and never a part of the new one.
    QString error;
    if (!WriteFileAtomically(path, data, &error))
        throw std::runtime_error(error.toStdString());
    if (!known) {
        m_keys.append(NormalizeKey(key));
        m_fileNames.append(fileName);
        if (m_keys.size() > m_capacity)
            Evict();
    }
    return path;
}

void TkxDiskCache::LoadIndex()
{
    const QString fileName = m_folder + m_indexFileName;
    QFile file;
    QString reason;
    if (!OpenUserFile(file, fileName, &reason)) {
        if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
            return;
        throw std::runtime_error(
            QStringLiteral("The cache index \"%1\" could not be read: %2").arg(fileName, reason).toStdString());
    }
    // The index never holds more lines than the capacity: a longer one is
    // damaged or foreign, and reading on would only cost time and memory.
    int lines = 0;
    while (lines < m_capacity && !file.atEnd()) {
        QByteArray chunk = file.readLine(MaxIndexLineBytes);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            throw std::runtime_error(QStringLiteral("The cache index \"%1\" could not be read: %2")
                                         .arg(fileName, file.errorString())
                                         .toStdString());
        if (!chunk.endsWith('\n')) {
            // An over-long line is skipped whole.
            const bool overLong = !file.atEnd();
            while (!file.atEnd() && !file.readLine(MaxIndexLineBytes).endsWith('\n')) {
            }
            if (overLong) {
                ++lines;
                continue;
            }
        }
        if (chunk.endsWith('\n'))
            chunk.chop(chunk.endsWith("\r\n") ? 2 : 1);
        // A lone CR ends a line too.
        for (const QByteArray &line : chunk.split('\r')) {
            if (lines++ >= m_capacity)
                break;
            TTokenizer tokens(QString::fromUtf8(line), QStringLiteral(";"));
            const QString key = tokens.HasMoreTokens() ? tokens.NextToken() : QString();
            const QString name = tokens.HasMoreTokens() ? tokens.NextToken() : QString();
            // The cache never touches a file outside its folder.
            if (!IsSafePathComponent(name))
                continue;
            m_keys.append(key);
            m_fileNames.append(name);
        }
    }
}

void TkxDiskCache::SaveIndex() const
{
    QByteArray text;
    for (int i = 0; i < m_keys.size(); ++i)
        text += (m_keys.at(i) + u';' + m_fileNames.at(i)).toUtf8() + "\r\n";
    QString error;
    if (!WriteFileAtomically(m_folder + m_indexFileName, text, &error))
        throw std::runtime_error(QStringLiteral("The cache index \"%1\" could not be written: %2")
                                     .arg(m_folder + m_indexFileName, error)
                                     .toStdString());
}

} // namespace korv
