/*
 * Collects search criteria for transactions and hands them to a registered target, which opens the
 * transactions page and fills it. The target is shared by the whole program and may be empty, so
 * its functions are tested before use. A find opens the page first and then sends a snapshot of
 * the controls. The index in the type box ties the parts together: it selects the captions in
 * Relabel and goes into the criteria as the type. Keyboard handling for the number box, the
 * customer field and its drop-down tree runs through one event filter.
 */
#include "fTransactionSelect.h"

#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "dmApplication.h"
#include "fCustomerSelect.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "uDropDownEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace korv {

namespace {

// A function-local static is built on first use, so a target can be registered at any time, before
// or after a frame exists. Until then both functions are empty.
TTransactionSearchTarget &Target()
{
    static TTransactionSearchTarget target;
    return target;
}

// Reads an amount in the user's locale and, if that fails, in the C locale. With a German locale
// "12,5" gives 12.5 at the first attempt. Blank or unreadable text gives nullopt, while "0" gives
// a real 0.0, so zero and "not entered" stay apart.
std::optional<double> Amount(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// An action label: the image sits over the caption's leading blanks.
QToolButton *ActionLabel(QAction *action, int image, const QString &imageName, const QString &name)
{
    // Created without a parent; the constructor adds it to the action panel's layout, which gives
    // it one.
    auto *label = new QToolButton;
    label->setObjectName(name);
    label->setDefaultAction(action);
    label->setToolButtonStyle(Qt::ToolButtonTextOnly);
    label->setAutoRaise(true);
    label->setCursor(Qt::PointingHandCursor);
    auto *picture = new QLabel(label);
    picture->setObjectName(imageName);
    picture->setPixmap(Images16().Pixmap(image));
    // Lets clicks on the image through to the button beneath; otherwise that part of the label
    // would not trigger the action.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The image covers x 4 to 20. The captions set in the constructor and in Relabel start with
    // seven blanks to leave room for it, so both have to keep them.
    picture->setGeometry(4, 3, 16, 16);
    return label;
}

} // namespace

void SetTransactionSearchTarget(TTransactionSearchTarget target)
{
    Target() = std::move(target);
}

// ---- TOptionalDateEdit ----

TOptionalDateEdit::TOptionalDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    // The minimum date doubles as "empty": IsEmpty and Clear both go by it, so a real entry of
    // 1899-12-30 cannot be told from none.
    setMinimumDate(QDate(1899, 12, 30));
    // A single blank, because QDateEdit ignores an empty special text and would show the minimum
    // date itself.
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // Comes after setMinimumDate, since Clear sets whatever the minimum is at that moment.
    Clear();
}

void TOptionalDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete empties the whole date instead of one section, and does not reach QDateEdit; other
    // keys edit as usual.
    if (event->key() == Qt::Key_Delete) {
        Clear();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// ---- TTransactionSelectFrame ----

TTransactionSelectFrame::TTransactionSelectFrame(QWidget *owner)
    : TNavigatorBaseFrame(owner), m_scrollBox(new QScrollArea), m_typeCombo(new QComboBox),
      m_customerEdit(new TDropDownEdit), m_customerSelect(new TCustomerSelectPage(this)),
      m_fromDate(new TOptionalDateEdit), m_toDate(new TOptionalDateEdit), m_refNumberLabel(new QLabel),
      m_refNumberEdit(new QLineEdit), m_fromBalance(new QLineEdit), m_toBalance(new QLineEdit),
      m_header(new GizmoHeader(QStringLiteral("Browse Invoices"))), m_findAction(new QAction(this)),
      m_resetAction(new QAction(this))
{
    setObjectName(QStringLiteral("TransactionSelectFrame"));
    m_typeCombo->setObjectName(QStringLiteral("TransactionTypeCombo"));
    // The order of these entries is a contract: Relabel's tables and the Type in Criteria use the
    // same index.
    m_typeCombo->addItems({QStringLiteral("Any"), QStringLiteral("Estimate"), QStringLiteral("Work Order"),
                           QStringLiteral("Invoice")});
    // Connected after the items are added, so filling the box does not call Relabel. The header
    // and the find action it changes exist already from the initialiser list.
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, [this] { Relabel(); });

    // The picker is only seen as the customer field's drop-down.
    m_customerSelect->resize(450, 200);
    m_customerSelect->move(-1000, -1000);
    m_customerSelect->hide();
    m_customerEdit->setObjectName(QStringLiteral("CustomerPopupEdit"));
    m_customerEdit->SetPopupWidget(m_customerSelect);
    m_customerEdit->SetPopupSize(QSize(300, 250));
    m_customerEdit->installEventFilter(this);
    // Focus moves into the tree when the drop-down opens, so the keys reach the tree's branch of
    // eventFilter.
    connect(m_customerEdit, &TDropDownEdit::Popup, this, [this] { m_customerSelect->CustomerTreeList()->setFocus(); });
    QTreeView *tree = m_customerSelect->CustomerTreeList();
    tree->installEventFilter(this);
    connect(tree, &QTreeView::clicked, this, [this] { TakeSelectedCustomer(); });

    m_fromDate->setObjectName(QStringLiteral("FromDateEdit"));
    m_toDate->setObjectName(QStringLiteral("ToDateEdit"));
    m_refNumberLabel->setObjectName(QStringLiteral("RefNumberLabel"));
    m_refNumberLabel->setText(QStringLiteral("W.O. No.:"));
    m_refNumberEdit->setObjectName(QStringLiteral("RefNumberEdit"));
    m_refNumberEdit->installEventFilter(this);
    for (QLineEdit *edit : {m_fromBalance, m_toBalance}) {
        auto *validator = new QDoubleValidator(edit);
        validator->setDecimals(4);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignRight);
    }
    m_fromBalance->setObjectName(QStringLiteral("FromBalanceEdit"));
    m_toBalance->setObjectName(QStringLiteral("ToBalanceEdit"));

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    auto *typeRow = new QFormLayout;
    typeRow->addRow(QStringLiteral("Transaction Type:"), m_typeCombo);
    bodyLayout->addLayout(typeRow);
    auto *criteria = new QGroupBox(QStringLiteral("Criteria"));
    auto *form = new QFormLayout(criteria);
    form->addRow(QStringLiteral("Customer:"), m_customerEdit);
    const auto range = [](QWidget *from, QWidget *to) {
        auto *row = new QHBoxLayout;
        row->addWidget(from, 1);
        row->addWidget(new QLabel(QStringLiteral("To:")));
        row->addWidget(to, 1);
        return row;
    };
    form->addRow(QStringLiteral("Date:"), range(m_fromDate, m_toDate));
    form->addRow(m_refNumberLabel, m_refNumberEdit);
    form->addRow(QStringLiteral("Amount:"), range(m_fromBalance, m_toBalance));
    bodyLayout->addWidget(criteria);
    bodyLayout->addStretch(1);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setWidget(body);
    m_scrollBox->setWidgetResizable(true);
    m_scrollBox->setFrameShape(QFrame::NoFrame);

    m_findAction->setObjectName(QStringLiteral("FindAction"));
    m_findAction->setText(QStringLiteral("       Find Invoices"));
    connect(m_findAction, &QAction::triggered, this, &TTransactionSelectFrame::FindActionExecute);
    m_resetAction->setObjectName(QStringLiteral("ResetAction"));
    m_resetAction->setText(QStringLiteral("       Reset Search"));
    connect(m_resetAction, &QAction::triggered, this, &TTransactionSelectFrame::ResetActionExecute);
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
    layout->addWidget(m_scrollBox, 1);
    layout->addWidget(actionPanel);

    // Has to follow the creation of the two action labels, which have no initial value and are
    // recoloured in there.
    UpdateAppearance();
    // Reset comes before the defaults below, because it clears the dates and sets the type to
    // "Any".
    ResetActionExecute();
    m_typeCombo->setCurrentText(QStringLiteral("Work Order"));
    // The time is read once so both dates belong to the same moment. A frame created on the 15th
    // searches from the 8th to the 15th.
    const QDateTime now = QDateTime::currentDateTime();
    m_fromDate->setDate(now.addDays(-7).date());
    m_toDate->setDate(now.date());
}

// Stores the type as its text, which ApplySettings reads back. The combo box is still alive here,
// as child widgets are deleted later, by the QWidget destructor.
TTransactionSelectFrame::~TTransactionSelectFrame()
{
    if (TkxApplicationContext *context = ApplicationContext())
        SelectTransactionTypeSetting.Set(*context->GetSettings(), m_typeCombo->currentText());
}

void TTransactionSelectFrame::GroupActivated()
{
    TNavigatorBaseFrame::GroupActivated();
    if (Target().OpenPage)
        Target().OpenPage();
    if (m_firstActivation) {
        // Cleared before the search starts, so an activation that arrives during it does not start
        // a second one.
        m_firstActivation = false;
        FindActionExecute();
    }
}

void TTransactionSelectFrame::ApplySettings()
{
    TNavigatorBaseFrame::ApplySettings();
    // For a box that cannot be typed in, setCurrentText selects the matching entry; a stored text
    // that matches none leaves the selection as it is.
    if (TkxApplicationContext *context = ApplicationContext())
        m_typeCombo->setCurrentText(SelectTransactionTypeSetting.Get(*context->GetSettings()));
}

void TTransactionSelectFrame::UpdateAppearance()
{
    TNavigatorBaseFrame::UpdateAppearance();
    if (!ApplicationData())
        return;
    const QColor accent = ApplicationData()->GetAccentColor();
    for (QToolButton *label : {m_findLabel, m_resetLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::ButtonText, accent);
        palette.setColor(QPalette::WindowText, accent);
        label->setPalette(palette);
    }
}

// Adapts the number label, the header and the find caption to the chosen type. Index 2, for
// example, gives "Work Order #:", "Browse Work Orders" and "Find Work Orders".
void TTransactionSelectFrame::Relabel()
{
    static const char *const numbers[] = {"Reference #:", "Estimate #:", "Work Order #:", "Invoice #:"};
    static const char *const plurals[] = {"Transactions", "Estimates", "Work Orders", "Invoices"};
    const int index = m_typeCombo->currentIndex();
    // No selection (-1) or an index outside the tables falls back to entry 0, the general wording.
    const int i = index >= 1 && index <= 3 ? index : 0;
    m_refNumberLabel->setText(QLatin1StringView(numbers[i]));
    const QString plural = QLatin1StringView(plurals[i]);
    m_header->SetCaption(QStringLiteral("Browse ") + plural);
    m_findAction->setText(QStringLiteral("       Find ") + plural);
}

void TTransactionSelectFrame::ResetActionExecute()
{
    m_typeCombo->setCurrentIndex(0);
    m_customerEdit->clear();
    m_customerEdit->SetEditModified(false);
    m_fromDate->Clear();
    m_toDate->Clear();
    m_refNumberEdit->clear();
    m_fromBalance->clear();
    m_toBalance->clear();
    // Called directly because setCurrentIndex(0) sends no signal when 0 is already current, as in
    // the constructor, where the label still has its initial text.
    Relabel();
}

TTransactionSearchCriteria TTransactionSelectFrame::Criteria() const
{
    TTransactionSearchCriteria criteria;
    criteria.Type = m_typeCombo->currentIndex();
    criteria.CustomerName = m_customerEdit->text();
    // An empty date is sent as 0, not as the minimum date that stands for it in the control.
    criteria.FromDate = m_fromDate->IsEmpty() ? 0 : ToDate(m_fromDate->date());
    criteria.ToDate = m_toDate->IsEmpty() ? 0 : ToDate(m_toDate->date());
    criteria.RefNumber = m_refNumberEdit->text();
    criteria.FromAmount = Amount(m_fromBalance);
    criteria.ToAmount = Amount(m_toBalance);
    return criteria;
}

// Opens the page, then fills it from the criteria. Target() is read again after OpenPage, so a
// target registered while the page opens is the one used. The busy cursor and the disabled window
// last until the function returns.
void TTransactionSelectFrame::FindActionExecute()
{
    if (Target().OpenPage)
        Target().OpenPage();
    BusyCursorScope busy;
    TActiveWindowDisabled disabled;
    if (Target().PopulateFromSearchCriteria)
        Target().PopulateFromSearchCriteria(Criteria());
}

void TTransactionSelectFrame::TakeSelectedCustomer()
{
    // With no current row there is nothing to take, and the field keeps its text.
    if (!m_customerSelect->CustomerTreeList()->currentIndex().isValid())
        return;
    m_customerEdit->TakeChoice(m_customerSelect->GetSelectedFullName());
}

bool TTransactionSelectFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if (press || release) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_refNumberEdit && enter) {
            // Enter starts Find once, on its release.
            if (release && !key->isAutoRepeat())
                FindActionExecute();
            // The press is swallowed as well. Holding Enter repeats press and release, but the
            // repeats are marked as such, so one Find starts when the key is let go.
            return true;
        }
        // Moves the list to the typed letter but does not return, so the character still goes into
        // the field.
        if (watched == m_customerEdit && press && !key->text().isEmpty() && key->text().at(0).isPrint())
            m_customerSelect->ShowNameLetter(key->text());
        if (watched == m_customerSelect->CustomerTreeList() && (enter || key->key() == Qt::Key_Escape)) {
            // Acts on the release and swallows the press. Closing on the press would let the
            // release go to whichever widget has the focus next.
            if (release) {
                if (key->key() == Qt::Key_Escape)
                    m_customerEdit->HidePopup();
                else
                    TakeSelectedCustomer();
            }
            return true;
        }
    }
    return TNavigatorBaseFrame::eventFilter(watched, event);
}

} // namespace korv
