#pragma once

#include <QString>

namespace korv::testsvc {
class TCatalogServices;
class TContentServices;
class TSampleAccounts;
} // namespace korv::testsvc

namespace korv::test {

// Commands to the catalogue services of a process, the same in a test and in
// the server library: "reload" starts the data set again, "anchor
// <yyyy-MM-dd>" dates the sample installs, "manufacturers refuse|answer"
// sets GetAllProductManufacturers' answer, "searched" answers the terms of
// the last product search ("[a][b]"), "populated" the ids of each
// PopulateManufacturers request ("(5,6)(7)"), "sql <query>" answers the
// first column of the first row (a test's look at the data).
QString CatalogControl(testsvc::TCatalogServices &catalog, testsvc::TContentServices &content,
                       const QString &command);

} // namespace korv::test
