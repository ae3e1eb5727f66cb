/*
 * Runs the options dialog, which shows either a page of topic panels or the one options frame
 * opened from it. A click on a panel creates its frame inside a scroll area, and OK or Cancel then
 * acts on that frame and leads back to the panels; with no frame open they close the dialog. A
 * timer keeps the Apply button in step with the frame's IsModified. Helpers used by the frames are
 * here too: one builds their header, the other changes the shared scheduling options.
 */
#include "fSchedulingOptions.h"
#include "ui_fSchedulingOptions.h"

#include "FormFitter.h"
#include "fActivityControl.h"
#include "fBayOptions.h"
#include "fMain.h"
#include "fOptionsBase.h"
#include "fPrintOutOptions.h"
#include "fQuickBooksOptions.h"
#include "fSchedulerOptions.h"
#include "fWorkDayOptions.h"
#include "dmScheduling.h"
#include "kxApplicationContext.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "qelVistaFuncs.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "uApplicationWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace korv {
namespace {

constexpr int HeaderImage = 97;
// How often Apply follows the open frame's state, as an idle update would.
constexpr int ApplyUpdateIntervalMs = 250;

// One answerer for the process, returned by reference so that SetAnswerer can swap it. While it is
// empty, ShowModal runs the real dialog.
TSchedulingOptionsForm::Answerer &FormAnswerer()
{
    static TSchedulingOptionsForm::Answerer answerer;
    return answerer;
}

// Gives null when there is no main form, so callers have to test the result.
QAction *MainHelpAction()
{
    TMainForm *form = MainForm();
    return form ? form->Action(QStringLiteral("HelpAction")) : nullptr;
}

} // namespace

FlowPanel *AddOptionsFrameHeader(QWidget *frame, const QString &title, const QString &text, int image)
{
    auto *panel = new FlowPanel(frame);
    panel->setObjectName(QStringLiteral("HeaderPanel"));
    panel->SetTitle(title);
    panel->SetText(text);
    panel->SetIcon(Images48().Icon(image), 48);
    panel->SetBorders(Qt::BottomEdge);
    return panel;
}

// Changes the scheduling options by way of a copy. The caller's function sets just the fields it
// cares about, the others keep their loaded values, and the data module receives the finished
// whole in one call. The function runs before this returns, so it may capture locals by reference.
void UpdateSchedulingOptions(const std::function<void(kxSchedulingOptions3 &options)> &change)
{
    const BusyCursorScope busy;
    TSchedulingData &data = *SchedulingData();
    data.LoadSchedulingOptions(false);
    kxSchedulingOptions3 copy;
    copy.Assign(data.GetOptions());
    change(copy);
    data.SetSchedulingOptions(copy);
}

TSchedulingOptionsForm::TSchedulingOptionsForm(QWidget *parent) : QDialog(parent)
{
    // Opens at a size that shows its whole content, then keeps the size and
    // place the user gives it while the topics change; a frame that needs
    // more room than the window has scrolls.
    FitToContent(this)->SetGrowsWithContent(false);
    FormCreate();
}

TSchedulingOptionsForm::~TSchedulingOptionsForm()
{
    // An open frame goes without being stored.
    m_frameScroll->takeWidget();
    m_frame.reset();
}

TSchedulingOptionsForm::Answerer TSchedulingOptionsForm::SetAnswerer(Answerer answerer)
{
    // The previous answerer is returned so that it can be put back.
    return std::exchange(FormAnswerer(), std::move(answerer));
}

void TSchedulingOptionsForm::FormCreate()
{
    SetVistaFonts(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // This object only carries pointers and ends with the function. The widgets themselves belong
    // to the form, which is why the ones needed later are copied into members.
    Ui::TSchedulingOptionsForm ui;
    ui.setupUi(this);
    m_header = ui.HeaderPanel;
    m_panelArea = ui.PanelArea;
    m_frameHost = ui.FrameHost;
    m_frameScroll = new TContentScrollArea(m_frameHost);
    m_frameScroll->setObjectName(QStringLiteral("FrameScrollArea"));
    m_frameScroll->setFrameShape(QFrame::NoFrame);
    // Lets an open frame fill the area when there is room; scroll bars appear once it needs more
    // than that.
    m_frameScroll->setWidgetResizable(true);
    m_frameHost->layout()->addWidget(m_frameScroll);
    m_help = ui.HelpButton;
    m_ok = ui.OkButton;
    m_cancel = ui.CancelButton;
    m_apply = ui.ApplyButton;
    m_header->SetCaption(QStringLiteral("Configure the application's options below."));
    m_header->SetIcon(Images48().Icon(HeaderImage), 48);

    const QString bayTerm = QStringLiteral("Install bay");
    // One row per topic: the panel, its texts and image, and a function that creates the frame.
    // Frames are created on the click, so an unopened topic costs nothing. A new topic needs a row
    // here and room in m_panels, and the loop's count below has to match.
    const struct {
        FlowPanel *panel;
        QString title;
        QString caption;
        int image;
        TFrameFactory create;
    } panels[] = {
        {ui.QuickBooksPanel, QStringLiteral("QuickBooks Integration"),
         QStringLiteral("Click to customize the integration between the software and QuickBooks."), 105,
         [](QWidget *p) -> TOptionsBaseFrame * { return new TQuickBooksOptions(p); }},
        {ui.InstallBaysPanel, ProperCaseWords(bayTerm) + QStringLiteral(" Options"),
         QStringLiteral("Click to customize various aspects of your company's %1.").arg(PluralOf(bayTerm).toLower()),
         110, [](QWidget *p) -> TOptionsBaseFrame * { return new TBayOptions(p); }},
        {ui.SchedulerPanel, QStringLiteral("Scheduler Options"),
         QStringLiteral("Click to customize various aspects of the display of the elctronic scheduler."), 76,
         [](QWidget *p) -> TOptionsBaseFrame * { return new TSchedulerOptions(p); }},
        {ui.PrintOutPanel, QStringLiteral("Print Out Options"),
         QStringLiteral("Customize settings concerning forms and reports printed from the software."), 96,
         [](QWidget *p) -> TOptionsBaseFrame * { return new TPrintOutOptions(p); }},
        {ui.WorkDaysPanel, QStringLiteral("Work Time Options"),
         QStringLiteral("Click to customize various aspects of your company's work day and work week."), 111,
         [](QWidget *p) -> TOptionsBaseFrame * { return new TWorkDayOptions(p); }},
        {ui.ActivityPanel, QStringLiteral("Activity Control"),
         QStringLiteral("Click to customize settings concerning various activities within the program."), 61,
         [](QWidget *p) -> TOptionsBaseFrame * { return new TActivityControl(p); }},
    };
    for (int i = 0; i < 6; ++i) {
        FlowPanel *panel = panels[i].panel;
        panel->SetTitle(panels[i].title);
        panel->SetText(panels[i].caption);
        panel->SetIcon(Images48().Icon(panels[i].image), 48);
        panel->SetClickable(true);
        // The factory is copied into the handler because the table is gone by the time a panel is
        // clicked.
        connect(panel, &FlowPanel::Clicked, this, [this, create = panels[i].create] { ShowOptionsFrame(create); });
        m_panels[i] = panel;
    }

    m_help->setIcon(Images16().Icon(28));
    connect(m_ok, &QPushButton::clicked, this, &TSchedulingOptionsForm::OkActionExecute);
    connect(m_apply, &QPushButton::clicked, this, &TSchedulingOptionsForm::ApplyActionExecute);
    connect(m_cancel, &QPushButton::clicked, this, &TSchedulingOptionsForm::CancelButtonClick);
    connect(m_help, &QPushButton::clicked, this, &TSchedulingOptionsForm::HelpButtonClick);
    // The Help button follows the main form's help action as it stands now; later changes to the
    // action are not tracked.
    const QAction *help = MainHelpAction();
    m_help->setVisible(help && help->isVisible());

    // The form is not told when a frame's contents change, so it asks four times a second. This
    // makes IsModified a frequent call for every frame, and it should stay cheap.
    auto *updateTimer = new QTimer(this);
    updateTimer->setInterval(ApplyUpdateIntervalMs);
    connect(updateTimer, &QTimer::timeout, this, &TSchedulingOptionsForm::ApplyActionUpdate);
    updateTimer->start();
    // Disables Apply at once rather than at the first tick, as no frame is open yet.
    ApplyActionUpdate();

    if (TSchedulingData *data = SchedulingData())
        data->LoadSchedulingOptions(true);
}

// An installed answerer receives the built form and supplies the modal result, so no event loop is
// started here.
int TSchedulingOptionsForm::ShowModal()
{
    if (const Answerer &answerer = FormAnswerer())
        return answerer(*this);
    return exec();
}

// Opens a topic in place of the panels. At most one frame exists at a time: an open one applies
// its changes and is freed first. The returned pointer is borrowed and is valid until the frame is
// freed or another topic is opened.
TOptionsBaseFrame *TSchedulingOptionsForm::ShowOptionsFrame(const TFrameFactory &create)
{
    if (m_frame) {
        m_frame->ApplyChanges();
        FreeFrame();
    }
    m_frame.reset(create(m_frameScroll));
    m_frameScroll->setWidget(m_frame.get());
    // FreeFrame may just have shown the panels again, so they are hidden after it, not before.
    for (FlowPanel *panel : m_panels)
        panel->hide();
    m_panelArea->hide();
    m_frameHost->show();
    m_frame->show();
    // A frame can be opened before the form is on screen, and focus is then left to the normal
    // opening of the window.
    if (isVisible())
        m_frame->setFocus();
    ApplyActionUpdate();
    return m_frame.get();
}

void TSchedulingOptionsForm::FreeFrame()
{
    // Same order as in the destructor: out of the scroll area first, then deleted. Switching back
    // to the panels ends with an update that disables Apply, since m_frame is now empty.
    m_frameScroll->takeWidget();
    m_frame.reset();
    m_frameHost->hide();
    for (FlowPanel *panel : m_panels)
        panel->show();
    m_panelArea->show();
    ApplyActionUpdate();
}

void TSchedulingOptionsForm::OkActionExecute()
{
    // From the panels OK closes the dialog; from a frame it only finishes that topic.
    if (!m_frame) {
        accept();
        return;
    }
    bool applied = false;
    {
        // The inner block ends the busy cursor before the main form takes over the settings.
        BusyCursorScope busy;
        applied = m_frame->ApplyChanges();
    }
    // A frame that answers false stays open with its input, and the main form is not told to apply
    // anything.
    if (!applied)
        return;
    if (TMainForm *form = MainForm())
        form->ApplySettings();
    FreeFrame();
}

void TSchedulingOptionsForm::ApplyActionExecute()
{
    if (!m_frame)
        return;
    {
        BusyCursorScope busy;
        m_frame->ApplyChanges();
    }
    if (TMainForm *form = MainForm())
        form->ApplySettings();
    // Updates the button right away instead of leaving it enabled for up to 250 ms.
    ApplyActionUpdate();
}

void TSchedulingOptionsForm::ApplyActionUpdate()
{
    m_apply->setEnabled(m_frame && m_frame->IsModified());
}

void TSchedulingOptionsForm::CancelButtonClick()
{
    if (!m_frame)
        QDialog::reject();
    else if (m_frame->CancelChanges())
        FreeFrame();
}

// Escape arrives here too, so it does the same as the Cancel button: with a frame open it leads
// back to the panels instead of closing the dialog.
void TSchedulingOptionsForm::reject()
{
    CancelButtonClick();
}

// Closing the window drops an open frame without calling CancelChanges and ends the dialog as
// rejected. The base handler is not used because it goes through reject, which would only return
// to the panels while a frame is open.
void TSchedulingOptionsForm::closeEvent(QCloseEvent *event)
{
    m_frameScroll->takeWidget();
    m_frame.reset();
    done(QDialog::Rejected);
    event->accept();
}

void TSchedulingOptionsForm::HelpButtonClick()
{
    // Help opens at the open frame's own topic, or at the form's when the panels are showing.
    ShowHelp(m_frame ? m_frame->GetHelpContext() : GetHelpContext());
}

} // namespace korv
