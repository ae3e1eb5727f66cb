/*
 * Takes exceptions that nothing else caught and turns them into a message for the user or a saved
 * report. HandleException settles abandoned waits first, then asks the filters, and splits what is
 * left: an expected error goes straight to the presenter, the rest goes through Report, which adds
 * a backtrace, writes the file and presents the result. OnTerminate joins the same path and then
 * aborts. Filters, folder, version and presenter all live in the one instance, so they have to be
 * set before the first error that should use them.
 */
#include "CrashReporter.h"

#include "AtomicFile.h"
#include "BlockingCall.h"
#include "Exception.h"
#include "InvalidOperation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace korv {
namespace {

QString Demangle(const char *mangled)
{
    if (!mangled)
        return QStringLiteral("unknown exception");
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. On failure
    // the raw name is used.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : mangled);
}

// A line of backtrace_symbols, "file(symbol+offset) [address]", with the
// symbol demangled.
QString DemangledFrame(const char *line)
{
    QString text = QString::fromLocal8Bit(line);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return text;
    qsizetype end = open + 1;
    // In "./app(_Zabc+0x1a) [0x55]" open is 5 and end stops at the plus sign, leaving "_Zabc"
    // between them. Without a symbol, as in "./app(+0x1a)", end stays at open + 1 and the line is
    // returned unchanged.
    while (end < text.size() && text.at(end) != QLatin1Char('+') && text.at(end) != QLatin1Char(')'))
        ++end;
    if (end == open + 1 || end >= text.size())
        return text;
    const QByteArray mangled = text.mid(open + 1, end - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status),
                                                     &std::free);
    // A C function such as main has no mangled name; demangling fails and the line keeps the name
    // it has.
    if (status != 0 || !name)
        return text;
    return text.replace(open + 1, end - open - 1, QString::fromUtf8(name.get()));
}

QStringList CaptureBacktrace()
{
    // A stack deeper than 64 frames loses its outermost calls.
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    QStringList lines;
    // The pointers and the strings they point to share one allocation, so a single free releases
    // everything. The result is null when memory runs out; the loop then lists bare addresses.
    std::unique_ptr<char *, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    // The first frames are the reporter's own.
    for (int i = 2; i < count; ++i)
        lines << (symbols ? DemangledFrame(symbols.get()[i])
                          : QStringLiteral("0x%1").arg(quintptr(frames[i]), 0, 16));
    return lines;
}

void Describe(std::exception_ptr error, CrashReport &report)
{
    // An exception_ptr does not reveal its type, so the exception is thrown again to sort it by
    // catch clause.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        report.exceptionClass = ExceptionClassName(e);
        report.message = QString::fromUtf8(e.what());
        report.expected = IsExpectedError(e);
    } catch (...) {
        // Reached for thrown values outside std::exception: throw 42 is reported with the class
        // "int". The type pointer may be null, which Demangle turns into a fixed text.
        const std::type_info *type = abi::__cxa_current_exception_type();
        report.exceptionClass = Demangle(type ? type->name() : nullptr);
        report.message = QStringLiteral("(no message)");
    }
}

QString UniqueReportName(const QString &folder, const QDateTime &time)
{
    const QString stem = QStringLiteral("BugReport-") + time.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = QDir(folder).filePath(stem + QStringLiteral(".txt"));
    // The first free name wins: the plain stem, then the stem with "-2", "-3" and so on, so
    // reports of the same millisecond do not overwrite each other.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(QStringLiteral("%1-%2.txt").arg(stem).arg(n));
    return name;
}

[[noreturn]] void OnTerminate()
{
    CrashReporter &reporter = CrashReporter::Instance();
    std::exception_ptr error = std::current_exception();
    // std::terminate can also run with no exception in flight, for instance when a joinable thread
    // is destroyed. HandleException ignores a null pointer, so one is thrown and caught here to
    // have something to describe.
    if (!error) {
        try {
            throw Exception(QStringLiteral("The program was ended by std::terminate without an active exception."));
        } catch (...) {
            error = std::current_exception();
        }
    }
    // A filter may swallow the report, but the program cannot go on either way.
    reporter.HandleException(error);
    std::abort();
}

} // namespace

QString CrashReport::Text() const
{
    // Composed before the file is written, so the text carries neither fileName nor saveError.
    QString text;
    text += QStringLiteral("Date/time: %1\n").arg(time.toString(Qt::ISODateWithMs));
    text += QStringLiteral("Exception class: %1\n").arg(exceptionClass);
    text += QStringLiteral("Exception message: %1\n").arg(message);
    text += QStringLiteral("Program version: %1\n").arg(programVersion.isEmpty() ? QStringLiteral("unknown")
                                                                                 : programVersion);
    text += QStringLiteral("Backtrace:\n");
    for (const QString &line : backtrace)
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    return text;
}

CrashReporter &CrashReporter::Instance()
{
    static CrashReporter instance;
    return instance;
}

int CrashReporter::AddFilter(ExceptionFilter filter)
{
    // Ids count up from 1 and are not reused after a removal, so a stale id passed to RemoveFilter
    // matches nothing.
    const int id = m_nextId++;
    m_filters.push_back({id, std::move(filter)});
    return id;
}

void CrashReporter::RemoveFilter(int id)
{
    std::erase_if(m_filters, [id](const Entry &entry) { return entry.id == id; });
}

void CrashReporter::ClearFilters()
{
    m_filters.clear();
}

void CrashReporter::SetReportFolder(const QString &folder)
{
    m_reportFolder = folder;
}

QString CrashReporter::ReportFolder() const
{
    // Setting an empty folder brings the default back.
    if (!m_reportFolder.isEmpty())
        return m_reportFolder;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("CrashReports"));
}

void CrashReporter::SetProgramVersion(const QString &version)
{
    m_programVersion = version;
}

void CrashReporter::SetPresenter(Presenter presenter)
{
    m_presenter = std::move(presenter);
}

bool CrashReporter::AskFilters(std::exception_ptr error) noexcept
{
    // Copy: a filter may register or remove filters.
    const std::vector<Entry> filters = m_filters;
    try {
        // Rethrown so that the filters receive the exception object by reference; the first one to
        // answer true ends the round.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        for (const Entry &entry : filters) {
            try {
                // Calling an empty std::function would throw, so such an entry is passed over.
                if (entry.filter && entry.filter(e))
                    return true;
            } catch (...) {
                // A broken filter must not hide the original error.
            }
        }
    } catch (...) {
        // Filters look at std::exception only.
    }
    return false;
}

bool CrashReporter::HandleException(std::exception_ptr error) noexcept
{
    if (!error)
        return false;
    // An abandoned wait counts as handled, before a filter or the presenter hears of it.
    if (IsAbandonedWait(error))
        return true;
    if (AskFilters(error))
        return true;
    CrashReport report;
    // If filling the report fails, expected is still false and the error takes the path of a fault
    // below.
    try {
        report.time = QDateTime::currentDateTime();
        report.programVersion = m_programVersion;
        Describe(error, report);
    } catch (...) {
    }
    // Report fills a new CrashReport of its own, because it can also be called directly.
    if (report.expected)
        Present(report);
    else
        Report(error);
    return false;
}

void CrashReporter::Present(const CrashReport &report) noexcept
{
    // An error raised while the dialog of an earlier one is open is not
    // shown again on top of it.
    if (!m_presenter || m_presenting)
        return;
    m_presenting = true;
    try {
        m_presenter(report);
    } catch (...) {
    }
    // Reached after a presenter that threw as well; otherwise the flag would stay set and block
    // all later messages.
    m_presenting = false;
}

CrashReport CrashReporter::Report(std::exception_ptr error) noexcept
{
    CrashReport report;
    try {
        report.time = QDateTime::currentDateTime();
        report.programVersion = m_programVersion;
        // A null error still yields a report, with time, version and backtrace but no class or
        // message.
        if (error)
            Describe(error, report);
        // Written to a report, it is a fault whatever its class.
        report.expected = false;
        // This is the stack of the present call. For an exception that was already caught, the
        // frames that threw it are unwound and do not appear.
        report.backtrace = CaptureBacktrace();
        const QString folder = ReportFolder();
        const QString name = UniqueReportName(folder, report.time);
        // A failed write leaves fileName empty, and the report is presented all the same.
        if (WriteFileAtomically(name, report.Text().toUtf8(), &report.saveError))
            report.fileName = name;
        Present(report);
    } catch (...) {
    }
    return report;
}

void CrashReporter::InstallTerminateHandler()
{
    std::set_terminate(&OnTerminate);
}

QString ExceptionClassName(const std::exception &error)
{
    // typeid on a reference to a polymorphic class gives the type of the actual object, not
    // std::exception.
    return Demangle(typeid(error).name());
}

bool IsExpectedError(const std::exception &error)
{
    const auto *own = dynamic_cast<const Exception *>(&error);
    // A message of blanks alone tells the user nothing, so it makes the error a fault, as does any
    // class outside korv::Exception.
    if (!own || own->Message().trimmed().isEmpty())
        return false;
    return !dynamic_cast<const EInvalidOperation *>(&error);
}

bool IgnoreDisabledFocusError(const std::exception &error)
{
    const auto *invalid = dynamic_cast<const EInvalidOperation *>(&error);
    // The message is lower-cased before the search, so the text looked for must stay in lower
    // case.
    return invalid && invalid->Message().toLower().contains(QStringLiteral("cannot focus a disabled"));
}

} // namespace korv
