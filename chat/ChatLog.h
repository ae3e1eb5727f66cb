#pragma once

// The conversation logs: one text file per peer in the chat log folder
// (local application data, "Quellton, Inc", the program title, "ChatLogs"),
// each message text on a line of its own.

#include <QString>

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
    // The bound of each log; tests lower it. Answers the previous one.
    static qint64 SetMaxLogBytes(qint64 bytes);
    // The last line of a log cut at its bound.
    static QString CutNote();
};

} // namespace korv::chat
