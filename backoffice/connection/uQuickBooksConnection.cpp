/*
 * Builds the connection text for QuickBooks from the settings and hands it to the objects that use
 * it, each created on first need. A company file setting that contains URL= is remote; other text
 * is a local path that has to exist. GetConnectionString does more than read: it can also open the
 * kept connection, so GetQBConnection, ResetQBConnection, ApplyConnectionString and GetCompany may
 * start it too. The program itself is found through the registry. Dialogs go through m_prompts,
 * which may be null.
 */
#include "uQuickBooksConnection.h"

#include "PrivateMessage.h"
#include "Registry.h"
#include "ibqComponents.h"
#include "ibqErrors.h"
#include "kxApplicationContext.h"
#include "OSError.h"
#include "qelMiscFuncs.h"
#include "qelRegFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uProgramTitle.h"
#include "uQBConnection.h"
#include "uQBConnectorText.h"
#include "uSchedulingPrompts.h"
#include "uSettingKeys.h"

#include <QFileInfo>
#include <QLocale>

namespace korv {

namespace {

const QString PrimaryTimeOutName = QStringLiteral("PrimaryTimeOut");
const QString SecondaryTimeOutName = QStringLiteral("SecondaryTimeOut");
const QString ScheduleTimeOutName = QStringLiteral("ScheduleTimeOut");
const QString LocalConnectionFormat =
    QStringLiteral("ApplicationName = \"%1\" CompanyFile = \"%2\" DelayAfterClose = \"1000\"");
const QString TimeoutPartFormat = QStringLiteral("Timeout = \"%1\"");

const QString HelpText611 = QStringLiteral(
    "This is the first time this application has tried to access the specified QuickBooks company file. In order "
    "for this to work, please make sure QuickBooks is open.QuickBooks should prompt you to allow access from %1. "
    "Select the option to always allow access, even when QuickBooks is not running.");
const QString HelpText608 = QStringLiteral(
    "QuickBooks is running, but there is a dialog currently open that is preventing a successful connection. "
    "QuickBooks needs your approval to allow this application's connection, but cannot ask for approval while "
    "there is a dialog open. Please close open dialogs in QuickBooks and try again.");

bool ContainsURL(const QString &text)
{
    return text.toUpper().contains(QLatin1StringView("URL="));
}

using Busy = BusyCursorScope;

} // namespace

TQuickBooksConnection::TQuickBooksConnection(TkxApplicationContext &context, ISchedulingPrompts *const &prompts,
                                             const std::function<std::uint32_t()> &tick)
    : m_context(context), m_prompts(prompts), m_tick(tick)
{
}

TQuickBooksConnection::~TQuickBooksConnection()
{
    CloseKeptConnection();
}

void TQuickBooksConnection::CloseKeptConnection()
{
    if (m_keptConnectionOpened && m_internalConnection) {
        // The flag is cleared before the close, so a close that throws is not tried a second time
        // by the destructor. The error is swallowed because the destructor calls this too, and an
        // exception leaving it would end the program.
        m_keptConnectionOpened = false;
        try {
            m_internalConnection->CloseQBConnection();
        } catch (...) {
        }
    }
}

void TQuickBooksConnection::ReleaseConnection()
{
    m_connection.reset();
}

void TQuickBooksConnection::ReleaseCompanies()
{
    // This destroys the object that holds the kept connection but leaves its flag alone, so
    // CloseKeptConnection has to run first, as it does in the destructor of TSchedulingData.
    m_company.reset();
    m_qbCompany.reset();
    m_internalConnection.reset();
}

TqelSettings *TQuickBooksConnection::GetSettings() const
{
    return m_context.GetSettings();
}

QString TQuickBooksConnection::BuildConnectionString(const QString &companyFile) const
{
    if (!ContainsURL(companyFile))
        return LocalConnectionFormat.arg(ProgramTitle(), companyFile);
    QString text = companyFile.trimmed();
    // Texts stored by earlier versions carry their password.
    if (!QBConnectorHasPassword(text))
        text += u' ' + QBConnectorPasswordPart(DecryptString(QBPasswordSetting.Get(*GetSettings())));
    // A remote text that already carries its password gains just one space and Timeout = "60". A
    // local file does not reach this line and gets no timeout part.
    return text + u' ' + TimeoutPartFormat.arg(60);
}

QString TQuickBooksConnection::GetConnectionString()
{
    const QString file = QBFileNameSetting.Get(*GetSettings());
    if (file.trimmed().isEmpty())
        throw Exception(
            QStringLiteral("Please use the scheduling options to specify a location for your QuickBooks company file."));
    const bool remote = ContainsURL(file);
    if (!remote && !QFileInfo::exists(file))
        throw Exception(QStringLiteral("QuickBooks company file not found: %1").arg(file));
    const QString text = BuildConnectionString(file);
    // The extra connection is opened for a local file while QuickBooks is not running, and once:
    // the flag stops later calls. It is set after the open, so an open that throws is tried again
    // by the next call.
    if (KeepQBOpenSetting.Get(*GetSettings()) && !remote && !m_keptConnectionOpened && !IsQuickBooksRunning()) {
        if (!m_internalConnection)
            m_internalConnection = std::make_unique<TibqQBObject>();
        m_internalConnection->QBConnectionString = text;
        m_internalConnection->OpenQBConnection();
        m_keptConnectionOpened = true;
    }
    return text;
}

bool TQuickBooksConnection::IsQuickBooksConfigured()
{
    // A local setting counts when it names an existing file; a folder does not. A remote text
    // counts without being contacted, so true does not mean that a connection will succeed.
    const QString file = QBFileNameSetting.Get(*GetSettings());
    if (!file.isEmpty() && QFileInfo(file).isFile())
        return true;
    return ContainsURL(file);
}

TQBConnection *TQuickBooksConnection::GetQBConnection()
{
    if (!m_connection) {
        // Kept only once it has its text, so a failing first call is tried again.
        auto connection = std::make_unique<TQBConnection>();
        connection->SetConnectionString(GetConnectionString());
        m_connection = std::move(connection);
    }
    return m_connection.get();
}

void TQuickBooksConnection::ResetQBConnection()
{
    // Without a connection there is nothing to update, as the first GetQBConnection reads the
    // settings itself.
    if (m_connection)
        m_connection->SetConnectionString(GetConnectionString());
}

void TQuickBooksConnection::ApplyConnectionString()
{
    // The text comes first: a missing setting then throws before an object is made, and the call
    // may itself create m_internalConnection, which the check below has to see.
    const QString text = GetConnectionString();
    if (!m_internalConnection)
        m_internalConnection = std::make_unique<TibqQBObject>();
    m_internalConnection->QBConnectionString = text;
}

namespace {

// The first path of a "QBW32.EXE" that exists in the key or below it.
QString SearchQuickBooksPath(const QString &key)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // The key has to end in a backslash, because the names of its subkeys are appended to it
    // directly for the recursive search.
    if (!reg.OpenKeyReadOnly(key))
        return QString();
    const QString path = ReadRegStringDef(reg, QStringLiteral("path"), QString());
    if (!path.isEmpty() && QFileInfo(path).isFile() &&
        QFileInfo(path).fileName().compare(QLatin1StringView("QBW32.EXE"), Qt::CaseInsensitive) == 0)
        return path;
    const QStringList subKeys = reg.GetKeyNames();
    reg.CloseKey();
    for (const QString &subKey : subKeys) {
        const QString found = SearchQuickBooksPath(key + subKey + u'\\');
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace

QString TQuickBooksConnection::GetQuickBooksPath() const
{
    const QString root = QStringLiteral("Software\\Intuit\\QuickBooks\\");
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(root))
        return QString();
    const QStringList versions = reg.GetKeyNames();
    reg.CloseKey();
    // The highest version number with an existing program wins. Versions are compared as numbers,
    // so 16.0 beats 9.0, which would win as text. A key that is not a number counts as 0 and
    // cannot exceed the starting best of 0. The C locale makes 16.0 parse alike on computers that
    // use a decimal comma.
    double best = 0;
    QString bestKey;
    for (const QString &version : versions) {
        bool ok = false;
        double number = QLocale::c().toDouble(version.trimmed(), &ok);
        if (!ok)
            number = 0;
        const QString key = root + version + u'\\';
        if (number > best && !SearchQuickBooksPath(key).isEmpty()) {
            best = number;
            bestKey = key;
        }
    }
    return bestKey.isEmpty() ? QString() : SearchQuickBooksPath(bestKey);
}

bool TQuickBooksConnection::IsQuickBooksInstalled()
{
    const QString path = GetQuickBooksPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool TQuickBooksConnection::IsQuickBooksRunning()
{
    return IsProcessRunning(QStringLiteral("QBW32.EXE"));
}

void TQuickBooksConnection::StartQuickBooks()
{
    const QString path = GetQuickBooksPath();
    if (path.isEmpty())
        return;
    // QuickBooks is the user's program, with a company file open in it: it
    // is left running when korv ends, and the user closes it.
    if (RunProgram(path, QString(), false, 1, QString()) == STILL_ACTIVE)
        qInfo("korv: started QuickBooks (%s); it keeps running after korv closes", qPrintable(path));
}

QString TQuickBooksConnection::GetCompanyFileFolder()
{
    const QString documents = GetShellFolder(ShellFolderKind::CommonDocuments);
    if (!documents.isEmpty()) {
        // The folder name is joined without a separator, so the shell folder has to end in one. If
        // the folder does not exist, the program's own folder is used, and an empty text when
        // QuickBooks is not found either.
        const QString folder = documents + QStringLiteral("Intuit/QuickBooks/");
        if (QFileInfo(folder).isDir())
            return folder;
    }
    const QString program = GetQuickBooksPath();
    return program.isEmpty() ? QString() : IncludeTrailingPathDelimiter(QFileInfo(program).absolutePath());
}

bool TQuickBooksConnection::OpenCompanyFile(const QString &companyFile)
{
    // Retry repeats the whole attempt; a loop keeps the stack flat.
    for (;;) {
        const Busy busy;
        // The active window takes no input until the attempt ends.
        struct TFormLock {
            // The pointer is copied, so the object that disabled the window also enables it again,
            // even if the owner changes its prompts meanwhile.
            ISchedulingPrompts *prompts;
            explicit TFormLock(ISchedulingPrompts *p) : prompts(p)
            {
                if (prompts)
                    prompts->EnableActiveForm(false);
            }
            ~TFormLock()
            {
                if (prompts)
                    prompts->EnableActiveForm(true);
            }
        } disabled(m_prompts);
        try {
            // The object is kept between attempts, but its connection text is set anew each time,
            // because the file may differ from one call to the next.
            if (!m_qbCompany)
                m_qbCompany = std::make_unique<TibqCompany>();
            m_qbCompany->QBConnectionString = BuildConnectionString(companyFile);
            m_qbCompany->GetCompanyInfo();
            return true;
        } catch (const EibqCompany &error) {
            // Codes 611 and 608 have a help text and can be retried: Retry runs the loop again,
            // while another answer or no prompts returns false. Other codes go on to the caller.
            // The prompt appears while the busy cursor and the window lock are still in force.
            QString text;
            if (error.Code() == 611)
                text = HelpText611.arg(MenuText(ProgramShortTitle()));
            else if (error.Code() == 608)
                text = HelpText608;
            else
                throw;
            if (!m_prompts || m_prompts->CompanyFileAccess(text) != saRetry)
                return false;
        }
    }
}

bool TQuickBooksConnection::RunQuickBooksWizard()
{
    if (!m_prompts || !m_prompts->RunQuickBooksWizard())
        return false;
    m_prompts->ApplyMainFormSettings();
    return true;
}

TibqCompany *TQuickBooksConnection::GetCompany()
{
    if (!m_company)
        m_company = std::make_unique<TibqCompany>();
    // The unsigned difference stays right when the counter wraps: read at 4294967000 and asked
    // again at 1000, it is 1296 milliseconds, well inside the 300000 allowed. The tick and flag
    // are stored after the read, so a failed read is repeated by the next call.
    const std::uint32_t now = m_tick();
    if (!m_companyRefreshed || std::uint32_t(now - m_companyRefreshTick) > 300000u) {
        m_company->QBConnectionString = GetConnectionString();
        m_company->GetCompanyInfo();
        m_companyRefreshTick = now;
        m_companyRefreshed = true;
    }
    return m_company.get();
}

quint32 TQuickBooksConnection::GetPrimaryTimeOut()
{
    return quint32(GetSettings()->GetInteger(PrimaryTimeOutName, 3600000));
}

quint32 TQuickBooksConnection::GetSecondaryTimeOut()
{
    return quint32(GetSettings()->GetInteger(SecondaryTimeOutName, 2147483647));
}

quint32 TQuickBooksConnection::GetScheduleTimeOut()
{
    return quint32(GetSettings()->GetInteger(ScheduleTimeOutName, 60000));
}


void TQuickBooksConnection::ShowOptions(const QString &frame)
{
    if (!m_prompts)
        return;
    // Both values are taken before the window opens, since it can change them. A prompt setting
    // going from 1 to 0 leads to the check; one that was 0 already does not, unless QuickBooks has
    // just become configured.
    const bool wasConfigured = IsQuickBooksConfigured();
    const int prompt = QBPromptSetting.Get(*GetSettings());
    m_prompts->ShowOptions(frame);
    const Busy busy;
    const int newPrompt = QBPromptSetting.Get(*GetSettings());
    if ((!wasConfigured && IsQuickBooksConfigured()) || (newPrompt != prompt && newPrompt == 0))
        m_prompts->CheckQuickBooksRunning();
}

} // namespace korv
