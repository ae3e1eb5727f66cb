#pragma once

// The payment windows through their real widgets, offscreen, against the
// demo company served in process and the merchant test service over HTTP:
// the fixture the payment window tests share.

#include "HTTPServiceHost.h"
#include "QBMSService.h"
#include "SchedulingFixture.h"
#include "fApplyPayments.h"
#include "fReceivePayments.h"
#include "kxMessageDispatcher.h"
#include "widgets/TaskDialog.h"

#include <QDialog>
#include <QString>
#include <QHash>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace korv {
class TXmlNode;
}

namespace korv::test {

// Not the card on file.
inline const QString TestCard = QStringLiteral("4242424242424242");
inline const QString TestCode = QStringLiteral("0123");

// Counts what the dispatcher carries.
class TReceived : public TkxMessageReceiver {
public:
    QStringList Invoices;
    void Receive(int code, const std::any &object, TkxMessageReceiver *) override;
};

class PaymentWindowsTest : public SchedulingDataTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TApplyPaymentsFrame> Frame(const char *listId, const char *name);
    // The "Receive Payments" window as it opens, its first events run.
    std::unique_ptr<TReceivePaymentsForm> OpenReceivePayments();
    static void EnterAmount(TApplyPaymentsFrame &frame, const QString &amount);
    // A check of 10.00 from the customer, dated 3 May 2010, applied.
    void ReceiveCheck(const char *listId, const char *name, const char *ref);
    static QString Payments(const TApplyPaymentsFrame &frame);
    QStringList Adds() const;
    // The customer's payments in QuickBooks: "amount/card transaction".
    QStringList PaymentsInQuickBooks(const QString &customer = QStringLiteral("Pat Payne"));
    // The payment method each of the customer's payments is filed under.
    QStringList PaymentMethodsInQuickBooks(const QString &customer = QStringLiteral("Pat Payne"));
    QStringList StoredPayments(const QString &customer, const std::function<QString(const TXmlNode &)> &describe);
    // Neither the test card nor its code in any file the test wrote.
    void ExpectNoCardInFiles();
    static QStringList WidgetTexts(QWidget *root);
    void PayByCard(TApplyPaymentsFrame &frame);

    QString m_key = QStringLiteral("Software\\Quellton, Inc.\\KORV\\QBMS\\");
    TROServer m_merchantServer;
    std::unique_ptr<testsvc::THTTPServiceHost> m_merchantHost;
    testsvc::TQBMSService m_merchant;
    TaskDialog::Answerer m_previousAnswerer;
    QStringList m_dialogs;
    // The "More information" of the last dialog of each instruction.
    QHash<QString, QString> m_expandedTexts;
    std::map<QString, int> m_answers;   // by instruction
    QStringList m_errors;
    QString m_chargeCard;               // typed into the charge dialog
    int m_chargeResult = QDialog::Accepted;
    QStringList m_chargeFormTexts;
    TReceived m_received;
};

} // namespace korv::test
