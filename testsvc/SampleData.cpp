/*
 * Loads SQL scripts into a SQLite database and runs fixed statements on it. LoadSampleContent
 * gathers the scripts and the store file's name, and the constructor then either builds the
 * database or opens the file already there. Select and Execute both go through Prepare, which
 * binds the parameters, and turn SQLite errors into exceptions. They share one connection under a
 * recursive lock, so a caller that holds the lock can still make calls.
 */
#include "SampleData.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <sqlite3.h>

#include <memory>

namespace korv::testsvc {

namespace {

// Reads the connection's latest error, so it must be called before any other SQLite call on that
// connection replaces the message.
[[noreturn]] void Fail(sqlite3 *db, const QString &what)
{
    throw Exception(QStringLiteral("Sample data: %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

void Bind(sqlite3 *db, sqlite3_stmt *statement, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // A QVariant without a type binds as NULL. A null QString does not: it goes through the
    // default case and is stored as empty text.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(statement, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local bytes are gone
        // before the statement runs.
        rc = sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        Fail(db, QStringLiteral("parameter %1").arg(index));
}

struct StatementDeleter {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement Prepare(sqlite3 *db, const char *sql, std::initializer_list<QVariant> parameters)
{
    sqlite3_stmt *raw = nullptr;
    // Compiles only the first statement of the text; anything after it is ignored.
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        Fail(db, QString::fromUtf8(sql));
    // Owned before binding starts, so the statement is finalized even when Bind throws.
    Statement statement(raw);
    // SQLite numbers parameters from 1. One value too many fails in Bind, while a parameter
    // without a value stays NULL.
    int index = 1;
    for (const QVariant &value : parameters)
        Bind(db, raw, index++, value);
    return statement;
}

} // namespace

qint32 TSampleRow::Int(int column) const
{
    // Keeps the low 32 bits of SQLite's 64-bit integer; NULL reads as 0.
    return qint32(sqlite3_column_int64(m_statement, column));
}

double TSampleRow::Real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString TSampleRow::Text(int column) const
{
    // The text is fetched before its length, because fetching may convert the value and the length
    // must be that of the converted text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

QByteArray TSampleRow::Blob(int column) const
{
    // SQLite gives a null pointer for a blob of no bytes as well as for NULL; IsNull tells the two
    // apart.
    const void *data = sqlite3_column_blob(m_statement, column);
    return data ? QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_statement, column))
                : QByteArray();
}

bool TSampleRow::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

TSampleDatabase::TSampleDatabase(const std::vector<QByteArray> &scripts, const QString &fileName)
    : m_fileName(fileName)
{
    // A constructor that throws runs no destructor, so a failed script's
    // database is closed here.
    try {
        // The scripts run only when there is no file yet, so later changes to them do not reach a
        // kept file until Reset.
        if (m_fileName.isEmpty() || !QFile::exists(m_fileName))
            Reset(scripts);
        else
            Open(m_fileName);
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

void TSampleDatabase::Open(const QString &fileName)
{
    sqlite3_close(m_db);
    m_db = nullptr;
    const QByteArray name = fileName.isEmpty() ? QByteArray(":memory:") : QFile::encodeName(fileName);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (fileName.isEmpty() ? 0 : SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and has to be
        // closed, so the message is copied first.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Exception(QStringLiteral("Sample data: cannot open a database: %1").arg(message));
    }
    if (!fileName.isEmpty()) {
        // Each change is on the disk before the call that made it returns.
        Execute("PRAGMA journal_mode = DELETE");
        Execute("PRAGMA synchronous = FULL");
    }
    // SQLite keeps this setting per connection, so it is made again at each open.
    Execute("PRAGMA foreign_keys = ON");
}

void TSampleDatabase::RunScripts(const std::vector<QByteArray> &scripts)
{
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (sqlite3_exec(m_db, scripts[i].constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(m_db, QStringLiteral("script %1").arg(i + 1));
    }
}

void TSampleDatabase::Reset(const std::vector<QByteArray> &scripts)
{
    QMutexLocker lock(&m_mutex);
    if (m_fileName.isEmpty()) {
        Open(QString());
        RunScripts(scripts);
        return;
    }
    // The file is built beside its place under another name and then
    // renamed, so a start cut short never leaves half a data set to be kept.
    sqlite3_close(m_db);
    m_db = nullptr;
    const QFileInfo info(m_fileName);
    const QString partial = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".partial");
    // The journals go too: SQLite could take one left beside the new file for its own and roll it
    // back into the fresh data. The old file must be gone because QFile::rename does not
    // overwrite.
    for (const QString &stale : {partial, partial + QStringLiteral("-journal"), m_fileName,
                                 m_fileName + QStringLiteral("-journal")})
        QFile::remove(stale);
    try {
        Open(partial);
        // Replaces the journal mode Open has just set; the partial file is thrown away on failure,
        // so it needs no journal on disk.
        Execute("PRAGMA journal_mode = MEMORY");
        // One transaction around all the scripts spares a disk sync for each statement. A script
        // with a BEGIN of its own would fail here.
        Execute("BEGIN");
        RunScripts(scripts);
        Execute("COMMIT");
        // Closed before the rename, so no connection stays open under the partial name.
        sqlite3_close(m_db);
        m_db = nullptr;
        QFile built(partial);
        if (!built.rename(m_fileName))
            throw Exception(QStringLiteral("Sample data: cannot give the data file the name \"%1\": %2")
                                .arg(m_fileName, built.errorString()));
    } catch (...) {
        // Does nothing if the connection was already closed, as when the rename failed. Afterwards
        // the object has no open database.
        sqlite3_close(m_db);
        m_db = nullptr;
        QFile::remove(partial);
        throw;
    }
    // Opens the finished file under its final name and sets the journal mode and full sync for
    // normal use.
    Open(m_fileName);
}

TSampleDatabase::~TSampleDatabase()
{
    sqlite3_close(m_db);
}

int TSampleDatabase::Select(const char *sql, std::initializer_list<QVariant> parameters,
                            const std::function<void(const TSampleRow &)> &row) const
{
    QMutexLocker lock(&m_mutex);
    Statement statement = Prepare(m_db, sql, parameters);
    int rows = 0;
    for (;;) {
        const int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_DONE)
            return rows;
        if (rc != SQLITE_ROW)
            Fail(m_db, QString::fromUtf8(sql));
        ++rows;
        // The row reads straight from the statement, so it is valid only during this call. The
        // lock is held meanwhile, and other threads wait for the callback.
        row(TSampleRow(statement.get()));
    }
}

int TSampleDatabase::Execute(const char *sql, std::initializer_list<QVariant> parameters)
{
    QMutexLocker lock(&m_mutex);
    Statement statement = Prepare(m_db, sql, parameters);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        Fail(m_db, QString::fromUtf8(sql));
    // SQLite counts only INSERT, UPDATE and DELETE; after another kind of statement this is still
    // the count of the last of those.
    return sqlite3_changes(m_db);
}

QStringList SampleExtras()
{
    // "a,,b" gives a and b; an unset variable gives an empty list.
    return qEnvironmentVariable("KORV_SAMPLE_EXTRAS").split(u',', Qt::SkipEmptyParts);
}

std::vector<QByteArray> SampleContentScripts()
{
    std::vector<QByteArray> scripts;
    for (const char16_t *path : {u"schema.sql", u"content.sql", u"catalog.sql", u"contenttables.sql", u"forum.sql",
                                 u"vehicletree.sql", u"vehiclepages.sql"})
        scripts.push_back(SampleFixture(QStringView(path)).toByteArray());
    // Showcase sets that only the tests written on them and the test server
    // load, so that the counts the other tests read stay as they are.
    for (const QString &extra : SampleExtras()) {
        // A name without a fixture is passed over silently.
        const QByteArrayView script = SampleFixture(QString(extra + QStringLiteral(".sql")));
        if (!script.isEmpty())
            scripts.push_back(script.toByteArray());
    }
    return scripts;
}

namespace {
QString &StoreFile()
{
    static QString file;
    return file;
}
} // namespace

void SetSampleStoreFile(const QString &fileName)
{
    StoreFile() = fileName;
}

std::unique_ptr<TSampleDatabase> LoadSampleContent()
{
    // The file name is read at each load, so it has to be set beforehand; databases already loaded
    // keep theirs.
    return std::make_unique<TSampleDatabase>(SampleContentScripts(), StoreFile());
}

} // namespace korv::testsvc
