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

// QuickBooks' error recovery for a request set (docs/quickbooks.md). Every
// id a set names in newMessageSetID is remembered, with whether its set
// ran, in the same transaction as the set's changes; so is an id asked
// about (oldMessageSetID) before its set ran, which gives it up: that set,
// should it still arrive, runs nothing. Of the ids of sets that ran, and
// of the ids given up, the newest are kept, within a bound per application
// and one in all (an id whose answer is kept stays). An id of a set that
// ran goes, when let go, into a filter of fixed size, which may take an id
// that never ran for one that did but never the other way round. The
// answers are kept apart, only of sets that change the file, the newest
// first within a bound in bytes per application and one in all. An ask
// gets the kept answer (0), 9002 when the set never ran, or 9005 when it
// ran, or may have by the filter, and its answer is not kept; a set
// delivered again with an id it knows, or the filter may, gets the same
// and runs nothing. Applications and ids compare exactly; an id that
// cannot be told apart from another once read (a blank, which may have
// been a tab or a line break, a control character, text that was not
// UTF-8) is refused (9004), and so is an application name that is not text.
class TQBMessageSets {
public:
    using TSql = std::function<QList<QStringList>(const QString &sql, const QStringList &args)>;
    static constexpr qint64 KeptBytesPerApplication = 4 * 1024 * 1024;
    static constexpr qint64 KeptBytesInAll = 16 * 1024 * 1024;
    static constexpr int GivenUpPerApplication = 1000;
    static constexpr int GivenUpInAll = 10000;
    static constexpr int RanPerApplication = 10000;
    static constexpr int RanInAll = 100000;
    // The filter of ids let go: 2^23 bits (at most 1 MiB in words of 64
    // bits), 7 of them for each id.
    static constexpr int ForgottenBits = 1 << 23;
    static constexpr int ForgottenHashes = 7;
    static constexpr int StatusNeverRan = 9002;
    static constexpr int StatusBadId = 9004;
    static constexpr int StatusAnswerNotKept = 9005;
    static constexpr qsizetype MaxIdLength = 23;

    // Brings the company file's tables from that format (PRAGMA
    // user_version) to the current one, inside the caller's transaction.
    static void MakeCurrent(const TSql &sql, int format);

    TQBMessageSets(TSql sql, QString application) : m_sql(std::move(sql)), m_application(std::move(application)) {}

    // The request kind of a set without requests: "oldMessageSetID" when it
    // asks for an answer, else "(none)".
    static QString AskingKind(const TXmlNode *messages);
    // The whole answer to give without running the set, if any.
    std::optional<QString> AnswerWithoutRunning(const TXmlNode &messages);
    // The attributes of QBXMLMsgsRs (with a leading blank) for a set that runs.
    static QString Attributes(const TXmlNode &messages);
    // Records that a set ran, and keeps its answers (the response elements)
    // when it may have changed the file.
    void Keep(const TXmlNode &messages, const QString &answers);

    // The answer document around the response elements.
    static QString Document(const QString &attributes, const QString &answers);

private:
    void Trim();
    void TrimGivenUp();
    void TrimRan();
    void Forget(const QList<QStringList> &ids);
    bool MayHaveRun(const QString &id) const;

    TSql m_sql;
    QString m_application;
};

} // namespace korv::testsvc
