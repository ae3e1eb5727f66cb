#pragma once

#include "TaskDialog.h"

#include <QString>

class QWidget;

namespace korv {

enum class MessageKind { Information, Warning, Error, Confirmation };

// The program's message box: a task dialog titled with the application's
// name, the text as its content and the icon of the kind. Answered through
// the task dialog's answerer like any other task dialog.
// ShowMessageBox has the one OK button; AskMessageBox the buttons given and
// returns the modal result.
void ShowMessageBox(MessageKind kind, const QString &text, QWidget *parent = nullptr);
int AskMessageBox(MessageKind kind, const QString &text, TaskDialogButtons buttons, int defaultResult = mrNone,
                  QWidget *parent = nullptr);
// A message with one OK button and, when details are given, a "Details"
// expander that shows them (plain text, scrolling when long).
void ShowDetailedMessage(MessageKind kind, const QString &text, const QString &details, QWidget *parent = nullptr);
inline void ShowErrorMessage(const QString &text, const QString &details, QWidget *parent = nullptr)
{
    ShowDetailedMessage(MessageKind::Error, text, details, parent);
}

} // namespace korv
