#pragma once

#include "DateTime.h"

#include <QString>

#include <functional>
#include <memory>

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

private:
    int m_refreshInterval = 300000;
    std::unique_ptr<IQBRefreshTimer> m_timer;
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
