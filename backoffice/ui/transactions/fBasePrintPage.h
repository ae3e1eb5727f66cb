#pragma once

// The printed work orders, invoices and quotes: one 700 by 950 pixel page
// widget per group of lines, filled from the QuickBooks transaction, its
// customer, the company and the appointment, and printed through a
// fixed-page report link on the one path of preview, printer and PDF.

#include "SchedulerStorage.h"
#include "uQBMoney.h"
#include "widgets/FixedPageReportLink.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QTableWidget;

namespace korv {

class TibqCompany;
class TibqCustomer;
class TibqTransaction;
class TQBReceivedPayment;
class TSchedulingData;
class kxEmployeeArray;
class kxScheduledInstall5;

enum class TPrintFormKind { WorkOrder, Invoice, Estimate };

// Everything a page is filled from; the print form owns it for the run.
struct TPrintPageSource {
    TibqTransaction *Transaction = nullptr;
    TibqCustomer *Customer = nullptr;
    TibqCompany *Company = nullptr;
    QPixmap Logo;                                 // null without a logo file
    const kxScheduledInstall5 *Install = nullptr; // null unless the event is a scheduled appointment
    QString BayNames;
    bool ShowPrices = true;                       // invoices may hide the line prices
    const TQBReceivedPayment *Payment = nullptr;  // invoices: the payment that applies to it
};

class TBasePrintPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int PageWidth = 700;
    static constexpr int PageHeight = 950;

    ~TBasePrintPage() override;

    TPrintFormKind Kind() const { return m_kind; }
    // Lines on one page: 10 on work orders, 17 on invoices, 21 on quotes.
    static int LinesPerPage(TPrintFormKind kind);
    int LinesPerPage() const { return LinesPerPage(m_kind); }

    // Fills the page with number `page` (0-based).
    void FillPage(int page, const TPrintPageSource &source);

    // Helpers of the three pages.
    // The custom field "EventScheduled" when it holds a value, else whether
    // "InstallId" holds one.
    static bool IsEventScheduled(const TSchedulerEvent &event);
    // The appointment the event stands for, with the given technicians (the
    // module's current list when none are given).
    static void EventToInstall(TSchedulingData &data, const TSchedulerEvent &event,
                               const kxEmployeeArray *technicians, kxScheduledInstall5 &install);
    static QString GetInstallersText(const kxEmployeeArray *installers);
    static QString GetBaysText(const kxScheduledInstall5 &install, const TSchedulerStorage &storage);
    // The part after the last colon of an item's full name.
    static QString LastNamePart(const QString &fullName);
    // Lines of an address aggregate: line 1 when asked for, the further
    // lines that are set, "City, State PostalCode" and the country.
    static QString FormatAddress(const QString &aggregate, bool withFirstLine);
    // "$0.00" of an amount in cents or in currency.
    static QString Dollars(qint64 cents);
    static QString DollarsOf(Currency amount);

    // The blocks, for tests and the pages.
    QLabel *Label(const char *name) const;
    QFrame *Panel(const char *name) const;
    QTableWidget *ItemGrid() const { return m_grid; }
    // The visible text of the page, block by block (tests).
    QStringList Texts() const;

protected:
    TBasePrintPage(TPrintFormKind kind, QWidget *parent);

    // The page's own steps after the common ones.
    virtual void FillExtra(const TPrintPageSource &source);

    // Layout helpers: geometry in page pixels, or relative to the panel.
    QLabel *AddLabel(QWidget *parent, const char *name, const QRect &rect, const QString &text = QString(),
                     int pixelSize = 11, bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    QFrame *AddPanel(const char *name, const QRect &rect, const QString &caption);
    // A caption on the left and its value right-aligned to page x 686.
    QLabel *AddTotalLine(QFrame *panel, const char *name, int pageTop, const QString &caption);
    QFrame *TotalsPanel() const { return m_totals; }

private:
    void BuildCommon();
    void FillCompany(const TPrintPageSource &source);
    void FillHeader(int page, const TPrintPageSource &source);
    void FillCustomer(const TPrintPageSource &source);
    void FillAppointment(const TPrintPageSource &source);
    void FillItems(int page, const TPrintPageSource &source);
    void FitNumberColumns();
    void FillTotals(const TPrintPageSource &source);
    void UpdatePanels(const TPrintPageSource &source);

    TPrintFormKind m_kind;
    QTableWidget *m_grid = nullptr;
    QFrame *m_totals = nullptr;
};

// The host of a print run: never shown, 700 by 950 pixels, the pages laid
// one under the other. The editor makes it, runs one entry point and frees
// it; the pages and the link go with it.
class TBasePrintForm : public QWidget {
    Q_OBJECT

public:
    ~TBasePrintForm() override;

    TFixedPageReportLink &Link() { return *m_link; }
    int PageCount() const;
    TBasePrintPage *Page(int index) const;

    // Test seams: the state of a modifier key (IsKeyDown) and the output
    // (preview or print) of the composed link.
    using KeyState = std::function<bool(int virtualKey)>;
    static void SetKeyState(KeyState state);
    static bool KeyDown(int virtualKey);

protected:
    TBasePrintForm(TPrintFormKind kind, const QString &linkName, QWidget *owner);

    using PageFactory = std::function<TBasePrintPage *(QWidget *form)>;
    // Reads the transaction and its customer, builds a page per group of
    // lines and previews or prints them. A transaction without lines prints
    // nothing and says so. `prepare` runs once the transaction is read.
    void PrintTransaction(TibqTransaction &transaction, const QString &txnId, const TSchedulerEvent *event,
                          bool preview, const kxEmployeeArray *technicians, const PageFactory &makePage,
                          TPrintPageSource source);

private:
    TPrintFormKind m_kind;
    std::unique_ptr<TFixedPageReportLink> m_link;
};

} // namespace korv
