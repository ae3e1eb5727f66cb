#pragma once

// The test update service: to a client with an open session of the sample
// shop it offers the next release of the version the client sends, with a
// short note of what is new and the address of a sample setup program, as
// the real update server offers a newer build. Tests may fix the offered
// version instead; a client at or above it then hears that nothing is new.

#include "kxUpdates_Intf.h"

#include <QMutex>
#include <QString>

#include <optional>

namespace korv {
class TROServer;
}

namespace korv::testsvc {

class TSampleAccounts;

// Where the host of the test services serves the sample setup program.
inline constexpr char16_t SampleSetupPath[] = u"/updates/Setup.bin";

struct TUpdateVersion {
    qint32 Major = 0;
    qint32 Minor = 0;
    qint32 Release = 0;
};

// What the service last received, for tests.
struct TReceivedUpdateRequest {
    QString SessionId;
    QString ApplicationId;
    qint32 Major = 0;
    qint32 Minor = 0;
    qint32 Release = 0;
    qint32 Build = 0;
};

class TUpdateService : public IkxUpdateServices {
public:
    explicit TUpdateService(TSampleAccounts &accounts);

    bool CheckForUpdates(const QString &SessionId, kxUpdatesRequest *Request,
                         std::unique_ptr<kxUpdatesResponse> &Response) override;

    // Hooks. The offered version: none (the default) offers the client's
    // next release.
    void SetOfferedVersion(std::optional<TUpdateVersion> version);
    void SetWhatsNew(const QString &html);
    // The address of the setup program; by default the sample setup on the
    // content host of the machine-wide settings.
    void SetDownloadUrl(const QString &url);
    QString DownloadUrl() const;
    std::optional<TReceivedUpdateRequest> LastRequest() const;
    int CheckCount() const;

    static QString DefaultWhatsNew();

private:
    TSampleAccounts &m_accounts;
    mutable QMutex m_mutex;
    std::optional<TUpdateVersion> m_offered;
    QString m_whatsNew;
    QString m_downloadUrl;
    std::optional<TReceivedUpdateRequest> m_lastRequest;
    int m_checks = 0;
};

// Registers the update contract and the one update service of this process
// with a server; sessions are those of the given accounts (the account
// service's). Answers the service.
TUpdateService &RegisterUpdateService(TROServer &server, TSampleAccounts &accounts);

} // namespace korv::testsvc
