/*
 * Prints a transaction as a work order, an invoice or a quote on page widgets of fixed size.
 * PrintTransaction loads the transaction, customer, company, logo and appointment into one
 * TPrintPageSource, makes as many pages as the lines need, fills each with FillPage and hands them
 * to the report link for preview or printing. A page builds its labels and panels once in the
 * constructor, and the filling steps find them again by object name, so a renamed widget breaks
 * the step that looks it up. UpdatePanels closes the filling, because it hides panels according to
 * the texts the earlier steps left.
 */
#include "fBasePrintPage.h"
#include "ui_fBasePrintPage.h"

#include "Exception.h"
#include "dmScheduling.h"
#include "ibqComponents.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uCustomerAddress.h"
#include "uQBMoney.h"
#include "uSettingKeys.h"
#include "widgets/MessageBox.h"
#include "uReportOutput.h"
#include "widgets/PrintingSystem.h"
#include "uTransactionLines.h"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace korv {

namespace {

// Arial where it is installed, the system's sans-serif font elsewhere.
QFont PrintFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // Sized in pixels because the page's geometry is in pixels; a size in points would change
    // against the boxes with the screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

const QColor Silver(192, 192, 192);
const QColor OddRow(228, 228, 228);

// The grid's money: ",0.00;-,0.00".
QString GridMoney(qint64 cents)
{
    // Grouping and decimal mark follow the user's locale: 123456 cents reads 1,234.56 in US
    // English.
    return QLocale().toString(double(cents) / 100.0, 'f', 2);
}

// A rate as the line keeps it: two to five decimals, grouped as money is.
QString GridRate(const QString &kept)
{
    const QString exact = FormatQBDecimal(kept.trimmed().toDouble());
    // Counts the digits after the point: 12.345 has 6 characters with the point at index 2, so 6 -
    // 2 - 1 = 3 decimals. The formatted text must contain a point, since a missing one would make
    // the whole length count as decimals. An empty rate becomes 0.
    const int decimals = int(exact.size() - exact.indexOf(u'.') - 1);
    return QLocale().toString(exact.toDouble(), 'f', decimals);
}

QString ShortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

// The long time format without the time zone.
QString LongTime(const QTime &time)
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // In a Qt time format t stands for the time zone. The trim below removes the space it leaves,
    // so "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(u't');
    return QLocale().toString(time, format.trimmed());
}

// Shrinks a label's font until its text fits its height (addresses of six
// lines in the customer box).
void FitHeight(QLabel *label)
{
    QFont font = label->font();
    // Works on pixel sizes, so the label's font must have been set in pixels, as PrintFont does.
    // The font is never enlarged, and at 7 pixels the loop stops even if the text is still too
    // tall.
    while (font.pixelSize() > 7) {
        const QFontMetrics metrics(font);
        const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                                                  int(label->alignment()) | Qt::TextWordWrap, label->text());
        if (needed.height() <= label->height())
            break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

// A panel's caption band.
void PaintBand(QLabel *band)
{
    // A label does not paint its background by default, so the palette colour below would not show
    // without this.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Silver);
    band->setPalette(palette);
}

// The measures and texts in which the kinds differ, in page pixels. The top of the notes box also
// places the totals panel beside it, and the title is used again as the caption of the print job.
struct TKindLayout {
    int gridHeight;
    int messageTop;   // -1: none
    QRect notes;
    QString title;
    QString numberCaption;
};

// The estimate leaves the switch and takes the return at the end, which therefore also serves as
// the fallback. A change of gridHeight has to go together with LinesPerPage.
TKindLayout LayoutOf(TPrintFormKind kind)
{
    switch (kind) {
    case TPrintFormKind::WorkOrder:
        return {227, 592, QRect(8, 612, 475, 149), QStringLiteral("Work Order"), QStringLiteral("W.O. No.")};
    case TPrintFormKind::Invoice:
        return {363, 719, QRect(8, 735, 475, 149), QStringLiteral("Invoice"), QStringLiteral("Invoice No.")};
    case TPrintFormKind::Estimate:
        break;
    }
    return {443, -1, QRect(8, 799, 475, 85), QStringLiteral("Quote"), QStringLiteral("Estimate No.")};
}

} // namespace

// --- The page ----------------------------------------------------------------------

TBasePrintPage::TBasePrintPage(TPrintFormKind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setAutoFillBackground(true);
    // Fixed colours keep the page black on white when the desktop uses a dark theme.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, OddRow);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
    setFont(PrintFont(11, false));
    setFixedSize(PageWidth, PageHeight);
    BuildCommon();
}

TBasePrintPage::~TBasePrintPage() = default;

// The number of lines that goes with each grid height in LayoutOf. Less the 20 pixels of the
// header, the grids leave 207 / 10, 343 / 17 and 423 / 21 pixels, so a bit over 20 for each line.
// PrintTransaction counts its pages with the same number that FillItems uses to pick its lines; if
// the two differed, lines would be lost or pages left empty.
int TBasePrintPage::LinesPerPage(TPrintFormKind kind)
{
    switch (kind) {
    case TPrintFormKind::WorkOrder:
        return 10;
    case TPrintFormKind::Invoice:
        return 17;
    case TPrintFormKind::Estimate:
        break;
    }
    return 21;
}

// The name becomes the object name by which Label() finds the label again, so it has to be unique
// on the page. The rectangle is relative to the parent, not to the page.
QLabel *TBasePrintPage::AddLabel(QWidget *parent, const char *name, const QRect &rect, const QString &text,
                                 int pixelSize, bool bold, Qt::Alignment align)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    label->setFont(PrintFont(pixelSize, bold));
    label->setAlignment(align);
    // Data such as a description with angle brackets is printed as typed instead of being read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Makes a framed box with a caption band inside its one-pixel border. The band takes up y 1 to 17,
// so content has to start below that. It is named after the panel: TotalsPanel gets
// TotalsPanelCaption.
QFrame *TBasePrintPage::AddPanel(const char *name, const QRect &rect, const QString &caption)
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(rect);
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    QLabel *band = AddLabel(panel, "", QRect(1, 1, rect.width() - 2, 16), caption, 11, true,
                            Qt::AlignHCenter | Qt::AlignVCenter);
    band->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
    PaintBand(band);
    return panel;
}

// Takes the top in page coordinates and converts it to the panel's own. On an invoice the panel
// starts at 735, so the subtotal's 755 becomes 20.
QLabel *TBasePrintPage::AddTotalLine(QFrame *panel, const char *name, int pageTop, const QString &caption)
{
    const int top = pageTop - panel->y();
    AddLabel(panel, "", QRect(8, top, 125, 14), caption, 11, true)
        ->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
    // Values end at page x 686.
    const int right = 686 - panel->x();
    // With the panel at x 490 the right edge is 686 - 490 = 196, and the value occupies 126 to 196
    // in the panel.
    return AddLabel(panel, name, QRect(right - 70, top, 70, 14), QString(), 11, false,
                    Qt::AlignRight | Qt::AlignTop);
}

// Creates what the kinds share from the form, then adds the parts that depend on the kind. The
// message label and the terms panel do not exist for each kind, so code that uses them has to test
// for null.
void TBasePrintPage::BuildCommon()
{
    const TKindLayout layout = LayoutOf(m_kind);
    Ui::TBasePrintPage ui;
    ui.setupUi(this);
    // The form's blocks in the print font as plain text; the panels'
    // captions bold on their bands.
    for (QLabel *label : findChildren<QLabel *>()) {
        // The name's ending tells a panel caption from an ordinary label, so a caption on the form
        // must end in PanelCaption to get its band.
        const bool caption = label->objectName().endsWith(QStringLiteral("PanelCaption"));
        label->setFont(PrintFont(11, caption));
        label->setTextFormat(Qt::PlainText);
        if (caption)
            PaintBand(label);
    }
    // These sizes come after the loop, which would set them back to 11 pixels.
    ui.CompanyLabel->setFont(PrintFont(16, true));
    ui.CompanyAddressLabel->setFont(PrintFont(13, false));
    ui.TitleLabel->setFont(PrintFont(35, true));
    ui.VehicleLabel->setFont(PrintFont(12, true));
    ui.TitleLabel->setText(layout.title);
    ui.NumberPanelCaption->setText(layout.numberCaption);

    // The lines.
    m_grid = ui.ItemGrid;
    m_grid->resize(m_grid->width(), layout.gridHeight);
    m_grid->setFont(PrintFont(11, false));
    QHeaderView *header = m_grid->horizontalHeader();
    header->setFixedHeight(20);
    header->setFont(PrintFont(12, true));
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background: silver; color: black; border: none; "
                                         "border-right: 1px solid gray; padding-left: 3px; }"));
    // After the fonts, which the style sheets then keep.
    m_grid->setStyleSheet(QStringLiteral("QTableWidget::item { border-bottom: 1px solid gray; padding: 0 3px; }"));
    // Fitted to the width: the columns keep their proportions.
    const int widths[] = {127, 257, 84, 78, 120, 25};
    int designed = 0;
    for (int width : widths)
        designed += width;
    for (int column = 0; column < 6; ++column)
        m_grid->setColumnWidth(column, widths[column] * 696 / designed);

    if (layout.messageTop >= 0)
        AddLabel(this, "MessageLabel", QRect(9, layout.messageTop, 696, 16));

    // Totals, beside the install notes.
    const QRect notes = layout.notes;
    // The totals end level with the boxes beside them. On a work order that is 612 + 149 = 761,
    // the foot of the notes; on the other kinds it is 950, the foot of the terms.
    m_totals = AddPanel("TotalsPanel", QRect(490, notes.top(), 215, m_kind == TPrintFormKind::WorkOrder ? 149 : 950 - notes.top()),
                        QStringLiteral("Payment Information"));
    AddTotalLine(m_totals, "SubtotalLabel", notes.top() + 20, QStringLiteral("Subtotal:"));
    AddTotalLine(m_totals, "SalesTaxLabel", notes.top() + 36, QStringLiteral("Sales Tax:"));
    AddTotalLine(m_totals, "TotalLabel", notes.top() + 52, QStringLiteral("Total:"));

    QFrame *notesPanel = AddPanel("InstallNotesPanel", notes, QStringLiteral("Install Notes"));
    // The label starts at 19, below the caption band, and the 22 taken off the height leave 3
    // pixels at the bottom.
    AddLabel(notesPanel, "NotesLabel", QRect(6, 19, notes.width() - 12, notes.height() - 22))->setWordWrap(true);

    if (m_kind != TPrintFormKind::WorkOrder) {
        // On both remaining kinds the notes end at 884 (735 + 149 or 799 + 85), so one position
        // for the terms leaves a gap of 5.
        QFrame *terms = AddPanel("TermsPanel", QRect(8, 889, 475, 61), QStringLiteral("Terms"));
        AddLabel(terms, "TermsLabel", QRect(6, 19, 463, 38))->setWordWrap(true);
    }
}

// Searches nested children as well, so labels inside panels are found by name alone. The result is
// null when this kind of page has no such label.
QLabel *TBasePrintPage::Label(const char *name) const
{
    return findChild<QLabel *>(QString::fromLatin1(name));
}

// Looks among the page's direct children only; a frame inside a panel is not found.
QFrame *TBasePrintPage::Panel(const char *name) const
{
    return findChild<QFrame *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

QStringList TBasePrintPage::Texts() const
{
    QStringList texts;
    for (const QLabel *label : findChildren<QLabel *>())
        if (label->isVisibleTo(this) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

// --- Helpers -------------------------------------------------------------------------

bool TBasePrintPage::IsEventScheduled(const TSchedulerEvent &event)
{
    // An explicit EventScheduled field wins, even when it says false for an event that has an
    // InstallId. The id decides only when the field is null.
    const QVariant scheduled = event.CustomField(QStringLiteral("EventScheduled"));
    if (!scheduled.isNull())
        return scheduled.toBool();
    return !event.IsNull(QStringLiteral("InstallId"));
}

void TBasePrintPage::EventToInstall(TSchedulingData &data, const TSchedulerEvent &event,
                                    const kxEmployeeArray *technicians, kxScheduledInstall5 &install)
{
    // The module's conversion comes first, since the technicians assigned below replace the
    // installers it may have put in. With a null list its installers stay.
    data.EventToInstall(install, event);
    // The printed appointment's own technicians: the module's list may
    // belong to the last appointment edited.
    if (technicians)
        install.GetInstallers()->Assign(technicians);
}

// A null list gives an empty text, because the loop condition tests the pointer before counting.
QString TBasePrintPage::GetInstallersText(const kxEmployeeArray *installers)
{
    QStringList names;
    for (int i = 0; installers && i < installers->Count(); ++i)
        names << installers->GetItems(i)->Name;
    return names.join(QStringLiteral(", "));
}

QString TBasePrintPage::GetBaysText(const kxScheduledInstall5 &install, const TSchedulerStorage &storage)
{
    return TSchedulingData::GetBayNames(install.Bays, storage);
}

QString TBasePrintPage::LastNamePart(const QString &fullName)
{
    // QuickBooks full names join their levels with colons, so "Parts:Audio:Speaker" gives
    // "Speaker". A name without a colon comes back whole.
    return fullName.section(u':', -1);
}

// The first line is added even when it is empty, the others only when filled. An address with
// nothing in it therefore still joins to an empty string, which FillCompany tests for. Leaving out
// the first line suits callers that print the name elsewhere.
QString TBasePrintPage::FormatAddress(const QString &aggregate, bool withFirstLine)
{
    const TQBAddressFields address = AddressFromXml(aggregate);
    QStringList lines;
    if (withFirstLine)
        lines << address.Addr[0];
    // Lines 2 to 5 and the country: a foreign customer's address is whole.
    for (int i = 1; i < 5; ++i)
        if (!address.Addr[i].isEmpty())
            lines << address.Addr[i];
    const QString cityLine = AddressCityLine(address);
    if (!cityLine.isEmpty())
        lines << cityLine;
    if (!address.Country.isEmpty())
        lines << address.Country;
    return TrimTrailingLineBreaks(lines.join(QStringLiteral("\r\n")));
}

QString TBasePrintPage::Dollars(qint64 cents)
{
    return DollarsOf(CurrencyFromCents(cents));
}

QString TBasePrintPage::DollarsOf(Currency amount)
{
    // The amount is formatted without its sign so that the minus stands before the dollar sign:
    // -12.50 reads -$12.50.
    return (amount < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + FormatCurrency00(std::abs(amount));
}

// --- Filling -------------------------------------------------------------------------

void TBasePrintPage::FillPage(int page, const TPrintPageSource &source)
{
    // Shown and captioned again before the filling; UpdatePanels decides at the end whether the
    // panel stays.
    Panel("InstallPanel")->setVisible(true);
    Panel("InstallPanel")->findChild<QLabel *>(QStringLiteral("InstallPanelCaption"))
        ->setText(QStringLiteral("Installation Details"));
    FillCompany(source);
    FillHeader(page, source);
    FillCustomer(source);
    if (source.Install)
        FillAppointment(source);
    FillItems(page, source);
    FillTotals(source);
    FillExtra(source);
    // Must stay last: it reads the label texts, including those FillExtra may have set, to decide
    // which panels to hide.
    UpdatePanels(source);
}

// Does nothing here. Since it is called before UpdatePanels, texts set in this step still count
// when empty panels are hidden.
void TBasePrintPage::FillExtra(const TPrintPageSource &) {}

// The logo takes the place of the company's name and address, so with a logo the company data is
// not read. Without one, source.Company must not be null.
void TBasePrintPage::FillCompany(const TPrintPageSource &source)
{
    QLabel *logo = Label("LogoImage");
    if (!source.Logo.isNull()) {
        // Scaled to fit inside the label with its proportions kept, so one side may stay smaller
        // than the label.
        logo->setPixmap(source.Logo.scaled(logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logo->show();
        Label("CompanyLabel")->clear();
        Label("CompanyAddressLabel")->clear();
        return;
    }
    logo->hide();
    TibqCompany &company = *source.Company;
    Label("CompanyLabel")->setText(company.Property(QStringLiteral("CompanyName")));
    QStringList lines;
    const QString address = FormatAddress(company.Property(QStringLiteral("Address")), true);
    if (!address.isEmpty())
        lines << address;
    QString phone = FormatPhoneNumber(company.Property(QStringLiteral("Phone")));
    const QString fax = company.Property(QStringLiteral("Fax"));
    // The fax shares the phone's line, so a missing fax leaves no blank line in the block.
    if (!fax.isEmpty())
        phone += QStringLiteral("        Fax: ") + FormatPhoneNumber(fax);
    lines << phone;
    const QString web = company.Property(QStringLiteral("WebSite"));
    if (!web.isEmpty())
        lines << web;
    Label("CompanyAddressLabel")->setText(lines.join(QStringLiteral("\r\n")));
}

void TBasePrintPage::FillHeader(int page, const TPrintPageSource &source)
{
    TibqTransaction &txn = *source.Transaction;
    const QString date = txn.Property(QStringLiteral("TransactionDate"));
    // A missing date leaves the label empty instead of formatting an invalid date. The page index
    // counts from 0, so the page number below adds 1.
    Label("DateLabel")->setText(date.isEmpty() ? QString() : ShortDate(DateOf(ParseIsoDateTime(date))));
    Label("NumberLabel")->setText(txn.Property(QStringLiteral("RefNumber")));
    Label("PageNumLabel")->setText(QString::number(page + 1));
    Label("PONumberLabel")->setText(txn.Property(QStringLiteral("PONumber")));
    // The terms and message labels exist only on some kinds: a work order has no terms, and a
    // quote has no message.
    if (QLabel *terms = Label("TermsLabel"))
        terms->setText(txn.Property(QStringLiteral("TermsName")));
    if (QLabel *message = Label("MessageLabel"))
        message->setText(txn.Property(QStringLiteral("CustomerMessageName")));
}

void TBasePrintPage::FillCustomer(const TPrintPageSource &source)
{
    QLabel *info = Label("CustomerInfoLabel");
    info->setText(FormatAddress(source.Transaction->Property(QStringLiteral("BillingAddress")), true));
    // Has to follow setText, because it measures the text the label holds.
    FitHeight(info);
    TibqCustomer &customer = *source.Customer;
    Label("PhoneLabel")->setText(QStringLiteral("Phone: ") + FormatPhoneNumber(customer.Property(QStringLiteral("Phone"))));
    Label("AltPhoneLabel")
        ->setText(QStringLiteral("Alt. Phone: ") + FormatPhoneNumber(customer.Property(QStringLiteral("AltPhone"))));
    const QString email = customer.Property(QStringLiteral("Email"));
    Label("EmailLabel")->setText(m_kind == TPrintFormKind::Invoice ? email : QStringLiteral("Email: ") + email);
}

// Fills the panels about the vehicle and the appointment. FillPage calls this only when
// source.Install is set, and it is dereferenced here without a test.
void TBasePrintPage::FillAppointment(const TPrintPageSource &source)
{
    const kxScheduledInstall5 &install = *source.Install;
    // The cast is there for the two getters called through it, for the vehicle and for the
    // installers.
    auto &record = const_cast<kxScheduledInstall5 &>(install);
    const kxScheduledVehicle3 &vehicle = *record.GetScheduledVehicle();
    // An empty make alone decides for "Unknown Vehicle", whatever the other fields hold. The four
    // texts go in with one arg call, so a percent sign followed by a digit in one of them is not
    // taken for a place marker, and simplified closes the double spaces that empty parts leave.
    Label("VehicleLabel")
        ->setText(vehicle.Make.isEmpty()
                      ? QStringLiteral("Unknown Vehicle")
                      : QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(vehicle.Year)
                            .arg(vehicle.Make, vehicle.Model, vehicle.BodyType, vehicle.TrimLevel)
                            .simplified());
    Label("ColorLabel")->setText(QStringLiteral("Color: ") + vehicle.Color);
    Label("VINLabel")->setText(QStringLiteral("VIN#: ") + vehicle.VINNumber);
    Label("OdometerLabel")->setText(QStringLiteral("Odometer: ") + vehicle.Odometer);
    Label("LicenseLabel")->setText(QStringLiteral("License: ") + vehicle.License);
    Label("StockLabel")->setText(QStringLiteral("Stock#: ") + vehicle.StockNumber);
    Label("RONumberLabel")->setText(QStringLiteral("RO Number: ") + install.RONumber);
    Label("TechniciansLabel")->setText(QStringLiteral("Technicians: ") + GetInstallersText(record.GetInstallers()));
    Label("SalesRepLabel")
        ->setText(QStringLiteral("Sales Rep: ") + source.Transaction->Property(QStringLiteral("SalesRepName")));
    Label("BaysLabel")->setText(source.BayNames);
    const QDateTime start = FromDateTime(install.StartTime);
    Label("AppointmentDateLabel")->setText(QStringLiteral("Date: ") + ShortDate(start.date()));
    // An all-day appointment has no meaningful times, so the end label is cleared to leave no
    // times on the page.
    if (install.AllDayEvent) {
        Label("StartTimeLabel")->setText(QStringLiteral("All day appointment"));
        Label("EndTimeLabel")->clear();
    } else {
        Label("StartTimeLabel")->setText(QStringLiteral("Start Time: ") + LongTime(start.time()));
        Label("EndTimeLabel")->setText(QStringLiteral("End Time: ") + LongTime(FromDateTime(install.EndTime).time()));
    }
    // The appointment stores a colour, not a caption, so the caption is looked up by colour. The
    // first match wins, and an unknown colour leaves nothing after "Label: ".
    QString labelCaption;
    for (const TSchedulerLabel &label : SchedulerLabels())
        if (label.Color == install.LabelColor) {
            labelCaption = label.Caption;
            break;
        }
    Label("LabelLabel")->setText(QStringLiteral("Label: ") + labelCaption);
    QString work = install.Subject;
    if (!install.Description.isEmpty())
        work += QStringLiteral("\r\n") + install.Description;
    Label("WorkLabel")->setText(work);
    QString notes = install.Notes;
    // A quote leaves out the vehicle's own notes. On the other kinds they follow the appointment's
    // notes, with a line break only when both are present.
    if (m_kind != TPrintFormKind::Estimate && !vehicle.Notes.isEmpty())
        notes = notes.isEmpty() ? vehicle.Notes : notes + QStringLiteral("\r\n") + vehicle.Notes;
    Label("NotesLabel")->setText(notes);
}

void TBasePrintPage::FillItems(int page, const TPrintPageSource &source)
{
    TibqTransaction &txn = *source.Transaction;
    const int perPage = LinesPerPage();
    const int first = page * perPage;
    const int rows = std::max(0, std::min(txn.ItemCount() - first, perPage));
    m_grid->setRowCount(rows);
    auto itemOf = [&](int line) { return LastNamePart(txn.ItemProperty(line, QStringLiteral("ItemName"))); };
    // Each page's rows by Item; lines of one item keep the transaction's order.
    std::vector<int> lines(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        lines[std::size_t(row)] = first + row;
    // Sorts line numbers instead of cells, so the lookups below still address the right
    // transaction line. Sorting happens within the page, so which lines fall on a page depends on
    // their order in the transaction.
    std::stable_sort(lines.begin(), lines.end(), [&](int a, int b) {
        return itemOf(a).compare(itemOf(b), Qt::CaseInsensitive) < 0;
    });
    for (int row = 0; row < rows; ++row) {
        const int line = lines[std::size_t(row)];
        auto cell = [&](int column, const QString &text, bool right) {
            auto *item = new QTableWidgetItem(text);
            item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes an earlier one in the same cell,
            // so a page can be filled again.
            m_grid->setItem(row, column, item);
        };
        cell(0, itemOf(line), false);
        cell(1, txn.ItemProperty(line, QStringLiteral("ItemDescription")), false);
        // A percentage line says its percentage and has no quantity; a
        // subtotal has neither quantity nor rate.
        const QString percent = txn.ItemProperty(line, QStringLiteral("ItemRatePercent")).trimmed();
        const QString kept = txn.ItemProperty(line, QStringLiteral("ItemRate")).trimmed();
        const QString quantity = txn.Config(QStringLiteral("Items[%1].Quantity").arg(line)).trimmed();
        // Both texts empty is how a subtotal line is recognised. A line with a rate but no
        // quantity prints 0, and one with a quantity but no rate prints a rate of zero.
        const bool neither = quantity.isEmpty() && kept.isEmpty();
        cell(2, !percent.isEmpty() || neither ? QString() : quantity.isEmpty() ? QStringLiteral("0") : quantity, true);
        const bool prices = source.ShowPrices;
        const QString rate = !percent.isEmpty() ? TTransactionLineModel::FormatPercent(percent.toDouble())
                             : neither          ? QString()
                                                : GridRate(kept);
        // With prices switched off, rate and amount stay blank while the quantity is still
        // printed.
        cell(3, prices ? rate : QString(), true);
        cell(4, prices ? GridMoney(txn.ItemCents(line, QStringLiteral("ItemAmount"))) : QString(), true);
    }
    // Comes after the rows, since it measures the texts now in the cells.
    FitNumberColumns();
}

void TBasePrintPage::FitNumberColumns()
{
    // A number is never cut: its column takes the room it needs from Description.
    const QFontMetrics metrics(m_grid->font());
    constexpr int Padding = 16;   // the cell's padding, the text margins and the grid line
    constexpr int Description = 1;
    for (int column = 2; column <= 4; ++column) {
        // Starts from the present width, so a column can grow but never shrink.
        int needed = m_grid->columnWidth(column);
        for (int row = 0; row < m_grid->rowCount(); ++row)
            if (const QTableWidgetItem *item = m_grid->item(row, column))
                needed = std::max(needed, metrics.horizontalAdvance(item->text()) + Padding);
        // A rate column of 78 that needs 110 takes 32 from a Description of 258, leaving 226. One
        // column may take at most half of what Description has at that moment, so even three very
        // wide columns leave it 33 pixels: 258, 129, 65, 33. Past that limit the column stays
        // narrower than its number needs.
        const int extra = std::min(needed - m_grid->columnWidth(column), m_grid->columnWidth(Description) / 2);
        if (extra <= 0)
            continue;
        // What one column gains the other loses, so the grid's total width does not change.
        m_grid->setColumnWidth(Description, m_grid->columnWidth(Description) - extra);
        m_grid->setColumnWidth(column, m_grid->columnWidth(column) + extra);
    }
}

void TBasePrintPage::FillTotals(const TPrintPageSource &source)
{
    TibqTransaction &txn = *source.Transaction;
    const qint64 subtotal = txn.Cents(QStringLiteral("Subtotal"));
    const qint64 tax = txn.Cents(QStringLiteral("SalesTaxTotal"));
    Label("SubtotalLabel")->setText(Dollars(subtotal));
    Label("SalesTaxLabel")->setText(Dollars(tax));
    // Added up in whole cents, so no rounding can separate the total from the two amounts above
    // it. The figures are those of the whole transaction and repeat on each page.
    Label("TotalLabel")->setText(Dollars(subtotal + tax));
}

void TBasePrintPage::UpdatePanels(const TPrintPageSource &source)
{
    Panel("WorkPanel")->setVisible(!Label("WorkLabel")->text().isEmpty());
    Panel("InstallNotesPanel")->setVisible(!Label("NotesLabel")->text().isEmpty());
    Panel("AppointmentPanel")->setVisible(source.Install != nullptr);
    // FillAppointment writes at least the captions, such as "License: ", so after it has run the
    // panel always stays. The test matters for pages without an appointment.
    bool details = false;
    for (const char *name : {"VehicleLabel", "LicenseLabel", "VINLabel", "TechniciansLabel", "ColorLabel",
                             "OdometerLabel", "RONumberLabel", "StockLabel"})
        details = details || !Label(name)->text().isEmpty();
    Panel("InstallPanel")->setVisible(details);
    // A work order has no terms panel, hence the test for null; the label exists whenever the
    // panel does.
    if (QFrame *terms = Panel("TermsPanel"))
        terms->setVisible(!Label("TermsLabel")->text().isEmpty());
}

// --- The print run -------------------------------------------------------------------

namespace {
TBasePrintForm::KeyState &KeyStateSeam()
{
    // One function shared by all forms, created at first use, so it does not depend on the order
    // in which static objects are initialised.
    static TBasePrintForm::KeyState state;
    return state;
}
} // namespace

TBasePrintForm::TBasePrintForm(TPrintFormKind kind, const QString &linkName, QWidget *owner)
    : QWidget(owner), m_kind(kind)
{
    // A host for the pages, never shown as a window of its own.
    setWindowFlag(Qt::Window, false);
    setAttribute(Qt::WA_DontShowOnScreen);
    // PrintTransaction lays out its pages by the form's width and height, so the form must be
    // exactly one page in size.
    resize(TBasePrintPage::PageWidth, TBasePrintPage::PageHeight);
    hide();
    m_link = std::make_unique<TFixedPageReportLink>(linkName, this);
}

TBasePrintForm::~TBasePrintForm() = default;

int TBasePrintForm::PageCount() const
{
    return m_link->PageWidgetCount();
}

TBasePrintPage *TBasePrintForm::Page(int index) const
{
    return qobject_cast<TBasePrintPage *>(m_link->PageWidget(index));
}

// Passing an empty function brings the real keyboard state back, because KeyDown then falls
// through to IsKeyDown.
void TBasePrintForm::SetKeyState(KeyState state)
{
    KeyStateSeam() = std::move(state);
}

bool TBasePrintForm::KeyDown(int virtualKey)
{
    return KeyStateSeam() ? KeyStateSeam()(virtualKey) : IsKeyDown(virtualKey);
}

// Loads the data, builds and fills the pages, then previews or prints them. It throws when there
// is no scheduling data or the logo file cannot be read. A transaction without lines ends with a
// message instead of an empty print job.
void TBasePrintForm::PrintTransaction(TibqTransaction &transaction, const QString &txnId,
                                      const TSchedulerEvent *event, bool preview, const kxEmployeeArray *technicians,
                                      const PageFactory &makePage, TPrintPageSource source)
{
    TSchedulingData *data = SchedulingData();
    if (!data)
        throw Exception(QStringLiteral("The scheduling data is not available."));
    // The source points to these two locals, so they are declared outside the block and must
    // outlive the filling of the pages.
    TibqCustomer customer;
    kxScheduledInstall5 install;
    {
        // Limited to the loading and filling: the busy cursor is gone again before the message box
        // or the preview opens.
        BusyCursorScope busy;
        // The connection must be set before Get reads the transaction, and the customer id used
        // below comes from what Get has read.
        transaction.QBConnectionString = data->GetConnectionString();
        transaction.Get(txnId);
        data->LoadCustomerInto(transaction.Property(QStringLiteral("CustomerId")), customer);
        source.Transaction = &transaction;
        source.Customer = &customer;

        const int perPage = TBasePrintPage::LinesPerPage(m_kind);
        // Rounds up: 21 lines at 10 to a page give (21 + 9) / 10 = 3 pages, and no lines give 9 /
        // 10 = 0.
        const int pages = (transaction.ItemCount() + perPage - 1) / perPage;
        if (pages > 0) {
            source.Company = data->GetCompany();
            const QString logoFile = LogoFileNameSetting.Get(*data->GetSettings());
            // A logo path that is empty or names no file falls back to the company's name and
            // address. A file that exists but cannot be decoded stops the printing with an error.
            if (!logoFile.isEmpty() && QFileInfo(logoFile).isFile()) {
                QImageReader reader(logoFile);
                const QImage logo = reader.read();
                if (logo.isNull())
                    throw Exception(QStringLiteral("The logo \"%1\" cannot be read: %2")
                                        .arg(logoFile, reader.errorString()));
                source.Logo = QPixmap::fromImage(logo);
            }
            // Without an event, or with one that is not scheduled, source.Install is not set here
            // and the appointment step is skipped unless the caller supplied one.
            if (event && TBasePrintPage::IsEventScheduled(*event)) {
                TBasePrintPage::EventToInstall(*data, *event, technicians, install);
                source.Install = &install;
                source.BayNames = TBasePrintPage::GetBaysText(install, data->SchedulerStorage());
            }
            for (int index = 0; index < pages; ++index) {
                TBasePrintPage *page = makePage(this);
                // The pages stand one below the other in the host, so page index 2 starts two page
                // heights down.
                page->setGeometry(0, index * height(), width(), height());
                page->FillPage(index, source);
                m_link->AddPage(page);
            }
        }
    }
    // Set even when there are no pages, using the same title that stands on the page and the
    // transaction's number.
    m_link->SetDocumentCaption(
        PrintDocumentCaption(LayoutOf(m_kind).title, transaction.Property(QStringLiteral("RefNumber"))));
    if (m_link->PageWidgetCount() == 0) {
        // Printing nothing without a word looked like a lost print job.
        ShowMessageBox(MessageKind::Information,
                       QStringLiteral("Transaction %1 has no lines, so there is nothing to print.")
                           .arg(transaction.Property(QStringLiteral("RefNumber"))),
                       parentWidget());
        return;
    }
    // The dialogs get the form's parent as their owner, because the form itself is a hidden host.
    PreviewOrPrintPlainReportLink(*m_link, preview, parentWidget());
}

} // namespace korv
