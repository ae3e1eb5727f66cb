#include "kxDiskCache.h"

#include "AtomicFile.h"
#include "SafePath.h"
#include "Tokenizer.h"
#include "UserFile.h"
#include "qelStringFuncs.h"

#include <QFile>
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
    QByteArray contents;
    QString reason;
    switch (ReadUserFile(fileName, &contents, &reason)) {
    case UserFileRead::Missing:
        return;
    case UserFileRead::Failed:
        throw std::runtime_error(
            QStringLiteral("The cache index \"%1\" could not be read: %2").arg(fileName, reason).toStdString());
    case UserFileRead::Read:
        break;
    }
    QString text = QString::fromUtf8(contents);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n') || text.isEmpty())
        lines.removeLast();
    for (const QString &line : std::as_const(lines)) {
        TTokenizer tokens(line, QStringLiteral(";"));
        const QString key = tokens.HasMoreTokens() ? tokens.NextToken() : QString();
        const QString fileName = tokens.HasMoreTokens() ? tokens.NextToken() : QString();
        // The cache never touches a file outside its folder.
        if (!IsSafePathComponent(fileName))
            continue;
        m_keys.append(key);
        m_fileNames.append(fileName);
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
