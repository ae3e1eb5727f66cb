// The business-processor rules of the product tables over a delta change,
// and the ProductFeatures client typed table, which no data module holds.
#include "AccessoryProductsServer_Intf.h"
#include "ContentTables.h"
#include "Documents2Server_Intf.h"
#include "ProductAccessoriesServer_Intf.h"
#include "ProductDocumentsServer_Intf.h"
#include "ProductFeatureValuesServer_Intf.h"
#include "ProductFeatures.h"
#include "ProductFeaturesServer_Intf.h"
#include "ProductVehicleNotesServer_Intf.h"

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Runs f and returns the message of the std::exception it throws, or an empty string when it
// returns normally. An empty result therefore means no error, and anything thrown that is not a
// std::exception passes through to the test runner.
QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A processor on one change of a delta with the given fields.
struct Change {
    // The members are built in declaration order, so delta must stay declared before change, which
    // refers to it. The processor holds the address of this object's own change, so a copied
    // Change would still point at the change of its source.
    explicit Change(const QStringList &fields) : delta(fields), change(delta) { processor.CurrentChange = &change; }
    TDADelta delta;
    TDADeltaChange change;
    TDABusinessProcessor processor;
};

// Finds the factory registered under Rules::RulesID, lets it build the object as its base type,
// then hands ownership over to a pointer of the concrete type.
template <class Rules>
std::unique_ptr<Rules> Make(TDABusinessProcessor &processor)
{
    TDABusinessProcessorRulesFactory factory = FindBusinessProcessorRules(QString::fromLatin1(Rules::RulesID));
    EXPECT_TRUE(factory) << Rules::RulesID;
    // An EXPECT does not stop the function, and an ASSERT cannot be used where a value is
    // returned, so this check keeps an empty factory from being called.
    if (!factory)
        return nullptr;
    std::unique_ptr<TDABusinessProcessorRules> made = factory(processor);
    auto *rules = dynamic_cast<Rules *>(made.get());
    EXPECT_NE(rules, nullptr);
    (void)made.release();
    return std::unique_ptr<Rules>(rules);
}

class ServerRules : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so both initializers are called repeatedly when the
    // tests share a process.
    void SetUp() override
    {
        ContentTables_Initialize();
        ProductFeatures_Initialize();
    }
};

const QStringList kDocumentFields = {"DocumentId", "DocumentTypeId", "CategoryId", "DocumentName", "FileName",
                                     "Publish", "Universal", "CreatedBy", "UpdatedBy", "CreateDate", "UpdateDate",
                                     "FileUpdateDate", "FileChecksum", "FileData", "LocalFilePath", "LocalChecksum",
                                     "OriginalChecksum", "VehicleImage", "ProductImage"};
// Zero-based position of "FileData" in kDocumentFields. The tests index the value lists with it
// directly, so it has to change whenever a field is added or moved before that name.
constexpr int FileData = 13;

} // namespace

TEST_F(ServerRules, EveryClassIsRegisteredUnderItsRulesIdAndAnswersItsInterfaces)
{
    // An empty field list is enough here, because no field is read or written through these rules.
    Change c({});
    auto accessories = Make<TAccessoryProductsBusinessProcessorRules>(c.processor);
    EXPECT_NE(dynamic_cast<IAccessoryProducts *>(accessories.get()), nullptr);
    EXPECT_NE(dynamic_cast<IAccessoryProductsDelta *>(accessories.get()), nullptr);
    EXPECT_STREQ(IAccessoryProductsDelta::IID, TAccessoryProductsBusinessProcessorRules::RulesID);
    EXPECT_NE(Make<TDocuments2BusinessProcessorRules>(c.processor), nullptr);
    EXPECT_NE(Make<TProductAccessoriesBusinessProcessorRules>(c.processor), nullptr);
    EXPECT_NE(Make<TProductDocumentsBusinessProcessorRules>(c.processor), nullptr);
    EXPECT_NE(Make<TProductFeatureValuesBusinessProcessorRules>(c.processor), nullptr);
    EXPECT_NE(Make<TProductVehicleNotesBusinessProcessorRules>(c.processor), nullptr);
    auto features = Make<TProductFeaturesBusinessProcessorRules>(c.processor);
    EXPECT_NE(dynamic_cast<IProductFeatures *>(features.get()), nullptr);
    // Not among the data tables' rules; the ProductFeatures client table is.
    EXPECT_FALSE(FindDataTableRules(QString::fromLatin1(TProductFeaturesBusinessProcessorRules::RulesID)));
    EXPECT_TRUE(FindDataTableRules(QStringLiteral("{1BF4B5D9-32A7-42F8-AB60-C1A7C053DE81}")));

    TDADataTable table;
    DefineProductFeatures(table);
    // One row, with its values in schema order: the id 2, then the text that the typed getters
    // must give back.
    table.LoadFromStreamTable(
        TDAStreamTable::FromValues(table.LogicalName(), table.Schema(), {QVariant(2), QStringLiteral("Two-way")}));
    table.SetBusinessRulesID(QString::fromLatin1(TProductFeaturesDataTableRules::RegistrationID));
    IProductFeatures *typed = table.Supports<IProductFeatures>();
    EXPECT_EQ(typed->GetProductFeatureIdValue(), 2);
    EXPECT_EQ(typed->GetProductFeatureValue(), QStringLiteral("Two-way"));
}

TEST_F(ServerRules, NewAndOldValuesByName)
{
    // The delta carries the fields in an order of its own.
    Change c({"value", "ProductFeature", "ProductId", "ProductFeatureId"});
    // Values are matched to fields by position: value is true, ProductFeature "Keyless entry",
    // ProductId 5001 and ProductFeatureId 1. The new values below stop after two, so ProductId and
    // ProductFeatureId have no new entry at all.
    c.change.OldValues = {true, QStringLiteral("Keyless entry"), 5001, 1};
    c.change.NewValues = {QVariant(), QStringLiteral("Keyless")};
    auto rules = Make<TProductFeatureValuesBusinessProcessorRules>(c.processor);

    // A change that clears a field.
    EXPECT_TRUE(rules->GetvalueIsNull());
    EXPECT_FALSE(rules->GetOldvalueIsNull());
    EXPECT_TRUE(rules->GetOldvalueValue());
    EXPECT_EQ(rules->GetProductFeatureValue(), QStringLiteral("Keyless"));
    EXPECT_EQ(rules->GetOldProductFeatureValue(), QStringLiteral("Keyless entry"));
    EXPECT_EQ(rules->GetOldProductIdValue(), 5001);
    EXPECT_TRUE(rules->GetProductIdIsNull());  // past the new values

    rules->SetvalueIsNull(false);  // leaves Null
    EXPECT_TRUE(rules->GetvalueIsNull());
    // ProductFeatureId is at index 3, so the list grows from two entries to four. The entry this
    // creates at index 2, ProductId, stays Null, which the conversion error below depends on.
    rules->SetProductFeatureIdValue(7);  // the new values grow to it
    ASSERT_EQ(c.change.NewValues.size(), 4u);
    EXPECT_EQ(rules->GetProductFeatureIdValue(), 7);
    rules->SetProductFeatureIsNull(true);
    EXPECT_TRUE(rules->GetProductFeatureIsNull());
    // Index 1 is ProductFeature: setting its new value to Null leaves the old one alone.
    EXPECT_EQ(c.change.OldValues[1], QVariant(QStringLiteral("Keyless entry")));

    // A typed getter throws on Null instead of returning a default, so callers test the matching
    // IsNull getter first.
    EXPECT_TRUE(ErrorOf([&] { rules->GetProductIdValue(); }).contains(u"(Null) into type (Integer)"));
    // With a field absent from the delta, creating the rules still works; the error comes only
    // when that field is used.
    Change narrow({"ProductId"});
    auto short_ = Make<TProductFeatureValuesBusinessProcessorRules>(narrow.processor);
    EXPECT_EQ(ErrorOf([&] { short_->GetvalueIsNull(); }), QStringLiteral("Cannot find field value"));
    EXPECT_EQ(ErrorOf([&] { short_->SetProductFeatureValue(QStringLiteral("x")); }),
              QStringLiteral("Cannot find field ProductFeature"));
    // The failed write threw before it could grow the list.
    EXPECT_TRUE(narrow.change.NewValues.empty());
}

TEST_F(ServerRules, TableOperationsAreTheClientsOnly)
{
    Change c(kDocumentFields);
    auto rules = Make<TProductDocumentsBusinessProcessorRules>(c.processor);
    // These three getters answer with default values, while the calls further down throw.
    EXPECT_EQ(rules->GetState(), TDADataTableState::Browse);
    EXPECT_EQ(rules->GetMasterOptions(), TDAMasterOptions());
    EXPECT_EQ(rules->GetDetailOptions(), TDADetailOptions());
    const QString refused = QStringLiteral("This method is not supported on the Business Processor Rule, but only "
                                           "on the client.");
    EXPECT_EQ(ErrorOf([&] { rules->Open(); }), refused);
    EXPECT_EQ(ErrorOf([&] { rules->Next(); }), refused);
    EXPECT_EQ(ErrorOf([&] { rules->GetEOF(); }), refused);
    EXPECT_EQ(ErrorOf([&] { rules->Locate(QStringLiteral("ProductId"), {1}); }), refused);
    EXPECT_EQ(ErrorOf([&] { rules->SetMasterOptions({}); }), refused);
    EXPECT_EQ(ErrorOf([&] { rules->GetRecordCount(); }), refused);
}

TEST_F(ServerRules, FileDataGoesThroughTheKeptStream)
{
    Change c(kDocumentFields);
    // Both lists get one Null entry for each of the 19 fields, so indexing them with FileData
    // stays in range.
    c.change.OldValues.assign(kDocumentFields.size(), QVariant());
    c.change.NewValues.assign(kDocumentFields.size(), QVariant());
    c.change.NewValues[FileData] = QByteArray("longer bytes");
    auto rules = Make<TDocuments2BusinessProcessorRules>(c.processor);

    std::shared_ptr<IROStream> stream = rules->GetFileDataValue();
    EXPECT_EQ(stream->Stream().Bytes(), QByteArray("longer bytes"));
    EXPECT_EQ(stream->Position(), 0);
    // Filling the stream stored nothing: a string value gives its characters.
    c.change.NewValues[FileData] = QStringLiteral("text");
    // This read refills the same stream object, so the variable stream now holds "text" too, with
    // nothing left of the 12 earlier bytes.
    EXPECT_EQ(rules->GetFileDataValue()->Stream().Bytes(), QByteArray("text"));
    EXPECT_EQ(c.change.NewValues[FileData], QVariant(QStringLiteral("text")));

    // A write stores the whole stream at once, each time.
    stream->SetPosition(4);
    stream->Write("-1");
    EXPECT_EQ(c.change.NewValues[FileData], QVariant(QByteArray("text-1")));
    stream->Write("-2");
    EXPECT_EQ(c.change.NewValues[FileData], QVariant(QByteArray("text-1-2")));

    // In update mode: nothing until it ends, then the whole content once.
    c.change.NewValues[FileData] = QVariant();
    stream->BeginUpdate();
    // Drops "text-1-2", which the stream still holds because the Null was put into the change
    // without a read.
    stream->SetSize(0);
    stream->Write("new");
    EXPECT_FALSE(c.change.NewValues[FileData].isValid());
    // Read while updating: the stream as it is, at 0, the change unread.
    std::shared_ptr<IROStream> again = rules->GetFileDataValue();
    EXPECT_EQ(again, stream);
    EXPECT_EQ(again->Stream().Bytes(), QByteArray("new"));
    EXPECT_EQ(again->Position(), 0);
    stream->EndUpdate();
    EXPECT_EQ(c.change.NewValues[FileData], QVariant(QByteArray("new")));

    // A Null value after a longer one: empty, at 0.
    rules->SetFileDataIsNull(true);
    EXPECT_TRUE(rules->GetFileDataIsNull());
    EXPECT_EQ(stream->Size(), 3);  // untouched until the next read
    EXPECT_EQ(rules->GetFileDataValue()->Size(), 0);
    EXPECT_EQ(stream->Position(), 0);

    // Old values: a new stream each time, after its last byte.
    c.change.OldValues[FileData] = QByteArray("old");
    std::shared_ptr<IROStream> old1 = rules->GetOldFileDataValue();
    std::shared_ptr<IROStream> old2 = rules->GetOldFileDataValue();
    EXPECT_NE(old1, old2);
    EXPECT_NE(old1, stream);
    EXPECT_EQ(old1->Stream().Bytes(), QByteArray("old"));
    // Unlike the new value's stream, which is handed out at 0.
    EXPECT_EQ(old1->Position(), 3);
    old1->Write("x");  // no handler
    EXPECT_EQ(c.change.OldValues[FileData], QVariant(QByteArray("old")));
    c.change.OldValues[FileData] = QVariant();
    EXPECT_EQ(rules->GetOldFileDataValue()->Size(), 0);
    EXPECT_TRUE(rules->GetOldFileDataIsNull());
    // An integer cannot be turned into file data, so the read throws.
    c.change.NewValues[FileData] = 12;
    EXPECT_FALSE(ErrorOf([&] { rules->GetFileDataValue(); }).isEmpty());

    // A stream held past its rules object takes writes, which go nowhere.
    c.change.NewValues[FileData] = QVariant();
    // The shared pointer keeps the stream alive after the rules are destroyed.
    rules.reset();
    stream->Write("late");
    EXPECT_EQ(stream->Size(), 4);
    EXPECT_FALSE(c.change.NewValues[FileData].isValid());
}
