#pragma once

// The conversation logs: one text file per peer in the chat log folder
// (local application data, "Quellton, Inc", the program title, "ChatLogs"),
// each message text on a line of its own.

#include <QString>

namespace korv::chat {

inline constexpr char16_t ProgramTitle[] = u"Quellton Live Chat";

class TChatLog {
public:
    // The folder, created when missing. The first time, the logs of a
    // "ChatLogs" folder beside the program are copied into it.
    static QString ChatLogFolder();
    // The log file name of a peer: its user id with "/", "\", ":", "%",
    // control characters and a leading "." percent-encoded (so every log
    // stays in the folder and two user ids never share one), then ".log".
    static QString LogFileName(const QString &userId);
    // Appends the text as a line to the peer's log; raises korv::Exception
    // naming the file when it cannot be written.
    static void WriteLogLine(const QString &text, const QString &userId);
};

} // namespace korv::chat
