#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace korv {

// A change sent to QuickBooks whose outcome korv has not learnt: its
// message-set id, what the user calls it ("invoice") and the words that
// name it to the user ("the invoice for Pat Payne dated 3 May 2010").
struct TQBPendingChange {
    QString Id;
    QString Noun;
    QString What;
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

    // Written atomically; raises Exception with the reason when it cannot be.
    void Put(const TQBPendingChange &change) const;
    void Remove(const QString &id) const;
    // Oldest first; a file that cannot be read is left where it is.
    QList<TQBPendingChange> All() const;

private:
    QString FileName(const QString &id) const;

    QString m_folder;
};

} // namespace korv
