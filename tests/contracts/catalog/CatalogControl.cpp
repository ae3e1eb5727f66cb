/*
 * Turns one line of text into calls on the catalogue and content services and answers with text.
 * The first word picks the branch and the remainder is its argument; an unmatched word falls
 * through to a fixed answer. Settings and recorded requests live in the services, not here, so
 * they last from one command to the next.
 */
#include "CatalogControl.h"

#include "CatalogServices.h"
#include "ContentServices.h"

#include <QDate>

namespace korv::test {

QString CatalogControl(testsvc::TCatalogServices &catalog, testsvc::TContentServices &content,
                       const QString &command)
{
    // Everything behind the first blank stays whole, so "sql SELECT 1" gives "sql" and "SELECT 1".
    const QString verb = command.section(u' ', 0, 0), rest = command.section(u' ', 1);
    if (verb == u"reload") {
        content.Reload();
        // The refusal and the recorded requests belong to the product service, so they are reset
        // separately from the content.
        catalog.Products().SetRefuseAllManufacturers(false);
        catalog.Products().ResetRequests();
        return QStringLiteral("ok");
    }
    if (verb == u"searched") {
        // Each term of the last search in brackets, blanks kept.
        QString answer;
        for (const QString &term : catalog.Products().LastSearchTerms())
            answer += u'[' + term + u']';
        return answer;
    }
    if (verb == u"populated") {
        // One group per PopulateManufacturers request: "(5,6)(7)".
        QString answer;
        for (const QList<qint32> &ids : catalog.Products().PopulateRequests()) {
            QStringList texts;
            for (const qint32 id : ids)
                texts << QString::number(id);
            answer += u'(' + texts.join(u',') + u')';
        }
        return answer;
    }
    if (verb == u"anchor") {
        catalog.Scheduling().SetAnchor(QDate::fromString(rest, Qt::ISODate));
        return QStringLiteral("ok");
    }
    if (verb == u"manufacturers") {
        // Any word other than "refuse" turns the refusal off.
        catalog.Products().SetRefuseAllManufacturers(rest == u"refuse");
        return QStringLiteral("ok");
    }
    if (verb == u"sql") {
        // Test data only: the tests' own fixed queries.
        QString value = QStringLiteral("(none)");
        content.Content().Select(rest.toUtf8().constData(), {},
                                 [&](const testsvc::TSampleRow &row) { value = row.Text(0); });
        // Still "(none)" when the query gave no row.
        return value;
    }
    return QStringLiteral("unknown command");
}

} // namespace korv::test
