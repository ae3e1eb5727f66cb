/*
 * Collects search criteria for payments and has the payments page fill itself from them. Find
 * opens or fetches the page, turns the controls into a criteria object and passes it on; the frame
 * itself keeps no results. A search starts from the Find action, from Enter in the reference
 * number field, or by itself the first time the group is activated. The page comes from a provider
 * shared by all frames if one is set, and otherwise from the main window.
 */
#include "fPaymentSelect.h"

#include "dmApplication.h"
#include "fCustomerSelect.h"
#include "fMain.h"
#include "fPayments.h"
#include "fTransactionSelect.h"
#include "qelMiscFuncs.h"
#include "uCustomerDropDown.h"
#include "uDropDownEdit.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"

#include <QAction>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace korv {

namespace {

// Created on first use and shared by the whole process, so it can be set before a frame exists.
TPaymentSelectFrame::TPageProvider &PageProvider()
{
    static TPaymentSelectFrame::TPageProvider provider;
    return provider;
}

// An installed provider wins even if it returns null; the main window is asked only when none is
// set. Without either the result is null, which FindActionExecute must handle.
TPaymentsPage *OpenPaymentsPage()
{
    if (PageProvider())
        return PageProvider()();
    TMainForm *form = MainForm();
    return form ? form->OpenPage<TPaymentsPage>() : nullptr;
}

// Reads an amount in the user's locale first and then in the C locale, so a decimal point can
// still be read where the locale writes a comma. Empty or unreadable text gives no value, which
// differs from an amount of zero.
std::optional<Currency> Amount(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    // The amount is held as a whole number of ten-thousandths: 12.5 becomes 125000. Rounding, not
    // cutting, keeps a product that falls just under a whole number from losing a unit.
    return ok ? std::optional<Currency>(Currency(std::llround(value * 10000))) : std::nullopt;
}

QToolButton *ActionLabel(QAction *action, int image, const QString &name)
{
    // Made without a parent; the caller must add it to a layout, which gives it one.
    auto *label = new QToolButton;
    label->setObjectName(name);
    label->setDefaultAction(action);
    label->setToolButtonStyle(Qt::ToolButtonTextOnly);
    label->setAutoRaise(true);
    label->setCursor(Qt::PointingHandCursor);
    // The image sits over the caption's leading blanks.
    auto *picture = new QLabel(label);
    picture->setPixmap(Images16().Pixmap(image));
    // Lets clicks on the image through to the button beneath, which would otherwise not react
    // there.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setGeometry(4, 3, 16, 16);
    return label;
}

} // namespace

// Applies to frames that already exist too, since the provider is looked up at each use. An empty
// function brings back the main window's page.
void TPaymentSelectFrame::SetPageProvider(TPageProvider provider)
{
    PageProvider() = std::move(provider);
}

TPaymentSelectFrame::TPaymentSelectFrame(QWidget *owner)
    : TNavigatorBaseFrame(owner), m_customerEdit(new TDropDownEdit), m_customerSelect(new TCustomerSelectPage(this)),
      m_fromDate(new TOptionalDateEdit), m_toDate(new TOptionalDateEdit), m_refNumberEdit(new QLineEdit),
      m_fromBalance(new QLineEdit), m_toBalance(new QLineEdit),
      m_header(new GizmoHeader(QStringLiteral("Browse Payments"))), m_findAction(new QAction(this)),
      m_resetAction(new QAction(this))
{
    setObjectName(QStringLiteral("PaymentSelectFrame"));
    m_customerEdit->setObjectName(QStringLiteral("CustomerPopupEdit"));
    new TCustomerDropDown(m_customerEdit, m_customerSelect);
    m_fromDate->setObjectName(QStringLiteral("FromDateEdit"));
    m_toDate->setObjectName(QStringLiteral("ToDateEdit"));
    m_refNumberEdit->setObjectName(QStringLiteral("RefNumberEdit"));
    // Enter in this field starts the search through eventFilter.
    m_refNumberEdit->installEventFilter(this);
    for (QLineEdit *edit : {m_fromBalance, m_toBalance}) {
        auto *validator = new QDoubleValidator(edit);
        // Four decimals match the ten-thousandths in which Amount stores its value.
        validator->setDecimals(4);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignRight);
    }
    m_fromBalance->setObjectName(QStringLiteral("FromBalanceEdit"));
    m_toBalance->setObjectName(QStringLiteral("ToBalanceEdit"));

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
    form->addRow(QStringLiteral("Reference #:"), m_refNumberEdit);
    form->addRow(QStringLiteral("Amount:"), range(m_fromBalance, m_toBalance));
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(criteria);
    bodyLayout->addStretch(1);
    auto *scrollBox = new QScrollArea;
    scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    scrollBox->setWidget(body);
    scrollBox->setWidgetResizable(true);
    scrollBox->setFrameShape(QFrame::NoFrame);

    m_findAction->setObjectName(QStringLiteral("FindAction"));
    // The leading blanks leave room for the image that ActionLabel lays over the caption.
    m_findAction->setText(QStringLiteral("       Find Payments"));
    connect(m_findAction, &QAction::triggered, this, &TPaymentSelectFrame::FindActionExecute);
    m_resetAction->setObjectName(QStringLiteral("ResetAction"));
    m_resetAction->setText(QStringLiteral("       Reset Search"));
    connect(m_resetAction, &QAction::triggered, this, &TPaymentSelectFrame::ResetActionExecute);
    auto *actionPanel = new QWidget;
    actionPanel->setObjectName(QStringLiteral("ActionPanel"));
    auto *actionLayout = new QVBoxLayout(actionPanel);
    actionLayout->setContentsMargins(0, 0, 0, 4);
    actionLayout->setSpacing(2);
    m_header->setObjectName(QStringLiteral("HeaderGizmo"));
    m_findLabel = ActionLabel(m_findAction, 21, QStringLiteral("FindLabel"));
    m_resetLabel = ActionLabel(m_resetAction, 12, QStringLiteral("ResetLabel"));
    actionLayout->addWidget(m_header);
    actionLayout->addWidget(m_findLabel, 0, Qt::AlignLeft);
    actionLayout->addWidget(m_resetLabel, 0, Qt::AlignLeft);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollBox, 1);
    layout->addWidget(actionPanel);

    // Must come after the two labels are created, because it sets their palettes and those
    // pointers have no value until then.
    UpdateAppearance();
    // The fields are emptied first and the dates set afterwards, as the reset clears dates as
    // well. A frame opened on 15 March thus starts with 8 to 15 March, while the Reset action
    // later leaves both dates empty.
    ResetActionExecute();
    const QDate today = QDate::currentDate();
    m_fromDate->setDate(today.addDays(-7));
    m_toDate->setDate(today);
}

void TPaymentSelectFrame::GroupActivated()
{
    TNavigatorBaseFrame::GroupActivated();
    // The page is brought up on every activation, but the search runs only on the first, so coming
    // back does not replace the results.
    OpenPaymentsPage();
    if (m_firstActivation) {
        // Cleared before the search, so an activation during it does not start another.
        m_firstActivation = false;
        FindActionExecute();
    }
}

void TPaymentSelectFrame::UpdateAppearance()
{
    TNavigatorBaseFrame::UpdateAppearance();
    // Without application data there is no accent colour to ask for, and the labels keep their
    // palette.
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

// Fields left empty stay unset for dates and amounts, while the two texts are passed as they
// stand, empty or not.
TPaymentSearchCriteria TPaymentSelectFrame::Criteria() const
{
    TPaymentSearchCriteria criteria;
    criteria.CustomerName = m_customerEdit->text();
    criteria.RefNumber = m_refNumberEdit->text();
    if (!m_fromDate->IsEmpty())
        criteria.FromDate = m_fromDate->date();
    if (!m_toDate->IsEmpty())
        criteria.ToDate = m_toDate->date();
    criteria.FromAmount = Amount(m_fromBalance);
    criteria.ToAmount = Amount(m_toBalance);
    return criteria;
}

void TPaymentSelectFrame::FindActionExecute()
{
    TPaymentsPage *page = OpenPaymentsPage();
    if (!page)
        return;
    {
        // The inner block ends both guards before the grid takes the focus, and it ends them also
        // if the search throws.
        BusyCursorScope busy;
        TActiveWindowDisabled disabled;
        page->PopulateFromSearchCriteria(Criteria());
    }
    page->PaymentGrid()->setFocus();
}

void TPaymentSelectFrame::ResetActionExecute()
{
    m_customerEdit->clear();
    // Done after the clear, so that clearing cannot leave the field marked as modified.
    m_customerEdit->SetEditModified(false);
    m_fromDate->Clear();
    m_toDate->Clear();
    m_refNumberEdit->clear();
    m_fromBalance->clear();
    m_toBalance->clear();
}

bool TPaymentSelectFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Both halves of an Enter keystroke in the reference number field are swallowed, so no other
    // handler acts on them, and the search starts on release. Holding the key can send repeated
    // releases, which are skipped, so one long press searches once.
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if (press || release) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_refNumberEdit && enter) {
            if (release && !key->isAutoRepeat())
                FindActionExecute();
            return true;
        }
    }
    return TNavigatorBaseFrame::eventFilter(watched, event);
}

} // namespace korv
