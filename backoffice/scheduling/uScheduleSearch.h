#pragma once

// The appointment search of the scheduler page: the scheduling service's
// one search call, and the QuickBooks sales orders whose transaction ids the
// work order and customer searches send.

#include "kxScheduling_Intf.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace korv {

class TkxSessionManager;

// SearchForScheduledInstalls5 with the kind and terms; never null.
std::unique_ptr<kxScheduledInstall5Array> SearchScheduledInstalls(TkxSessionManager &session,
                                                                  kxSearchInstallsBy kind, const QStringList &terms);

// The transaction ids of the sales orders whose number contains refContains
// or, when that is empty, whose customer has that full name, in QuickBooks'
// order. Nothing found is an empty list; other QuickBooks errors propagate.
QStringList FindSalesOrderIds(const QString &connectionString, const QString &refContains,
                              const QString &customerFullName = QString());

} // namespace korv
