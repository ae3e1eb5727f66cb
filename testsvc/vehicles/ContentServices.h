#pragma once

// The test vehicle and document services: they answer the operations korv
// calls from the sample content data set (testsvc/sample), as the real
// content server does, and refuse the others (the generated _Refusing
// bases). Every operation checks the session with the account service's
// check, so session faults and re-login work as with the real server, and
// rights are checked here, on the server: a shared value needs CanEdit, a
// local value CanLocal.

#include "SampleData.h"
#include "kxDocuments_Intf_Invoker.h"
#include "kxVehicles_Intf_Invoker.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace korv {
class TROServer;
}

namespace korv::testsvc {

class TSampleAccounts;
struct TSampleUser;

// The folders of the content file server, by document kind (the order of
// kxDocumentType): "/Images/Product/", "/Images/Vehicle/",
// "/Documents/Product/", "/Documents/Vehicle/".
QString ContentFolder(kxDocumentType kind);

// The size of the document that the host makes from fixed bytes: a PDF of
// one page, padded with comment lines.
inline constexpr qsizetype GeneratedDocumentSize = qsizetype(2) * 1024 * 1024;

class TVehicleService : public TkxVehicleServices_Refusing {
public:
    TVehicleService(TSampleAccounts &accounts, TSampleDatabase &content) : m_accounts(accounts), m_content(content) {}

    void GetVehicleMakes3(const QString &SessionId, std::unique_ptr<kxVehicleMakeArray> &Makes) override;
    void GetVehicleMakesDown3(const QString &SessionId, std::unique_ptr<kxVehicleMakeArray> &Makes,
                              std::unique_ptr<kxVehicleModelArray> &Models, std::unique_ptr<kxIntegerArray> &Years,
                              std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                              std::unique_ptr<kxStringArray> &Trims,
                              std::unique_ptr<kxSteeringSideArray> &SteeringSides) override;
    void GetVehicleModelsDown3(const QString &SessionId, qint32 MakeId, std::unique_ptr<kxVehicleModelArray> &Models,
                               std::unique_ptr<kxIntegerArray> &Years,
                               std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                               std::unique_ptr<kxStringArray> &Trims,
                               std::unique_ptr<kxSteeringSideArray> &SteeringSides) override;
    void GetVehicleYearsDown2(const QString &SessionId, qint32 MakeId, qint32 ModelId,
                              std::unique_ptr<kxIntegerArray> &Years, std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                              std::unique_ptr<kxStringArray> &Trims,
                              std::unique_ptr<kxSteeringSideArray> &SteeringSides) override;
    void GetVehicleBodyTypesDown2(const QString &SessionId, qint32 MakeId, qint32 ModelId, qint32 Year,
                                  std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                                  std::unique_ptr<kxStringArray> &Trims,
                                  std::unique_ptr<kxSteeringSideArray> &SteeringSides) override;
    void GetVehicleTrims3(const QString &SessionId, qint32 MakeId, qint32 ModelId, qint32 Year, qint32 BodyTypeId,
                          std::unique_ptr<kxStringArray> &Trims) override;
    void GetVehicleTrimsDown(const QString &SessionId, qint32 MakeId, qint32 ModelId, qint32 Year, qint32 BodyTypeId,
                             std::unique_ptr<kxStringArray> &Trims,
                             std::unique_ptr<kxSteeringSideArray> &SteeringSides) override;
    void GetVehicleSteeringSides(const QString &SessionId, qint32 MakeId, qint32 ModelId, qint32 Year,
                                 qint32 BodyTypeId, const QString &Trim,
                                 std::unique_ptr<kxSteeringSideArray> &SteeringSides) override;
    void GetVehicleBrowse4(const QString &SessionId, qint32 MakeId,
                           std::unique_ptr<kxVehicleBrowse5Array> &VehicleBrowse) override;
    void GetMultipleStructures4(const QString &SessionId, kxStructureRequest3 *Request,
                                std::unique_ptr<kxStructureResult4> &Structures) override;
    void GetVehicleValues14(const QString &SessionId, kxVehicleRequest9 *Request,
                            std::unique_ptr<kxVehicleResult12> &Values) override;
    bool GetVehicle(const QString &SessionID, qint32 VehicleID, std::unique_ptr<kxVehicle> &Vehicle) override;
    void GetCompanyVehicleId(const QString &SessionId, qint32 CompanyId, const QString &CorrelatedId,
                             qint32 &VehicleId) override;
    bool SetAttributeValue(const QString &SessionID, qint32 VehicleID, qint32 AttributeID,
                           const QString &Value) override;
    bool SetLocalAttributeValue(const QString &SessionID, qint32 VehicleID, qint32 AttributeID,
                                const QString &Value) override;
    bool GetUpdatedDataCounts(const QString &SessionID, std::unique_ptr<kxDataCounts> &DataCounts) override;

    // Test hooks: the structure flags of the last GetMultipleStructures4 as
    // "AttributeCategories ... ProductCategoryNonUniversalManufacturers" (the
    // ones set, blank-separated) and how many were asked; value writes
    // answered false; GetVehicleValues14 failing with a server fault.
    QString LastStructureRequest() const;
    int StructureRequestCount() const;
    void SetRefuseValueWrites(bool refuse) { m_refuseValueWrites = refuse; }
    void SetValuesFault(bool fault) { m_valuesFault = fault; }

private:
    struct Branch;
    void LoadBranch(const Branch &branch, qint32 makeId, qint32 modelId, std::optional<qint32> year,
                    std::optional<qint32> bodyTypeId, std::optional<QString> trim);
    bool VehicleAndAttributeExist(qint32 vehicleId, qint32 attributeId) const;

    TSampleAccounts &m_accounts;
    TSampleDatabase &m_content;
    mutable QMutex m_hookLock;
    QString m_lastStructureRequest;
    int m_structureRequests = 0;
    std::atomic<bool> m_refuseValueWrites = false;
    std::atomic<bool> m_valuesFault = false;
};

class TDocumentService : public TkxDocumentServices_Refusing {
public:
    TDocumentService(TSampleAccounts &accounts, TSampleDatabase &content) : m_accounts(accounts), m_content(content) {}

    void GetDocuments5(const QString &SessionId, qint32 CategoryId, kxDocumentRequest *Request,
                       std::unique_ptr<kxDocument6Array> &Documents) override;
    void SearchAllDocuments5(const QString &SessionId, kxStringArray *Terms, kxDocumentRequest *Request,
                             std::unique_ptr<kxDocument6Array> &Documents) override;
    bool GetDocumentById(const QString &SessionId, qint32 DocumentId,
                         std::unique_ptr<TROBinaryMemoryStream> &Document) override;

private:
    TSampleAccounts &m_accounts;
    TSampleDatabase &m_content;
};

// The content services of this process and their data set, made by the
// first registration (and shared by every server that registers them after).
class TContentServices {
public:
    explicit TContentServices(TSampleAccounts &accounts);

    TSampleDatabase &Content() { return *m_content; }
    TVehicleService &Vehicles() { return m_vehicles; }
    TDocumentService &Documents() { return m_documents; }

    // Test hook: the data set as loaded, forgetting what was set since.
    void Reload();

    // The bytes of a document file of a kind, found by its file name
    // without regard to case; none for an unknown or unsafe name. Every
    // published document of the library is a vehicle document too, the kind the
    // document pages ask for; its own kind names the other folder that
    // holds it (a picture, a product's manual).
    std::optional<QByteArray> File(kxDocumentType kind, const QString &fileName) const;

private:
    std::unique_ptr<TSampleDatabase> m_content;
    TVehicleService m_vehicles;
    TDocumentService m_documents;
};

TContentServices &RegisterContentServices(TROServer &server, TSampleAccounts &accounts);
// The content services once registered in this process, else nullptr.
TContentServices *ContentServices();

// Products and forum topics as the vehicle and catalogue services answer
// them: the columns of ProductSelect (a catalogue product "p" with its
// manufacturer), read into a product of any version from kxProduct4 on (its
// attribute groups, and from kxProduct8 on its specifications); the
// columns of TopicSelect (a topic "t" with its forum and author).
extern const char ProductSelect[];
void FillProduct(const TSampleDatabase &db, kxProduct4 &product, const TSampleRow &row);
extern const char TopicSelect[];
std::unique_ptr<kxForumTopic> TopicAt(const TSampleRow &row);
// A forum date as the service sends it, "m/d/yyyy h:nn:ss AM", from the
// stored "yyyy-mm-dd hh:nn"; an empty or other text stays as it is.
QString ForumDateText(const QString &stored);
// The topics about a vehicle.
void FillVehicleTopics(const TSampleDatabase &db, kxForumTopicArray &topics, qint32 vehicleId);

// The bytes of a document of the data set: its fixture file, or the
// generated document made from fixed bytes.
QByteArray SampleDocumentBytes(const QString &fileName, bool generated);

} // namespace korv::testsvc
