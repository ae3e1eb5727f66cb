#include "QBMessageSets.h"

#include "XmlTree.h"

#include <QCryptographicHash>
#include <QHash>

namespace korv::testsvc {
namespace {

const QString NewId = QStringLiteral("newMessageSetID");
const QString OldId = QStringLiteral("oldMessageSetID");

QString Attribute(const QString &name, const QString &value)
{
    return QStringLiteral(" %1=\"%2\"").arg(name, XmlEscape(value));
}

QString Status(int code)
{
    return Attribute(QStringLiteral("messageSetStatusCode"), QString::number(code));
}

// Text that reads back as it was written: no control characters and no
// replacement character (what undecodable bytes become); blanks too when
// the reader may have made one of a tab or a line break.
bool Exact(const QString &text, bool blanks)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::ReplacementCharacter || (!blanks && c == u' '))
            return false;
    return true;
}

// Queries leave the file as it was: their answers need not be kept.
bool MayChangeTheFile(const TXmlNode &messages)
{
    for (int i = 0; i < messages.ChildCount(); ++i)
        if (!messages.Child(i)->Name().endsWith(QStringLiteral("QueryRq"), Qt::CaseInsensitive))
            return true;
    return false;
}

// ran 0: the id was asked about before its set ran, and is given up; seen
// orders the ids given up, newest highest.
const char *const CreateIds =
    "CREATE TABLE message_set_ids (application TEXT NOT NULL, id TEXT NOT NULL, ran INTEGER NOT NULL, "
    "seen INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (application, id)) WITHOUT ROWID";
const char *const CreateGivenUpIndex =
    "CREATE INDEX message_set_ids_given_up ON message_set_ids(seen) WHERE ran = 0";
// seen orders the ids of sets that ran too, in a sequence of their own.
const char *const CreateRanIndexes[] = {
    "CREATE INDEX message_set_ids_ran ON message_set_ids(seen) WHERE ran = 1",
    "CREATE INDEX message_set_ids_ran_by_application ON message_set_ids(application, seen) WHERE ran = 1",
};
const char *const CreateAnswers =
    "CREATE TABLE message_set_answers (made INTEGER PRIMARY KEY, application TEXT NOT NULL, id TEXT NOT NULL, "
    "bytes INTEGER NOT NULL, answers TEXT NOT NULL, UNIQUE (application, id))";

// The filter of ids of sets that ran and were let go, in words of 64 bits
// (bit b of word w is filter bit 64 w + b); a word is written once a bit
// of it is set. Files before format 6 gain it empty: none of their ids was
// let go.
const char *const CreateForgotten =
    "CREATE TABLE IF NOT EXISTS message_set_ids_forgotten (word INTEGER PRIMARY KEY, bits INTEGER NOT NULL)";

// The filter bits of an id: a stable hash, the same in every build.
QList<quint32> FilterBits(const QString &application, const QString &id)
{
    // Neither holds a control character, so the joint is unambiguous.
    const QByteArray digest =
        QCryptographicHash::hash(application.toUtf8() + '\0' + id.toUtf8(), QCryptographicHash::Sha256);
    QList<quint32> bits;
    for (int i = 0; i < TQBMessageSets::ForgottenHashes; ++i) {
        quint32 value = 0;
        for (int b = 0; b < 4; ++b)
            value = value << 8 | quint8(digest[4 * i + b]);
        bits << (value & (TQBMessageSets::ForgottenBits - 1));
    }
    return bits;
}

} // namespace

void TQBMessageSets::MakeCurrent(const TSql &sql, int format)
{
    if (format >= 3 && format < 5) {
        if (format == 3) {
            sql(QStringLiteral("ALTER TABLE message_set_ids ADD COLUMN seen INTEGER NOT NULL DEFAULT 0"), {});
            sql(QString::fromLatin1(CreateGivenUpIndex), {});
        }
        // Ids of sets that ran before format 5 are the oldest (seen 0).
        for (const char *index : CreateRanIndexes)
            sql(QString::fromLatin1(index), {});
    } else if (format < 3) {
        sql(QString::fromLatin1(CreateIds), {});
        for (const char *index : CreateRanIndexes)
            sql(QString::fromLatin1(index), {});
        sql(QString::fromLatin1(CreateGivenUpIndex), {});
        sql(QString::fromLatin1(CreateAnswers), {});
        if (format == 2) {
            // Format 2 kept ids and answers in one table, by count.
            sql(QStringLiteral("INSERT OR IGNORE INTO message_set_ids(application, id, ran) "
                               "SELECT application, id, answers IS NOT NULL FROM message_sets"),
                {});
            sql(QStringLiteral("INSERT OR IGNORE INTO message_set_answers(made, application, id, bytes, answers) "
                               "SELECT made, application, id, length(CAST(answers AS BLOB)), answers FROM "
                               "message_sets WHERE answers IS NOT NULL"),
                {});
            sql(QStringLiteral("DROP TABLE message_sets"), {});
        }
    }
    if (format < 6)
        sql(QString::fromLatin1(CreateForgotten), {});
}

QString TQBMessageSets::Document(const QString &attributes, const QString &answers)
{
    static const QString head = QStringLiteral("<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs");
    static const QString tail = QStringLiteral("</QBXMLMsgsRs></QBXML>");
    // A query's answer runs to megabytes: it is wrapped in place, not copied.
    QString text;
    text.reserve(head.size() + attributes.size() + 1 + answers.size() + tail.size());
    text.append(head).append(attributes).append(u'>').append(answers).append(tail);
    return text;
}

QString TQBMessageSets::AskingKind(const TXmlNode *messages)
{
    return messages && !messages->Attribute(OldId).isEmpty() ? OldId : QStringLiteral("(none)");
}

QString TQBMessageSets::Attributes(const TXmlNode &messages)
{
    const QString id = messages.Attribute(NewId);
    return id.isEmpty() ? QString() : Attribute(NewId, id) + Status(0);
}

std::optional<QString> TQBMessageSets::AnswerWithoutRunning(const TXmlNode &messages)
{
    const QString asked = messages.Attribute(OldId);
    const QString id = asked.isEmpty() ? messages.Attribute(NewId) : asked;
    if (id.isEmpty())
        return std::nullopt;
    const QString name = asked.isEmpty() ? NewId : OldId;
    if (id.size() > MaxIdLength || !Exact(id, false) || !Exact(m_application, true))
        return Document(Attribute(name, id) + Status(StatusBadId), QString());
    const auto known = m_sql(QStringLiteral("SELECT ran FROM message_set_ids WHERE application = ? AND id = ?"),
                             {m_application, id});
    if (known.isEmpty()) {
        // An id let go may be of a set that ran: it must not run again.
        if (MayHaveRun(id))
            return Document(Attribute(name, id) + Status(StatusAnswerNotKept), QString());
        if (asked.isEmpty())
            return std::nullopt;
        // Asked about before it ran: it never will.
        m_sql(QStringLiteral("INSERT INTO message_set_ids(application, id, ran, seen) VALUES (?, ?, 0, "
                             "(SELECT ifnull(max(seen), 0) + 1 FROM message_set_ids WHERE ran = 0))"),
              {m_application, id});
        TrimGivenUp();
        return Document(Attribute(name, id) + Status(StatusNeverRan), QString());
    }
    if (known.first().value(0) != QStringLiteral("1"))
        return Document(Attribute(name, id) + Status(StatusNeverRan), QString());
    const auto kept = m_sql(QStringLiteral("SELECT answers FROM message_set_answers WHERE application = ? AND id = ?"),
                            {m_application, id});
    if (kept.isEmpty())
        return Document(Attribute(name, id) + Status(StatusAnswerNotKept), QString());
    return Document(Attribute(name, id) + Status(0), kept.first().value(0));
}

void TQBMessageSets::Keep(const TXmlNode &messages, const QString &answers)
{
    const QString id = messages.Attribute(NewId);
    if (id.isEmpty() || !messages.Attribute(OldId).isEmpty())
        return;
    m_sql(QStringLiteral("INSERT INTO message_set_ids(application, id, ran, seen) VALUES (?, ?, 1, "
                         "(SELECT ifnull(max(seen), 0) + 1 FROM message_set_ids WHERE ran = 1))"),
          {m_application, id});
    TrimRan();
    if (!MayChangeTheFile(messages))
        return;
    m_sql(QStringLiteral("INSERT INTO message_set_answers(application, id, bytes, answers) "
                         "VALUES (?, ?, length(CAST(?3 AS BLOB)), ?3)"),
          {m_application, id, answers});
    Trim();
}

void TQBMessageSets::TrimGivenUp()
{
    // A set late by more than this many asks is not coming.
    m_sql(QStringLiteral("DELETE FROM message_set_ids WHERE ran = 0 AND application = ?1 AND seen <= (SELECT seen "
                         "FROM message_set_ids WHERE ran = 0 AND application = ?1 ORDER BY seen DESC LIMIT 1 "
                         "OFFSET CAST(?2 AS INTEGER))"),
          {m_application, QString::number(GivenUpPerApplication)});
    m_sql(QStringLiteral("DELETE FROM message_set_ids WHERE ran = 0 AND seen <= (SELECT seen FROM message_set_ids "
                         "WHERE ran = 0 ORDER BY seen DESC LIMIT 1 OFFSET CAST(?1 AS INTEGER))"),
          {QString::number(GivenUpInAll)});
}

void TQBMessageSets::TrimRan()
{
    // An ask comes for a set whose answer was lost, soon after it: the
    // newest ids stay, and so does every id whose answer is kept. The ids
    // let go go into the filter.
    const QString unanswered = QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM message_set_answers AS kept WHERE kept.application = "
        "message_set_ids.application AND kept.id = message_set_ids.id) RETURNING application, id");
    Forget(m_sql(QStringLiteral("DELETE FROM message_set_ids WHERE ran = 1 AND application = ?1 AND seen <= (SELECT "
                                "seen FROM message_set_ids WHERE ran = 1 AND application = ?1 ORDER BY seen DESC "
                                "LIMIT 1 OFFSET CAST(?2 AS INTEGER))") +
                     unanswered,
                 {m_application, QString::number(RanPerApplication)}));
    Forget(m_sql(QStringLiteral("DELETE FROM message_set_ids WHERE ran = 1 AND seen <= (SELECT seen FROM "
                                "message_set_ids WHERE ran = 1 ORDER BY seen DESC LIMIT 1 "
                                "OFFSET CAST(?1 AS INTEGER))") +
                     unanswered,
                 {QString::number(RanInAll)}));
}

void TQBMessageSets::Forget(const QList<QStringList> &ids)
{
    QHash<quint32, quint64> words;
    for (const QStringList &row : ids)
        for (const quint32 bit : FilterBits(row.value(0), row.value(1)))
            words[bit / 64] |= quint64(1) << (bit % 64);
    for (auto w = words.cbegin(); w != words.cend(); ++w)
        m_sql(QStringLiteral("INSERT INTO message_set_ids_forgotten(word, bits) VALUES (CAST(?1 AS INTEGER), "
                             "CAST(?2 AS INTEGER)) ON CONFLICT(word) DO UPDATE SET bits = bits | excluded.bits"),
              {QString::number(w.key()), QString::number(qint64(w.value()))});
}

bool TQBMessageSets::MayHaveRun(const QString &id) const
{
    for (const quint32 bit : FilterBits(m_application, id)) {
        const auto word = m_sql(
            QStringLiteral("SELECT bits FROM message_set_ids_forgotten WHERE word = CAST(?1 AS INTEGER)"),
            {QString::number(bit / 64)});
        if (word.isEmpty() || !(quint64(word.first().value(0).toLongLong()) >> (bit % 64) & 1))
            return false;
    }
    return true;
}

void TQBMessageSets::Trim()
{
    // The oldest answers go first: the newest that fit each bound stay.
    m_sql(QStringLiteral("DELETE FROM message_set_answers WHERE made IN (SELECT made FROM (SELECT made, "
                         "sum(bytes) OVER (ORDER BY made DESC) AS total FROM message_set_answers "
                         "WHERE application = ?1) WHERE total > CAST(?2 AS INTEGER))"),
          {m_application, QString::number(KeptBytesPerApplication)});
    m_sql(QStringLiteral("DELETE FROM message_set_answers WHERE made IN (SELECT made FROM (SELECT made, "
                         "sum(bytes) OVER (ORDER BY made DESC) AS total FROM message_set_answers) "
                         "WHERE total > CAST(?1 AS INTEGER))"),
          {QString::number(KeptBytesInAll)});
}

} // namespace korv::testsvc
