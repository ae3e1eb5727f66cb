#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace korv {
class TXmlNode;
}

namespace korv::testsvc {

// QuickBooks' error recovery for a request set (docs/quickbooks.md). A set
// that names newMessageSetID has its answer kept in the company file, in the
// same transaction as its changes, so an answer lost on its way back can be
// asked for. A set that names oldMessageSetID asks for it and runs nothing:
// it gets the kept answer, or, when that set never ran, the status 9002,
// and the id is given up, so that set is never run should it still arrive.
// A set whose id was answered already gets that answer again; one whose id
// was given up runs nothing. The newest KeptPerApplication ids of each
// application are kept.
class TQBMessageSets {
public:
    using TSql = std::function<QList<QStringList>(const QString &sql, const QStringList &args)>;
    static constexpr int KeptPerApplication = 50;
    static constexpr int StatusNoAnswerKept = 9002;
    static constexpr int StatusBadId = 9004;
    static constexpr qsizetype MaxIdLength = 23;

    // The company file's table, for a file of an earlier format.
    static const char *const CreateTable;

    TQBMessageSets(TSql sql, QString application) : m_sql(std::move(sql)), m_application(std::move(application)) {}

    // The request kind of a set without requests: "oldMessageSetID" when it
    // asks for an answer, else "(none)".
    static QString AskingKind(const TXmlNode *messages);
    // The whole answer to give without running the set, if any.
    std::optional<QString> AnswerWithoutRunning(const TXmlNode &messages);
    // The attributes of QBXMLMsgsRs (with a leading blank) for a set that runs.
    static QString Attributes(const TXmlNode &messages);
    // Keeps the answers (the response elements) of a set that ran.
    void Keep(const TXmlNode &messages, const QString &answers);

    // The answer document around the response elements.
    static QString Document(const QString &attributes, const QString &answers);

private:
    void Store(const QString &id, const std::optional<QString> &answers);

    TSql m_sql;
    QString m_application;
};

} // namespace korv::testsvc
