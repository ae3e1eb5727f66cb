#pragma once

#include <QList>
#include <QWidget>

#include <memory>

namespace korv {

class TFixedPageReportLink;
class TPaymentPrintPage;
class TQBReceivedPayment;

// A payment's receipt: one page per 29 applied invoices, previewed or
// printed through the fixed-page report link. Lives for one output.
class TPaymentPrintForm : public QWidget {
    Q_OBJECT

public:
    explicit TPaymentPrintForm(QWidget *owner);
    ~TPaymentPrintForm() override;

    void PrintPayment(const TQBReceivedPayment &payment, bool preview, bool showOriginalAmount);
    // The pages of the receipt, as PrintPayment lays them out.
    void BuildPages(const TQBReceivedPayment &payment, bool showOriginalAmount);

    TFixedPageReportLink &PaymentLink() const { return *m_link; }
    const QList<TPaymentPrintPage *> &Pages() const { return m_pages; }

private:
    std::unique_ptr<TFixedPageReportLink> m_link;
    QList<TPaymentPrintPage *> m_pages;
};

} // namespace korv
