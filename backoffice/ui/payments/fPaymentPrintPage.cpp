/*
 * Draws one receipt page at fixed pixel positions: the constructor creates the labels, captioned
 * boxes and invoice grid, and FillPage later puts a payment's data into them. The vertical
 * positions form a chain: the address height sets the two upper boxes, these place the totals box,
 * and that places the grid. Customer and company arrive as XML strings, read through helpers that
 * give an empty text for what is missing. The invoices of a page come from ReceiptPageRows, while
 * the totals are those of the whole payment and repeat on each page.
 */
#include "fPaymentPrintPage.h"

#include "DateTime.h"
#include "XmlTree.h"
#include "fApplyPayments.h"
#include "kxApplicationContext.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uCustomerAddress.h"
#include "uPaymentReceipt.h"
#include "uQBReceivedPayments.h"
#include "uSettingKeys.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QTableWidget>

#include <algorithm>

namespace korv {

namespace {

constexpr int RowHeight = 17;
constexpr int HeaderHeight = 22;
// The customer's box has room for the longest address a company file keeps
// (five lines, the city line and the country) above both phones.
constexpr int AddressLines = 7;
constexpr int PageMargin = 20;

// Gives null for an empty aggregate and also for one whose parsing throws a std::exception, so a
// customer or company that cannot be read leaves blanks on the receipt instead of stopping the
// print.
std::unique_ptr<TXmlNode> Parse(const QString &aggregate)
{
    if (aggregate.isEmpty())
        return nullptr;
    try {
        return ParseXmlTree(aggregate);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// The text of a child element of an aggregate.
QString ChildText(const QString &aggregate, const QString &name)
{
    const auto root = Parse(aggregate);
    return root ? root->ChildText(name) : QString();
}

// Gives the contents of a child element, the form FormatAddress takes. The root stays a named
// local because child points into its tree.
QString ChildXml(const QString &aggregate, const QString &name)
{
    const auto root = Parse(aggregate);
    const TXmlNode *child = root ? root->FirstChild(name) : nullptr;
    return child ? child->InnerXml() : QString();
}

// Without word wrap only the breaks in the text make new lines; a line longer than the rectangle
// is cut off. The parent owns the label.
QLabel *Label(QWidget *parent, const QString &name, const QRect &geometry, const QString &text = QString(),
              int pointSize = 9, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setWordWrap(false);
    return label;
}

// The title is a sibling of the box, made after it, and its grey fill covers 18 pixels inside the
// top border. Widgets made later stack above both, so a box has to be created before the labels
// that stand on it; "Date" and "Page No." rely on this.
QFrame *CaptionBox(QWidget *parent, const QRect &geometry, const QString &caption)
{
    auto *box = new QFrame(parent);
    box->setGeometry(geometry);
    box->setFrameShape(QFrame::Box);
    box->setLineWidth(1);
    auto *title = new QLabel(caption, parent);
    title->setGeometry(geometry.left() + 1, geometry.top() + 1, geometry.width() - 2, 18);
    title->setAutoFillBackground(true);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, QColor(220, 220, 220));
    palette.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(palette);
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(true);
    title->setFont(font);
    title->setIndent(4);
    return box;
}

QString Money(Currency value)
{
    return FormatPaymentMoney(value);
}

} // namespace

TPaymentPrintPage::TPaymentPrintPage(QWidget *parent) : QFrame(parent)
{
    setFixedSize(700, 950);
    setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);

    // The logo's rectangle overlaps the company's name and address; FillCompanyHeader fills one or
    // the other.
    m_logo = Label(this, QStringLiteral("LogoImage"), QRect(20, 20, 360, 100));
    m_logo->setScaledContents(false);
    m_logo->hide();
    m_company = Label(this, QStringLiteral("CompanyLabel"), QRect(20, 20, 400, 22), QString(), 13, true);
    m_companyAddress = Label(this, QStringLiteral("CompanyAddressLabel"), QRect(20, 44, 420, 80));
    Label(this, QStringLiteral("TitleLabel"), QRect(460, 14, 220, 36), QStringLiteral("Receipt"), 22, true,
          Qt::AlignRight | Qt::AlignTop);
    CaptionBox(this, QRect(480, 60, 200, 50), QString());
    Label(this, QStringLiteral("DateCaption"), QRect(486, 66, 90, 18), QStringLiteral("Date"), 9, true);
    Label(this, QStringLiteral("PageNumCaption"), QRect(590, 66, 86, 18), QStringLiteral("Page No."), 9, true);
    m_date = Label(this, QStringLiteral("DateLabel"), QRect(486, 86, 100, 18));
    m_pageNum = Label(this, QStringLiteral("PageNumLabel"), QRect(590, 86, 86, 18));

    // The address, each line whole, then the phones under it.
    const int lineHeight = QFontMetrics(QFont(QStringLiteral("Arial"), 9)).lineSpacing();
    // With a line spacing of 14 pixels the address is 7 * 14 + 2 = 100 high, the phones start at
    // 252, and the box is 252 + 36 + 4 - 130 = 162 high. Taller lines move everything below down
    // as well.
    const int addressHeight = AddressLines * lineHeight + 2;
    const int phoneTop = 152 + addressHeight;
    const int boxHeight = phoneTop + 2 * 18 + 4 - 130;
    CaptionBox(this, QRect(20, 130, 320, boxHeight), QStringLiteral("Name / Address"));
    m_customerInfo = Label(this, QStringLiteral("CustomerInfoLabel"), QRect(28, 152, 306, addressHeight));
    m_phone = Label(this, QStringLiteral("PhoneLabel"), QRect(28, phoneTop, 306, 18));
    m_altPhone = Label(this, QStringLiteral("AltPhoneLabel"), QRect(28, phoneTop + 18, 306, 18));
    CaptionBox(this, QRect(360, 130, 320, boxHeight), QStringLiteral("Payment Information"));
    m_notes = Label(this, QStringLiteral("NotesLabel"), QRect(368, 152, 306, 130 + boxHeight - 4 - 152));

    const int detailsTop = 130 + boxHeight + 10;
    CaptionBox(this, QRect(20, detailsTop, 660, 80), QStringLiteral("Payment Details"));
    const auto caption = [this](const QString &text, int x, int y) {
        return Label(this, QString(), QRect(x, y, 90, 18), text, 9, true);
    };
    const auto amount = [this](const QString &name, int x, int y) {
        return Label(this, name, QRect(x, y, 100, 18), Money(0), 9, false, Qt::AlignRight | Qt::AlignTop);
    };
    const int line1 = detailsTop + 22;
    const int line2 = line1 + 18;
    const int line3 = line2 + 18;
    caption(QStringLiteral("Amount Due:"), 30, line1);
    m_amountDue = amount(QStringLiteral("AmountDueLabel"), 120, line1);
    caption(QStringLiteral("Applied:"), 30, line2);
    m_applied = amount(QStringLiteral("AppliedLabel"), 120, line2);
    // This caption is kept in a member because FillTotals replaces its text.
    m_changeDesc = caption(QStringLiteral("Change:"), 30, line3);
    m_changeDesc->setObjectName(QStringLiteral("ChangeDescLabel"));
    m_change = amount(QStringLiteral("ChangeLabel"), 120, line3);
    caption(QStringLiteral("Balance Due:"), 380, line1);
    m_balance = amount(QStringLiteral("BalanceLabel"), 470, line1);
    caption(QStringLiteral("Other Due:"), 380, line2);
    m_otherDue = amount(QStringLiteral("OtherDueLabel"), 470, line2);

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("ItemGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Pay"), QStringLiteral("Date"), QStringLiteral("Invoice Number"),
                                       QStringLiteral("Original Amount"), QStringLiteral("Amount Due"),
                                       QStringLiteral("Payment"), QStringLiteral("Balance Due")});
    // A page's rows fill the box, which closes above the page's margin.
    m_grid->verticalHeader()->hide();
    // The minimum is lowered too, because a style's own minimum can exceed 17 pixels, and taller
    // rows would not fit the height worked out for the grid.
    m_grid->verticalHeader()->setMinimumSectionSize(RowHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int gridTop = detailsTop + 80 + 10;
    m_grid->setGeometry(PageMargin, gridTop, 660,
                        HeaderHeight + ReceiptRowsPerPage * RowHeight + 2 * m_grid->frameWidth());
    // With upper boxes 162 high the totals box starts at 302 and the grid at 392. A header of 22,
    // 29 rows of 17 and a one-pixel frame make 517, so the grid's last pixel is 908, above the
    // limit of 930.
    Q_ASSERT(m_grid->geometry().bottom() < height() - PageMargin);
    // The short "Pay" and "Date" take what they need, the amounts share the
    // rest: in equal shares "Invoice Number" and "Original Amount" ran together.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // These modes have to follow the call that sets Stretch for all columns, which would overwrite
    // them.
    for (int column : {int(PayColumn), int(DateColumn)})
        m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setFixedHeight(HeaderHeight);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setFont(QFont(QStringLiteral("Arial"), 8));
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Turns each newline into a \r\n pair. FillPage splits the text on that pair to look for the
// payer's name, so both have to use the same separator.
QString TPaymentPrintPage::FormatAddress(const QString &addressXml)
{
    // Every line the address has, as the invoice print shows it.
    return AddressToMemo(AddressFromXml(addressXml)).replace(u'\n', QStringLiteral("\r\n"));
}

// The index counts from zero and picks the invoices through ReceiptPageRows; the page number
// printed is one higher.
void TPaymentPrintPage::FillPage(int index, const TQBReceivedPayment &payment, bool showOriginalAmount,
                                 const QString &customerAggregate, const QString &companyAggregate)
{
    m_grid->setColumnHidden(OriginalAmountColumn, !showOriginalAmount);
    FillCompanyHeader(companyAggregate);
    m_date->setText(QLocale().toString(DateOf(payment.TxnDate), QLocale::ShortFormat));
    m_pageNum->setText(QString::number(index + 1));
    // The payer is named whenever the address does not name them (a
    // customer without a bill address among them).
    QString customerInfo = FormatAddress(ChildXml(customerAggregate, QStringLiteral("BillAddress")));
    // Any of three spellings counts as naming the payer. For a customer called "Smith, Ann" with
    // first name Ann and last name Smith, the address line "ANN SMITH" matches the third, so the
    // customer name is not added. trimmed() drops the joining space when either part is missing.
    const QStringList names{payment.CustomerName, ChildText(customerAggregate, QStringLiteral("CompanyName")),
                            (ChildText(customerAggregate, QStringLiteral("FirstName")) + u' ' +
                             ChildText(customerAggregate, QStringLiteral("LastName")))
                                .trimmed()};
    const QStringList addressLines = customerInfo.split(QStringLiteral("\r\n"));
    // On a string list contains compares whole lines, so a name that is only part of a line does
    // not count. Empty names are passed over because splitting an empty address gives one empty
    // line, which they would match.
    const bool named = std::any_of(names.cbegin(), names.cend(), [&addressLines](const QString &name) {
        return !name.isEmpty() && addressLines.contains(name, Qt::CaseInsensitive);
    });
    if (!named && !payment.CustomerName.isEmpty())
        customerInfo = customerInfo.isEmpty() ? payment.CustomerName : payment.CustomerName + QStringLiteral("\r\n") + customerInfo;
    m_customerInfo->setText(customerInfo);
    m_phone->setText(QStringLiteral("Phone: ") + FormatPhoneNumber(ChildText(customerAggregate, QStringLiteral("Phone"))));
    m_altPhone->setText(QStringLiteral("Alt. Phone: ") +
                        FormatPhoneNumber(ChildText(customerAggregate, QStringLiteral("AltPhone"))));
    FillInvoiceRows(index, payment);
    FillTotals(payment);
    FillNotes(payment);
}

// A logo takes the place of the company's name, address and phones, but only once it has loaded; a
// missing file, or one that is no picture, falls through to the text.
void TPaymentPrintPage::FillCompanyHeader(const QString &companyAggregate)
{
    TkxApplicationContext *context = ApplicationContext();
    const QString logo = context ? LogoFileNameSetting.Get(*context->GetSettings()) : QString();
    QPixmap picture;
    if (!logo.isEmpty() && QFileInfo(logo).isFile() && picture.load(logo)) {
        m_logo->setPixmap(picture.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_logo->show();
        m_company->clear();
        m_companyAddress->clear();
        return;
    }
    m_logo->hide();
    m_company->setText(ChildText(companyAggregate, QStringLiteral("CompanyName")));
    QStringList lines{FormatAddress(ChildXml(companyAggregate, QStringLiteral("Address")))};
    QString phone = FormatPhoneNumber(ChildText(companyAggregate, QStringLiteral("Phone")));
    const QString fax = ChildText(companyAggregate, QStringLiteral("Fax"));
    if (!fax.isEmpty())
        phone += QStringLiteral("        Fax: ") + FormatPhoneNumber(fax);
    lines << phone;
    const QString website = ChildText(companyAggregate, QStringLiteral("CompanyWebSite"));
    if (!website.isEmpty())
        lines << website;
    m_companyAddress->setText(TrimTrailingLineBreaks(lines.join(QStringLiteral("\r\n"))));
}

// The range is half open: last is one past the page's final invoice, so last - first is the row
// count and an equal pair leaves the grid empty. Subtracting first puts a page's first invoice in
// row 0.
void TPaymentPrintPage::FillInvoiceRows(int index, const TQBReceivedPayment &payment)
{
    const auto [first, last] = ReceiptPageRows(payment, index);
    m_grid->setRowCount(last - first);
    for (int i = first; i < last; ++i) {
        const TQBInvoicePayment *invoice = payment.InvoicePayments->GetItem(i);
        // The texts follow the order of TColumn. The last one is worked out here: 100.00 due with
        // a payment of 40.00 leaves 60.00.
        const QString cells[ColumnCount] = {invoice->Amount > 0 ? QStringLiteral("Yes") : QStringLiteral("No"),
                                            QLocale().toString(DateOf(invoice->TxnDate), QLocale::ShortFormat),
                                            invoice->RefNumber,
                                            Money(invoice->OriginalAmount),
                                            Money(invoice->BalanceRemaining),
                                            Money(invoice->Amount),
                                            Money(invoice->BalanceRemaining - invoice->Amount)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // The enum keeps the money columns last, so one comparison finds those to align right.
            if (column >= OriginalAmountColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(i - first, column, item);
        }
    }
}

// Without HasOtherDue the value in OtherDue is ignored and zero is printed. The caption of the
// change line is part of the totals.
void TPaymentPrintPage::FillTotals(const TQBReceivedPayment &payment)
{
    const TReceiptTotals totals = ComputeReceiptTotals(payment);
    m_amountDue->setText(Money(totals.AmountDue));
    m_applied->setText(Money(totals.Applied));
    m_change->setText(Money(totals.Change));
    m_changeDesc->setText(totals.ChangeCaption);
    m_balance->setText(Money(totals.BalanceDue));
    m_otherDue->setText(Money(totals.HasOtherDue ? totals.OtherDue : 0));
}

// Charge may be null, so it is tested before its number is read. The card number reaches the page
// only through MaskAllButLastFour, and without a number its line is left out.
void TPaymentPrintPage::FillNotes(const TQBReceivedPayment &payment)
{
    QString text = QStringLiteral("Payment Method: ") + payment.PaymentMethodName;
    if (payment.Charge && !payment.Charge->CardNumber.isEmpty())
        text += QStringLiteral("\r\n") + MaskAllButLastFour(payment.Charge->CardNumber);
    text += QStringLiteral("\r\nReference #: ") + payment.RefNumber + QStringLiteral("\r\nNotes: ") + payment.Memo;
    m_notes->setText(text);
}

} // namespace korv
