/*
 * Checks the edit commands (cut, copy, paste, delete, undo, redo, select all) on many kinds of
 * widget, then the variants that act on the focused control and on the focused grid. A table pairs
 * each widget with its expected answers, and one test runs the whole sequence on every row. The
 * "can" functions are compared with what the matching action really does to the text and the
 * clipboard. The clipboard is shared by all tests, so a known text is put there before a result is
 * read from it.
 */
#include "qelEditFuncs.h"
#include "qelGridEditFuncs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korv;

namespace {

// Finds the line edit inside a control. The result is null for a combo box that is not editable
// and for a label, and FillAndSelect then leaves the control as it is.
QLineEdit *LineOf(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    // QAbstractSpinBox keeps its lineEdit() protected, so the edit is looked up as a child object.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return spin->findChild<QLineEdit *>();
    return qobject_cast<QLineEdit *>(w);
}

// Puts "hello world" into the control and selects "hello".
void FillAndSelect(QWidget *w)
{
    if (auto *text = qobject_cast<QTextEdit *>(w)) {
        text->setPlainText(QStringLiteral("hello world"));
        // textCursor() returns a copy; the selection shows in the control only after
        // setTextCursor. Position 5 with KeepAnchor selects characters 0 to 4, "hello".
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        // QPlainTextEdit does not derive from QTextEdit, so the cast above misses it and it needs
        // its own branch.
        plain->setPlainText(QStringLiteral("hello world"));
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    } else if (auto *line = LineOf(w)) {
        // setText works on a read-only edit too, and it clears the undo history, so a freshly
        // filled control has nothing to undo.
        line->setText(QStringLiteral("hello world"));
        line->setSelection(0, 5);
    }
}

void SetClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString Clipboard()
{
    return QGuiApplication::clipboard()->text();
}

// One row of the table: how to make a control and what each command should answer or do with it.
struct Control {
    const char *name;
    // Makes a new control without a parent on each call; the caller owns it.
    std::function<QWidget *()> make;
    // Expected answers with "hello" of "hello world" selected and text on the clipboard.
    bool cut, copy, paste, del, selectAll;
    bool undoAfterDelete;   // the edit answers whether it can undo
    bool pasteActs;         // a combo box passes a paste on to its edit
};

// The flags stand in the order of the fields: cut, copy, paste, del, selectAll, undoAfterDelete,
// pasteActs. A read-only edit thus still allows copy and select all, and nothing that changes its
// text.
std::vector<Control> Controls()
{
    return {
        {"line edit", [] { return new QLineEdit; }, true, true, true, true, true, true, true},
        {"read-only line edit", [] { auto *e = new QLineEdit; e->setReadOnly(true); return e; },
         false, true, false, false, true, false, false},
        {"text edit", [] { return new QTextEdit; }, true, true, true, true, true, true, true},
        {"plain text edit", [] { return new QPlainTextEdit; }, true, true, true, true, true, true, true},
        {"read-only plain text edit", [] { auto *e = new QPlainTextEdit; e->setReadOnly(true); return e; },
         false, true, false, false, true, false, false},
        // A combo box offers the selection of its edit but is not an edit itself.
        {"editable combo box", [] { auto *c = new QComboBox; c->setEditable(true); return c; },
         true, true, false, true, false, false, true},
        {"combo box", [] { return new QComboBox; }, false, false, false, false, false, false, false},
        {"label", [] { return new QLabel(QStringLiteral("hello world")); }, false, false, false, false, false, false,
         false},
    };
}

} // namespace

TEST(EditCommands, SelectAllOnlyWhenNotEverythingIsSelected)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("hello world"));
    // Select all is refused when it would change nothing: with the whole text selected already,
    // and further down with an empty edit.
    edit.selectAll();
    EXPECT_FALSE(ControlCanSelectAll(&edit));
    edit.setSelection(0, 5);
    EXPECT_EQ(GetSelectedText(&edit), QStringLiteral("hello"));
    EXPECT_TRUE(ControlCanSelectAll(&edit));
    ControlSelectAll(&edit);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("hello world"));
    EXPECT_FALSE(ControlCanSelectAll(&edit));
    edit.clear();
    EXPECT_FALSE(ControlCanSelectAll(&edit));
}

TEST(EditCommands, SelectionHelpers)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("hello world"));
    edit.setCursorPosition(3);
    // Without a selection the start is the cursor position and the length 0.
    EXPECT_EQ(GetSelectionStart(&edit), 3);
    EXPECT_EQ(GetSelectionLength(&edit), 0);
    EXPECT_FALSE(HasSelection(&edit));
    edit.setSelection(6, 5);
    EXPECT_EQ(GetSelectionStart(&edit), 6);
    EXPECT_EQ(GetSelectionLength(&edit), 5);
    EXPECT_EQ(GetSelectedText(&edit), QStringLiteral("world"));

    QTextEdit memo;
    memo.setPlainText(QStringLiteral("first\nsecond"));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(4);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    // Positions 4 to 7 are t, the line break, s and e. QTextCursor itself gives a paragraph
    // separator (U+2029) for the break, so the helper has to turn it into a newline.
    EXPECT_EQ(GetSelectedText(&memo), QStringLiteral("t\nse"));

    QLabel label(QStringLiteral("caption"));
    EXPECT_EQ(GetControlText(&label), QStringLiteral("caption"));
    // A label has text but no selection; -1 tells that apart from a selection starting at 0.
    EXPECT_EQ(GetSelectionStart(&label), -1);
    EXPECT_EQ(GetSelectedText(&label), QString());
    EXPECT_EQ(GetControlText(nullptr), QString());
    EXPECT_FALSE(HasSelection(nullptr));
}

TEST(EditCommands, TestsAndActionsOnEveryKindOfControl)
{
    for (const Control &c : Controls()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w(c.make());
        FillAndSelect(w.get());
        // A marker text: if a command that should do nothing writes to the clipboard, "pasted" is
        // gone.
        SetClipboard(QStringLiteral("pasted"));

        EXPECT_EQ(ControlCanCut(w.get()), c.cut);
        EXPECT_EQ(ControlCanCopy(w.get()), c.copy);
        EXPECT_EQ(ControlCanPaste(w.get()), c.paste);
        EXPECT_EQ(ControlCanDelete(w.get()), c.del);
        EXPECT_EQ(ControlCanSelectAll(w.get()), c.selectAll);
        EXPECT_FALSE(ControlCanUndo(w.get()));
        EXPECT_FALSE(ControlCanRedo(w.get()));
        // The text for comparison when a command must not act; it is empty for the combo box
        // without an edit.
        const QString before = GetControlText(w.get());

        ControlCopy(w.get());
        EXPECT_EQ(Clipboard(), c.copy ? QStringLiteral("hello") : QStringLiteral("pasted"));

        // The copy may have left "hello" there, which would hide a cut that never reached the
        // clipboard.
        SetClipboard(QStringLiteral("pasted"));
        ControlCut(w.get());
        EXPECT_EQ(Clipboard(), c.cut ? QStringLiteral("hello") : QStringLiteral("pasted"));
        EXPECT_EQ(GetControlText(w.get()), c.cut ? QStringLiteral(" world") : before);

        // Filled again because the cut may have removed the selected word. Pasting over "hello"
        // gives "pasted world".
        FillAndSelect(w.get());
        SetClipboard(QStringLiteral("pasted"));
        ControlPaste(w.get());
        EXPECT_EQ(GetControlText(w.get()), c.pasteActs ? QStringLiteral("pasted world") : before);

        FillAndSelect(w.get());
        ControlDelete(w.get());
        // Unlike a cut, a delete must leave the clipboard alone.
        EXPECT_EQ(Clipboard(), QStringLiteral("pasted"));
        EXPECT_EQ(GetControlText(w.get()), c.del ? QStringLiteral(" world") : before);
        EXPECT_EQ(ControlCanUndo(w.get()), c.undoAfterDelete);
        ControlUndo(w.get());
        // Undo and redo are followed through only where the control says it can undo. The editable
        // combo box deletes the text but answers no, so its text is not checked after the undo.
        if (c.undoAfterDelete) {
            EXPECT_EQ(GetControlText(w.get()), QStringLiteral("hello world"));
            EXPECT_TRUE(ControlCanRedo(w.get()));
            ControlRedo(w.get());
            EXPECT_EQ(GetControlText(w.get()), QStringLiteral(" world"));
        }

        FillAndSelect(w.get());
        ControlSelectAll(w.get());
        // Where select all is not offered, the call must leave the old selection: "hello" if the
        // control has one, otherwise nothing.
        EXPECT_EQ(GetSelectedText(w.get()), c.selectAll ? before : (c.copy ? QStringLiteral("hello") : QString()));
    }
}

TEST(EditCommands, SpinBoxIsItsLineEdit)
{
    QSpinBox spin;
    // The default maximum of a spin box is 99, which would cut 12345 down.
    spin.setRange(0, 99999);
    spin.setValue(12345);
    QLineEdit *line = LineOf(&spin);
    ASSERT_NE(line, nullptr);
    // Selects "12", so the cut leaves "345" and the undo brings back all five digits.
    line->setSelection(0, 2);
    EXPECT_TRUE(IsEditLike(&spin));
    EXPECT_TRUE(ControlCanCut(&spin));
    EXPECT_TRUE(ControlCanSelectAll(&spin));
    ControlCut(&spin);
    EXPECT_EQ(Clipboard(), QStringLiteral("12"));
    EXPECT_EQ(GetControlText(&spin), QStringLiteral("345"));
    EXPECT_TRUE(ControlCanUndo(&spin));
    ControlUndo(&spin);
    EXPECT_EQ(GetControlText(&spin), QStringLiteral("12345"));
    SetClipboard(QStringLiteral("9"));
    EXPECT_TRUE(ControlCanPaste(&spin));
    spin.setReadOnly(true);
    EXPECT_TRUE(IsReadOnlyControl(&spin));
    EXPECT_FALSE(ControlCanPaste(&spin));
}

TEST(EditCommands, PasteNeedsTextOnTheClipboard)
{
    QLineEdit edit;
    // Cleared explicitly, since earlier tests leave text behind.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(ControlCanPaste(&edit));
    SetClipboard(QStringLiteral("x"));
    EXPECT_TRUE(ControlCanPaste(&edit));
}

TEST(EditCommands, ActiveFamilyFollowsTheFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    auto *button = new QLabel(QStringLiteral("label"));
    layout->addWidget(edit);
    layout->addWidget(button);
    window.show();
    // focusWidget() reports a widget only in the active window, so the window is activated before
    // the focus is set.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    edit->setText(QStringLiteral("hello world"));
    edit->setSelection(6, 5);
    EXPECT_EQ(GetActiveControlText(), QStringLiteral("hello world"));
    EXPECT_TRUE(ActiveCanCopy());
    ActiveCopy();
    EXPECT_EQ(Clipboard(), QStringLiteral("world"));
    EXPECT_TRUE(ActiveCanCut());
    ActiveDelete();
    EXPECT_EQ(edit->text(), QStringLiteral("hello "));
    EXPECT_TRUE(ActiveCanUndo());
    ActiveUndo();
    EXPECT_EQ(edit->text(), QStringLiteral("hello world"));
    ActiveSelectAll();
    EXPECT_FALSE(ActiveCanSelectAll());

    // With no focused widget the active functions must answer false or an empty text and not fail
    // on the null pointer.
    edit->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(ActiveCanCopy());
    EXPECT_FALSE(ActiveCanPaste());
    EXPECT_EQ(GetActiveControlText(), QString());
    ActivePaste();   // nothing to act on
}

TEST(GridCommands, CopyTheFocusedCell)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new QTableView;
    // Gives the focus somewhere to go outside the grid for the last part.
    auto *edit = new QLineEdit;
    layout->addWidget(view);
    layout->addWidget(edit);
    QStandardItemModel model(2, 2);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("   ")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral(" Amplifier ")));
    view->setModel(&model);
    window.show();
    QApplication::setActiveWindow(&window);

    view->setFocus();
    ASSERT_EQ(GetActiveGridView(), view);
    view->setCurrentIndex(QModelIndex());
    EXPECT_EQ(GetActiveGridCellText(), QString());
    EXPECT_FALSE(GridCanCopy());

    view->setCurrentIndex(model.index(1, 1));
    EXPECT_TRUE(GridCanCopy());
    SetClipboard(QStringLiteral("old"));
    GridCopy();
    // Trimming serves only to decide whether the cell is blank; the text is copied with its outer
    // spaces.
    EXPECT_EQ(Clipboard(), QStringLiteral(" Amplifier "));

    view->setCurrentIndex(model.index(0, 0));
    EXPECT_FALSE(GridCanCopy());   // blank after trimming

    view->viewport()->setFocus();   // the grid's inner site
    view->setCurrentIndex(model.index(1, 1));
    EXPECT_EQ(GetActiveGridView(), view);
    EXPECT_TRUE(GridCanCopy());

    // Asked while the grid is focused on a cell with text, so the refusals are not due to a
    // missing grid or an empty cell.
    for (const auto &can : {GridCanCut, GridCanPaste, GridCanDelete, GridCanUndo, GridCanRedo, GridCanSelectAll})
        EXPECT_FALSE(can());

    edit->setFocus();
    EXPECT_EQ(GetActiveGridView(), nullptr);
    EXPECT_FALSE(GridCanCopy());
    SetClipboard(QStringLiteral("kept"));
    // The view still has its current cell, but without the focus nothing may be copied, and "kept"
    // stays.
    GridCopy();
    EXPECT_EQ(Clipboard(), QStringLiteral("kept"));
}
