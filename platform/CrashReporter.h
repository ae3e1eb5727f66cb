#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace korv {

// What the crash reporter writes and shows about one unhandled exception.
struct CrashReport {
    QDateTime time;
    QString exceptionClass;
    QString message;
    QString programVersion;
    QStringList backtrace;
    QString fileName;   // where the report was saved; empty when saving failed
    QString saveError;  // why it could not be saved
    // An error the program raises itself with a message for the user (see
    // IsExpectedError): shown as a message, with no report file.
    bool expected = false;

    QString Text() const;
};

// A filter looks at an exception before it is reported and answers whether
// it handled it (then nothing is reported). Filters must not throw; one that
// does counts as not having handled the exception.
using ExceptionFilter = std::function<bool(const std::exception &)>;

// The one handler of exceptions that nothing else caught: those escaping an
// event handler (see GuardedApplication) and those ending in std::terminate.
// Registered filters are asked first, in the order of registration. An
// expected error none of them handles goes to the presenter as it is; any
// other exception is a fault: it is written to a report file in the report
// folder and then handed to the presenter (the crash dialog in the program).
class CrashReporter {
public:
    static CrashReporter &Instance();

    // Returns an id for RemoveFilter.
    int AddFilter(ExceptionFilter filter);
    void RemoveFilter(int id);
    void ClearFilters();

    // The folder the reports go to; by default "CrashReports" in the
    // application's local data folder.
    void SetReportFolder(const QString &folder);
    QString ReportFolder() const;

    void SetProgramVersion(const QString &version);
    QString ProgramVersion() const { return m_programVersion; }

    using Presenter = std::function<void(const CrashReport &)>;
    void SetPresenter(Presenter presenter);

    // Filters, then report and presenter. Returns true when a filter handled
    // the exception. Never throws.
    bool HandleException(std::exception_ptr error) noexcept;

    // Runs f; an exception escaping it is handled here and a value-initialised
    // result returned instead.
    template <typename F>
    auto Guard(F &&f) noexcept -> decltype(f())
    {
        try {
            return std::forward<F>(f)();
        } catch (...) {
            HandleException(std::current_exception());
            if constexpr (!std::is_void_v<decltype(f())>)
                return decltype(f())();
        }
    }

    // Routes std::terminate through the filters and the report; the process
    // then aborts whatever the filters answer.
    void InstallTerminateHandler();

    // Reports and presents without asking the filters (terminate path, and
    // callers that want a report of an error they caught themselves).
    CrashReport Report(std::exception_ptr error) noexcept;

private:
    CrashReporter() = default;
    bool AskFilters(std::exception_ptr error) noexcept;
    void Present(const CrashReport &report) noexcept;

    struct Entry {
        int id;
        ExceptionFilter filter;
    };
    std::vector<Entry> m_filters;
    int m_nextId = 1;
    QString m_reportFolder;
    QString m_programVersion;
    Presenter m_presenter;
    bool m_presenting = false;
};

// The demangled class name of the exception's dynamic type.
QString ExceptionClassName(const std::exception &error);

// Whether the error is one the program raises to tell the user something
// (a refused login, a transport or server fault, a registry or file error):
// a korv::Exception with a message, other than the framework's complaints
// about misuse, which are faults of the program.
bool IsExpectedError(const std::exception &error);

// The program's first filter: swallows the framework's complaint about
// focusing a disabled window (an EInvalidOperation whose message contains
// "cannot focus a disabled", in any letter case).
bool IgnoreDisabledFocusError(const std::exception &error);

} // namespace korv
