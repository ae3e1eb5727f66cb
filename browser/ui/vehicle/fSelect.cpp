/*
 * Shows six cascading boxes that narrow a vehicle from make to chassis. The selectors object owns
 * the lists and the boxes mirror it, one per level. A user's choice runs down to the chassis
 * level, and its signal makes SelectVehicle store the vehicle in the browser state and announce
 * it. In the other direction, messages and page activation move the boxes through SyncToVehicle or
 * a refill. Those paths raise m_updating, which makes SelectVehicle return early, so a followed
 * selection is not announced again.
 */
#include "fSelect.h"

#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "widgets/FlowPanel.h"
#include "widgets/ImageManifest.h"
#include "ScrollBoxEx.h"
#include "fMain.h"
#include "kxCommon_Intf.h"
#include "kxMessageDispatcher.h"
#include "kxVehicleList.h"
#include "uImageEx.h"
#include "uVehicleBrowse.h"
#include "uVehiclePageHelpers.h"
#include "uVehicleSelectors.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace korv {
namespace {

// Labels span 16 to 116, which leaves 8 pixels before the boxes, and the boxes end at 124 + 260 =
// 384.
constexpr int SelectLabelLeft = 16;
constexpr int LabelWidth = 100;
constexpr int BoxLeft = 124;
constexpr int BoxWidth = 260;
constexpr int RowStep = 32;
constexpr int FirstBoxTop = 12;
// A label sits 3 pixels below its box's top, so the texts line up.
constexpr int LabelOffset = 3;
// The display link goes this far below the lowest visible box's top.
constexpr int DisplayLinkGap = 36;
// Index into Images16(); the help index below it belongs to Images32().
constexpr int DisplayImageIndex = 42;
constexpr int SelectHelpImageIndex = 59;

} // namespace

TSelectPage::TSelectPage(QWidget *owner)
    : TBasePage(owner), m_helpPanel(new FlowPanel(this)), m_scrollBox(new TScrollBoxEx(this)),
      m_displayImage(nullptr), m_displayLabel(nullptr),
      m_selectors(new TVehicleSelectors([] { return ApplicationServices()->GetVehicleList(); }, this)),
      m_receiver(std::make_unique<TkxMessageReceiver>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_helpPanel->setObjectName(QStringLiteral("HelpPanel"));
    m_helpPanel->SetTitle(QStringLiteral("Select a Vehicle"));
    m_helpPanel->SetBorders(Qt::BottomEdge);
    m_helpPanel->SetIcon(Images32().Icon(SelectHelpImageIndex), 32);
    QString help = QStringLiteral(
        "Use the controls below to select your vehicle.  If available, use the trim level to further refine your "
        "vehicle selection.  The trim level helps to differentiate vehicles by such features as engine size and "
        "OEM audio systems.");
    TMainForm *form = MainForm();
    // Without a main form, or with the action absent or hidden, the panel stays plain text and is
    // not made clickable.
    QAction *helpAction = form ? form->Action(QStringLiteral("HelpAction")) : nullptr;
    if (helpAction && helpAction->isVisible()) {
        help += QStringLiteral("  Click here for more help.");
        m_helpPanel->SetClickable(true);
        connect(m_helpPanel, &FlowPanel::Clicked, helpAction, &QAction::trigger);
    }
    m_helpPanel->SetText(help);
    layout->addWidget(m_helpPanel);

    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->SetImages(&Images48());
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_scrollBox, 1);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    content->setAutoFillBackground(false);
    // This gives 124 + 260 + 16 = 400 by 12 + 7 * 32 + 16 = 252 pixels. With all rows shown the
    // display link starts at 208, so it still fits, and a smaller page scrolls.
    content->setMinimumSize(BoxLeft + BoxWidth + 16, FirstBoxTop + 7 * RowStep + 16);
    m_scrollBox->setWidget(content);
    m_scrollBox->setWidgetResizable(true);

    // The position in this table is the selector level, so the order must match
    // TVehicleSelectors::Level. The object names do not follow that order.
    const struct {
        const char *label;
        const char *labelName;
        const char *box;
    } rows[TVehicleSelectors::LevelCount] = {
        {"Vehicle Make:", "Label1", "MakeComboBox"},
        {"Model:", "Label2", "ModelComboBox"},
        {"Year:", "Label4", "YearComboBox"},
        {"Body Type:", "Label3", "BodyTypeComboBox"},
        {"Trim Level:", "TrimLevelLabel", "TrimLevelComboBox"},
        {"Chassis:", "ChassisLabel", "ChassisComboBox"},
    };
    for (int level = 0; level < TVehicleSelectors::LevelCount; ++level) {
        auto *label = new QLabel(QString::fromLatin1(rows[level].label), content);
        label->setObjectName(QString::fromLatin1(rows[level].labelName));
        auto *box = new QComboBox(content);
        box->setObjectName(QString::fromLatin1(rows[level].box));
        // Keeps the size hint independent of the longest entry; the hint is used below for the
        // height alone.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        label->setBuddy(box);
        m_selectors->Selector(level)->AttachBox(box);
        box->installEventFilter(this);
        // For level 2 the box top is 12 + 2 * 32 = 76 and the label top is 79. LayoutRows later
        // moves the chassis row.
        label->setGeometry(SelectLabelLeft, FirstBoxTop + level * RowStep + LabelOffset, LabelWidth, label->sizeHint().height());
        box->setGeometry(BoxLeft, FirstBoxTop + level * RowStep, BoxWidth, box->sizeHint().height());
        m_labels[level] = label;
        m_boxes[level] = box;
    }

    // The image and the label share the same left edge. The label is created second and so lies on
    // top, its leading spaces leave room for the icon, and clicks on the icon area reach the
    // label's event filter.
    m_displayImage = new TImageEx(content);
    m_displayImage->setObjectName(QStringLiteral("DisplayImage"));
    m_displayImage->SetImages(&Images16());
    m_displayImage->SetImageIndex(DisplayImageIndex);
    m_displayImage->SetTransparent(true);
    m_displayLabel = new QLabel(QStringLiteral("       Display Vehicle Information"), content);
    m_displayLabel->setObjectName(QStringLiteral("DisplayLabel"));
    m_displayLabel->setCursor(Qt::PointingHandCursor);
    m_displayLabel->installEventFilter(this);
    m_displayLabel->adjustSize();

    m_receiver->OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
        HandleDispatchedMessage(code, object);
    };
    // The handler is set before the receiver is registered, so no message can find it empty.
    ApplicationServices()->GetMessageDispatcher()->AddReceiver(m_receiver.get());
    connect(m_selectors, &TVehicleSelectors::ChassisChanged, this, &TSelectPage::SelectVehicle);
    m_selectors->OnFilled = [this] { LayoutRows(); };
    AssignEditPopups(this);
    UpdateAppearance();
    // Comes last because a fill leads to LayoutRows, which uses the boxes, the labels and the
    // display link created above.
    FillMakes();
}

TSelectPage::~TSelectPage()
{
    // Freeing the receiver takes it off the dispatcher.
    m_receiver.reset();
    // The selectors are a child of the page and are deleted after this body has run, so their
    // callback must not reach back into it.
    m_selectors->OnFilled = nullptr;
}

void TSelectPage::PageActivated()
{
    TBasePage::PageActivated();
    // Catches up with selections that HandleDispatchedMessage skipped while the page was inactive.
    SyncToVehicle(BrowserState()->GetSelectedVehicle());
    if (!ApplicationServices()->IsDestroying())
        m_boxes[TVehicleSelectors::MakeLevel]->setFocus();
}

void TSelectPage::UpdateAppearance()
{
    TBasePage::UpdateAppearance();
    // The pointer is null until the constructor has created the label, so an earlier call does the
    // base class's work and stops here.
    if (!m_displayLabel)
        return;
    QPalette palette = m_displayLabel->palette();
    palette.setColor(QPalette::WindowText, ApplicationServices()->GetAccentColor());
    m_displayLabel->setPalette(palette);
}

void TSelectPage::RefreshPage()
{
    FillMakes();
}

void TSelectPage::FillMakes()
{
    // The rollback restores the previous value, not plain false, so a nested call does not lift
    // the guard of an outer one, and an exception does not leave it raised.
    const QScopedValueRollback updating(m_updating, true);
    m_selectors->Fill(TVehicleSelectors::MakeLevel);
}

// Sets the levels from the make down, because the entries of each box depend on the choices above
// it. The texts have to match the box entries, hence the year as digits and the chassis through
// ChassisCaption. A null vehicle leaves the boxes as they are.
void TSelectPage::SyncToVehicle(kxVehicle2 *vehicle)
{
    if (!vehicle)
        return;
    const QScopedValueRollback updating(m_updating, true);
    const auto set = [this](int level, const QString &text) { m_selectors->Selector(level)->SetText(text); };
    set(TVehicleSelectors::MakeLevel, vehicle->GetMake()->Make);
    set(TVehicleSelectors::ModelLevel, vehicle->GetModel()->Model);
    set(TVehicleSelectors::YearLevel, QString::number(vehicle->Year));
    set(TVehicleSelectors::BodyTypeLevel, vehicle->GetBodyType()->BodyType);
    set(TVehicleSelectors::TrimLevel, vehicle->Trim);
    set(TVehicleSelectors::ChassisLevel, TVehicleSelectors::ChassisCaption(vehicle->RightHandDrive));
}

// Runs on each chassis change, and stops while the code itself moves the boxes or while a level
// has no choice yet.
void TSelectPage::SelectVehicle()
{
    if (m_updating || !m_selectors->Complete())
        return;
    const TSelectorPath path = m_selectors->Path();
    if (!path.Chassis)
        return;
    // The vehicle is assembled locally and copied into the shared object, which is stored before
    // the dispatch so that receivers reading the browser state find the new selection. The
    // dispatched pointer refers to this local, so it must not be kept after the method ends.
    kxVehicle2 vehicle;
    TVehicleSelectors::AssignPath(path, vehicle);
    BrowserState()->GetSelectedVehicle()->Assign(&vehicle);
    // The page is the sender, so it does not hear its own announcement.
    ApplicationServices()->GetMessageDispatcher()->Dispatch(VehicleSelectedCode, &vehicle, m_receiver.get());
}

// Trim and chassis rows appear when they offer more than one entry, as a single entry leaves
// nothing to choose. The display link then moves up under the last visible row.
void TSelectPage::LayoutRows()
{
    const auto top = [](int row) { return FirstBoxTop + row * RowStep; };
    const auto place = [](QWidget *widget, int y) { widget->move(widget->x(), y); };
    const bool trimShown = m_selectors->Selector(TVehicleSelectors::TrimLevel)->Count() > 1;
    const bool chassisShown = m_selectors->Selector(TVehicleSelectors::ChassisLevel)->Count() > 1;
    QLabel *trimLabel = m_labels[TVehicleSelectors::TrimLevel];
    QComboBox *trimBox = m_boxes[TVehicleSelectors::TrimLevel];
    QLabel *chassisLabel = m_labels[TVehicleSelectors::ChassisLevel];
    QComboBox *chassisBox = m_boxes[TVehicleSelectors::ChassisLevel];
    trimLabel->setVisible(trimShown);
    trimBox->setVisible(trimShown);
    // The chassis takes the trim row's place when that is hidden: its top is 140 without trim and
    // 172 with it. The link follows at 144 with neither row, 176 with one and 208 with both.
    const int chassisTop = trimShown ? top(TVehicleSelectors::TrimLevel) + RowStep : top(TVehicleSelectors::TrimLevel);
    place(chassisBox, chassisTop);
    place(chassisLabel, chassisTop + LabelOffset);
    chassisLabel->setVisible(chassisShown);
    chassisBox->setVisible(chassisShown);
    int displayTop = top(TVehicleSelectors::BodyTypeLevel) + DisplayLinkGap;
    if (chassisShown)
        displayTop = chassisTop + DisplayLinkGap;
    else if (trimShown)
        displayTop = top(TVehicleSelectors::TrimLevel) + DisplayLinkGap;
    m_displayLabel->move(BoxLeft, displayTop);
    m_displayImage->setGeometry(BoxLeft, displayTop, 16, qMax(16, m_displayLabel->height()));
}

// Codes other than these two are ignored. Both branches work under m_updating, so following a
// message does not send another.
void TSelectPage::HandleDispatchedMessage(int code, const std::any &object)
{
    if (code == VehicleSelectedCode) {
        // An inactive page follows when it is activated.
        kxVehicle2 *vehicle = MessageObject<kxVehicle2>(code, object);
        if (vehicle && IsActivePage(this))
            SyncToVehicle(vehicle);
    } else if (code == ModelsReloadedCode) {
        // The make's models were rebuilt: the lists below the make take the
        // new nodes and fall back to its first vehicle.
        TkxMake *make = MessageObject<TkxMake>(code, object);
        // An inactive page handles this too, since its boxes would otherwise keep nodes from
        // before the rebuild. Makes are compared by pointer, and a reload of a make that is not
        // chosen changes nothing here.
        if (!make || m_selectors->Path().Make != make)
            return;
        const QScopedValueRollback updating(m_updating, true);
        m_selectors->Fill(TVehicleSelectors::ModelLevel);
    }
}

// Reacts to events but does not consume them itself; the result is that of the base class.
bool TSelectPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_displayLabel) {
        if (event->type() == QEvent::MouseButtonRelease)
            RunDisplayInfoAction();
        return TBasePage::eventFilter(watched, event);
    }
    auto *box = qobject_cast<QComboBox *>(watched);
    if (!box)
        return TBasePage::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        box->setCursor(Qt::IBeamCursor);
        SelectAllLater(box);
        break;
    case QEvent::FocusOut:
        box->setCursor(Qt::ArrowCursor);
        break;
    case QEvent::Enter:
        // The make box also sets its cursor when the mouse enters, while the other boxes change
        // theirs with the focus alone.
        if (box == m_boxes[TVehicleSelectors::MakeLevel])
            box->setCursor(box->hasFocus() ? Qt::IBeamCursor : Qt::ArrowCursor);
        break;
    default:
        break;
    }
    return TBasePage::eventFilter(watched, event);
}

} // namespace korv
