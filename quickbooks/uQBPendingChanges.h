#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace korv {

// A change sent to QuickBooks whose outcome korv has not learnt: its
// message-set id, what the user calls it ("invoice"), the words that name it
// to the user ("the invoice for Pat Payne dated 3 May 2010"), the company
// file it went to, and the process that holds it.
struct TQBPendingChange {
    QString Id;
    QString Noun;
    QString What;
    // CompanyOf() of the connection it was sent on; empty in records of
    // earlier versions, which any company file is asked about.
    QString Company;
    // The token of the korv process that sent it (TQBPendingOwner).
    QString Owner;
    // QuickBooks ran it and keeps its answer no longer: only the user can
    // say whether it is there, and until then nothing like it is sent.
    bool Check = false;
    // It modifies what QuickBooks holds: sent twice it is refused, not made twice.
    bool Change = false;
};

// Which company file a connection string reaches, without its password:
// "file:<path>" or "remote:<host:port>/<user>". Empty when it cannot be read.
QString CompanyOf(const QString &connectionString);

// What stands for this korv process among the holders of pending changes: a
// lock on a file of its own in the store's folder, which the system drops
// when the process ends, however it ends. A change whose holder still runs
// is that holder's to settle; once it is gone, anyone's.
class TQBPendingOwner {
public:
    // A new owner holding its lock (tests make one to stand for another korv:
    // its end is that korv's end).
    explicit TQBPendingOwner(const QString &folder);
    ~TQBPendingOwner();
    TQBPendingOwner(const TQBPendingOwner &) = delete;
    TQBPendingOwner &operator=(const TQBPendingOwner &) = delete;

    const QString &Token() const { return m_token; }

    // The owner of this process for that folder (made at first use).
    static const TQBPendingOwner &Current(const QString &folder);
    // Whether the process of that token still runs (ours does).
    static bool IsAlive(const QString &folder, const QString &token);

    // Tests: while it lives, this process acts as the korv of that owner
    // (another process, to the changes noted in the folder).
    class TActAs {
    public:
        TActAs(const QString &folder, TQBPendingOwner &owner);
        ~TActAs();
        TActAs(const TActAs &) = delete;
        TActAs &operator=(const TActAs &) = delete;

    private:
        QString m_folder;
        TQBPendingOwner *m_previous = nullptr;
    };

private:
    QString m_token;
    int m_fd = -1;
};

// The pending changes kept in the data folder, one small file each, written
// before the change is sent, so that neither a closed window nor a stopped
// program forgets to ask what became of it.
class TQBPendingChanges {
public:
    explicit TQBPendingChanges(QString folder = DefaultFolder()) : m_folder(std::move(folder)) {}

    // "QuickBooks changes" in the program's data folder.
    static QString DefaultFolder();
    const QString &Folder() const { return m_folder; }

    // Written atomically, held by this process; raises Exception with the
    // reason when it cannot be.
    void Put(TQBPendingChange change) const;
    void Remove(const QString &id) const;
    // Oldest first; a file that cannot be read is left where it is.
    QList<TQBPendingChange> All() const;

private:
    QString FileName(const QString &id) const;

    QString m_folder;
};

} // namespace korv
