/*
 * Keeps a text log per chat peer, with a size bound, and writes it from a background thread.
 * LogFileName() turns a user id into a file name, and AppendLine() opens that file, applies the
 * bound and appends. TChatLogWriter queues lines and has one thread pass them to AppendLine() in
 * order. Its queue, byte count and flags share one mutex and one condition variable, and the mutex
 * is released while a file is written.
 */
#include "ChatLog.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "SafePath.h"
#include "ShellFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace korv::chat {

namespace {

// Works on the UTF-8 bytes, each as two upper-case hex digits: "/" becomes "%2F" and a line feed
// "%0A".
void Encode(QString &out, QChar c)
{
    const QByteArray bytes = QString(c).toUtf8();
    for (const char byte : bytes)
        out += u'%' + QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
}

// Room for a file name in every file system the logs may live on, in bytes.
constexpr qsizetype MaxLogFileNameBytes = 200;

qint64 &MaxLogBytes()
{
    static qint64 bytes = DefaultMaxChatLogBytes;
    return bytes;
}

// Whether the full disk was reported and nothing was written since.
bool g_diskFullReported = false;

// The bytes of text up to a limit, not ending inside a character.
QByteArray Utf8Prefix(const QByteArray &text, qint64 limit)
{
    // A byte of the form 10xxxxxx continues a character, so the end moves back to where that
    // character starts. For "aé" (61 C3 A9) and limit 2, byte 2 is A9, the end drops to 1 and "a"
    // is left. A negative limit gives an empty result.
    qsizetype end = qsizetype(std::clamp<qint64>(limit, 0, text.size()));
    if (end < text.size())
        while (end > 0 && (quint8(text.at(end)) & 0xC0) == 0x80)
            --end;
    return text.left(end);
}

// Moves the read position, which does not disturb a later write because the file is open in append
// mode.
bool EndsWith(QFile &file, const QByteArray &tail)
{
    if (file.size() < tail.size() || !file.seek(file.size() - tail.size()))
        return false;
    return file.read(tail.size()) == tail;
}

} // namespace

qint64 TChatLog::SetMaxLogBytes(qint64 bytes)
{
    return std::exchange(MaxLogBytes(), bytes);
}

// AppendLine() recognises a cut log by this exact text, so a new wording or another MiB figure
// makes it miss notes written before. The division drops fractions: a bound under 1 MiB reads as
// 0.
QString TChatLog::CutNote()
{
    return QStringLiteral("[This chat log reached its limit of %1 MiB here: later messages are not kept in it.]")
        .arg(MaxLogBytes() / (1024 * 1024));
}

QString TChatLog::ChatLogFolder()
{
    const QString base = ShellFolderPath(ShellFolderKind::LocalAppData);
    if (base.isEmpty())
        throw Exception(QStringLiteral("Could not find the local application data folder."));
    const QString folder = base + QStringLiteral("/Quellton, Inc/") + QString::fromUtf16(ProgramTitle)
                           + QStringLiteral("/ChatLogs");
    QDir dir(folder);
    // The old logs are copied only by the call that finds the folder missing; later calls skip
    // this block. QFile::copy does not overwrite an existing file.
    if (!dir.exists()) {
        const QString old = QCoreApplication::applicationDirPath() + QStringLiteral("/ChatLogs");
        if (!dir.mkpath(QStringLiteral(".")))
            throw Exception(QStringLiteral("Cannot create the chat log folder \"%1\".").arg(folder));
        const QDir oldDir(old);
        if (oldDir.exists()) {
            for (const QString &name : oldDir.entryList(QDir::Files))
                QFile::copy(oldDir.filePath(name), dir.filePath(name));
        }
    }
    return folder + u'/';
}

// For example "a:b" becomes "a%3Ab.log". "%" is encoded too, so the id "a%3Ab" becomes
// "a%253Ab.log" and the two stay apart.
QString TChatLog::LogFileName(const QString &userId)
{
    QString name;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < userId.size() && bytes <= MaxLogFileNameBytes; ++i) {
        const QChar c = userId.at(i);
        const bool encode = c == u'/' || c == u'\\' || c == u':' || c == u'%' || c.unicode() < 0x20
                            || c.unicode() == 0x7F || (i == 0 && c == u'.');
        const qsizetype before = name.size();
        if (encode)
            Encode(name, c);
        else
            name += c;
        bytes += QStringView(name).sliced(before).toUtf8().size();
    }
    if (bytes > MaxLogFileNameBytes) {
        // The hash covers the whole id, not the shortened name, so long ids with the same
        // beginning still differ. The prefix gets 200 - 16 - 1 = 183 bytes; with "~", 16 hex
        // digits and ".log" the name has at most 204 bytes.
        const QByteArray hash = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        const QByteArray cut = Utf8Prefix(name.toUtf8(), MaxLogFileNameBytes - hash.size() - 1);
        name = QString::fromUtf8(cut) + u'~' + QString::fromLatin1(hash);
    }
    return name + QStringLiteral(".log");
}

void TChatLog::WriteLogLine(const QString &text, const QString &userId)
{
    AppendLine(text, LogFileName(userId));
}

void TChatLog::AppendLine(const QString &text, const QString &fileName)
{
    const QString path = JoinSafePath(ChatLogFolder(), fileName);
    QFile file(path);
    // Unbuffered, so that a failing write shows its reason at once.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        throw Exception(QStringLiteral("Cannot write the chat log \"%1\": %2").arg(path, file.errorString()));
    const QByteArray note = (CutNote() + u'\n').toUtf8();
    // Can be zero or negative, since the note is written on top of the bound.
    const qint64 room = MaxLogBytes() - file.size();
    // A log already cut takes nothing more.
    if (room <= 0 && EndsWith(file, note))
        return;
    QByteArray line = (text + u'\n').toUtf8();
    if (line.size() > room) {
        if (EndsWith(file, note))
            return;
        // With 5 bytes of room, "hello world" is stored as "hello", a line break and the note.
        // With no room the prefix is empty and the note goes in alone.
        line = Utf8Prefix(line, room);
        if (!line.isEmpty() && !line.endsWith('\n'))
            line += '\n';
        line += note;
    }
    // Cleared so that an ENOSPC left by an earlier call is not taken for the reason of this
    // write's failure.
    errno = 0;
    if (WriteAll(file, line.constData(), line.size())) {
        g_diskFullReported = false;
        return;
    }
    if (errno == ENOSPC) {
        // The first full-disk failure throws; later ones warn and return normally, although
        // nothing was written, until a successful write resets the flag.
        if (std::exchange(g_diskFullReported, true)) {
            qWarning("chat log: the disk is full, \"%s\" is not written", qPrintable(path));
            return;
        }
        throw Exception(QStringLiteral("The disk is full: the chat log \"%1\" cannot be written. Messages are "
                                       "still shown, but the chat logs keep none until there is room again.")
                            .arg(path));
    }
    throw Exception(QStringLiteral("Cannot write the chat log \"%1\": %2").arg(path, file.errorString()));
}

TChatLogWriter &TChatLogWriter::Instance()
{
    static TChatLogWriter writer;
    return writer;
}

// The lock is released before the join because Run() needs it to finish the queue. The thread is
// not joinable if Append() was never called.
TChatLogWriter::~TChatLogWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TChatLogWriter::SetFailureHandler(std::function<void(const QString &)> handler)
{
    // Under the lock: a handler being replaced is not running any more.
    std::lock_guard lock(m_mutex);
    m_onFailure = std::move(handler);
}

void TChatLogWriter::Append(const QString &text, const QString &fileName)
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread(&TChatLogWriter::Run, this);
    // Tests the bytes already waiting, not the new line, so one line larger than the limit still
    // gets in. The size is counted as two bytes per UTF-16 unit, and Run() must subtract the same
    // amount.
    m_changed.wait(lock, [&] { return m_waitingBytes < MaxWaitingBytes; });
    m_lines.push_back({text, fileName});
    m_waitingBytes += text.size() * 2;
    m_changed.notify_all();
}

void TChatLogWriter::Flush()
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: Run() takes a line out before writing it, and m_writing covers
    // that gap. A line that failed to write counts as done.
    m_changed.wait(lock, [&] { return m_lines.empty() && !m_writing; });
}

void TChatLogWriter::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // What waits is written before the thread ends.
        m_changed.wait(lock, [&] { return !m_lines.empty() || m_stopping; });
        if (m_lines.empty())
            return;
        const Line line = std::move(m_lines.front());
        m_lines.pop_front();
        m_writing = true;
        lock.unlock();
        QString failure;
        // An exception leaving a thread function ends the program, so failures are turned into
        // text here.
        try {
            TChatLog::AppendLine(line.Text, line.FileName);
        } catch (const Exception &error) {
            failure = error.Message();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        lock.lock();
        m_writing = false;
        m_waitingBytes -= line.Text.size() * 2;
        // The handler runs with the mutex held, so it must not call Append(), Flush() or
        // SetFailureHandler(), which would wait for the same mutex.
        if (!failure.isEmpty()) {
            if (m_onFailure)
                m_onFailure(failure);
            else
                qWarning("%s", qPrintable(failure));
        }
        // Append() and Flush() wait on the same condition variable for different things, so every
        // waiter is woken to test its own.
        m_changed.notify_all();
    }
}

} // namespace korv::chat
