/*
 * Shows a page of clickable panels and swaps it for one options frame at a time. m_subFrame is the
 * open frame, or null while the panels show; ShowFrame sets it and CloseSubFrame deletes it.
 * Applying and cancelling go to the open frame first and return true only when none is open, so
 * leaving a frame takes one step and leaving the page another.
 */
#include "fQuickBooksOptions.h"
#include "ui_fQuickBooksOptions.h"

#include "fQuickBooksAdvancedOptions.h"
#include "fQuickBooksGeneralOptions.h"
#include "fQuickBooksTimeOutOptions.h"
#include "kxApplicationContext.h"
#include "uQBSchedulingServices.h"
#include "uSettingKeys.h"

#include <QIcon>
#include <QVBoxLayout>

namespace korv {

TQuickBooksOptions::TQuickBooksOptions(QWidget *parent)
    : TOptionsBaseFrame(parent), m_ui(std::make_unique<Ui::TQuickBooksOptions>())
{
    m_ui->setupUi(this);
    const struct {
        FlowPanel *panel;
        const char *title, *text, *icon;
    } panels[] = {
        {m_ui->GeneralPanel, "Company File Options",
         "Click to customize the Company File to use for QuickBooks integration, setup a connection to a remote copy "
         "of QuickBooks, or test the connection with QuickBooks.",
         "folder-open"},
        {m_ui->TimeOutsPanel, "Time Out Options",
         "Click to adjust the amount of time before lists of data fetched from QuickBooks are considered out-dated and "
         "are refetched.",
         "chronometer"},
        {m_ui->AdvancedPanel, "Advanced Options",
         "Click to customize advanced options concerning QuickBooks integration, including when to open QuickBooks and "
         "whether to keep QuickBooks open.",
         "configure"},
        {m_ui->WizardPanel, "QuickBooks Setup Wizard",
         "Click to launch a wizard which will guide you through the steps required to setup QuickBooks integration.",
         "tools-wizard"},
    };
    for (const auto &p : panels) {
        p.panel->SetTitle(QString::fromUtf8(p.title));
        p.panel->SetText(QString::fromUtf8(p.text));
        p.panel->SetIcon(QIcon::fromTheme(QString::fromLatin1(p.icon)), 48);
        p.panel->SetClickable(true);
    }
    // Each click handler names the frame class to open; the wizard panel opens no frame and runs
    // its own handler.
    connect(m_ui->GeneralPanel, &FlowPanel::Clicked, this, [this] { ShowOptionsFrame<TQuickBooksGeneralOptions>(); });
    connect(m_ui->TimeOutsPanel, &FlowPanel::Clicked, this, [this] { ShowOptionsFrame<TQuickBooksTimeOutOptions>(); });
    connect(m_ui->AdvancedPanel, &FlowPanel::Clicked, this, [this] { ShowOptionsFrame<TQuickBooksAdvancedOptions>(); });
    connect(m_ui->WizardPanel, &FlowPanel::Clicked, this, &TQuickBooksOptions::WizardPanelClick);
    UpdatePanels();
}

TQuickBooksOptions::~TQuickBooksOptions() = default;

bool TQuickBooksOptions::HasCompanyFile()
{
    return !QBFileNameSetting.Get(*ApplicationContext()->GetSettings()).isEmpty();
}

// The general and wizard panels stay enabled without a company file, since they are the way to set
// one up.
void TQuickBooksOptions::UpdatePanels()
{
    const bool configured = HasCompanyFile();
    m_ui->TimeOutsPanel->setEnabled(configured);
    m_ui->AdvancedPanel->setEnabled(configured);
}

void TQuickBooksOptions::CloseSubFrame()
{
    delete m_subFrame;
    m_subFrame = nullptr;
    m_ui->PanelsWidget->setVisible(true);
    // The closed frame may have saved the first company file, which enables the other panels.
    UpdatePanels();
}

// Takes over `frame`: it is deleted here when another replaces it, or by CloseSubFrame. An open
// frame is applied before it goes, so switching frames doesn't drop edits that can be saved.
void TQuickBooksOptions::ShowFrame(TOptionsBaseFrame *frame)
{
    if (m_subFrame) {
        m_subFrame->ApplyChanges(); // its answer does not keep it
        delete m_subFrame;
    }
    m_subFrame = frame;
    m_ui->PanelsWidget->setVisible(false);
    m_ui->MainLayout->addWidget(frame);
    frame->show();
    frame->setFocus();
}

void TQuickBooksOptions::WizardPanelClick()
{
    // Without scheduling data the click does nothing but refresh the panels.
    if (IQBSchedulingData *data = QBSchedulingData())
        data->RunQuickBooksWizard();
    UpdatePanels();
}

// With a frame open the answer is false even when its changes were applied: the first call closes
// the frame and brings the panels back, and a second call returns true. A frame that refuses stays
// open with its edits.
bool TQuickBooksOptions::ApplyChanges()
{
    if (!m_subFrame)
        return true;
    if (m_subFrame->ApplyChanges())
        CloseSubFrame();
    return false;
}

bool TQuickBooksOptions::IsModified() const
{
    return m_subFrame && m_subFrame->IsModified();
}

// Follows the same two steps as ApplyChanges: false while a frame was open, true from the panels.
bool TQuickBooksOptions::CancelChanges()
{
    if (!m_subFrame)
        return true;
    if (m_subFrame->CancelChanges())
        CloseSubFrame();
    return false;
}

} // namespace korv
