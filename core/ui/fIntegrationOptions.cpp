/*
 * Creates and deletes desktop entry files that start the program, one for each check box. Places
 * pairs the boxes with their folders, and the constructor, ApplyShortcuts and IsModified all walk
 * that list. The files themselves are the stored state: ShortcutPresent looks on the disk each
 * time, and no setting is kept. The static methods build folder, file name and content, and
 * ApplyShortcut uses them to bring one place in line with its box, throwing an Exception when a
 * file or folder cannot be changed.
 */
#include "fIntegrationOptions.h"
#include "ui_fIntegrationOptions.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "ShellFolders.h"
#include "dmApplication.h"
#include "qelMiscFuncs.h"
#include "uProgramTitle.h"
#include "widgets/ImageManifest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace korv {
namespace {

constexpr int IntegrationOptionsPanelImageIndex = 114;
const QString ProductName = QStringLiteral("KORV");
const QString CompanyName = QStringLiteral("Quellton, Inc.");
const QString ShortcutExtension = QStringLiteral(".desktop");

// These kinds get subfolders of their own for the shortcut, which ShortcutFolder adds and
// ApplyShortcut tidies up.
bool IsMenuFolder(ShellFolderKind kind)
{
    return kind == ShellFolderKind::Programs || kind == ShellFolderKind::CommonPrograms;
}

// A value of the "string" type of a desktop entry.
QString EscapeValue(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        default:
            result += c;
        }
    }
    // Done after the loop, which would otherwise double the backslash of "\s". Only a leading
    // space needs this: " a b" becomes "\sa b".
    if (result.startsWith(u' '))
        result.replace(0, 1, QStringLiteral("\\s"));
    return result;
}

// One argument of an Exec line: always quoted, so that spaces and the
// reserved characters of a path cannot split it or reach a shell; "%" would
// start a field code.
QString QuoteExecArgument(const QString &argument)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : argument) {
        // The backslash goes in front of the character that is appended below, so a$b becomes a\$b
        // inside the quotes.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            result += u'\\';
        // Doubled, so that "50%" is written as "50%%" and read back as a plain percent sign.
        if (c == u'%')
            result += u'%';
        result += c;
    }
    result += u'"';
    return result;
}

} // namespace

TIntegrationOptionsFrame::TIntegrationOptionsFrame(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TIntegrationOptionsFrame>())
{
    m_ui->setupUi(this);
    m_ui->PanelImage->setPixmap(Images48().Pixmap(IntegrationOptionsPanelImageIndex));
    m_ui->PanelCaption->setText(m_ui->PanelCaption->text().replace(QStringLiteral("%s"), ProductName));

    // A box starts checked if the shortcut exists in either the user's or the all-users folder.
    for (const TShortcutPlace &place : Places())
        place.box->setChecked(ShortcutPresent(place));
    // A missing desktop or autostart folder is created when a shortcut goes
    // there; only a place this system lacks altogether stays off.
    m_ui->QuickLaunchCheckBox->setEnabled(!ShellFolderPath(ShellFolderKind::QuickLaunch).isEmpty());
    m_ui->StartupCheckBox->setEnabled(!ShellFolderPath(ShellFolderKind::Startup).isEmpty());
}

TIntegrationOptionsFrame::~TIntegrationOptionsFrame() = default;

// Built anew on each call. The box pointers belong to m_ui, so the entries must not outlive the
// frame. Quick Launch has no all-users folder, hence the nullopt.
std::vector<TIntegrationOptionsFrame::TShortcutPlace> TIntegrationOptionsFrame::Places() const
{
    using K = ShellFolderKind;
    return {
        {m_ui->DesktopCheckBox, K::Desktop, K::CommonDesktop},
        {m_ui->StartMenuCheckBox, K::Programs, K::CommonPrograms},
        {m_ui->QuickLaunchCheckBox, K::QuickLaunch, std::nullopt},
        {m_ui->StartupCheckBox, K::Startup, K::CommonStartup},
    };
}

// Menu kinds get a company folder with a title folder inside; other kinds are returned as they
// are. The parts are joined without a separator, so the shell folder has to end in a slash. With
// "/m/", company C and title T, the file name is "/m/C/T/T.desktop".
QString TIntegrationOptionsFrame::ShortcutFolder(ShellFolderKind kind)
{
    const QString folder = GetShellFolder(kind);
    if (folder.isEmpty() || !IsMenuFolder(kind))
        return folder;
    return folder + CompanyName + u'/' + ProgramTitle() + u'/';
}

QString TIntegrationOptionsFrame::ShortcutFileName(ShellFolderKind kind)
{
    const QString folder = ShortcutFolder(kind);
    return folder.isEmpty() ? QString() : folder + ProgramTitle() + ShortcutExtension;
}

bool TIntegrationOptionsFrame::ShortcutPresent(const TShortcutPlace &place)
{
    const auto exists = [](ShellFolderKind kind) {
        const QString fileName = ShortcutFileName(kind);
        return !fileName.isEmpty() && QFileInfo::exists(fileName);
    };
    return exists(place.userFolder) || (place.commonFolder && exists(*place.commonFolder));
}

QByteArray TIntegrationOptionsFrame::DesktopEntry(const QString &program, const QString &folder,
                                                  const QString &description)
{
    // The program is escaped twice, for the Exec quoting first and then as a string value:
    // /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b". A reader undoes the two in reverse
    // order. All values go into a single arg call, which fills the places in one pass; chained
    // calls could take a "%1" inside a path for a place.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=%1\n"
                                        "Comment=%1\n"
                                        "Exec=%2\n"
                                        "Path=%3\n"
                                        "Terminal=false\n")
                             .arg(EscapeValue(description), EscapeValue(QuoteExecArgument(program)),
                                  EscapeValue(folder));
    return text.toUtf8();
}

QByteArray TIntegrationOptionsFrame::FillShellLink()
{
    return DesktopEntry(GetAppFileName(), GetAppDir(), CompanyName + u' ' + ProgramTitle());
}

void TIntegrationOptionsFrame::ApplyShortcut(const TShortcutPlace &place)
{
    if (ShellFolderPath(place.userFolder).isEmpty())
        return;
    const QString fileName = ShortcutFileName(place.userFolder);
    if (place.box->isChecked()) {
        // An existing shortcut is not rewritten, and one in the all-users folder is enough to
        // leave the user's folder untouched.
        if (ShortcutPresent(place))
            return;
        if (!CreateShellFolder(place.userFolder))
            throw Exception(QStringLiteral("Cannot create the folder %1.").arg(GetShellFolder(place.userFolder)));
        const QString folder = ShortcutFolder(place.userFolder);
        // Adds the company and title levels for menu kinds; mkpath also succeeds when the folder
        // already exists.
        if (!QDir().mkpath(folder))
            throw Exception(QStringLiteral("Cannot create the folder %1.").arg(folder));
        QString error;
        if (!WriteFileAtomically(fileName, FillShellLink(), &error))
            throw Exception(QStringLiteral("Cannot create the shortcut %1: %2").arg(fileName, error));
        // File managers start only entries marked executable.
        QFile::setPermissions(fileName, QFile::permissions(fileName) | QFile::ExeOwner | QFile::ExeUser);
    } else if (QFileInfo::exists(fileName)) {
        if (!QFile::remove(fileName))
            throw Exception(QStringLiteral("Cannot delete the shortcut %1.").arg(fileName));
        // The folder named after the title goes with its last shortcut; the
        // company folder may hold other programs' and stays.
        if (IsMenuFolder(place.userFolder)) {
            const QString folder = ShortcutFolder(place.userFolder);
            // Checked after the file is removed, since the shortcut itself would keep the folder
            // from being empty.
            if (IsDirectoryEmpty(folder))
                QDir().rmdir(folder);
        }
    }
}

// An Exception from one place ends the loop: places before it keep their changes and those after
// it are not touched.
void TIntegrationOptionsFrame::ApplyShortcuts()
{
    for (const TShortcutPlace &place : Places())
        ApplyShortcut(place);
}

bool TIntegrationOptionsFrame::ApplyChanges()
{
    ApplyShortcuts();
    return true;
}

// Looks at the disk again, so a shortcut deleted elsewhere while the page is open shows up as a
// difference.
bool TIntegrationOptionsFrame::IsModified() const
{
    for (const TShortcutPlace &place : Places()) {
        if (place.box->isChecked() != ShortcutPresent(place))
            return true;
    }
    return false;
}

} // namespace korv
