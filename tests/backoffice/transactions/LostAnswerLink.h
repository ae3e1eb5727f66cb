#pragma once

// What the adversaries of saves share: the stand-in behind a link that
// loses, holds back or keeps the answers of changes while the user cancels,
// and the company file read straight from its tables.

#include "QBStandIn.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <utility>

#include <gtest/gtest.h>

namespace korv::test {

inline const QByteArray LostAnswerReply =
    "ERROR 600\n600: The remote connector could not be reached: Operation too slow";

// How the link treats the next change sent: delivered; made, its answer
// lost; held back (it may arrive later, or never); held while the user
// cancels the wait.
enum class TLink { Deliver, Lose, Hold, Cancel };

class TLostAnswerLink {
public:
    // While down, every request is lost unread.
    bool Down = false;
    // The changes held back, to arrive late or never.
    QList<testsvc::TQBStandInRequest> Held;
    // The texts of the changes the link treated other than delivering.
    QStringList Sent;

    ~TLostAnswerLink() { Release(); }

    // The next change sent goes this way.
    void Arm(TLink link)
    {
        m_next = link;
        m_blockedFuture = {};
        if (link == TLink::Cancel) {
            m_blocked = {};
            m_release = {};
            m_blockedFuture = m_blocked.get_future();
            m_released = m_release.get_future().share();
        }
    }
    // For a waiter: the change armed to be cancelled is held now.
    bool Cancelling() const
    {
        return m_blockedFuture.valid() &&
               m_blockedFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // The held change's call ends, answered as lost.
    void Release()
    {
        if (m_released.valid()) {
            m_release.set_value();
            m_released = {};
        }
        m_next = TLink::Deliver;
    }

    // The answer the link gives, or empty to let the stand-in answer.
    QByteArray Intercept(const testsvc::TQBStandInRequest &request)
    {
        if (request.Action.isEmpty() && Down)
            return LostAnswerReply;
        if (!request.Text.contains(QStringLiteral("newMessageSetID")) || m_next == TLink::Deliver)
            return {};
        const TLink link = std::exchange(m_next, TLink::Deliver);
        Sent << request.Text;
        if (link == TLink::Lose) {
            testsvc::TQBStandIn::Serve(request);
            return LostAnswerReply;
        }
        Held << request;
        if (link == TLink::Cancel) {
            // Waits on a copy: Release() drops the member while this waits.
            const std::shared_future<void> released = m_released;
            m_blocked.set_value();
            released.wait();
        }
        return LostAnswerReply;
    }

private:
    TLink m_next = TLink::Deliver;
    std::promise<void> m_blocked, m_release;
    std::future<void> m_blockedFuture;
    std::shared_future<void> m_released;
};

// The first text matching pattern (an order's name, as "order-3-1"), or empty.
inline QString OrderIn(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured() : QString();
}

// The transactions of a kind whose column ("memo", "ref_number") holds the
// value, counted in the company file; the first one's number and TxnID.
inline int CountTransactions(const QString &file, const char *kind, const char *column, const QString &value,
                             QString *number = nullptr, QString *txnId = nullptr)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QByteArrayLiteral("SELECT ref_number, txn_id FROM txns WHERE kind = ? AND ") + column + " = ?";
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, kind, -1, SQLITE_STATIC);
    const QByteArray bound = value.toUtf8();
    sqlite3_bind_text(statement, 2, bound.constData(), int(bound.size()), SQLITE_STATIC);
    int count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto text = [statement](int at) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, at)));
        };
        if (count++ == 0) {
            if (number)
                *number = text(0);
            if (txnId)
                *txnId = text(1);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// One qbXML message set sent straight to the stand-in as korv's, as another
// program (or QuickBooks' own user) would change the file.
inline testsvc::TQBStandInReply SendToStandIn(const QString &file, const QString &version, const QString &requests,
                                              const QString &attributes = QString())
{
    testsvc::TQBStandInRequest request;
    request.CompanyFile = file;
    request.Application = QStringLiteral("KORV");
    request.Version = version;
    request.Text = QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"%1\"?><QBXML><QBXMLMsgsRq "
                                  "onError=\"stopOnError\"%2>%3</QBXMLMsgsRq></QBXML>")
                       .arg(version, attributes, requests);
    return testsvc::TQBStandIn::Serve(request);
}

// Another korv saves an invoice of its own in a message set: the stand-in
// keeps its answer too, pushing older ones out.
inline void SaveAnotherInvoice(const QString &file, const QString &messageSetId, const char *customerListId)
{
    const QString add = QStringLiteral("<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>%1</ListID></CustomerRef>"
                                       "<TxnDate>2011-03-02</TxnDate><Memo>other</Memo></InvoiceAdd></InvoiceAddRq>")
                            .arg(QLatin1StringView(customerListId));
    EXPECT_EQ(SendToStandIn(file, QStringLiteral("3.0"), add, QStringLiteral(" newMessageSetID=\"%1\"").arg(messageSetId))
                  .Error,
              0);
}

} // namespace korv::test
