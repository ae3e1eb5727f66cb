// The browser state's structures cache, vehicle values, vehicles shown,
// history, recent vehicles and favourites, and the statistics and
// add-favourite dialogs, against the test services as a server library.
#include "VehicleDataFixture.h"

#include "dmDataAbstract.h"
#include "Exception.h"
#include "Registry.h"
#include "WindowsFacts.h"
#include "fAddFavorite.h"
#include "fUpdatedData.h"
#include "kxAttributeStructure.h"
#include "kxCommon_Intf.h"
#include "kxDiskCache.h"
#include "kxDocumentStructure.h"
#include "kxForumStructure.h"
#include "kxMessageDispatcher.h"
#include "kxProductStructure.h"
#include "kxVehicleFavorites.h"
#include "qelHistory.h"
#include "widgets/TaskDialog.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The exact text the "structures" control returns when a run has no usable cached file. Names and
// order both matter, because the tests compare it as one string.
const QString AllStructureFlags =
    u"AttributeCategories AttributeGroups Attributes AttributeTypes DocumentCategories ProductCategories "
    "ProductCategoryManufacturers ProductCategoryNonUniversalManufacturers"_s;
// The two manufacturer maps have no cache file, so every run's request that these tests inspect
// ends with them, even when the three structure files are good.
const QString MapFlagsOnly = u"ProductCategoryManufacturers ProductCategoryNonUniversalManufacturers"_s;
const QString RecentKey = u"Software\\Quellton, Inc.\\KORV\\RecentVehicles"_s;
const QString FavoritesKey = u"Software\\Quellton, Inc.\\KORV\\Favorites"_s;

// Gives an empty string for a file that cannot be opened, so a missing file fails the caller's
// comparison instead of stopping the test.
QString FileText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The ASSERT leaves only this function, not the calling test. The file is closed by its destructor
// on return, so the bytes are on disk before the next Start() reads them.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// CRC-32 from zlib as eight upper-case hex digits, padded with zeros: a sum of 0x1A2B becomes
// "00001A2B". This must be the form of the "...Crc" settings, since the tests both compare against
// them and write them.
QString Crc(const QByteArray &bytes)
{
    return u"%1"_s.arg(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))), 8, 16,
                       QLatin1Char('0'))
        .toUpper();
}

// "<category>:<manufacturer>,... ..."
QString Map(kxIntegerIntegerArrayArray *map)
{
    // Entries and ids stay in the order the map holds them, so a comparison checks the order too.
    // A category with no manufacturers would still appear, as "12:".
    QStringList parts;
    for (int i = 0; i < map->Count(); ++i) {
        kxIntegerIntegerArray *item = map->GetItems(i);
        QStringList ids;
        for (int j = 0; j < item->GetItems()->Count(); ++j)
            ids << QString::number(item->GetItems()->GetItems(j));
        parts << QString::number(item->Id) + u':' + ids.join(u',');
    }
    return parts.join(u' ');
}

QString Xml(TXObject *object)
{
    // Two trees are compared through their saved XML, so a difference in any saved field shows
    // without the test naming the fields.
    TXmlDocument document;
    TXmlElement *element = nullptr;
    object->SaveToNode(document.CreateRoot(u"Root"_s), element);
    return QString::fromUtf8(document.ToXml());
}

// A category level as "Name(child child(grandchild)) Name".
QString Tree(const TkxProductCategoryList *level)
{
    // The recursion ends at a level without children, which gives an empty text; that is why a
    // leaf is written without parentheses.
    QStringList names;
    for (int i = 0; i < level->GetCount(); ++i) {
        const TkxProductCategory *category = level->Items(i);
        const QString below = Tree(category->Categories());
        names << (below.isEmpty() ? category->Category : category->Category + u'(' + below + u')');
    }
    return names.join(u' ');
}

// The part numbers of a product list with the vehicle id of each.
QString Products(const TkxCustomProductList *list)
{
    // An id of -1 after the colon marks a product that stays in its category but does not belong
    // to the vehicle now shown.
    QStringList texts;
    for (int i = 0; i < list->GetCount(); ++i)
        texts << list->GetItem(i)->PartNumber + u':' + QString::number(list->GetItem(i)->VehicleId);
    return texts.join(u' ');
}

// Reads the state's own list of the shown vehicle's products, not the category tree that
// Products() reads, so the tests can check that the two agree.
QString VehicleProducts(const TBrowserState &data)
{
    QStringList texts;
    for (const auto &product : data.VehicleProducts())
        texts << product->PartNumber;
    return texts.join(u' ');
}

// Reports that no MSXML library is installed. It takes effect through ScopedWindowsFacts, for as
// long as that object lives.
class NoMsxml : public TWindowsFacts {
public:
    int MsxmlLibraries() const override { return 0; }
};


// Takes the cache through four runs: fetch, reuse, replacement because of checksum or date, and
// replacement of an unreadable file. Each Start() builds a new data module, so only the files, the
// settings and the server's state carry over from run to run.
TEST_F(VehicleDataTest, StructuresAreFetchedOnceCachedAndFetchedAgainWhenStale)
{
    // The server's dates for the attribute, document and product structures, in that order. They
    // differ so that a date stored under the wrong name is noticed.
    m_control(u"dates 45000 45001 45002"_s);
    TBrowserState &first = Start();
    first.LoadStructures();
    EXPECT_EQ(LastStructureRequest(), std::pair(AllStructureFlags, 1));
    first.LoadStructures();
    EXPECT_EQ(LastStructureRequest().second, 1) << "once per run";
    // Each structure leaves one file and two settings: the checksum of the bytes exactly as they
    // are on disk, and the server's date. The default of -1 tells a missing date from a stored
    // one.
    for (const auto &[name, date] : {std::pair(u"AttributeStructure"_s, 45000.0),
                                     std::pair(u"DocumentStructure"_s, 45001.0),
                                     std::pair(u"ProductStructure2"_s, 45002.0)}) {
        QFile file(FileOf(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.contains("<" + name.toUtf8() + "><")) << name.toStdString();
        EXPECT_EQ(Setting(name + u"Crc"_s), Crc(bytes)) << name.toStdString();
        EXPECT_EQ(first.GetSettings()->GetFloat(name + u"Date"_s, -1), date) << name.toStdString();
    }
    TkxAttributeStructure *attributes = first.GetAttributeStructure();
    ASSERT_EQ(attributes->Categories()->GetCount(), 1);
    EXPECT_EQ(attributes->Categories()->Items(0)->Category, u"Vehicle Information"_s);
    // This count is the sign of a complete attribute tree; it is checked again after each rejected
    // attribute file to show that the fetched tree took its place.
    EXPECT_EQ(attributes->Categories()->CountAttributes(), 20);
    EXPECT_EQ(attributes->AttributeTypes()->GetCount(), 9);
    // The file keeps the whole tree; the tree shown lacks the category
    // without documents.
    TkxDocumentCategoryList *documents = first.GetDocumentCategories()->Items(0)->Categories();
    ASSERT_EQ(documents->GetCount(), 2);
    EXPECT_EQ(documents->Items(1)->Category, u"Pictures"_s);
    EXPECT_TRUE(FileText(FileOf(u"DocumentStructure"_s)).contains(u"Wiring Diagrams"_s));
    // The same for products: the branch without products is kept in the
    // file only.
    const QString shownProducts = u"Products(Remote Starters(1-Way Remote Starters(Digital Remote Starters) "
                                  "2-Way Remote Starters) Speakers(Coaxial Speakers))"_s;
    EXPECT_EQ(Tree(first.GetProductCategories()), shownProducts);
    EXPECT_TRUE(FileText(FileOf(u"ProductStructure2"_s)).contains(u"Headrest Monitors"_s));
    // Category 111 lies three levels below the root. The flattened name joins its ancestors with "
    // > " but leaves out the root, "Products".
    TkxProductCategory *digital = first.GetProductCategories()->FindById(111);
    ASSERT_NE(digital, nullptr);
    EXPECT_EQ(digital->FlattenedName, u"Remote Starters > 1-Way Remote Starters > Digital Remote Starters"_s);
    // The first map has an entry for 12 and 111, the second has none: a category whose
    // manufacturers are all universal is absent there, not listed empty. Category 11 loses
    // manufacturer 1 in the same way.
    EXPECT_EQ(Map(first.GetCategoryManufacturers()), u"11:1,2 12:1 21:3,5 111:4"_s);
    EXPECT_EQ(Map(first.GetCategoryNonUniversalManufacturers()), u"11:2 21:3,5"_s);
    EXPECT_TRUE(DataAbstractData() != nullptr);
    // Kept as text because the next Start() drops this data module, and pointers into its trees
    // cannot be used after that.
    const QString attributesXml = Xml(attributes);
    const QString documentsXml = Xml(first.GetDocumentCategories());
    const QString productsXml = Xml(first.GetProductCategories());

    // The next run reads the files and asks only for the maps; what it reads
    // is what the fetch gave.
    TBrowserState &second = Start();
    second.LoadStructures();
    // The count of 2 means the second run made one request of its own, and the missing structure
    // flags show that all three files were accepted.
    EXPECT_EQ(LastStructureRequest(), std::pair(MapFlagsOnly, 2));
    EXPECT_EQ(Xml(second.GetAttributeStructure()), attributesXml);
    EXPECT_EQ(Xml(second.GetDocumentCategories()), documentsXml);
    EXPECT_EQ(Xml(second.GetProductCategories()), productsXml);
    // The session manager is not part of the XML that was compared above, so it is checked
    // separately: categories read from a file must be tied to the new run's session.
    EXPECT_EQ(second.GetProductCategories()->FindById(111)->GetSessionManager(), second.GetSessionManager());
    EXPECT_EQ(Map(second.GetCategoryManufacturers()), u"11:1,2 12:1 21:3,5 111:4"_s);

    // A file edited by hand, a later date of the server: fetched again.
    QString edited = FileText(FileOf(u"DocumentStructure"_s));
    edited.replace(u"Pictures"_s, u"Photos"_s);
    // The stored checksum is left as it was, so the edited file no longer matches it.
    WriteFile(FileOf(u"DocumentStructure"_s), edited.toUtf8());
    // Only the third date moves, from 45002 to 45003, which makes the product file too old while
    // its checksum still matches.
    m_control(u"dates 45000 45001 45003"_s);
    Start().LoadStructures();
    // Documents are asked for because of the checksum and products because of the date. The
    // attribute file passes both checks, so its four flags are missing.
    EXPECT_EQ(LastStructureRequest().first, u"DocumentCategories ProductCategories "_s + MapFlagsOnly);
    // "Pictures" is back, so the tree came from the server and not from the edited file with
    // "Photos".
    EXPECT_EQ(State().GetDocumentCategories()->Items(0)->Categories()->Items(1)->Category, u"Pictures"_s);
    // The new date has to be stored with the new file, or the next run would find the products
    // stale again.
    EXPECT_EQ(m_data->GetSettings()->GetFloat(u"ProductStructure2Date"_s, -1), 45003.0);
    EXPECT_EQ(Tree(State().GetProductCategories()), shownProducts);

    // A file that matches its checksum but cannot be read: fetched again.
    WriteFile(FileOf(u"AttributeStructure"_s), "<AttributeStructure><kxAttributeStructure");
    // The checksum is made to fit the cut-off XML and the date is still 45000, so both checks pass
    // and only the failed parse can cause the fetch.
    m_data->GetSettings()->SetString(u"AttributeStructureCrc"_s, Crc("<AttributeStructure><kxAttributeStructure"));
    Start().LoadStructures();
    EXPECT_EQ(LastStructureRequest().first, u"AttributeCategories AttributeGroups Attributes AttributeTypes "_s
                                                + MapFlagsOnly);
    EXPECT_EQ(State().GetAttributeStructure()->Categories()->CountAttributes(), 20);
}

// Covers two more reasons for a fetch: a well-formed attribute file with nothing in it, and a
// machine without MSXML, where the structures come from the server on every run.
TEST_F(VehicleDataTest, ACachedStructureWithoutAttributesIsFetchedAndWithoutMsxmlNothingIsWritten)
{
    // This run writes good files, checksums and dates. The steps below then change one thing at a
    // time.
    Start().LoadStructures();
    // A file that loads but holds no attribute.
    const QByteArray empty = "<?xml version=\"1.0\"?><AttributeStructure><kxAttributeStructure>"
                             "<kxAttributeCategoryList Name=\"Categories\"><kxAttributeCategory "
                             "Category=\"Vehicle Information\"/></kxAttributeCategoryList></kxAttributeStructure>"
                             "</AttributeStructure>";
    WriteFile(FileOf(u"AttributeStructure"_s), empty);
    // With a fitting checksum and an unchanged date, the file is also valid XML, so the lack of
    // attributes is the only reason left to reject it.
    m_data->GetSettings()->SetString(u"AttributeStructureCrc"_s, Crc(empty));
    Start().LoadStructures();
    EXPECT_EQ(LastStructureRequest().first, u"AttributeCategories AttributeGroups Attributes AttributeTypes "_s
                                                + MapFlagsOnly);
    EXPECT_EQ(State().GetAttributeStructure()->Categories()->CountAttributes(), 20);
    EXPECT_EQ(State().GetAttributeStructure()->AttributeTypes()->GetCount(), 9);

    // Holds to the end of the test, so both runs below work without MSXML. The folder is emptied
    // next, so that a file found later could only have been written by them.
    ScopedWindowsFacts facts(std::make_unique<NoMsxml>());
    QDir(StructureFolder()).removeRecursively();
    Start().LoadStructures();
    EXPECT_EQ(LastStructureRequest().first, AllStructureFlags);
    EXPECT_FALSE(QFileInfo::exists(FileOf(u"AttributeStructure"_s)));
    EXPECT_FALSE(QFileInfo::exists(FileOf(u"DocumentStructure"_s)));
    // The run before left no files, so this one has to ask for everything again instead of the
    // maps alone.
    Start().LoadStructures();
    EXPECT_EQ(LastStructureRequest().first, AllStructureFlags);
}

TEST_F(VehicleDataTest, MeasurementsInTheUsersUnits)
{
    // Needs no login: the attributes are added by hand. The module must live to the end of the
    // test, since State() reaches the state it created.
    const auto module = MakeApplicationData();
    TBrowserState &data = State();
    // A new state already has one attribute category before any structure is loaded, and the test
    // puts its attributes there.
    TkxAttributeList *list = data.GetAttributeStructure()->Categories()->Items(0)->Attributes();
    // The type decides the unit: 41 is inches, 42 feet and 43 pounds. Type 1 is no measurement, so
    // its values pass through unchanged.
    for (const auto &[id, type] : {std::pair(1, 41), std::pair(2, 42), std::pair(3, 43), std::pair(4, 1)}) {
        TkxAttribute *attribute = list->Add();
        attribute->AttributeId = id;
        attribute->AttributeTypeId = type;
    }
    // Metric values are inches times 25.4, feet times 3.048 for decimetres and pounds times
    // 0.45359237: "12 X 4" gives 304.8 and 101.6, and 4.5 pounds gives 2.041165665. A capital X is
    // written with spaces around it, a small x is kept tight. Text that is not plain numbers, such
    // as "1/2 X 4", stays as it is without a unit, and so does a blank. In metric -1 is left
    // alone, but in inches it still gets its unit.
    const struct {
        int attribute;
        const char *text;
        bool metric;
        const char *locale;
        const char *expected;
    } cases[] = {
        {1, "12 X 4", false, "en_US", "12 X 4 (inches)"},
        {1, "12 X 4", true, "en_US", "304.8 X 101.6 (mm)"},
        {1, "12X4", true, "en_US", "304.8 X 101.6 (mm)"},
        {1, "12x4", true, "en_US", "304.8x101.6 (mm)"},
        {1, "12x4", false, "en_US", "12x4 (inches)"},
        {1, "6.5\"", true, "en_US", "165.1 (mm)"},
        {1, "-1", true, "en_US", "-1"},
        {1, "-1", false, "en_US", "-1 (inches)"},
        {1, "1/2 X 4", true, "en_US", "1/2 X 4"},
        {1, "  ", true, "en_US", "  "},
        {2, "9", true, "en_US", "27.432 (dm)"},
        {2, "9", false, "en_US", "9 (feet)"},
        {3, "4.5", true, "en_US", "2.041165665 (kg)"},
        {3, "4.5", false, "en_US", "4.5 (pounds)"},
        {4, "12 X 4", true, "en_US", "12 X 4"},
        {1, "6,5", true, "de_DE", "165,1 (mm)"},
        {1, "12 X 4,5", true, "de_DE", "304,8 X 114,3 (mm)"},
        {3, "10", true, "de_DE", "4,5359237 (kg)"},
    };
    // A default-constructed QLocale is the current default. It is kept because the default is
    // shared by the whole process and must be put back after the loop.
    const QLocale previous;
    for (const auto &c : cases) {
        // The locale governs reading as well as writing: under de_DE "6,5" is read as 6.5 and the
        // result is written "165,1".
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        data.GetSettings()->SetBoolean(u"Metric"_s, c.metric);
        // ApplyMeasureUnits changes the values in place, so each case gets a fresh array. The
        // AttributeID leads to the attribute added above and through it to the unit.
        kxAttributeValueArray values;
        values.Add(std::make_unique<kxAttributeValue>());
        values.GetItems(0)->AttributeID = c.attribute;
        values.GetItems(0)->Value = QString::fromUtf8(c.text);
        data.ApplyMeasureUnits(&values);
        EXPECT_EQ(values.GetItems(0)->Value, QString::fromUtf8(c.expected))
            << c.text << (c.metric ? " metric " : " ") << c.locale;
    }
    QLocale::setDefault(previous);
    // The last case leaves Metric on; it is turned off so that the setting does not outlast this
    // test.
    data.GetSettings()->SetBoolean(u"Metric"_s, false);
}

TEST_F(VehicleDataTest, DisplayTextsAndSubjectPrefixes)
{
    const auto module = MakeApplicationData();
    TBrowserState &data = State();
    TkxAttributeTypeList *types = data.GetAttributeStructure()->AttributeTypes();
    // The attributes below refer to these types by id. Id 9 is left out, so the case using it
    // covers a type that is not known.
    for (const auto &[id, kind, def] : {std::tuple(1, "String", ""), std::tuple(2, "boolean", "No"),
                                        std::tuple(3, "Locale", "en-US"), std::tuple(4, "IMAGE", "")}) {
        TkxAttributeType *type = types->Add();
        type->AttributeTypeId = id;
        type->AttributeType = QString::fromLatin1(kind);
        type->DefaultValue = QString::fromLatin1(def);
    }
    // A local value wins over the shared one, and both are trimmed and put in upper case: " behind
    // " gives "BEHIND". With neither, the attribute's own default is trimmed but keeps its case: "
    // grey " gives "grey". The type's default "No" is not shown for an empty boolean, while an
    // empty Locale does show its type's "en-US". An image with a value shows a fixed text instead
    // of the file name.
    const struct {
        int type;
        const char *value;
        const char *local;
        const char *def;
        const char *expected;
    } cases[] = {
        {1, " red ", "", "", "RED"},
        {1, "red", " behind ", "", "BEHIND"},
        {1, "", "", " grey ", "grey"},
        {9, "", "", "", ""},
        {2, "", "", "", ""},
        {2, "yes", "", "", "YES"},
        {3, "no", "", "", ""},
        {3, "", "", "", "en-US"},
        {4, "dash.png", "", "", "Click to view image"},
        {4, "", "", "", ""},
    };
    for (const auto &c : cases) {
        TkxAttribute attribute;
        attribute.AttributeTypeId = c.type;
        attribute.SetValue(QString::fromLatin1(c.value));
        attribute.SetLocalValue(QString::fromLatin1(c.local));
        attribute.DefaultValue = QString::fromLatin1(c.def);
        EXPECT_EQ(data.GetAttributeDisplayText(&attribute), QString::fromLatin1(c.expected)) << c.value << c.type;
    }

    // The prefix goes together with the blank after it, and case does not count.
    EXPECT_EQ(TBrowserState::RemoveSubjectPrefix(u"[Ford Focus 2005] Remote start"_s, u"[Ford Focus 2005]"_s),
              u"Remote start"_s);
    EXPECT_EQ(TBrowserState::RemoveSubjectPrefix(u"[FORD FOCUS 2005] x"_s, u"[Ford Focus 2005]"_s), u"x"_s);
    // When nothing but the prefix, or the prefix and a blank, is there, the subject is returned
    // unchanged, so a topic is not left without a title.
    EXPECT_EQ(TBrowserState::RemoveSubjectPrefix(u"[Ford Focus 2005]"_s, u"[Ford Focus 2005]"_s),
              u"[Ford Focus 2005]"_s);
    EXPECT_EQ(TBrowserState::RemoveSubjectPrefix(u"[Ford Focus 2005] "_s, u"[Ford Focus 2005]"_s),
              u"[Ford Focus 2005] "_s);

    TkxTopic topic;
    topic.Subject = u"Remote start on a Focus"_s;
    TkxThread post;
    post.Body = u"The 2005 Ford Focus needs a bypass"_s;
    // Without a post only the subject is searched. The text has to occur as a whole phrase:
    // "Focus" alone in the subject does not match "2005 Ford Focus", but the post's body does.
    EXPECT_TRUE(TBrowserState::TopicMatchesText(&topic, nullptr, u"focus"_s));
    EXPECT_FALSE(TBrowserState::TopicMatchesText(&topic, nullptr, u"2005 Ford Focus"_s));
    EXPECT_TRUE(TBrowserState::TopicMatchesText(&topic, &post, u"2005 ford focus"_s));

    kxVehicle2 *vehicle = data.GetCurrentVehicle();
    // Before a vehicle is shown both objects exist with the id -1, so callers test the id and not
    // the pointer.
    EXPECT_EQ(vehicle->VehicleID, -1);
    EXPECT_EQ(data.GetSelectedVehicle()->VehicleID, -1);
    vehicle->Year = 2008;
    vehicle->GetMake()->Make = u"Ford"_s;
    vehicle->GetModel()->Model = u"Focus"_s;
    vehicle->GetBodyType()->BodyType = u"Sedan"_s;
    vehicle->RightHandDrive = true;
    // Only the title mentions right-hand drive. The plain description leaves it out, which matters
    // because the description is also what names history entries and recent vehicles.
    EXPECT_EQ(data.GetVehicleTitle(), u"2008 Ford Focus Sedan (RIGHT HAND DRIVE)"_s);
    EXPECT_EQ(FormatVehicleDescription(vehicle), u"2008 Ford Focus Sedan"_s);
    vehicle->Trim = u"SES"_s;
    EXPECT_EQ(FormatVehicleDescription(vehicle), u"2008 Ford Focus Sedan SES"_s);
}

// Shows 101, then 101 again, then 201, and follows what is added to the shared trees, what is kept
// and what is only unmarked. The trees stay the same objects throughout, so pointers taken after
// the first vehicle are still used after the second.
TEST_F(VehicleDataTest, ShowingAVehicleLoadsItsValuesAndTellsTheViews)
{
    TBrowserState &data = Start();
    QList<int> received;
    TkxMessageReceiver receiver;
    receiver.OnMessage = [&](int code, const std::any &object, TkxMessageReceiver *) {
        if (code == VehicleSelectedCode)
            received << MessageObject<kxVehicle2>(code, object)->VehicleID;
    };
    // The receiver is a local object that the dispatcher knows by address. The state outlives this
    // function, so it has to be removed at the end.
    data.GetMessageDispatcher()->AddReceiver(&receiver);
    int refreshes = 0;
    QObject::connect(&data, &TBrowserState::VehicleTreeRefreshRequested, [&] { ++refreshes; });

    data.ShowVehicle(101);
    // LoadStructures was not called here: ShowVehicle loads the structures itself when they are
    // still needed.
    EXPECT_TRUE(data.StructuresLoaded());
    EXPECT_TRUE(data.ValuesLoaded());
    EXPECT_EQ(received, QList<int>{101});
    EXPECT_EQ(data.GetCurrentVehicle()->GetModel()->Model, u"F-150"_s);
    // The vehicle's products join their categories, marked with its id; the
    // manufacturers the list lacks are asked for once.
    TkxProductCategoryList *products = data.GetProductCategories();
    TkxProductCategory *oneWay = products->FindById(11);
    TkxProductCategory *coaxial = products->FindById(21);
    ASSERT_NE(oneWay, nullptr);
    ASSERT_NE(coaxial, nullptr);
    EXPECT_EQ(Products(oneWay->Products()), u"VL-4200:101 VL-BP1:101 CV-TH4:101"_s);
    EXPECT_EQ(Products(coaxial->Products()), u"BL-65C:101"_s);
    EXPECT_EQ(oneWay->GetHasVehicleProducts(), 1);
    EXPECT_EQ(products->FindById(12)->GetHasVehicleProducts(), 0);
    EXPECT_EQ(VehicleProducts(data), u"VL-4200 VL-BP1 CV-TH4 BL-65C"_s);
    // The control lists the manufacturer ids asked for, with one pair of brackets for each
    // request.
    EXPECT_EQ(m_control(u"populated"_s), u"(1,2,3)"_s);
    ASSERT_EQ(data.GetManufacturers()->GetCount(), 3);
    EXPECT_EQ(data.GetManufacturers()->GetItem(2)->Manufacturer, u"Basslund"_s);
    // Kept to check later that the second vehicle, which shares this product, reuses the same
    // object.
    TkxProduct *speakers = coaxial->Products()->GetItem(0);
    TkxAttributeCategoryList *categories = data.GetAttributeStructure()->Categories();
    EXPECT_EQ(categories->FindAttribute(1001)->Value(), u"RED"_s);
    EXPECT_EQ(categories->FindAttribute(1002)->LocalValue(), u"BEHIND THE KNEE PANEL"_s);
    // The vehicle's maps are narrowed to its own products: for category 21 the full map has 3 and
    // 5, but this vehicle only has a product of 3.
    EXPECT_EQ(Map(data.GetVehicleCategoryManufacturers()), u"11:1,2 21:3"_s);
    EXPECT_EQ(Map(data.GetVehicleCategoryNonUniversalManufacturers()), u"11:2 21:3"_s);
    // Document and product categories are numbered separately; 21 here has nothing to do with the
    // coaxial speakers' category.
    TkxDocumentCategory *dash = data.GetDocumentCategories()->FindById(21);
    ASSERT_NE(dash, nullptr);
    EXPECT_TRUE(dash->HasVehicleDocuments);
    ASSERT_EQ(dash->Documents()->GetCount(), 1);
    EXPECT_EQ(dash->Documents()->GetItem(0)->VehicleId, 101);
    TkxTopicSearchResults *topics = data.GetTopicSearchResults();
    // The count is checked first because the loop would also pass on an empty list. No subject may
    // still begin with a bracketed vehicle prefix.
    ASSERT_EQ(topics->GetCount(), 4);
    for (int i = 0; i < topics->GetCount(); ++i)
        EXPECT_FALSE(topics->GetItem(i)->Subject.startsWith(u'[')) << topics->GetItem(i)->Subject.toStdString();

    // The same vehicle again: nothing loaded, nothing recorded.
    data.ShowVehicle(101);
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(data.GetHistory()->Count(), 1);
    EXPECT_EQ(data.RecentVehicles().size(), 1);
    EXPECT_EQ(refreshes, 2);

    // Another: the old marks go, measurements read in inches.
    data.ShowVehicle(201);
    // The document stays in its category and only loses the vehicle's id, just as the products do.
    EXPECT_EQ(dash->Documents()->GetItem(0)->VehicleId, -1);
    EXPECT_FALSE(dash->HasVehicleDocuments);
    EXPECT_EQ(categories->FindAttribute(1001)->Value(), u"BLACK"_s);
    EXPECT_EQ(categories->FindAttribute(1002)->LocalValue(), u""_s);
    // The unit is added before the value goes to upper case, so it reads "(INCHES)" here and not
    // "(inches)".
    EXPECT_EQ(categories->FindAttribute(1010)->Value(), u"12 X 4 (INCHES)"_s);
    EXPECT_EQ(categories->FindAttribute(1012)->Value(), u"4.5 (POUNDS)"_s);
    EXPECT_EQ(data.GetSelectedVehicle()->VehicleID, 201);
    // The marks of the first vehicle's products go; a product already held
    // is kept, not fetched again, and only the new manufacturer is asked.
    EXPECT_EQ(Products(oneWay->Products()), u"VL-4200:-1 VL-BP1:-1 CV-TH4:-1"_s);
    // BL-65C belongs to both vehicles, so its mark changes from 101 to 201, and QT-CX6 joins after
    // it.
    EXPECT_EQ(Products(coaxial->Products()), u"BL-65C:201 QT-CX6:201"_s);
    EXPECT_EQ(coaxial->Products()->GetItem(0), speakers);
    EXPECT_EQ(VehicleProducts(data), u"BL-65C QT-CX6"_s);
    EXPECT_EQ(m_control(u"populated"_s), u"(1,2,3)(5)"_s);
    EXPECT_EQ(data.GetManufacturers()->GetCount(), 4);
    EXPECT_EQ(received, (QList<int>{101, 201}));
    data.GetMessageDispatcher()->RemoveReceiver(&receiver);
}

TEST_F(VehicleDataTest, ProductsOfACategoryNotInTheTreeAreSkippedTheirMakersStillAsked)
{
    TBrowserState &data = Start();
    data.LoadStructures();
    TkxProductCategory *speakers = data.GetProductCategories()->FindById(2);
    ASSERT_NE(speakers, nullptr);
    // Removed after LoadStructures. ShowVehicle does not load the structures again in the same
    // run, so the category is still missing when the vehicle's products arrive.
    speakers->Categories()->Delete(speakers->Categories()->IndexOfCategoryId(21));
    data.ShowVehicle(101);
    EXPECT_TRUE(data.ValuesLoaded());
    // BL-65C belongs to category 21 and is left out, yet its manufacturer, 3, is still in the
    // request checked below.
    EXPECT_EQ(VehicleProducts(data), u"VL-4200 VL-BP1 CV-TH4"_s);
    EXPECT_EQ(speakers->GetHasVehicleProducts(), 0);
    EXPECT_EQ(m_control(u"populated"_s), u"(1,2,3)"_s);
}

TEST_F(VehicleDataTest, HistoryAndRecentVehicles)
{
    TBrowserState &data = Start();
    data.ShowVehicle(101);
    data.ShowVehicle(110);
    data.ShowVehicle(201);
    TqelHistory *history = data.GetHistory();
    ASSERT_EQ(history->Count(), 3);
    EXPECT_EQ(history->Items(0)->Caption, u"2004 Ford F-150 Pickup XLT"_s);
    EXPECT_EQ(history->Items(1)->Caption, u"2008 Ford Focus Sedan"_s);
    // Back to the first, then another: the entries after it go.
    data.ShowVehicle(int(history->Items(history->GoBack())->Data));
    data.ShowVehicle(int(history->Items(history->GoBack())->Data));
    // Going back only moves the position. The vehicle shown is the entry at that position already,
    // so nothing is added or cut.
    EXPECT_EQ(history->Count(), 3);
    // The position is at 101 after two steps back, so 110 and 201 are cut and 205 follows it,
    // which leaves two entries.
    data.ShowVehicle(205);
    ASSERT_EQ(history->Count(), 2);
    EXPECT_EQ(history->Items(1)->Data, 205);
    // 102 has the description of 101: one recent item, the later id.
    data.ShowVehicle(102);
    QStringList recent;
    for (const auto &item : data.RecentVehicles())
        recent << u"%1=%2"_s.arg(item.VehicleId).arg(item.Description);
    // The newest is last, and showing a vehicle again moves it to the end. After 101, 110, 201,
    // then 110 and 101 again, the order is 201, 110, 101; 205 is added, and 102 replaces 101
    // because the descriptions are equal.
    EXPECT_EQ(recent, QStringList({u"201=2010 Honda Civic Sedan lx"_s, u"110=2008 Ford Focus Sedan"_s,
                                   u"205=2012 Toyota Hilux Pickup SR5"_s, u"102=2004 Ford F-150 Pickup XLT"_s}));

    for (int i = 0; i < 21; ++i)
        data.AddToHistory(1000 + i, u"Vehicle %1"_s.arg(i));
    // The list holds 20 at most and drops from the front: four earlier items and 21 new ones make
    // 25, so the four and "Vehicle 0" go.
    ASSERT_EQ(data.RecentVehicles().size(), 20);
    EXPECT_EQ(data.RecentVehicles().first().Description, u"Vehicle 1"_s);
    // The vehicle is already the current history entry, so nothing is added and the result is -1
    // instead of an index.
    EXPECT_EQ(data.AddToHistory(1020, u"Vehicle 20"_s), -1);

    // Saved at shutdown in list order, read back at the next start; a value
    // whose name is no vehicle id is skipped.
    m_data.reset();
    TRegistry reg;
    // Opened without creating it, so the check fails if the shutdown did not write the key.
    ASSERT_TRUE(reg.OpenKey(RecentKey, false));
    QStringList names = reg.GetValueNames();
    ASSERT_EQ(names.size(), 20);
    EXPECT_EQ(names.first(), u"1001"_s);
    reg.WriteString(u"not a number"_s, u"2001 Hand Written"_s);
    reg.WriteString(u"999"_s, u"2005 Ford Focus Sedan"_s);
    const auto module = MakeApplicationData();
    TBrowserState &next = State();
    // The 20 saved items and 999 make 21: the limit is applied when a vehicle is added, not when
    // the list is read.
    ASSERT_EQ(next.RecentVehicles().size(), 21);
    EXPECT_EQ(next.RecentVehicles().first().VehicleId, 1001);
    EXPECT_EQ(next.RecentVehicles().last().VehicleId, 999);
    EXPECT_EQ(next.RecentVehicles().last().Description, u"2005 Ford Focus Sedan"_s);
}

TEST_F(VehicleDataTest, AFailedLoadIsTriedAgainAndAnUnknownCompanyVehicleIsReported)
{
    TBrowserState &data = Start();
    data.ShowVehicle(101);
    m_control(u"fault 1"_s);
    // The new id is set before the load, so after the failure 205 is current but its values are
    // not loaded, and the history has no entry for it.
    EXPECT_ANY_THROW(data.ShowVehicle(205));
    EXPECT_EQ(data.CurrentVehicleId(), 205);
    EXPECT_FALSE(data.ValuesLoaded());
    EXPECT_EQ(data.GetHistory()->Count(), 1);
    m_control(u"fault 0"_s);
    // The same id as before, but this time it is not skipped, because the values are still
    // missing. The history entry follows only once the load succeeds.
    data.ShowVehicle(205);
    EXPECT_TRUE(data.ValuesLoaded());
    EXPECT_EQ(data.GetCurrentVehicle()->VehicleID, 205);
    EXPECT_EQ(data.GetHistory()->Count(), 2);

    QStringList messages;
    // Answers task dialogs in place of a user, so the test does not stand waiting at a modal
    // window, and keeps their texts.
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &dialog) {
        messages << dialog.Content();
        return std::optional<TaskDialogResult>(TaskDialogResult());
    });
    data.ShowCompanyVehicle(testsvc::SampleCompanyId, 99);
    EXPECT_EQ(messages, QStringList{u"The specified vehicle was not found."_s});
    EXPECT_EQ(data.CurrentVehicleId(), 205);
    // The number is the company's own: 17 there stands for vehicle 101.
    data.ShowCompanyVehicle(testsvc::SampleCompanyId, 17);
    EXPECT_EQ(data.CurrentVehicleId(), 101);
    // A description can be had without showing the vehicle; an unknown id gives an empty text, not
    // an error.
    EXPECT_EQ(data.GetVehicleDescription(110), u"2008 Ford Focus Sedan"_s);
    EXPECT_EQ(data.GetVehicleDescription(999), u""_s);
}

TEST_F(VehicleDataTest, EditedValuesGoToTheServerWithTheUsersRights)
{
    TBrowserState &data = Start();
    data.ShowVehicle(201);
    TkxAttribute *speaker = data.GetAttributeStructure()->Categories()->FindAttribute(1007);
    data.SetAttributeValue(speaker, u"8 in"_s);
    EXPECT_EQ(speaker->Value(), u"8 IN"_s);
    data.SetAttributeValue(speaker, u"8 IN"_s);  // the same without regard to case: nothing

    // From here the server turns changes down until "refuse 0".
    m_control(u"refuse 1"_s);
    try {
        data.SetAttributeValue(speaker, u"10 in"_s);
        ADD_FAILURE() << "a refusal raises";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(u"\"Front speaker size\""_s)) << error.Message().toStdString();
    }
    // After a refusal the tree must still hold what the server holds, so neither the shared nor
    // the local value may have moved.
    EXPECT_EQ(speaker->Value(), u"8 IN"_s);
    EXPECT_EQ(speaker->LocalValue(), u""_s);
    m_control(u"refuse 0"_s);

    // A user with local values only: a local value, cleared again by typing
    // the shared value back.
    m_data.reset();
    // Stored while no data module is alive, so the next Start() logs in as this user.
    StoreLogin(QString::fromUtf16(testsvc::LocalUserName), QString::fromUtf16(testsvc::LocalPassword));
    TBrowserState &local = Start();
    local.ShowVehicle(201);
    speaker = local.GetAttributeStructure()->Categories()->FindAttribute(1007);
    // The first user's change is seen in a new run under another login, so it reached the server
    // as a shared value.
    EXPECT_EQ(speaker->Value(), u"8 IN"_s);
    local.SetAttributeValue(speaker, u"7 in"_s);
    EXPECT_EQ(speaker->LocalValue(), u"7 IN"_s);
    EXPECT_EQ(speaker->Value(), u"8 IN"_s);
    m_control(u"refuse 1"_s);
    EXPECT_THROW(local.SetAttributeValue(speaker, u"9 in"_s), Exception);
    EXPECT_EQ(speaker->LocalValue(), u"7 IN"_s);
    m_control(u"refuse 0"_s);
    Start().ShowVehicle(201);
    // Looked up again after each Start(), because an attribute belongs to the tree of its own run.
    // The value found now comes from the server, not from memory.
    speaker = State().GetAttributeStructure()->Categories()->FindAttribute(1007);
    EXPECT_EQ(speaker->LocalValue(), u"7 IN"_s);
    // "8 in" equals the shared "8 IN" without regard to case, so the local value is removed
    // instead of being stored as a copy. The run after this confirms that the server dropped it
    // too.
    State().SetAttributeValue(speaker, u"8 in"_s);
    EXPECT_EQ(speaker->LocalValue(), u""_s);
    Start().ShowVehicle(201);
    EXPECT_EQ(State().GetAttributeStructure()->Categories()->FindAttribute(1007)->LocalValue(), u""_s);
}

TEST_F(VehicleDataTest, AddingAFavourite)
{
    const auto module = MakeApplicationData();
    TBrowserState &data = State();
    data.GetVehicleFavorites()->Add()->SetCaption(u"Truck"_s);
    data.GetVehicleFavorites()->GetItem(0)->SetVehicleId(102);
    QList<int> added;
    QObject::connect(&data, &TBrowserState::FavoriteAdded, [&](int index) { added << index; });

    // Already a favourite: its caption, no dialog.
    QStringList messages;
    ScopedTaskDialogAnswerer answerer([&](const TaskDialog &dialog) {
        messages << dialog.Content();
        return std::optional<TaskDialogResult>(TaskDialogResult());
    });
    bool dialogShown = false;
    // A timer of 0 fires only in an event loop. Had AddFavorite opened its modal dialog, the
    // dialog's loop would have fired it and the form would have been found.
    QTimer::singleShot(0, [&] { dialogShown = AddFavoriteForm() != nullptr; });
    EXPECT_FALSE(data.AddFavorite(102, u"2004 Ford F-150 Pickup XLT"_s));
    EXPECT_EQ(messages, QStringList{u"The selected vehicle is already in your favorites as\n'Truck'"_s});
    // Runs the timer that is still pending, so that it does not fire later, inside a dialog that
    // the test does open, or after its captured flag is gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogShown);

    // Cancel adds nothing; OK adds the edited name, made unique.
    const auto answer = [](const QString &name, const char *button) {
        // Must be queued before AddFavorite, which blocks while its dialog is open; the dialog's
        // own loop then runs this. The name is captured by copy because the outer lambda has
        // returned by then.
        QTimer::singleShot(0, [name, button] {
            TAddFavoriteForm *form = AddFavoriteForm();
            ASSERT_NE(form, nullptr);
            auto *edit = form->findChild<QLineEdit *>(u"NameEdit"_s);
            EXPECT_EQ(edit->text(), u"2004 Ford F-150 Pickup XLT"_s);
            edit->setText(name);
            form->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        });
    };
    answer(u"Mine"_s, "CancelButton");
    EXPECT_FALSE(data.AddFavorite(101, u"2004 Ford F-150 Pickup XLT"_s));
    EXPECT_EQ(data.GetVehicleFavorites()->GetCount(), 1);
    answer(u" truck "_s, "OKButton");
    EXPECT_TRUE(data.AddFavorite(101, u"2004 Ford F-150 Pickup XLT"_s));
    ASSERT_EQ(data.GetVehicleFavorites()->GetCount(), 2);
    // The name is trimmed and compared without regard to case, so " truck " collides with "Truck"
    // and gets a number.
    EXPECT_EQ(data.GetVehicleFavorites()->GetItem(1)->Caption, u"truck (2)"_s);
    EXPECT_EQ(data.GetVehicleFavorites()->GetItem(1)->VehicleId, 101);
    // One signal with the new item's index; neither the existing favourite nor the cancelled
    // dialog sent one.
    EXPECT_EQ(added, QList<int>{1});
    EXPECT_EQ(AddFavoriteForm(), nullptr);

    // A blank name cannot be confirmed.
    TAddFavoriteForm form;
    form.SetFavoriteName(u"  "_s);
    // Two blanks count as no name, so the button depends on the trimmed text.
    EXPECT_FALSE(form.findChild<QPushButton *>(u"OKButton"_s)->isEnabled());
    form.SetFavoriteName(u"Van"_s);
    EXPECT_TRUE(form.findChild<QPushButton *>(u"OKButton"_s)->isEnabled());
}

// Plants a recent vehicle, a favourite and a cache index, then checks that they survive a start
// that was aborted, and that an ordinary start and close writes them all.
TEST_F(VehicleDataTest, AnAbortedStartWritesNothingBackANormalOneWritesEverything)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(RecentKey, true));
        reg.WriteString(u"205"_s, u"2012 Toyota Hilux Pickup SR5"_s);
        // The leading backslash makes the path count from the root key; without it TRegistry would
        // look below the key opened just before.
        ASSERT_TRUE(reg.OpenKey(u"\\"_s + FavoritesKey, true));
        reg.WriteInteger(u"Hilux"_s, 205);
    }
    const QString index = CacheFolder() + u"cache.dat"_s;
    // Any rewriting of the index would replace this text, so finding it unchanged later proves
    // that nothing was written.
    WriteFile(index, "hand-made index");
    // Without a connection the start asks the user what to do, and the answerer below chooses to
    // abort.
    ApplicationDataSeams().CheckInternetConnection = [] { return false; };
    {
        ScopedTaskDialogAnswerer abort([](const TaskDialog &) {
            TaskDialogResult result;
            result.modalResult = mrAbort;
            return std::optional<TaskDialogResult>(result);
        });
        // Destroyed at the end of this block, before the answerer, so the checks that follow see
        // the state after its shutdown and not merely after the failed start.
        const auto aborted = MakeApplicationData();
        EXPECT_TRUE(StartupAborted(*aborted));
    }
    EXPECT_EQ(FileText(index), u"hand-made index"_s);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(RecentKey));
    EXPECT_EQ(reg.GetValueNames(), QStringList{u"205"_s});
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\"_s + FavoritesKey));
    EXPECT_EQ(reg.GetValueNames(), QStringList{u"Hilux"_s});

    // A normal start and close: both lists and the index written back.
    ApplicationDataSeams().CheckInternetConnection = [] { return true; };
    // The planted index is removed, so the file found after the next close must have been written
    // by that run.
    QFile::remove(index);
    {
        const auto module = MakeApplicationData();
        TBrowserState &normal = State();
        EXPECT_EQ(normal.RecentVehicles().size(), 1);
    }
    EXPECT_TRUE(QFileInfo::exists(index));
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\"_s + RecentKey));
    EXPECT_EQ(reg.ReadString(u"205"_s), u"2012 Toyota Hilux Pickup SR5"_s);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\"_s + FavoritesKey));
    EXPECT_EQ(reg.ReadInteger(u"Hilux"_s), 205);
}

// The form gets its counts through the session manager when it is constructed, so the login in
// Start() has to come first.
TEST_F(VehicleDataTest, StatisticsDialogChartsTheServiceCounts)
{
    TBrowserState &data = Start();
    // Fixes today's date, since the axis label depends on it: the period goes back three months,
    // from 3/31/26 to 12/31/25.
    TUpdatedDataForm::Clock() = [] { return ToDate(QDate(2026, 3, 31)); };
    const QLocale previous;
    QLocale::setDefault(QLocale(u"en_US"_s));
    TUpdatedDataForm form(*data.GetSessionManager());
    QChart *chart = form.Chart();
    ASSERT_EQ(chart->series().size(), 1);
    auto *series = qobject_cast<QBarSeries *>(chart->series().first());
    ASSERT_NE(series, nullptr);
    QStringList labels;
    // Each count is a bar set of its own with a single value, all under one category, so the
    // labels name the bars and the axis names the period.
    for (QBarSet *set : series->barSets()) {
        labels << set->label();
        EXPECT_EQ(set->count(), 1);
    }
    EXPECT_EQ(labels, QStringList({u"Total Vehicles"_s, u"New Vehicles"_s, u"Updated Vehicles"_s,
                                   u"New Documents"_s, u"Associated Documents"_s, u"New Products"_s,
                                   u"Associated Products"_s}));
    EXPECT_EQ(series->barSets().first()->at(0), 16);
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categories(), QStringList{u"12/31/25 - 3/31/26"_s});
    EXPECT_EQ(form.windowTitle(), u"Updated Data Statistics"_s);
    // The locale and the clock are shared by the whole process, so both are put back for the tests
    // that follow.
    QLocale::setDefault(previous);
    TUpdatedDataForm::Clock() = {};
}

} // namespace
} // namespace korv::test
