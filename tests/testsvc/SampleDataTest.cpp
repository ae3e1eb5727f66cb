// The sample data set of the test services: compiled-in fixtures, loaded
// into an in-memory database, queried with bound parameters only, and in
// agreement with the QuickBooks stand-in's demo company.

#include "SampleData.h"
#include "SampleAccounts.h"

#include "Exception.h"
#include "QBStandIn.h"
#include "XmlTree.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korv;
using namespace korv::testsvc;
using namespace Qt::Literals::StringLiterals;

TEST(SampleData, FixturesAreCompiledIn)
{
    EXPECT_TRUE(SampleFixture(u"schema.sql").startsWith("-- The sample content data set"));
    // The PNG signature starts with byte 0x89. The hex escape ends before the P, as P is not a hex
    // digit.
    EXPECT_TRUE(SampleFixture(u"files/F150-Dash.png").startsWith("\x89PNG"));
    // An unknown path gives empty bytes and no error, which is how the content test below notices
    // a document without its file.
    EXPECT_TRUE(SampleFixture(u"files/none.png").isEmpty());
    EXPECT_TRUE(SampleFixture(u"FILES/F150-Dash.png").isEmpty()) << "paths are exact";
}

TEST(SampleData, ContentLoadsConsistently)
{
    std::unique_ptr<TSampleDatabase> db = LoadSampleContent();
    // The rows refer to each other as the schema says.
    EXPECT_EQ(db->Select("PRAGMA foreign_key_check", {}, [](const TSampleRow &) {}), 0);
    QStringList makes;
    db->Select("SELECT name FROM makes ORDER BY name", {}, [&](const TSampleRow &row) { makes << row.Text(0); });
    EXPECT_EQ(makes, QStringList({u"Ford"_s, u"Honda"_s, u"Studebaker"_s, u"Subaru"_s, u"Toyota"_s, u"Volkswagen"_s}));
    for (int vehicle : {101, 102, 205})
        EXPECT_EQ(db->Select("SELECT 1 FROM vehicles WHERE vehicle_id = ?1", {vehicle}, [](const TSampleRow &) {}), 1);
    // Every document that is not made by the host has its file.
    db->Select("SELECT file_name FROM documents WHERE generated = 0", {}, [](const TSampleRow &row) {
        EXPECT_FALSE(SampleFixture(u"files/"_s + row.Text(0)).isEmpty()) << row.Text(0).toStdString();
    });
}

TEST(SampleData, ParametersAreDataAndFailuresAreNamed)
{
    // One script may hold several statements; here the first creates the table and the second
    // fills it.
    TSampleDatabase db({"CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('a');"});
    // Pasted into the SQL text, the quote would end the literal and the rest would run as a
    // statement. Bound to ?1, the whole string is stored as one value.
    const QString hostile = u"x'); DROP TABLE t; --"_s;
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES (?1)", {hostile}), 1);
    QStringList names;
    // Leaving out 'a' must leave exactly the inserted text, and that the table still answers shows
    // that the DROP never ran.
    db.Select("SELECT name FROM t WHERE name <> ?1 ORDER BY rowid", {u"a"_s},
              [&](const TSampleRow &row) { names << row.Text(0); });
    EXPECT_EQ(names, QStringList{hostile});

    try {
        // The constructor runs the scripts and throws at the first failure. Scripts are counted
        // from 1, so the bad second entry is reported as "script 2".
        TSampleDatabase broken({"CREATE TABLE t (x);", "INSERT INTO nowhere VALUES (1);"});
        FAIL() << "no error raised";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Sample data: script 2: no such table: nowhere"_s))
            << e.Message().toStdString();
    }

    // Reset starts again from the scripts.
    db.Reset({"CREATE TABLE t (name TEXT);"});
    // Before the reset t held two rows, 'a' and the inserted text. Zero rows show that the old
    // table is gone and not merely reused.
    EXPECT_EQ(db.Select("SELECT * FROM t", {}, [](const TSampleRow &) {}), 0);
}

// Reads the employees from the demo company through a query request, maps ListID to Name, and then
// looks up each installer row of company 1001 in that map. An ID or a name changed on one side
// only fails here.
TEST(SampleData, TheBaysDefaultTechniciansAreEmployeesOfTheDemoCompany)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString company = folder.filePath(u"demo.qbw"_s);
    // The company file has to be seeded before Serve is asked about it. The folder removes itself
    // and the file when the test ends.
    TQBStandIn::SeedDemoCompany(company);
    TQBStandInRequest request;
    request.CompanyFile = company;
    request.Application = u"KORV"_s;
    request.Version = u"13.0"_s;
    request.Text = u"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                   "<EmployeeQueryRq/></QBXMLMsgsRq></QBXML>"_s;
    const TQBStandInReply reply = TQBStandIn::Serve(request);
    // Stops here on an error reply, since the lines below follow child nodes that only a proper
    // answer has.
    ASSERT_EQ(reply.Error, 0) << reply.Text.toStdString();
    QHash<QString, QString> employees;
    const auto answer = ParseXmlTree(reply.Text);
    const TXmlNode *rs = answer->FirstChild(u"QBXMLMsgsRs"_s)->FirstChild(u"EmployeeQueryRs"_s);
    for (int i = 0; i < rs->ChildCount(); ++i)
        employees.insert(rs->Child(i)->ChildText(u"ListID"_s), rs->Child(i)->ChildText(u"Name"_s));
    ASSERT_FALSE(employees.isEmpty());

    std::unique_ptr<TSampleDatabase> db = LoadSampleContent();
    const int rows = db->Select("SELECT employee_id, name FROM bay_installers WHERE company_id = 1001", {},
                                [&](const TSampleRow &row) {
                                    // value() gives an empty string for an unknown ID, so a
                                    // missing employee shows up as a name mismatch.
                                    EXPECT_EQ(employees.value(row.Text(0)), row.Text(1)) << row.Text(1).toStdString();
                                });
    // With no rows the lambda would never run and the test would pass without comparing anything.
    EXPECT_GT(rows, 0);
}

// The login asks for the password once "Save Password" is off: the README
// says which user and password the sample services know.
TEST(SampleData, TheReadmeNamesTheSampleUsersLogin)
{
    QFile readme(QStringLiteral(KORV_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The backticks are part of the search, so the name must stand in the README as a code span of
    // its own; a longer word that contains it does not count.
    EXPECT_TRUE(text.contains(u'`' + QString::fromUtf16(SampleUserName) + u'`'));
    EXPECT_TRUE(text.contains(u'`' + QString::fromUtf16(SamplePassword) + u'`'));
}
