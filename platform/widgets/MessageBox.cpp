#include "MessageBox.h"

#include <QApplication>

namespace korv {
namespace {

TaskDialogIcon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return TaskDialogIcon::Information;
    case MessageKind::Warning:
        return TaskDialogIcon::Warning;
    case MessageKind::Error:
        return TaskDialogIcon::Error;
    case MessageKind::Confirmation:
        return TaskDialogIcon::Confirmation;
    }
    return TaskDialogIcon::None;
}

} // namespace

void ShowMessageBox(MessageKind kind, const QString &text, QWidget *parent)
{
    AskMessageBox(kind, text, TaskDialogButton::Ok, mrOk, parent);
}

int AskMessageBox(MessageKind kind, const QString &text, TaskDialogButtons buttons, int defaultResult,
                  QWidget *parent)
{
    TaskDialog dialog;
    dialog.setObjectName(QStringLiteral("MessageBox"));
    dialog.SetTitle(QApplication::applicationDisplayName());
    dialog.SetMainIcon(IconOf(kind));
    // Messages often quote outside text; it is shown as it stands, never as markup.
    dialog.SetContent(text, Qt::PlainText);
    dialog.SetCommonButtons(buttons);
    dialog.SetDefaultResult(defaultResult);
    dialog.SetWidth(400);
    return dialog.Execute(parent).modalResult;
}

} // namespace korv
