/*
 * Builds message boxes on TaskDialog, each a local object that lives for one call. A shared
 * preparation step sets title, icon, plain text, buttons and width, so the boxes look alike.
 * Showing a message is asking with a lone OK button and dropping the answer; the detailed form
 * adds an expandable part.
 */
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
    // Reached when kind holds a value that none of the cases names.
    return TaskDialogIcon::None;
}

void PrepareMessageBox(TaskDialog &dialog, MessageKind kind, const QString &text, TaskDialogButtons buttons,
                       int defaultResult)
{
    dialog.setObjectName(QStringLiteral("MessageBox"));
    dialog.SetTitle(QApplication::applicationDisplayName());
    dialog.SetMainIcon(IconOf(kind));
    // Messages often quote outside text; it is shown as it stands, never as markup.
    dialog.SetContent(text, Qt::PlainText);
    dialog.SetCommonButtons(buttons);
    dialog.SetDefaultResult(defaultResult);
    dialog.SetWidth(400);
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
    PrepareMessageBox(dialog, kind, text, buttons, defaultResult);
    return dialog.Execute(parent).modalResult;
}

void ShowDetailedMessage(MessageKind kind, const QString &text, const QString &details, QWidget *parent)
{
    TaskDialog dialog;
    PrepareMessageBox(dialog, kind, text, TaskDialogButton::Ok, mrOk);
    // Empty details leave the box without expanded text or its captions.
    if (!details.isEmpty()) {
        // Escaping must come before the line breaks go in; the other way round, the inserted break
        // tags would be escaped too and show as text.
        dialog.SetExpandedText(details.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
        dialog.SetExpandCaptions(QStringLiteral("Details"), QStringLiteral("Details"));
    }
    dialog.Execute(parent);
}

} // namespace korv
