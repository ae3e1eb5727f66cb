/*
 * Builds the search panel of a navigation group and turns its fields into a search that the
 * results page runs. The base frame holds the fields, the Find and Reset actions and the search at
 * first activation; the derived frame adds the transaction type, gathers the criteria and hands
 * them over. Panel and page meet in one process-wide pair of callbacks, so the panel needs no
 * knowledge of the page's class. Find works in a fixed order: take the typed dates, open the page,
 * read the criteria, fill the page, and last report a customer name that matched nobody.
 */
#include "fTransactionSelect.h"

#include "uApplicationServices.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "fCustomerSelect.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "uCustomerDropDown.h"
#include "uDropDownEdit.h"
#include "uImageEx.h"
#include "uQBCustomers.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korv {

namespace {

// Built at first use, so registration does not depend on the order of static initialization. Both
// callbacks start empty, which is why they are tested before each call.
TTransactionSearchTarget &Target()
{
    static TTransactionSearchTarget target;
    return target;
}

// An action label: the image sits over the caption's leading blanks.
QToolButton *ActionLabel(QAction *action, int image, const QString &imageName, const QString &name)
{
    auto *label = new QToolButton;
    label->setObjectName(name);
    // A button shows an action's icon text, which drops the leading blanks
    // the image sits over: the caption keeps them.
    const auto keepBlanks = [action] {
        // Setting the icon text emits changed, which runs this lambda again; the comparison ends
        // that loop once both texts agree.
        if (action->iconText() != action->text())
            action->setIconText(action->text());
    };
    // Once for the text the action already has; later captions, such as those Relabel sets, arrive
    // through the changed signal.
    keepBlanks();
    QObject::connect(action, &QAction::changed, label, keepBlanks);
    label->setDefaultAction(action);
    label->setToolButtonStyle(Qt::ToolButtonTextOnly);
    label->setAutoRaise(true);
    label->setCursor(Qt::PointingHandCursor);
    // Drawn from the image list at every paint: it follows the icons of the
    // look in use.
    auto *picture = new TImageEx(label);
    picture->setObjectName(imageName);
    picture->SetImages(&Images16());
    picture->SetImageIndex(image);
    picture->SetTransparent(true);
    // Clicks on the picture go through to the button below it; otherwise the image would be a dead
    // spot in the label.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setGeometry(4, 3, 16, 16);
    return label;
}

} // namespace

// Replaces both callbacks together; a later registration displaces the earlier one.
void SetTransactionSearchTarget(TTransactionSearchTarget target)
{
    Target() = std::move(target);
}

// ---- TOptionalDateEdit ----

TOptionalDateEdit::TOptionalDateEdit(QWidget *parent) : TTypedDateEdit(parent)
{
    // Must come before calendarWidget() is used below: without the popup there is no calendar to
    // filter.
    setCalendarPopup(true);
    // The minimum date doubles as the empty value: Clear sets it and IsEmpty compares with it, so
    // this day cannot be entered as a real date.
    setMinimumDate(QDate(1899, 12, 30));
    // Shown in place of the minimum date. It is a blank because an empty string would switch the
    // special text off and show the 1899 date.
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    Clear();
    calendarWidget()->installEventFilter(this);
}

void TOptionalDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete empties the whole field instead of removing one character, and the key goes no
    // further.
    if (event->key() == Qt::Key_Delete) {
        Clear();
        return;
    }
    TTypedDateEdit::keyPressEvent(event);
}

// The empty date is the minimum, a day of 1899: the calendar shows today's month instead.
bool TOptionalDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Only the month on view moves; no day is selected, so the field stays empty until the user
    // picks one.
    if (watched == calendarWidget() && event->type() == QEvent::Show && IsEmpty())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    return TTypedDateEdit::eventFilter(watched, event);
}

// ---- TSearchCriteriaFrame ----

TSearchCriteriaFrame::TSearchCriteriaFrame(QWidget *owner, const QString &caption, const QString &findText,
                                           bool openAtTextLetter)
    : TNavigatorBaseFrame(owner), m_customerEdit(new TDropDownEdit), m_customerSelect(new TCustomerSelectPage(this)),
      m_fromDate(new TOptionalDateEdit), m_toDate(new TOptionalDateEdit),
      m_refNumberLabel(new QLabel(QStringLiteral("Reference #:"))), m_refNumberEdit(new QLineEdit),
      m_fromBalance(new QLineEdit), m_toBalance(new QLineEdit), m_bodyLayout(new QVBoxLayout),
      m_header(new GizmoHeader(caption)), m_findAction(new QAction(this)), m_resetAction(new QAction(this))
{
    m_customerEdit->setObjectName(QStringLiteral("CustomerPopupEdit"));
    new TCustomerDropDown(m_customerEdit, m_customerSelect, openAtTextLetter);
    m_fromDate->setObjectName(QStringLiteral("FromDateEdit"));
    m_toDate->setObjectName(QStringLiteral("ToDateEdit"));
    m_refNumberLabel->setObjectName(QStringLiteral("RefNumberLabel"));
    m_refNumberEdit->setObjectName(QStringLiteral("RefNumberEdit"));
    // Lets eventFilter see Enter in this field before the field handles it.
    m_refNumberEdit->installEventFilter(this);
    for (QLineEdit *edit : {m_fromBalance, m_toBalance}) {
        auto *validator = new QDoubleValidator(edit);
        // The validator still lets unfinished input stand, such as a lone minus sign, so AmountOf
        // checks the conversion itself.
        validator->setDecimals(4);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignRight);
    }
    m_fromBalance->setObjectName(QStringLiteral("FromBalanceEdit"));
    m_toBalance->setObjectName(QStringLiteral("ToBalanceEdit"));

    auto *criteria = new QGroupBox(QStringLiteral("Criteria"));
    auto *form = new QFormLayout(criteria);
    // The navigation pane is narrow: each bound of a range on its own row,
    // and a field below its label where the row is still too wide.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(QStringLiteral("Customer:"), m_customerEdit);
    form->addRow(QStringLiteral("Date:"), m_fromDate);
    form->addRow(QStringLiteral("To:"), m_toDate);
    form->addRow(m_refNumberLabel, m_refNumberEdit);
    form->addRow(QStringLiteral("Amount:"), m_fromBalance);
    form->addRow(QStringLiteral("To:"), m_toBalance);
    auto *body = new QWidget;
    body->setLayout(m_bodyLayout);
    m_bodyLayout->addWidget(criteria);
    // The stretch keeps the criteria at the top when the pane is taller than they are.
    m_bodyLayout->addStretch(1);
    auto *scrollBox = new QScrollArea;
    scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    scrollBox->setWidget(body);
    scrollBox->setWidgetResizable(true);
    scrollBox->setFrameShape(QFrame::NoFrame);

    m_findAction->setObjectName(QStringLiteral("FindAction"));
    m_findAction->setText(findText);
    // The virtual call happens when the action fires, long after construction, so the derived
    // frame's Find runs.
    connect(m_findAction, &QAction::triggered, this, [this] { FindActionExecute(); });
    m_resetAction->setObjectName(QStringLiteral("ResetAction"));
    m_resetAction->setText(QStringLiteral("       Reset Search"));
    connect(m_resetAction, &QAction::triggered, this, [this] { ResetActionExecute(); });
    auto *actionPanel = new QWidget;
    actionPanel->setObjectName(QStringLiteral("ActionPanel"));
    auto *actionLayout = new QVBoxLayout(actionPanel);
    actionLayout->setContentsMargins(0, 0, 0, 4);
    actionLayout->setSpacing(2);
    m_header->setObjectName(QStringLiteral("HeaderGizmo"));
    m_findLabel = ActionLabel(m_findAction, 21, QStringLiteral("FindImage"), QStringLiteral("FindLabel"));
    m_resetLabel = ActionLabel(m_resetAction, 12, QStringLiteral("ResetImage"), QStringLiteral("ResetLabel"));
    actionLayout->addWidget(m_header);
    actionLayout->addWidget(m_findLabel, 0, Qt::AlignLeft);
    actionLayout->addWidget(m_resetLabel, 0, Qt::AlignLeft);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the criteria scroll; Find and Reset sit below the scroll area and stay in sight in a
    // low window.
    layout->addWidget(scrollBox, 1);
    layout->addWidget(actionPanel);

    // Needs both action labels, so it comes after they are made. The two qualified calls stay
    // within this class: the derived parts, such as the type box, do not exist yet.
    TSearchCriteriaFrame::UpdateAppearance();
    TSearchCriteriaFrame::ResetActionExecute();
    const QDate today = QDate::currentDate();
    // Set after the reset, which would blank them again. Opened on the 15th, the span runs from
    // the 8th to the 15th.
    m_fromDate->setDate(today.addDays(-7));
    m_toDate->setDate(today);
}

void TSearchCriteriaFrame::GroupActivated()
{
    TNavigatorBaseFrame::GroupActivated();
    OpenResultsPage();
    if (m_firstActivation) {
        // Cleared before the search, so a search that fails or is refused for a bad date is not
        // started again by the next activation.
        m_firstActivation = false;
        FindActionExecute();
    }
}

void TSearchCriteriaFrame::UpdateAppearance()
{
    TNavigatorBaseFrame::UpdateAppearance();
    // Without the services there is no accent colour to ask for, and the labels keep the palette
    // they have.
    if (!ApplicationServices())
        return;
    const QColor accent = ApplicationServices()->GetAccentColor();
    for (QToolButton *label : {m_findLabel, m_resetLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::ButtonText, accent);
        palette.setColor(QPalette::WindowText, accent);
        label->setPalette(palette);
    }
}

void TSearchCriteriaFrame::ResetActionExecute()
{
    m_customerEdit->clear();
    // Comes after the clear, so the field ends up unmodified whatever clearing did to that mark.
    m_customerEdit->SetEditModified(false);
    m_fromDate->Clear();
    m_toDate->Clear();
    m_refNumberEdit->clear();
    m_fromBalance->clear();
    m_toBalance->clear();
}

std::optional<double> TSearchCriteriaFrame::AmountOf(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The user's locale goes first, since one text can be valid in both. In a German locale 1.234
    // is therefore 1234, while 1.5 misplaces the thousands separator, fails here and is read as
    // 1.5 by the C locale.
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> TSearchCriteriaFrame::SearchedCustomerName() const
{
    const QString typed = m_customerEdit->text().trimmed();
    // An optional holding an empty string, not nullopt: Criteria would take nullopt for an unknown
    // customer.
    if (typed.isEmpty())
        return QString();
    if (const TQBCustomer *customer = m_customerSelect->SelectCustomerNamed(typed))
        return customer->FullName;
    return std::nullopt;
}

void TSearchCriteriaFrame::SayNoCustomerNamed()
{
    ShowMessageBox(MessageKind::Warning, NoCustomerNamedText(m_customerEdit->text().trimmed()), this);
}

bool TSearchCriteriaFrame::TakeTypedDates()
{
    // The second date is not looked at once the first is refused, so the user gets one message at
    // a time.
    return m_fromDate->TakeTypedDate() && m_toDate->TakeTypedDate();
}

bool TSearchCriteriaFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if (watched == m_refNumberEdit && (press || release)) {
        // The cast is valid because press and release events are the only ones that reach it.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter starts Find once, on its release.
            if (release && !key->isAutoRepeat())
                FindActionExecute();
            return true;
        }
    }
    return TNavigatorBaseFrame::eventFilter(watched, event);
}

// ---- TTransactionSelectFrame ----

TTransactionSelectFrame::TTransactionSelectFrame(QWidget *owner)
    : TSearchCriteriaFrame(owner, QStringLiteral("Browse Invoices"), QStringLiteral("       Find Invoices"), false),
      m_typeCombo(new QComboBox)
{
    setObjectName(QStringLiteral("TransactionSelectFrame"));
    m_typeCombo->setObjectName(QStringLiteral("TransactionTypeCombo"));
    // The order is a contract: the index goes into the criteria as the type (0 any, 1 estimate, 2
    // work order, 3 invoice) and picks the captions in Relabel.
    m_typeCombo->addItems({QStringLiteral("Any"), QStringLiteral("Estimate"), QStringLiteral("Work Order"),
                           QStringLiteral("Invoice")});
    // Connected after the items are added, so filling the box, which selects its first entry, does
    // not relabel yet.
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, [this] { Relabel(); });
    auto *typeRow = new QFormLayout;
    typeRow->setRowWrapPolicy(QFormLayout::WrapLongRows);
    typeRow->addRow(QStringLiteral("Transaction Type:"), m_typeCombo);
    BodyLayout()->insertLayout(0, typeRow);
    // Moves the index from 0 to 2 and so runs Relabel, which replaces the invoice captions given
    // to the base class. ApplySettings later puts the stored type in its place.
    m_typeCombo->setCurrentText(QStringLiteral("Work Order"));
}

// The type box is a child widget and still exists here; the base class destructors delete it
// afterwards. The type is stored by its text, which ApplySettings looks up again.
TTransactionSelectFrame::~TTransactionSelectFrame()
{
    if (TkxApplicationContext *context = ApplicationContext())
        SelectTransactionTypeSetting.Set(*context->GetSettings(), m_typeCombo->currentText());
}

void TTransactionSelectFrame::OpenResultsPage()
{
    if (Target().OpenPage)
        Target().OpenPage();
}

void TTransactionSelectFrame::ApplySettings()
{
    TSearchCriteriaFrame::ApplySettings();
    // The box is not editable, so a stored text that matches no entry leaves the selection as it
    // is.
    if (TkxApplicationContext *context = ApplicationContext())
        m_typeCombo->setCurrentText(SelectTransactionTypeSetting.Get(*context->GetSettings()));
}

void TTransactionSelectFrame::Relabel()
{
    static const char *const numbers[] = {"Reference #:", "Estimate #:", "Work Order #:", "Invoice #:"};
    static const char *const plurals[] = {"Transactions", "Estimates", "Work Orders", "Invoices"};
    const int index = m_typeCombo->currentIndex();
    // Also covers the index -1 of a box with no selection, which would read before the arrays.
    // Index 2 gives "Work Order #:", "Browse Work Orders" and "Find Work Orders".
    const int i = index >= 1 && index <= 3 ? index : 0;
    RefNumberLabel()->setText(QLatin1StringView(numbers[i]));
    const QString plural = QLatin1StringView(plurals[i]);
    HeaderGizmo()->SetCaption(QStringLiteral("Browse ") + plural);
    FindAction()->setText(QStringLiteral("       Find ") + plural);
}

void TTransactionSelectFrame::ResetActionExecute()
{
    m_typeCombo->setCurrentIndex(0);
    TSearchCriteriaFrame::ResetActionExecute();
    // The box signals only a real change of index; this call sets the captions also when it
    // already stood at the first entry.
    Relabel();
}

TTransactionSearchCriteria TTransactionSelectFrame::Criteria() const
{
    TTransactionSearchCriteria criteria;
    criteria.Type = m_typeCombo->currentIndex();
    const std::optional<QString> customer = SearchedCustomerName();
    // For an unknown customer the typed text goes along as it is, and the flag on the next line
    // marks it as nobody's name.
    criteria.CustomerName = customer.value_or(CustomerPopupEdit()->text().trimmed());
    criteria.CustomerUnknown = !customer;
    // An empty edit holds its minimum date inside; it must go out as 0 and not as that day of
    // 1899.
    criteria.FromDate = FromDateEdit()->IsEmpty() ? 0 : ToDate(FromDateEdit()->date());
    criteria.ToDate = ToDateEdit()->IsEmpty() ? 0 : ToDate(ToDateEdit()->date());
    criteria.RefNumber = RefNumberEdit()->text();
    criteria.FromAmount = AmountOf(FromBalanceEdit());
    criteria.ToAmount = AmountOf(ToBalanceEdit());
    return criteria;
}

void TTransactionSelectFrame::FindActionExecute()
{
    // Comes first because Criteria reads the dates the edits hold, not text still being typed. A
    // refused date leaves the results page untouched.
    if (!TakeTypedDates())
        return;
    // The page has to exist before it is filled: the registered fill callback looks for an open
    // page and does nothing without one.
    OpenResultsPage();
    const TTransactionSearchCriteria criteria = Criteria();
    {
        // The inner block ends the busy cursor and enables the window again before the message
        // below is shown.
        BusyCursorScope busy;
        TActiveWindowDisabled disabled;
        if (Target().PopulateFromSearchCriteria)
            Target().PopulateFromSearchCriteria(criteria);
    }
    if (criteria.CustomerUnknown)
        SayNoCustomerNamed();
}

} // namespace korv
