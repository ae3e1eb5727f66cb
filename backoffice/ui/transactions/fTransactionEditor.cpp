/*
 * Runs the editor window in which a QuickBooks estimate, work order or invoice is made and tied to
 * an appointment. The constructor rearranges the platform's appointment editor into sheets and
 * adds the transaction header frame when QuickBooks is configured, so a null m_frame means an
 * appointment-only editor. Edits arrive through NotifyChanged, which marks the form modified and
 * refreshes the actions; m_loading silences it while controls are filled. Saving runs the checks
 * first, then writes the transaction, and posts the appointment last, because the transaction's
 * save puts its ids into the event. Closing by any route passes through done and CloseQuery, where
 * m_okPressed tells that the saving was already settled.
 */
#include "fTransactionEditor.h"
#include "ui_fTransactionEditor.h"

#include "FormFitter.h"
#include "dmScheduling.h"
#include "fApplyPayments.h"
#include "fCheckSchedule.h"
#include "fEstimatePrint.h"
#include "fInvoicePrint.h"
#include "fWorkOrderPrint.h"
#include "fInstallerSelect.h"
#include "fMain.h"
#include "fScheduledJob.h"
#include "fScheduledTransaction.h"
#include "fTransactionItems.h"
#include "uDropDownEdit.h"
#include "ibqComponents.h"
#include "ibqErrors.h"
#include "kxScheduling_Intf.h"
#include "MainFormTables.h"
#include "PrivateMessage.h"
#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "qelVistaFuncs.h"
#include "uApplicationWindow.h"
#include "uQBReceivedPayments.h"
#include "uDisabledBeep.h"
#include "widgets/MessageBox.h"
#include "widgets/Scheduler.h"
#include "widgets/TaskDialog.h"
#include "widgets/TypedDateEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>


namespace korv {

namespace {

// A settings key for a prompt the user can switch off: absent (read as -1) means ask, and the
// prompt's check box stores 0.
const QString AssociateInstallersName = QStringLiteral("AssociateInstallers");
const QString HasInvoiceName = QStringLiteral("HasInvoice");

// These three are compared with the text the frame reports for its type, so they have to stay
// equal to what TransactionTypeText gives; a differing letter would send the editor down the wrong
// branch.
const QString EstimateType = QStringLiteral("Estimate");
const QString WorkOrderType = QStringLiteral("Work Order");
const QString InvoiceType = QStringLiteral("Invoice");

// The words of the technicians prompt.
const QString TechniciansWord = QStringLiteral("Technicians");
const QString TechnicianWord = QStringLiteral("Technician");
const QString InstallationWord = QStringLiteral("Installation");

// A static inside the function exists from its first use, whatever the order in which other
// statics start. An empty runner means that Check Schedule opens its form in the ordinary way.
TTransactionEditorForm::TCheckScheduleRunner &CheckScheduleRunner()
{
    static TTransactionEditorForm::TCheckScheduleRunner runner;
    return runner;
}

// Dereferences at once, so the scheduling data must have its settings by the time a check asks for
// them.
TqelSettings &Settings(TSchedulingData &data)
{
    return *data.GetSettings();
}

// Rounds to whole cents so that amounts can be compared exactly. For 19.99 the product may come
// out a hair under 1999; adding 0.5 and taking the floor still gives 1999. An exact half cent goes
// up, also for negative amounts.
qint64 ToCents(double amount)
{
    return qint64(std::floor(amount * 100 + 0.5));
}

// --- The transaction frame --------------------------------------------------
// Everything the editor asks of the transaction header frame goes through
// these few calls.

// The work order the frame found, chose or saved last, and the header it
// read first: what the appointment's texts default to.
struct TFrameOrder {
    QString CustomerName;
    // Empty when there is no work order to speak of; the appointment's texts are then left alone.
    QString RefNumber;
    // Filled from the remembered order; FrameFirstHeader leaves it empty, since its caller
    // compares just the name and the number.
    QList<std::pair<QString, QString>> Lines;   // item name, description
};

TScheduledTransactionFrame *CreateFrame(QWidget *parent) { return new TScheduledTransactionFrame(parent); }
QWidget *FrameWidget(TScheduledTransactionFrame *frame) { return frame; }
QString FrameType(TScheduledTransactionFrame *frame) { return frame->TransactionTypeText(); }
// Turns the text back into the enumeration by trying the three types. A text that matches none
// leaves the frame's type as it is.
void FrameSetType(TScheduledTransactionFrame *frame, const QString &type)
{
    for (TTransactionType t : {TTransactionType::Estimate, TTransactionType::WorkOrder, TTransactionType::Invoice})
        if (TransactionTypeText(t) == type)
            frame->SetTransactionType(t);
}
void FrameSetTypeSelectable(TScheduledTransactionFrame *frame, bool value) { frame->SetTypeSelectable(value); }
void FrameShowSearch(TScheduledTransactionFrame *frame, bool visible) { frame->SearchPanel()->setVisible(visible); }
bool FrameHasContent(TScheduledTransactionFrame *frame) { return frame->HasContent(); }
// Looks at the text, not at a ListID, so a typed name that has not been matched to a customer
// counts as well.
bool FrameHasCustomer(TScheduledTransactionFrame *frame) { return !frame->CustomerPopupEdit()->text().isEmpty(); }
int FrameItemLines(TScheduledTransactionFrame *frame) { return frame->TransactionItems()->CountItemLines(); }
QString FrameTransactionId(TScheduledTransactionFrame *frame) { return frame->TransactionId(); }
QString FrameCustomerId(TScheduledTransactionFrame *frame) { return frame->GetSelectedCustomerId(); }
double FrameBalanceDue(TScheduledTransactionFrame *frame) { return frame->GetBalanceDue(); }
// Copies the texts out of the frame's own order, so the result stays as it was when the frame
// later loads or saves another.
TFrameOrder FrameRememberedOrder(TScheduledTransactionFrame *frame)
{
    const TibqSalesOrder &order = frame->RememberedOrder();
    TFrameOrder result{order.Property(QStringLiteral("CustomerName")), order.Property(QStringLiteral("RefNumber")), {}};
    for (int i = 0; i < order.ItemCount(); ++i)
        result.Lines.append({order.ItemProperty(i, QStringLiteral("ItemName")),
                             order.ItemProperty(i, QStringLiteral("ItemDescription"))});
    return result;
}
TFrameOrder FrameFirstHeader(TScheduledTransactionFrame *frame)
{
    return {frame->FirstHeader().CustomerName, frame->FirstHeader().RefNumber, {}};
}
// Any text other than the estimate's and the invoice's, an empty one included, is read as a work
// order.
void FramePopulate(TScheduledTransactionFrame *frame, const QString &type, const QString &txnId)
{
    if (type == TransactionTypeText(TTransactionType::Estimate))
        frame->PopulateFromEstimateId(txnId);
    else if (type == TransactionTypeText(TTransactionType::Invoice))
        frame->PopulateFromInvoiceId(txnId);
    else
        frame->PopulateFromWorkOrderId(txnId);
}
void FramePopulateFromEvent(TScheduledTransactionFrame *frame, TSchedulerEvent &event) { frame->PopulateFromEvent(&event); }
void FrameSave(TScheduledTransactionFrame *frame, TSchedulerEvent &event, bool reload)
{
    frame->SaveTransaction(&event, reload);
}
void FrameConvert(TScheduledTransactionFrame *frame, bool toInvoice, bool saveFirst)
{
    if (toInvoice)
        frame->ConvertToInvoice(saveFirst);
    else
        frame->ConvertToWorkOrder(saveFirst);
}
// The form is the context of all five connections, so they end with it even if the frame should
// outlive it. A finished work order search runs the popup-closed handler, because a found order
// may bring another customer just as the popup does.
void FrameConnect(TScheduledTransactionFrame *frame, TTransactionEditorForm *form, const std::function<void()> &changed,
                  const std::function<void()> &typeChanged, const std::function<void()> &popupOpened,
                  const std::function<void()> &popupClosed)
{
    QObject::connect(frame, &TScheduledTransactionFrame::Changed, form, changed);
    QObject::connect(frame, &TScheduledTransactionFrame::TypeChanged, form, typeChanged);
    QObject::connect(frame, &TScheduledTransactionFrame::CustomerPopupOpened, form, popupOpened);
    QObject::connect(frame, &TScheduledTransactionFrame::CustomerPopupClosed, form, popupClosed);
    QObject::connect(frame, &TScheduledTransactionFrame::WorkOrderSearched, form, popupClosed);
}

} // namespace

// Disables the form and shows the busy cursor while it lives; a mouse press
// meanwhile beeps (TDisabledBeep).
struct TTransactionEditorForm::TBusyForm {
    // The enabled state is noted before the form is disabled. With two of these nested, the inner
    // one notes "disabled" and puts that back, so the form opens up again when the outer one ends.
    explicit TBusyForm(QWidget *form) : m_form(form), m_wasEnabled(form->isEnabled()) { form->setEnabled(false); }
    ~TBusyForm() { m_form->setEnabled(m_wasEnabled); }
    TBusyForm(const TBusyForm &) = delete;
    TBusyForm &operator=(const TBusyForm &) = delete;
    QWidget *m_form;
    bool m_wasEnabled;
    BusyCursorScope m_busy;
};

// --- Creation ------------------------------------------------------------------

TTransactionEditorForm::TTransactionEditorForm(TSchedulingData &data, TSchedulerEvent &event, QWidget *parent)
    : TSchedulerEventEditor(data.SchedulerStorage(), event, parent), m_data(data),
      m_ui(std::make_unique<Ui::TTransactionEditorPanels>())
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    setObjectName(QStringLiteral("TransactionEditorForm"));
    // Covers the rest of the constructor, where the bays may have to be loaded and the frames are
    // built.
    const BusyCursorScope busy;
    // Views wait for the end of the editor before they redraw.
    Storage().BeginUpdate();
    // Lives as long as the form can be disabled by TBusyForm; the destructor takes it down first.
    m_beep = std::make_unique<TDisabledBeep>(this);

    // Comes before everything below, which uses the sheets, holders and actions it creates.
    ArrangePanels();
    // The bays are shared scheduling data, so they are loaded by the first editor that finds them
    // missing. The storage gets its resources right after, as the resource list depends on them.
    if (!m_data.HasInstallBays()) {
        m_data.LoadInstallBays();
        m_data.LoadBayResources(Storage());
    }
    SetVistaFonts(this);
    BuildHeaderText();
    CreateJobFrame();
    if (m_data.IsQuickBooksConfigured())
        CreateTransactionFrame();
    // Puts the transaction sheet first in the tab order; a launcher that wants the appointment
    // first calls OpenOnAppointmentPage afterwards.
    SetAppointmentFirst(false);
    ArrangeKeyboard();

    // Without the transaction frame the sheet would be an empty page, so its tab goes.
    // IsSheetVisible then also keeps SaveTransaction away from it.
    SetSheetVisible(m_workOrderSheet, m_frame != nullptr);
    if (!IsSheetVisible(m_workOrderSheet) && !IsSheetVisible(m_vehicleSheet)) {
        SetSheetVisible(m_schedulingSheet, false);
        SetTabsShown(false);
    }
    m_pages->setCurrentIndex(0);

    // The layout's left margin is counted twice, once for either side, so the content keeps a
    // width of 583 whatever the style's margin is. That size is also the smallest the window can
    // take.
    resize(583 + 2 * layout()->contentsMargins().left(), 580);
    setMinimumSize(size());
    EnableAppointmentControls();
    UpdateActions();
}

// EndUpdate pairs with the constructor's BeginUpdate; without it the views on the storage would
// stay frozen after the editor is gone. The beep goes while the form it watches is still whole.
TTransactionEditorForm::~TTransactionEditorForm()
{
    m_beep.reset();
    Storage().EndUpdate();
}

// The order of the calls matters: the form widgets must exist before panels move into them, the
// button bar must be adopted before buttons are inserted, and the payments button comes after the
// others because of the position it is inserted at.
void TTransactionEditorForm::ArrangePanels()
{
    auto *mainLayout = qobject_cast<QVBoxLayout *>(layout());
    // The platform's panels leave its layout for the sheets.
    for (QWidget *panel : {GeneralPanel(), TimePanel(), ResourcePanel(), MessagePanel(), ButtonPanel()})
        mainLayout->removeWidget(panel);

    // One holder for the whole normal content lets ShowApplyPayments swap it for the payments
    // frame with a single call.
    m_mainHolder = new QWidget(this);
    mainLayout->addWidget(m_mainHolder);
    m_ui->setupUi(m_mainHolder);
    TakeFormWidgets();
    MovePanelsToSchedulingSheet();
    AddCheckScheduleButton();
    AdoptButtonBar();
    AddHelpAndCreateButtons();
    AddPrintButtons();
    AddPaymentsButton();
    AddApplyPaymentsFrame();
    ConnectOkAction();
    TrackAppointmentChanges();
}

// Plain pointers into the generated form for the rest of the class. The widget tree owns them, so
// none of them is deleted here.
void TTransactionEditorForm::TakeFormWidgets()
{
    const Ui::TTransactionEditorPanels &ui = *m_ui;
    m_headerPanel = ui.HeaderPanel;
    m_headerText = ui.HeaderText;
    m_pages = ui.PageControl;
    m_workOrderSheet = ui.WorkOrderSheet;
    m_workOrderHolder = ui.WorkOrderHolder;
    m_schedulingSheet = ui.SchedulingSheet;
    m_associatePanel = ui.AssociatePanel;
    m_appointmentCheck = ui.AppointmentCheckbox;
    m_schedulingHolder = ui.SchedulingHolder;
    m_vehicleSheet = ui.VehicleSheet;
    m_vehicleHolder = ui.VehicleHolder;
}

// Through no parent: a widget moved within its window keeps its place in the
// tab order, and the panels' controls come after the sheet's check box.
void TTransactionEditorForm::MovePanelsToSchedulingSheet()
{
    for (QWidget *panel : {GeneralPanel(), TimePanel(), ResourcePanel(), MessagePanel()}) {
        panel->setParent(nullptr);
        panel->setParent(m_schedulingHolder);
        // The message panel alone gets a stretch of 1 and so takes the spare height when the
        // window grows; the other panels keep their natural height.
        m_ui->SchedulingHolderLayout->addWidget(panel, panel == MessagePanel() ? 1 : 0);
    }
}

// Check Schedule sits with the times.
void TTransactionEditorForm::AddCheckScheduleButton()
{
    // The action holds the enabled state and the handler. A QPushButton does not follow an action
    // by itself, so the clicks are passed on below and the state is copied in
    // EnableAppointmentControls and UpdateActions.
    m_checkScheduleAction = new QAction(QStringLiteral("Check Schedule"), this);
    m_checkScheduleAction->setObjectName(QStringLiteral("CheckScheduleAction"));
    m_checkScheduleButton = new QPushButton(m_checkScheduleAction->text(), TimePanel());
    m_checkScheduleButton->setObjectName(QStringLiteral("CheckScheduleButton"));
    // Placed in row 1, column 3 of the time panel's grid. The cast guards against a panel laid out
    // in another way; the button then still exists but has no cell.
    if (auto *grid = qobject_cast<QGridLayout *>(TimePanel()->layout()))
        grid->addWidget(m_checkScheduleButton, 1, 3);
    connect(m_checkScheduleButton, &QPushButton::clicked, m_checkScheduleAction, &QAction::trigger);
    connect(m_checkScheduleAction, &QAction::triggered, this, [this] { CheckScheduleActionExecute(); });
}

// The button bar: help, create, then the platform's OK and Cancel.
void TTransactionEditorForm::AdoptButtonBar()
{
    // The bar moves inside the main holder, so OK and Cancel disappear together with the sheets
    // while payments are shown.
    m_buttonBar = ButtonPanel();
    m_buttonBar->setParent(m_mainHolder);
    m_buttonBar->setObjectName(QStringLiteral("pnlButtons"));
    m_ui->HolderLayout->addWidget(m_buttonBar);
}

void TTransactionEditorForm::AddHelpAndCreateButtons()
{
    auto *buttons = qobject_cast<QHBoxLayout *>(m_buttonBar->layout());
    m_helpButton = new QPushButton(QStringLiteral("Help"), m_buttonBar);
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    // Only while the main window offers help; the buttons after it close up.
    m_helpButton->setVisible(VisibleHelpAction() != nullptr);
    connect(m_helpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    m_createWorkOrderAction = new QAction(QStringLiteral("Create a Work Order"), this);
    m_createWorkOrderAction->setObjectName(QStringLiteral("CreateWorkOrderAction"));
    m_createInvoiceAction = new QAction(QStringLiteral("Create an Invoice"), this);
    m_createInvoiceAction->setObjectName(QStringLiteral("CreateInvoiceAction"));
    connect(m_createWorkOrderAction, &QAction::triggered, this, [this] { CreateWorkOrderActionExecute(); });
    connect(m_createInvoiceAction, &QAction::triggered, this, [this] { CreateInvoiceActionExecute(); });
    m_createMenu = new QMenu(this);
    m_createMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_createMenu->addAction(m_createWorkOrderAction);
    m_createMenu->addAction(m_createInvoiceAction);
    m_createButton = new QToolButton(m_buttonBar);
    m_createButton->setObjectName(QStringLiteral("CreateButton"));
    m_createButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A starting value; TransactionTypeChanged picks the default action and the menu to fit the
    // type.
    m_createButton->setDefaultAction(m_createInvoiceAction);
    // Positions 0 and 1 push the platform's OK and Cancel to the right; AddPrintButtons goes on
    // with 2 and 3 and relies on these two being there.
    buttons->insertWidget(0, m_helpButton);
    buttons->insertWidget(1, m_createButton);
}

// Print with a preview, and quick print without.
void TTransactionEditorForm::AddPrintButtons()
{
    auto *buttons = qobject_cast<QHBoxLayout *>(m_buttonBar->layout());
    m_printAction = new QAction(QStringLiteral("Print Work Order"), this);
    m_printAction->setObjectName(QStringLiteral("PrintAction"));
    m_quickPrintAction = new QAction(QStringLiteral("Quick Print"), this);
    m_quickPrintAction->setObjectName(QStringLiteral("QuickPrintAction"));
    m_quickPrintAction->setToolTip(QStringLiteral("Quick print with no preview"));
    m_quickPrintAction->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    // Both actions share one handler and differ just in the preview flag.
    connect(m_printAction, &QAction::triggered, this, [this] { PrintActionExecute(true); });
    connect(m_quickPrintAction, &QAction::triggered, this, [this] { PrintActionExecute(false); });
    auto *quickPrint = m_quickPrintButton = new QToolButton(m_buttonBar);
    quickPrint->setObjectName(QStringLiteral("QuickPrintButton"));
    quickPrint->setDefaultAction(m_quickPrintAction);
    auto *print = m_printButton = new QToolButton(m_buttonBar);
    print->setObjectName(QStringLiteral("PrintButton"));
    print->setToolButtonStyle(Qt::ToolButtonTextOnly);
    print->setDefaultAction(m_printAction);
    buttons->insertWidget(2, quickPrint);
    buttons->insertWidget(3, print);
}

void TTransactionEditorForm::AddPaymentsButton()
{
    auto *buttons = qobject_cast<QHBoxLayout *>(m_buttonBar->layout());
    m_paymentsAction = new QAction(QStringLiteral("Payments"), this);
    m_paymentsAction->setObjectName(QStringLiteral("PaymentsAction"));
    connect(m_paymentsAction, &QAction::triggered, this, [this] { PaymentsActionExecute(); });
    auto *payments = m_paymentsButton = new QToolButton(m_buttonBar);
    payments->setObjectName(QStringLiteral("PaymentsButton"));
    payments->setToolButtonStyle(Qt::ToolButtonTextOnly);
    payments->setDefaultAction(m_paymentsAction);
    // Inserted at 1 when help, create, quick print and print are already in place, which gives
    // help, payments, create, quick print, print, then OK and Cancel. Called earlier, it would
    // shift the positions the print buttons use.
    buttons->insertWidget(1, payments);
}

// The apply-payments frame takes the whole window while it is shown.
void TTransactionEditorForm::AddApplyPaymentsFrame()
{
    // A child of the form and not of the main holder, so it can be visible while the holder is
    // hidden.
    m_applyPayments = new TApplyPaymentsFrame(this);
    m_applyPayments->setObjectName(QStringLiteral("ApplyPayments"));
    qobject_cast<QVBoxLayout *>(layout())->addWidget(m_applyPayments);
    m_applyPayments->hide();
    // Taking another customer loads that customer's invoices, so the form is disabled meanwhile
    // and a second choice cannot start in the middle of the first.
    m_applyPayments->OnCustomerChanged = [this] {
        const TBusyForm busy(this);
        m_applyPayments->CustomerPopupEditPropertiesEditValueChanged();
    };
    connect(m_applyPayments->CancelButton(), &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

// OK runs the editor's own action; Cancel and the close box go through the
// close question (done).
void TTransactionEditorForm::ConnectOkAction()
{
    DeleteButton()->setVisible(false);
    m_okAction = new QAction(QStringLiteral("OK"), this);
    m_okAction->setObjectName(QStringLiteral("OkAction"));
    // Cuts the platform's own handling of the click. If it stayed, one press would run both the
    // platform's OK and this editor's action, and the first could close the window ahead of the
    // checks.
    disconnect(OkButton(), &QPushButton::clicked, this, nullptr);
    connect(OkButton(), &QPushButton::clicked, m_okAction, &QAction::trigger);
    // The button mirrors the action by hand, so UpdateActions has to set just the action.
    connect(m_okAction, &QAction::changed, this, [this] { OkButton()->setEnabled(m_okAction->isEnabled()); });
    connect(m_okAction, &QAction::triggered, this, [this] { OkActionExecute(); });
}

void TTransactionEditorForm::TrackAppointmentChanges()
{
    // The clicked signal fires for the user and not for setChecked, so code that sets the box has
    // to refresh the controls itself, as SetAppointmentChecked and SetAppointmentFirst do.
    connect(m_appointmentCheck, &QCheckBox::clicked, this, [this] { AppointmentCheckboxClick(); });
    // This signal also fires when code changes a check mark; ResourcesChanged ignores it while the
    // event is being loaded.
    connect(ResourceList(), &QListWidget::itemChanged, this, [this] { ResourcesChanged(); });
    // The controls whose change the appointment checks look at.
    const auto track = [this](QWidget *control) {
        // Notes the control by its object name, which is how CheckAppointmentChanges asks for it
        // later. Values set during loading are not the user's changes and are skipped.
        return [this, control] {
            if (!m_loading)
                m_modifiedControls.insert(control->objectName());
        };
    };
    connect(StartDateEdit(), &QDateEdit::dateChanged, this, track(StartDateEdit()));
    connect(EndDateEdit(), &QDateEdit::dateChanged, this, track(EndDateEdit()));
    connect(StartTimeEdit(), &QTimeEdit::timeChanged, this, track(StartTimeEdit()));
    connect(EndTimeEdit(), &QTimeEdit::timeChanged, this, track(EndTimeEdit()));
    connect(AllDayCheck(), &QCheckBox::toggled, this, track(AllDayCheck()));
    connect(ReminderCheck(), &QCheckBox::toggled, this, track(ReminderCheck()));
    // The platform editor's own changes count for the actions as well.
    WatchChanges(m_schedulingHolder);
}

void TTransactionEditorForm::BuildHeaderText()
{
    QString text;
    // Without QuickBooks there is no such tab, so its sentence is left out.
    if (m_data.IsQuickBooksConfigured())
        text = QStringLiteral("Use the controls on the Transaction Details tab to create a work order, estimate, or "
                              "invoice. ");
    text += QStringLiteral("For work orders, use the controls on the Appointment Details tab to specify the timing of "
                           "the scheduled ") +
            InstallationWord.toLower() + QStringLiteral(". ") + QStringLiteral("Use the ") + InstallationWord +
            QStringLiteral(" Details tab to review and edited associated ") + InstallationWord.toLower() +
            QStringLiteral(" information.");
    m_headerText->setText(text);
}

void TTransactionEditorForm::CreateJobFrame()
{
    m_job = new TScheduledJobFrame(m_vehicleHolder);
    m_job->setObjectName(QStringLiteral("ScheduledJob"));
    m_vehicleHolder->layout()->addWidget(m_job);
    WatchChanges(m_job);
    // WatchChanges follows input controls and not actions, so adding or removing an installer is
    // reported by these two connections.
    if (TInstallerSelectFrame *installers = m_job->InstallerSelect()) {
        connect(installers->AddAction(), &QAction::triggered, this, [this] { NotifyChanged(); });
        connect(installers->RemoveAction(), &QAction::triggered, this, [this] { NotifyChanged(); });
    }
}

// Runs just when QuickBooks is configured. The popup handlers below use m_frame without a test,
// which holds because they are connected here, after the frame exists.
void TTransactionEditorForm::CreateTransactionFrame()
{
    m_frame = CreateFrame(m_workOrderHolder);
    if (!m_frame)
        return;
    // The search stays hidden until a launcher asks for it through ShowWorkOrderSearch.
    FrameShowSearch(m_frame, false);
    m_workOrderHolder->layout()->addWidget(FrameWidget(m_frame));
    FrameConnect(
        m_frame, this, [this] { NotifyChanged(); }, [this] { TransactionTypeChanged(); },
        [this] { CustomerPopupOpened(); }, [this] { CustomerPopupClosed(); });
}

// Keys alone make a transaction: OK stays the default button wherever the
// focus is (Enter never lands on Cancel), Tab runs from the transaction's
// last box on to the buttons, and Ctrl+Tab turns only the tabs shown.
void TTransactionEditorForm::ArrangeKeyboard()
{
    // In a dialog a push button is an auto-default one, and Enter would press whichever of them
    // has the focus. The payments frame is a page of its own, so its buttons keep theirs.
    for (QPushButton *button : findChildren<QPushButton *>())
        if (button != OkButton() && !m_applyPayments->isAncestorOf(button))
            button->setAutoDefault(false);
    if (m_frame) {
        // The class box is where the header's tab order ends; the buttons are chained one behind
        // the other from there.
        QWidget *previous = m_frame->ClassPopupEdit();
        const QLayout *buttons = m_buttonBar->layout();
        for (int i = 0; i < buttons->count(); ++i) {
            // Spacers in the layout have no widget and are passed over.
            if (QWidget *button = buttons->itemAt(i)->widget()) {
                setTabOrder(previous, button);
                previous = button;
            }
        }
    }
    // The filter sees the key before the page control's own Ctrl+Tab handling, which is what lets
    // TurnPage decide which tabs count.
    m_pages->installEventFilter(this);
}

bool TTransactionEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pages && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift+Tab usually arrives as Key_Backtab, but a plain Tab with Shift held is possible
        // too; both turn backwards. Returning true keeps the page control from turning a second
        // time.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
            TurnPage(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return TSchedulerEventEditor::eventFilter(watched, event);
}

// The next (or previous) tab that is shown; nothing while the tabs are hidden.
void TTransactionEditorForm::TurnPage(bool forward)
{
    if (!m_tabsShown)
        return;
    const int count = m_pages->count();
    for (int step = 1; step < count; ++step) {
        // Adding count before the remainder keeps the index from going negative. With three tabs
        // and the first one current, going back tries (0 + 3 - 1) % 3 = 2 and then 1; going
        // forward from the last tries (2 + 1) % 3 = 0. The loop ends before it would come round to
        // the current tab.
        const int index = (m_pages->currentIndex() + (forward ? step : count - step)) % count;
        if (m_pages->isTabVisible(index) && m_pages->isTabEnabled(index)) {
            m_pages->setCurrentIndex(index);
            return;
        }
    }
}

// Every text, combo, date and check control inside reports its change.
void TTransactionEditorForm::WatchChanges(QWidget *root)
{
    // The children are looked up once, at the call, so controls created inside root afterwards are
    // not watched. Whatever is built dynamically must exist before WatchChanges runs or report for
    // itself.
    const auto changed = [this] { NotifyChanged(); };
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        // The line edits inside combos and spin boxes report through them.
        if (qobject_cast<QComboBox *>(edit->parentWidget()) || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            continue;
        connect(edit, &QLineEdit::textChanged, this, changed);
    }
    for (QPlainTextEdit *edit : root->findChildren<QPlainTextEdit *>())
        connect(edit, &QPlainTextEdit::textChanged, this, changed);
    for (QComboBox *combo : root->findChildren<QComboBox *>())
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    // Date edits and time edits derive from QDateTimeEdit, so this one search finds them as well.
    for (QDateTimeEdit *edit : root->findChildren<QDateTimeEdit *>())
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, changed);
    for (QCheckBox *box : root->findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, changed);
    for (QListWidget *list : root->findChildren<QListWidget *>())
        connect(list, &QListWidget::itemChanged, this, changed);
}

// The common end of the change reports. While an event is loaded the controls change without the
// user, and marking the form modified then would make closing an untouched editor ask about
// saving.
void TTransactionEditorForm::NotifyChanged()
{
    if (m_loading)
        return;
    SetModified();
    UpdateActions();
}

// --- What the launchers drive -----------------------------------------------------

bool TTransactionEditorForm::HasTransactionFrame() const
{
    return m_frame != nullptr;
}

void TTransactionEditorForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

// Empty without a frame. Callers compare it with the three names, so an empty type falls into
// their last branch, which is the work order's in TransactionTypeChanged.
QString TTransactionEditorForm::TransactionType() const
{
    return m_frame ? FrameType(m_frame) : QString();
}

void TTransactionEditorForm::SetTransactionType(const QString &type)
{
    if (!m_frame)
        return;
    FrameSetType(m_frame, type);
    // The type box reports nothing when it already shows that type.
    TransactionTypeChanged();
}

// Used once the launcher has decided the type, so that the user cannot turn the document into
// another kind through the box; the create actions still convert it.
void TTransactionEditorForm::FixTransactionType()
{
    if (m_frame)
        FrameSetTypeSelectable(m_frame, false);
}

void TTransactionEditorForm::ShowPageTabs()
{
    SetTabsShown(true);
}

void TTransactionEditorForm::AdaptTabsToType()
{
    UpdateForTransactionType();
}

void TTransactionEditorForm::OpenOnAppointmentPage()
{
    SetAppointmentFirst(true);
}

void TTransactionEditorForm::ShowWorkOrderSearch()
{
    if (m_frame)
        FrameShowSearch(m_frame, true);
}

// setChecked does not raise clicked, so what AppointmentCheckboxClick would refresh is refreshed
// here. The form is not marked modified and the vehicle is not filled in, as this is set-up and
// not an edit.
void TTransactionEditorForm::SetAppointmentChecked(bool checked)
{
    m_appointmentCheck->setChecked(checked);
    EnableAppointmentControls();
    UpdateActions();
}

void TTransactionEditorForm::SetAppointmentEnabled(bool enabled)
{
    m_appointmentCheck->setEnabled(enabled);
}

void TTransactionEditorForm::HideAssociationPanel()
{
    m_associatePanel->setVisible(false);
}

void TTransactionEditorForm::PopulateFromEstimateId(const QString &txnId)
{
    if (m_frame)
        FramePopulate(m_frame, EstimateType, txnId);
}

void TTransactionEditorForm::PopulateFromInvoiceId(const QString &txnId)
{
    if (m_frame)
        FramePopulate(m_frame, InvoiceType, txnId);
}

void TTransactionEditorForm::PopulateFromWorkOrderId(const QString &txnId)
{
    if (m_frame)
        FramePopulate(m_frame, WorkOrderType, txnId);
}

// Called once the launcher has made the editor, to fill the controls from the event.
void TTransactionEditorForm::Initialize()
{
    LoadValues();
    // The platform shows Delete for a stored event; this editor never does.
    DeleteButton()->setVisible(false);
}

// The result comes from done: mrOk when an appointment was posted, and mrCancel otherwise, even if
// a transaction without an appointment was saved. A caller must not read mrCancel as "nothing was
// saved".
int TTransactionEditorForm::ShowModal()
{
    return exec();
}

// With true, the appointment is the reason the editor was opened: its page leads, its box is
// ticked and the panel holding the box is hidden, so it cannot be unticked. With false, just the
// order and the panel go back; the tick stays as it is.
void TTransactionEditorForm::SetAppointmentFirst(bool value)
{
    const int index = m_pages->indexOf(m_schedulingSheet);
    if (value) {
        // Moving the tab moves its page in the tab widget as well, so indexes taken earlier are no
        // longer valid; the class asks indexOf anew each time it needs one.
        m_pages->tabBar()->moveTab(index, 0);
        m_pages->setCurrentWidget(m_schedulingSheet);
        m_associatePanel->setVisible(false);
        m_appointmentCheck->setChecked(true);
        EnableAppointmentControls();
    } else {
        m_pages->tabBar()->moveTab(m_pages->indexOf(m_workOrderSheet), 0);
        m_associatePanel->setVisible(true);
    }
    UpdateActions();
}

void TTransactionEditorForm::SetTabsShown(bool shown)
{
    // More than looks: UpdateActions and SaveAll read this flag to decide whether the appointment
    // counts, and TurnPage does nothing while it is false.
    m_tabsShown = shown;
    m_pages->tabBar()->setVisible(shown);
    // The page control passes the focus to its tab bar: a hidden one would
    // hold Tab at the page control, where nothing shows it.
    m_pages->tabBar()->setFocusPolicy(shown ? Qt::TabFocus : Qt::NoFocus);
    // Document mode drops the frame round the page, which would look like a stray box without tabs
    // above it.
    m_pages->setDocumentMode(!shown);
    // Without tabs the transaction is the page.
    if (!shown && IsSheetVisible(m_workOrderSheet))
        m_pages->setCurrentWidget(m_workOrderSheet);
    // The header keeps its bottom border only over tabs.
    m_headerPanel->setStyleSheet(shown ? QStringLiteral("#HeaderPanel { border-bottom: 1px solid palette(mid); }")
                                       : QString());
}

// The set is the record that IsSheetVisible answers from. A sheet with a hidden tab may still be
// in the page control, so its index is looked up by widget and not assumed.
void TTransactionEditorForm::SetSheetVisible(QWidget *sheet, bool visible)
{
    if (visible)
        m_hiddenSheets.remove(sheet);
    else
        m_hiddenSheets.insert(sheet);
    m_pages->setTabVisible(m_pages->indexOf(sheet), visible);
}

bool TTransactionEditorForm::IsSheetVisible(QWidget *sheet) const
{
    return !m_hiddenSheets.contains(sheet);
}

void TTransactionEditorForm::UpdateForTransactionType()
{
    TransactionTypeChanged();
}

// Fits tabs, buttons and captions to the type shown. It sets every state outright and adds nothing
// up, so running it twice for the same type, as SetTransactionType may do, does no harm.
void TTransactionEditorForm::TransactionTypeChanged()
{
    // Holds back the main window's updates until the function ends, so the changes below appear as
    // one.
    const MainFormUpdateScope frozen;
    const QString type = TransactionType();
    // An estimate or an invoice has no appointment of its own here, so its tabs go. Without a
    // transaction frame the appointment is all there is, and the tabs stay.
    SetTabsShown(!m_frame || type == WorkOrderType);
    // An estimate can become either of the other two types, so its button carries a menu beside
    // the default action. An invoice offers a work order, and a work order offers an invoice, both
    // without a menu.
    if (type == EstimateType) {
        m_createButton->setPopupMode(QToolButton::MenuButtonPopup);
        m_createButton->setMenu(m_createMenu);
        m_createButton->setDefaultAction(m_createInvoiceAction);
        m_createInvoiceAction->setVisible(true);
    } else if (type == InvoiceType) {
        m_createButton->setMenu(nullptr);
        m_createButton->setDefaultAction(m_createWorkOrderAction);
    } else {
        m_createButton->setMenu(nullptr);
        m_createButton->setDefaultAction(m_createInvoiceAction);
    }
    m_createButton->setVisible(m_frame != nullptr);
    // With no frame the type is empty, and the caption falls back to the work order's.
    m_printAction->setText(QStringLiteral("Print ") + (type.isEmpty() ? WorkOrderType : type));
    // Tool buttons keep showing a hidden action: they are hidden themselves.
    m_printButton->setVisible(m_frame != nullptr);
    m_quickPrintButton->setVisible(m_frame != nullptr);
    m_paymentsButton->setVisible(type == InvoiceType);
    UpdateActions();
}

// --- Enabled states ------------------------------------------------------------------

void TTransactionEditorForm::UpdateActions()
{
    // False without a frame, which switches off all that needs a transaction below.
    const bool content = m_frame && FrameHasContent(m_frame);
    const QString type = TransactionType();
    // An appointment alone is enough for OK, but just while the tabs are shown: a ticked box
    // behind an empty work order enables it, while the same box behind an empty invoice does not.
    // Any header content enables it in either case. CloseQuery reads this state to tell whether
    // there is anything worth saving.
    m_okAction->setEnabled((m_tabsShown && m_appointmentCheck->isChecked()) || content);
    m_createInvoiceAction->setEnabled(content && type != InvoiceType);
    m_createWorkOrderAction->setEnabled(content && type != WorkOrderType);
    m_printAction->setEnabled(content);
    m_quickPrintAction->setEnabled(content);
    m_paymentsAction->setEnabled(content && m_data.IsQuickBooksConfigured());
    m_checkScheduleButton->setEnabled(m_checkScheduleAction->isEnabled());
}

// --- Appointment controls ---------------------------------------------------------

void TTransactionEditorForm::EnableAppointmentControls()
{
    // Disabling a direct child takes everything below it along, so one level is enough. The
    // holders themselves stay enabled, and the check box sits outside them, so it can still be
    // ticked again.
    const bool on = m_appointmentCheck->isChecked();
    for (QWidget *holder : {m_schedulingHolder, m_vehicleHolder})
        for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setEnabled(on);
    m_checkScheduleAction->setEnabled(on);
    m_checkScheduleButton->setEnabled(on);
}

void TTransactionEditorForm::AppointmentCheckboxClick()
{
    EnableAppointmentControls();
    // The installation page takes over the vehicle of the customer chosen so far; without a frame
    // the id is empty.
    m_job->FillFromCustomerVehicle(m_frame ? FrameCustomerId(m_frame) : QString());
    NotifyChanged();
}

void TTransactionEditorForm::ResourcesChanged()
{
    if (m_loading)
        return;
    // This name is entered by hand because the list reports per item; CheckAppointmentChanges
    // looks for the same one.
    m_modifiedControls.insert(QStringLiteral("cbResources"));
    // A stored installation, with an id that is neither null nor 0, keeps the installers it has.
    // Defaults are offered for a new one alone.
    const QVariant installId = Event().CustomField(QStringLiteral("InstallId"));
    if (!installId.isNull() && installId.toInt() != 0)
        return;
    // Collects the ids of all ticked bays, since one appointment can occupy several, and asks for
    // the default installers of the whole set.
    QList<int> bays;
    for (int i = 0; i < ResourceList()->count(); ++i)
        if (ResourceList()->item(i)->checkState() == Qt::Checked)
            bays.append(ResourceList()->item(i)->data(Qt::UserRole).toInt());
    m_job->InstallerSelect()->AddDefaultsForBays(bays);
}

// Notes who was chosen before the popup, so that closing it can tell a new choice from a look at
// the list.
void TTransactionEditorForm::CustomerPopupOpened()
{
    m_popupCustomerId = FrameCustomerId(m_frame);
}

void TTransactionEditorForm::CustomerPopupClosed()
{
    const QString id = FrameCustomerId(m_frame);
    // Filling the vehicle again for the same customer could overwrite what was typed on the
    // installation page, so it happens just on a change. The id is noted anew because a work order
    // search also ends here, with no popup opened before it.
    if (id != m_popupCustomerId) {
        m_popupCustomerId = id;
        m_job->FillFromCustomerVehicle(id);
    }
}

void TTransactionEditorForm::showEvent(QShowEvent *event)
{
    TSchedulerEventEditor::showEvent(event);
    // A window gets a show event again after being hidden, and the first-time set-up must not move
    // the focus or the title then.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TTransactionEditorForm::FormActivate()
{
    // The platform's location field serves as the description here, so its label is renamed. The
    // tests allow for a panel laid out differently.
    if (auto *form = qobject_cast<QFormLayout *>(GeneralPanel()->layout()))
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(LocationEdit())))
            label->setText(QStringLiteral("&Description:"));
    if (QLabel *label = ResourcePanel()->findChild<QLabel *>())
        label->setText(QStringLiteral("Install Bays:"));
    setWindowTitle(QStringLiteral("Transaction Information"));
    const QVariant installId = Event().CustomField(QStringLiteral("InstallId"));
    const bool isNew = installId.isNull() || installId.toInt() == 0;
    // Installers set by default on a new installation are something to save although the user
    // touched nothing. Marked as modified, they make closing the window ask about them.
    if (isNew && !Modified() && m_job->InstallerSelect()->HasInstallers())
        SetModified();
    // A new transaction starts at its customer.
    if (m_frame && FrameTransactionId(m_frame).isEmpty() && m_pages->currentWidget() == m_workOrderSheet)
        m_frame->CustomerPopupEdit()->setFocus(Qt::OtherFocusReason);
    else
        FocusFirstField(m_pages->currentWidget());
    UpdateActions();
}

void TTransactionEditorForm::FocusFirstField(QWidget *page)
{
    // The first control of the page that takes the focus by Tab: typing goes
    // where the user sees the caret, not to the tab bar.
    QWidget *start = page;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the page. If no widget fits, the focus stays where it was.
    for (QWidget *widget = start->nextInFocusChain(); widget && widget != start; widget = widget->nextInFocusChain()) {
        // Besides being inside the page and reachable by Tab, the widget must be enabled and
        // visible, or the caret would be lost. One with a focus proxy is passed over, as it would
        // hand the focus on to another widget.
        if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(this) && !widget->focusProxy()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TTransactionEditorForm::HelpButtonClick()
{
    ShowHelp(HelpContext());
}

int TTransactionEditorForm::HelpContext() const
{
    constexpr int TransactionDetailsHelpContext = 39;
    constexpr int AppointmentDetailsHelpContext = 38;
    constexpr int InstallationDetailsHelpContext = 40;
    const QWidget *page = m_pages->currentWidget();
    // The frame tells an estimate, a work order and an invoice apart for the help; the constant
    // serves the sheet when there is no frame.
    if (page == m_workOrderSheet)
        return m_frame ? m_frame->HelpContext() : TransactionDetailsHelpContext;
    if (page == m_schedulingSheet)
        return AppointmentDetailsHelpContext;
    if (page == m_vehicleSheet)
        return InstallationDetailsHelpContext;
    return NoHelpContext;
}

// --- Load, store, post -----------------------------------------------------------------

void TTransactionEditorForm::LoadEventValuesIntoControls()
{
    // The rollback puts the earlier value back however the function ends. If the loading throws
    // and the flag stayed true, later edits would no longer mark the form as modified.
    const QScopedValueRollback loading(m_loading, true);
    TSchedulerEventEditor::LoadEventValuesIntoControls();
    {
        // The inner block ends this before EnableAppointmentControls runs, so the form is enabled
        // again by the time the controls are switched one by one.
        const TBusyForm busy(this);
        if (m_frame && m_data.IsQuickBooksConfigured()) {
            try {
                FramePopulateFromEvent(m_frame, Event());
            } catch (const EibqSalesOrder &error) {
                // Just error code 702 is dealt with here, by asking about a work order that was
                // not found; any other error goes on to the caller.
                if (error.Code() != 702)
                    throw;
                if (m_data.Prompts() && m_data.Prompts()->WorkOrderNotFound() == saNo) {
                    // On "no" the appointment gives up its link: with both ids emptied in the
                    // editor's event it carries on without a work order.
                    Event().SetCustomField(QStringLiteral("WordOrderId"), QString());
                    Event().SetCustomField(QStringLiteral("CustomerId"), QString());
                } else {
                    // On any other answer, or with nobody to ask, the link stays in the event and
                    // the sheet is hidden. SaveTransaction tests for that, so the appointment can
                    // be edited without a new work order being written over the link.
                    SetSheetVisible(m_workOrderSheet, false);
                }
            }
        }
    }
    EnableAppointmentControls();
    // Comes last because the frame may have emptied or kept the event's ids above.
    m_job->LoadFromEvent(&Event());
}

void TTransactionEditorForm::StoreEventValuesFromControls()
{
    if (m_frame && m_data.IsQuickBooksConfigured()) {
        // Fills in texts for the appointment from the work order, but just where the user wrote
        // none.
        const TFrameOrder order = FrameRememberedOrder(m_frame);
        if (!order.RefNumber.isEmpty()) {
            const TFrameOrder first = FrameFirstHeader(m_frame);
            // A subject equal to the customer name first read counts as filled in and not typed.
            // Opened for customer A and switched to B, the subject "A" becomes "B", while "A, call
            // first" stays.
            if (SubjectEdit()->text().isEmpty() || SubjectEdit()->text() == first.CustomerName)
                SubjectEdit()->setText(order.CustomerName);
            // The same rule for the description: "Work Order 1001" follows the order when its
            // number becomes 1002, and any other text is the user's and is kept.
            const QString location = LocationEdit()->text();
            if ((location.isEmpty() || location == QStringLiteral("Work Order ") + first.RefNumber) &&
                !order.RefNumber.isEmpty())
                LocationEdit()->setText(QStringLiteral("Work Order ") + order.RefNumber);
            // Once there is a message it is left alone, so later changes to the lines do not show
            // up in it. The vehicle is repeated before every item: two items and a known vehicle
            // give four lines, and without a vehicle two.
            if (MessageEdit()->toPlainText().isEmpty()) {
                QStringList lines;
                for (const auto &[item, description] : order.Lines) {
                    const QString vehicle = m_job->GetVehicleDescription();
                    if (!vehicle.isEmpty())
                        lines << vehicle;
                    lines << item + QStringLiteral(": ") + description;
                }
                MessageEdit()->setPlainText(lines.join(u'\n'));
            }
        }
    }
    // The base copies the controls into the event, so the texts above have to be in the controls
    // before this call.
    TSchedulerEventEditor::StoreEventValuesFromControls();
}

bool TTransactionEditorForm::IsResourcePanelVisible() const
{
    return true;
}

bool TTransactionEditorForm::PostEvent()
{
    // A repeated post with nothing changed leaves the stored event as it is
    // (there is no time bias to take back here).
    if (m_postedEventId != 0 && !Modified() && Storage().FindEvent(m_postedEventId))
        return true;
    // The copy takes the stored event's id at its first post, so every later
    // post of this editor goes into that same event.
    if (!TSchedulerEventEditor::PostEvent())
        return false;
    // Set after a successful post alone, so 0 means that nothing of this editor is in the storage
    // yet and the shortcut above cannot apply.
    m_postedEventId = Event().Id();
    return true;
}

// Forgets the single control names along with the general flag; the next appointment check then
// asks just about what changes from here on.
void TTransactionEditorForm::ClearModifiedFlags()
{
    TSchedulerEventEditor::ClearModifiedFlags();
    m_modifiedControls.clear();
    UpdateActions();
}

bool TTransactionEditorForm::DatesValid()
{
    // For an all-day appointment both times count as midnight, so stale values in the disabled
    // time boxes cannot make it fail. Equal values pass: one day from and to the same date is
    // valid.
    const QDateTime start(StartDateEdit()->date(), AllDayCheck()->isChecked() ? QTime(0, 0) : StartTimeEdit()->time());
    const QDateTime finish(EndDateEdit()->date(), AllDayCheck()->isChecked() ? QTime(0, 0) : EndTimeEdit()->time());
    if (finish >= start)
        return true;
    ShowMessageBox(MessageKind::Warning,
                   SchedulerText(QStringLiteral("The end date you entered occurs before the start date.")), this);
    EndDateEdit()->setFocus();
    return false;
}

// Refuses bad dates before the event is touched, and clears the flags just after the post
// succeeded, so a failed post leaves the editor modified and the work can be tried again.
bool TTransactionEditorForm::ApplyAppointment()
{
    if (!DatesValid())
        return false;
    StoreEventValuesFromControls();
    if (!PostEvent())
        return false;
    ClearModifiedFlags();
    return true;
}

// --- Saving ------------------------------------------------------------------------------

void TTransactionEditorForm::SaveTransaction(bool reload)
{
    // A hidden sheet means that its work order could not be read; saving the empty header then
    // would create a new transaction.
    if (m_frame && m_data.IsQuickBooksConfigured() && IsSheetVisible(m_workOrderSheet))
        FrameSave(m_frame, Event(), reload);
}

// Saves and keeps the window open, for printing, payments and conversions. It asks nothing itself,
// so callers run their checks first.
void TTransactionEditorForm::SaveAll()
{
    // Once an appointment is saved, the box that would detach it is taken away.
    if (m_appointmentCheck->isChecked())
        m_associatePanel->setVisible(false);
    // The event must be complete before it is posted below, so the flag and the installation's
    // values go in first.
    Event().SetCustomField(QStringLiteral("EventScheduled"), m_appointmentCheck->isChecked());
    m_job->SaveToEvent(Event());
    // Comes before the appointment because the save enters the customer and work order ids into
    // the event; posted the other way round, the stored appointment would lack them. It reloads,
    // since the window goes on showing the transaction.
    SaveTransaction(true);
    if (m_tabsShown && m_appointmentCheck->isChecked())
        ApplyAppointment();
    ClearModifiedFlags();
}

void TTransactionEditorForm::SaveForClose()
{
    // Tells CloseQuery that the question about saving is settled, also when there was nothing to
    // save.
    m_okPressed = true;
    if (!Modified())
        return;
    if (m_appointmentCheck->isChecked())
        m_associatePanel->setVisible(false);
    // The event is filled but not posted here. CloseQuery posts it on the way out, when the result
    // is mrOk.
    Event().SetCustomField(QStringLiteral("EventScheduled"), m_appointmentCheck->isChecked());
    m_job->SaveToEvent(Event());
    // A refused save leaves the editor open as before: a later close asks again.
    try {
        // Nothing is read back, as the window is about to close.
        SaveTransaction(false);
    } catch (...) {
        // With the flag left on, a later close would skip the question and drop the changes that
        // were refused.
        m_okPressed = false;
        throw;
    }
}

// What is typed and not yet taken, a date or an open cell of the lines, is
// taken before anything reads the form or asks whether it changed: the
// buttons that print take no focus, so nothing has left the field.
bool TTransactionEditorForm::TakeTypedEntries()
{
    // The open cell is taken first, so the line counts before the dates get their chance to stop
    // the action.
    if (m_frame)
        m_frame->TransactionItems()->TakeOpenCell();
    // False when a typed date cannot be taken; callers then stop and leave the window as it is.
    return TakeTypedDates(this);
}

void TTransactionEditorForm::OkActionExecute()
{
    if (!TakeTypedEntries())
        return;
    // An appointment that ends before it starts is refused before anything is saved.
    if (m_appointmentCheck->isChecked() && !DatesValid())
        return;
    // The checks run from left to right and the first refusal ends the row, so the user meets one
    // question at a time, and all of them before anything is written.
    if (!CheckInstallers() || !CheckRequiredInformation() || !CheckAppointmentChanges())
        return;
    SaveForClose();
    // The result tells whether there is an appointment, not whether the save worked: mrOk makes
    // CloseQuery post it, and mrCancel closes without posting although the transaction is saved.
    done(m_appointmentCheck->isChecked() ? mrOk : mrCancel);
}

void TTransactionEditorForm::done(int result)
{
    // Closing can come in again while the window is already going; the second call must not ask or
    // post anew.
    if (m_closing)
        return;
    // Escape and the close box arrive as QDialog's own value, which CloseQuery does not know; as
    // mrCancel they get the save question.
    if (result == QDialog::Rejected)
        result = mrCancel;
    // A close that saves takes what is typed or stops at its sentence; one
    // that does not reads it only to ask: typed text that names no date is
    // a change "Don't Save" drops, not a reason to keep the window open.
    bool unreadTyping = false;
    if (m_okPressed || result == mrOk) {
        if (!TakeTypedEntries())
            return;
    } else {
        if (m_frame)
            m_frame->TransactionItems()->TakeOpenCell();
        unreadTyping = !TakeReadableTypedDates(this);
    }
    if (!CloseQuery(result, unreadTyping)) {
        // A refused close puts everything back, so the next attempt asks afresh and no stale
        // result is left on the dialog.
        m_okPressed = false;
        setResult(mrNone);
        return;
    }
    // Runs after the user agreed to close and before the window is gone, as it may still have to
    // ask about a save whose answer was lost.
    if (m_frame)
        m_frame->SettleBeforeClose();
    m_closing = true;
    PostMainWindowMessage(WM_EDITOR_CLOSED);
    QDialog::done(result);
}

// Decides whether the window may go and may change the result on the way. False keeps it open.
// "Don't Save" leaves the result at mrCancel, so nothing is posted.
bool TTransactionEditorForm::CloseQuery(int &result, bool unreadTyping)
{
    // Payments entered and not yet applied have a question of their own, which comes first and can
    // stop the close.
    if (m_applyPayments->isVisible() && m_applyPayments->ConfirmClose() == mrCancel)
        return false;
    const bool changed = Modified() || unreadTyping;
    // Asks just when there are changes that OK has not settled, the caller did not ask to ignore
    // them, and the OK action is enabled. Changes in a form with nothing that could be saved are
    // dropped without a question.
    if (!(m_okPressed || !changed || result == mrIgnore || !m_okAction->isEnabled())) {
        if (result == mrAbort) {
            if (AskMessageBox(MessageKind::Confirmation,
                              SchedulerText(QStringLiteral("This item has been changed. Are you sure you want to "
                                                           "delete it?")),
                              TaskDialogButtons(TaskDialogButton::Yes) | TaskDialogButton::No, mrNone, this) != mrYes)
                return false;
        } else if (result == mrCancel) {
            TaskDialog dialog;
            dialog.SetTitle(QStringLiteral("Save Changes"));
            dialog.SetInstruction(QStringLiteral("Save Changes to Transaction"));
            dialog.SetContent(QStringLiteral("The details of the currently selected transaction have changed."));
            dialog.AddCommandLink(QStringLiteral("Save"),
                                  QStringLiteral("Save the changes to the current transaction and then close this "
                                                 "window."),
                                  mrYes);
            dialog.AddCommandLink(QStringLiteral("Don't Save"),
                                  QStringLiteral("Don't save the changes to the current transaction but still close "
                                                 "this window."),
                                  mrNo);
            dialog.AddCommandLink(QStringLiteral("Cancel"),
                                  QStringLiteral("Don't save changes and don't close this window."), mrCancel);
            dialog.SetDefaultResult(mrYes);
            const int answer = RunDialog(dialog);
            // A dialog closed without a choice counts as Cancel, so the work is kept.
            if (answer == mrCancel || answer == mrNone)
                return false;
            if (answer == mrYes) {
                // The same checks as in OkActionExecute, since this is a second way to save. A
                // refusal keeps the window open at the place that needs attention.
                if (!TakeTypedEntries() || (m_appointmentCheck->isChecked() && !DatesValid()) || !CheckInstallers() ||
                    !CheckRequiredInformation() || !CheckAppointmentChanges())
                    return false;
                SaveForClose();
                // With an appointment the result turns from mrCancel into mrOk, which makes the
                // test below post it.
                result = m_appointmentCheck->isChecked() ? mrOk : mrCancel;
            }
        }
    }
    // An associated appointment goes into the storage on the way out.
    if (result == mrOk && !ApplyAppointment())
        return false;
    return true;
}

// Returns the button alone. Prompts with a "do not show again" box call Execute themselves,
// because they need its state too.
int TTransactionEditorForm::RunDialog(TaskDialog &dialog)
{
    return dialog.Execute(this).modalResult;
}

// --- Checks ---------------------------------------------------------------------------------

bool TTransactionEditorForm::CheckPaidInvoice()
{
    // The option to invoice paid work orders lifts the whole check.
    if (!m_frame || m_data.GetOptions()->InvoicePaidWorkOrders)
        return true;
    // A transaction without an id has not been saved, so no installation and no invoice can be
    // linked to it.
    const QString txnId = FrameTransactionId(m_frame);
    kxScheduledInstall5 *install = txnId.isEmpty() ? nullptr : m_data.GetInstallForTransaction(txnId, true);
    if (!install)
        return true;
    // Compared in whole cents, because two doubles for the same amount may differ in their last
    // digits.
    const qint64 balance = ToCents(FrameBalanceDue(m_frame));
    const kxLinkedTransactionArray &links = *install->GetLinkedTransactions();
    for (int i = 0; i < links.Count(); ++i) {
        const kxLinkedTransaction *link = links.GetItems(i);
        if (!link || link->TransactionType != ttInvoice)
            continue;
        // The link holds just an id, so the amounts are read from QuickBooks for each linked
        // invoice until one matches.
        TibqInvoice invoice;
        invoice.QBConnectionString = m_data.GetConnectionString();
        invoice.Get(link->TransactionId);
        // Blocks when an invoice covers the full amount and has nothing left to pay. With 107.00
        // due, 10000 + 700 = 10700 cents and a remaining balance of 0 is a match; a part invoice
        // of 5000 + 350, or one with money still open, is passed over.
        if (invoice.Cents(QStringLiteral("Subtotal")) + invoice.Cents(QStringLiteral("SalesTaxTotal")) != balance ||
            invoice.Cents(QStringLiteral("BalanceRemaining")) != 0)
            continue;
        TaskDialog dialog;
        dialog.SetTitle(QStringLiteral("Invoice paid"));
        dialog.SetInstruction(QStringLiteral("A fully paid invoice exists"));
        dialog.SetMainIcon(TaskDialogIcon::Warning);
        dialog.SetContent(QStringLiteral("An invoice containing all items for this work order has already been "
                                         "created and fully paid for. A new invoice cannot be created."));
        dialog.SetExpandedText(QStringLiteral("This restriction can be lifted in the Scheduling Options. However, "
                                              "doing so may open your business to theft."));
        dialog.AddCommandLink(QStringLiteral("Cancel"),
                              QStringLiteral("I understand that this transaction has a fully paid invoice for all "
                                             "items, and I cannot create further invoices from this work order."),
                              mrOk);
        RunDialog(dialog);
        return false;
    }
    return true;
}

bool TTransactionEditorForm::CheckExistingInvoice()
{
    if (!m_frame)
        return true;
    TqelSettings &settings = Settings(m_data);
    // Anything but -1 means that the user switched this prompt off, and the creation goes ahead
    // unasked.
    if (settings.GetInteger(HasInvoiceName, -1) != -1)
        return true;
    const QString txnId = FrameTransactionId(m_frame);
    kxScheduledInstall5 *install = txnId.isEmpty() ? nullptr : m_data.GetInstallForTransaction(txnId, true);
    if (!install)
        return true;
    bool invoiced = false;
    const kxLinkedTransactionArray &links = *install->GetLinkedTransactions();
    // The short circuit keeps the answer once an invoice is found, and empty entries in the list
    // are skipped.
    for (int i = 0; i < links.Count(); ++i)
        invoiced = invoiced || (links.GetItems(i) && links.GetItems(i)->TransactionType == ttInvoice);
    if (!invoiced)
        return true;
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Invoice exists"));
    dialog.SetInstruction(QStringLiteral("An invoice already exists"));
    dialog.SetContent(QStringLiteral("An invoice already exists for this transaction. Are you sure you want to "
                                     "create another invoice?"));
    dialog.SetExpandedText(
        QStringLiteral("One legitimate reason to create multiple invoices may be to take partial payments."));
    dialog.SetExpandCaptions(QStringLiteral("More information"), QStringLiteral("Less information"));
    dialog.AddCommandLink(QStringLiteral("Yes, create an invoice"),
                          QStringLiteral("I understand that there is already an invoice for this transaction, and "
                                         "want to create another invoice."),
                          mrYes);
    dialog.AddCommandLink(QStringLiteral("No"),
                          QStringLiteral("Do not create an invoice. The existing invoice can be found via the Browse "
                                         "Transactions screen."),
                          mrNo);
    dialog.SetVerificationText(QStringLiteral("Do not show this prompt again."));
    const TaskDialogResult answer = dialog.Execute(this);
    // The wish not to be asked again is stored with a "yes" alone. Stored with a "no", it would
    // let later invoices through without a word.
    if (answer.modalResult == mrYes && answer.verificationChecked)
        settings.SetInteger(HasInvoiceName, 0);
    return answer.modalResult != mrNo;
}

bool TTransactionEditorForm::CheckAppointmentChanges()
{
    // These are the object names of the tracked controls. If one is renamed, its changes no longer
    // lead to the question below.
    static const QStringList timeControls = {QStringLiteral("deStart"), QStringLiteral("teStart"),
                                             QStringLiteral("deEnd"),   QStringLiteral("teEnd"),
                                             QStringLiteral("cbAllDayEvent"), QStringLiteral("cbReminder")};
    for (const QString &name : timeControls) {
        if (!IsControlModified(name))
            continue;
        // One question covers all the time controls: after the first changed one the loop ends,
        // either by the refusal or by the break.
        if (!m_data.ConfirmRescheduleInvoiced(Event()))
            return false;
        break;
    }
    // A new installation has no installers to adjust yet, so a change of bays needs no question.
    const QVariant installId = Event().CustomField(QStringLiteral("InstallId"));
    if (installId.isNull() || installId.toInt() == 0)
        return true;
    // When the bays changed and the adjustment is not skipped, the user is taken to the installers
    // and the action that asked is given up; it has to be started again afterwards.
    if (IsControlModified(QStringLiteral("cbResources")) && !m_data.SkipInstallerAdjustment()) {
        FocusInstallers();
        return false;
    }
    return true;
}

void TTransactionEditorForm::FocusInstallers()
{
    m_pages->setCurrentWidget(m_vehicleSheet);
    // A disabled combo cannot take the focus, so then just the page is turned.
    if (QWidget *combo = m_job->InstallerSelect()->InstallerComboBox(); combo && combo->isEnabled())
        combo->setFocus();
}

bool TTransactionEditorForm::CheckInstallers()
{
    // Applies to work orders, and to an editor without a transaction frame, when an appointment is
    // ticked and has no installers. In all other cases there is nothing to warn about.
    if ((m_frame && TransactionType() != WorkOrderType) || !m_appointmentCheck->isChecked() ||
        m_job->InstallerSelect()->HasInstallers())
        return true;
    TqelSettings &settings = Settings(m_data);
    if (settings.GetInteger(AssociateInstallersName, -1) != -1)
        return true;
    const QString x = TechniciansWord.toLower();
    TaskDialog dialog;
    dialog.SetTitle(TechniciansWord);
    dialog.SetInstruction(QStringLiteral("Associated ") + x);
    // The four texts go in with one call, so a percent sign inside one of them would not be taken
    // for a further placeholder.
    dialog.SetContent(QStringLiteral("You have not associated any %1 with this appointment. This can be done on the "
                                     "%2 Details tab. Without %3 associated, this appointment will not be reflected "
                                     "on the %4 History report.")
                          .arg(x, InstallationWord, x, TechnicianWord));
    dialog.AddCommandLink(QStringLiteral("Associate ") + TechniciansWord + QStringLiteral(" Now"),
                          QStringLiteral("I would like to associate ") + x +
                              QStringLiteral(" with my appointment now."),
                          mrYes);
    dialog.AddCommandLink(QStringLiteral("Do not associate"),
                          QStringLiteral("I understand that this appointment will not be reflected in the ") +
                              TechnicianWord + QStringLiteral(" History report. I do not wish to associate ") + x +
                              QStringLiteral(" at this time."),
                          mrNo);
    dialog.SetVerificationText(QStringLiteral("Do not show this prompt again."));
    const TaskDialogResult answer = dialog.Execute(this);
    // Choosing to add them now stops the save or close that asked and leads to the installers
    // page.
    if (answer.modalResult == mrYes) {
        FocusInstallers();
        return false;
    }
    // Remembered just together with "Do not associate", the answer that lets the action go on.
    if (answer.modalResult == mrNo && answer.verificationChecked)
        settings.SetInteger(AssociateInstallersName, 0);
    return true;
}

bool TTransactionEditorForm::CheckRequiredInformation()
{
    // An empty transaction is no error: an appointment may be saved without one, and the header is
    // incomplete just when something has been entered.
    if (!m_frame || !FrameHasContent(m_frame))
        return true;
    const bool customer = FrameHasCustomer(m_frame);
    if (customer && FrameItemLines(m_frame) > 0)
        return true;
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Required information"));
    dialog.SetInstruction(QStringLiteral("Required information is missing"));
    // Names one missing part at a time, the customer first. With neither a customer nor a line it
    // asks for the customer, and the next attempt then asks for the line item.
    dialog.SetContent(QStringLiteral("You have entered only some of the information required for this transaction. "
                                     "It is still missing %1, which is required to save this transaction.")
                          .arg(customer ? QStringLiteral("a line item") : QStringLiteral("a customer")));
    dialog.AddCommandLink(QStringLiteral("OK"),
                          QStringLiteral("I will either enter the missing information, or click Cancel to cancel "
                                         "this transaction."),
                          mrOk);
    RunDialog(dialog);
    return false;
}

// --- Conversions ---------------------------------------------------------------------------

int TTransactionEditorForm::ConfirmCreateTransaction(const QString &source, const QString &target)
{
    const QString s = source.toLower();
    const QString d = target.toLower();
    // The appointment is mentioned when the save will include it: a work order with the box ticked
    // reads "work order and appointment", anything else just its own name.
    const QString x = source == WorkOrderType && m_appointmentCheck->isChecked() ? s + QStringLiteral(" and appointment")
                                                                                 : s;
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Save ") + source);
    dialog.SetInstruction(QStringLiteral("Save ") + source + QStringLiteral(" and create a new ") + target);
    dialog.SetContent(
        QStringLiteral("Changes to the current %1 must be saved before a new %2 can be created.").arg(x, d));
    dialog.AddCommandLink(QStringLiteral("Save"),
                          QStringLiteral("Save changes to the current %1 and create a new %2 based on this %3.")
                              .arg(x, d, s),
                          mrYes);
    dialog.AddCommandLink(QStringLiteral("Don't Save"),
                          QStringLiteral("Do not save any changes to this %1 and do not create a new %2.").arg(s, d),
                          mrNo);
    dialog.SetDefaultResult(mrYes);
    return RunDialog(dialog);
}

// Turns the shown transaction into another type. With saveAllFirst the transaction and its
// appointment are both saved beforehand; without it the frame saves the transaction as part of the
// conversion and the appointment is left for later.
void TTransactionEditorForm::Convert(bool toInvoice, bool saveAllFirst)
{
    const QString target = toInvoice ? InvoiceType : WorkOrderType;
    if (Modified()) {
        // Anything but "Save" leaves the current transaction as it stands, and one that lacks
        // required information is not converted either.
        if (ConfirmCreateTransaction(TransactionType(), target) != mrYes || !CheckRequiredInformation())
            return;
    }
    if (saveAllFirst) {
        if (Modified()) {
            const TBusyForm busy(this);
            SaveAll();
        }
        if (m_appointmentCheck->isChecked())
            m_associatePanel->setVisible(false);
    }
    Event().SetCustomField(QStringLiteral("EventScheduled"), m_appointmentCheck->isChecked());
    {
        const TBusyForm busy(this);
        // Modified is asked again at this point: after SaveAll it is false, so the frame does not
        // save a second time, while on the other path it is still true and the frame saves first.
        FrameConvert(m_frame, toInvoice, Modified());
    }
    if (!toInvoice)
        SetTabsShown(true);
    // The new transaction counts as changed, so closing the window without saving brings up the
    // question.
    SetModified();
    UpdateActions();
}

void TTransactionEditorForm::CreateInvoiceFromEstimate()
{
    Convert(true, false);
}

void TTransactionEditorForm::CreateInvoiceFromWorkOrder()
{
    // A work order may have an appointment belonging to it, so both are stored before the frame
    // turns to the invoice and the order's details leave the screen.
    Convert(true, true);
}

void TTransactionEditorForm::CreateWorkOrderFromEstimate()
{
    Convert(false, false);
}

void TTransactionEditorForm::CreateWorkOrderFromInvoice()
{
    Convert(false, false);
}

void TTransactionEditorForm::CreateInvoiceActionExecute()
{
    // Goes from the hard stop to the questions: a fully paid invoice refuses outright, so it is
    // tested before the user is asked about a further invoice or a changed appointment.
    if (!m_frame || !TakeTypedEntries() || !CheckPaidInvoice() || !CheckExistingInvoice() ||
        !CheckAppointmentChanges())
        return;
    if (TransactionType() == EstimateType) {
        CreateInvoiceFromEstimate();
    } else {
        if (!CheckInstallers())
            return;
        CreateInvoiceFromWorkOrder();
    }
    // The appointment or installation page may be in front; the user should see the invoice that
    // was just made.
    m_pages->setCurrentWidget(m_workOrderSheet);
    // The search would replace the new invoice by a found work order, so it is taken away.
    FrameShowSearch(m_frame, false);
}

void TTransactionEditorForm::CreateWorkOrderActionExecute()
{
    if (!m_frame || !TakeTypedEntries())
        return;
    if (TransactionType() == EstimateType)
        CreateWorkOrderFromEstimate();
    else
        CreateWorkOrderFromInvoice();
}

// --- Printing ----------------------------------------------------------------------------------

bool TTransactionEditorForm::ConfirmSaveForPrint()
{
    // Read once, so title, question and buttons speak of the same type.
    const QString type = TransactionType();
    const QString lower = type.toLower();
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Save ") + type);
    dialog.SetInstruction(QStringLiteral("Save %1 and print").arg(type));
    dialog.SetContent(
        QStringLiteral("Changes to the current %1 must be saved before the %2 can be printed.").arg(lower, lower));
    dialog.AddCommandLink(QStringLiteral("Save"),
                          QStringLiteral("Save changes to the current %1 and print the %2.").arg(lower, lower), mrYes);
    dialog.AddCommandLink(QStringLiteral("Don't Save"),
                          QStringLiteral("Do not save any changes to this %1 and do not print the %2.").arg(lower, lower),
                          mrNo);
    dialog.SetDefaultResult(mrYes);
    // False for a refusal at any point, and the caller then does not print.
    if (RunDialog(dialog) != mrYes || !CheckInstallers() || !CheckRequiredInformation() ||
        !CheckAppointmentChanges())
        return false;
    // Comes after the questions, so that the form is still enabled when one of the checks moves
    // the focus to a field.
    const TBusyForm busy(this);
    SaveAll();
    return true;
}

void TTransactionEditorForm::PrintActionExecute(bool preview)
{
    if (!m_frame || !TakeTypedEntries() || (Modified() && !ConfirmSaveForPrint()))
        return;
    const QString type = TransactionType();
    // Read after the save above, because a new transaction gets its id just there.
    const QString txnId = FrameTransactionId(m_frame);
    if (type == EstimateType) {
        TEstimatePrintForm form(this);
        form.PrintEstimate(txnId, &Event(), preview);
    } else if (type == WorkOrderType) {
        TWorkOrderPrintForm form(this);
        form.PrintWorkOrder(txnId, &Event(), preview);
    } else {
        TInvoicePrintForm form(this);
        // Whatever is neither an estimate nor a work order prints as an invoice, together with the
        // payments received in this window.
        form.PrintInvoice(txnId, &Event(), preview, m_applyPayments->ReceivedPayments());
    }
}

// --- Payments ------------------------------------------------------------------------------------

bool TTransactionEditorForm::ConfirmSaveForPayments()
{
    TaskDialog dialog;
    dialog.SetTitle(QStringLiteral("Save Invoice"));
    dialog.SetInstruction(QStringLiteral("Save Invoice and receive payments"));
    dialog.SetContent(QStringLiteral("Changes to the current invoice must be saved before payments may be recevied."));
    dialog.AddCommandLink(QStringLiteral("Save"),
                          QStringLiteral("Save changes to the current invoice and receive payments."), mrYes);
    dialog.AddCommandLink(QStringLiteral("Don't Save"),
                          QStringLiteral("Do not save any changes to this invoice and do not receive payments."), mrNo);
    dialog.SetDefaultResult(mrYes);
    // Installers are not asked about here, since payments belong to an invoice, which has none.
    if (RunDialog(dialog) != mrYes || !CheckRequiredInformation())
        return false;
    const TBusyForm busy(this);
    SaveAll();
    return true;
}

void TTransactionEditorForm::ShowApplyPayments(bool shown)
{
    m_mainHolder->setVisible(!shown);
    m_applyPayments->setVisible(shown);
}

// Payments are applied to a stored invoice, so open changes are saved first, and a refusal
// anywhere leaves the normal page in view.
void TTransactionEditorForm::PaymentsActionExecute()
{
    if (!m_frame || !TakeTypedEntries())
        return;
    if (Modified() && !ConfirmSaveForPayments())
        return;
    if (!CheckAppointmentChanges())
        return;
    // The main window behind is not frozen: it paints while the customer's
    // invoices are waited for.
    const BusyCursorScope busy;
    m_applyPayments->ResetAmounts();
    m_applyPayments->CustomerPopupEdit()->clear();
    // Choosing the customer loads its open invoices.
    m_applyPayments->SelectCustomer(FrameCustomerId(m_frame), m_frame->CustomerPopupEdit()->text());
    // Shown last, when the customer's invoices are loaded, so the page does not appear half
    // filled.
    ShowApplyPayments(true);
}

// The Cancel button of the payments page leads back to the transaction and does not close the
// window.
void TTransactionEditorForm::CancelButtonClick()
{
    if (m_applyPayments->ConfirmClose() != mrCancel) {
        ClearModifiedFlags();
        ShowApplyPayments(false);
    }
    const QString txnId = m_frame ? FrameTransactionId(m_frame) : QString();
    const TQBReceivedPaymentList *payments = m_applyPayments->ReceivedPayments();
    bool paid = false;
    // Looks through the invoices of the received payments for the shown transaction. An empty id
    // is excluded, as an unsaved transaction cannot have been paid.
    for (int i = 0; payments && !txnId.isEmpty() && i < payments->Count(); ++i) {
        const TQBInvoicePaymentList *invoices = payments->GetItem(i)->InvoicePayments.get();
        for (int j = 0; invoices && j < invoices->Count(); ++j)
            paid = paid || invoices->GetItem(j)->TxnID == txnId;
    }
    if (paid) {
        // A payment changes the invoice's balance in QuickBooks, so the header is read again. The
        // reading sets controls and so looks like an edit, which is why the flags are cleared
        // after it.
        m_frame->RefreshFromQuickBooks();
        ClearModifiedFlags();
    }
}

// --- Check Schedule --------------------------------------------------------------------------

TTransactionEditorForm::TCheckScheduleRunner TTransactionEditorForm::SetCheckScheduleRunner(TCheckScheduleRunner runner)
{
    // Gives back the former runner, so that whoever replaces it can restore it afterwards.
    return std::exchange(CheckScheduleRunner(), std::move(runner));
}

void TTransactionEditorForm::CheckScheduleActionExecute()
{
    TCheckScheduleForm form(this);
    TSchedulerStorage &resources = form.SchedulerStorage();
    // -1 stands for no bay chosen.
    int resourceId = -1;
    for (int i = 0; i < ResourceList()->count(); ++i) {
        if (ResourceList()->item(i)->checkState() == Qt::Checked) {
            // The bay is matched by position: row i of the list stands for resource i of the
            // form's storage. Just the first ticked row is used, as the form starts from one
            // resource.
            if (i < resources.ResourceCount())
                resourceId = resources.Resource(i).ResourceID;
            break;
        }
    }
    const QDateTime start(StartDateEdit()->date(), StartTimeEdit()->time());
    const QDateTime finish(EndDateEdit()->date(), EndTimeEdit()->time());
    form.ShowAppointmentTime(ToDateTime(start), ToDateTime(finish), resourceId);
    // A runner takes the place of the dialog when one is set, and its answer is treated like the
    // dialog's.
    const int answer = CheckScheduleRunner() ? CheckScheduleRunner()(form) : form.exec();
    if (answer != QDialog::Accepted)
        return;
    const QDateTime newStart = FromDateTime(form.Scheduler()->SelStart());
    const QDateTime newFinish = FromDateTime(form.Scheduler()->SelFinish());
    // Values that differ are noted by the date and time tracking, so a new slot leads to the same
    // question as times typed by hand.
    StartDateEdit()->setDate(newStart.date());
    StartTimeEdit()->setTime(newStart.time());
    EndDateEdit()->setDate(newFinish.date());
    EndTimeEdit()->setTime(newFinish.time());
    // Turns the chosen resource back into a row. If it is not found, -1 stays and the ticked bays
    // are left as they were.
    int selected = -1;
    for (int i = 0; i < resources.ResourceCount(); ++i)
        if (resources.Resource(i).ResourceID == form.Scheduler()->SelResource())
            selected = i;
    if (selected >= 0) {
        // Leaves exactly one bay ticked, so an appointment that held several is reduced to the
        // chosen one. Each changed row also runs ResourcesChanged, which may bring in default
        // installers.
        for (int i = 0; i < ResourceList()->count(); ++i)
            ResourceList()->item(i)->setCheckState(i == selected ? Qt::Checked : Qt::Unchecked);
    }
    // Entered even when the same bay was chosen again, so taking a slot counts as a change of bays
    // in CheckAppointmentChanges.
    m_modifiedControls.insert(QStringLiteral("cbResources"));
}

// --- Registration --------------------------------------------------------------------------------

void RegisterTransactionEditor()
{
    // The factory keeps the code that opens editors free of this class; the main window becomes
    // the parent of each one made.
    SetTransactionEditorFactory([](TSchedulingData &data, TSchedulerEvent &event) -> std::unique_ptr<ITransactionEditor> {
        return std::make_unique<TTransactionEditorForm>(data, event, MainForm());
    });
    // Every scheduler of the program opens it, as the bay scheduler page does.
    SetSchedulerEventEditorFactory([](TSchedulerStorage &, TSchedulerEvent &event, QWidget *) {
        // Looked up at the time of opening. Without scheduling data no editor can be made, and the
        // event stays unchanged.
        TSchedulingData *data = SchedulingData();
        if (!data)
            return false;
        // The editor posts the appointment itself; the copy given here stays as it was.
        data->EditAppointment(event);
        return false;
    });
    // The left text is the key the platform looks up, so it must match letter for letter,
    // including the ampersand. That is why some appear twice, with and without it.
    const char *texts[][2] = {
        {"&New Event", "&New Appointment"},
        {"New All Day &Event", "New All Day &Appointment"},
        {"New &Recurring Event", "New &Recurring Appointment"},
        {"&Out of Office", "Off Site"},
        {"Out of office", "Off Site"},
        {"&Busy", "On Site"},
        {"Busy", "On Site"},
    };
    for (const auto &pair : texts)
        SetSchedulerText(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
    const char *labels[] = {"Unknown", "Audio", "Security", "Remote Start", "Navigation", "Satellite Radio",
                            "Mobile Video"};
    QList<TSchedulerLabel> &list = SchedulerLabels();
    // There are seven captions, so longer lists are cut to that length; otherwise the loop below
    // would read past the end of the array. A shorter list is simply filled as far as it goes.
    while (list.size() > 7)
        list.removeLast();
    for (int i = 0; i < list.size(); ++i)
        list[i].Caption = QString::fromLatin1(labels[i]);
    // Makes a menu handler from a launcher method. The scheduling data is fetched when the action
    // runs, so registering does not need it, and an action run without it does nothing.
    const auto launch = [](void (TSchedulingData::*launcher)()) {
        return [launcher](TMainForm *) {
            if (TSchedulingData *data = SchedulingData())
                (data->*launcher)();
        };
    };
    RegisterActionHandler({QStringLiteral("NewEstimateAction"), launch(&TSchedulingData::NewEstimate)});
    RegisterActionHandler({QStringLiteral("NewWorkOrderAction"), launch(&TSchedulingData::NewWorkOrder)});
    RegisterActionHandler({QStringLiteral("NewInvoiceAction"), launch(&TSchedulingData::NewInvoice)});
}

} // namespace korv
