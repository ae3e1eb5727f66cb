// The line-items grid driven through its real widgets, offscreen.

#include "InkContrast.h"
#include "LineModelFixture.h"
#include "LookController.h"
#include "fInventorySelect.h"
#include "fTaxCodeSelect.h"
#include "fTransactionItems.h"
#include "ibqComponents.h"
#include "widgets/DataGrid.h"
#include "widgets/TaskDialog.h"

#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using M = TTransactionLineModel;

// Builds a new frame for each test and drives it with clicks and key events, then reads the
// results back from the line model. Message dialogs are answered with OK and logged in Dialogs, so
// a test can check what was said as well as that nothing was. The frame's scan clock reads m_now,
// which makes the pace of keys exact and free of real waiting. Pick opens the item tree itself,
// while Type sends its keys to the tree as it stands, so the drop-down has to be opened first.
class TransactionItemsFrameTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        // In place before the frame is built, so no dialog can wait for a user. Each entry reads
        // "name: content | expanded text", and tests compare it word for word, the separator
        // included even when the expanded text is empty.
        m_answerer = std::make_unique<ScopedTaskDialogAnswerer>([this](const TaskDialog &dialog) {
            Dialogs << dialog.objectName() + u": "_s + dialog.Content() + u" | "_s + dialog.ExpandedText();
            TaskDialogResult result;
            result.modalResult = mrOk;
            return std::optional<TaskDialogResult>(result);
        });
        m_frame = std::make_unique<TTransactionItemsFrame>(nullptr);
        m_frame->resize(900, 400);
        m_frame->show();
        // The lambda reads m_now at every call rather than copying it, so adding to m_now between
        // two keys is all it takes to let time pass.
        m_frame->SetScanClock([this] { return m_now; });
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the frame goes while the answerer can still
        // reply to a dialog and before the base fixture ends.
        m_frame.reset();
        m_answerer.reset();
        SchedulingDataTest::TearDown();
    }
    TTransactionItemsFrame &Frame() { return *m_frame; }
    const TTransactionLine &Line(int row) const { return m_frame->Lines()->Line(row); }
    QTreeView *Tree() const { return m_frame->InventorySelect()->InventoryTreeList(); }
    // Searches depth first, each row before its children, and returns the first exact match on
    // column 0. An unknown name gives an invalid index, which callers have to check before they
    // click.
    QModelIndex Node(const QString &name, const QModelIndex &parent = {})
    {
        const QAbstractItemModel *model = Tree()->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data().toString() == name)
                return index;
            const QModelIndex found = Node(name, index);
            if (found.isValid())
                return found;
        }
        return {};
    }
    // Opens the Item drop-down of a line and clicks an item in the tree.
    void Pick(int row, const QString &name)
    {
        // The drop-down fills the focused line, so focus has to be set before it opens.
        Frame().FocusLine(row, M::ItemNameColumn);
        Frame().OpenItemDropDown();
        // A failed ASSERT returns from Pick only. The failure is recorded, but the calling test
        // runs on with the line unfilled.
        ASSERT_NE(Frame().DropDown(), nullptr);
        const QModelIndex node = Node(name);
        ASSERT_TRUE(node.isValid()) << name.toStdString();
        // A row that is scrolled out or under a closed parent has no visual rectangle, and the
        // click would miss it. Scrolling opens the parents and brings the row into view.
        Tree()->scrollTo(node);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualRect(node).center());
    }
    // Keys released in the item tree, a gap apart, then Enter.
    void Type(const QString &keys, std::uint32_t gap)
    {
        for (QChar key : keys) {
            // A digit's character code equals its Qt key code, so the codes used here need no
            // mapping. Only releases are sent, and sendEvent delivers them at once, so each key
            // meets the clock value of its own turn.
            QKeyEvent release(QEvent::KeyRelease, key.unicode(), Qt::NoModifier, QString(key));
            QCoreApplication::sendEvent(Tree(), &release);
            m_now += gap;
        }
        QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QCoreApplication::sendEvent(Tree(), &enter);
        // A second's pause keeps the next call's keys from running on from this burst.
        m_now += 1000;
    }

    QStringList Dialogs;
    std::uint32_t m_now = 10000;
    std::unique_ptr<ScopedTaskDialogAnswerer> m_answerer;
    std::unique_ptr<TTransactionItemsFrame> m_frame;
};

TEST_F(TransactionItemsFrameTest, AClickInTheItemTreeFillsTheLineAndAGroupPushesTheNextLinesDown)
{
    EXPECT_EQ(Frame().Lines()->Count(), 8);
    EXPECT_TRUE(Frame().ItemGrid()->IsColumnVisible(M::ClassNameColumn));
    EXPECT_FALSE(Frame().ItemGrid()->IsColumnVisible(M::ItemTaxCodeIdColumn));
    Pick(1, u"Wire Kit"_s);
    EXPECT_EQ(Frame().DropDown(), nullptr);
    EXPECT_EQ(Line(1).ItemName, u"Wire Kit"_s);
    EXPECT_EQ(Line(1).Quantity, 1);
    // Filling a line also adds one, 8 to 9, even though empty lines were left.
    EXPECT_EQ(Frame().Lines()->Count(), 9);

    // The group goes on the first line, its members below it, and the wire
    // kit moves down.
    Pick(0, u"Tune-Up Package"_s);
    EXPECT_EQ(Line(0).ItemName, u"Tune-Up Package"_s);
    EXPECT_EQ(Line(1).ItemName, u"Bench Test"_s);
    EXPECT_EQ(Line(2).ItemName, u"Disposal Fee"_s);
    EXPECT_EQ(Line(2).DisplayRate, u"10.0%"_s);
    EXPECT_EQ(Line(3).ItemName, u"Wire Kit"_s);
    // Bench Test comes in as 2 at 10.00, the fee is 10 % of that 20.00, and the wire kit is 19.95.
    // The group's own line adds nothing, or its members would count twice.
    EXPECT_DOUBLE_EQ(Frame().GetSubtotal(), 20.0 + 2.0 + 19.95);

    // The tax code drop-down puts the chosen code on the line.
    Frame().FocusLine(3, M::TaxCodeNameColumn);
    Frame().OpenTaxCodeDropDown();
    Frame().TaxCodeSelect()->SelectListID(QString::fromLatin1(demo::TaxCodeNonTaxable));
    // Selecting the code does not yet put it on the line; Enter released in the grid takes it and
    // closes the drop-down.
    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QCoreApplication::sendEvent(Frame().TaxCodeSelect()->Grid()->View(), &enter);
    EXPECT_EQ(Line(3).TaxCodeName, u"Non"_s);
    EXPECT_EQ(Frame().DropDown(), nullptr);
    EXPECT_TRUE(Dialogs.isEmpty());
}

// A quantity, rate or amount shows whole in its column, however long.
TEST_F(TransactionItemsFrameTest, EveryNumberShowsWhole)
{
    TTransactionLineModel &lines = *Frame().Lines();
    lines.FillLine(0, *lines.CachedItem(QString::fromLatin1(demo::ItemInstallLabor)));
    // Five decimals are as many as a rate keeps. With the quantity of 100000 below, the amount
    // comes to 9,999,999,999.00, which makes all three columns wide at once.
    ASSERT_TRUE(lines.EditRate(0, u"99999.99999"_s));
    lines.EditQuantity(0, 100000);
    lines.FillLine(1, *lines.CachedItem(QString::fromLatin1(demo::ItemInstallLabor)));
    // A small rate that would show as 0.00 if it were cut to cents.
    ASSERT_TRUE(lines.EditRate(1, u"0.00015"_s));
    QCoreApplication::processEvents();
    QTableView *view = Frame().ItemGrid()->View();
    for (int column : {M::QuantityColumn, M::DisplayRateColumn, M::AmountColumn}) {
        for (int row = 0; row < 2; ++row) {
            const QModelIndex index = view->model()->index(row, column);
            const QString text = index.data().toString();
            SCOPED_TRACE(text.toStdString());
            QStyleOptionViewItem option;
            option.initFrom(view);
            // The delegate's own hint, taken with the view's font, is the width the text needs to
            // be drawn without being cut short.
            const int needed = view->itemDelegate()->sizeHint(option, index).width();
            EXPECT_GE(view->columnWidth(column), needed);
        }
    }
}

// The rows are white in every look: their text is as black on them in a
// dark look as in a light one, not the dark look's light text darkened to a
// grey that barely reads.
TEST_F(TransactionItemsFrameTest, TheLinesReadAlikeInEveryLook)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    // The look is shared by the whole process, so the skin is put back at the end. An ASSERT that
    // failed in between would skip that and leave later tests in another skin.
    const QString before = look.SkinName();
    TTransactionLineModel &lines = *Frame().Lines();
    lines.FillLine(0, *lines.CachedItem(QString::fromLatin1(demo::ItemInstallLabor)));
    Frame().FocusLine(1, M::QuantityColumn);
    QTableView *view = Frame().ItemGrid()->View();
    const auto drawn = [view](int column) {
        // One pixel is taken off each side to keep the cell's borders out of the measurement.
        const QRect cell = view->visualRect(view->model()->index(0, column)).adjusted(1, 1, -1, -1);
        return InkOnGround(view->viewport()->grab(cell).toImage());
    };
    const QList<int> columns{M::QuantityColumn, M::ItemNameColumn, M::DescriptionColumn};
    look.SetSkinName(u"Office2010Blue"_s);
    QCoreApplication::processEvents();
    QList<DrawnInk> light;
    for (int column : columns) {
        light << drawn(column);
        // The loop over the skins only proves that they match this one, so the reference itself
        // has to be readable.
        EXPECT_GE(light.last().ratio(), 15.0) << column << ": " << light.last().ink.name().toStdString();
    }
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QCoreApplication::processEvents();
        for (int i = 0; i < columns.size(); ++i) {
            const DrawnInk ink = drawn(columns[i]);
            EXPECT_EQ(ink.ink.name().toStdString(), light[i].ink.name().toStdString())
                << columns[i] << ", on " << ink.ground.name().toStdString();
        }
    }
    // The new-item row's hint, faded as it is, is read as much as the lines.
    QHeaderView *header = Frame().NewItemRowHeader();
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QCoreApplication::processEvents();
        const QWidget *area = header->viewport();
        // The new-item row is painted at the bottom of the header's viewport, not in the table, so
        // the strip is measured up from the lower edge.
        const DrawnInk hint = InkOnGround(
            header->viewport()->grab(QRect(0, area->height() - rowHeight, area->width(), rowHeight - 1)).toImage());
        EXPECT_GE(hint.ratio(), 4.5) << hint.ink.name().toStdString() << " on " << hint.ground.name().toStdString();
    }
    if (before.isEmpty())
        look.SetKind(TLookAndFeelKind::lfStandard);
    else
        look.SetSkinName(before);
}

TEST_F(TransactionItemsFrameTest, TheNewItemRowOpensTheItemPickerOnTheFirstEmptyLine)
{
    QHeaderView *header = Frame().NewItemRowHeader();
    EXPECT_EQ(TTransactionItemsFrame::NewItemRowText(), u"Click here to add a new inventory item"_s);
    ASSERT_TRUE(Frame().IsNewItemRowShown());
    const int rowHeight = Frame().ItemGrid()->View()->verticalHeader()->defaultSectionSize();
    auto clickRow = [&](int column) {
        // Ten pixels into the column and half a row up from the header's bottom edge, which lands
        // inside the new-item row and not on the column titles.
        const QPoint at(header->sectionViewportPosition(column) + 10, header->viewport()->height() - rowHeight / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    // Unlike Pick, this does not open the drop-down: the click on the row must have done so, and
    // opening it here would hide a failure.
    auto pick = [&](const QString &name) {
        const QModelIndex node = Node(name);
        Tree()->scrollTo(node);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualRect(node).center());
    };
    // The headers keep their own height above the row.
    EXPECT_GE(header->height(), rowHeight + QHeaderView(Qt::Horizontal).sizeHint().height());

    // The row's text runs over several columns: wherever it is clicked, the
    // item picker opens on the first empty line, not below the empty ones.
    const int columns[] = {M::QuantityColumn, M::ItemNameColumn, M::DescriptionColumn, M::AmountColumn};
    int line = 0;
    for (const int column : columns) {
        clickRow(column);
        ASSERT_NE(Frame().DropDown(), nullptr) << "column " << column;
        EXPECT_TRUE(Tree()->isVisible()) << "column " << column;
        // Each pass fills the line it was given, so the first empty line moves from 0 to 3 over
        // the four clicks.
        EXPECT_EQ(Frame().FocusedLine(), line) << "column " << column;
        pick(column == M::QuantityColumn ? u"Wire Kit"_s : u"Bench Test"_s);
        EXPECT_EQ(Frame().DropDown(), nullptr);
        EXPECT_FALSE(Line(line).ItemName.isEmpty()) << "column " << column;
        ++line;
    }
    EXPECT_EQ(Frame().CountItemLines(), 4);
    EXPECT_EQ(Line(0).ItemName, u"Wire Kit"_s);

    // With every line in use, Down past the last one appends a line for the
    // picker; leaving it empty takes it away.
    Frame().Lines()->SetLineCount(4);
    Frame().FocusLine(3, M::QuantityColumn);
    Frame().ItemGrid()->View()->setFocus();
    QTest::keyClick(Frame().ItemGrid()->View(), Qt::Key_Down);
    EXPECT_EQ(Frame().Lines()->Count(), 5);
    EXPECT_EQ(Frame().FocusedLine(), 4);
    ASSERT_NE(Frame().DropDown(), nullptr);
    // Closing the picker alone does not remove the new line; it goes once the focus moves to
    // another line.
    Frame().CloseDropDown();
    Frame().FocusLine(0, M::QuantityColumn);
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame().Lines()->Count(), 4);

    // A read-only transaction has no new-item row.
    Frame().SetReadOnly(true);
    EXPECT_FALSE(Frame().IsNewItemRowShown());
    // Called directly, because hiding the row is not enough: the method itself has to refuse to
    // add a line.
    Frame().AddNewItemLine();
    EXPECT_EQ(Frame().Lines()->Count(), 4);
    Frame().SetReadOnly(false);
    EXPECT_TRUE(Frame().IsNewItemRowShown());
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(TransactionItemsFrameTest, ScansAreToldFromTypingByThePaceOfTheKeys)
{
    const QString grille = QString::fromLatin1(demo::UpcSpeakerGrille);
    struct Case {
        const char *name;
        QString keys;
        std::uint32_t gap;
        bool scans;
    } cases[] = {
        {"eight keys 20 ms apart", grille.left(8), 20, false},   // a code the service does not know
        {"twelve keys 20 ms apart", grille, 20, true},
        {"twelve keys 100 ms apart", grille, 100, false},
        {"three keys", u"041"_s, 5, false},
    };
    for (const Case &c : cases) {
        // Loading an empty invoice clears the lines of the case before. The invoice is gone at the
        // end of this statement.
        Frame().Lines()->Load(*std::make_unique<TibqInvoice>(), TTransactionKind::Invoice);
        Dialogs.clear();
        Frame().FocusLine(0, M::ItemNameColumn);
        Frame().OpenItemDropDown();
        // With no current item, Enter has nothing in the tree to choose, so a filled line can only
        // come from the scan.
        Tree()->setCurrentIndex({});
        Type(c.keys, c.gap);
        EXPECT_EQ(Line(0).ItemName == u"Speaker Grille"_s, c.scans) << c.name;
        // A scan closes the drop-down; typing leaves it to the user.
        EXPECT_EQ(Frame().DropDown() == nullptr, c.gap == 20) << c.name;
        Frame().CloseDropDown();
        if (c.gap == 20 && !c.scans) {
            EXPECT_EQ(Dialogs, QStringList{u"UpcNotFoundMessage: The scanned UPC was not found in QuickBooks. Please "
                                           "select the item manually from the drop down. | "_s})
                << c.name;
        }
        if (c.scans) {
            EXPECT_EQ(Frame().FocusedLine(), 1) << c.name;
            // The same code again: one line of 2.
            Frame().OpenItemDropDown();
            Type(c.keys, c.gap);
            EXPECT_EQ(Line(0).Quantity, 2);
            EXPECT_EQ(Frame().CountItemLines(), 1);
        }
    }
}

TEST_F(TransactionItemsFrameTest, SellingBeyondTheAvailableStockWarnsWithTheDetails)
{
    Pick(0, u"Amplifier A6"_s);
    Pick(1, u"Amplifier A6"_s);
    EXPECT_TRUE(Dialogs.isEmpty());
    QAbstractItemModel *model = Frame().ItemGrid()->Model();
    // The edit succeeds despite the warning. The check adds up both lines, 1 + 5 = 6, against 6 on
    // hand less 2 on other orders, which leaves 4; the two picks before came to 2 and passed.
    ASSERT_TRUE(model->setData(model->index(1, M::QuantityColumn), u"5"_s));
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0], u"OnHandDialog: You don't have sufficient quantity available to sell 6 of the item:\n"
                          "Amplifier A6 | Quantity on hand: 6\nQuantity on other Work Orders: 2\nQuantity available: 4"_s);
    // Services, other charges, tax items and groups never warn.
    Dialogs.clear();
    for (const QString &name : {u"Bench Test"_s, u"Rush Charge"_s, u"State Tax"_s, u"Tune-Up Package"_s}) {
        // Used lines are packed from the top, so their count is also the row of the first empty
        // one. The group comes last because its members take further lines.
        const int row = Frame().Lines()->CountItemLines();
        Pick(row, name);
        model->setData(model->index(row, M::QuantityColumn), u"50"_s);
    }
    EXPECT_TRUE(Dialogs.isEmpty()) << Dialogs.join(u'\n').toStdString();
}

} // namespace
