#pragma once

#include "DateTime.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace korv {

class TibqQBObject;

// The one-shot refresh timer of a list; QTimer in the program, a hand-fired
// one in tests.
class IQBRefreshTimer {
public:
    virtual ~IQBRefreshTimer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual void SetHandler(std::function<void()> handler) = 0;
};

using TQBRefreshTimerFactory = std::function<std::unique_ptr<IQBRefreshTimer>()>;
// The factory every new list takes its timer from; an empty one restores QTimer.
void SetQBRefreshTimerFactory(TQBRefreshTimerFactory factory);

// Base of the cached QuickBooks lists: fresh for one refresh interval after
// a refill starts, then stale with its entries still readable.
class TQBTimedList {
public:
    TQBTimedList();
    virtual ~TQBTimedList();
    TQBTimedList(const TQBTimedList &) = delete;
    TQBTimedList &operator=(const TQBTimedList &) = delete;

    int RefreshInterval() const { return m_refreshInterval; }
    void SetRefreshInterval(int milliseconds);
    bool IsFresh() const { return m_timer->IsActive(); }
    // Starts the fresh period; a running one is not restarted.
    void MarkFresh();
    void TimerExpired();
    // Frees the entries; every list with entries overrides it.
    virtual void Clear() {}
    // A refill fills an empty list with the entries it had set aside, and
    // gives them back when it does not finish; a list that keeps none aside
    // is cleared.
    virtual void SetEntriesAside() { Clear(); }
    virtual void TakeEntriesBack() {}
    virtual void DropEntriesSetAside() {}

    // A QuickBooks call can run a nested event loop, in which a timer or a
    // message may ask for the same refill again: that call returns at once
    // and the running refill completes the list.
    bool IsRefilling() const { return m_refilling; }
    class TRefillGuard {
    public:
        explicit TRefillGuard(TQBTimedList &list) : m_list(list) { m_list.m_refilling = true; }
        ~TRefillGuard() { m_list.m_refilling = false; }
        TRefillGuard(const TRefillGuard &) = delete;
        TRefillGuard &operator=(const TRefillGuard &) = delete;

    private:
        TQBTimedList &m_list;
    };

protected:
    // One refill under the busy cursor: emptied and fresh from its start.
    // One that raises (a failure, or the user's Cancel) leaves the entries
    // last read and the list stale, so the next use asks again, and passes
    // the error on. Nothing when a refill is running.
    void RunRefill(const std::function<void()> &fill);

private:
    int m_refreshInterval = 300000;
    bool m_refilling = false;
    std::unique_ptr<IQBRefreshTimer> m_timer;
};

// A timed list (or a descendant given as TBase) that owns its entries;
// clearing or freeing it frees them.
template <class T, class TBase = TQBTimedList> class TQBOwnedList : public TBase {
public:
    using TBase::TBase;
    int Count() const { return int(m_items.size()); }
    T *GetItem(int index) const { return m_items.at(std::size_t(index)).get(); }
    T *AddNew()
    {
        m_items.push_back(std::make_unique<T>());
        return m_items.back().get();
    }
    void Clear() override { m_items.clear(); }
    void SetCapacity(int count) { m_items.reserve(std::size_t(count)); }
    void SetEntriesAside() override
    {
        m_aside = std::move(m_items);
        m_items.clear();
    }
    void TakeEntriesBack() override
    {
        m_items = std::move(m_aside);
        m_aside.clear();
    }
    void DropEntriesSetAside() override { m_aside.clear(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
    std::vector<std::unique_ptr<T>> m_aside;
};

// Base of the list entries.
class TQBEntity {
public:
    virtual ~TQBEntity() = default;
    bool IsActive = false;
    QString ListID;
    TDateTime TimeCreated = 0;
    TDateTime TimeModified = 0;
    // Reads ListID, TimeCreated, TimeModified and IsActive of the object's
    // aggregate; a non-Boolean IsActive raises a conversion error.
    virtual void LoadFromQBObject(TibqQBObject &object);
};

struct TQBParentRef {
    QString ListID;
    QString FullName;
};

// "true" and "false" in any case; anything else raises a conversion error.
bool QBBoolean(const QString &text);

} // namespace korv
