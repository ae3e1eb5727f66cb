/*
 * Answers the vehicle and document services from one sample database. Each operation checks the
 * session, runs SQL whose columns the row-filling helpers read by position, and builds its result
 * in a local object that is handed over at the end or fills the answer arrays directly. Operations
 * that run several related queries hold the content lock throughout, so that writers taking the
 * same lock cannot come between them. TContentServices owns the database, and both services refer
 * to it. The product and topic helpers are also open to other services.
 */
#include "ContentServices.h"

#include "ROExceptions.h"
#include "ROServer.h"
#include "SafePath.h"
#include "SampleAccounts.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <map>
#include <vector>

// The vehicle service writes a vehicle's dates as "m/d/yyyy".
#define USDate(column)                                                                                              \
    "ltrim(strftime('%m', " column "), '0') || '/' || ltrim(strftime('%d', " column "), '0') || '/' || "          \
    "strftime('%Y', " column ")"

namespace korv::testsvc {

namespace {

// A chassis row with its make, model and body type, as the vehicle
// structures carry it.
constexpr char VehicleSelect[] =
    "SELECT v.vehicle_id, v.publish, k.make_id, k.name, d.model_id, d.name, v.year, b.body_type_id, b.name,"
    " v.trim, v.create_date, v.update_date, v.right_hand_drive, v.default_trim"
    " FROM vehicles v JOIN models d ON d.model_id = v.model_id JOIN makes k ON k.make_id = d.make_id"
    " JOIN body_types b ON b.body_type_id = v.body_type_id WHERE v.vehicle_id = ?1";

// Reads the fourteen columns of VehicleSelect by position, so a change to the order of that SELECT
// must be made here as well. How much is filled depends on the real type of the object passed in.
void FillVehicle(kxVehicle &vehicle, const TSampleRow &row)
{
    vehicle.VehicleID = row.Int(0);
    vehicle.Publish = row.Bool(1);
    vehicle.GetMake()->MakeID = row.Int(2);
    vehicle.GetMake()->Make = row.Text(3);
    // True without a query, because the row itself is a vehicle of this make and model.
    vehicle.GetMake()->HasVehicles = true;
    vehicle.GetModel()->ModelID = row.Int(4);
    vehicle.GetModel()->Model = row.Text(5);
    vehicle.GetModel()->HasVehicles = true;
    vehicle.Year = row.Int(6);
    vehicle.GetBodyType()->BodyTypeID = row.Int(7);
    vehicle.GetBodyType()->BodyType = row.Text(8);
    vehicle.Trim = row.Text(9);
    vehicle.CreateDate = row.Text(10);
    vehicle.UpdateDate = row.Text(11);
    // A failed cast just leaves the flag out, so callers holding the plain kxVehicle can use the
    // same function and the same SELECT.
    if (auto *v2 = dynamic_cast<kxVehicle2 *>(&vehicle))
        v2->RightHandDrive = row.Bool(12);
    if (auto *v3 = dynamic_cast<kxVehicle3 *>(&vehicle))
        v3->DefaultTrimLevel = row.Bool(13);
}

// Groups rows of (category, manufacturer) into one entry per category. The rows (3, 10), (3, 11),
// (5, 10) become entry 3 with 10 and 11, and entry 5 with 10. The SQL has to return the category
// in column 0 and the manufacturer in column 1, without duplicates, since none are removed here.
std::unique_ptr<kxIntegerIntegerArrayArray> ManufacturerMap(const TSampleDatabase &db, const char *sql,
                                                            std::initializer_list<QVariant> parameters)
{
    auto map = std::make_unique<kxIntegerIntegerArrayArray>();
    // Holds borrowed pointers for finding an entry again; the entries themselves belong to the
    // result array.
    std::map<qint32, kxIntegerIntegerArray *> byCategory;
    db.Select(sql, parameters, [&](const TSampleRow &row) {
        // A reference to the slot: a category seen for the first time gets a null pointer here,
        // which the test below takes as the sign to create the entry, and the assignment then
        // stores it for later rows.
        kxIntegerIntegerArray *&entry = byCategory[row.Int(0)];
        if (!entry) {
            auto created = std::make_unique<kxIntegerIntegerArray>();
            created->Id = row.Int(0);
            // Taken before the move below, which leaves the unique_ptr empty.
            entry = created.get();
            map->Add(std::move(created));
        }
        entry->GetItems()->Add(row.Int(1));
    });
    return map;
}

// Reads the ten columns of DocumentColumns by position. Vehicles and application services are not
// part of the row; AddDocumentExtras brings them in when they are asked for.
std::unique_ptr<kxDocument6> Document(const TSampleRow &row)
{
    auto document = std::make_unique<kxDocument6>();
    document->DocumentID = row.Int(0);
    document->CategoryID = row.Int(1);
    document->Publish = row.Bool(2);
    document->DocumentName = row.Text(3);
    document->FileName = row.Text(4);
    document->CreateDate = row.Text(5);
    document->UpdateDate = row.Text(6);
    document->Universal = row.Bool(7);
    document->CompanyId = row.Int(8);
    // The kind itself is not sent, only whether it is a vehicle image.
    document->VehicleImage = row.Int(9) == dtVehicleImage;
    return document;
}

// Stops after the FROM with alias d, so that callers can append their own JOIN, WHERE and ORDER
// BY. Document reads the columns by position and SearchAllDocuments5 reads 3 and 4 as name and
// file name, so new columns belong at the end.
constexpr char DocumentColumns[] =
    "SELECT d.document_id, d.category_id, d.publish, d.name, d.file_name, d.create_date, d.update_date,"
    " d.universal, d.company_id, d.kind FROM documents d";

// Runs one query for the ids and one more per vehicle, itself usually inside the row callback of a
// document query. The objects are kxVehicle2, so the steering side is filled as well. An id for
// which VehicleSelect finds no row still adds a vehicle, with its default values.
void AddDocumentVehicles(const TSampleDatabase &db, kxDocument6 &document)
{
    db.Select("SELECT vehicle_id FROM document_vehicles WHERE document_id = ?1 ORDER BY vehicle_id",
              {document.DocumentID}, [&](const TSampleRow &row) {
                  auto vehicle = std::make_unique<kxVehicle2>();
                  db.Select(VehicleSelect, {row.Int(0)}, [&](const TSampleRow &v) { FillVehicle(*vehicle, v); });
                  document.GetVehicles()->Add(std::move(vehicle));
              });
}

// The extras a document request asks for: its vehicles, and its application
// services (none in the sample data, so an empty list).
void AddDocumentExtras(const TSampleDatabase &db, kxDocument6 &document, bool vehicles, bool appServices)
{
    // Costs a query for each document and one for each of its vehicles, hence only on request.
    if (vehicles)
        AddDocumentVehicles(db, document);
    // Called for its effect alone; the returned list is not used.
    if (appServices)
        document.GetAppServices();
}

} // namespace

// --- Products and forum topics, shared with the catalogue services ----------

const char ProductSelect[] =
    "SELECT p.product_id, p.category_id, p.manufacturer_id, m.name, p.part_number, p.description, p.create_date,"
    " p.update_date, p.link, p.image, p.instructions, p.universal, p.application_notes, p.large_description"
    " FROM catalog_products p JOIN manufacturers m ON m.manufacturer_id = p.manufacturer_id";

// A product's dates travel as "m/d/yyyy", as the product service writes them.
QString ProductDateText(const QString &isoDate)
{
    // "2024-03-05" becomes "3/5/2024". Text that does not parse as a date, an empty one included,
    // is passed on as it is.
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("M/d/yyyy")) : isoDate;
}

// Needs a row of ProductSelect and reads it by position. The attribute groups, and for some types
// the specs, come from further queries per product, so a long product list means many small
// queries.
void FillProduct(const TSampleDatabase &db, kxProduct4 &product, const TSampleRow &row)
{
    product.ProductID = row.Int(0);
    product.CategoryID = row.Int(1);
    product.ManufacturerID = row.Int(2);
    product.Manufacturer = row.Text(3);
    product.PartNumber = row.Text(4);
    product.Description = row.Text(5);
    product.CreateDate = ProductDateText(row.Text(6));
    product.Updatedate = ProductDateText(row.Text(7));
    product.Link = row.Text(8);
    product.Image = row.Text(9);
    product.Instructions = row.Text(10);
    product.Universal = row.Bool(11);
    product.ApplicationNotes = row.Text(12);
    // Uses the ProductID set above as the parameter, so this must stay after that assignment.
    db.Select("SELECT group_id FROM product_attribute_groups WHERE product_id = ?1 ORDER BY group_id",
              {product.ProductID}, [&](const TSampleRow &g) { product.GetAttributeGroups()->Add(g.Int(0)); });
    // The large description and the specs go only to a kxProduct8 or a type derived from it. For
    // others column 13 is selected but not read, and the spec query is not run.
    if (auto *p8 = dynamic_cast<kxProduct8 *>(&product)) {
        p8->LargeDescription = row.Text(13);
        // ProductSelect has no column for this, so a product that is found counts as active.
        p8->Active = true;
        db.Select("SELECT spec_id, spec, sort_order FROM product_specs WHERE product_id = ?1 ORDER BY sort_order",
                  {product.ProductID}, [&](const TSampleRow &s) {
                      auto spec = std::make_unique<kxProductSpec>();
                      spec->ProductSpecId = s.Int(0);
                      spec->ProductSpec = s.Text(1);
                      spec->Order = s.Int(2);
                      p8->GetSpecs()->Add(std::move(spec));
                  });
    }
}

// The last three columns are computed from the posts: replies are the posts less the opening one,
// the creation date is that of the earliest post, and the last post date is set only if there is
// more than one post. Three posts give 2 replies; a single post gives 0 and an empty last date.
// There is no WHERE, so callers append theirs; TopicAt relies on the column order.
const char TopicSelect[] =
    "SELECT t.topic_id, t.forum_id, f.name, t.subject, a.name, t.num_views, t.locked, t.moved, t.poll_id,"
    " t.priority, t.sticky,"
    " (SELECT count(*) - 1 FROM forum_posts p WHERE p.topic_id = t.topic_id),"
    " (SELECT min(p.create_date) FROM forum_posts p WHERE p.topic_id = t.topic_id),"
    " (SELECT CASE WHEN count(*) > 1 THEN max(p.create_date) ELSE '' END FROM forum_posts p"
    "  WHERE p.topic_id = t.topic_id)"
    " FROM forum_topics t JOIN forums f ON f.forum_id = t.forum_id JOIN forum_authors a ON a.author_id = t.author_id";

// "2024-03-05 14:07" becomes "3/5/2024 2:07:00 PM". The stored text has no seconds, so they come
// out as 00. The C locale keeps the AM and PM marks independent of the machine's language. Text in
// another form is returned unchanged, such as the empty last post date of a topic without replies.
QString ForumDateText(const QString &stored)
{
    const QDateTime time = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm"));
    return time.isValid() ? QLocale::c().toString(time, QStringLiteral("M/d/yyyy h:mm:ss AP")) : stored;
}

// Turns one row of TopicSelect into a topic, reading the fourteen columns by position.
std::unique_ptr<kxForumTopic> TopicAt(const TSampleRow &row)
{
    auto topic = std::make_unique<kxForumTopic>();
    topic->TopicId = row.Int(0);
    topic->ForumId = row.Int(1);
    topic->Forum = row.Text(2);
    topic->Subject = row.Text(3);
    topic->Author = row.Text(4);
    topic->NumViews = row.Int(5);
    topic->Locked = row.Bool(6);
    topic->Moved = row.Bool(7);
    topic->PollId = row.Int(8);
    topic->Priority = row.Int(9);
    topic->Sticky = row.Bool(10);
    // A topic without posts has a computed count of -1, which is raised to 0.
    topic->NumReplies = qMax(row.Int(11), 0);
    topic->CreateDate = ForumDateText(row.Text(12));
    topic->LastPostDate = ForumDateText(row.Text(13));
    return topic;
}

// Works in two steps: the first query builds the bracketed prefix from the vehicle's make, model
// and year, the second adds the topics whose subject starts with it. The prefix is in upper case
// and the comparison heeds case, so a subject with the same words in mixed case is not found.
void FillVehicleTopics(const TSampleDatabase &db, kxForumTopicArray &topics, qint32 vehicleId)
{
    // A topic about the vehicle begins with "[MAKE MODEL YEAR]".
    QString prefix;
    db.Select("SELECT upper(k.name || ' ' || d.name || ' ' || v.year) FROM vehicles v"
              " JOIN models d ON d.model_id = v.model_id JOIN makes k ON k.make_id = d.make_id WHERE v.vehicle_id = ?1",
              {vehicleId}, [&](const TSampleRow &row) { prefix = u'[' + row.Text(0) + u']'; });
    // An unknown vehicle leaves the prefix empty. Without this return the comparison would be of
    // two empty strings, and every topic would match.
    if (prefix.isEmpty())
        return;
    // Comparing a substring, rather than using LIKE, takes "%" and "_" in a model name literally.
    // The joined string is a temporary that lives until the whole call ends, so the pointer stays
    // valid while the query runs.
    db.Select((std::string(TopicSelect) + " WHERE substr(t.subject, 1, length(?1)) = ?1 ORDER BY t.topic_id").c_str(),
              {prefix}, [&](const TSampleRow &row) { topics.Add(TopicAt(row)); });
}

// The folders begin and end with a slash, so a file name can be appended directly. A value outside
// the four kinds gives a null string.
QString ContentFolder(kxDocumentType kind)
{
    switch (kind) {
    case dtProductImage: return QStringLiteral("/Images/Product/");
    case dtVehicleImage: return QStringLiteral("/Images/Vehicle/");
    case dtProductDocument: return QStringLiteral("/Documents/Product/");
    case dtVehicleDocument: return QStringLiteral("/Documents/Vehicle/");
    }
    return QString();
}

// --- Vehicle tree --------------------------------------------------------

// The answer values of a "Down" operation: the levels below the one it is
// given, down to the steering sides.
struct TVehicleService::Branch {
    // Each pointer leads to an answer parameter of the calling operation. A null pointer means the
    // client already chose that level, and the caller then has to pass the chosen value to
    // LoadBranch. SteeringSides is written without a null test, so it must be set in every branch.
    std::unique_ptr<kxVehicleModelArray> *Models = nullptr;
    std::unique_ptr<kxIntegerArray> *Years = nullptr;
    std::unique_ptr<kxVehicleBodyTypeArray> *BodyTypes = nullptr;
    std::unique_ptr<kxStringArray> *Trims = nullptr;
    std::unique_ptr<kxSteeringSideArray> *SteeringSides = nullptr;
};

// Fills the levels of a branch below the given ones; a level not given is
// the first entry of the level above. A level that comes out empty leaves
// the ones below it empty.
void TVehicleService::LoadBranch(const Branch &b, qint32 makeId, qint32 modelId, std::optional<qint32> year,
                                 std::optional<qint32> bodyTypeId, std::optional<QString> trim)
{
    // Held to the end, so that the levels fit together: each query depends on the value picked
    // from the one before it.
    QMutexLocker lock(&m_content.Lock());
    // Every answer value is an empty array at least.
    if (b.Models)
        *b.Models = std::make_unique<kxVehicleModelArray>();
    // Created before the first query, because each early return below leaves the remaining levels
    // as they stand at this point.
    if (b.Years)
        *b.Years = std::make_unique<kxIntegerArray>();
    if (b.BodyTypes)
        *b.BodyTypes = std::make_unique<kxVehicleBodyTypeArray>();
    if (b.Trims)
        *b.Trims = std::make_unique<kxStringArray>();
    *b.SteeringSides = std::make_unique<kxSteeringSideArray>();
    // For the model, 0 means "not given", while the later levels use an empty optional. With
    // Models present the list is loaded and its first entry is taken: if the models sorted by name
    // have ids 12 and 4, the branch goes on with 12.
    if (modelId == 0) {
        if (!b.Models)
            return; // no model of id 0

        // Models without vehicles are listed too, with HasVehicles false. If such a model comes
        // first by name, the years query finds nothing and the lower levels stay empty.
        m_content.Select("SELECT d.model_id, d.name, EXISTS (SELECT 1 FROM vehicles v WHERE v.model_id = d.model_id)"
                         " FROM models d WHERE d.make_id = ?1 ORDER BY d.name, d.model_id",
                         {makeId}, [&](const TSampleRow &row) {
                             auto model = std::make_unique<kxVehicleModel>();
                             model->ModelID = row.Int(0);
                             model->Model = row.Text(1);
                             model->HasVehicles = row.Bool(2);
                             (*b.Models)->Add(std::move(model));
                         });
        // There is no first entry to go on with, and GetItems(0) below needs one.
        if ((*b.Models)->Count() == 0)
            return;
        modelId = (*b.Models)->GetItems(0)->ModelID;
    }
    // The newest year comes first and so becomes the default: from 2004 and 2002 the branch goes
    // on with 2004. Years is used without a null test, so a caller that passes no year must ask
    // for the list.
    if (!year) {
        m_content.Select("SELECT DISTINCT v.year FROM vehicles v JOIN models d ON d.model_id = v.model_id"
                         " WHERE d.make_id = ?1 AND v.model_id = ?2 ORDER BY v.year DESC",
                         {makeId, modelId}, [&](const TSampleRow &row) { (*b.Years)->Add(row.Int(0)); });
        if ((*b.Years)->Count() == 0)
            return;
        year = (*b.Years)->GetItems(0);
    }
    // DISTINCT reduces many vehicles of one body type to a single entry. The id in the ordering
    // settles equal names, which keeps the default choice stable.
    if (!bodyTypeId) {
        m_content.Select("SELECT DISTINCT t.body_type_id, t.name FROM vehicles v"
                         " JOIN models d ON d.model_id = v.model_id JOIN body_types t ON t.body_type_id = v.body_type_id"
                         " WHERE d.make_id = ?1 AND v.model_id = ?2 AND v.year = ?3 ORDER BY t.name, t.body_type_id",
                         {makeId, modelId, *year}, [&](const TSampleRow &row) {
                             auto type = std::make_unique<kxVehicleBodyType>();
                             type->BodyTypeID = row.Int(0);
                             type->BodyType = row.Text(1);
                             (*b.BodyTypes)->Add(std::move(type));
                         });
        if ((*b.BodyTypes)->Count() == 0)
            return;
        bodyTypeId = (*b.BodyTypes)->GetItems(0)->BodyTypeID;
    }
    // Only a missing trim selects the first entry; an empty string is a given value and finds the
    // vehicles whose trim is blank. The list distinguishes spellings that the last query treats as
    // equal, so "LX" and "lx" are two entries leading to the same vehicles.
    if (!trim) {
        m_content.Select("SELECT DISTINCT v.trim FROM vehicles v JOIN models d ON d.model_id = v.model_id"
                         " WHERE d.make_id = ?1 AND v.model_id = ?2 AND v.year = ?3 AND v.body_type_id = ?4"
                         " ORDER BY upper(v.trim)",
                         {makeId, modelId, *year, *bodyTypeId}, [&](const TSampleRow &row) { (*b.Trims)->Add(row.Text(0)); });
        if ((*b.Trims)->Count() == 0)
            return;
        trim = (*b.Trims)->GetItems(0);
    }
    // The trim as the client's tree keeps it: trimmed and in upper case.
    m_content.Select("SELECT v.vehicle_id, v.right_hand_drive FROM vehicles v JOIN models d ON d.model_id = v.model_id"
                     " WHERE d.make_id = ?1 AND v.model_id = ?2 AND v.year = ?3 AND v.body_type_id = ?4"
                     " AND upper(trim(v.trim)) = upper(?5) ORDER BY v.right_hand_drive, v.vehicle_id",
                     {makeId, modelId, *year, *bodyTypeId, trim->trimmed()}, [&](const TSampleRow &row) {
                         // Each matching vehicle adds an entry, left-hand drive first. Two
                         // vehicles with the same steering side therefore give two entries that
                         // differ in VehicleId, the value by which the client reaches the vehicle
                         // itself.
                         auto side = std::make_unique<kxSteeringSide>();
                         side->VehicleId = row.Int(0);
                         side->RightHandDrive = row.Bool(1);
                         (*b.SteeringSides)->Add(std::move(side));
                     });
}

// Lists every make by name. A make without vehicles is kept and marked with HasVehicles false, so
// a client can show it without offering anything below it.
void TVehicleService::GetVehicleMakes3(const QString &SessionId, std::unique_ptr<kxVehicleMakeArray> &Makes)
{
    m_accounts.CheckSession(SessionId);
    Makes = std::make_unique<kxVehicleMakeArray>();
    m_content.Select("SELECT k.make_id, k.name, EXISTS (SELECT 1 FROM vehicles v JOIN models d ON d.model_id = v.model_id"
                     " WHERE d.make_id = k.make_id) FROM makes k ORDER BY k.name, k.make_id",
                     {}, [&](const TSampleRow &row) {
                         auto make = std::make_unique<kxVehicleMake>();
                         make->MakeID = row.Int(0);
                         make->Make = row.Text(1);
                         make->HasVehicles = row.Bool(2);
                         Makes->Add(std::move(make));
                     });
}

// Opens the whole tree in one call: all makes, then for the first make its models, and so on along
// the first entries down to the steering sides. The first make is taken by name, whether or not it
// has vehicles.
void TVehicleService::GetVehicleMakesDown3(const QString &SessionId, std::unique_ptr<kxVehicleMakeArray> &Makes,
                                           std::unique_ptr<kxVehicleModelArray> &Models,
                                           std::unique_ptr<kxIntegerArray> &Years,
                                           std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                                           std::unique_ptr<kxStringArray> &Trims,
                                           std::unique_ptr<kxSteeringSideArray> &SteeringSides)
{
    // Also performs the session check, so it has to come before LoadBranch. The makes are read
    // before LoadBranch takes the content lock.
    GetVehicleMakes3(SessionId, Makes);
    // No make: the levels below are empty (a make id of 0 has no models).
    LoadBranch({&Models, &Years, &BodyTypes, &Trims, &SteeringSides},
               Makes->Count() > 0 ? Makes->GetItems(0)->MakeID : 0, 0, {}, {}, {});
}

// Called when the client picks a make: the models of that make, and the levels below along the
// first entries.
void TVehicleService::GetVehicleModelsDown3(const QString &SessionId, qint32 MakeId,
                                            std::unique_ptr<kxVehicleModelArray> &Models,
                                            std::unique_ptr<kxIntegerArray> &Years,
                                            std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                                            std::unique_ptr<kxStringArray> &Trims,
                                            std::unique_ptr<kxSteeringSideArray> &SteeringSides)
{
    m_accounts.CheckSession(SessionId);
    // The 0 makes LoadBranch choose the first model of the make, which it can do because Models is
    // passed in.
    LoadBranch({&Models, &Years, &BodyTypes, &Trims, &SteeringSides}, MakeId, 0, {}, {}, {});
}

// The model is fixed here, so the answer starts with its years. Models is null in the branch, so a
// ModelId of 0 ends with empty lists instead of falling back to the first model.
void TVehicleService::GetVehicleYearsDown2(const QString &SessionId, qint32 MakeId, qint32 ModelId,
                                           std::unique_ptr<kxIntegerArray> &Years,
                                           std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                                           std::unique_ptr<kxStringArray> &Trims,
                                           std::unique_ptr<kxSteeringSideArray> &SteeringSides)
{
    m_accounts.CheckSession(SessionId);
    LoadBranch({nullptr, &Years, &BodyTypes, &Trims, &SteeringSides}, MakeId, ModelId, {}, {}, {});
}

// Make, model and year are fixed. The body types are those of that year only, and the trims and
// steering sides follow the first body type by name.
void TVehicleService::GetVehicleBodyTypesDown2(const QString &SessionId, qint32 MakeId, qint32 ModelId, qint32 Year,
                                               std::unique_ptr<kxVehicleBodyTypeArray> &BodyTypes,
                                               std::unique_ptr<kxStringArray> &Trims,
                                               std::unique_ptr<kxSteeringSideArray> &SteeringSides)
{
    m_accounts.CheckSession(SessionId);
    LoadBranch({nullptr, nullptr, &BodyTypes, &Trims, &SteeringSides}, MakeId, ModelId, Year, {}, {});
}

// The older, shorter form of GetVehicleTrimsDown. The steering sides are loaded into a local
// variable and dropped, since LoadBranch has to have somewhere to write them.
void TVehicleService::GetVehicleTrims3(const QString &SessionId, qint32 MakeId, qint32 ModelId, qint32 Year,
                                       qint32 BodyTypeId, std::unique_ptr<kxStringArray> &Trims)
{
    std::unique_ptr<kxSteeringSideArray> sides;
    GetVehicleTrimsDown(SessionId, MakeId, ModelId, Year, BodyTypeId, Trims, sides);
}

// Every level above the trim is given, so only the trim list and the steering sides of its first
// entry are looked up.
void TVehicleService::GetVehicleTrimsDown(const QString &SessionId, qint32 MakeId, qint32 ModelId, qint32 Year,
                                          qint32 BodyTypeId, std::unique_ptr<kxStringArray> &Trims,
                                          std::unique_ptr<kxSteeringSideArray> &SteeringSides)
{
    m_accounts.CheckSession(SessionId);
    LoadBranch({nullptr, nullptr, nullptr, &Trims, &SteeringSides}, MakeId, ModelId, Year, BodyTypeId, {});
}

// Nothing is left to default here, so LoadBranch goes straight to its last query. Trim need not
// match the stored spelling: blanks around it and ASCII case make no difference.
void TVehicleService::GetVehicleSteeringSides(const QString &SessionId, qint32 MakeId, qint32 ModelId, qint32 Year,
                                              qint32 BodyTypeId, const QString &Trim,
                                              std::unique_ptr<kxSteeringSideArray> &SteeringSides)
{
    m_accounts.CheckSession(SessionId);
    LoadBranch({nullptr, nullptr, nullptr, nullptr, &SteeringSides}, MakeId, ModelId, Year, BodyTypeId, Trim);
}

// Returns the vehicles of a make as one flat list, with no levels and no limit on the number of
// rows. The dates are formatted inside the SQL: ltrim removes the leading zero of month and day,
// so "2024-03-05" arrives as "3/5/2024" while month "10" keeps its final zero.
void TVehicleService::GetVehicleBrowse4(const QString &SessionId, qint32 MakeId,
                                        std::unique_ptr<kxVehicleBrowse5Array> &VehicleBrowse)
{
    m_accounts.CheckSession(SessionId);
    VehicleBrowse = std::make_unique<kxVehicleBrowse5Array>();
    // Rows of one model, year, body type and trim follow each other.
    m_content.Select(
        "SELECT v.vehicle_id, d.name, v.year, t.name, v.trim, d.model_id, t.body_type_id, " USDate("v.create_date")
        ", " USDate("v.update_date") ", v.right_hand_drive, k.name, v.publish"
        " FROM vehicles v JOIN models d ON d.model_id = v.model_id JOIN makes k ON k.make_id = d.make_id"
        " JOIN body_types t ON t.body_type_id = v.body_type_id WHERE d.make_id = ?1"
        " ORDER BY d.name, d.model_id, v.year DESC, t.name, t.body_type_id, upper(trim(v.trim)), v.vehicle_id",
        {MakeId}, [&](const TSampleRow &row) {
            // Columns are read by the positions in the SELECT above, where the two USDate texts
            // count as columns 7 and 8.
            auto browse = std::make_unique<kxVehicleBrowse5>();
            browse->VehicleID = row.Int(0);
            browse->Model = row.Text(1);
            browse->Year = row.Int(2);
            browse->BodyType = row.Text(3);
            browse->Trim = row.Text(4);
            browse->ModelId = row.Int(5);
            browse->BodyTypeId = row.Int(6);
            browse->CreateDate = row.Text(7);
            browse->UpdateDate = row.Text(8);
            browse->RightHandDrive = row.Bool(9);
            browse->Make = row.Text(10);
            browse->Publish = row.Bool(11);
            VehicleBrowse->Add(std::move(browse));
        });
}

// --- Structures ------------------------------------------------------------

namespace {

// Reads a row of PlacedAttributes. The order in column 5 belongs to the place and not to the
// attribute, so one attribute may stand at different positions in two groups.
std::unique_ptr<kxAttribute> AttributeAt(const TSampleRow &row)
{
    auto attribute = std::make_unique<kxAttribute>();
    attribute->AttributeID = row.Int(0);
    attribute->AttributeTypeID = row.Int(1);
    attribute->Caption = row.Text(2);
    attribute->Description = row.Text(3);
    attribute->DefaultValue = row.Text(4);
    attribute->Order = row.Int(5);
    return attribute;
}

// A place ties an attribute to a group or directly to a category. Callers append the WHERE for one
// or the other, and AttributeAt reads the columns by position.
constexpr char PlacedAttributes[] =
    "SELECT a.attribute_id, a.type_id, a.caption, a.description, a.default_value, p.sort_order"
    " FROM attribute_places p JOIN attributes a ON a.attribute_id = p.attribute_id";

// Adds the groups of one category that lie directly under parentGroup, and calls itself for the
// groups below each of them. An empty parentGroup means the top level. With attributes false the
// tree has the same shape and the same Has flags, only without the attributes themselves.
void FillGroups(const TSampleDatabase &db, kxAttributeGroupArray &groups, qint32 categoryId,
                std::optional<qint32> parentGroup, bool attributes)
{
    const auto add = [&](const TSampleRow &row) {
        auto group = std::make_unique<kxAttributeGroup>();
        group->GroupID = row.Int(0);
        group->Group = row.Text(1);
        group->Order = row.Int(2);
        // The subgroups must be loaded first, because HasGroups on the next line is taken from
        // their count.
        FillGroups(db, *group->GetGroups(), categoryId, group->GroupID, attributes);
        group->HasGroups = group->GetGroups()->Count() > 0;
        // Runs even when the attributes are not wanted, since the number of rows returned by
        // Select is what sets HasAttributes.
        const int count = db.Select(
            (std::string(PlacedAttributes) + " WHERE p.group_id = ?1 ORDER BY p.sort_order").c_str(),
            {group->GroupID}, [&](const TSampleRow &a) {
                if (attributes)
                    group->GetAttributes()->Add(AttributeAt(a));
            });
        group->HasAttributes = count > 0;
        groups.Add(std::move(group));
    };
    // IS is used because "= NULL" matches no row in SQL: a null QVariant finds the top-level
    // groups, while a parent of 4 works as with an equals sign.
    db.Select("SELECT group_id, name, sort_order FROM attribute_groups WHERE category_id = ?1"
              " AND parent_group_id IS ?2 ORDER BY sort_order, group_id",
              {categoryId, parentGroup ? QVariant(*parentGroup) : QVariant()}, add);
}

// Builds the category tree from the given parent down, a null QVariant being the root. The two
// flags control only what is sent: the Has flags are worked out from the data in either case, so a
// client that asked for bare categories still learns which of them contain more.
void FillAttributeCategories(const TSampleDatabase &db, kxAttributeCategoryArray &categories,
                             const QVariant &parent, bool groups, bool attributes)
{
    const auto add = [&](const TSampleRow &row) {
        auto category = std::make_unique<kxAttributeCategory>();
        category->CategoryID = row.Int(0);
        category->Category = row.Text(1);
        category->Order = row.Int(2);
        FillAttributeCategories(db, *category->GetCategories(), category->CategoryID, groups, attributes);
        category->HasCategories = category->GetCategories()->Count() > 0;
        // The groups are always loaded into this local array, since HasGroups needs their count;
        // they are passed to the category only if the request wants them.
        kxAttributeGroupArray all;
        FillGroups(db, all, category->CategoryID, {}, attributes);
        category->HasGroups = all.Count() > 0;
        if (groups)
            category->GetGroups()->Assign(&all);
        // Covers only attributes placed directly in the category. Those in its groups were loaded
        // by FillGroups and do not affect this category's HasAttributes.
        const int count = db.Select(
            (std::string(PlacedAttributes) + " WHERE p.category_id = ?1 ORDER BY p.sort_order").c_str(),
            {category->CategoryID}, [&](const TSampleRow &a) {
                if (attributes)
                    category->GetAttributes()->Add(AttributeAt(a));
            });
        category->HasAttributes = count > 0;
        categories.Add(std::move(category));
    };
    db.Select("SELECT category_id, name, sort_order FROM attribute_categories WHERE parent_id IS ?1"
              " ORDER BY sort_order, category_id", {parent}, add);
}

// Same recursion as for the attribute categories, by name instead of a sort order. HasDocuments
// looks at documents of any publish state, and only at those directly in the category, not in the
// ones below it.
void FillDocumentCategories(const TSampleDatabase &db, kxDocumentCategory2Array &categories, const QVariant &parent)
{
    const auto add = [&](const TSampleRow &row) {
        auto category = std::make_unique<kxDocumentCategory2>();
        category->CategoryId = row.Int(0);
        // A top-level category has NULL as its parent in the database and 0 in the answer.
        category->ParentCategoryId = row.IsNull(1) ? 0 : row.Int(1);
        category->Category = row.Text(2);
        category->CreateDate = row.Text(3);
        category->UpdateDate = row.Text(4);
        category->HasDocuments = row.Bool(5);
        FillDocumentCategories(db, *category->GetCategories(), category->CategoryId);
        category->HasCategories = category->GetCategories()->Count() > 0;
        categories.Add(std::move(category));
    };
    db.Select("SELECT c.category_id, c.parent_id, c.name, c.create_date, c.update_date,"
              " EXISTS (SELECT 1 FROM documents d WHERE d.category_id = c.category_id)"
              " FROM document_categories c WHERE c.parent_id IS ?1 ORDER BY c.name",
              {parent}, add);
}

// Walks the category tree downwards and carries the joined name of the ancestors in path, which is
// empty at the root.
void FillProductCategories(const TSampleDatabase &db, kxProductCategory4Array &categories, const QVariant &parent,
                           const QString &path)
{
    const auto add = [&](const TSampleRow &row) {
        auto category = std::make_unique<kxProductCategory4>();
        category->CategoryId = row.Int(0);
        category->ParentCategoryId = row.IsNull(1) ? 0 : row.Int(1);
        category->Category = row.Text(2);
        // Under the path "Electrical > Relays" a category "Horn" gets the name "Electrical >
        // Relays > Horn"; at the root the name stands alone, without a separator.
        category->FlattenedName = path.isEmpty() ? category->Category : path + QStringLiteral(" > ") + category->Category;
        category->HasProducts = row.Bool(3);
        // True if at least one product directly in the category is not universal, so it implies
        // HasProducts.
        category->HasNonUniversalProducts = row.Bool(4);
        FillProductCategories(db, *category->GetCategories(), category->CategoryId, category->FlattenedName);
        category->HasCategories = category->GetCategories()->Count() > 0;
        categories.Add(std::move(category));
    };
    db.Select("SELECT c.category_id, c.parent_id, c.name,"
              " EXISTS (SELECT 1 FROM catalog_products p WHERE p.category_id = c.category_id),"
              " EXISTS (SELECT 1 FROM catalog_products p WHERE p.category_id = c.category_id AND p.universal = 0)"
              " FROM product_categories c WHERE c.parent_id IS ?1 ORDER BY c.name",
              {parent}, add);
}

// The manufacturers with products in a category, overall or among a
// vehicle's products; with ?1 (?2) set, of non-universal products only.
constexpr char OverallMap[] = "SELECT DISTINCT category_id, manufacturer_id FROM catalog_products"
                              " WHERE ?1 = 0 OR universal = 0 ORDER BY category_id, manufacturer_id";
// The flag is ?2 here, as ?1 is the vehicle, whereas in OverallMap it is ?1. At 0 the condition
// holds for every product; at 1 only rows with universal = 0 remain. DISTINCT is needed because a
// manufacturer often has several products in one category.
constexpr char VehicleMap[] = "SELECT DISTINCT p.category_id, p.manufacturer_id FROM catalog_products p"
                              " JOIN product_vehicles v ON v.product_id = p.product_id"
                              " WHERE v.vehicle_id = ?1 AND (?2 = 0 OR p.universal = 0)"
                              " ORDER BY p.category_id, p.manufacturer_id";

} // namespace

// Fills only the parts of the result whose flags are set. Before that it records the flags for
// tests, so a request that later fails in a query has still been counted.
void TVehicleService::GetMultipleStructures4(const QString &SessionId, kxStructureRequest3 *Request,
                                             std::unique_ptr<kxStructureResult4> &Structures)
{
    m_accounts.CheckSession(SessionId);
    // Stands in for a missing request, so the code below needs no null tests and uses the default
    // flags of the structure.
    kxStructureRequest3 none;
    const kxStructureRequest3 &request = Request ? *Request : none;
    {
        QStringList flags;
        // The names are joined in this fixed order, not in any order of the client's: with
        // AttributeTypes and ProductCategories set, the record reads "AttributeTypes
        // ProductCategories". A new flag needs a line here to show up in the record.
        const std::pair<bool, const char *> asked[] = {
            {request.AttributeCategories, "AttributeCategories"},
            {request.AttributeGroups, "AttributeGroups"},
            {request.Attributes, "Attributes"},
            {request.AttributeTypes, "AttributeTypes"},
            {request.DocumentCategories, "DocumentCategories"},
            {request.ProductCategories, "ProductCategories"},
            {request.ProductCategoryManufacturers, "ProductCategoryManufacturers"},
            {request.ProductCategoryNonUniversalManufacturers, "ProductCategoryNonUniversalManufacturers"},
        };
        for (const auto &[set, name] : asked) {
            if (set)
                flags << QString::fromLatin1(name);
        }
        // Guards only the record and the counter. Its scope closes before the content lock is
        // taken, so the two locks are not held together and reading the record does not wait for
        // queries.
        QMutexLocker hook(&m_hookLock);
        m_lastStructureRequest = flags.join(u' ');
        ++m_structureRequests;
    }
    QMutexLocker lock(&m_content.Lock());
    auto result = std::make_unique<kxStructureResult4>();
    // The group and attribute flags work only within the categories; set without
    // AttributeCategories they add nothing to the result. Attributes without AttributeGroups gives
    // just the attributes placed directly in categories.
    if (request.AttributeCategories)
        FillAttributeCategories(m_content, *result->GetAttributeCategories(), QVariant(), request.AttributeGroups,
                                request.Attributes);
    if (request.AttributeTypes) {
        m_content.Select("SELECT type_id, name, caption, default_value FROM attribute_types ORDER BY type_id", {},
                         [&](const TSampleRow &row) {
                             auto type = std::make_unique<kxAttributeType>();
                             type->AttributeTypeID = row.Int(0);
                             type->AttributeType = row.Text(1);
                             type->Caption = row.Text(2);
                             type->DefaultValue = row.Text(3);
                             // Runs once per attribute type inside the outer row callback, with
                             // the id stored just above as its parameter.
                             m_content.Select("SELECT pick_item_id, item FROM attribute_pick_items WHERE type_id = ?1"
                                              " ORDER BY pick_item_id",
                                              {type->AttributeTypeID}, [&](const TSampleRow &item) {
                                                  auto pick = std::make_unique<kxAttributePickItem>();
                                                  pick->PickItemID = item.Int(0);
                                                  pick->PickItem = item.Text(1);
                                                  type->GetPickItems()->Add(std::move(pick));
                                              });
                             result->GetAttributeTypes()->Add(std::move(type));
                         });
    }
    if (request.DocumentCategories)
        FillDocumentCategories(m_content, *result->GetDocumentCategories(), QVariant());
    if (request.ProductCategories)
        FillProductCategories(m_content, *result->GetProductCategories(), QVariant(), QString());
    // The parameter is the switch in OverallMap: 0 takes all products, 1 in the next call only the
    // non-universal ones.
    if (request.ProductCategoryManufacturers)
        result->SetProductCategoryManufacturers(ManufacturerMap(m_content, OverallMap, {0}));
    if (request.ProductCategoryNonUniversalManufacturers)
        result->SetProductCategoryNonUniversalManufacturers(ManufacturerMap(m_content, OverallMap, {1}));
    // Handed over last, so an exception in one of the queries leaves Structures as it was.
    Structures = std::move(result);
}

// Empty before the first request and also after one with no flags set; StructureRequestCount tells
// the two cases apart.
QString TVehicleService::LastStructureRequest() const
{
    QMutexLocker hook(&m_hookLock);
    return m_lastStructureRequest;
}

int TVehicleService::StructureRequestCount() const
{
    QMutexLocker hook(&m_hookLock);
    return m_structureRequests;
}

// --- Values ------------------------------------------------------------

void TVehicleService::GetVehicleValues14(const QString &SessionId, kxVehicleRequest9 *Request,
                                         std::unique_ptr<kxVehicleResult12> &Values)
{
    // The user is kept because the right to see local values is tested further down.
    const TSampleUser user = m_accounts.CheckSession(SessionId);
    // Comes after the session check, so a bad session is reported as such even while this fault is
    // switched on.
    if (m_valuesFault)
        throw EROException(QStringLiteral("The vehicle values are not available at the moment"));
    // Local values belong to this company, which comes from the account service and not from the
    // request.
    const qint32 company = m_accounts.Company().CompanyId;
    kxVehicleRequest9 none;
    kxVehicleRequest9 &request = Request ? *Request : none;
    const qint32 vehicleId = request.VehicleId;
    QMutexLocker lock(&m_content.Lock());
    auto result = std::make_unique<kxVehicleResult12>();

    // For an unknown vehicle the callback does not run, so the details are not filled and no error
    // is raised.
    if (request.VehicleDetails)
        m_content.Select(VehicleSelect, {vehicleId},
                         [&](const TSampleRow &row) { FillVehicle(*result->GetVehicleDetails(), row); });

    // Values of every attribute, or of the ones the request names.
    std::vector<qint32> asked;
    // Null entries are skipped. Duplicates do no harm, since the list is only searched for
    // membership.
    for (int i = 0; i < request.GetAttributeIds()->Count(); ++i) {
        if (const kxAttributeValue *value = request.GetAttributeIds()->GetItems(i))
            asked.push_back(value->AttributeID);
    }
    // AllAttributes overrides the list. Without it an empty list wants nothing, so the value lists
    // come back empty even though their flags are set.
    const auto wanted = [&](qint32 attributeId) {
        return request.AllAttributes || std::find(asked.begin(), asked.end(), attributeId) != asked.end();
    };
    // Shared by the three kinds of values, so that the attribute filter applies to them alike. The
    // SQL must return the attribute id in column 0 and the value in column 1.
    const auto values = [&](kxAttributeValueArray &target, const char *sql, std::initializer_list<QVariant> params) {
        m_content.Select(sql, params, [&](const TSampleRow &row) {
            if (!wanted(row.Int(0)))
                return;
            auto value = std::make_unique<kxAttributeValue>();
            value->AttributeID = row.Int(0);
            value->Value = row.Text(1);
            target.Add(std::move(value));
        });
    };
    if (request.AttributeValues)
        values(*result->GetAttributeValues(),
               "SELECT attribute_id, value FROM attribute_values WHERE vehicle_id = ?1 ORDER BY attribute_id",
               {vehicleId});
    // A user without the right gets no local values and no error, in contrast to
    // SetLocalAttributeValue, which throws.
    if (request.LocalValues && user.CanLocal)
        values(*result->GetLocalValues(),
               "SELECT attribute_id, value FROM local_values WHERE company_id = ?1 AND vehicle_id = ?2"
               " ORDER BY attribute_id",
               {company, vehicleId});
    // Finds the other companies with local values for this vehicle, then reads each one's values
    // with a query of its own. The session's own company is excluded, as its values go into
    // LocalValues.
    if (request.OtherCompaniesValues) {
        m_content.Select("SELECT DISTINCT c.company_id, c.name FROM local_values l JOIN companies c"
                         " ON c.company_id = l.company_id WHERE l.vehicle_id = ?1 AND l.company_id <> ?2"
                         " ORDER BY c.company_id",
                         {vehicleId, company}, [&](const TSampleRow &row) {
                             auto other = std::make_unique<kxCompanyValues>();
                             other->CompanyId = row.Int(0);
                             other->Company = row.Text(1);
                             // The attribute filter applies here too, so a company whose values
                             // are all filtered out still appears, with an empty list.
                             values(*other->GetValues(),
                                    "SELECT attribute_id, value FROM local_values WHERE company_id = ?1"
                                    " AND vehicle_id = ?2 ORDER BY attribute_id",
                                    {other->CompanyId, vehicleId});
                             result->GetOtherCompaniesValues()->Add(std::move(other));
                         });
    }
    // Only published documents are returned, in the order of their ids.
    if (request.Documents) {
        m_content.Select((std::string(DocumentColumns) +
                          " JOIN document_vehicles v ON v.document_id = d.document_id"
                          " WHERE v.vehicle_id = ?1 AND d.publish = 1 ORDER BY d.document_id")
                             .c_str(),
                         {vehicleId}, [&](const TSampleRow &row) {
                             std::unique_ptr<kxDocument6> document = Document(row);
                             // DocumentVehicles brings in the vehicles of each document, which are
                             // all that it is tied to and not just the requested one.
                             AddDocumentExtras(m_content, *document, request.DocumentVehicles,
                                               request.DocumentAppServices);
                             result->GetDocuments()->Add(std::move(document));
                         });
    }
    // The vehicle's products: the ones made for it, and with UniversalProducts
    // the universal ones listed for it (the sample data has no sized ones).
    if (request.Products || request.UniversalProducts) {
        // The two flags are bound as parameters, so one query serves each combination. With only
        // Products set, ?2 is 1 and ?3 is 0, and just the rows with universal = 0 pass; with both
        // set, every product listed for the vehicle does.
        m_content.Select((std::string(ProductSelect) + " JOIN product_vehicles v ON v.product_id = p.product_id"
                                                       " WHERE v.vehicle_id = ?1 AND ((p.universal = 0 AND ?2)"
                                                       " OR (p.universal = 1 AND ?3)) ORDER BY p.product_id")
                             .c_str(),
                         {vehicleId, bool(request.Products), bool(request.UniversalProducts)},
                         [&](const TSampleRow &row) {
                             // The type created here decides which of the optional fields
                             // FillProduct can set.
                             auto product = std::make_unique<kxProduct6>();
                             FillProduct(m_content, *product, row);
                             result->GetProducts()->Add(std::move(product));
                         });
    }
    if (request.ForumTopics)
        FillVehicleTopics(m_content, *result->GetForumTopics(), vehicleId);
    // For queries with the vehicle as their only parameter and an id in column 0.
    const auto ids = [&](kxIntegerArray &target, const char *sql) {
        m_content.Select(sql, {vehicleId}, [&](const TSampleRow &row) { target.Add(row.Int(0)); });
    };
    if (request.ProductCategoryIds)
        ids(*result->GetProductCategoryIds(),
            "SELECT DISTINCT p.category_id FROM catalog_products p JOIN product_vehicles v"
            " ON v.product_id = p.product_id WHERE v.vehicle_id = ?1 ORDER BY p.category_id");
    // Unlike the document list above, this does not test the publish state, so a category can be
    // named here on account of an unpublished document.
    if (request.DocumentCategoryIds)
        ids(*result->GetDocumentCategoryIds(),
            "SELECT DISTINCT d.category_id FROM documents d JOIN document_vehicles v ON v.document_id = d.document_id"
            " WHERE v.vehicle_id = ?1 ORDER BY d.category_id");
    // An attribute is placed either directly in a category or in a group, and coalesce takes
    // whichever category applies: a place with no category but in group 8 of category 3 yields 3.
    // The LEFT JOIN keeps the places that have no group. Only shared values count, not local ones.
    if (request.AttributeCategoryIds)
        ids(*result->GetAttributeCategoryIds(),
            "SELECT DISTINCT coalesce(p.category_id, g.category_id) AS c FROM attribute_values v"
            " JOIN attribute_places p ON p.attribute_id = v.attribute_id"
            " LEFT JOIN attribute_groups g ON g.group_id = p.group_id WHERE v.vehicle_id = ?1 ORDER BY c");
    // The second parameter is the switch in VehicleMap: 0 here for all of the vehicle's products,
    // 1 below for the non-universal ones.
    if (request.ProductCategoryManufacturers)
        result->SetProductCategoryManufacturers(ManufacturerMap(m_content, VehicleMap, {vehicleId, 0}));
    if (request.ProductCategoryNonUniversalManufacturers)
        result->SetProductCategoryNonUniversalManufacturers(ManufacturerMap(m_content, VehicleMap, {vehicleId, 1}));
    // Assigned only once every requested part is complete; a caller does not see a half-filled
    // result.
    Values = std::move(result);
}

// Select returns the number of rows, so 0 means an unknown id; the answer is then false and
// Vehicle stays untouched. The object is a plain kxVehicle, so the steering and default trim flags
// that FillVehicle sets on the later types are left out.
bool TVehicleService::GetVehicle(const QString &SessionID, qint32 VehicleID, std::unique_ptr<kxVehicle> &Vehicle)
{
    m_accounts.CheckSession(SessionID);
    auto vehicle = std::make_unique<kxVehicle>();
    if (m_content.Select(VehicleSelect, {VehicleID}, [&](const TSampleRow &row) { FillVehicle(*vehicle, row); }) == 0)
        return false;
    Vehicle = std::move(vehicle);
    return true;
}

// Translates a company's own vehicle number into a vehicle id. Blanks around the number are
// ignored, and a number that is not known is reported as -1, not as an error.
void TVehicleService::GetCompanyVehicleId(const QString &SessionId, qint32 CompanyId, const QString &CorrelatedId,
                                          qint32 &VehicleId)
{
    m_accounts.CheckSession(SessionId);
    // Like the company record: only the session's own company answers.
    if (CompanyId != m_accounts.Company().CompanyId)
        throw kxInsufficientPrivileges(QStringLiteral("Access to company %1 is denied").arg(CompanyId));
    // Set before the query, because the callback does not run when nothing is found.
    VehicleId = -1;
    m_content.Select("SELECT vehicle_id FROM company_vehicles WHERE company_id = ?1 AND number = ?2",
                     {CompanyId, CorrelatedId.trimmed()}, [&](const TSampleRow &row) { VehicleId = row.Int(0); });
}

// Answers both questions with one row, which is there even if neither id exists. The two writing
// methods call it with the content lock held, so what it found still applies when they write.
bool TVehicleService::VehicleAndAttributeExist(qint32 vehicleId, qint32 attributeId) const
{
    bool exists = false;
    m_content.Select("SELECT EXISTS (SELECT 1 FROM vehicles WHERE vehicle_id = ?1)"
                     " AND EXISTS (SELECT 1 FROM attributes WHERE attribute_id = ?2)",
                     {vehicleId, attributeId}, [&](const TSampleRow &row) { exists = row.Bool(0); });
    return exists;
}

// Has three outcomes: an exception if the user may not edit, false if writes are refused or one of
// the ids is unknown, and true once the value is stored. An empty value is stored like any other,
// whereas SetLocalAttributeValue takes it as a deletion.
bool TVehicleService::SetAttributeValue(const QString &SessionID, qint32 VehicleID, qint32 AttributeID,
                                        const QString &Value)
{
    const TSampleUser user = m_accounts.CheckSession(SessionID);
    if (!user.CanEdit)
        throw kxInsufficientPrivileges(QStringLiteral("User %1 may not edit shared values").arg(user.Username));
    // Spans the check and the write, so that another writer taking this lock cannot come between
    // them.
    QMutexLocker lock(&m_content.Lock());
    if (m_refuseValueWrites || !VehicleAndAttributeExist(VehicleID, AttributeID))
        return false;
    // Inserts the value or replaces the present one in a single statement. SQLite accepts the ON
    // CONFLICT clause only if the table has a unique key on exactly these two columns.
    m_content.Execute("INSERT INTO attribute_values (vehicle_id, attribute_id, value) VALUES (?1, ?2, ?3)"
                      " ON CONFLICT (vehicle_id, attribute_id) DO UPDATE SET value = excluded.value",
                      {VehicleID, AttributeID, Value});
    return true;
}

// Stores a value that holds only for the session's company and leaves the shared one alone. It
// needs the right to local values, not the right to edit shared ones.
bool TVehicleService::SetLocalAttributeValue(const QString &SessionID, qint32 VehicleID, qint32 AttributeID,
                                             const QString &Value)
{
    const TSampleUser user = m_accounts.CheckSession(SessionID);
    if (!user.CanLocal)
        throw kxInsufficientPrivileges(QStringLiteral("User %1 may not keep local values").arg(user.Username));
    const qint32 company = m_accounts.Company().CompanyId;
    QMutexLocker lock(&m_content.Lock());
    // Applies to deletions as well: an unknown vehicle or attribute gives false even when Value is
    // empty.
    if (m_refuseValueWrites || !VehicleAndAttributeExist(VehicleID, AttributeID))
        return false;
    // An empty local value removes the company's override.
    if (Value.isEmpty())
        m_content.Execute("DELETE FROM local_values WHERE company_id = ?1 AND vehicle_id = ?2 AND attribute_id = ?3",
                          {company, VehicleID, AttributeID});
    else
        m_content.Execute("INSERT INTO local_values (company_id, vehicle_id, attribute_id, value)"
                          " VALUES (?1, ?2, ?3, ?4) ON CONFLICT (company_id, vehicle_id, attribute_id)"
                          " DO UPDATE SET value = excluded.value",
                          {company, VehicleID, AttributeID, Value});
    // Also the answer when there was no override to delete, so clearing a value twice succeeds
    // both times.
    return true;
}

// Collects seven counts in one statement, which yields a single row. Dates are compared as ISO
// text, where alphabetical order is date order; SQLite takes "now" in UTC, so on 2024-05-31 the
// period starts with 2024-03-02.
bool TVehicleService::GetUpdatedDataCounts(const QString &SessionID, std::unique_ptr<kxDataCounts> &DataCounts)
{
    m_accounts.CheckSession(SessionID);
    auto counts = std::make_unique<kxDataCounts>();
    // Over the last 90 days.
    m_content.Select(
        "SELECT (SELECT count(*) FROM vehicles),"
        " (SELECT count(*) FROM vehicles WHERE create_date >= date('now', '-90 days')),"
        " (SELECT count(*) FROM vehicles WHERE update_date >= date('now', '-90 days')),"
        " (SELECT count(*) FROM documents WHERE create_date >= date('now', '-90 days')),"
        " (SELECT count(DISTINCT v.document_id) FROM document_vehicles v JOIN documents d"
        "   ON d.document_id = v.document_id WHERE d.update_date >= date('now', '-90 days')),"
        " (SELECT count(*) FROM catalog_products WHERE create_date >= date('now', '-90 days')),"
        " (SELECT count(DISTINCT v.product_id) FROM product_vehicles v JOIN catalog_products p"
        "   ON p.product_id = v.product_id WHERE p.update_date >= date('now', '-90 days'))",
        {}, [&](const TSampleRow &row) {
            // The order follows the subqueries above. The two Associated counts cover documents
            // and products that are tied to a vehicle and were updated in the period; DISTINCT
            // counts a document used by five vehicles once.
            counts->VehicleCount = row.Int(0);
            counts->CreatedVehicleCount = row.Int(1);
            counts->UpdatedVehicleCount = row.Int(2);
            counts->CreatedDocumentCount = row.Int(3);
            counts->AssociatedDocumentCount = row.Int(4);
            counts->CreatedProductCount = row.Int(5);
            counts->AssociatedProductCount = row.Int(6);
        });
    DataCounts = std::move(counts);
    return true;
}

// --- Documents -------------------------------------------------------------

void TDocumentService::GetDocuments5(const QString &SessionId, qint32 CategoryId, kxDocumentRequest *Request,
                                     std::unique_ptr<kxDocument6Array> &Documents)
{
    m_accounts.CheckSession(SessionId);
    QMutexLocker lock(&m_content.Lock());
    auto documents = std::make_unique<kxDocument6Array>();
    // Takes only documents placed directly in the category; the ones in categories below it need a
    // call of their own. The id in the ordering keeps documents of the same name in a stable
    // order.
    m_content.Select((std::string(DocumentColumns) + " WHERE d.category_id = ?1 AND d.publish = 1"
                                                     " ORDER BY d.name, d.document_id")
                         .c_str(),
                     {CategoryId}, [&](const TSampleRow &row) {
                         std::unique_ptr<kxDocument6> document = Document(row);
                         // Request may be null, which asks for no extras.
                         AddDocumentExtras(m_content, *document, Request && Request->Vehicles,
                                           Request && Request->AppServices);
                         documents->Add(std::move(document));
                     });
    Documents = std::move(documents);
}

// Reads every published document and filters the rows in code, so the cost grows with the number
// of documents and not with the number of hits. Results keep the order by name.
void TDocumentService::SearchAllDocuments5(const QString &SessionId, kxStringArray *Terms,
                                           kxDocumentRequest *Request, std::unique_ptr<kxDocument6Array> &Documents)
{
    m_accounts.CheckSession(SessionId);
    QStringList terms;
    // The condition also covers a missing term list. Terms are trimmed, and blank ones are
    // dropped, since an empty term would be found in every name.
    for (int i = 0; Terms && i < Terms->Count(); ++i) {
        if (!Terms->GetItems(i).trimmed().isEmpty())
            terms << Terms->GetItems(i).trimmed();
    }
    QMutexLocker lock(&m_content.Lock());
    auto documents = std::make_unique<kxDocument6Array>();
    // Every term is found, without regard to case, in the name or the file name.
    m_content.Select((std::string(DocumentColumns) + " WHERE d.publish = 1 ORDER BY d.name, d.document_id").c_str(),
                     {}, [&](const TSampleRow &row) {
                         // No usable term means no result. Without this test the loop below would
                         // find nothing to reject and every published document would be listed.
                         if (terms.isEmpty())
                             return;
                         const QString name = row.Text(3), file = row.Text(4);
                         // The terms may match in different fields: "wire" and "pdf" together find
                         // the document "Wire colours" with the file "a1.pdf". Qt's comparison
                         // also folds letters outside ASCII, which SQLite's own LIKE does not by
                         // default.
                         for (const QString &term : terms) {
                             // The return leaves only the callback for this row; the search goes
                             // on with the next document.
                             if (!name.contains(term, Qt::CaseInsensitive) && !file.contains(term, Qt::CaseInsensitive))
                                 return;
                         }
                         // Built only after all terms have matched, so rejected rows cost no extra
                         // queries.
                         std::unique_ptr<kxDocument6> document = Document(row);
                         AddDocumentExtras(m_content, *document, Request && Request->Vehicles,
                                           Request && Request->AppServices);
                         documents->Add(std::move(document));
                     });
    Documents = std::move(documents);
}

// Returns the file itself, not its description. An unpublished document is treated like an unknown
// id: false, with Document left untouched.
bool TDocumentService::GetDocumentById(const QString &SessionId, qint32 DocumentId,
                                       std::unique_ptr<TROBinaryMemoryStream> &Document)
{
    m_accounts.CheckSession(SessionId);
    // Optional, so that a document with an empty file is told apart from one that was not found.
    std::optional<QByteArray> bytes;
    m_content.Select("SELECT file_name, generated FROM documents WHERE document_id = ?1 AND publish = 1",
                     {DocumentId},
                     [&](const TSampleRow &row) { bytes = SampleDocumentBytes(row.Text(0), row.Bool(1)); });
    if (!bytes)
        return false;
    Document = std::make_unique<TROBinaryMemoryStream>(*bytes);
    return true;
}

// --- The services of the process -------------------------------------------

QByteArray SampleDocumentBytes(const QString &fileName, bool generated)
{
    // Ordinary files come from the fixtures under "files/". The callers in this code pass the name
    // as it is stored in the documents table, not as a client wrote it.
    if (!generated)
        return SampleFixture(QStringLiteral("files/") + fileName).toByteArray();
    // A large document made from fixed bytes, the same every time: one page
    // that says what it is, behind comment lines that bring it to its size.
    static const QByteArray large = [] {
        const QByteArray head("%PDF-1.4\n% KORV sample document of 2 MiB, made by the test services\n");
        const QByteArray line("% 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
        const QByteArray text("BT /F1 24 Tf 72 720 Td (KORV sample document) Tj ET");
        // An object's number is its index plus one, and the references inside the texts depend on
        // that: the catalog must stay first, the page tree second, the page third, its content
        // fourth and the font fifth.
        const QByteArray objects[] = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
            "/Resources << /Font << /F1 5 0 R >> >> >>",
            "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        };
        // The objects and their cross-reference table, placed at an offset.
        const auto tail = [&](qsizetype start) {
            // start is the position in the finished document at which this part will be placed.
            // The offsets are absolute, so the result is valid only when appended at exactly that
            // position.
            QByteArray body;
            // The table has one entry more than there are objects, six for the five here, because
            // entry 0 is the fixed head of the free list.
            QByteArray table = "xref\n0 " + QByteArray::number(std::size(objects) + 1) + "\n0000000000 65535 f \n";
            for (size_t i = 0; i < std::size(objects); ++i) {
                // Has to run before the object is appended, while the body's size is still the
                // offset at which the object begins. The padding to ten digits also keeps the
                // entry's length the same for any offset.
                table += QByteArray::number(start + body.size()).rightJustified(10, '0') + " 00000 n \n";
                body += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
            }
            // The table follows the body, so the last number, start plus the body's size, is the
            // place where "xref" begins.
            return body + table + "trailer\n<< /Size " + QByteArray::number(std::size(objects) + 1) +
                   " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(start + body.size()) + "\n%%EOF\n";
        };
        // The tail's length does not change with offsets of the same width.
        const qsizetype start = GeneratedDocumentSize - tail(GeneratedDocumentSize).size();
        // Builds the document from front to back: the head, as many whole comment lines as fit
        // before start, a filling of newlines and then the tail.
        QByteArray bytes = head;
        while (bytes.size() + line.size() <= start)
            bytes.append(line);
        // Closes the gap that is too short for another line. A line has 67 bytes, so the gap is
        // between 0 and 66. The tail then begins exactly at start, as its offsets assume, and the
        // total comes to GeneratedDocumentSize.
        bytes.append(QByteArray(start - bytes.size(), '\n'));
        bytes.append(tail(start));
        return bytes;
    }();
    // Built once per process; QByteArray shares its data between copies, so returning it by value
    // does not duplicate the large block.
    return large;
}

// Both services receive a reference to the database that m_content points to. Members are
// initialised in the order of their declaration, so m_content has to be declared before the two
// services. The accounts must outlive this object.
TContentServices::TContentServices(TSampleAccounts &accounts)
    : m_content(LoadSampleContent()), m_vehicles(accounts, *m_content), m_documents(accounts, *m_content)
{
}

// Resets the existing database object and does not replace it, because both services hold
// references to that object.
void TContentServices::Reload()
{
    m_content->Reset(SampleContentScripts());
}

// Finds a file by kind and name for the host to serve. No session is checked here. The bytes are
// loaded under the name stored in the table, so the caller's text serves only for the comparison.
std::optional<QByteArray> TContentServices::File(kxDocumentType kind, const QString &fileName) const
{
    // Turned away before the query; for the caller this looks the same as a file that does not
    // exist.
    if (!IsSafePathComponent(fileName))
        return std::nullopt;
    std::optional<QByteArray> bytes;
    // A request for a vehicle document also accepts published documents of the other kinds; for
    // those kinds only the exact one matches. Rows of the requested kind sort first, so if a
    // product document and a vehicle document share a name, the vehicle document wins. The exact
    // kind is found whether published or not. NOCASE lets "PLAN.PDF" find "plan.pdf".
    m_content->Select("SELECT file_name, generated FROM documents WHERE (kind = ?1 OR (?1 = ?3 AND publish = 1)) "
                      "AND file_name = ?2 "
                      "COLLATE NOCASE ORDER BY kind = ?1 DESC LIMIT 1",
                      {int(kind), fileName, int(dtVehicleDocument)},
                      [&](const TSampleRow &row) { bytes = SampleDocumentBytes(row.Text(0), row.Bool(1)); });
    return bytes;
}

namespace {
// Refers to the static object in RegisterContentServices and does not own it.
TContentServices *g_contentServices = nullptr;
}

// Creates the services on the first call and loads the sample content with them. Later calls
// register the same objects with another server, and their accounts argument is then ignored. The
// invokers refer to services inside the static object, which therefore has to stay in place while
// a server uses them.
TContentServices &RegisterContentServices(TROServer &server, TSampleAccounts &accounts)
{
    static TContentServices services(accounts);
    g_contentServices = &services;
    kxVehicles_Intf_Initialize();
    kxDocuments_Intf_Initialize();
    server.RegisterService(std::make_unique<TkxVehicleServices_Invoker>(services.Vehicles()));
    server.RegisterService(std::make_unique<TkxDocumentServices_Invoker>(services.Documents()));
    return services;
}

// Null until RegisterContentServices has run, so callers must test the result. The pointer is read
// without a lock, so registration should be finished before other threads ask for it.
TContentServices *ContentServices()
{
    return g_contentServices;
}

} // namespace korv::testsvc
