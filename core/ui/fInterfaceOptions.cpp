/*
 * Switches the advanced bars and grids on or off, and lets the user ask for default options and
 * for a reset of the prompts. The two kinds of panel keep their state differently: bars and grids
 * use a bool member that each click flips, while the recycle and prompt panels are greyed by a
 * click, and being greyed is itself the state. Clicks change only the page. ApplyChanges carries
 * the state over to the settings, and IsModified compares the two.
 */
#include "fInterfaceOptions.h"
#include "ui_fInterfaceOptions.h"

#include "dmApplication.h"
#include "qelSettings.h"
#include "uPromptOverrides.h"
#include "uSettingKeys.h"
#include "widgets/ImageManifest.h"
#include "widgets/MessageBox.h"
#include "widgets/ReadableColor.h"

#include <QCommandLinkButton>

namespace korv {
namespace {

constexpr int BarsEnabledImage = 54;
constexpr int BarsDisabledImage = 55;
constexpr int GridsEnabledImage = 56;
constexpr int GridsDisabledImage = 57;
constexpr int RecycleImage = 58;
constexpr int PromptImage = 59;


TqelSettings &Settings()
{
    return *ApplicationData()->GetSettings();
}

// A greyed-out panel keeps its picture in the disabled look; its caption,
// the only sign of the choice, still reads.
void GreyOut(QCommandLinkButton *panel)
{
    // Disabling is more than looks here: RecycleGreyed and PromptGreyed read this state back as
    // the user's choice.
    panel->setEnabled(false);
    // Greyed by its own click, it has the pointer over it, and a disabled
    // widget hears no leave: it would keep the face drawn under the
    // pointer, on which the greyed caption does not read.
    panel->setAttribute(Qt::WA_UnderMouse, false);
    panel->update();
    KeepGreyedCaptionReadable(panel);
}

} // namespace

TInterfaceOptionsFrame::TInterfaceOptionsFrame(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TInterfaceOptionsFrame>())
{
    m_ui->setupUi(this);
    // Keeps the texts of the form before UpdatePanel changes them. They are the wording for the
    // enabled state, from which the disabled wording is derived.
    m_barTitle = m_ui->BarPanel->text();
    m_barCaption = m_ui->BarPanel->description();
    m_gridTitle = m_ui->GridPanel->text();
    m_gridCaption = m_ui->GridPanel->description();
    m_ui->RecyclePanel->setIcon(Images48().Icon(RecycleImage));
    m_ui->PromptPanel->setIcon(Images48().Icon(PromptImage));

    TqelSettings &settings = Settings();
    m_advancedBars = AdvancedBarsSetting.Get(settings);
    m_advancedGrids = AdvancedGridsSetting.Get(settings);
    // A restore already requested in the settings shows as a greyed panel, as if it had just been
    // clicked.
    if (RestoreDefaultsSetting.Get(settings))
        GreyOut(m_ui->RecyclePanel);
    UpdatePanel(m_ui->BarPanel, m_advancedBars, BarsEnabledImage, BarsDisabledImage);
    UpdatePanel(m_ui->GridPanel, m_advancedGrids, GridsEnabledImage, GridsDisabledImage);

    connect(m_ui->BarPanel, &QCommandLinkButton::clicked, this, &TInterfaceOptionsFrame::BarPanelClick);
    connect(m_ui->GridPanel, &QCommandLinkButton::clicked, this, &TInterfaceOptionsFrame::GridPanelClick);
    connect(m_ui->RecyclePanel, &QCommandLinkButton::clicked, this, &TInterfaceOptionsFrame::RecyclePanelClick);
    connect(m_ui->PromptPanel, &QCommandLinkButton::clicked, this, &TInterfaceOptionsFrame::PromptPanelClick);
}

TInterfaceOptionsFrame::~TInterfaceOptionsFrame() = default;

// Starts from the saved texts each time, so repeated clicks cannot pile up replacements. When off,
// a title with "Enabled" shows "Disabled", and "disable" in the caption becomes "enable", as the
// caption names what a click would do. Any panel other than BarPanel is treated as the grid panel.
void TInterfaceOptionsFrame::UpdatePanel(QCommandLinkButton *panel, bool enabled, int enabledImage,
                                         int disabledImage)
{
    const bool bars = panel == m_ui->BarPanel;
    QString title = bars ? m_barTitle : m_gridTitle;
    QString caption = bars ? m_barCaption : m_gridCaption;
    if (!enabled) {
        title.replace(QStringLiteral("Enabled"), QStringLiteral("Disabled"), Qt::CaseSensitive);
        caption.replace(QStringLiteral("disable"), QStringLiteral("enable"), Qt::CaseSensitive);
    }
    panel->setText(title);
    panel->setDescription(caption);
    panel->setIcon(Images48().Icon(enabled ? enabledImage : disabledImage));
}

void TInterfaceOptionsFrame::BarPanelClick()
{
    m_advancedBars = !m_advancedBars;
    UpdatePanel(m_ui->BarPanel, m_advancedBars, BarsEnabledImage, BarsDisabledImage);
}

void TInterfaceOptionsFrame::GridPanelClick()
{
    m_advancedGrids = !m_advancedGrids;
    UpdatePanel(m_ui->GridPanel, m_advancedGrids, GridsEnabledImage, GridsDisabledImage);
}

void TInterfaceOptionsFrame::RecyclePanelClick()
{
    // Works one way: a disabled button takes no more clicks, and nothing on this page enables it
    // again.
    GreyOut(m_ui->RecyclePanel);
}

void TInterfaceOptionsFrame::PromptPanelClick()
{
    GreyOut(m_ui->PromptPanel);
}

// isEnabled is also false while a parent widget is disabled, so disabling the whole page would
// read as a request to restore the defaults. The same holds for PromptGreyed.
bool TInterfaceOptionsFrame::RecycleGreyed() const
{
    return !m_ui->RecyclePanel->isEnabled();
}

bool TInterfaceOptionsFrame::PromptGreyed() const
{
    return !m_ui->PromptPanel->isEnabled();
}

void TInterfaceOptionsFrame::ResetPromptOptOuts()
{
    TApplicationData *data = ApplicationData();
    data->GetPromptOverrides()->ResetAll(*data->GetSettings());
}

bool TInterfaceOptionsFrame::ApplyChanges()
{
    TqelSettings &settings = Settings();
    AdvancedBarsSetting.Set(settings, m_advancedBars);
    AdvancedGridsSetting.Set(settings, m_advancedGrids);
    // The old setting must be read before it is overwritten below, as the message is meant for the
    // change from off to on. With false stored and the panel greyed it appears; on the next apply
    // the setting is already true and it does not.
    if (!RestoreDefaultsSetting.Get(settings) && RecycleGreyed()) {
        ShowMessageBox(MessageKind::Information,
                       QStringLiteral("Default toolbar, data grid, prompting, and printing options will be restored "
                                      "the next time the application is started."),
                       this);
    }
    RestoreDefaultsSetting.Set(settings, RecycleGreyed());
    if (PromptGreyed())
        ResetPromptOptOuts();
    return true;
}

bool TInterfaceOptionsFrame::IsModified() const
{
    TqelSettings &settings = Settings();
    // The prompt panel has no setting to compare with, so being greyed counts as a change by
    // itself.
    const bool unchanged = RecycleGreyed() == RestoreDefaultsSetting.Get(settings)
                           && m_advancedBars == AdvancedBarsSetting.Get(settings)
                           && m_advancedGrids == AdvancedGridsSetting.Get(settings) && !PromptGreyed();
    return !unchanged;
}

} // namespace korv
