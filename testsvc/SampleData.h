#pragma once

// The sample data of the test services: fixture files compiled into the
// test-service binaries (testsvc/sample/, see its README.md) and a SQLite
// database loaded from SQL scripts: in memory, or in a file that keeps what
// the services were sent from one run to the next.
//
// Queries are fixed statements with bound parameters; nothing a client
// sends becomes SQL text.

#include <QByteArray>
#include <QStringList>
#include <QByteArrayView>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <initializer_list>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korv::testsvc {

// The bytes of a fixture file by its path below testsvc/sample/
// ("content.sql", "files/F150-Dash.png"); empty for a path it does not hold.
QByteArrayView SampleFixture(QStringView path);

// One result row of a query, read by column index.
class TSampleRow {
public:
    explicit TSampleRow(sqlite3_stmt *statement) : m_statement(statement) {}
    qint32 Int(int column) const;
    bool Bool(int column) const { return Int(column) != 0; }
    double Real(int column) const;
    QString Text(int column) const;
    QByteArray Blob(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt *m_statement;
};

// A SQLite database. Safe to use from the server's threads: each call holds
// the database's lock.
class TSampleDatabase {
public:
    // Runs the SQL scripts in order; raises korv::Exception naming the
    // script's position and SQLite's message when one fails. With a file
    // name, the database is that file: made from the scripts when it does
    // not exist, else opened as it is; every change is written through
    // (rollback journal, full sync).
    explicit TSampleDatabase(const std::vector<QByteArray> &scripts, const QString &fileName = QString());
    ~TSampleDatabase();
    // Starts again from an empty database (or file) with these scripts.
    void Reset(const std::vector<QByteArray> &scripts);
    TSampleDatabase(const TSampleDatabase &) = delete;
    TSampleDatabase &operator=(const TSampleDatabase &) = delete;

    // Runs one fixed statement; parameters bind to ?1, ?2, ... (an int,
    // bool, double, QString, QByteArray, or a null QVariant). Select calls `row`
    // for each result row and answers the row count; Execute answers the
    // number of rows changed.
    int Select(const char *sql, std::initializer_list<QVariant> parameters,
               const std::function<void(const TSampleRow &)> &row) const;
    int Execute(const char *sql, std::initializer_list<QVariant> parameters = {});

    // Holds the lock across several calls that belong together.
    QRecursiveMutex &Lock() const { return m_mutex; }

private:
    void Open(const QString &fileName);
    void RunScripts(const std::vector<QByteArray> &scripts);

    QString m_fileName;
    sqlite3 *m_db = nullptr;
    mutable QRecursiveMutex m_mutex;
};

// Several statements that make one change: with a kept file, a crash or an
// error between them leaves none of them. Hold the database's lock first.
class TSampleWrite {
public:
    explicit TSampleWrite(TSampleDatabase &db) : m_db(db) { m_db.Execute("SAVEPOINT sample_write"); }
    ~TSampleWrite()
    {
        if (m_done)
            return;
        try {
            m_db.Execute("ROLLBACK TO sample_write");
            m_db.Execute("RELEASE sample_write");
        } catch (...) {
        }
    }
    void Commit()
    {
        m_db.Execute("RELEASE sample_write");
        m_done = true;
    }
    TSampleWrite(const TSampleWrite &) = delete;
    TSampleWrite &operator=(const TSampleWrite &) = delete;

private:
    TSampleDatabase &m_db;
    bool m_done = false;
};

// The fixture scripts of the sample content, in loading order.
std::vector<QByteArray> SampleContentScripts();
// The showcase sets (sample/<name>.sql) loaded after the content scripts:
// the names in KORV_SAMPLE_EXTRAS, separated by commas.
QStringList SampleExtras();

// Where LoadSampleContent keeps the data set: a file made from the sample
// content on first use and kept afterwards (the korv-testsvc host of
// `bash setup.sh run`). Unset, each load is a fresh in-memory copy.
void SetSampleStoreFile(const QString &fileName);

// The database of the sample content (a host loads it when it starts).
std::unique_ptr<TSampleDatabase> LoadSampleContent();

} // namespace korv::testsvc
