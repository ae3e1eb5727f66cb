/*
 * Carries out the edit commands (cut, copy, paste, delete, undo, redo, select all) on whatever
 * widget is given or active. Resolve first sorts the widget into an EditTarget, and the other
 * functions then branch on which of its pointers is set. For each command a Can function tells
 * whether it applies and a Control function performs it; the Active forms pass on the result of
 * GetActiveControl. That function relies on a shared FocusKeeper to find the control while another
 * program is in front.
 */
#include "qelEditFuncs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace korv {
namespace {

// The editor a command reaches in a control. A spin box is its line edit;
// a combo box stays a combo box, reaching its line edit where it has one.
struct EditTarget {
    // Also set, beside combo, for an editable combo box. Code that treats combo boxes differently
    // must therefore test combo before line.
    QLineEdit *line = nullptr;
    QTextEdit *text = nullptr;
    QPlainTextEdit *plain = nullptr;
    QComboBox *combo = nullptr;

    // False for an editable combo box too, although line is set there; this keeps it out of Select
    // All and of the test for Paste.
    bool IsEdit() const { return !combo && (line || text || plain); }
};

// Null or a widget of another kind gives a target with all pointers null, which callers take as
// nothing to act on.
EditTarget Resolve(QWidget *control)
{
    EditTarget target;
    if (!control)
        return target;
    if (auto *line = qobject_cast<QLineEdit *>(control))
        target.line = line;
    else if (auto *text = qobject_cast<QTextEdit *>(control))
        target.text = text;
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        target.plain = plain;
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        target.line = spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        target.combo = combo;
        // Null when the combo box is not editable.
        target.line = combo->lineEdit();
    }
    return target;
}

// Needs a target with text or plain set; there is no check. The cursor is a copy, so moving it
// does not move the caret in the view until it is set back.
QTextCursor CursorOf(const EditTarget &target)
{
    return target.text ? target.text->textCursor() : target.plain->textCursor();
}

// A start and length of -1 mean that the control has no editor; a length of 0 means a caret
// without a selection.
struct Selection {
    int start = -1;
    int length = -1;
};

// In a line edit holding "hello", selecting "ell" gives start 1 and length 3, while a bare caret
// after "he" gives 2 and 0.
Selection SelectionOf(const EditTarget &target)
{
    if (target.line) {
        if (target.line->hasSelectedText())
            return {target.line->selectionStart(), target.line->selectionLength()};
        // selectionStart() would be -1 without a selection, so the caret position stands in for
        // it.
        return {target.line->cursorPosition(), 0};
    }
    if (target.text || target.plain) {
        const QTextCursor cursor = CursorOf(target);
        // selectionStart() is the lower end whichever way the user dragged, so the length cannot
        // be negative.
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }
    return {};
}

// Keeps the control that had the focus when another program took it: korv
// gives it the focus back on return, and a click on a command meanwhile
// (which is what brings korv back) acts on it.
class FocusKeeper : public QObject {
public:
    // The application object is the parent and deletes the keeper when it goes.
    FocusKeeper() : QObject(qApp)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            // A newly focused widget is kept. When focus goes to nothing, an active window means
            // it was lost within the program and the record is cleared; no active window means
            // another program took over, and the old widget is kept.
            m_kept = now ? now : (QApplication::activeWindow() ? nullptr : old);
        });
    }

    // A control that has been hidden since is not offered, so no command changes something the
    // user cannot see.
    QWidget *Kept() const { return m_kept && m_kept->isVisible() ? m_kept.data() : nullptr; }

private:
    // Becomes null by itself if the widget is destroyed while another program is in front.
    QPointer<QWidget> m_kept;
};

bool ClipboardHoldsText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// The combo test comes first because an editable combo box would otherwise report the undo state
// of its line edit. ControlUndo leaves combo boxes alone in the same way.
bool CanUndo(const EditTarget &target)
{
    if (target.combo)
        return false;
    if (target.line)
        return target.line->isUndoAvailable();
    if (target.text)
        return target.text->document()->isUndoAvailable();
    if (target.plain)
        return target.plain->document()->isUndoAvailable();
    return false;
}

bool CanRedo(const EditTarget &target)
{
    if (target.combo)
        return false;
    if (target.line)
        return target.line->isRedoAvailable();
    if (target.text)
        return target.text->document()->isRedoAvailable();
    if (target.plain)
        return target.plain->document()->isRedoAvailable();
    return false;
}

} // namespace

// Tries the editors first, then the shown item of a combo box, then a label or button caption, and
// last the window title. Null gives an empty string.
QString GetControlText(QWidget *control)
{
    const EditTarget target = Resolve(control);
    if (target.line)
        return target.line->text();
    if (target.text)
        return target.text->toPlainText();
    if (target.plain)
        return target.plain->toPlainText();
    if (target.combo)
        return target.combo->currentText();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    return control ? control->windowTitle() : QString();
}

// The keeper is made on the first call and knows only focus changes after it. The guarded pointer
// turns null with the application object, so a later application gets a keeper of its own.
QWidget *GetActiveControl()
{
    static QPointer<FocusKeeper> keeper;
    if (!keeper && qApp)
        keeper = new FocusKeeper;
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    // The kept control counts only while no window of the program is active; an active window
    // without focus gives null.
    return QApplication::activeWindow() || !keeper ? nullptr : keeper->Kept();
}

QString GetActiveControlText()
{
    return GetControlText(GetActiveControl());
}

int GetSelectionStart(QWidget *control)
{
    return SelectionOf(Resolve(control)).start;
}

int GetSelectionLength(QWidget *control)
{
    return SelectionOf(Resolve(control)).length;
}

// Cuts the selection out of the full text, so "one two" with start 4 and length 3 gives "two". In
// multi-line editors a paragraph break is one character in both the cursor positions and the plain
// text, which keeps the two in step.
QString GetSelectedText(QWidget *control)
{
    const Selection selection = SelectionOf(Resolve(control));
    if (selection.start < 0 || selection.length < 0)
        return {};
    return GetControlText(control).mid(selection.start, selection.length);
}

bool IsEditLike(QWidget *control)
{
    return Resolve(control).IsEdit();
}

// False does not mean editable: null, labels and combo boxes also answer false. Callers need a
// second test that there is an editor.
bool IsReadOnlyControl(QWidget *control)
{
    const EditTarget target = Resolve(control);
    if (target.combo)
        return false;
    if (target.line)
        return target.line->isReadOnly();
    if (target.text)
        return target.text->isReadOnly();
    if (target.plain)
        return target.plain->isReadOnly();
    return false;
}

bool HasSelection(QWidget *control)
{
    return SelectionOf(Resolve(control)).length > 0;
}

// Cut ------------------------------------------------------------------------

bool ControlCanCut(QWidget *control)
{
    // HasSelection also rules out widgets without an editor, for which IsReadOnlyControl answers
    // false.
    return HasSelection(control) && !IsReadOnlyControl(control);
}

bool ActiveCanCut()
{
    return ControlCanCut(GetActiveControl());
}

void ControlCut(QWidget *control)
{
    if (IsReadOnlyControl(control))
        return;
    const EditTarget target = Resolve(control);
    if (target.line)
        target.line->cut();
    else if (target.text)
        target.text->cut();
    else if (target.plain)
        target.plain->cut();
}

// The active control is looked up anew on each call, so the command goes to whatever is active
// now, not to what an earlier ActiveCanCut saw.
void ActiveCut()
{
    ControlCut(GetActiveControl());
}

// Copy -----------------------------------------------------------------------

bool ControlCanCopy(QWidget *control)
{
    // Copying changes nothing, so read-only controls are allowed here and in ControlCopy.
    return HasSelection(control);
}

bool ActiveCanCopy()
{
    return ControlCanCopy(GetActiveControl());
}

void ControlCopy(QWidget *control)
{
    const EditTarget target = Resolve(control);
    if (target.line)
        target.line->copy();
    else if (target.text)
        target.text->copy();
    else if (target.plain)
        target.plain->copy();
}

void ActiveCopy()
{
    ControlCopy(GetActiveControl());
}

// Paste ----------------------------------------------------------------------

bool ControlCanPaste(QWidget *control)
{
    // IsEditLike is needed because a label, for one, does not count as read-only.
    return control && ClipboardHoldsText() && !IsReadOnlyControl(control) && IsEditLike(control);
}

bool ActiveCanPaste()
{
    return ControlCanPaste(GetActiveControl());
}

void ControlPaste(QWidget *control)
{
    if (IsReadOnlyControl(control))
        return;
    const EditTarget target = Resolve(control);
    if (target.line)
        target.line->paste();
    else if (target.text)
        target.text->paste();
    else if (target.plain)
        target.plain->paste();
}

void ActivePaste()
{
    ControlPaste(GetActiveControl());
}

// Delete ---------------------------------------------------------------------

bool ControlCanDelete(QWidget *control)
{
    return HasSelection(control) && !IsReadOnlyControl(control);
}

bool ActiveCanDelete()
{
    return ControlCanDelete(GetActiveControl());
}

void ControlDelete(QWidget *control)
{
    // Essential for the multi-line editors: a QTextCursor edits the document even when its view is
    // read-only.
    if (IsReadOnlyControl(control))
        return;
    const EditTarget target = Resolve(control);
    if (target.line) {
        // del() without a selection would take the character after the caret.
        if (target.line->hasSelectedText())
            target.line->del();
    } else if (target.text || target.plain) {
        QTextCursor cursor = CursorOf(target);
        // Does nothing without a selection, so this branch needs no test like the one for line
        // edits.
        cursor.removeSelectedText();
        if (target.text)
            target.text->setTextCursor(cursor);
        else
            target.plain->setTextCursor(cursor);
    }
}

void ActiveDelete()
{
    ControlDelete(GetActiveControl());
}

// Undo -----------------------------------------------------------------------

bool ControlCanUndo(QWidget *control)
{
    return !IsReadOnlyControl(control) && CanUndo(Resolve(control));
}

bool ActiveCanUndo()
{
    return ControlCanUndo(GetActiveControl());
}

void ControlUndo(QWidget *control)
{
    if (IsReadOnlyControl(control))
        return;
    const EditTarget target = Resolve(control);
    // Resolve also gives the line edit of an editable combo box, which the next test would
    // otherwise undo.
    if (target.combo)
        return;
    if (target.line)
        target.line->undo();
    else if (target.text)
        target.text->undo();
    else if (target.plain)
        target.plain->undo();
}

void ActiveUndo()
{
    ControlUndo(GetActiveControl());
}

// Redo -----------------------------------------------------------------------

bool ControlCanRedo(QWidget *control)
{
    return !IsReadOnlyControl(control) && CanRedo(Resolve(control));
}

bool ActiveCanRedo()
{
    return ControlCanRedo(GetActiveControl());
}

void ControlRedo(QWidget *control)
{
    if (IsReadOnlyControl(control))
        return;
    const EditTarget target = Resolve(control);
    // Stops before the line edit of a combo box, in keeping with CanRedo.
    if (target.combo)
        return;
    if (target.line)
        target.line->redo();
    else if (target.text)
        target.text->redo();
    else if (target.plain)
        target.plain->redo();
}

void ActiveRedo()
{
    ControlRedo(GetActiveControl());
}

// Select all -----------------------------------------------------------------

bool ControlCanSelectAll(QWidget *control)
{
    if (!IsEditLike(control))
        return false;
    const QString text = GetControlText(control);
    // Offered only while something is left to select: with "abc", selecting "ab" gives true, and
    // selecting all three letters gives false.
    return !text.isEmpty() && text != GetSelectedText(control);
}

bool ActiveCanSelectAll()
{
    return ControlCanSelectAll(GetActiveControl());
}

void ControlSelectAll(QWidget *control)
{
    const EditTarget target = Resolve(control);
    // Turns away combo boxes as well, whose line edit would otherwise be selected below.
    if (!target.IsEdit())
        return;
    if (target.line)
        target.line->selectAll();
    else if (target.text)
        target.text->selectAll();
    else if (target.plain)
        target.plain->selectAll();
}

void ActiveSelectAll()
{
    ControlSelectAll(GetActiveControl());
}

} // namespace korv
