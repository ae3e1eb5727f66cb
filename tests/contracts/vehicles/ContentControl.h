#pragma once

#include <QString>

namespace korv::testsvc {
class TContentServices;
class TSampleAccounts;
} // namespace korv::testsvc

namespace korv::test {

// Commands to the content services of a process, the same in a test and in
// the server library: "drop <session>" forgets a session, "reload" starts
// the data set again, "value <vehicle> <attribute>" and "local <vehicle>
// <attribute>" answer a shared value or the sample shop's local value
// ("(none)" when there is none).
QString ContentControl(testsvc::TContentServices &services, testsvc::TSampleAccounts &accounts,
                       const QString &command);

} // namespace korv::test
