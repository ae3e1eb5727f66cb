#pragma once

// The shop's appointments on the client, one entry per calendar month keyed
// by (year, month). A month is fetched from the scheduling service at most
// once per refresh age unless a caller forces it; the client's own
// additions, changes and deletions go to the service and patch the cached
// months, so the scheduler can be redrawn without asking again.
//
// Every call to the service comes before any change to the cache: when it
// raises, the cache is as it was.

#include <QtGlobal>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korv {

class TkxSessionManager;
class kxScheduledInstall5;
class kxScheduledInstall5Array;

// The refresh age in whole seconds for the "ScheduleTimeOut" setting
// (unsigned milliseconds), rounded to the nearest second, halves up.
qint32 ScheduleRefreshSeconds(quint32 timeOutMs);

// One cached month.
class TkxCachedSchedule {
public:
    TkxCachedSchedule();
    virtual ~TkxCachedSchedule();

    qint32 Year() const { return m_year; }
    qint32 Month() const { return m_month; }
    void SetYear(qint32 year) { m_year = year; }
    void SetMonth(qint32 month) { m_month = month; }
    // The tick count (ms) when the month was last fetched as the requested
    // month; 0 and not stamped until then.
    quint32 Stamp() const { return m_stamp; }
    bool Stamped() const { return m_stamped; }
    void SetStamp(quint32 stamp);
    // The month's appointments, owned by the month.
    kxScheduledInstall5Array *Installs() const { return m_installs.get(); }

private:
    qint32 m_year = 0;
    qint32 m_month = 0;
    quint32 m_stamp = 0;
    bool m_stamped = false;
    std::unique_ptr<kxScheduledInstall5Array> m_installs;
};

// The owning list of months, in the order they were added.
class TkxCachedScheduleList {
public:
    TkxCachedScheduleList() = default;
    virtual ~TkxCachedScheduleList() = default;

    TkxCachedSchedule *AddNew();
    int Add(std::unique_ptr<TkxCachedSchedule> month);
    int GetCount() const { return static_cast<int>(m_months.size()); }
    TkxCachedSchedule *GetItem(int index) const { return m_months.at(static_cast<size_t>(index)).get(); }

private:
    std::vector<std::unique_ptr<TkxCachedSchedule>> m_months;
};

class TkxSchedulerCacher {
public:
    // Milliseconds of a 32-bit tick count that wraps around.
    using TTickSource = std::function<std::uint32_t()>;

    TkxSchedulerCacher();
    virtual ~TkxSchedulerCacher();
    TkxSchedulerCacher(const TkxSchedulerCacher &) = delete;
    TkxSchedulerCacher &operator=(const TkxSchedulerCacher &) = delete;

    TkxCachedScheduleList &Schedules() const { return *m_schedules; }
    TkxSessionManager *SessionManager() const { return m_sessionManager; }
    void SetSessionManager(TkxSessionManager *manager) { m_sessionManager = manager; }
    qint32 RefreshSeconds() const { return m_refreshSeconds; }
    void SetRefreshSeconds(qint32 seconds) { m_refreshSeconds = seconds; }
    // The system's monotonic milliseconds unless a test gives its own.
    void SetTickSource(TTickSource source);

    // The appointments of the month (Year, Month): the cached ones while the
    // month is fresh and Force is false, else fetched with MonthsBefore
    // months before it and MonthsAfter after it. nullptr when the service
    // answered no array. The array stays the cache's.
    kxScheduledInstall5Array *GetInstalls(qint32 Year, qint32 Month, bool Force, qint32 MonthsBefore,
                                          qint32 MonthsAfter);
    // The order (year, month, before, after, force) is a mistake, not a call.
    kxScheduledInstall5Array *GetInstalls(qint32 Year, qint32 Month, qint32 MonthsBefore, qint32 MonthsAfter,
                                          bool Force) = delete;

    // Stores a new appointment; its new id goes into InstallId and into the
    // appointment, and a copy into its month when that month is cached.
    void AddInstall(kxScheduledInstall5 &Install, qint32 &InstallId);
    // Stores a changed appointment (by its InstallId) and patches the cached
    // copies, moving one to the month of its new start.
    void UpdateInstall(kxScheduledInstall5 &Install);
    // Deletes an appointment, on the service and from every cached month.
    void DeleteInstall(qint32 InstallId);

    // The cached month of the key, appended empty (never stamped) when missing.
    TkxCachedSchedule *GetSchedule(qint32 Month, qint32 Year);

private:
    TkxCachedSchedule *FindSchedule(qint32 Year, qint32 Month) const;
    bool IsFresh(const TkxCachedSchedule &month) const;
    TkxSessionManager &Session() const;

    std::unique_ptr<TkxCachedScheduleList> m_schedules;
    TkxSessionManager *m_sessionManager = nullptr;
    qint32 m_refreshSeconds = 60;
    TTickSource m_tickSource;
};

namespace detail {
template <class C>
concept TakesForceLast = requires(C &cache, qint32 n, bool force) { cache.GetInstalls(n, n, n, n, force); };
template <class C>
concept TakesForceThird = requires(C &cache, qint32 n, bool force) { cache.GetInstalls(n, n, force, n, n); };
} // namespace detail
static_assert(!detail::TakesForceLast<TkxSchedulerCacher> && detail::TakesForceThird<TkxSchedulerCacher>,
              "GetInstalls takes (Year, Month, Force, MonthsBefore, MonthsAfter)");

} // namespace korv
