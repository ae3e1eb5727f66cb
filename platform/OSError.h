#pragma once

#include "Exception.h"

#include <QString>

namespace korv {

// Error numbers the program's callers compare with, numbered as Windows
// numbers them, so that results such as "file not found" keep their values.
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_BAD_EXE_FORMAT = 193;
inline constexpr int ERROR_DIRECTORY = 267;
inline constexpr int ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr int STILL_ACTIVE = 259;

// The text of one of the numbers above ("The system cannot find the file
// specified." and so on); "System error <n>." for any other.
QString SysErrorMessage(int code);

// An operating-system failure with its error number.
class EOSError : public Exception {
public:
    EOSError(int code, const QString &message) : Exception(message), m_code(code) {}
    explicit EOSError(int code) : EOSError(code, SysErrorMessage(code)) {}
    int ErrorCode() const noexcept { return m_code; }

private:
    int m_code;
};

} // namespace korv
