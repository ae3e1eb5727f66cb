#pragma once

// The test product, forum and scheduling services: they answer what korv
// calls from the sample data set (testsvc/sample/catalog.sql) and refuse
// the rest (the generated _Refusing bases). Every operation checks the
// session with the account service's check. Request values reach SQLite
// only as bound parameters.
//
// Forums: posts to a locked forum or topic and edits of another author's
// post are refused; a post's IPAddress is answered only to its own author.
// Scheduling: everything is limited to the session's company; times are
// kept as days from an anchor day, the day the data set was made unless a
// test fixes it.

#include "SampleData.h"
#include "kxForums_Intf_Invoker.h"
#include "kxProducts_Intf_Invoker.h"
#include "kxScheduling_Intf_Invoker.h"

#include <QDate>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>

namespace korv {
class TROServer;
}

namespace korv::testsvc {

class TSampleAccounts;
class TContentServices;

class TProductService : public TkxProductServices_Refusing {
public:
    TProductService(TSampleAccounts &accounts, TSampleDatabase &content) : m_accounts(accounts), m_content(content) {}

    void GetProducts2(const QString &SessionId, qint32 ParentCategoryId,
                      std::unique_ptr<kxProduct4Array> &Products) override;
    void SearchAllProducts(const QString &SessionId, kxStringArray *Terms,
                           std::unique_ptr<kxProduct4Array> &Products) override;
    void GetProduct2(const QString &SessionId, qint32 ProductId, std::unique_ptr<kxProduct10> &Product) override;
    bool GetAllProductManufacturers(const QString &SessionID,
                                    std::unique_ptr<kxProductManufacturerArray> &ManufacturerList) override;
    void GetVisibleProductManufacturers(const QString &SessionId,
                                        std::unique_ptr<kxProductManufacturer2Array> &Manufacturers) override;
    void PopulateManufacturers(const QString &SessionId,
                               std::unique_ptr<kxProductManufacturerArray> &Manufacturers) override;

    // Test hook: GetAllProductManufacturers answers false (and no list).
    void SetRefuseAllManufacturers(bool refuse) { m_refuseAll = refuse; }
    // Test hooks: the terms of the last SearchAllProducts as sent, and the
    // ids of every PopulateManufacturers request since the last reset.
    QStringList LastSearchTerms() const;
    QList<QList<qint32>> PopulateRequests() const;
    void ResetRequests();

private:
    TSampleAccounts &m_accounts;
    TSampleDatabase &m_content;
    std::atomic<bool> m_refuseAll = false;
    mutable QMutex m_requestLock;
    QStringList m_lastSearchTerms;
    QList<QList<qint32>> m_populateRequests;
};

class TForumService : public TkxForumServices_Refusing {
public:
    TForumService(TSampleAccounts &accounts, TSampleDatabase &content) : m_accounts(accounts), m_content(content) {}

    void GetCategories(const QString &SessionId, bool SubForums,
                       std::unique_ptr<kxForumCategoryArray> &Categories) override;
    void GetTopics(const QString &SessionId, qint32 ForumId, std::unique_ptr<kxForumTopicArray> &Topics) override;
    void GetThreads(const QString &SessionId, qint32 TopicId, std::unique_ptr<kxForumThreadArray> &Threads) override;
    void SearchForum(const QString &SessionId, kxStringArray *Terms, std::unique_ptr<kxForumTopicArray> &Topics) override;
    void AddTopic(const QString &SessionId, qint32 ForumId, kxForumThreadChange *Change,
                  std::unique_ptr<kxForumThread> &Thread) override;
    void ReplyTopic(const QString &SessionId, qint32 TopicId, kxForumThreadChange *Change,
                    std::unique_ptr<kxForumThread> &Thread) override;
    void EditThread(const QString &SessionId, qint32 ThreadId, kxForumThreadChange *Change,
                    std::unique_ptr<kxForumThread> &Thread) override;

    // Test hook: the number of GetTopics calls answered or refused.
    int TopicRequests() const { return m_topicRequests; }

private:
    qint32 AuthorOf(const QString &sessionId) const;
    std::unique_ptr<kxForumThread> Post(qint32 threadId, qint32 author) const;
    std::unique_ptr<kxForumThread> Store(qint32 topicId, qint32 author, const kxForumThreadChange &change);

    TSampleAccounts &m_accounts;
    TSampleDatabase &m_content;
    std::atomic<int> m_topicRequests = 0;
};

class TSchedulingService : public TkxSchedulingServices_Refusing {
public:
    TSchedulingService(TSampleAccounts &accounts, TSampleDatabase &content);

    void GetScheduledInstalls5(const QString &SessionId, TDateTime StartDate, TDateTime EndDate,
                               std::unique_ptr<kxScheduledInstall5Array> &ScheduledInstalls) override;
    void GetScheduledInstall5(const QString &SessionId, qint32 ScheduledInstallId,
                              std::unique_ptr<kxScheduledInstall5> &ScheduledInstall) override;
    void GetScheduledInstallForTransaction3(const QString &SessionId, const QString &TransactionId,
                                            std::unique_ptr<kxScheduledInstall5> &ScheduledInstall) override;
    void SearchForScheduledInstalls5(const QString &SessionId, kxSearchInstallsBy SearchBy,
                                     kxStringArray *SearchTerms,
                                     std::unique_ptr<kxScheduledInstall5Array> &Results) override;
    void AddScheduledInstall4(const QString &SessionId, kxScheduledInstall5 *ScheduledInstall,
                              qint32 &ScheduledInstallId) override;
    void SetScheduledInstall4(const QString &SessionId, kxScheduledInstall5 *ScheduledInstall) override;
    void DeleteScheduledInstall(const QString &SessionId, qint32 ScheduledInstallId) override;
    void GetCustomerVehicle3(const QString &SessionId, const QString &CustomerId,
                             std::unique_ptr<kxScheduledVehicle3> &ScheduledVehicle) override;
    void GetInstallBays(const QString &SessionId, std::unique_ptr<kxInstallBayArray> &InstallBays) override;
    void SetInstallBays(const QString &SessionId, kxInstallBayArray *InstallBays) override;
    void GetBayInstallers(const QString &SessionId, std::unique_ptr<kxBayInstallersArray> &BayInstallers) override;
    void SetBayInstallers(const QString &SessionId, kxBayInstallersArray *BayInstallers) override;
    void GetSchedulingOptions3(const QString &SessionId, bool GetBays, std::unique_ptr<kxSchedulingOptions3> &Options,
                               std::unique_ptr<kxInstallBayArray> &InstallBays) override;
    void SetSchedulingOptions3(const QString &SessionId, kxSchedulingOptions3 *Options) override;
    void AddLinkedTransaction(const QString &SessionId, kxLinkedTransaction *Transaction,
                              kxLinkedTransaction *LinkedTransaction) override;
    void GetUpcQBProduct(const QString &SessionId, const QString &UPC, QString &ProductId) override;
    void SetQBProductUpcs(const QString &SessionId, kxQBProductUpcArray *ProductUpcs) override;
    void MapIdsToNumbers(const QString &SessionId, kxStringArray *Ids, std::unique_ptr<kxIntegerArray> &Numbers) override;
    void AddNPDSubmission(const QString &SessionId) override;

    // Test hooks: the day the sample installs are dated from, and the number
    // of GetScheduledInstalls5 requests with the range of the last one.
    void SetAnchor(const QDate &day);
    int InstallRequests() const;
    std::pair<TDateTime, TDateTime> LastRange() const;

private:
    // The account service's logins answer the last submission recorded here.
    void ReportNPDSubmissions();
    qint32 Company(const QString &sessionId) const;
    double AnchorDay() const;
    std::unique_ptr<kxScheduledInstall5> Install(const TSampleRow &row) const;
    void SelectInstalls(const char *where, std::initializer_list<QVariant> parameters,
                        kxScheduledInstall5Array &target) const;
    void WriteInstall(qint32 installId, kxScheduledInstall5 &install);

    TSampleAccounts &m_accounts;
    TSampleDatabase &m_content;
    mutable QMutex m_mutex;
    QDate m_anchor;
    int m_installRequests = 0;
    std::pair<TDateTime, TDateTime> m_lastRange{0, 0};
};

// The catalogue services of this process, over the content services' data
// set; made by the first registration and shared by later ones.
class TCatalogServices {
public:
    TCatalogServices(TSampleAccounts &accounts, TSampleDatabase &content);

    TProductService &Products() { return m_products; }
    TForumService &Forums() { return m_forums; }
    TSchedulingService &Scheduling() { return m_scheduling; }

private:
    TProductService m_products;
    TForumService m_forums;
    TSchedulingService m_scheduling;
};

TCatalogServices &RegisterCatalogServices(TROServer &server, TSampleAccounts &accounts, TContentServices &content);

} // namespace korv::testsvc
