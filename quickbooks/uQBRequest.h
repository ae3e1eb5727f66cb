#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace korv {

class TXmlNode;
class TQBConnection;

// The program's own qbXML requests: one text without line breaks, one
// request element, no requestID or iterator.

// Every text put into a request is escaped, ids included (a real id holds
// none of the four characters and stays as it is).
QString QBEscape(const QString &text);
// One IncludeRetElement per name, in order, skipping names with ":".
QString QBIncludeRetElements(const QStringList &names);
// The declaration, the processing instruction with piVersion, the message
// set and one request element (given whole).
QString QBRequestText(const QString &piVersion, const QString &requestElement);
// A date range filter element (dates of 0 are left out): the element named
// `filter` holding FromTxnDate and ToTxnDate as "yyyy-mm-dd".
QString QBDateRangeFilter(const QString &filter, double fromDate, double toDate);
// The connection a list was given; raises when it was given none.
TQBConnection &QBRequireConnection(TQBConnection *connection);
// Sent through a new generic object at that qbXML version (empty: the
// integrator's default); its errors pass on.
QString QBSendRequest(const TQBConnection &connection, const QString &version, const QString &text);
// The response walk: QBXMLMsgsRs, then the first element named queryRs, then
// each child whose name passes accept, in document order, handed to visit.
// A response without those elements, or with an error status, gives nothing.
void QBWalkResponse(const QString &response, const QString &queryRs,
                    const std::function<bool(const QString &)> &accept,
                    const std::function<void(const TXmlNode &)> &visit);
// The same walk for answers of thousands of records: the answer is read on
// the thread of a blocking call (RunBlockingCall), and each child is handed
// to `read` there as soon as it is read, then dropped. `read` runs off the
// caller's thread and may outlive the call (Cancel): it owns what it uses.
// An abandoned call stops reading.
void QBReadResponse(const QString &response, const QString &queryRs, std::function<bool(const QString &)> accept,
                    std::function<void(const TXmlNode &)> read);
// Element names of the answers compare without regard to case.
bool QBIsElement(const QString &name, const char *expected);
// The ListID and FullName children of a reference element; absent ones
// leave their fields as they are.
void QBReadRef(const TXmlNode &ref, QString &listId, QString &fullName);

} // namespace korv
