#include "CrashDialog.h"

#include "TaskDialog.h"

#include <QApplication>
#include <QUrl>

namespace korv {

void ShowCrashDialog(const CrashReport &report)
{
    TaskDialog dialog;
    dialog.setObjectName(QStringLiteral("CrashDialog"));
    dialog.SetTitle(QApplication::applicationDisplayName());
    dialog.SetMainIcon(TaskDialogIcon::Error);
    dialog.SetInstruction(QStringLiteral("An error occurred in the application."));
    dialog.SetContent(QStringLiteral("%1: %2").arg(report.exceptionClass, report.message), Qt::PlainText);
    dialog.SetExpandedText(report.Text().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    if (!report.fileName.isEmpty()) {
        dialog.SetFooter(QStringLiteral("The report was saved as <a href=\"%1\">%2</a>.")
                             .arg(QUrl::fromLocalFile(report.fileName).toString(QUrl::FullyEncoded),
                                  report.fileName.toHtmlEscaped()),
                         TaskDialogIcon::Information);
    } else {
        dialog.SetFooter(QStringLiteral("The report could not be saved: %1").arg(report.saveError.toHtmlEscaped()),
                         TaskDialogIcon::Warning);
    }
    dialog.SetCommonButtons(TaskDialogButton::Ok);
    dialog.SetDefaultResult(mrOk);
    dialog.SetWidth(480);
    dialog.Execute(QApplication::activeWindow());
}

void InstallCrashDialog()
{
    CrashReporter::Instance().SetPresenter(&ShowCrashDialog);
}

} // namespace korv
