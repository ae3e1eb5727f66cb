/*
 * Builds benchmark company files of a given size and keeps finished ones on disk for later runs.
 * GrownCompany returns a finished file if it finds one; otherwise it starts from the largest
 * smaller file, or from a freshly seeded one with the big customer added, and has
 * AddGrownCustomers append the missing range. Requests travel through Send as one envelope per
 * batch, and Ids turns each reply into record ids or an exception. Those ids feed the next batch,
 * so customers come before invoices and invoices before payments. Names, dates and amounts are
 * computed from the customer's number alone, so growing in stages gives the same ones as growing
 * in one go.
 */
#include "CompanyGrowth.h"

#include "Exception.h"
#include "QBDemoCompany.h"
#include "QBStandIn.h"
#include "XmlTree.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace korv::bench {

namespace {

// Bump when what a grown company holds changes: older caches are then left alone.
const QString Recipe = QStringLiteral("v1");
// Requests per message set while growing: few file opens, bounded answers.
constexpr int Batch = 250;
// Each size is grown from the next smaller one.
const int Sizes[] = {1000, 5000, 20000};

QString Escaped(QString text)
{
    // The ampersand goes first: the other way round, "A<B" would become "A&lt;B" and then
    // "A&amp;lt;B".
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
}

// The Ret elements of every answer in a reply, in order; throws on an error status.
std::vector<QString> Ids(const QString &reply, const QString &ret, const QString &idName)
{
    const auto document = ParseXmlTree(reply);
    const TXmlNode *messages = document->FirstChild(QStringLiteral("QBXMLMsgsRs"));
    std::vector<QString> ids;
    // One entry per answer, even when the answer holds no such element (an empty string then), so
    // entry i belongs to request i of the batch. Callers index by that position.
    for (int i = 0; messages && i < messages->ChildCount(); ++i) {
        const TXmlNode *rs = messages->Child(i);
        if (rs->Attribute(QStringLiteral("statusCode")) != QStringLiteral("0"))
            throw Exception(QStringLiteral("%1: %2").arg(rs->Name(), rs->Attribute(QStringLiteral("statusMessage"))));
        const TXmlNode *found = rs->FirstChild(ret);
        ids.push_back(found ? found->ChildText(idName) : QString());
    }
    return ids;
}

QString InvoiceAdd(const QString &customerId, const QDate &date, int quantity)
{
    // The fixed rate of 75.00 is counted on by AddGrownCustomers, which works out the invoice
    // total again for the payment; change both together.
    return QStringLiteral("<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                          "<TxnDate>%2</TxnDate><InvoiceLineAdd><ItemRef><ListID>%3</ListID></ItemRef>"
                          "<Quantity>%4</Quantity><Rate>75.00</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>")
        .arg(customerId, date.toString(Qt::ISODate), QString::fromLatin1(testsvc::qbdemo::ItemInstallLabor))
        .arg(quantity);
}

QString Stamp()
{
    // The clock starts at the first call and is shared by the whole process, so the first progress
    // line reads about 0.0 and later ones count from there.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return QString::number(clock.elapsed() / 1000.0, 'f', 1);
}

void AddBigCustomer(const QString &file)
{
    const auto customer =
        Ids(Send(file, QStringLiteral("<CustomerAddRq><CustomerAdd><Name>%1</Name></CustomerAdd></CustomerAddRq>")
                           .arg(QString::fromLatin1(BigCustomerName))),
            QStringLiteral("CustomerRet"), QStringLiteral("ListID"));
    for (int first = 0; first < BigCustomerInvoices; first += Batch) {
        QString requests;
        // 2024 has 366 days, so the dates run from January 1 to December 31 and start over at i =
        // 366. Quantities cycle through 1 to 4, giving invoices of 75 to 300. No payment is added,
        // which leaves them all open.
        for (int i = first; i < std::min(first + Batch, BigCustomerInvoices); ++i)
            requests += InvoiceAdd(customer.front(), QDate(2024, 1, 1).addDays(i % 366), 1 + i % 4);
        // The ids are not needed here; the call is made for its status check, without which a
        // refused invoice would go unnoticed.
        Ids(Send(file, requests), QStringLiteral("InvoiceRet"), QStringLiteral("TxnID"));
    }
}

} // namespace

QString QbXml(const QString &requests)
{
    // With stopOnError the requests after a failed one are not carried out, so a batch may be left
    // half done; Ids then throws on the failed answer.
    return QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"13.0\"?><QBXML>"
                          "<QBXMLMsgsRq onError=\"stopOnError\">%1</QBXMLMsgsRq></QBXML>")
        .arg(requests);
}

QString Send(const QString &companyFile, const QString &requests)
{
    testsvc::TQBStandInRequest request;
    request.CompanyFile = companyFile;
    request.Application = QStringLiteral("KORV");
    request.Version = QStringLiteral("13.0");
    request.Text = QbXml(requests);
    const auto reply = testsvc::TQBStandIn::Serve(request);
    // This covers only failures of the call as a whole, where Text holds the message. A single
    // refused request still comes back as a normal reply, and its status has to be checked with
    // Ids.
    if (reply.Error != 0)
        throw Exception(reply.Text);
    return reply.Text;
}

// n must not be negative, as it indexes the lists. Changing either list or its order changes the
// names, so cached companies would no longer match: bump Recipe with it.
QString GrownCustomerName(int n)
{
    // Weighted toward the common initials, as a real list is: M, S, B, C ...
    static const char *const surnames[] = {
        "Miller", "Smith", "Brown", "Moore", "Martin", "Clark", "Baker", "Hall", "Morgan", "Garcia", "Young", "King",
        "Wright", "Lopez", "Hill", "Scott", "Green", "Adams", "Nelson", "Carter", "Mitchell", "Perez", "Roberts",
        "Turner", "Phillips", "Campbell", "Parker", "Evans", "Edwards", "Collins", "Stewart", "Sanchez", "Morris",
        "Rogers", "Reed", "Cook", "Murphy", "Bell", "Bailey", "Rivera", "Cooper", "Richardson", "Cox", "Howard",
        "Ward", "Torres", "Peterson", "Gray", "Ramirez", "James", "Watson", "Brooks", "Kelly", "Sanders", "Price",
        "Bennett", "Wood", "Barnes", "Ross", "Henderson", "Jenkins", "Perry", "Powell", "Long", "Patterson", "Hughes",
        "Flores", "Washington", "Butler", "Simmons", "Foster", "Gonzales", "Bryant", "Alexander", "Russell",
        "Griffin", "Diaz", "Hayes", "Myers", "Ford", "Hamilton", "Graham", "Sullivan", "Wallace", "Woods", "Cole",
        "West", "Jordan", "Owens", "Reynolds", "Fisher", "Ellis", "Harrison", "Gibson", "McDonald", "Cruz",
        "Marshall", "Ortiz", "Gomez", "Murray", "Freeman", "Wells", "Webb", "Simpson", "Stevens", "Tucker", "Porter",
        "Hunter", "Hicks", "Crawford", "Henry", "Boyd", "Mason", "Morales", "Kennedy", "Warren", "Dixon", "Ramos",
        "Reyes", "Burns", "Gordon", "Shaw", "Holmes", "Rice", "Robertson", "Hunt", "Black", "Daniels", "Palmer",
        "Mills", "Nichols", "Grant", "Knight", "Ferguson", "Rose", "Stone", "Hawkins", "Dunn", "Perkins", "Hudson",
        "Spencer", "Gardner", "Stephens", "Payne", "Pierce", "Berry", "Matthews", "Arnold", "Wagner", "Willis",
        "Ray", "Watkins", "Olson", "Carroll", "Duncan", "Snyder", "Hart", "Cunningham", "Bradley", "Lane", "Andrews",
        "Ruiz", "Harper", "Fox", "Riley", "Armstrong", "Carpenter", "Weaver", "Greene", "Lawrence", "Elliott",
        "Chavez", "Sims", "Austin", "Peters", "Kelley", "Franklin", "Lawson", "Fields", "Vasquez", "Zimmer",
        "Quincy", "Ivers", "Underwood", "Vaughn", "York", "Ochoa", "Eaton", "Nash", "Irwin", "Xavier"};
    static const char *const givens[] = {"Alex", "Dana", "Jordan", "Casey", "Morgan", "Riley", "Taylor", "Jamie",
                                         "Robin", "Sam", "Lee", "Pat", "Drew", "Kim", "Avery", "Quinn"};
    // The given name moves on once per full pass through the surnames: 0 is "Miller Alex 00000"
    // and 1 is "Smith Alex 00001". The pairs repeat after surnameCount * givenCount customers, and
    // the number at the end keeps the names distinct.
    constexpr int surnameCount = int(std::size(surnames)), givenCount = int(std::size(givens));
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1StringView(surnames[n % surnameCount]), QLatin1StringView(givens[(n / surnameCount) % givenCount]))
        .arg(n, 5, 10, QLatin1Char('0'));
}

void AddGrownCustomers(const QString &companyFile, int first, int last)
{
    // Each round sends three message sets for the same customers: the customers, then their
    // invoices, then the payments. An empty range sends nothing.
    for (int start = first; start < last; start += Batch) {
        const int end = std::min(start + Batch, last);
        QString customers;
        for (int n = start; n < end; ++n)
            customers += QStringLiteral("<CustomerAddRq><CustomerAdd><Name>%1</Name><Phone>503-555-%2</Phone>"
                                        "</CustomerAdd></CustomerAddRq>")
                             .arg(Escaped(GrownCustomerName(n)))
                             .arg(n % 10000, 4, 10, QLatin1Char('0'));
        const auto customerIds = Ids(Send(companyFile, customers), QStringLiteral("CustomerRet"), QStringLiteral("ListID"));
        QString invoices;
        std::vector<QDate> dates;
        // 7919 shares no factor with 730, so any 730 consecutive numbers land on 730 different
        // days. Customer 1 gets day 619, which is 2026-09-12. The qint64 keeps the product from
        // overflowing for large n.
        for (int n = start; n < end; ++n) {
            // Spread over the two years, not in the order of the names.
            dates.push_back(QDate(2025, 1, 1).addDays(qint64(n) * 7919 % 730));
            invoices += InvoiceAdd(customerIds[std::size_t(n - start)], dates.back(), 1 + n % 3);
        }
        const auto invoiceIds = Ids(Send(companyFile, invoices), QStringLiteral("InvoiceRet"), QStringLiteral("TxnID"));
        QString payments;
        for (int n = start; n < end; ++n) {
            const std::size_t i = std::size_t(n - start);
            // Must equal quantity times rate of the invoice above. Customer 4 has quantity 2 and
            // pays all 150.00; customer 5 has quantity 3, owes 225 and pays 112.50. Dividing by
            // 2.0 keeps the half dollar.
            const int total = 75 * (1 + n % 3);
            // Every other invoice stays partly open.
            const QString amount = QString::number(n % 2 == 0 ? total : total / 2.0, 'f', 2);
            // The amount fills both the payment's total and the part applied to the invoice, so no
            // credit is left over. Payment comes 12 days after the invoice but not past the end of
            // 2026: an invoice of 2026-12-25 is paid on 2026-12-31.
            payments += QStringLiteral("<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><ListID>%1</ListID>"
                                       "</CustomerRef><TxnDate>%2</TxnDate><TotalAmount>%3</TotalAmount>"
                                       "<AppliedToTxnAdd><TxnID>%4</TxnID><PaymentAmount>%3</PaymentAmount>"
                                       "</AppliedToTxnAdd></ReceivePaymentAdd></ReceivePaymentAddRq>")
                            .arg(customerIds[i], std::min(dates[i].addDays(12), QDate(2026, 12, 31)).toString(Qt::ISODate),
                                 amount, invoiceIds[i]);
        }
        Ids(Send(companyFile, payments), QStringLiteral("ReceivePaymentRet"), QStringLiteral("TxnID"));
        if (end % 1000 == 0)
            std::fprintf(stderr, "  %s s: %d customers\n", qPrintable(Stamp()), end);
    }
}

QString DefaultCacheFolder()
{
    const QByteArray set = qgetenv("KORV_BENCH_CACHE");
    // A variable that is set but empty counts as not set.
    if (!set.isEmpty())
        return QString::fromLocal8Bit(set);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/korv-bench");
}

QString GrownCompany(const QString &cacheFolder, int customers)
{
    // The recipe is part of the path, so a bumped one starts in a new folder and finds none of the
    // older files.
    const QString folder = cacheFolder + u'/' + Recipe;
    QDir().mkpath(folder);
    auto name = [&](int size) { return QStringLiteral("%1/company-%2.qbw").arg(folder).arg(size); };
    // Existence alone is proof of a whole file, since the final name is given only by the rename
    // at the end.
    if (QFile::exists(name(customers)))
        return name(customers);
    // Sizes is in ascending order, so the last match is the largest usable start. For 20,000
    // customers with only the 1,000 file there, growth starts at 1,000; the 5,000 file is not made
    // on the way.
    int from = 0;
    for (const int size : Sizes)
        if (size < customers && QFile::exists(name(size)))
            from = size;
    // Grown under a hidden name and renamed when whole: a run cut short leaves no half company.
    const QString partial = folder + QStringLiteral("/.company-%1.partial").arg(customers);
    // A leftover of an interrupted run has to go first, because QFile::copy does not overwrite an
    // existing file.
    QFile::remove(partial);
    // The big customer is added only to a fresh company; a copied one already has it from its own
    // start.
    if (from == 0) {
        testsvc::TQBStandIn::SeedDemoCompany(partial);
        AddBigCustomer(partial);
    } else if (!QFile::copy(name(from), partial)) {
        throw Exception(QStringLiteral("Cannot copy %1 to %2.").arg(name(from), partial));
    }
    std::fprintf(stderr, "growing %s from %d to %d customers\n", qPrintable(name(customers)), from, customers);
    AddGrownCustomers(partial, from, customers);
    // QFile::rename does not replace an existing target, so this also throws if a file of that
    // name has appeared in the meantime.
    if (!QFile::rename(partial, name(customers)))
        throw Exception(QStringLiteral("Cannot rename %1 to %2.").arg(partial, name(customers)));
    return name(customers);
}

} // namespace korv::bench
