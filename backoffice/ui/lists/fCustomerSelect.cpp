/*
 * Shows customers in a tree one letter at a time, and lets the user select, create and edit them.
 * A letter button or a name leads to ShowBucket, which loads that letter into the customer cache,
 * notes its caption and recycle count, and refills the tree from the cached bucket. The rows hold
 * text only, so a selected row is traced back to its customer by looking up its id column in the
 * cache. An id chosen while the tree is empty waits in m_pendingId for the next fill. Messages
 * about added or changed customers, received once a first fill has registered the page, patch
 * single rows without a refill.
 */
#include "fCustomerSelect.h"
#include "ui_fCustomerSelect.h"

#include "widgets/ImageManifest.h"
#include "dmScheduling.h"
#include "fCreateCustomer.h"
#include "ibqComponents.h"
#include "kxApplicationContext.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uCustomerEditor.h"
#include "uListNames.h"
#include "uQBCustomers.h"
#include "uColumnTable.h"
#include "uQBMoney.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace korv {

namespace {

// The values index BandCaptions and are stored as the Band of each entry in Columns, so a new band
// needs its caption at the same position.
enum TBand { CustomerBand, ContactBand, ShippingBand, BillingBand, CardAddressBand, CardBand };
const QStringList BandCaptions{QStringLiteral("Customer Information"), QStringLiteral("Contact Information"),
                               QStringLiteral("Shipping Address"),     QStringLiteral("Billing Address"),
                               QStringLiteral("Credit Card Address"),  QStringLiteral("Credit Card Information")};
// Bands whose columns are all hidden.
const QList<int> HiddenBands{ShippingBand, CardAddressBand, CardBand};

// Money as the tree shows it: two decimals with thousands separators.
QString Money(qint64 cents)
{
    static const QLocale english(QLocale::English);
    // The fixed English locale keeps the separators the same whatever the user's settings: 123456
    // cents gives "1,234.56".
    return english.toString(double(cents) / 100, 'f', 2);
}

// Zero or less gives empty text, so an expiry that is not set leaves its cell blank instead of
// showing "0".
QString PositiveNumber(int number)
{
    return number > 0 ? QString::number(number) : QString();
}

// Lines count from 0, and one past the end comes back empty because value() tolerates a bad index.
// "12 Main St\nSuite 4" gives "12 Main St" for 0, "Suite 4" for 1 and nothing for 2. Trimming also
// drops a carriage return left before the break.
QString CardAddressLine(const TQBCustomer &customer, int line)
{
    if (customer.CreditCardAddress.isEmpty())
        return QString();
    return customer.CreditCardAddress.split(u'\n').value(line).trimmed();
}

// The tree's columns. The credit card's city, state and country have no
// value of their own: the card's address is two lines and a postal code.
using C = TListColumn<TQBCustomer>;
using P = TCustomerSelectPage;
using R = const TQBCustomer &;
// Each entry gives the column id, the heading, the function that makes the cell's text, whether
// the column is shown, and its band. A null function marks a column that FillNode leaves blank.
// The position in the table matters as much as the id: headings and bands are handed over by
// position, and the loops over columns index the table with the column number.
constexpr C Columns[] = {
    {P::CustomerIdColumn, "Customer Id", [](R c) -> QVariant { return c.ListID; }, false, CustomerBand},
    {P::CustomerNameColumn, "Customer Name", [](R c) -> QVariant { return c.Name; }, true, CustomerBand},
    {P::AccountNumberColumn, "Account Number", [](R c) -> QVariant { return c.AccountNumber; }, false, CustomerBand},
    C{P::BalanceColumn, "Balance",
     [](R c) -> QVariant { return Money(c.Balance); }, true, CustomerBand}.Aligned(Qt::AlignRight | Qt::AlignVCenter),
    {P::CompanyNameColumn, "Company Name", [](R c) -> QVariant { return c.CompanyName; }, false, CustomerBand},
    {P::CustomerTypeIdColumn, "Customer Type Id",
     [](R c) -> QVariant { return c.CustomerTypeListID; }, false, CustomerBand},
    {P::CustomerTypeNameColumn, "Customer Type",
     [](R c) -> QVariant { return c.CustomerTypeFullName; }, false, CustomerBand},
    // One line in the tree, whatever breaks the notes hold.
    {P::NotesColumn, "Notes", [](R c) -> QVariant { return c.Notes.simplified(); }, false, CustomerBand},
    {P::ParentIdColumn, "Parent Id", [](R c) -> QVariant { return c.ParentListID; }, false, CustomerBand},
    {P::ParentNameColumn, "Parent Name", [](R c) -> QVariant { return c.ParentFullName; }, false, CustomerBand},
    {P::ResaleNumberColumn, "Resale Number", [](R c) -> QVariant { return c.ResaleNumber; }, false, CustomerBand},
    {P::SalesRepIdColumn, "Sales Rep Id", [](R c) -> QVariant { return c.SalesRepListID; }, false, CustomerBand},
    {P::SalesRepNameColumn, "Sales Rep Name", [](R c) -> QVariant { return c.SalesRepFullName; }, true, CustomerBand},
    {P::TaxCodeIdColumn, "Tax Code Id", [](R c) -> QVariant { return c.SalesTaxCodeListID; }, false, CustomerBand},
    {P::TaxCodeNameColumn, "Tax Code", [](R c) -> QVariant { return c.SalesTaxCodeFullName; }, true, CustomerBand},
    {P::TaxItemIdColumn, "Tax Item Id", [](R c) -> QVariant { return c.ItemSalesTaxListID; }, false, CustomerBand},
    {P::TaxItemNameColumn, "Tax Item", [](R c) -> QVariant { return c.ItemSalesTaxFullName; }, true, CustomerBand},
    {P::TermsIdColumn, "Terms Id", [](R c) -> QVariant { return c.TermsListID; }, false, CustomerBand},
    {P::TermsNameColumn, "Terms", [](R c) -> QVariant { return c.TermsFullName; }, true, CustomerBand},
    {P::ActiveColumn, "Active",
     [](R c) -> QVariant { return c.IsActive ? QStringLiteral("True") : QStringLiteral("False"); }, false,
     CustomerBand},
    {P::ContactNameColumn, "Contact Name", [](R c) -> QVariant { return c.Contact; }, false, ContactBand},
    {P::AltContactNameColumn, "Alternate Contact Name",
     [](R c) -> QVariant { return c.AltContact; }, false, ContactBand},
    {P::PhoneColumn, "Phone", [](R c) -> QVariant { return FormatPhoneNumber(c.Phone); }, true, ContactBand},
    {P::FaxColumn, "Fax", [](R c) -> QVariant { return FormatPhoneNumber(c.Fax); }, false, ContactBand},
    {P::AltPhoneColumn, "Alternate Phone",
     [](R c) -> QVariant { return FormatPhoneNumber(c.AltPhone); }, false, ContactBand},
    {P::EmailColumn, "Email", [](R c) -> QVariant { return c.Email; }, true, ContactBand},
    {P::ShippingAddress1Column, "Shipping Address 1", [](R c) -> QVariant { return c.ShipAddr1; }, true, ShippingBand},
    {P::ShippingAddress2Column, "Shipping Address 2", [](R c) -> QVariant { return c.ShipAddr2; }, true, ShippingBand},
    {P::ShippingCityColumn, "Shipping City", [](R c) -> QVariant { return c.ShipCity; }, true, ShippingBand},
    {P::ShippingStateColumn, "Shipping State",
     [](R c) -> QVariant { return FormatStateText(c.ShipState); }, true, ShippingBand},
    {P::ShippingPostalCodeColumn, "Shipping Postal Code",
     [](R c) -> QVariant { return c.ShipPostalCode; }, true, ShippingBand},
    {P::ShippingCountryColumn, "Shipping Country", [](R c) -> QVariant { return c.ShipCountry; }, true, ShippingBand},
    {P::BillingAddress1Column, "Billing Address 1", [](R c) -> QVariant { return c.BillAddr1; }, true, BillingBand},
    {P::BillingAddress2Column, "Billing Address 2", [](R c) -> QVariant { return c.BillAddr2; }, true, BillingBand},
    {P::BillingCityColumn, "Billing City", [](R c) -> QVariant { return c.BillCity; }, true, BillingBand},
    {P::BillingStateColumn, "Billing State",
     [](R c) -> QVariant { return FormatStateText(c.BillState); }, true, BillingBand},
    {P::BillingPostalCodeColumn, "Billing Postal Code",
     [](R c) -> QVariant { return c.BillPostalCode; }, true, BillingBand},
    {P::BillingCountryColumn, "Billing Country", [](R c) -> QVariant { return c.BillCountry; }, true, BillingBand},
    {P::CCAddress1Column, "Credit Card Address 1",
     [](R c) -> QVariant { return CardAddressLine(c, 0); }, true, CardAddressBand},
    {P::CCAddress2Column, "Credit Card Address 2",
     [](R c) -> QVariant { return CardAddressLine(c, 1); }, true, CardAddressBand},
    {P::CCCityColumn, "Credit Card City", nullptr, true, CardAddressBand},
    {P::CCStateColumn, "Credit Card State", nullptr, true, CardAddressBand},
    {P::CCPostalCodeColumn, "Credit Card Postal Code",
     [](R c) -> QVariant { return c.CreditCardPostalCode; }, true, CardAddressBand},
    {P::CCCountryColumn, "Credit Card Country", nullptr, true, CardAddressBand},
    {P::CCExpMonthColumn, "Expiration Month",
     [](R c) -> QVariant { return PositiveNumber(c.CreditCardExpirationMonth); }, true, CardBand},
    {P::CCExpYearColumn, "Expiration Year",
     [](R c) -> QVariant { return PositiveNumber(c.CreditCardExpirationYear); }, true, CardBand},
    // Only the last four digits of a card are ever shown.
    {P::CCNumberColumn, "Credit Card Number",
     [](R c) -> QVariant { return MaskAllButLastFour(c.CreditCardNumber); }, true, CardBand},
    C{P::CCLimitColumn, "Credit Card Limit",
     [](R c) -> QVariant { return c.CreditLimit ? Money(*c.CreditLimit) : QString(); }, false, CardBand}
        .Aligned(Qt::AlignRight | Qt::AlignVCenter),
    {P::NameOnCardColumn, "Name on Card", [](R c) -> QVariant { return c.CreditCardNameOnCard; }, false, CardBand},
};
// Breaks the build when the page gains a column id without an entry here. Without it, Columns[c]
// could read past the table or describe another column.
static_assert(std::size(Columns) == P::ColumnCount && ColumnsInOrder(Columns));

// One runner shared by all pages, made on first use. It is returned by reference so that
// SetFormRunner can replace it in place.
TCustomerSelectPage::TFormRunner &FormRunner()
{
    static TCustomerSelectPage::TFormRunner runner;
    return runner;
}

// With no runner set, the dialog runs its own modal loop. A runner that is set takes over
// completely, and its return value is read as the dialog's result code.
int RunForm(TCreateCustomerForm &form)
{
    return FormRunner() ? FormRunner()(form) : form.exec();
}

const QString OtherLetterCaption = QStringLiteral("...");

// The letter button of the names that start like the text: "A" to "Z",
// else the names before "A".
QString LetterCaptionOf(const QString &text)
{
    // Empty text becomes a null character, which lies outside A to Z and so falls to "...". "acme"
    // gives "A", and "24 Hour Gym" gives "...".
    const QString first = UpperCase(text.left(1));
    const QChar c = first.isEmpty() ? QChar() : first.at(0);
    return c >= u'A' && c <= u'Z' ? QString(c) : OtherLetterCaption;
}

// Accepts any cell of a row, not just the first. A top-level item reports no parent, so the
// invisible root stands in for it; a null node or a row without an id item gives empty text.
QString IdOf(const QStandardItem *node)
{
    if (!node)
        return QString();
    const QStandardItem *parent = node->parent() ? node->parent() : node->model()->invisibleRootItem();
    const QStandardItem *id = parent->child(node->row(), TCustomerSelectPage::CustomerIdColumn);
    return id ? id->text() : QString();
}

} // namespace

QString NoCustomerNamedText(const QString &name)
{
    return QStringLiteral("No customer is named \"%1\". Choose one from the list, or create it with New Customer.")
        .arg(name);
}

TActiveWindowDisabled::TActiveWindowDisabled() : m_window(QApplication::activeWindow())
{
    if (!m_window)
        return;
    // Must be read before the window is disabled, because disabling takes the focus away and the
    // control could no longer be found.
    m_focus = m_window->focusWidget();
    m_window->setEnabled(false);
}

TActiveWindowDisabled::~TActiveWindowDisabled()
{
    if (!m_window)
        return;
    m_window->setEnabled(true);
    // Disabling took the focus from the window's control and enabling does
    // not give it back; the work may have put it elsewhere meanwhile.
    if (m_focus && !m_window->focusWidget() && m_focus->isEnabled() && m_focus->isVisible() &&
        m_focus->window() == m_window)
        m_focus->setFocus(Qt::OtherFocusReason);
}

// ---- TLetterButton ----

TLetterButton::TLetterButton(const QString &caption, QWidget *parent) : GizmoHeader(caption, parent)
{
    // The dots would make a poor object name, so that button gets a word: "A" becomes "AButton",
    // "..." becomes "OtherLetterButton".
    setObjectName(caption == QStringLiteral("...") ? QStringLiteral("OtherLetterButton") : caption + QStringLiteral("Button"));
    // 21 pixels where the column has room; on a short screen the letters
    // close up to their text's height, so that "Z" and "..." still show.
    setMaximumHeight(21);
    // Capped at 21 so the minimum can't exceed the maximum: a text height of 14 allows shrinking
    // to 16, while a height of 25 pins the button at 21.
    setMinimumHeight(std::min(21, fontMetrics().height() + 2));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    SetClickable(true);
    SetBottomBorder(true);
    if (auto *label = findChild<QLabel *>(QStringLiteral("HeaderCaption")))
        label->setAlignment(Qt::AlignCenter);
    setAccessibleName(caption);
}

// ---- TBandHeader ----

TBandHeader::TBandHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The list of bands is indexed by logical column and the captions by band number. The repaint is
// needed because paintEvent draws straight from these two lists.
void TBandHeader::SetBands(QStringList captions, QList<int> bandOfColumn)
{
    m_bands = std::move(captions);
    m_bandOfColumn = std::move(bandOfColumn);
    viewport()->update();
}

QString TBandHeader::BandOf(int logicalIndex) const
{
    // A column beyond the list counts as band -1, the same as a column without a band, and has no
    // caption.
    const int band = m_bandOfColumn.value(logicalIndex, -1);
    return band < 0 ? QString() : m_bands.value(band);
}

// FitColumns uses this width to make a band wide enough and paintEvent uses it to decide where the
// caption goes, so both agree on what fits. With a margin of 4 and a text 90 wide, a band needs
// 106.
int TBandHeader::BandCaptionWidth(int band) const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return fontMetrics().horizontalAdvance(m_bands.value(band)) + 4 * margin;
}

// Doubles the usual height to make two rows: band captions above, column headings below.
QSize TBandHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() * 2);
    return size;
}

void TBandHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QRect lower = rect;
    // Leaves the upper half free for paintEvent: in a header 48 high, the heading is drawn from 24
    // down. Both methods have to split the height the same way.
    lower.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(painter, lower, logicalIndex);
}

void TBandHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    // Created only after the base class has finished, since a widget can have just one active
    // painter at a time. Drawing second also puts the captions on top of what the base painted.
    QPainter painter(viewport());
    const int half = viewport()->height() / 2;
    // One caption over the visible columns of each band, in visual order.
    int start = -1, end = -1, band = -1;
    // Draws the run collected so far, from start to end. It does nothing before the first visible
    // section or for a run of columns without a band.
    const auto paintBand = [&] {
        if (band < 0 || start < 0)
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(start, 0, end - start, half);
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
        // The caption centred over the part of the band in view, so a wide
        // band scrolled half out still shows it.
        const QRect shown = option.rect.intersected(viewport()->rect());
        // When the visible part is too narrow for the caption, the full band is kept and the text
        // scrolls away with it. If a caption needs 106 and only 80 of a 300 wide band are in view,
        // it stays centred over the 300.
        if (shown.width() >= BandCaptionWidth(band))
            option.rect = shown;
        option.text = m_bands.value(band);
        option.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_HeaderLabel, &option, &painter, this);
    };
    // Neighbouring visible sections of the same band merge into one run. Sections 100, 80 and 120
    // wide in bands 0, 0 and 1 give one caption from 0 to 180 and another from 180 to 300. Hidden
    // sections are skipped, so a band with none visible gets no caption.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        const int x = sectionViewportPosition(logical);
        const int b = m_bandOfColumn.value(logical, -1);
        if (b != band) {
            // The finished run has to be drawn before band and start are overwritten with those of
            // the new one.
            paintBand();
            band = b;
            start = x;
        }
        end = x + sectionSize(logical);
    }
    // The last run has no change of band after it to trigger its drawing.
    paintBand();
}

// ---- TCustomerSelectPage ----

void TCustomerSelectPage::SetFormRunner(TFormRunner runner)
{
    FormRunner() = std::move(runner);
}

TCustomerSelectPage::TCustomerSelectPage(QWidget *owner)
    : TBasePage(owner), m_model(new QStandardItemModel(0, ColumnCount, this)), m_header(new TBandHeader),
      m_editAction(new QAction(this))
{
    // Only the handler is set here. The page is registered with the dispatcher by
    // PopulateCustomers, so it hears nothing before its first fill.
    m_receiver.OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) { Receive(code, object); };

    Ui::TCustomerSelectPage ui;
    ui.setupUi(this);
    m_tree = ui.CustomerTreeList;
    m_buttonScrollBox = ui.ButtonScrollBox;
    m_splitter = ui.Splitter1;
    m_newButton = ui.NewCustomerButton;
    m_editButton = ui.EditButton;

    m_newButton->setIcon(Images16().Icon(65));
    connect(m_newButton, &QToolButton::clicked, this, &TCustomerSelectPage::NewCustomerButtonClick);
    m_editAction->setObjectName(QStringLiteral("EditAction"));
    m_editAction->setText(QStringLiteral("Edit Customer"));
    m_editAction->setToolTip(QStringLiteral("Edit the selected customer"));
    m_editAction->setIcon(Images16().Icon(62));
    m_editAction->setEnabled(false);
    connect(m_editAction, &QAction::triggered, this, &TCustomerSelectPage::EditActionExecute);
    m_editButton->setDefaultAction(m_editAction);

    // The letter column.
    auto *letters = new QWidget;
    auto *lettersLayout = new QVBoxLayout(letters);
    lettersLayout->setContentsMargins(0, 0, 0, 0);
    lettersLayout->setSpacing(0);
    QStringList captions;
    for (char c = 'A'; c <= 'Z'; ++c)
        captions << QString(QLatin1Char(c));
    captions << QStringLiteral("...");
    for (const QString &caption : captions) {
        auto *button = new TLetterButton(caption);
        connect(button, &GizmoHeader::Clicked, this, [this, button] { LetterClick(button); });
        lettersLayout->addWidget(button);
        m_letters << button;
    }
    // Takes up any spare height, so the letters stay together at the top of a tall column.
    lettersLayout->addStretch(1);
    m_buttonScrollBox->setWidget(letters);

    // The tree.
    QStringList headers;
    QList<int> bands;
    for (const C &column : Columns) {
        headers << QLatin1StringView(column.Caption);
        bands << column.Band;
    }
    m_model->setHorizontalHeaderLabels(headers);
    // The tree becomes the owner of the header, which was created without a parent.
    m_tree->setHeader(m_header);
    m_tree->setModel(m_model);
    m_header->SetBands(BandCaptions, bands);
    m_header->setSectionsMovable(false);
    // The last shown column takes the room the others leave.
    m_header->setStretchLastSection(true);
    // Either reason hides a column: Company Name is hidden by its own flag, while Shipping City is
    // marked as shown but belongs to a hidden band.
    for (int c = 0; c < ColumnCount; ++c)
        m_tree->setColumnHidden(c, !Columns[c].Shown || HiddenBands.contains(Columns[c].Band));
    // Jobs indent under their parents in the name column.
    m_tree->setTreePosition(CustomerNameColumn);
    // Nodes never collapse.
    connect(m_tree, &QTreeView::collapsed, m_tree, &QTreeView::expand);
    // Has to come after setModel, which creates the selection model. Giving the tree another model
    // would replace that object and lose this connection.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateEditAction(); });
    connect(m_tree, &QTreeView::doubleClicked, this, &TCustomerSelectPage::CustomerDoubleClicked);
    // Lets eventFilter see the tree gain focus and bring the pressed letter into view.
    m_tree->installEventFilter(this);
    // The letter column takes the tree's background.
    QPalette palette = m_buttonScrollBox->palette();
    palette.setColor(QPalette::Window, m_tree->palette().color(QPalette::Base));
    m_buttonScrollBox->setPalette(palette);

    m_splitter->setStretchFactor(1, 1);
    // The handles are named after their widgets, as when the widgets join
    // the splitter already named.
    for (int i = 0; i < m_splitter->count(); ++i)
        m_splitter->handle(i)->setObjectName(QStringLiteral("qt_splithandle_") + m_splitter->widget(i)->objectName());
}

TCustomerSelectPage::~TCustomerSelectPage() = default;

// Returns null when no caption matches. ScrollToPressedButton relies on this when no letter is
// pressed and the caption it passes is empty.
TLetterButton *TCustomerSelectPage::LetterButton(const QString &caption) const
{
    for (TLetterButton *button : m_letters)
        if (button->Caption() == caption)
            return button;
    return nullptr;
}

QString TCustomerSelectPage::PressedLetter() const
{
    for (TLetterButton *button : m_letters)
        if (button->IsDown())
            return button->Caption();
    return QString();
}

// Sets every button, not only the named one, so at most one letter stays down; a caption that
// matches none releases them all.
void TCustomerSelectPage::PressLetter(const QString &caption)
{
    for (TLetterButton *button : m_letters)
        button->SetDown(button->Caption() == caption);
}

void TCustomerSelectPage::ShowNameLetter(const QString &text)
{
    if (!SchedulingData() || text.isEmpty())
        return;
    ShowBucket(LetterCaptionOf(text));
}

// Requires scheduling data to exist; the callers check that first. The steps depend on their
// order: the customers are loaded, then the caption is set, because PopulateCustomers finds its
// bucket through the caption.
void TCustomerSelectPage::ShowBucket(const QString &caption)
{
    TSchedulingData *data = SchedulingData();
    if (caption == OtherLetterCaption)
        data->PopulateCustomerRange(QString(), QStringLiteral("A"));
    else
        data->PopulateCustomers(caption);
    m_bucketCaption = caption;
    // Read after the load, so that it is the count under which the rows were fetched.
    // ShowsCurrentLists compares it later to tell whether they are out of date.
    m_bucketRecycleCount = data->QBDataRecycleCount();
    PopulateCustomers();
    // PopulateCustomers presses the letter of the first row, or none when there are no rows.
    // Pressing the requested letter afterwards makes it win, also for an empty bucket.
    PressLetter(caption);
    emit LetterShown();
}

// Looks the bucket up on each call instead of keeping a pointer to it. The keys must match what
// ShowBucket loaded: the range from empty to "A" for the "..." button, the letter itself for the
// others. Null means that nothing has been shown yet, that there is no data, or that the cache has
// no such bucket.
TQBCustomerCache *TCustomerSelectPage::CurrentBucket() const
{
    TSchedulingData *data = SchedulingData();
    if (m_bucketCaption.isEmpty() || !data)
        return nullptr;
    TQBCustomerCacheList *cache = data->GetCustomerCache();
    return m_bucketCaption == OtherLetterCaption ? cache->FindBucket(QString(), QString(), QStringLiteral("A"))
                                                 : cache->FindBucket(m_bucketCaption, QString(), QString());
}

// False before any letter was shown and after the lists were recycled: rows loaded at count 3 are
// no longer current once the count is 4.
bool TCustomerSelectPage::ShowsCurrentLists() const
{
    TSchedulingData *data = SchedulingData();
    return !m_bucketCaption.isEmpty() && data && m_bucketRecycleCount == data->QBDataRecycleCount();
}

// Selects the customer whose full name matches and returns it, or leaves nothing selected and
// returns null. Runs of spaces are reduced first, so "  Acme   Tools " is searched for as "Acme
// Tools".
TQBCustomer *TCustomerSelectPage::SelectCustomerNamed(const QString &text)
{
    const QString name = text.simplified();
    QStandardItem *node = nullptr;
    if (!name.isEmpty() && SchedulingData()) {
        const QString caption = LetterCaptionOf(name);
        // The tree is refilled only if it shows another letter, its lists were recycled, or the
        // bucket is gone from the cache. Otherwise the rows already there are searched.
        if (caption != m_bucketCaption || !ShowsCurrentLists() || !CurrentBucket())
            ShowBucket(caption);
        if (const TQBCustomerCache *bucket = CurrentBucket()) {
            for (int i = 0; i < bucket->Customers->Count() && !node; ++i) {
                const TQBCustomer *customer = bucket->Customers->GetItem(i);
                if (IsSameListName(customer->FullName, name))
                    node = FindNode(customer->ListID);
            }
        }
    }
    // A waiting id would still be returned by GetSelectedCustomerId after a failed search. The
    // selection is cleared as well, because a refill above selects a row of its own.
    m_pendingId.clear();
    m_tree->selectionModel()->clear();
    if (node)
        SelectNode(node);
    else
        m_tree->setCurrentIndex(QModelIndex());
    UpdateEditAction();
    return node ? GetSelectedCustomer() : nullptr;
}

// Refills the tree from the current bucket and restores the selection by id. It loads nothing
// itself, and with no bucket it leaves the tree empty.
void TCustomerSelectPage::PopulateCustomers()
{
    if (TkxApplicationContext *context = ApplicationContext()) {
        TkxMessageDispatcher *dispatcher = context->GetMessageDispatcher();
        // Runs on every fill because the context may not have existed at an earlier one; the
        // search keeps the receiver from being added twice.
        if (std::find(dispatcher->Receivers().begin(), dispatcher->Receivers().end(), &m_receiver) ==
            dispatcher->Receivers().end())
            dispatcher->AddReceiver(&m_receiver);
    }
    BusyCursorScope busy;
    // The id is kept rather than the item, because removing the rows deletes the items. With
    // nothing current, an id set before the tree had rows is used.
    QString remembered = IdOf(m_model->itemFromIndex(m_tree->currentIndex()));
    if (remembered.isEmpty())
        remembered = m_pendingId;

    QElapsedTimer elapsed;
    elapsed.start();
    m_tree->setUpdatesEnabled(false);
    // Dropping the current row first keeps the view from moving it to a neighbour, with a change
    // signal, while the rows are being removed.
    m_tree->selectionModel()->clear();
    m_tree->setCurrentIndex(QModelIndex());
    m_model->removeRows(0, m_model->rowCount());
    if (const TQBCustomerCache *bucket = CurrentBucket())
        BuildNodes(*bucket);
    // Nodes never collapse: all expanded at once.
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    // The logged time covers clearing, building and expanding, but not the restoring of the
    // selection below.
    if (TkxApplicationContext *context = ApplicationContext())
        context->LogRemoteCall(QStringLiteral("TCustomerSelectPage.PopulateCustomers"), -1, elapsed.elapsed());

    // The waiting id is used up even if this bucket lacks that customer. If the tree is still
    // empty, SetSelectedCustomerId stores the remembered id again, so it survives until a fill
    // that brings rows.
    m_pendingId.clear();
    if (!remembered.isEmpty())
        SetSelectedCustomerId(remembered);
    // Falls back to the first row when there was nothing to restore or the remembered customer is
    // not in this bucket.
    if (m_model->rowCount() > 0 && !m_tree->currentIndex().isValid()) {
        SelectNode(m_model->item(0, CustomerNameColumn));
    }
    // Makes the pressed letter follow the rows, for a caller that refills without going through
    // ShowBucket.
    if (m_model->rowCount() > 0)
        PressLetter(LetterCaptionOf(m_model->item(0, CustomerNameColumn)->text()));
    UpdateEditAction();
}

// Jobs go under their parents, each level sorted by name without regard to
// case; a customer whose parent the bucket does not hold is not shown. The
// rows are made before they join the model and join it in order, so the
// model never moves a row it holds.
void TCustomerSelectPage::BuildNodes(const TQBCustomerCache &bucket)
{
    // Groups the customers by parent id, in upper case so that ids differing only in case still
    // meet. Top-level customers land under the empty key, where the build starts. With A at the
    // top, B under A, and C under an absent Z, the walk reaches A and B but never C.
    QHash<QString, QList<const TQBCustomer *>> childrenOf;
    for (int i = 0; i < bucket.Customers->Count(); ++i) {
        const TQBCustomer *customer = bucket.Customers->GetItem(i);
        childrenOf[customer->ParentListID.toUpper()] << customer;
    }
    // The stable sort keeps the bucket's order for names that differ only in case. An id without
    // jobs gives an empty list, which ends the recursion in addJobs.
    const auto sortedChildren = [&childrenOf](const QString &listId) {
        QList<const TQBCustomer *> children = childrenOf.value(listId.toUpper());
        std::stable_sort(children.begin(), children.end(), [](const TQBCustomer *a, const TQBCustomer *b) {
            return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
        });
        return children;
    };
    // A job's rows go under its parent's first item while that is not yet
    // in the model.
    std::function<void(QStandardItem *, const QString &)> addJobs = [&](QStandardItem *node, const QString &listId) {
        for (const TQBCustomer *job : sortedChildren(listId)) {
            const QList<QStandardItem *> row = CustomerRow(*job);
            node->appendRow(row);
            addJobs(row.first(), job->ListID);
        }
    };
    for (const TQBCustomer *customer : sortedChildren(QString())) {
        const QList<QStandardItem *> row = CustomerRow(*customer);
        // The jobs are attached while the row is still outside the model, so a customer and all
        // levels of jobs below it join with a single insertion.
        addJobs(row.first(), customer->ListID);
        m_model->appendRow(row);
    }
}

// Most of a letter's cells are empty, and making and freeing an item for
// each took most of a letter's time: a cell without text gets no item (the
// model answers it as empty). The node's cell, which holds the jobs, and
// the name's always have one.
QList<QStandardItem *> TCustomerSelectPage::CustomerRow(const TQBCustomer &customer)
{
    // The empty slots are allowed in a row given to the model. The items have no owner until the
    // row is appended or inserted, and the caller must do one of those.
    QList<QStandardItem *> row(ColumnCount, nullptr);
    // This must also be the row's first item: callers hang jobs on row.first(), and FindNode
    // returns the item in column 0.
    row[CustomerIdColumn] = new QStandardItem;
    row[CustomerNameColumn] = new QStandardItem;
    FillNode(customer, [&row](int column) { return row.at(column); },
             [&row](int column) { return row[column] = new QStandardItem; });
    return row;
}

void TCustomerSelectPage::AddCustomerNode(QStandardItem *parent, const TQBCustomer &customer)
{
    const QList<QStandardItem *> row = CustomerRow(customer);
    // Sorted by name, without regard to case.
    int at = 0;
    // Passing over equal names puts the new row after them. Adding "Baker" to "Able", "baker",
    // "Cole" stops at 2, between "baker" and "Cole".
    while (at < parent->rowCount() &&
           parent->child(at, CustomerNameColumn)->text().compare(customer.Name, Qt::CaseInsensitive) <= 0)
        ++at;
    parent->insertRow(at, row);
    // Rows added one by one start collapsed, unlike those of a fill, which expandAll opens. The
    // parent is expanded too, because this may be its first job.
    m_tree->expand(row.first()->index());
    if (parent != m_model->invisibleRootItem())
        m_tree->expand(parent->index());
}

// Writes a customer's texts into a row without knowing where the row lives. itemAt returns the
// cell's item or null, and newItemAt creates one and puts it in place. CustomerRow passes
// functions over a loose list, Receive passes functions over a row in the model.
void TCustomerSelectPage::FillNode(const TQBCustomer &customer, const std::function<QStandardItem *(int)> &itemAt,
                                   const std::function<QStandardItem *(int)> &newItemAt)
{
    for (const C &column : Columns) {
        if (!column.Value)
            continue;
        QStandardItem *item = itemAt(column.Id);
        const QString text = column.Value(customer).toString();
        // Skips a cell only if it has no text now and never had any. A cell that shows a phone
        // number is still overwritten when the changed customer has none, so no old value stays
        // behind.
        if (text.isEmpty() && (!item || !item->data(Qt::DisplayRole).isValid()))
            continue;
        if (!item)
            item = newItemAt(column.Id);
        item->setText(text);
        if (column.Alignment)
            item->setTextAlignment(column.Alignment);
    }
}

QStandardItem *TCustomerSelectPage::FindNode(const QString &listId) const
{
    if (listId.isEmpty())
        return nullptr;
    // Searches from the first top-level row down through all jobs and stops at the first hit. The
    // fixed-string match ignores case, in line with the upper-cased ids in BuildNodes. The empty
    // id is turned away above, since it names no customer.
    const QModelIndexList hits = m_model->match(m_model->index(0, CustomerIdColumn), Qt::DisplayRole, listId, 1,
                                                Qt::MatchFixedString | Qt::MatchRecursive);
    if (hits.isEmpty())
        return nullptr;
    // The node is the row's first item.
    const QModelIndex first = hits.first().siblingAtColumn(0);
    return m_model->itemFromIndex(first);
}

// Makes the name cell current, because the node itself sits in the id column, which is hidden.
// Changing the current index also triggers UpdateEditAction through the constructor's connection.
void TCustomerSelectPage::SelectNode(QStandardItem *node)
{
    const QModelIndex index = node->index().siblingAtColumn(CustomerNameColumn);
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
}

// Reads the customer from the cache through the id in the current row. Null means no current row,
// no data, or an id the cache doesn't hold, so a highlighted row alone does not guarantee a
// customer. The pointer comes from the cache, and the caller must not delete it.
TQBCustomer *TCustomerSelectPage::GetSelectedCustomer() const
{
    const QString id = IdOf(m_model->itemFromIndex(m_tree->currentIndex()));
    TSchedulingData *data = SchedulingData();
    if (id.isEmpty() || !data)
        return nullptr;
    return data->GetCustomerCache()->FindByListID(id);
}

QString TCustomerSelectPage::GetSelectedFullName() const
{
    const TQBCustomer *customer = GetSelectedCustomer();
    return customer ? customer->FullName : QString();
}

// Falls back to the waiting id, so an id set while the tree is empty can be read back before the
// rows arrive.
QString TCustomerSelectPage::GetSelectedCustomerId() const
{
    if (const TQBCustomer *customer = GetSelectedCustomer())
        return customer->ListID;
    return m_pendingId;
}

QString TCustomerSelectPage::GetSelectedName() const
{
    const TQBCustomer *customer = GetSelectedCustomer();
    return customer ? customer->Name : QString();
}

// On an empty tree the id is stored for the next fill. On a filled tree an unknown id changes
// nothing, and the previous selection stays.
void TCustomerSelectPage::SetSelectedCustomerId(const QString &listId)
{
    if (m_model->rowCount() == 0) {
        m_pendingId = listId;
        return;
    }
    QStandardItem *node = FindNode(listId);
    if (!node)
        return;
    m_tree->selectionModel()->clear();
    SelectNode(node);
}

// Depends on the customer being found in the cache, not merely on a row being current. The button
// disappears instead of turning grey.
void TCustomerSelectPage::UpdateEditAction()
{
    const bool enabled = GetSelectedCustomer() != nullptr;
    m_editAction->setEnabled(enabled);
    m_editButton->setVisible(enabled);
}

void TCustomerSelectPage::FitColumns()
{
    // The last column stretches over the room the others leave: sized to
    // its content while it does not, so the width fitted can shrink too.
    m_header->setStretchLastSection(false);
    for (int c = 0; c < ColumnCount; ++c)
        if (!m_tree->isColumnHidden(c))
            m_tree->resizeColumnToContents(c);
    // A band's caption stays whole: its last shown column takes what the
    // band's columns lack.
    for (int band = 0; band < BandCaptions.size(); ++band) {
        // Columns of 60 and 50 under a caption that needs 150 lack 40, which the last one takes to
        // become 90 wide. A band with no visible column keeps last at -1 and is skipped.
        int width = 0;
        int last = -1;
        for (int c = 0; c < ColumnCount; ++c)
            if (Columns[c].Band == band && !m_tree->isColumnHidden(c)) {
                width += m_tree->columnWidth(c);
                last = c;
            }
        const int needed = m_header->BandCaptionWidth(band);
        if (last >= 0 && width < needed)
            m_tree->setColumnWidth(last, m_tree->columnWidth(last) + needed - width);
    }
    // Summed while stretching is still off; afterwards the last column's width would include the
    // tree's spare room.
    m_fittedColumnsWidth = 0;
    for (int c = 0; c < ColumnCount; ++c)
        if (!m_tree->isColumnHidden(c))
            m_fittedColumnsWidth += m_tree->columnWidth(c);
    m_header->setStretchLastSection(true);
}

// Adds up the page from left to right: margin, letter column, splitter handle, tree, margin. Room
// for the vertical scroll bar is counted whether or not it shows. The column total is the one last
// measured by FitColumns, so that has to run first.
int TCustomerSelectPage::WidthShowingColumns() const
{
    const int tree = m_fittedColumnsWidth + 2 * m_tree->frameWidth() +
                     m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    return margins.left() + m_buttonScrollBox->maximumWidth() + m_splitter->handleWidth() + tree + margins.right();
}

// The scroll bar limits the value to its range, so for the last letters the column simply scrolls
// to its end.
void TCustomerSelectPage::ScrollToPressedButton()
{
    if (TLetterButton *button = LetterButton(PressedLetter()))
        m_buttonScrollBox->verticalScrollBar()->setValue(button->y());
}

void TCustomerSelectPage::LetterClick(TLetterButton *button)
{
    if (!SchedulingData())
        return;
    // Keeps the user from clicking another letter while this one loads.
    setEnabled(false);
    BusyCursorScope busy;
    // Enables the page again on every way out, also when loading throws. The focus comes second
    // because a disabled tree cannot take it; gaining it makes eventFilter scroll to the pressed
    // letter.
    struct Enable {
        TCustomerSelectPage *page;
        ~Enable()
        {
            page->setEnabled(true);
            page->m_tree->setFocus();
        }
    } enable{this};
    ShowBucket(button->Caption());
    FitColumns();
}

void TCustomerSelectPage::NewCustomerButtonClick()
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        return;
    TCreateCustomerForm form(*data, this);
    form.PrepareNew();
    // After a cancelled dialog the tree keeps its letter and selection.
    if (RunForm(form) != QDialog::Accepted)
        return;
    const QString listId = form.QBCustomer().Property(QStringLiteral("CustomerId"));
    const QString name = form.QBCustomer().Property(QStringLiteral("FullName"));
    // Switches to the letter of the new customer, using the plain name when the full one is blank.
    // The fill selects a row of its own, so the new customer is looked up only afterwards; if it
    // isn't there, the fill's choice stands.
    ShowNameLetter(name.isEmpty() ? form.QBCustomer().Property(QStringLiteral("CustomerName")) : name);
    ScrollToPressedButton();
    if (QStandardItem *node = FindNode(listId))
        SelectNode(node);
    UpdateEditAction();
}

void TCustomerSelectPage::EditSelectedCustomer()
{
    TSchedulingData *data = SchedulingData();
    TQBCustomer *customer = GetSelectedCustomer();
    if (!data || !customer)
        return;
    TCreateCustomerForm form(*data, this);
    form.LoadCustomer(*customer);
    // The dialog's result is not needed here: the row's text changes when Receive gets the message
    // about the customer, or at the next fill.
    RunForm(form);
}

void TCustomerSelectPage::EditActionExecute()
{
    if (GetSelectedCustomer())
        EditSelectedCustomer();
}

// Also after a refresh, before the letter is read again: the tree's nodes
// then still stand for the customers of its letter.
bool TCustomerSelectPage::ShowsBucketOf(TibqCustomer &customer) const
{
    TSchedulingData *data = SchedulingData();
    if (m_bucketCaption.isEmpty() || !data)
        return false;
    QString name = customer.Property(QStringLiteral("FullName"));
    if (name.isEmpty())
        name = customer.Property(QStringLiteral("CustomerName"));
    // Looked up first: it may make the bucket that the letter then finds.
    const TQBCustomerCache *bucket = data->GetCustomerCache()->FindCacheForName(name);
    // Compares the cache objects themselves, so the customer counts only if its name leads to the
    // very bucket the tree shows. A name without a bucket gives false.
    return bucket && bucket == CurrentBucket();
}

// Applies a customer message to the tree without refilling it. Other codes, messages without a
// customer, and customers of another letter are dropped before any row is touched.
void TCustomerSelectPage::Receive(int code, const std::any &object)
{
    if (code != CustomerAddedCode && code != CustomerChangedCode)
        return;
    TibqCustomer *received = MessageObject<TibqCustomer>(code, object);
    if (!received)
        return;
    auto &component = *received;
    if (!ShowsBucketOf(component))
        return;
    TQBCustomer customer;
    customer.LoadFromXML(component.QBResponseAggregate());
    if (code == CustomerAddedCode) {
        // A fill may already have brought this customer in; adding it again would show it twice.
        if (FindNode(customer.ListID))
            return;
        QStandardItem *parent =
            customer.ParentListID.isEmpty() ? m_model->invisibleRootItem() : FindNode(customer.ParentListID);
        // A job whose parent the tree does not show stays hidden, as on a fill.
        if (parent)
            AddCustomerNode(parent, customer);
    } else if (QStandardItem *node = FindNode(customer.ListID)) {
        // Cells are reached through the parent because a blank one has no item of its own. The
        // second function puts a new item into the same row when such a cell gets its first text.
        QStandardItem *parent = node->parent() ? node->parent() : m_model->invisibleRootItem();
        const int row = node->row();
        FillNode(customer, [parent, row](int column) { return parent->child(row, column); },
                 [parent, row](int column) {
                     auto *item = new QStandardItem;
                     parent->setChild(row, column, item);
                     return item;
                 });
    }
    UpdateEditAction();
}

bool TCustomerSelectPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches the event. Passing it on to the base class lets the tree handle its focus as
    // usual.
    if (watched == m_tree && event->type() == QEvent::FocusIn)
        ScrollToPressedButton();
    return TBasePage::eventFilter(watched, event);
}

} // namespace korv
