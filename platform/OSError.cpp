/*
 * Maps a few Windows error numbers to fixed English texts without asking the operating system.
 * EOSError's one-argument constructor takes its message from here.
 */
#include "OSError.h"

namespace korv {

QString SysErrorMessage(int code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return QStringLiteral("The system cannot find the file specified.");
    case ERROR_PATH_NOT_FOUND:
        return QStringLiteral("The system cannot find the path specified.");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("Access is denied.");
    case ERROR_BAD_EXE_FORMAT:
        return QStringLiteral("The file is not a valid application.");
    case ERROR_DIRECTORY:
        return QStringLiteral("The directory name is invalid.");
    case ERROR_SERVICE_DOES_NOT_EXIST:
        return QStringLiteral("The specified service does not exist as an installed service.");
    // The number stays in the text, so 259 (STILL_ACTIVE), which has no case, gives "System error
    // 259."
    default:
        return QStringLiteral("System error %1.").arg(code);
    }
}

} // namespace korv
