/*
 * Keeps the browser's models and moves vehicle data from the web service into them. ShowVehicle
 * drives the main path: it loads the category trees from cached files or the server, clears the
 * marks of the previous vehicle, merges the new vehicle's values into the trees, and then
 * announces the vehicle and records it in the history. The models are created on first use by
 * their getters and shared by the methods here. Two flags, m_structuresLoaded and m_valuesLoaded,
 * are set only at the end of a load, so a load that throws is repeated next time. Messages to the
 * user go through m_prompts, which may be null.
 */
#include "uBrowserState.h"

#include "Exception.h"
#include "FileCRC32.h"
#include "Registry.h"
#include "WindowsFacts.h"
#include "XObjects.h"
#include "XmlDocument.h"
#include "dmDataAbstract.h"
#include "kxApplicationContext.h"
#include "kxAttributeStructure.h"
#include "kxDocumentStructure.h"
#include "kxDocuments_Intf.h"
#include "kxForumStructure.h"
#include "kxForums_Intf.h"
#include "kxMessageDispatcher.h"
#include "kxProductStructure.h"
#include "kxProducts_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "kxVehicleFavorites.h"
#include "kxVehicles_Intf.h"
#include "qelHistory.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uDataFolders.h"
#include "uSessionModel.h"
#include "uSettingKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMetaProperty>

// --- Structures and vehicle values -------------------------------------------

namespace korv {
namespace {

// The factory's prompts, given by the browser's widgets.
IBrowserStatePrompts *g_prompts = nullptr;

// One row of the conversion table: a server figure times the factor gives the metric figure, so 10
// inches become 10 * 25.4 = 254 mm.
struct TMeasureUnit {
    int attributeTypeId;
    double factor; // the server's unit in the metric one
    const char *suffix;
    const char *metricSuffix;
};

// Inches to millimetres, feet to decimetres, pounds to kilograms.
const TMeasureUnit MeasureUnits[] = {
    {InchesAttributeTypeId, 25.4, "inches", "mm"},
    {FeetAttributeTypeId, 3.048, "feet", "dm"},
    {PoundsAttributeTypeId, 0.45359237, "pounds", "kg"},
};

// Null means the attribute type carries no measure, and ApplyMeasureUnits then leaves the value as
// it came.
const TMeasureUnit *FindMeasureUnit(int attributeTypeId)
{
    for (const TMeasureUnit &unit : MeasureUnits) {
        if (unit.attributeTypeId == attributeTypeId)
            return &unit;
    }
    return nullptr;
}

QString StructureFile(const QString &name)
{
    return StructureFolder() + name + QStringLiteral(".xml");
}

QString CrcText(quint32 crc)
{
    // Padded to eight digits, so a checksum of 0x1A2B is stored as "00001A2B".
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

// Empties every list of the object, so that reading a file in which a list
// has no element (it was empty when written) leaves that list empty, as a
// fresh load would.
void ClearLists(TXObject *object)
{
    // A list is emptied as a whole, so there is no need to go down into its items.
    if (auto *list = qobject_cast<TXList *>(object)) {
        list->Clear();
        return;
    }
    const QMetaObject *meta = object->metaObject();
    // Starting after QObject's own properties leaves out objectName and looks only at what the
    // derived classes declare.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Only read-only object pointers are followed; plain values and pointers that can be set
        // are passed over.
        if (!(property.metaType().flags() & QMetaType::PointerToQObject) || property.isWritable())
            continue;
        if (auto *nested = qobject_cast<TXObject *>(property.read(object).value<QObject *>()))
            ClearLists(nested);
    }
}

// Whether the category or one below it has the server's flag set.
template <class Category>
bool FlagSetBelow(const Category *category, bool Category::*flag)
{
    // The flag comes as a pointer to member, so one walk serves both HasDocuments and HasProducts.
    // It stops at the first category that has it.
    if (category->*flag)
        return true;
    const auto *children = category->Categories();
    for (int i = 0; i < children->GetCount(); ++i) {
        if (FlagSetBelow(children->Items(i), flag))
            return true;
    }
    return false;
}

// Deletes the categories without the flag anywhere in their subtree, each
// level from its last category to its first.
template <class List, class Category>
void PruneCategories(List *list, bool Category::*flag)
{
    // Deleting shifts the later items down, so counting backwards keeps the indexes still to be
    // visited valid.
    for (int i = list->GetCount() - 1; i >= 0; --i) {
        Category *category = list->Items(i);
        // A category without the flag stays when one below it has the flag, since it is the path
        // to that one; its other branches are still pruned.
        if (FlagSetBelow(category, flag))
            PruneCategories(category->Categories(), flag);
        else
            list->Delete(i);
    }
}

} // namespace

void RegisterBrowserState(IBrowserStatePrompts *prompts)
{
    g_prompts = prompts;
    // The factory reads g_prompts when it runs, not when it is registered. The pointer is not
    // owned, so the prompts must outlive the states that use them.
    SetVehicleStateFactory([](TkxApplicationContext &context, TkxManufacturerList &manufacturers) {
        auto state = std::make_unique<TBrowserState>(context, manufacturers);
        state->SetPrompts(g_prompts);
        return std::unique_ptr<IVehicleState>(std::move(state));
    });
}

TBrowserState *BrowserState(TkxApplicationContext *context)
{
    // Null both without a context and when the context holds a vehicle state of another class.
    return context ? qobject_cast<TBrowserState *>(context->GetVehicleState()) : nullptr;
}

TBrowserState *BrowserState()
{
    return BrowserState(ApplicationContext());
}

TBrowserState::TBrowserState(TkxApplicationContext &context, TkxManufacturerList &manufacturers)
    : m_context(context), m_manufacturers(manufacturers)
{
}

TBrowserState::~TBrowserState()
{
    // The models in the order they were always freed.
    m_recentVehicles.clear();
    m_documentCategories.reset();
    m_productCategories.reset();
    m_attributeStructure.reset();
    m_forumStructure.reset();
    m_topicSearchResults.reset();
    m_vehicleFavorites.reset();
    m_vehicleProducts.Clear();
    m_currentVehicle.reset();
    m_selectedVehicle.reset();
    m_categoryManufacturers.reset();
    m_vehicleCategoryManufacturers.reset();
    m_categoryNonUniversalManufacturers.reset();
    m_vehicleCategoryNonUniversalManufacturers.reset();
}

TkxSessionManager *TBrowserState::GetSessionManager() const
{
    return m_context.GetSessionManager();
}

TqelSettings *TBrowserState::GetSettings() const
{
    return m_context.GetSettings();
}

TqelSettings *TBrowserState::GetRankSettings() const
{
    return m_context.GetRankSettings();
}

TqelHistory *TBrowserState::GetHistory() const
{
    return m_context.GetHistory();
}

TkxMessageDispatcher *TBrowserState::GetMessageDispatcher() const
{
    return m_context.GetMessageDispatcher();
}

TkxAttributeStructure *TBrowserState::GetAttributeStructure()
{
    if (!m_attributeStructure) {
        m_attributeStructure = std::make_unique<TkxAttributeStructure>();
        m_attributeStructure->SetSessionManager(GetSessionManager());
        // The tree starts with one root category, because LoadStructures hangs the server's
        // categories below Items(0).
        m_attributeStructure->Categories()->Add()->Category = QStringLiteral("Vehicle Information");
    }
    return m_attributeStructure.get();
}

TkxDocumentCategoryList *TBrowserState::GetDocumentCategories()
{
    if (!m_documentCategories) {
        m_documentCategories = std::make_unique<TkxDocumentCategoryList>();
        m_documentCategories->SetSessionManager(GetSessionManager());
        m_documentCategories->Add()->SetCategory(QStringLiteral("Documents"));
    }
    return m_documentCategories.get();
}

TkxProductCategoryList *TBrowserState::GetProductCategories()
{
    if (!m_productCategories) {
        m_productCategories = std::make_unique<TkxProductCategoryList>();
        m_productCategories->SetSessionManager(GetSessionManager());
        m_productCategories->Add()->SetCategory(QStringLiteral("Products"));
    }
    return m_productCategories.get();
}

TkxVehicleFavoriteList *TBrowserState::GetVehicleFavorites()
{
    if (!m_vehicleFavorites) {
        auto favorites = std::make_unique<TkxVehicleFavoriteList>();
        favorites->SetRootKey(HKEY_CURRENT_USER);
        favorites->SetKeyPath(QString::fromUtf16(ProgramKey) + QStringLiteral("Favorites\\"));
        favorites->Load();
        // Stored only after Load has returned: if reading the registry throws, the member stays
        // empty and the next call starts afresh.
        m_vehicleFavorites = std::move(favorites);
    }
    return m_vehicleFavorites.get();
}

TkxForumStructure *TBrowserState::GetForumStructure()
{
    return SessionModel(m_forumStructure, GetSessionManager());
}

TkxTopicSearchResults *TBrowserState::GetTopicSearchResults()
{
    return SessionModel(m_topicSearchResults, GetSessionManager());
}

kxVehicle2 *TBrowserState::GetCurrentVehicle()
{
    if (!m_currentVehicle) {
        m_currentVehicle = std::make_unique<kxVehicle2>();
        // An id of -1 stands for no vehicle, so callers get an object they can read before
        // anything has been loaded.
        m_currentVehicle->VehicleID = -1;
    }
    return m_currentVehicle.get();
}

kxVehicle2 *TBrowserState::GetSelectedVehicle()
{
    if (!m_selectedVehicle) {
        m_selectedVehicle = std::make_unique<kxVehicle2>();
        m_selectedVehicle->VehicleID = -1;
    }
    return m_selectedVehicle.get();
}

namespace {

// Creates the map on first use, so the four getters below return an object even before the server
// has answered.
kxIntegerIntegerArrayArray *MapOf(std::unique_ptr<kxIntegerIntegerArrayArray> &map)
{
    if (!map)
        map = std::make_unique<kxIntegerIntegerArrayArray>();
    return map.get();
}

} // namespace

kxIntegerIntegerArrayArray *TBrowserState::GetCategoryManufacturers()
{
    return MapOf(m_categoryManufacturers);
}

kxIntegerIntegerArrayArray *TBrowserState::GetCategoryNonUniversalManufacturers()
{
    return MapOf(m_categoryNonUniversalManufacturers);
}

kxIntegerIntegerArrayArray *TBrowserState::GetVehicleCategoryManufacturers()
{
    return MapOf(m_vehicleCategoryManufacturers);
}

kxIntegerIntegerArrayArray *TBrowserState::GetVehicleCategoryNonUniversalManufacturers()
{
    return MapOf(m_vehicleCategoryNonUniversalManufacturers);
}

// Fills the object from its cached file. False tells the caller to fetch from the server; errors
// while reading are turned into false as well and do not leave this method. A file whose root has
// no child leaves the object untouched and still counts as read.
bool TBrowserState::LoadCachedStructure(TXObject *object, const QString &name)
{
    if (WindowsFacts().MsxmlLibraries() == 0)
        return false;
    try {
        const QString file = StructureFile(name);
        if (!QFileInfo::exists(file))
            return false;
        const QString stored = GetSettings()->GetString(name + QStringLiteral("Crc"), QString());
        // A file that was changed or only partly written no longer matches the stored checksum and
        // is refused before it is parsed.
        if (CrcText(FileCRC32(file)).compare(stored, Qt::CaseInsensitive) != 0)
            return false;
        TXmlDocument document;
        document.LoadFromFile(file);
        if (TXmlElement *root = document.Root(); root && root->FirstChild()) {
            // The lists are emptied only once there is a node to read. If the reading then fails,
            // the old content is already gone, which is why LoadStructures checks for a missing
            // root afterwards.
            ClearLists(object);
            object->LoadFromNode(root->FirstChild());
        }
        return true;
    } catch (const std::exception &error) {
        qWarning("korv: the cached structure %s was not read: %s", qUtf8Printable(name), error.what());
        if (m_prompts)
            m_prompts->CachedStructureError(
                QStringLiteral("There was an error loading the cached %1 structure from file.")
                    .arg(u'\'' + name + u'\''));
        return false;
    }
}

void TBrowserState::SaveCachedStructure(TXObject *object, const QString &name)
{
    if (WindowsFacts().MsxmlLibraries() == 0)
        return;
    const QString file = StructureFile(name);
    // The folder has to exist before the document can be saved into it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    TXmlDocument document;
    TXmlElement *element = nullptr;
    object->SaveToNode(document.CreateRoot(name), element);
    document.SaveToFile(file);
    // The checksum after the file: a crash between the two leaves a file
    // that no longer matches, which is fetched again.
    GetSettings()->SetString(name + QStringLiteral("Crc"), CrcText(FileCRC32(file)));
}

// The date the login reported for a structure. Names other than the attribute and document ones
// get the product date.
double TBrowserState::ServerStructureDate(const QString &name)
{
    kxLoginResult19 *login = GetSessionManager()->LoginResult();
    // Without a login result the date is 0, which no stored date of zero or more falls behind, so
    // the file then passes the date test.
    if (!login)
        return 0;
    const auto *dates = static_cast<kxStructureDates3 *>(login->GetStructureDates());
    if (name == QStringView(AttributeStructureName))
        return dates->Attributes;
    if (name == QStringView(DocumentStructureName))
        return dates->Documents;
    return dates->Products;
}

// Uses the cached file only if the server has nothing newer. With no date stored the default of 0
// applies, so a positive server date leads to a fetch without the file being opened.
bool TBrowserState::LoadStructureCache(TXObject *object, const QString &name)
{
    // An equal date counts as current.
    if (ServerStructureDate(name) > GetSettings()->GetFloat(name + QStringLiteral("Date"), 0))
        return false;
    return LoadCachedStructure(object, name);
}

void TBrowserState::SaveStructureCache(TXObject *object, const QString &name)
{
    SaveCachedStructure(object, name);
    // The date is written last and under the same condition as the file. If saving throws, the old
    // date stays and the structure is not taken for current.
    if (WindowsFacts().MsxmlLibraries() != 0)
        GetSettings()->SetFloat(name + QStringLiteral("Date"), ServerStructureDate(name));
}

// Loads the three category trees and the manufacturer maps once. Each tree is tried from its cache
// first, and one request then asks the server for whatever is missing.
void TBrowserState::LoadStructures()
{
    if (m_structuresLoaded)
        return;
    BusyCursorScope busy;
    // The call logs in first when needed: the login brings the dates that
    // decide whether the files are current.
    TkxServiceCall<CokxVehicleServices> call(*GetSessionManager());
    auto request = std::make_unique<kxStructureRequest3>();

    TkxAttributeStructure *attributes = GetAttributeStructure();
    const bool attributesCached = LoadStructureCache(attributes, QString::fromUtf16(AttributeStructureName));
    // This has to come after the cache attempt, which may have emptied the list; the code below
    // relies on Items(0).
    if (attributes->Categories()->GetCount() == 0)
        attributes->Categories()->Add()->Category = QStringLiteral("Vehicle Information");
    // A file without a single attribute is no use.
    if (!attributesCached || attributes->Categories()->CountAttributes() == 0)
        request->AttributeCategories = request->AttributeGroups = request->Attributes = request->AttributeTypes =
            true;
    TkxDocumentCategoryList *documents = GetDocumentCategories();
    // The result only decides whether to ask the server; the root is checked separately, because
    // both a good and a failed read can change the list.
    if (!LoadStructureCache(documents, QString::fromUtf16(DocumentStructureName)))
        request->DocumentCategories = true;
    if (documents->GetCount() == 0)
        documents->Add()->SetCategory(QStringLiteral("Documents"));
    TkxProductCategoryList *products = GetProductCategories();
    if (!LoadStructureCache(products, QString::fromUtf16(ProductStructureName)))
        request->ProductCategories = true;
    if (products->GetCount() == 0)
        products->Add()->SetCategory(QStringLiteral("Products"));
    // The manufacturer maps have no cached file, so they are asked for even when all three trees
    // came from disk.
    request->ProductCategoryManufacturers = true;
    request->ProductCategoryNonUniversalManufacturers = true;

    std::unique_ptr<kxStructureResult4> answer;
    call->GetMultipleStructures4(call.SessionId(), request.get(), answer);
    // An empty result stands in for a missing one, so the lines below can call its getters without
    // a null check.
    if (!answer)
        answer = std::make_unique<kxStructureResult4>();

    // This one flag speaks for the four attribute flags, which are set together above.
    if (request->AttributeCategories) {
        // The server's categories go below the root at Items(0), not beside it.
        attributes->Categories()->Items(0)->Categories()->LoadFromArray(answer->GetAttributeCategories());
        attributes->AttributeTypes()->LoadFromArray(answer->GetAttributeTypes());
        SaveStructureCache(attributes, QString::fromUtf16(AttributeStructureName));
    }
    if (request->DocumentCategories) {
        documents->Items(0)->Categories()->LoadFromArray(answer->GetDocumentCategories());
        SaveStructureCache(documents, QString::fromUtf16(DocumentStructureName));
    }
    if (request->ProductCategories) {
        products->Items(0)->Categories()->LoadFromArray(answer->GetProductCategories());
        SaveStructureCache(products, QString::fromUtf16(ProductStructureName));
    }
    GetCategoryManufacturers()->Assign(answer->GetProductCategoryManufacturers());
    GetCategoryNonUniversalManufacturers()->Assign(answer->GetProductCategoryNonUniversalManufacturers());

    // The files keep the trees whole; the trees shown hold only categories
    // with documents or products.
    PruneCategories(documents->Items(0)->Categories(), &TkxDocumentCategory::HasDocuments);
    PruneCategories(products->Items(0)->Categories(), &TkxProductCategory::HasProducts);

    if (TDataAbstractData *tables = DataAbstractData())
        tables->LoadStructure();
    // Set last, so that an exception anywhere above makes the next call load everything again.
    m_structuresLoaded = true;
}

// Fetches one vehicle and spreads the answer over the models. It returns at once while
// m_valuesLoaded is set, whatever id is given, so ShowVehicle clears the flag before it asks for
// another vehicle.
void TBrowserState::LoadVehicleValues(int vehicleId)
{
    if (m_valuesLoaded)
        return;
    BusyCursorScope busy;
    TkxServiceCall<CokxVehicleServices> call(*GetSessionManager());
    auto request = std::make_unique<kxVehicleRequest9>();
    request->VehicleId = vehicleId;
    request->VehicleDetails = true;
    request->ForumTopics = true;
    request->Products = true;
    request->UniversalProducts = true;
    request->SizedProducts = true;
    request->AttributeValues = true;
    // Read after the service call object was made, since that may have logged in first. Local
    // values are requested only for users who may keep them.
    const kxLoginResult19 *login = GetSessionManager()->LoginResult();
    request->LocalValues = login && login->CanLocal;
    TkxAttributeStructure *attributes = GetAttributeStructure();
    // The old values go before the server is asked, so a failing call leaves blank attributes and
    // not those of the previous vehicle.
    attributes->Categories()->ClearValues();
    request->AllAttributes = true;
    request->Documents = true;
    // Both vehicle maps are read below, so both are asked for.
    request->ProductCategoryManufacturers = true;
    request->ProductCategoryNonUniversalManufacturers = true;

    std::unique_ptr<kxVehicleResult12> answer;
    call->GetVehicleValues14(call.SessionId(), request.get(), answer);
    if (!answer)
        answer = std::make_unique<kxVehicleResult12>();

    // The details come first, because LoadVehicleTopics builds its prefixes from the current
    // vehicle's make, model and year.
    GetCurrentVehicle()->Assign(answer->GetVehicleDetails());
    MergeVehicleProducts(answer->GetProducts());
    LoadVehicleTopics(answer->GetForumTopics());
    // This rewrites the texts inside the answer, so it must run before ApplyValues reads them.
    // Local values are not converted.
    ApplyMeasureUnits(answer->GetAttributeValues());
    attributes->Categories()->ApplyValues(answer->GetAttributeValues());
    attributes->Categories()->ApplyLocalValues(answer->GetLocalValues());
    MergeVehicleDocuments(answer->GetDocuments());
    GetVehicleCategoryManufacturers()->Assign(answer->GetProductCategoryManufacturers());
    GetVehicleCategoryNonUniversalManufacturers()->Assign(answer->GetProductCategoryNonUniversalManufacturers());
    m_valuesLoaded = true;
}

// Puts the answer's products in two places: into the category tree, marked with the current
// vehicle, and into the flat list m_vehicleProducts, which is rebuilt each time.
void TBrowserState::MergeVehicleProducts(kxProduct6Array *products)
{
    m_vehicleProducts.Clear();
    TkxProductCategoryList *tree = GetProductCategories();
    // The distinct manufacturers of the whole answer, in order of appearance.
    kxIntegerArray manufacturerIds;
    QList<int> seen;
    for (int i = 0; products && i < products->Count(); ++i) {
        kxProduct6 *wire = products->GetItems(i);
        if (!wire)
            continue;
        // Collected before the category is looked up, so a product whose category is not in the
        // tree still brings in its manufacturer.
        if (!seen.contains(wire->ManufacturerID)) {
            seen << wire->ManufacturerID;
            manufacturerIds.Add(wire->ManufacturerID);
        }
        // Categories can be absent because LoadStructures pruned them; such a product enters
        // neither the tree nor the flat list.
        TkxProductCategory *category = tree->FindById(wire->CategoryID);
        if (!category)
            continue;
        TkxProductList *list = category->Products();
        const int index = list->IndexOfProductId(wire->ProductID);
        TkxProduct *product = index >= 0 ? list->GetItem(index) : nullptr;
        // A product already in the category keeps its data and only gets the vehicle's mark.
        // Adding it again would show it twice.
        if (!product) {
            product = list->Add();
            product->AssignFromService(*wire);
        }
        product->SetVehicleId(m_currentVehicleId);
        // The flat list owns a product object of its own, and gets one for each product whose
        // category was found, whether or not the tree already had it.
        m_vehicleProducts.Append(std::make_unique<TkxProduct>())->AssignFromService(*wire);
        category->SetHasVehicleProducts(1);
    }
    // The ids are handed over in one call, which is skipped when there are none.
    if (manufacturerIds.Count() > 0)
        GetManufacturers()->AddManufacturers(manufacturerIds);
}

// Follows the same pattern as MergeVehicleProducts, but the documents live only in the tree. A
// null array is taken as no documents.
void TBrowserState::MergeVehicleDocuments(kxDocument6Array *documents)
{
    TkxDocumentCategoryList *tree = GetDocumentCategories();
    for (int i = 0; documents && i < documents->Count(); ++i) {
        kxDocument6 *wire = documents->GetItems(i);
        if (!wire)
            continue;
        TkxDocumentCategory *category = tree->FindById(wire->CategoryID);
        if (!category)
            continue;
        TkxDocumentList *list = category->Documents();
        const int index = list->IndexOfDocumentId(wire->DocumentID);
        TkxDocument *document = index >= 0 ? list->GetItem(index) : nullptr;
        // A document found by its id is used again as it stands; only a new one is filled from the
        // answer.
        if (!document) {
            document = list->Add();
            document->AssignFromService(*wire);
        }
        // The mark comes from m_currentVehicleId, so ShowVehicle must set that id before the
        // values are loaded.
        document->SetVehicleId(m_currentVehicleId);
        category->SetHasVehicleDocuments(true);
    }
}

QString TBrowserState::RemoveSubjectPrefix(const QString &subject, const QString &prefix)
{
    // One character after the prefix is cut as well: with the ten-character prefix "[A B 2004]",
    // the subject "[A B 2004] Brakes" becomes "Brakes". A subject that would have nothing left
    // stays whole.
    if (subject.startsWith(prefix, Qt::CaseInsensitive) && subject.size() > prefix.size() + 1)
        return subject.mid(prefix.size() + 1);
    return subject;
}

void TBrowserState::LoadVehicleTopics(kxForumTopicArray *topics)
{
    if (!topics)
        return;
    kxVehicle2 *vehicle = GetCurrentVehicle();
    const QString make = vehicle->GetMake()->Make;
    const QString model = vehicle->GetModel()->Model;
    // Titles may name the year last or first, so both forms are prepared: "[Make Model Year]" here
    // and "[Year Make Model]" next.
    const QString first = QStringLiteral("[%1 %2 %3]").arg(make, model).arg(vehicle->Year);
    const QString second = QStringLiteral("[%1 %2 %3]").arg(vehicle->Year).arg(make, model);
    for (int i = 0; i < topics->Count(); ++i) {
        // The inner call removes the first form and the outer one the second, so a subject that
        // starts with both in that order loses both.
        if (kxForumTopic *topic = topics->GetItems(i))
            topic->Subject = RemoveSubjectPrefix(RemoveSubjectPrefix(topic->Subject, first), second);
    }
    GetTopicSearchResults()->LoadFromArray(*topics);
}

// Multiplies each number in a text and keeps the separators between them. With 25.4, "10 X 20"
// gives "254", the characters " X " and "508", so "254 X 508". It returns false on the first part
// that is not a number and then leaves the text unchanged.
bool TBrowserState::ConvertMeasureText(QString &text, double factor)
{
    const QLocale locale;
    QString result;
    QString number;
    // Converts the number gathered so far. An empty one is fine, as it occurs between two
    // separators in a row, such as the blank and the X.
    const auto flush = [&]() {
        if (number.isEmpty())
            return true;
        bool ok = false;
        // Numbers are read and written in the default locale, so its decimal sign applies to both.
        const double value = locale.toDouble(number, &ok);
        if (!ok || value == -1)
            return false;
        // Fifteen significant digits keep the rounding noise of the multiplication out of the
        // text.
        result += locale.toString(value * factor, 'g', 15);
        number.clear();
        return true;
    };
    for (const QChar c : std::as_const(text)) {
        if (c == u' ' || c == u'X' || c == u'x') {
            if (!flush())
                return false;
            result += c;
        } else {
            number += c;
        }
    }
    // The last number has no separator behind it, so it is converted here.
    if (!flush())
        return false;
    text = result;
    return true;
}

// Rewrites measures in the answer for display, in the user's chosen system. The unit follows from
// the attribute's type, which is looked up in the attribute tree, so the structures must be loaded
// first.
void TBrowserState::ApplyMeasureUnits(kxAttributeValueArray *values)
{
    if (!values)
        return;
    const bool metric = MetricSetting.Get(*GetSettings());
    TkxAttributeCategoryList *categories = GetAttributeStructure()->Categories();
    for (int i = 0; i < values->Count(); ++i) {
        kxAttributeValue *value = values->GetItems(i);
        if (!value || value->Value.trimmed().isEmpty())
            continue;
        const TMeasureUnit *unit = FindMeasureUnit(categories->GetAttributeTypeId(value->AttributeID));
        if (!unit)
            continue;
        QString text = value->Value;
        text.remove(u'"');
        // Narrowing and then widening gives one spacing for both spellings: "10X20" and "10 X 20"
        // each end as "10 X 20". Widening alone would double the blanks of the second.
        text.replace(QStringLiteral(" X "), QStringLiteral("X"));
        text.replace(QStringLiteral("X"), QStringLiteral(" X "));
        if (!metric) {
            // The figures stay as the server sent them and only the unit is added: 10" X 20"
            // becomes 10 X 20 (inches).
            text += QStringLiteral(" (%1)").arg(QLatin1String(unit->suffix));
        } else {
            // The conversion works on a copy. If a part is not a number, the value keeps its
            // original figures and gets no unit.
            QString converted = text;
            if (ConvertMeasureText(converted, unit->factor))
                text = converted + QStringLiteral(" (%1)").arg(QLatin1String(unit->metricSuffix));
        }
        value->Value = text;
    }
}

TkxAttributeType *TBrowserState::FindAttributeType(int attributeTypeId)
{
    TkxAttributeTypeList *types = GetAttributeStructure()->AttributeTypes();
    // An unknown id gives null, which GetAttributeDisplayText allows for.
    const int index = types->IndexOfId(attributeTypeId);
    return index >= 0 ? types->Items(index) : nullptr;
}

// Picks the first text that is not blank, in this order: the local value, the server's value, the
// attribute's default, the type's default. The type then decides whether that text is shown as it
// is.
QString TBrowserState::GetAttributeDisplayText(const TkxAttribute *attribute)
{
    QString text = attribute->LocalValue().trimmed();
    if (text.isEmpty())
        text = attribute->Value().trimmed();
    const TkxAttributeType *type = FindAttributeType(attribute->AttributeTypeId);
    if (text.isEmpty()) {
        text = attribute->DefaultValue.trimmed();
        if (text.isEmpty() && type)
            text = type->DefaultValue.trimmed();
        if (text.isEmpty())
            return text;
    }
    if (!type)
        return text;
    // The value of an image is replaced by a fixed prompt, even when it came from a default.
    if (type->AttributeType.compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Click to view image");
    // A "No" is shown as blank for these types. The comparison ignores case, so the "NO" that a
    // check box writes is covered too.
    if ((type->AttributeType.compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0
         || type->AttributeType.compare(QLatin1String("Locale"), Qt::CaseInsensitive) == 0)
        && text.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
        return QString();
    return text;
}

// Saves an edited text as the server's value or as the user's local one, depending on the login's
// rights. Without either right, or without a change, nothing is sent.
void TBrowserState::SetAttributeValue(TkxAttribute *attribute, const QString &text)
{
    const kxLoginResult19 *login = GetSessionManager()->LoginResult();
    const bool canEdit = login && login->CanEdit;
    const bool canLocal = login && login->CanLocal;
    // Values are kept upper-cased, so every comparison ignores case.
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // Only builds the exception, so that both branches can throw the same text.
    const auto refused = [attribute]() {
        return Exception(QStringLiteral("The value of \"%1\" was not saved: the server refused it.")
                             .arg(attribute->Caption));
    };
    if (canEdit && !same(text, attribute->Value())) {
        // The attribute changes only after the server has accepted the value; a refusal leaves the
        // old one showing.
        if (!SaveAttributeValue(m_currentVehicleId, attribute->AttributeId, text))
            throw refused();
        attribute->SetValue(text);
    } else if (canLocal && !same(text, attribute->LocalValue())
               && (!same(text, attribute->Value()) || !attribute->LocalValue().isEmpty())) {
        // Typing the server's own value gives up the local one: with server value RED and local
        // value BLUE, the entry "red" saves an empty local text. If there was no local value, the
        // condition above has already ruled the case out.
        const QString local = same(text, attribute->Value()) ? QString() : text;
        if (!SaveLocalAttributeValue(m_currentVehicleId, attribute->AttributeId, local))
            throw refused();
        attribute->SetLocalValue(local);
    }
}

bool TBrowserState::SaveAttributeValue(int vehicleId, int attributeId, const QString &value)
{
    BusyCursorScope busy;
    TkxServiceCall<CokxVehicleServices> call(*GetSessionManager());
    return call->SetAttributeValue(call.SessionId(), vehicleId, attributeId, value);
}

// An empty value is how SetAttributeValue takes back a local value.
bool TBrowserState::SaveLocalAttributeValue(int vehicleId, int attributeId, const QString &value)
{
    BusyCursorScope busy;
    TkxServiceCall<CokxVehicleServices> call(*GetSessionManager());
    return call->SetLocalAttributeValue(call.SessionId(), vehicleId, attributeId, value);
}

QString TBrowserState::GetVehicleDescription(int vehicleId)
{
    BusyCursorScope busy;
    std::unique_ptr<kxVehicle> vehicle;
    {
        // The inner block ends the service call before the description is formatted.
        TkxServiceCall<CokxVehicleServices> call(*GetSessionManager());
        call->GetVehicle(call.SessionId(), vehicleId, vehicle);
    }
    // A vehicle the service did not return gives an empty text.
    return vehicle ? FormatVehicleDescription(vehicle.get()) : QString();
}

bool TBrowserState::ShowUniversalProducts()
{
    return GetSettings()->GetBoolean(QStringLiteral("UniversalProducts"), false);
}

// --- Showing a vehicle, history, recent vehicles, favourites ------------------

void TBrowserState::ShowVehicle(int vehicleId)
{
    BusyCursorScope busy;
    // Holds for the whole method, so the many changes below fall within a single update of the
    // main form.
    MainFormUpdateScope frozen;
    // A vehicle whose load failed is loaded again when shown again.
    if (vehicleId != m_currentVehicleId || !m_valuesLoaded) {
        // Must be cleared first, or LoadVehicleValues would return without loading. It also marks
        // the state as incomplete if a step below throws.
        m_valuesLoaded = false;
        // The merging steps stamp products and documents with this id, so it has to change before
        // the values are loaded.
        m_currentVehicleId = vehicleId;
        emit VehicleTreeBuildRequested();
        LoadStructures();
        // The old marks are cleared between the two loads: the trees must exist by now, and a
        // reset after the values came would wipe the new marks.
        ResetProductVehicleIds();
        ResetDocumentVehicleIds();
        LoadVehicleValues(vehicleId);
        GetSelectedVehicle()->Assign(GetCurrentVehicle());
        // Sent only when the models are complete, so that receivers can read the new vehicle's
        // data from them.
        GetMessageDispatcher()->Dispatch(VehicleSelectedCode, GetSelectedVehicle(), nullptr);
        // A vehicle whose load threw never gets here and so leaves no history entry.
        AddToHistory(vehicleId, FormatVehicleDescription(GetCurrentVehicle()));
    }
    if (m_prompts)
        m_prompts->VehicleShown();
    // Vehicles that were already loaded reach this too, so showing one again still refreshes the
    // tree.
    emit VehicleTreeRefreshRequested(true);
}

void TBrowserState::ShowCompanyVehicle(int companyId, int vehicleNumber)
{
    // Stays -1 if the service sets no id; zero and above count as found.
    qint32 vehicleId = -1;
    {
        BusyCursorScope busy;
        // The inner block closes this call and its busy cursor before ShowVehicle starts its own.
        TkxServiceCall<CokxVehicleServices> call(*GetSessionManager());
        call->GetCompanyVehicleId(call.SessionId(), companyId, QString::number(vehicleNumber), vehicleId);
    }
    if (vehicleId >= 0)
        ShowVehicle(vehicleId);
    else if (m_prompts)
        m_prompts->Warning(QString::fromUtf16(VehicleNotFoundText));
}

// Checks that the vehicle exists before switching to it, so an unknown id leads to a warning and
// leaves the current vehicle in place.
void TBrowserState::ShowRequestedVehicle(int vehicleId)
{
    // A vehicle that is already loaded needs no question to the server.
    bool known = vehicleId == m_currentVehicleId && m_valuesLoaded;
    if (!known) {
        BusyCursorScope busy;
        std::unique_ptr<kxVehicle> vehicle;
        TkxServiceCall<CokxVehicleServices> call(*GetSessionManager());
        // Both are required: the service must report success and must also have delivered a
        // vehicle.
        known = call->GetVehicle(call.SessionId(), vehicleId, vehicle) && vehicle;
    }
    if (known)
        ShowVehicle(vehicleId);
    else if (m_prompts)
        m_prompts->Warning(QString::fromUtf16(VehicleNotFoundText));
}

// Adds the vehicle to the history and to the recent list. It returns the index of the new history
// entry, or -1 if the current entry already is this vehicle, so showing it again adds no second
// one.
int TBrowserState::AddToHistory(int vehicleId, const QString &description)
{
    TqelHistory *history = GetHistory();
    int result = -1;
    const int current = history->ItemIndex();
    // The range is tested before the entry is read, since the index can lie outside the list.
    if (history->Count() == 0 || current < 0 || current >= history->Count()
        || history->Items(current)->Data != vehicleId) {
        THistoryItem *item = history->Add();
        item->Caption = description;
        item->Data = vehicleId;
        result = history->Count() - 1;
    }
    // Recent vehicles are matched by description, not by id. Taking the old entry out first moves
    // the vehicle to the end: A, B, C followed by A gives B, C, A.
    m_recentVehicles.removeIf([&description](const TRecentVehicle &recent) {
        return recent.Description.compare(description, Qt::CaseInsensitive) == 0;
    });
    m_recentVehicles.append({description, vehicleId});
    // The newest entry is at the end, so the oldest ones drop off the front.
    while (m_recentVehicles.size() > MaxRecentVehicles)
        m_recentVehicles.removeFirst();
    return result;
}

namespace {

QString RecentVehiclesKey()
{
    return QString::fromUtf16(ProgramKey) + QStringLiteral("RecentVehicles\\");
}

} // namespace

void TBrowserState::LoadRecentVehicles()
{
    TRegistry reg(HKEY_CURRENT_USER);
    // With no saved key the list in memory stays as it is.
    if (!reg.OpenKeyReadOnly(RecentVehiclesKey()))
        return;
    m_recentVehicles.clear();
    for (const QString &name : reg.GetValueNames()) {
        bool ok = false;
        // Each registry value has the vehicle id as its name and the description as its data.
        const int vehicleId = name.toInt(&ok, 10);
        if (!ok) {
            qWarning("korv: the recent vehicle \"%s\" is skipped: its name is no vehicle id", qUtf8Printable(name));
            continue;
        }
        QString description;
        try {
            description = reg.ReadString(name);
        } catch (const std::exception &) {
            // An unreadable description stays empty.
        }
        m_recentVehicles.append({description, vehicleId});
    }
}

void TBrowserState::SaveRecentVehicles()
{
    // The old list or the new one reaches the file, never half of either.
    RegistryBatch batch(HKEY_CURRENT_USER);
    TRegistry reg(HKEY_CURRENT_USER);
    // The key is emptied first, so vehicles that have left the list do not linger in it.
    reg.DeleteKey(RecentVehiclesKey());
    // Throwing here skips the Commit below, and with it the deletion just made.
    if (!reg.OpenKey(RecentVehiclesKey(), true))
        throw Exception(QStringLiteral("The recent vehicles could not be saved."));
    for (const TRecentVehicle &recent : std::as_const(m_recentVehicles))
        reg.WriteString(QString::number(recent.VehicleId), recent.Description);
    batch.Commit();
}

bool TBrowserState::AddFavorite(int vehicleId, const QString &name)
{
    TkxVehicleFavoriteList *favorites = GetVehicleFavorites();
    // A vehicle can be a favourite only once; the user is told the name it already has.
    if (const int index = favorites->IndexOfVehicleId(vehicleId); index >= 0) {
        if (m_prompts)
            m_prompts->Information(QStringLiteral("The selected vehicle is already in your favorites as\n'%1'")
                                       .arg(favorites->GetItem(index)->Caption));
        return false;
    }
    // With no prompts to ask, the request ends like one the user cancelled.
    const std::optional<QString> given = m_prompts ? m_prompts->AskFavoriteName(name) : std::nullopt;
    if (!given)
        return false;
    // The caption is settled before Add, so the new, still unnamed entry is not among those it is
    // compared with.
    const QString caption = favorites->UniqueCaption(given->trimmed());
    TkxVehicleFavorite *favorite = favorites->Add();
    favorite->SetCaption(caption);
    favorite->SetVehicleId(vehicleId);
    // Emitted once caption and id are set, so a receiver finds the favourite complete at this
    // index.
    emit FavoriteAdded(favorites->GetCount() - 1);
    return true;
}

QString TBrowserState::GetVehicleTitle()
{
    kxVehicle2 *vehicle = GetCurrentVehicle();
    // The four texts are filled in by one arg call, so a percent sign in one of them is not taken
    // for a placeholder. Trimming removes the blank left behind by an empty trim level.
    QString title = QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(vehicle->Year)
                        .arg(vehicle->GetMake()->Make, vehicle->GetModel()->Model,
                             vehicle->GetBodyType()->BodyType, vehicle->Trim)
                        .trimmed();
    if (vehicle->RightHandDrive)
        title += QStringLiteral(" (RIGHT HAND DRIVE)");
    return title;
}

void TBrowserState::SetHideBlankValues(bool hide)
{
    // An unchanged setting causes no refresh.
    if (hide == m_hideBlankValues)
        return;
    m_hideBlankValues = hide;
    emit VehicleTreeRefreshRequested(false);
}

// Looks in the topic's subject first, then in the post's subject and body. Either pointer may be
// null; with both null nothing matches. An empty text is contained in every string, so it matches
// whatever is given.
bool TBrowserState::TopicMatchesText(const TkxTopic *topic, const TkxThread *post, const QString &text)
{
    if (topic && topic->Subject.contains(text, Qt::CaseInsensitive))
        return true;
    return post && (post->Subject.contains(text, Qt::CaseInsensitive) || post->Body.contains(text, Qt::CaseInsensitive));
}

void TBrowserState::ResetDocumentVehicleIds()
{
    // The document list clears its own marks, while products are walked by ResetVehicleIds below.
    GetDocumentCategories()->ResetVehicleMarks();
}

namespace {

// Each category's subcategories first, then its own products.
void ResetVehicleIds(TkxProductCategoryList *list)
{
    for (int i = 0; i < list->GetCount(); ++i) {
        TkxProductCategory *category = list->Items(i);
        ResetVehicleIds(category->Categories());
        TkxProductList *products = category->Products();
        // The products stay in the tree and only lose their vehicle; MergeVehicleProducts then
        // marks those of the vehicle being loaded.
        for (int p = 0; p < products->GetCount(); ++p)
            products->GetItem(p)->SetVehicleId(-1);
    }
}

} // namespace

void TBrowserState::ResetProductVehicleIds()
{
    ResetVehicleIds(GetProductCategories());
}

} // namespace korv
