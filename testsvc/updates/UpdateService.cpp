/*
 * Decides whether a client hears of a newer version and keeps a record of what it sent.
 * CheckForUpdates checks the session, copies the request, counts it and compares its version with
 * the offered one; only a higher offer produces a response. The setters and readers share one
 * mutex with it, so tests can change the offer while the server runs. One static service is handed
 * to the server on registration.
 */
#include "UpdateService.h"

#include "MachineSettings.h"
#include "ROServer.h"
#include "SampleAccounts.h"
#include "kxUpdates_Intf_Invoker.h"

#include <QMutexLocker>

#include <tuple>

namespace korv::testsvc {

TUpdateService::TUpdateService(TSampleAccounts &accounts) : m_accounts(accounts), m_whatsNew(DefaultWhatsNew()) {}

QString TUpdateService::DefaultWhatsNew()
{
    return QStringLiteral("<html><body><h3>What's new</h3><ul>"
                          "<li>Faster loading of vehicle wiring documents.</li>"
                          "<li>Printing of custom installs keeps the page set-up.</li>"
                          "</ul></body></html>");
}

bool TUpdateService::CheckForUpdates(const QString &SessionId, kxUpdatesRequest *Request,
                                     std::unique_ptr<kxUpdatesResponse> &Response)
{
    // Comes before the count and the record, so a call whose session check throws changes neither.
    m_accounts.CheckSession(SessionId);
    // Without a Request the version stays 0.0.0, and the default offer is then 0.0.1.
    TReceivedUpdateRequest received;
    received.SessionId = SessionId;
    if (Request) {
        received.ApplicationId = Request->ApplicationId;
        const kxVersion *version = Request->GetVersion();
        received.Major = version->Major;
        received.Minor = version->Minor;
        received.Release = version->Release;
        received.Build = version->Build;
    }

    QMutexLocker lock(&m_mutex);
    ++m_checks;
    m_lastRequest = received;
    // With no fixed version the offer is one release above the client's: 4.2.7 is offered 4.2.8.
    // The build number is recorded but takes no part.
    const TUpdateVersion offered =
        m_offered ? *m_offered : TUpdateVersion{received.Major, received.Minor, received.Release + 1};
    // The tuples compare from left to right, so 4.9.12 is below 5.0.0 because the major number
    // decides. An equal version also counts as up to date, and Response is then left untouched.
    if (std::tie(received.Major, received.Minor, received.Release)
        >= std::tie(offered.Major, offered.Minor, offered.Release))
        return false;

    auto response = std::make_unique<kxUpdatesResponse>();
    kxVersion *version = response->GetVersion();
    version->Major = offered.Major;
    version->Minor = offered.Minor;
    version->Release = offered.Release;
    response->WhatsNew = m_whatsNew;
    // DownloadUrl takes the same mutex, which is not recursive, so calling it with the lock held
    // would deadlock.
    lock.unlock();
    response->DownloadUrl = DownloadUrl();
    Response = std::move(response);
    return true;
}

void TUpdateService::SetOfferedVersion(std::optional<TUpdateVersion> version)
{
    QMutexLocker lock(&m_mutex);
    m_offered = version;
}

void TUpdateService::SetWhatsNew(const QString &html)
{
    QMutexLocker lock(&m_mutex);
    m_whatsNew = html;
}

void TUpdateService::SetDownloadUrl(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    m_downloadUrl = url;
}

// A set address wins; setting an empty one brings back the default. The lock is released before
// the machine settings are read.
QString TUpdateService::DownloadUrl() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_downloadUrl.isEmpty())
            return m_downloadUrl;
    }
    QString host = QStringLiteral("127.0.0.1");
    try {
        host = GetContentHost();
    } catch (const EMachineSettingMissing &) {
        // Without the machine-wide settings the local host stands in.
    }
    return QStringLiteral("http://") + host + QString::fromUtf16(SampleSetupPath);
}

std::optional<TReceivedUpdateRequest> TUpdateService::LastRequest() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastRequest;
}

int TUpdateService::CheckCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_checks;
}

TUpdateService &RegisterUpdateService(TROServer &server, TSampleAccounts &accounts)
{
    // Bound to the accounts of the first call: later calls register the same service and their
    // accounts argument has no effect. Those first accounts must live as long as the service is
    // used.
    static TUpdateService service(accounts);
    kxUpdates_Intf_Initialize();
    server.RegisterService(std::make_unique<TkxUpdateServices_Invoker>(service));
    return service;
}

} // namespace korv::testsvc
