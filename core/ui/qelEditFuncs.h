#pragma once

#include <QString>

class QWidget;

namespace korv {

// Clipboard and edit commands on a control: the tests and actions behind the
// Cut, Copy, Paste, Delete, Undo, Redo and Select All commands. The edits
// are line edits, text edits, spin boxes (their line edit) and editable
// combo boxes; the active control is the application's focus widget, or,
// while another program is active, the control that had the focus when korv
// lost it. A null control gives a negative answer and is left alone.

QWidget *GetActiveControl();

QString GetControlText(QWidget *control);
QString GetActiveControlText();

// The selection of an edit; start and length are -1 (and the text "") where
// there is none to tell. Without selected text the start is the caret.
int GetSelectionStart(QWidget *control);
int GetSelectionLength(QWidget *control);
QString GetSelectedText(QWidget *control);

bool IsEditLike(QWidget *control);
bool IsReadOnlyControl(QWidget *control);
bool HasSelection(QWidget *control);

bool ControlCanCut(QWidget *control);
bool ActiveCanCut();
void ControlCut(QWidget *control);
void ActiveCut();

bool ControlCanCopy(QWidget *control);
bool ActiveCanCopy();
void ControlCopy(QWidget *control);
void ActiveCopy();

bool ControlCanPaste(QWidget *control);
bool ActiveCanPaste();
void ControlPaste(QWidget *control);
void ActivePaste();

bool ControlCanDelete(QWidget *control);
bool ActiveCanDelete();
void ControlDelete(QWidget *control);
void ActiveDelete();

bool ControlCanUndo(QWidget *control);
bool ActiveCanUndo();
void ControlUndo(QWidget *control);
void ActiveUndo();

bool ControlCanRedo(QWidget *control);
bool ActiveCanRedo();
void ControlRedo(QWidget *control);
void ActiveRedo();

bool ControlCanSelectAll(QWidget *control);
bool ActiveCanSelectAll();
void ControlSelectAll(QWidget *control);
void ActiveSelectAll();

} // namespace korv
