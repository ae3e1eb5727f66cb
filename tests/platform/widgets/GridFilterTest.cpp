/*
 * Drives a grid's filter through its header popup, its filter bar and direct calls, and checks
 * which rows stay and how the filter reads in words. Each test fills a fresh InstallsGrid, sets
 * criteria by column and compares Shown() with the expected names, listed alphabetically rather
 * than in row order. Criteria on different columns must all hold, and so must a value list and a
 * condition on one column. Switching a filter off keeps its criteria, while clearing drops them. A
 * saved filter must come back equal, and damaged input must leave the current one as it was.
 */
#include "Exception.h"
#include "GridTestSupport.h"
#include "WidgetTestSupport.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korv;
using korv::test::InstallsGrid;

namespace {

// The process's peak virtual size, which a large reservation raises even when
// none of it is touched.
qint64 PeakVirtualKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of zero, so the text is read whole and then split. A line
    // such as "VmPeak:  204800 kB" loses its 7-character label and the padding, and gives 204800.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

TEST(GridFilterTest, TheHeaderPopupFiltersByAValueListAndByACondition)
{
    InstallsGrid installs;
    QAction *filterAction = installs.HeaderAction(0, "Filter...");
    ASSERT_NE(filterAction, nullptr);
    filterAction->trigger();
    auto *popup = installs.grid.findChild<QWidget *>("FilterPopup");
    ASSERT_NE(popup, nullptr);
    auto *values = popup->findChild<QListWidget *>("FilterValues");
    // One entry for each distinct make, in order: Audi, Ford, Toyota. Items 0 and 2, ticked below,
    // are therefore Audi and Toyota.
    ASSERT_EQ(values->count(), 3);
    EXPECT_EQ(values->item(0)->text(), "Audi");
    values->item(0)->setCheckState(Qt::Checked);
    values->item(2)->setCheckState(Qt::Checked);
    popup->findChild<QPushButton *>("FilterOk")->click();
    EXPECT_EQ(installs.Shown(), QStringList({"A3", "A4", "Corolla"}));
    EXPECT_EQ(installs.grid.FilterText(), "Make is any of (\"Audi\", \"Toyota\")");

    // A condition on another column narrows the rows further (AND); prices
    // compare as numbers, so 50 is not above 200.
    popup = installs.grid.OpenFilterPopup(3);
    auto *op = popup->findChild<QComboBox *>("FilterOperator");
    op->setCurrentIndex(op->findText("is greater than"));
    popup->findChild<QLineEdit *>("FilterOperand")->setText("200");
    popup->findChild<QPushButton *>("FilterOk")->click();
    EXPECT_EQ(installs.Shown(), QStringList({"A4"}));
    EXPECT_EQ(installs.grid.FilterText(),
              "Make is any of (\"Audi\", \"Toyota\") and Price is greater than \"200\"");

    // The popup shows the column's criteria again and clears them.
    popup = installs.grid.OpenFilterPopup(0);
    EXPECT_EQ(popup->findChild<QListWidget *>("FilterValues")->item(0)->checkState(), Qt::Checked);
    // Only the criteria on Make go. Price above 200 stays in force, which leaves A4 (300), Fiesta
    // (250) and Ranger (400).
    popup->findChild<QPushButton *>("FilterClear")->click();
    EXPECT_EQ(installs.Shown(), QStringList({"A4", "Fiesta", "Ranger"}));
}

// Prices show as money through their column's delegate.
class PriceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes the text only: the model keeps 250 while "$250.00" shows. A typed operand is worded
    // the same way, so "60" reads "$60.00" in the filter text.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return QStringLiteral("$%1.00").arg(value.toInt());
    }
};

TEST(GridFilterTest, MenusAndTheFilterBarShowCaptionsAndValuesAsTheCellsShowThem)
{
    InstallsGrid installs;
    // The stored layout knows the columns by names the user never sees.
    for (int column = 0; column < 4; ++column)
        installs.model.setHeaderData(column, Qt::Horizontal, QStringLiteral("Column%1").arg(column),
                                     DataGrid::ColumnNameRole);
    installs.grid.View()->setItemDelegateForColumn(3, new PriceDelegate(installs.grid.View()));
    installs.grid.show();

    std::unique_ptr<QMenu> menu(installs.grid.CreateHeaderMenu(0));
    // The column chooser is picked out as the checkable entries, leaving out "Group By Box", which
    // is checkable too.
    QStringList chooser;
    for (QAction *action : menu->actions())
        if (action->isCheckable() && action->text() != "Group By Box")
            chooser << action->text();
    EXPECT_EQ(chooser, QStringList({"Make", "Model", "Year", "Price"}));

    installs.grid.GroupByColumn(0);
    auto *chip = installs.grid.GroupByBox()->findChild<QWidget *>("GroupChip");
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->findChild<QLabel *>()->text(), "Make");

    QWidget *popup = installs.grid.OpenFilterPopup(3);
    QStringList labels;
    for (QLabel *label : popup->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Show rows where Price is any of:")) << labels.join('|').toStdString();
    auto *values = popup->findChild<QListWidget *>("FilterValues");
    QStringList shown;
    for (int row = 0; row < values->count(); ++row)
        shown << values->item(row)->text();
    // The order follows the values: as text, "$100.00" would come before "$50.00". Items 1 and 3,
    // ticked next, are therefore 100 and 250.
    EXPECT_EQ(shown, QStringList({"$50.00", "$100.00", "$120.00", "$250.00", "$300.00", "$400.00"}));
    values->item(1)->setCheckState(Qt::Checked);
    values->item(3)->setCheckState(Qt::Checked);
    auto *op = popup->findChild<QComboBox *>("FilterOperator");
    op->setCurrentIndex(op->findText("is greater than"));
    popup->findChild<QLineEdit *>("FilterOperand")->setText("60");
    popup->findChild<QPushButton *>("FilterOk")->click();

    const QString words = "Price is any of (\"$100.00\", \"$250.00\") and Price is greater than \"$60.00\"";
    EXPECT_EQ(installs.grid.FilterText(), words);
    EXPECT_EQ(installs.grid.FilterBar()->findChild<QLabel *>("FilterText")->text(), words);
    // The criteria keep the cells' own values.
    ASSERT_NE(installs.grid.Filter().Column("Column3"), nullptr);
    EXPECT_EQ(installs.grid.Filter().Column("Column3")->values, QStringList({"100", "250"}));
    installs.grid.UngroupColumn(0);
    EXPECT_EQ(installs.Shown(), QStringList({"Fiesta", "Focus"}));
}

TEST(GridFilterTest, ConditionsCompareCellTexts)
{
    struct Case {
        int column;
        FilterOperator op;
        QString operand;
        QStringList shown;
    };
    // Text matches in any case, so "focus" finds Focus and "IE" finds Fiesta. Less and Greater are
    // strict: 2019 leaves out Focus and Corolla, and 250 leaves out Fiesta. Prices compare by
    // value, while the operand "Fiesta" compares as text and lets Focus and Ranger through.
    const Case cases[] = {
        {1, FilterOperator::Equals, "focus", {"Focus"}},
        {0, FilterOperator::NotEquals, "Ford", {"A3", "A4", "Corolla"}},
        {1, FilterOperator::Contains, "IE", {"Fiesta"}},
        {1, FilterOperator::BeginsWith, "a", {"A3", "A4"}},
        {2, FilterOperator::Less, "2019", {"A3", "Ranger"}},
        {3, FilterOperator::Greater, "250", {"A4", "Ranger"}},
        {1, FilterOperator::Greater, "Fiesta", {"Focus", "Ranger"}},
    };
    for (const Case &each : cases) {
        // Each case needs its own grid, because criteria left on another column would narrow the
        // next result.
        InstallsGrid installs;
        installs.grid.SetColumnFilter(
            {installs.grid.ColumnName(each.column), {}, FilterCondition{each.op, each.operand}});
        EXPECT_EQ(installs.Shown(), each.shown) << each.operand.toStdString();
    }
}

TEST(GridFilterTest, TheFilterBarShowsSwitchesAndClearsTheFilter)
{
    InstallsGrid installs;
    installs.grid.show();
    QWidget *bar = installs.grid.FilterBar();
    EXPECT_FALSE(bar->isVisible());
    installs.grid.SetColumnFilter({"Make", {"Toyota"}, std::nullopt});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->findChild<QLabel *>("FilterText")->text(), "Make is \"Toyota\"");
    EXPECT_EQ(installs.Shown(), QStringList({"Corolla"}));

    auto *check = bar->findChild<QCheckBox *>("FilterActiveCheck");
    EXPECT_TRUE(check->isChecked());
    // Switching off keeps the criteria: all 6 rows return, yet the bar stays, and a second click
    // brings the same filter back.
    check->click();
    EXPECT_EQ(installs.Shown().size(), 6);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(installs.grid.Filter().IsEnabled());
    check->click();
    EXPECT_EQ(installs.Shown(), QStringList({"Corolla"}));

    bar->findChild<QToolButton *>("FilterClearButton")->click();
    EXPECT_EQ(installs.Shown().size(), 6);
    EXPECT_TRUE(installs.grid.Filter().IsEmpty());
    EXPECT_FALSE(bar->isVisible());
}

TEST(GridFilterTest, TheFilterTravelsInTheLayoutAndAsAStream)
{
    InstallsGrid first;
    first.grid.SetColumnFilter({"Make", {"Ford", ""}, FilterCondition{FilterOperator::BeginsWith, "F"}});
    first.grid.SetColumnFilter({"Year", {}, FilterCondition{FilterOperator::Greater, "2018"}});
    // Saved while switched off, so the switch has to travel too: the second grid holds the
    // criteria but shows all 6 rows until it is switched on.
    first.grid.SetFilterActive(false);
    const QByteArray layout = first.grid.SaveLayout("r");
    const QByteArray stream = first.grid.SaveFilter();

    InstallsGrid second;
    ASSERT_EQ(second.grid.RestoreLayout(layout, "r"), LayoutRestore::Restored);
    EXPECT_EQ(second.grid.Filter(), first.grid.Filter());
    EXPECT_EQ(second.Shown().size(), 6);
    second.grid.SetFilterActive(true);
    EXPECT_EQ(second.Shown(), QStringList({"Fiesta", "Focus"}));

    InstallsGrid third;
    third.grid.RestoreFilter(stream);
    EXPECT_EQ(third.grid.Filter(), first.grid.Filter());
    EXPECT_EQ(third.grid.FilterBar()->findChild<QLabel *>("FilterText")->text(), first.grid.FilterText());

    // A damaged stream is refused and the filter in place stays.
    QByteArray badOperator = stream;
    // The stream ends with the operand "2018": 4 bytes of length and 4 UTF-16 units of 2 bytes, 12
    // in all. The 4-byte operator stands just before it, so its first byte is 16 from the end. An
    // operand of another length on the last column moves this offset.
    badOperator[badOperator.size() - 16] = char(0x7F);  // the last condition's operator
    QByteArray trailing = stream + QByteArray("x");
    for (const QByteArray &damaged : {stream.left(stream.size() - 3), QByteArray("not a filter"), QByteArray(),
                                      trailing, badOperator}) {
        EXPECT_THROW(third.grid.RestoreFilter(damaged), Exception);
        EXPECT_EQ(third.grid.Filter(), first.grid.Filter());
    }
    // Lengths inside the stream are not trusted: a value list or a text that
    // claims more than the stream holds is refused before anything is
    // allocated for it.
    const auto hostile = [&stream](quint32 textLength, quint32 valueCount) {
        QByteArray data = stream.left(4 + 2 + 1);  // magic, version, switch
        QDataStream out(&data, QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_0);
        out << qint32(1);
        if (textLength != 0) {
            out << textLength << quint16('M');
            return data;
        }
        out << QStringLiteral("Make") << valueCount << QStringLiteral("Ford");
        return data;
    };
    // The peak never falls, so comparing it before and after also catches a reservation that was
    // released at once.
    const qint64 peakBefore = PeakVirtualKiB();
    for (const QByteArray &damaged : {hostile(0, 0xFFFFFFFFu), hostile(0, 0x0FFFFFFFu), hostile(0, 2),
                                      hostile(0x7FFFFFFEu, 0)}) {
        EXPECT_THROW(third.grid.RestoreFilter(damaged), Exception);
        EXPECT_EQ(third.grid.Filter(), first.grid.Filter());
    }
    // The limit is 256 MiB, counted in KiB. Reserving the 0x7FFFFFFE bytes claimed for the text
    // would alone take about 2 GiB.
    EXPECT_LT(PeakVirtualKiB() - peakBefore, 256 * 1024);

    // So is a layout whose filter is damaged.
    QByteArray badLayout = layout;
    // The layout spells operators out as text. If this name changed, the replacement would alter
    // nothing, the layout would restore and the next check would fail.
    badLayout.replace("beginsWith", "sortOf");
    QString error;
    EXPECT_EQ(third.grid.RestoreLayout(badLayout, "r", &error), LayoutRestore::Unreadable);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(third.grid.Filter(), first.grid.Filter());
}

TEST(GridFilterTest, FilteringSwitchedOffLeavesNoWayToFilter)
{
    InstallsGrid installs;
    installs.grid.SetColumnFilter({"Make", {"Audi"}, std::nullopt});
    // Takes away the controls, not the filter: the criteria set before still apply, so only the
    // Audis show. SetFilterActive(false) would show all 6 rows instead.
    installs.grid.SetFilterEnabled(false);
    installs.grid.show();
    EXPECT_EQ(installs.HeaderAction(0, "Filter..."), nullptr);
    EXPECT_FALSE(installs.grid.FilterBar()->findChild<QCheckBox *>("FilterActiveCheck")->isVisible());
    EXPECT_FALSE(installs.grid.FilterBar()->findChild<QToolButton *>("FilterClearButton")->isVisible());
    EXPECT_EQ(installs.Shown(), QStringList({"A3", "A4"}));
    installs.grid.SetFilterEnabled(true);
    EXPECT_NE(installs.HeaderAction(0, "Filter..."), nullptr);
}

} // namespace
