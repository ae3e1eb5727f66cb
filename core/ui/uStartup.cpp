/*
 * Takes the program from its process-wide settings through the GDI+ check, the settings notice and
 * the splash to the main window and its message loop, then tears things down in a fixed order.
 * RunKorv drives this sequence, and its inner block bounds the life of the main window. The
 * damaged-settings functions share a pattern: a first read makes the hive load its file, and only
 * then is the error asked for. One shows a warning, the other returns its text to the caller.
 */
#include "uStartup.h"

#include "CrashReporter.h"
#include "GridViewDefaults.h"
#include "WindowsFacts.h"
#include "fMain.h"
#include "fSplash.h"
#include "qelMiscFuncs.h"
#include "uMSXMLReg.h"
#include "RegistryHive.h"
#include "widgets/BlockingCallWindow.h"
#include "widgets/MessageBox.h"
#include "widgets/TaskDialog.h"

#include <QApplication>
#include <QTimer>

#include <optional>

namespace korv {
namespace {

// Written by RunKorv; false until a run has passed the GDI+ check.
bool g_mainFormOnTaskBar = false;

const char GdiPlusDownloadAddress[] = "https://www.microsoft.com/en-us/download/details.aspx?id=18909";

// Puts the application's quit-on-last-window setting back on every way out.
class QuitOnLastWindowScope {
public:
    // The initializer saves the old setting before the body changes it.
    QuitOnLastWindowScope() : m_previous(QGuiApplication::quitOnLastWindowClosed())
    {
        // The program ends when its main window closes, whatever else is open.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    ~QuitOnLastWindowScope() { QGuiApplication::setQuitOnLastWindowClosed(m_previous); }

private:
    bool m_previous;
};

} // namespace

bool MainFormOnTaskBar()
{
    return g_mainFormOnTaskBar;
}

void ShowMissingGdiPlusDialog()
{
    TaskDialog dialog;
    dialog.setObjectName(QStringLiteral("GDIPlusDialog"));
    dialog.SetTitle(QStringLiteral("Missing Component"));
    dialog.SetMainIcon(TaskDialogIcon::Error);
    dialog.SetInstruction(QStringLiteral("Your computer needs a software update"));
    dialog.SetContent(QStringLiteral("This application requires a software package from Microsoft called GDI+. This "
                                     "can be obtained by installing the latest updates for your operating system, "
                                     "including service packs."),
                      Qt::PlainText);
    dialog.AddCommandLink(QStringLiteral("Cancel"),
                          QStringLiteral("Do not run the application. My system is incapable of running it without "
                                         "an update from Microsoft."),
                          mrCancel, 101);
    // The default and the cancel result are both mrCancel, the same as the only command link, so
    // the dialog has a single outcome and its result is not read.
    dialog.SetDefaultResult(mrCancel);
    dialog.SetCancelResult(mrCancel);
    dialog.SetCommonButtons({});
    dialog.SetFooter(QStringLiteral("Windows 98 and 2000 users click <a href=\"%1\">here</a> for additional resources.")
                         .arg(QString::fromLatin1(GdiPlusDownloadAddress)),
                     TaskDialogIcon::Information);
    dialog.SetWidth(385);
    dialog.Execute();
}

void NoticeDamagedSettings()
{
    RegistryHive *hive = RegistryHive::ForRoot(HKEY_CURRENT_USER);
    // Without a hive for this root there is no file to report on.
    if (!hive)
        return;
    // The first read sets a damaged file aside.
    hive->KeyExists({});
    const QString error = hive->LoadError();
    if (error.isEmpty())
        return;
    // An empty name means the damaged file could not be set aside, which calls for the stronger
    // message that changes are not saved.
    const QString kept = hive->KeptAsideAs();
    const QString text =
        kept.isEmpty()
            ? QStringLiteral("Your settings file \"%1\" is damaged and could not be kept aside. The settings start "
                             "afresh for this session, and changes are not saved.")
                  .arg(hive->FileName())
            : QStringLiteral("Your settings file was damaged. It was kept as \"%1\", and the settings start afresh.")
                  .arg(kept);
    ShowDetailedMessage(MessageKind::Warning, text, error);
}

// Shows nothing itself; a non-empty answer is for the caller to act on.
QString DamagedMachineSettings()
{
    RegistryHive *hive = RegistryHive::ForRoot(HKEY_LOCAL_MACHINE);
    if (!hive)
        return QString();
    // Called for its loading, not its answer: LoadError and KeptAsideAs are read after it.
    hive->KeyExists({});
    const QString error = hive->LoadError();
    if (error.isEmpty())
        return QString();
    const QString kept = hive->KeptAsideAs();
    return (kept.isEmpty() ? QStringLiteral("The machine settings file \"%1\" is damaged.").arg(hive->FileName())
                           : QStringLiteral("The machine settings file was damaged. It was kept as \"%1\".").arg(kept))
        + QStringLiteral(" KORV cannot start until the set-up (korv-setup) has written it again.");
}

int RunKorv(const TStartupHooks &hooks)
{
    TMSXMLReg::RegisterLibraries();
    SetProgramWideSwitches();

    CrashReporter::Instance().AddFilter(IgnoreDisabledFocusError);

    if (!WindowsFacts().GdiPlusAvailable()) {
        ShowMissingGdiPlusDialog();
        // Leaves before the splash and the main window exist, so there is nothing to tear down.
        return 0;
    }

    // Decided afresh on every run.
    g_mainFormOnTaskBar = !IsWin9x();
    if (g_mainFormOnTaskBar)
        DisableGhosting();

    QGuiApplication::setApplicationDisplayName(QStringLiteral("KORV 2.0"));
    // Lives until RunKorv returns, so the old setting comes back only after the main window,
    // splash and grid menus are dealt with.
    QuitOnLastWindowScope quitScope;

    NoticeDamagedSettings();

    ShowSplash();

    int exitCode = 0;
    {
        // Every exchange with QuickBooks made from the windows waits under a
        // progress window that takes Cancel; the shutdown's wait as before.
        std::optional<TBlockingCallWindows> waits(std::in_place, QStringLiteral("Waiting for QuickBooks"));
        auto form = std::make_unique<TMainForm>();
        // Queued, so a Closed emitted before exec() still ends the program: the quit waits in the
        // event queue, whereas a direct call would have no effect without a running loop.
        QObject::connect(form.get(), &TMainForm::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        // The loop below runs whatever the answer, so a form that stays hidden still needs a quit
        // to end it.
        if (form->ShowMainForm()) {
            form->show();
            if (hooks.MainFormShown) {
                TMainForm *shown = form.get();
                // The zero timer fires from the message loop. With the form as its context, the
                // call is dropped if the form is destroyed first, and the hook is captured as a
                // copy.
                QTimer::singleShot(0, shown, [shown, hook = hooks.MainFormShown] { hook(shown); });
            }
        }
        exitCode = QCoreApplication::exec();
        // Locals are destroyed in reverse order, so without this reset the form would go first and
        // its shutdown would still wait under the progress window.
        waits.reset();
        // The main window goes first, and with it the data module.
    }
    // Still there when the main window never showed.
    FreeSplash();
    // Runs after the block above has destroyed the main window.
    FreeGridPopupMenus();
    return exitCode;
}

} // namespace korv
