/*
 * Ties a calendar and two link labels to the schedule page and the shared scheduling data.
 * Activating the group opens the page, hands its scheduler to the navigator and loads from the
 * navigator's first date; later selections load from their start date, and a refresh loads again
 * from the earlier end of the selection. These paths also cancel a search on the page. The labels
 * mirror two actions, one creating an appointment and the other passing on to a command of the
 * main window.
 */
#include "fScheduleMonths.h"

#include "dmScheduling.h"
#include "fMain.h"
#include "fSchedule.h"
#include "qelStringFuncs.h"
#include "uApplicationServices.h"
#include "uImageEx.h"
#include "widgets/ImageManifest.h"
#include "widgets/NavigationBar.h"
#include "widgets/Scheduler.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int ActionPanelHeight = 76;
constexpr int NewImage = 65;
constexpr int ReportImage = 110;

// A link label: the action's caption after its picture; a click runs it.
class TLinkLabel : public QLabel {
public:
    TLinkLabel(QAction *action, int image, QWidget *parent) : QLabel(parent), m_action(action)
    {
        setCursor(Qt::PointingHandCursor);
        // Drawn from the image list at every paint, so that it follows the
        // icons of the look in use.
        auto *picture = new TImageEx(this);
        picture->setObjectName(QStringLiteral("Picture"));
        picture->SetImages(&Images16());
        picture->SetImageIndex(image);
        picture->SetTransparent(true);
        // The picture lies over the label's left 16 pixels, so the action captions begin with
        // seven spaces; a new caption needs them too or its first letters are covered.
        picture->setGeometry(0, 0, 16, 16);
        const auto update = [this] {
            setText(m_action->text());
            setToolTip(m_action->toolTip());
            setEnabled(m_action->isEnabled());
        };
        // The changed signal reports only later changes, so the first state is copied by hand.
        update();
        connect(action, &QAction::changed, this, update);
    }

protected:
    // The click counts on release and only with the pointer still over the label, so dragging off
    // before letting go cancels it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
            m_action->trigger();
        QLabel::mouseReleaseEvent(event);
    }

private:
    QAction *m_action;
};

// Null without a main window, so callers test the result before using it.
QAction *MainAction(const char *name)
{
    TMainForm *form = MainForm();
    return form ? form->Action(QString::fromLatin1(name)) : nullptr;
}

} // namespace

TScheduleMonthsFrame::TScheduleMonthsFrame(QWidget *owner)
    : TNavigatorBaseFrame(owner), m_navigator(new TSchedulerDateNavigator(this)), m_actionPanel(new QFrame(this)),
      m_newAction(new QAction(QStringLiteral("       New Appointment"), this)),
      m_reportAction(new QAction(QStringLiteral("       Installer History"), this))
{
    setObjectName(QStringLiteral("SchedulingMonthsFrame"));
    m_navigator->setObjectName(QStringLiteral("Navigator"));
    m_newAction->setObjectName(QStringLiteral("NewAction"));
    m_newAction->setToolTip(QStringLiteral("Schedule a new appointment"));
    m_reportAction->setObjectName(QStringLiteral("ReportAction"));
    m_reportAction->setToolTip(QStringLiteral("Report on installer activity"));
    connect(m_newAction, &QAction::triggered, this, &TScheduleMonthsFrame::NewActionExecute);
    connect(m_reportAction, &QAction::triggered, this, &TScheduleMonthsFrame::ReportActionExecute);

    m_actionPanel->setObjectName(QStringLiteral("ActionPanel"));
    m_actionPanel->setFixedHeight(ActionPanelHeight);
    m_actionPanel->setAutoFillBackground(true);
    m_actionPanel->setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto *caption = new QLabel(QStringLiteral("Manage Appointments"), m_actionPanel);
    caption->setObjectName(QStringLiteral("ActionCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    m_newLabel = new TLinkLabel(m_newAction, NewImage, m_actionPanel);
    m_newLabel->setObjectName(QStringLiteral("NewLabel"));
    m_reportLabel = new TLinkLabel(m_reportAction, ReportImage, m_actionPanel);
    m_reportLabel->setObjectName(QStringLiteral("ReportLabel"));
    auto *panelLayout = new QVBoxLayout(m_actionPanel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addWidget(caption);
    panelLayout->addWidget(m_newLabel);
    panelLayout->addWidget(m_reportLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_navigator, 1);
    layout->addWidget(m_actionPanel);

    connect(m_navigator, &TSchedulerDateNavigator::SelectionChanged, this,
            [this](const QDate &start, const QDate &) { NavigatorSelectionChanged(start); });
    // Replaces the caption and tooltip given at construction and sets the enabled state, which the
    // label picks up through the action's changed signal.
    ReportActionUpdate();
    UpdateAppearance();
    // While this is set, NavigatorSelectionChanged returns without loading, so it is cleared last,
    // once the frame is complete.
    m_loading = false;
}

// The labels take the application's accent colour, or the palette's link colour while there are no
// application services. The panel fills itself from its Window role, so the Base colour is put
// there.
void TScheduleMonthsFrame::UpdateAppearance()
{
    QColor accent = palette().color(QPalette::Link);
    if (IApplicationServices *app = ApplicationServices())
        accent = app->GetAccentColor();
    for (QLabel *label : {m_newLabel, m_reportLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, accent);
        label->setPalette(palette);
    }
    QPalette panel = m_actionPanel->palette();
    panel.setColor(QPalette::Window, palette().color(QPalette::Base));
    m_actionPanel->setPalette(panel);
}

// Only the first day of the week is taken over, by way of a temporary settings object that the
// data fills; without data the navigator keeps the day it has.
void TScheduleMonthsFrame::ApplySettings()
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    TSchedulerViewSettings view;
    data->ApplyStartOfWeek(view);
    m_navigator->SetFirstDayOfWeek(view.FirstDayOfWeek());
}

// Links the page again at each call. Without a main window it returns the page linked last, which
// may be null.
TSchedulePage *TScheduleMonthsFrame::OpenSchedulePage()
{
    if (TMainForm *form = MainForm())
        LinkPage(form->OpenPage<TSchedulePage>());
    return m_page;
}

void TScheduleMonthsFrame::LinkPage(TSchedulePage *page)
{
    m_page = page;
    m_navigator->SetScheduler(page ? page->Scheduler() : nullptr);
}

void TScheduleMonthsFrame::CancelSearch()
{
    if (m_page)
        m_page->CancelSearch();
}

// The page is opened first, so the navigator already has its scheduler when FirstDate is read for
// the load.
void TScheduleMonthsFrame::GroupActivated()
{
    OpenSchedulePage();
    if (TSchedulingData *data = SchedulingData())
        data->LoadSchedule(false, ToDate(m_navigator->FirstDate()));
    CancelSearch();
    ApplySettings();
}

// Loads only while the scheduling group is the active one. A selection that changes under another
// group is ignored here, and GroupActivated loads when the user comes back.
void TScheduleMonthsFrame::NavigatorSelectionChanged(const QDate &start)
{
    TMainForm *form = MainForm();
    NavigationGroup *active = form ? form->GetNavigationBar()->ActiveGroup() : nullptr;
    if (!ApplicationServices() || m_loading || !active || active->objectName() != QLatin1String("SchedulingGroup"))
        return;
    if (TSchedulingData *data = SchedulingData())
        data->LoadSchedule(false, ToDate(start));
    CancelSearch();
}

void TScheduleMonthsFrame::RefreshGroup()
{
    // The selection's ends may come in either order: one made from the 14th back to the 10th loads
    // from the 10th. An invalid date sorts before valid ones, so one missing end is enough to stop
    // the refresh.
    const QDate first = std::min(m_navigator->SelectionStart(), m_navigator->SelectionFinish());
    if (!first.isValid())
        return;
    if (TSchedulingData *data = SchedulingData())
        data->LoadSchedule(true, ToDate(first));
    CancelSearch();
}

void TScheduleMonthsFrame::NewActionExecute()
{
    if (TSchedulePage *page = OpenSchedulePage())
        page->Scheduler()->CreateEventViaDialog(false);
}

void TScheduleMonthsFrame::ReportActionExecute()
{
    if (QAction *report = MainAction("InstallerActivityAction"))
        report->trigger();
}

// Runs at construction, at each showing and whenever the main window's command changes. If
// SingularOf answers "Installer", the caption reads "Installer History" and the tooltip "Report on
// installer activity".
void TScheduleMonthsFrame::ReportActionUpdate()
{
    const QString technician = SingularOf(QStringLiteral("Technicians"));
    m_reportAction->setText(QStringLiteral("       %1 History").arg(technician));
    m_reportAction->setToolTip(QStringLiteral("Report on %1 activity").arg(technician.toLower()));
    // The report follows the main window's command, which the reports
    // register; the window creates this frame before it can be reached, so
    // the command is looked for again until it is found.
    QAction *report = MainAction("InstallerActivityAction");
    // Comparing with the command found before keeps repeated calls from connecting to the same one
    // twice, which would run this method several times per change.
    if (report && report != m_mainReport) {
        m_mainReport = report;
        connect(report, &QAction::changed, this, &TScheduleMonthsFrame::ReportActionUpdate);
    }
    // Until the command is found the link stays disabled; afterwards it follows the command's own
    // state.
    m_reportAction->setEnabled(report && report->isEnabled());
}

// Brought up to date before the base class handles the event, this gives the search for the
// command another try at each showing.
void TScheduleMonthsFrame::showEvent(QShowEvent *event)
{
    ReportActionUpdate();
    TNavigatorBaseFrame::showEvent(event);
}

} // namespace korv
