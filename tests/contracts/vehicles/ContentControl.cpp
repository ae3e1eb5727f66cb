/*
 * Runs a one-line text command against the sample services and answers in plain text. It can drop
 * a session, reload the content, or look up a stored attribute value, either general or local to
 * the sample company. The word count must match too, so "value 9" is answered as unknown.
 */
#include "ContentControl.h"

#include "ContentServices.h"
#include "SampleAccounts.h"

#include <QStringList>

namespace korv::test {

QString ContentControl(testsvc::TContentServices &services, testsvc::TSampleAccounts &accounts,
                       const QString &command)
{
    const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
    if (words.size() == 2 && words[0] == u"drop") {
        accounts.DropSession(words[1]);
        return QStringLiteral("ok");
    }
    if (words.size() == 1 && words[0] == u"reload") {
        services.Reload();
        return QStringLiteral("ok");
    }
    if (words.size() == 3 && (words[0] == u"value" || words[0] == u"local")) {
        // Remains the answer if no row matches; with several rows the last one wins.
        QString value = QStringLiteral("(none)");
        const auto take = [&](const testsvc::TSampleRow &row) { value = row.Text(0); };
        if (words[0] == u"value")
            services.Content().Select("SELECT value FROM attribute_values WHERE vehicle_id = ?1 AND attribute_id = ?2",
                                      {words[1].toInt(), words[2].toInt()}, take);
        else
            services.Content().Select("SELECT value FROM local_values WHERE company_id = ?1 AND vehicle_id = ?2"
                                      " AND attribute_id = ?3",
                                      {testsvc::SampleCompanyId, words[1].toInt(), words[2].toInt()}, take);
        return value;
    }
    return QStringLiteral("unknown command");
}

} // namespace korv::test
