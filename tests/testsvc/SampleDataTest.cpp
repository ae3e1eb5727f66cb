// The sample data set of the test services: compiled-in fixtures, loaded
// into an in-memory database, queried with bound parameters only.

#include "SampleData.h"

#include "Exception.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace korv::testsvc;
using namespace Qt::Literals::StringLiterals;

TEST(SampleData, FixturesAreCompiledIn)
{
    EXPECT_TRUE(SampleFixture(u"schema.sql").startsWith("-- The sample content data set"));
    EXPECT_TRUE(SampleFixture(u"files/F150-Dash.png").startsWith("\x89PNG"));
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
    TSampleDatabase db({"CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('a');"});
    const QString hostile = u"x'); DROP TABLE t; --"_s;
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES (?1)", {hostile}), 1);
    QStringList names;
    db.Select("SELECT name FROM t WHERE name <> ?1 ORDER BY rowid", {u"a"_s},
              [&](const TSampleRow &row) { names << row.Text(0); });
    EXPECT_EQ(names, QStringList{hostile});

    try {
        TSampleDatabase broken({"CREATE TABLE t (x);", "INSERT INTO nowhere VALUES (1);"});
        FAIL() << "no error raised";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Sample data: script 2: no such table: nowhere"_s))
            << e.Message().toStdString();
    }

    // Reset starts again from the scripts.
    db.Reset({"CREATE TABLE t (name TEXT);"});
    EXPECT_EQ(db.Select("SELECT * FROM t", {}, [](const TSampleRow &) {}), 0);
}
