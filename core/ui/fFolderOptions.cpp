/*
 * Edits two folder paths, the common one and the one for installs, and writes them to the
 * settings. The constructor shows the folders the application data reports; each browse button
 * passes its own edit to BrowseForFolder, which changes the text only. Nothing is stored until
 * ApplyChanges runs. The dialog can be replaced through SetFolderBrowser, and the replacement is
 * shared by all frames.
 */
#include "fFolderOptions.h"
#include "ui_fFolderOptions.h"

#include "dmApplication.h"
#include "kxDocumentPaths.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uProgramTitle.h"
#include "uSettingKeys.h"
#include "widgets/ImageManifest.h"

#include <QFileDialog>
#include <QToolButton>

#include <utility>

namespace korv {
namespace {

constexpr int FolderOptionsPanelImageIndex = 39;
// The open folder, as on the other browse buttons.
constexpr int FolderOptionsBrowseImageIndex = 38;

// Returns a reference so that SetFolderBrowser can swap the one shared object in place. It starts
// as an empty std::function, which tests false and so selects the QFileDialog.
TFolderOptionsFrame::TFolderBrowser &FolderBrowser()
{
    static TFolderOptionsFrame::TFolderBrowser browser;
    return browser;
}

} // namespace

TFolderOptionsFrame::TFolderOptionsFrame(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TFolderOptionsFrame>())
{
    m_ui->setupUi(this);
    m_ui->PanelImage->setPixmap(Images48().Pixmap(FolderOptionsPanelImageIndex));
    m_ui->PanelCaption->setText(
        m_ui->PanelCaption->text().replace(QStringLiteral("%s"), ProgramTitle()));
    m_ui->CommonBrowseButton->setIcon(Images16().Icon(FolderOptionsBrowseImageIndex));
    m_ui->InstallsBrowseButton->setIcon(Images16().Icon(FolderOptionsBrowseImageIndex));

    TApplicationData *data = ApplicationData();
    m_ui->CommonEdit->setText(data->GetCommonFolder());
    m_ui->InstallsEdit->setText(data->GetInstallsFolder());

    connect(m_ui->CommonBrowseButton, &QToolButton::clicked, this, &TFolderOptionsFrame::CommonBrowseButtonClick);
    connect(m_ui->InstallsBrowseButton, &QToolButton::clicked, this,
            &TFolderOptionsFrame::InstallsBrowseButtonClick);
}

TFolderOptionsFrame::~TFolderOptionsFrame() = default;

TFolderOptionsFrame::TFolderBrowser TFolderOptionsFrame::SetFolderBrowser(TFolderBrowser browser)
{
    // Hands back the previous browser so that the caller can restore it; setting an empty one
    // brings back the QFileDialog.
    return std::exchange(FolderBrowser(), std::move(browser));
}

void TFolderOptionsFrame::BrowseForFolder(QLineEdit *edit)
{
    const QString title = QStringLiteral("Browse for Folder");
    const QString folder = FolderBrowser() ? FolderBrowser()(this, title, edit->text())
                                           : QFileDialog::getExistingDirectory(this, title, edit->text());
    // An empty answer means the user cancelled, so the typed path stays.
    if (folder.isEmpty())
        return;
    edit->setText(IncludeTrailingPathDelimiter(folder));
    edit->setFocus();
}

void TFolderOptionsFrame::CommonBrowseButtonClick()
{
    BrowseForFolder(m_ui->CommonEdit);
}

void TFolderOptionsFrame::InstallsBrowseButtonClick()
{
    BrowseForFolder(m_ui->InstallsEdit);
}

bool TFolderOptionsFrame::ApplyChanges()
{
    TqelSettings &settings = *ApplicationData()->GetSettings();
    CommonFolderSetting.Set(settings, IncludeTrailingPathDelimiter(m_ui->CommonEdit->text()));
    // Follows the write of the setting, because the base path is taken from GetCommonFolder and
    // not from the edit.
    ApplicationData()->GetDocumentPaths()->SetBasePath(IncludeTrailingPathDelimiter(ApplicationData()->GetCommonFolder()));
    InstallsPathSetting.Set(settings, IncludeTrailingPathDelimiter(m_ui->InstallsEdit->text()));
    return true;
}

// Compares with the folders in force now, not with a snapshot from loading. Letter case is
// ignored, so retyping "/docs/" as "/Docs/" is no change.
bool TFolderOptionsFrame::IsModified() const
{
    TApplicationData *data = ApplicationData();
    return m_ui->CommonEdit->text().compare(data->GetCommonFolder(), Qt::CaseInsensitive) != 0
           || m_ui->InstallsEdit->text().compare(data->GetInstallsFolder(), Qt::CaseInsensitive) != 0;
}

} // namespace korv
