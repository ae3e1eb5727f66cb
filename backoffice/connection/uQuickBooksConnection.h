#pragma once

// The back office's way to QuickBooks: the connection text of the company
// file in the settings, the one shared connection, the QuickBooks program
// on this computer and the company's information. A connection that the
// "keep QuickBooks open" setting opened stays open until this unit ends.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace korv {

class ISchedulingPrompts;
class TkxApplicationContext;
class TQBConnection;
class TibqCompany;
class TibqQBObject;
class TqelSettings;

class TQuickBooksConnection {
public:
    // prompts and tick are the owner's, which may change them later.
    TQuickBooksConnection(TkxApplicationContext &context, ISchedulingPrompts *const &prompts,
                          const std::function<std::uint32_t()> &tick);
    ~TQuickBooksConnection();
    TQuickBooksConnection(const TQuickBooksConnection &) = delete;
    TQuickBooksConnection &operator=(const TQuickBooksConnection &) = delete;

    QString GetConnectionString();
    QString BuildConnectionString(const QString &companyFile) const;
    bool IsQuickBooksConfigured();
    TQBConnection *GetQBConnection();
    void ResetQBConnection();
    void ApplyConnectionString();
    QString GetQuickBooksPath() const;
    bool IsQuickBooksInstalled();
    bool IsQuickBooksRunning();
    void StartQuickBooks();
    QString GetCompanyFileFolder();
    bool OpenCompanyFile(const QString &companyFile);
    bool RunQuickBooksWizard();
    // The options window; QuickBooks is checked when it has just been set up
    // or its prompt turned off.
    void ShowOptions(const QString &frame);
    // Read again after five minutes.
    TibqCompany *GetCompany();

    quint32 GetPrimaryTimeOut();
    quint32 GetSecondaryTimeOut();
    quint32 GetScheduleTimeOut();

    // The connection that was kept open is closed (errors ignored).
    void CloseKeptConnection();
    void ReleaseConnection();
    void ReleaseCompanies();

private:
    TqelSettings *GetSettings() const;

    TkxApplicationContext &m_context;
    ISchedulingPrompts *const &m_prompts;
    const std::function<std::uint32_t()> &m_tick;
    bool m_keptConnectionOpened = false;
    bool m_companyRefreshed = false;
    std::uint32_t m_companyRefreshTick = 0;
    std::unique_ptr<TibqQBObject> m_internalConnection;
    std::unique_ptr<TibqCompany> m_qbCompany;
    std::unique_ptr<TibqCompany> m_company;
    std::unique_ptr<TQBConnection> m_connection;
};

} // namespace korv
