/*
 * Presents a crash report in one of two ways. An expected error goes to the plain error message
 * box and ends there; anything else gets a task dialog with a general notice, folded details and a
 * footer that links to the saved report or tells why saving failed.
 */
#include "CrashDialog.h"

#include "MessageBox.h"
#include "TaskDialog.h"

#include <QApplication>
#include <QUrl>

namespace korv {

namespace {

// What the details show: the circumstances, and for a fault its class. The
// program's own errors say all in their message: a class name means nothing
// to the user. The backtrace stays in the report file.
QString Details(const CrashReport &report)
{
    QStringList lines;
    if (!report.expected) {
        lines << QStringLiteral("Error class: %1").arg(report.exceptionClass);
        lines << QStringLiteral("Date/time: %1").arg(report.time.toString(Qt::ISODate));
    }
    if (!report.programVersion.isEmpty())
        lines << QStringLiteral("Program version: %1").arg(report.programVersion);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void ShowCrashDialog(const CrashReport &report)
{
    QString message = report.message.trimmed();
    if (report.expected) {
        ShowErrorMessage(message, Details(report), QApplication::activeWindow());
        return;
    }
    // An empty message would leave the dialog without a heading, so a general sentence stands in.
    if (message.isEmpty() || message == QLatin1String("(no message)"))
        message = QStringLiteral("An error occurred in the application.");
    TaskDialog dialog;
    dialog.setObjectName(QStringLiteral("CrashDialog"));
    dialog.SetTitle(QApplication::applicationDisplayName());
    dialog.SetMainIcon(TaskDialogIcon::Error);
    dialog.SetInstruction(message);
    dialog.SetContent(QStringLiteral("The program met an error it did not expect. Save your work and restart the "
                                     "program if it does not work as it should."),
                      Qt::PlainText);
    // Escaping comes first; done after the replacement it would turn the line break tags into
    // visible text.
    dialog.SetExpandedText(Details(report).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    dialog.SetExpandCaptions(QStringLiteral("Details"), QStringLiteral("Details"));
    if (!report.fileName.isEmpty()) {
        // Both values go in with one arg call. The encoded address may hold sequences such as %20,
        // which a second call could take for a place marker.
        dialog.SetFooter(QStringLiteral("A report was saved as <a href=\"%1\">%2</a>.")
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
