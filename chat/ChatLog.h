#pragma once

// The conversation logs: one text file per peer in the chat log folder
// (local application data, "Quellton, Inc", the program title, "ChatLogs"),
// each message text on a line of its own.

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korv::chat {

inline constexpr char16_t ProgramTitle[] = u"Quellton Live Chat";
// The most bytes a conversation's log grows to: there it is cut, with a note.
inline constexpr qint64 DefaultMaxChatLogBytes = qint64(64) * 1024 * 1024;

class TChatLog {
public:
    // The folder, created when missing. The first time, the logs of a
    // "ChatLogs" folder beside the program are copied into it.
    static QString ChatLogFolder();
    // The log file name of a peer: its user id with "/", "\", ":", "%",
    // control characters and a leading "." percent-encoded (so every log
    // stays in the folder and two user ids never share one), then ".log".
    // An id too long for a file name is cut and told apart by a hash of it.
    static QString LogFileName(const QString &userId);
    // Appends the text as a line to the peer's log; raises korv::Exception
    // naming the file when it cannot be written. A log that reaches its
    // bound gets the part of the line that fits and a note, then nothing
    // more. A full disk is reported once, until a line is written again.
    static void WriteLogLine(const QString &text, const QString &userId);
    // The same, to a log file named by LogFileName.
    static void AppendLine(const QString &text, const QString &fileName);
    // The bound of each log; tests lower it. Answers the previous one.
    static qint64 SetMaxLogBytes(qint64 bytes);
    // The last line of a log cut at its bound.
    static QString CutNote();
};

// Writes the conversations' log lines on a thread of its own, in the order
// they are handed over, so that a long message does not hold up the window.
// What waits is written before the program ends.
class TChatLogWriter {
public:
    // The lines handed over and not yet written wait up to this many bytes;
    // past it Append waits for the thread.
    static constexpr qsizetype MaxWaitingBytes = qsizetype(64) * 1024 * 1024;

    static TChatLogWriter &Instance();
    ~TChatLogWriter();

    // Queues the text as a line of the log file (a LogFileName).
    void Append(const QString &text, const QString &fileName);
    // Waits until every line handed over so far is written.
    void Flush();
    // Told (on the writer's thread) why a line could not be written.
    void SetFailureHandler(std::function<void(const QString &message)> handler);

private:
    TChatLogWriter() = default;
    void Run();

    struct Line {
        QString Text;
        QString FileName;
    };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Line> m_lines;
    qsizetype m_waitingBytes = 0;
    bool m_writing = false;
    bool m_stopping = false;
    std::function<void(const QString &)> m_onFailure;
    std::thread m_thread;
};

} // namespace korv::chat
