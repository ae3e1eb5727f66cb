#include "dmApplication.h"

#include "fLog.h"
#include "fMain.h"
#include "fSplash.h"
#include "kxMessageDispatcher.h"
#include "qelHistory.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uPromptOverrides.h"

#include <QDir>

namespace korv {
namespace {

TApplicationData *g_applicationData = nullptr;

const QString CompanyFolder = QStringLiteral("Quellton, Inc.");
const QColor Office2003Accent(0x00, 0x3D, 0xB2);
const QColor PainterAccent(0x00, 0x00, 0xFF);

} // namespace

TApplicationData *ApplicationData()
{
    return g_applicationData;
}

TApplicationData::TApplicationData()
{
    // Code run below (and the main window, still being created) reaches the
    // data module through the reference.
    g_applicationData = this;
    BusyCursorScope busy;
    if (TSplashForm *splash = SplashForm())
        splash->SetProgress(25);
}

TApplicationData::~TApplicationData()
{
    m_destroying = true;
    m_settings.reset();
    m_rankSettings.reset();
    m_history.reset();
    m_messageDispatcher.reset();
    m_promptOverrides.reset();
    if (g_applicationData == this)
        g_applicationData = nullptr;
}

TqelSettings *TApplicationData::GetSettings()
{
    if (!m_settings) {
        m_settings = std::make_unique<TqelSettings>();
        m_settings->SetRootKey(HKEY_CURRENT_USER);
        m_settings->SetKeyPath(QString::fromUtf16(ProgramKey));
    }
    return m_settings.get();
}

TqelSettings *TApplicationData::GetRankSettings()
{
    if (!m_rankSettings) {
        m_rankSettings = std::make_unique<TqelSettings>();
        m_rankSettings->SetRootKey(HKEY_CURRENT_USER);
        m_rankSettings->SetKeyPath(QString::fromUtf16(ProgramKey) + QStringLiteral("Rank\\"));
    }
    return m_rankSettings.get();
}

TPromptOverrideList *TApplicationData::GetPromptOverrides()
{
    if (!m_promptOverrides) {
        m_promptOverrides = std::make_unique<TPromptOverrideList>();
        m_promptOverrides->SetRegistryKey(QString::fromUtf16(ProgramKey));
    }
    return m_promptOverrides.get();
}

TqelHistory *TApplicationData::GetHistory()
{
    if (!m_history)
        m_history = std::make_unique<TqelHistory>();
    return m_history.get();
}

TkxMessageDispatcher *TApplicationData::GetMessageDispatcher()
{
    if (!m_messageDispatcher)
        m_messageDispatcher = std::make_unique<TkxMessageDispatcher>();
    return m_messageDispatcher.get();
}

QString TApplicationData::GetTitle()
{
    return QStringLiteral("KORV");
}

QString TApplicationData::GetShortTitle()
{
    return QStringLiteral("KORV");
}

QString TApplicationData::GetTitleForMenu()
{
    return GetTitle().replace(u'&', QStringLiteral("&&"));
}

QString TApplicationData::GetShortTitleForMenu()
{
    return GetShortTitle().replace(u'&', QStringLiteral("&&"));
}

QString TApplicationData::GetDataFolder()
{
    QString base;
    if (ShellFolderExists(ShellFolderKind::LocalAppData))
        base = GetShellFolder(ShellFolderKind::LocalAppData);
    else if (ShellFolderExists(ShellFolderKind::AppData))
        base = GetShellFolder(ShellFolderKind::AppData);
    if (base.isEmpty())
        return GetAppDir();
    const QString folder = base + CompanyFolder + u'/' + GetTitle() + u'/';
    QDir().mkpath(folder);
    return folder;
}

QColor TApplicationData::GetAccentColor() const
{
    // Qt styles always draw themed, with one known colour scheme.
    const TMainForm *form = MainForm();
    return AccentColorFor(true, form ? form->LookAndFeelKind() : TLookAndFeelKind::lfStandard, true,
                          form ? form->SkinName() : QString(), PainterAccent);
}

QColor TApplicationData::AccentColorFor(bool themesActive, TLookAndFeelKind kind, bool office2003Scheme,
                                        const QString &skinName, const QColor &painterColor)
{
    if (themesActive && kind == TLookAndFeelKind::lfOffice11 && office2003Scheme
        && (skinName.isEmpty() || skinName.toLower().contains(QStringLiteral("office2007"))))
        return Office2003Accent;
    return painterColor;
}

void TApplicationData::LogRemoteCall(const QString &method, qint64 bytes, qint64 duration)
{
    if (m_destroying)
        return;
    if (TMainForm *form = MainForm())
        form->LogFrame()->InsertCall(method, bytes, duration);
}

} // namespace korv
