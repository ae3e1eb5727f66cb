// The browse pages' search bar and the highlight delegate of their grids.
#include "GridHighlightDelegate.h"
#include "InkContrast.h"
#include "QStringPrinter.h"
#include "uSearchPanel.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// The panel puts its prompt into the edit as real text, so the tests compare text() with this
// string and not with a placeholder.
const QString Prompt = QString::fromUtf16(TSearchPanel::PromptText);

// A page with a search bar over something that takes the focus.
struct SearchPage {
    QWidget window;
    // Both children start without a parent; adding them to the window's layout hands them to the
    // window, which deletes them with itself.
    TSearchPanel *panel = new TSearchPanel;
    QLineEdit *other = new QLineEdit;
    QStringList searches;
    int cancels = 0;
    // What OnSearch answers. It is read at the moment of each search, so a test sets it before
    // pressing Enter or the button.
    bool found = true;

    SearchPage()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(other);
        // The answer decides the colour of the text afterwards: false gives red, true gives blue.
        panel->OnSearch = [this](const QString &text) {
            searches << text;
            return found;
        };
        panel->OnCancel = [this] { ++cancels; };
        window.resize(400, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus changes reach the edit only in an active window, and the prompt comes and goes
        // with the focus. Without this wait the tests would depend on the window system's timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }

    QLineEdit *Edit() const { return panel->SearchEdit(); }
    QAction *Action() const { return panel->SearchAction(); }
    void Type(const QString &text)
    {
        // Focus has to come first: gaining it removes the prompt, so the keys don't land in the
        // prompt's text.
        Edit()->setFocus();
        QTest::keyClicks(Edit(), text);
    }
};

TEST(SearchPanel, ThePromptShowsGreyWhileTheEditIsEmptyAndUnfocused)
{
    SearchPage page;
    EXPECT_EQ(page.Edit()->text(), Prompt);
    EXPECT_TRUE(page.panel->IsShowingPrompt());
    // Only a difference from the normal text colour is asked for; no particular grey is fixed.
    EXPECT_NE(page.panel->TextColor(), page.panel->palette().color(QPalette::Text));
    EXPECT_FALSE(page.Action()->isEnabled());
    EXPECT_EQ(page.Action()->text(), QStringLiteral("Search"));

    page.panel->FocusSearch();
    EXPECT_EQ(page.Edit()->text(), QString());
    EXPECT_EQ(page.panel->TextColor(), page.panel->palette().color(QPalette::Text));
    // The panel emptied the edit itself here, and that must not count as typing.
    EXPECT_FALSE(page.panel->IsTyped());

    // Leaving it with only blanks brings the prompt back.
    QTest::keyClicks(page.Edit(), QStringLiteral("   "));
    EXPECT_TRUE(page.panel->IsTyped());
    page.other->setFocus();
    EXPECT_EQ(page.Edit()->text(), Prompt);
    EXPECT_FALSE(page.panel->IsTyped());
    EXPECT_FALSE(page.Action()->isEnabled());
}

TEST(SearchPanel, EnterSearchesTheTrimmedTextRedWithoutHitsBlueWithThem)
{
    SearchPage page;
    page.found = false;
    page.Type(QStringLiteral(" remote "));
    EXPECT_TRUE(page.Action()->isEnabled());
    QTest::keyClick(page.Edit(), Qt::Key_Return);
    EXPECT_EQ(page.searches, QStringList{QStringLiteral("remote")});
    EXPECT_EQ(page.panel->SearchText(), QStringLiteral("remote"));
    // Taken once, as the background against which both the red and the blue text are judged.
    const QColor ground = page.Edit()->palette().color(QPalette::Base);
    EXPECT_TRUE(test::ReadsAs(page.panel->TextColor(), Qt::red, ground));
    // A search clears the typed state, and this is what turns the action from Search into Cancel.
    // The next key press turns it back.
    EXPECT_FALSE(page.panel->IsTyped());
    // The results of the unchanged text are shown: the button cancels.
    EXPECT_EQ(page.Action()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(page.Action()->toolTip(), QStringLiteral("Cancel Search"));
    EXPECT_EQ(page.panel->SearchButton()->text(), QStringLiteral("Cancel"));

    page.found = true;
    // Trimming affects only the text handed to OnSearch; the edit still holds " remote ". Adding
    // "s" makes it " remote s", so the next search is for "remote s", with the inner blank kept.
    QTest::keyClicks(page.Edit(), QStringLiteral("s"));
    EXPECT_EQ(page.Action()->text(), QStringLiteral("Search"));
    EXPECT_EQ(page.Action()->toolTip(), QStringLiteral("Search for Term"));
    EXPECT_EQ(page.panel->TextColor(), page.panel->palette().color(QPalette::Text));
    QTest::mouseClick(page.panel->SearchButton(), Qt::LeftButton);
    EXPECT_EQ(page.searches.last(), QStringLiteral("remote s"));
    EXPECT_TRUE(test::ReadsAs(page.panel->TextColor(), Qt::blue, ground));

    // Not typed since: the button cancels, and the prompt comes back.
    QTest::mouseClick(page.panel->SearchButton(), Qt::LeftButton);
    EXPECT_EQ(page.cancels, 1);
    EXPECT_EQ(page.panel->SearchText(), QString());
    // Cancelling by the button ends with the prompt in the edit, whereas Escape leaves it empty
    // and focused.
    EXPECT_EQ(page.Edit()->text(), Prompt);
    EXPECT_FALSE(page.Action()->isEnabled());
}

TEST(SearchPanel, EscapeCancelsEmptiesTheEditAndKeepsTheFocus)
{
    SearchPage page;
    page.Type(QStringLiteral("door"));
    // Key_Enter is the keypad's key; the other tests press Key_Return, so both are covered.
    QTest::keyClick(page.Edit(), Qt::Key_Enter);
    ASSERT_EQ(page.searches.size(), 1);
    QTest::keyClick(page.Edit(), Qt::Key_Escape);
    EXPECT_EQ(page.cancels, 1);
    EXPECT_EQ(page.Edit()->text(), QString());
    EXPECT_TRUE(page.Edit()->hasFocus());
    EXPECT_FALSE(page.panel->IsShowingResults());
    EXPECT_FALSE(page.Action()->isEnabled());
    // Enter on an empty edit searches nothing.
    QTest::keyClick(page.Edit(), Qt::Key_Return);
    EXPECT_EQ(page.searches.size(), 1);
}

TEST(SearchPanel, AResetEmptiesAFocusedEditAndPromptsOtherwise)
{
    SearchPage page;
    page.Type(QStringLiteral("kit"));
    QTest::keyClick(page.Edit(), Qt::Key_Return);
    // The edit still has the focus, so the reset must leave it empty: a prompt put there now would
    // mix with what the user types next.
    page.panel->ResetSearchEdit();
    EXPECT_EQ(page.Edit()->text(), QString());
    EXPECT_FALSE(page.panel->IsShowingResults());
    page.other->setFocus();
    page.panel->ResetSearchEdit();
    EXPECT_EQ(page.Edit()->text(), Prompt);
    // The edit's text is the prompt at this point, but SearchText() leaves it out, so the prompt
    // can't be taken for a search term.
    EXPECT_EQ(page.panel->SearchText(), QString());
}

TEST(SearchPanel, TheButtonKeepsToTheRightEdgeAndTheEditBesideIt)
{
    SearchPage page;
    page.window.resize(520, 120);
    // Lets the pending layout work run, so that the geometry read below belongs to the new width.
    QApplication::processEvents();
    const QWidget *button = page.panel->SearchButton();
    // QRect::right() is x + width - 1, hence the + 1. On a panel 500 wide the button's last column
    // is 495, leaving 4 free.
    EXPECT_EQ(button->geometry().right() + 1, page.panel->width() - 4);
    EXPECT_EQ(page.Edit()->geometry().right() + 1, button->x() - 4);
    EXPECT_EQ(page.panel->height(), page.Edit()->sizeHint().height() + 8);
}

// The matches of the search text are drawn in the highlight colour, the
// rest of the text in the normal one; the icon stands before the text.
TEST(GridHighlightDelegate, DrawsTheIconAndHighlightsTheSearchText)
{
    QStandardItemModel model(0, 2);
    model.appendRow({new QStandardItem(QStringLiteral("XXXX DOOR XXXX")), new QStandardItem(QStringLiteral("y"))});
    DataGrid grid;
    grid.SetModel(&model);
    grid.resize(400, 200);
    auto *delegate = new TGridHighlightDelegate(&grid);
    delegate->SetHighlightColumns({0});
    QList<std::pair<int, bool>> asked;
    // Called while the cell is painted. The model has two columns, but a request for any column
    // except 0 fails the test.
    delegate->SetIconProvider([&](int sourceRow, int column, bool current) {
        asked.append({sourceRow, current});
        EXPECT_EQ(column, 0);
        return 45;
    });
    // Nothing here installs the delegate on the view; constructing it with the grid has to do
    // that.
    EXPECT_EQ(grid.View()->itemDelegate(), delegate);
    grid.show();
    // Counts the blue pixels in the text part of the first cell. Grabbing the viewport makes it
    // paint, so each call also runs the delegate and its icon provider.
    const auto blueAndOther = [&] {
        const QImage image = grid.View()->viewport()->grab().toImage();
        // visualRect() needs an index of the view's own model, which need not be the model filled
        // above.
        const QRect cell = grid.View()->visualRect(grid.View()->model()->index(0, 0));
        int blue = 0;
        // Starts 22 pixels in to pass over the icon, whose own colours must not count.
        for (int x = cell.left() + 22; x < cell.right(); ++x) {
            for (int y = cell.top(); y < cell.bottom(); ++y) {
                const QColor color = image.pixelColor(x, y);
                // Pure blue (0, 0, 255) counts; white (255, 255, 255) and black (0, 0, 0) don't,
                // nor do edge pixels blended too far towards a light ground.
                if (color.blue() > 150 && color.red() < 100 && color.green() < 100)
                    ++blue;
            }
        }
        return blue;
    };
    // The baseline: without a search text nothing is blue, so blue found later comes from the
    // highlight.
    EXPECT_EQ(blueAndOther(), 0);
    // Lower case on purpose: the cell holds "DOOR", so the match must ignore case.
    delegate->SetSearchText(QStringLiteral("door"));
    EXPECT_GT(blueAndOther(), 0);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().first, 0);
}

} // namespace
