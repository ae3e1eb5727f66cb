// The product page of the options dialog, driving the real widgets, with
// the data module's session on the test product service (a server library).

#include "MainWindowTestPages.h"
#include "ProductOptionsFixture.h"

#include "RegistryHive.h"
#include "fBase.h"
#include "fMain.h"
#include "kxApplicationContext.h"
#include "kxProductStructure.h"
#include "qelSettings.h"

#include <QCheckBox>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace korv::test {
namespace {

// A page that shows products by the ranking.
class TRankedTestPage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TRankedTestPage(QWidget *owner) : TBasePage(owner) {}
    void RefreshPage() override { ++Refreshes; }
    static inline int Refreshes = 0;
};

// Every value of "Rank\" as "name=value", sorted.
QStringList RankValues()
{
    TRegistry reg;
    QStringList values;
    if (!reg.OpenKeyReadOnly(RankKey))
        return values;
    for (const QString &name : reg.GetValueNames())
        values << name + u'=' + QString::number(reg.ReadInteger(name));
    values.sort();
    return values;
}

QStringList Names(const QListWidget &list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? QString() : QStringLiteral(" (off)"));
    return names;
}

} // namespace

TEST_F(ProductOptionsTest, ThePageListsTheVisibleManufacturersInRankOrder)
{
    TOptionsForm form;
    TProductOptionsFrame *page = OpenPage(form);
    ASSERT_NE(page, nullptr);
    QListWidget &list = Find<QListWidget>(*page, "ManufacturerList");
    EXPECT_EQ(Names(list), QStringList({"Voltline", "Basslund", "Corvane (off)", "Nordhaven Acoustics"}))
        << "ranked ones by rank, then the unranked";
    EXPECT_TRUE(m_data->GetManufacturers()->Loaded());
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_FALSE(Find<QToolButton>(*page, "UpButton").isEnabled());
    EXPECT_TRUE(Find<QToolButton>(*page, "DownButton").isEnabled());
    EXPECT_TRUE(Find<QToolButton>(*page, "DefaultsButton").isEnabled()) << "ranking is on";
    EXPECT_FALSE(Find<QCheckBox>(*page, "UniversalCheckBox").isChecked());
    EXPECT_FALSE(ApplyEnabled(form));

    // The list is loaded once: what other pages add later shows up without
    // another call.
    TkxManufacturer *added = m_data->GetManufacturers()->Add();
    added->ManufacturerId = 77;
    added->Manufacturer = QStringLiteral("Aardvark Audio");
    Find<QPushButton>(form, "CancelButton").click();
    page = OpenPage(form);
    EXPECT_EQ(Names(Find<QListWidget>(*page, "ManufacturerList")),
              QStringList({"Voltline", "Basslund", "Corvane (off)", "Aardvark Audio", "Nordhaven Acoustics"}));
}

TEST_F(ProductOptionsTest, ApplyRewritesTheRankKeyAtOnce)
{
    TOptionsForm form;
    TProductOptionsFrame *page = OpenPage(form);
    ASSERT_NE(page, nullptr);
    QListWidget &list = Find<QListWidget>(*page, "ManufacturerList");

    // Nordhaven up one, Corvane shown again.
    list.setCurrentRow(3);
    EXPECT_FALSE(Find<QToolButton>(*page, "DownButton").isEnabled());
    Find<QToolButton>(*page, "UpButton").click();
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_TRUE(Find<QToolButton>(*page, "UpButton").isEnabled());
    EXPECT_TRUE(Find<QToolButton>(*page, "DownButton").isEnabled());
    list.item(3)->setCheckState(Qt::Checked);
    Find<QCheckBox>(*page, "UniversalCheckBox").setChecked(true);
    EXPECT_TRUE(ApplyEnabled(form));

    // The page itself writes the key (the dialog's later save of all
    // settings is not needed for it).
    ASSERT_TRUE(page->ApplyChanges());
    EXPECT_EQ(form.Frame(), page);
    EXPECT_FALSE(ApplyEnabled(form));
    // Straight from the file, as the next run (or one after a crash) reads
    // it: the whole new ranking and nothing of the old key's other values.
    RegistryHive::ResetAll();
    EXPECT_EQ(RankValues(), QStringList({"1=0", "1chk=1", "2=3", "2chk=1", "3=1", "3chk=1", "4=2", "4chk=1",
                                         "Ranked=1"}));
    EXPECT_TRUE(m_data->GetSettings()->GetBoolean(QStringLiteral("UniversalProducts"), false));
}

TEST_F(ProductOptionsTest, DefaultsStoreTheAlphabeticalOrderAllShownAndRankingOff)
{
    TOptionsForm form;
    TProductOptionsFrame *page = OpenPage(form);
    ASSERT_NE(page, nullptr);
    Find<QToolButton>(*page, "DefaultsButton").click();
    QListWidget &list = Find<QListWidget>(*page, "ManufacturerList");
    EXPECT_EQ(Names(list), QStringList({"Basslund", "Corvane", "Nordhaven Acoustics", "Voltline"}));
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_FALSE(Find<QToolButton>(*page, "DefaultsButton").isEnabled());
    EXPECT_TRUE(ApplyEnabled(form));

    Find<QPushButton>(form, "OkButton").click();
    EXPECT_EQ(form.Frame(), nullptr);
    EXPECT_EQ(RankValues(), QStringList({"1=3", "1chk=1", "2=1", "2chk=1", "3=0", "3chk=1", "4=2", "4chk=1",
                                         "Ranked=0"}));

    // Reopened: the stored order, and the defaults are in effect.
    page = OpenPage(form);
    EXPECT_EQ(Names(Find<QListWidget>(*page, "ManufacturerList")),
              QStringList({"Basslund", "Corvane", "Nordhaven Acoustics", "Voltline"}));
    EXPECT_FALSE(Find<QToolButton>(*page, "DefaultsButton").isEnabled());
    // Checking an item leaves the defaults.
    Find<QListWidget>(*page, "ManufacturerList").item(1)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(Find<QToolButton>(*page, "DefaultsButton").isEnabled());
}

TEST_F(ProductOptionsTest, ApplyRefreshesTheOpenRankedPages)
{
    ScopedMainFormTables tables;
    RegisterPage<TRankedTestPage>(QStringLiteral("Ranked"), 20);
    TProductOptionsFrame::RegisterRefreshedPage(&TRankedTestPage::staticMetaObject);
    m_data.reset(); // the window brings its own
    TMainForm mainForm;
    ApplicationData()->GetSessionManager()->SetLocation(QStringLiteral(CATALOG_SERVER_DLL));
    ASSERT_TRUE(ApplicationData()->GetSessionManager()->Login(
        GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName), QString::fromUtf16(testsvc::SamplePassword)));
    TOptionsForm form(&mainForm);
    TProductOptionsFrame *page = OpenPage(form);
    ASSERT_NE(page, nullptr);
    TRankedTestPage::Refreshes = 0;
    page->ApplyChanges();
    EXPECT_EQ(TRankedTestPage::Refreshes, 0) << "not open";
    mainForm.ShowPage<TRankedTestPage>();
    page->ApplyChanges();
    EXPECT_EQ(TRankedTestPage::Refreshes, 1);
}

TEST(ProductOptionsRanks, CompareRanks)
{
    const struct {
        int rank1;
        const char *name1;
        int rank2;
        const char *name2;
        int sign;
    } cases[] = {
        {1, "b", 2, "a", -1},   // by rank first
        {5, "a", -1, "a", -1},  // ranked before unranked
        {-1, "a", 0, "z", 1},
        {2, "a", 2, "b", -1},   // equal ranks by name
        {-1, "b", -1, "a", 1},  // two unranked by name
        {-1, "B", -1, "a", -1}, // case-sensitively: capitals first
        {3, "x", 3, "x", 0},
    };
    for (const auto &c : cases) {
        const int result = TProductOptionsFrame::CompareRanks(c.rank1, QString::fromLatin1(c.name1), c.rank2,
                                                              QString::fromLatin1(c.name2));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.rank1 << c.name1 << " vs " << c.rank2 << c.name2;
    }
}

} // namespace korv::test

#include "ProductOptionsTest.moc"
