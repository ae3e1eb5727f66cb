#include "QBMessageSets.h"

#include "XmlTree.h"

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

} // namespace

// answers NULL: the id was asked about before its set ran, and is given up.
const char *const TQBMessageSets::CreateTable =
    "CREATE TABLE message_sets (made INTEGER PRIMARY KEY, application TEXT NOT NULL COLLATE NOCASE, "
    "id TEXT NOT NULL, answers TEXT, UNIQUE (application, id))";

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
    if (id.size() > MaxIdLength)
        return Document(Attribute(name, id) + Status(StatusBadId), QString());
    const auto rows = m_sql(QStringLiteral("SELECT answers IS NULL, ifnull(answers, '') FROM message_sets "
                                           "WHERE application = ? AND id = ?"),
                            {m_application, id});
    if (rows.isEmpty()) {
        if (asked.isEmpty())
            return std::nullopt;
        // Asked about before it ran: it never will.
        Store(id, std::nullopt);
        return Document(Attribute(name, id) + Status(StatusNoAnswerKept), QString());
    }
    if (rows.first().value(0) == QStringLiteral("1"))
        return Document(Attribute(name, id) + Status(StatusNoAnswerKept), QString());
    return Document(Attribute(name, id) + Status(0), rows.first().value(1));
}

void TQBMessageSets::Keep(const TXmlNode &messages, const QString &answers)
{
    const QString id = messages.Attribute(NewId);
    if (!id.isEmpty() && messages.Attribute(OldId).isEmpty())
        Store(id, answers);
}

void TQBMessageSets::Store(const QString &id, const std::optional<QString> &answers)
{
    if (answers)
        m_sql(QStringLiteral("INSERT INTO message_sets(application, id, answers) VALUES (?, ?, ?)"),
              {m_application, id, *answers});
    else
        m_sql(QStringLiteral("INSERT INTO message_sets(application, id, answers) VALUES (?, ?, NULL)"),
              {m_application, id});
    m_sql(QStringLiteral("DELETE FROM message_sets WHERE application = ? AND made NOT IN "
                         "(SELECT made FROM message_sets WHERE application = ? ORDER BY made DESC LIMIT %1)")
              .arg(KeptPerApplication),
          {m_application, m_application});
}

} // namespace korv::testsvc
