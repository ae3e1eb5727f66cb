/*
 * Keeps copies of the appointments under the calendar month they start in and answers a repeated
 * request from memory until the month's tick stamp is too old. GetInstalls fetches a span of
 * months in one service call, empties the affected entries, files the answer by start time and
 * stamps the requested month alone. Additions, changes and deletions go to the service first, then
 * patch the months already listed. A session manager must be set before any of them can reach the
 * service.
 */
#include "kxScheduleCacher.h"

#include "DateTime.h"
#include "Exception.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "qelMiscFuncs.h"

#include <set>
#include <utility>

namespace korv {

namespace {

using TMonthKey = std::pair<qint32, qint32>; // year, month

// The start alone decides: an appointment from 31 January to 2 February is filed under January.
TMonthKey MonthOf(TDateTime time)
{
    const QDate date = DateOf(time);
    return {date.year(), date.month()};
}

TMonthKey Step(TMonthKey key, qint32 months)
{
    // Counting in whole months from year 0 carries across year ends: {2024, 1} with -1 gives 2024
    // * 12 + 0 - 1 = 24287, which is year 2023, remainder 11, so month 12.
    const qint64 index = qint64(key.first) * 12 + (key.second - 1) + months;
    return {qint32(index / 12), qint32(index % 12) + 1};
}

// The cache stores its own copies because the service's answer dies at the end of GetInstalls and
// the callers keep their own objects.
std::unique_ptr<kxScheduledInstall5> CopyOf(const kxScheduledInstall5 &install)
{
    auto copy = std::make_unique<kxScheduledInstall5>();
    copy->Assign(&install);
    return copy;
}

} // namespace

qint32 ScheduleRefreshSeconds(quint32 timeOutMs)
{
    // The sum is made in 64 bits so that a setting near the 32-bit maximum can't wrap. 1499 gives
    // 1999 / 1000 = 1 second, 1500 gives 2.
    return qint32((quint64(timeOutMs) + 500) / 1000);
}

// --- Months ------------------------------------------------------------------

TkxCachedSchedule::TkxCachedSchedule() : m_installs(std::make_unique<kxScheduledInstall5Array>()) {}

// Defined here because the header only forward-declares the array type, and unique_ptr needs the
// full type to delete it.
TkxCachedSchedule::~TkxCachedSchedule() = default;

void TkxCachedSchedule::SetStamp(quint32 stamp)
{
    m_stamp = stamp;
    m_stamped = true;
}

TkxCachedSchedule *TkxCachedScheduleList::AddNew()
{
    // The list holds pointers, so a month's address stays valid when the vector grows.
    return m_months[size_t(Add(std::make_unique<TkxCachedSchedule>()))].get();
}

int TkxCachedScheduleList::Add(std::unique_ptr<TkxCachedSchedule> month)
{
    m_months.push_back(std::move(month));
    return GetCount() - 1;
}

// --- The cache -----------------------------------------------------------------

TkxSchedulerCacher::TkxSchedulerCacher()
    : m_schedules(std::make_unique<TkxCachedScheduleList>()), m_tickSource(&TkxSessionManager::SystemTickCount)
{
}

TkxSchedulerCacher::~TkxSchedulerCacher() = default;

void TkxSchedulerCacher::SetTickSource(TTickSource source)
{
    // An empty function falls back to the system's ticks; calling an empty std::function would
    // throw in IsFresh.
    m_tickSource = source ? std::move(source) : TTickSource(&TkxSessionManager::SystemTickCount);
}

TkxCachedSchedule *TkxSchedulerCacher::FindSchedule(qint32 Year, qint32 Month) const
{
    for (int i = 0; i < m_schedules->GetCount(); ++i) {
        TkxCachedSchedule *month = m_schedules->GetItem(i);
        if (month->Year() == Year && month->Month() == Month)
            return month;
    }
    return nullptr;
}

// Takes the month first, while FindSchedule takes the year first. Both are qint32, so the compiler
// won't notice swapped arguments.
TkxCachedSchedule *TkxSchedulerCacher::GetSchedule(qint32 Month, qint32 Year)
{
    if (TkxCachedSchedule *month = FindSchedule(Year, Month))
        return month;
    TkxCachedSchedule *month = m_schedules->AddNew();
    month->SetYear(Year);
    month->SetMonth(Month);
    return month;
}

TkxSessionManager &TkxSchedulerCacher::Session() const
{
    // Checked only when a service call is due: a fresh cached month is still returned without a
    // session.
    if (!m_sessionManager)
        throw Exception(QStringLiteral("The schedule cache has no session"));
    return *m_sessionManager;
}

bool TkxSchedulerCacher::IsFresh(const TkxCachedSchedule &month) const
{
    // A month never fetched is never fresh, whatever the tick count; the
    // unsigned difference survives the tick count's wrap.
    if (!month.Stamped())
        return false;
    const quint32 elapsed = quint32(m_tickSource() - month.Stamp());
    // The product is made in 64 bits so that a large age can't overflow. With an age of 60, 59999
    // ms is fresh and 60000 is not; an age of 0 or less makes every request fetch.
    return qint64(elapsed) < qint64(m_refreshSeconds) * 1000;
}

kxScheduledInstall5Array *TkxSchedulerCacher::GetInstalls(qint32 Year, qint32 Month, bool Force, qint32 MonthsBefore,
                                                          qint32 MonthsAfter)
{
    if (TkxCachedSchedule *cached = FindSchedule(Year, Month); cached && !Force && IsFresh(*cached))
        return cached->Installs();

    const BusyCursorScope busy;
    // Negative counts are taken as 0, so the requested month is always inside the span. January
    // 2024 with one month either side asks for 1 December 2023 up to 29 February 2024,
    // 23:59:59.999.
    const TMonthKey first = Step({Year, Month}, -qMax(MonthsBefore, 0));
    const TMonthKey last = Step({Year, Month}, qMax(MonthsAfter, 0));
    const QDate lastDay = QDate(last.first, last.second, 1);
    const TDateTime startDate = ToDate(QDate(first.first, first.second, 1));
    const TDateTime endDate =
        ToDateTime(QDateTime(QDate(last.first, last.second, lastDay.daysInMonth()), QTime(23, 59, 59, 999)));

    std::unique_ptr<kxScheduledInstall5Array> answer;
    {
        TkxServiceCall<CokxSchedulingServices> call(Session());
        call->GetScheduledInstalls5(call.SessionId(), startDate, endDate, answer);
    }
    // No array leaves the cached months and their stamps as they were, while an empty array goes
    // on and empties the months of the span.
    if (!answer)
        return nullptr;

    // Empty the cached months of the range, then once each month of an
    // answer appointment outside it; then file the answer's appointments.
    std::set<TMonthKey> emptied;
    for (int i = 0; i < m_schedules->GetCount(); ++i) {
        TkxCachedSchedule *month = m_schedules->GetItem(i);
        const TMonthKey key{month->Year(), month->Month()};
        // Pairs compare by year, then month, so the test holds across a year end: {2023, 12} comes
        // before {2024, 1}.
        if (first <= key && key <= last) {
            month->Installs()->Clear();
            emptied.insert(key);
        }
    }
    for (int i = 0; i < answer->Count(); ++i) {
        const TMonthKey key = MonthOf(answer->GetItems(i)->StartTime);
        TkxCachedSchedule *month = GetSchedule(key.second, key.first);
        if (emptied.insert(key).second)
            month->Installs()->Clear();
    }
    // A second pass, so that all emptying is over before the first copy is filed; otherwise a
    // later Clear could wipe copies just added.
    for (int i = 0; i < answer->Count(); ++i) {
        const kxScheduledInstall5 &install = *answer->GetItems(i);
        const TMonthKey key = MonthOf(install.StartTime);
        GetSchedule(key.second, key.first)->Installs()->Add(CopyOf(install));
    }
    // Adds the month if the answer had nothing for it, so that an empty month is remembered as
    // fetched too. The stamp is read after the call, so the age doesn't include the service's
    // response time.
    TkxCachedSchedule *requested = GetSchedule(Month, Year);
    requested->SetStamp(m_tickSource());
    return requested->Installs();
}

void TkxSchedulerCacher::AddInstall(kxScheduledInstall5 &Install, qint32 &InstallId)
{
    qint32 id = 0;
    {
        const BusyCursorScope busy;
        TkxServiceCall<CokxSchedulingServices> call(Session());
        call->AddScheduledInstall4(call.SessionId(), &Install, id);
    }
    // Reached only when the service took the appointment; if it raises, neither the caller's id
    // nor the appointment is touched.
    InstallId = id;
    Install.InstallId = id;
    const TMonthKey key = MonthOf(Install.StartTime);
    // Only listed months are patched, and none is created for the new appointment.
    for (int i = 0; i < m_schedules->GetCount(); ++i) {
        TkxCachedSchedule *month = m_schedules->GetItem(i);
        if (TMonthKey{month->Year(), month->Month()} == key)
            month->Installs()->Add(CopyOf(Install));
    }
}

void TkxSchedulerCacher::UpdateInstall(kxScheduledInstall5 &Install)
{
    {
        const BusyCursorScope busy;
        TkxServiceCall<CokxSchedulingServices> call(Session());
        call->SetScheduledInstall4(call.SessionId(), &Install);
    }
    const TMonthKey target = MonthOf(Install.StartTime);
    // Moving from March to April with both cached: the March copy is deleted and sets moved, April
    // holds none, so a copy is added there. If April isn't cached, the copy is just dropped and
    // comes back with April's fetch.
    bool moved = false, heldInTarget = false;
    for (int i = 0; i < m_schedules->GetCount(); ++i) {
        TkxCachedSchedule *month = m_schedules->GetItem(i);
        kxScheduledInstall5Array &installs = *month->Installs();
        for (int k = installs.Count() - 1; k >= 0; --k) {
            kxScheduledInstall5 *item = installs.GetItems(k);
            if (!item || item->InstallId != Install.InstallId)
                continue;
            item->Assign(&Install);
            if (TMonthKey{month->Year(), month->Month()} == target) {
                heldInTarget = true;
            } else {
                installs.Delete(k);
                moved = true;
            }
            break;
        }
    }
    // One copy in the new month, unless that month already held (and now
    // shows) the appointment.
    if (moved && !heldInTarget) {
        if (TkxCachedSchedule *month = FindSchedule(target.first, target.second))
            month->Installs()->Add(CopyOf(Install));
    }
}

void TkxSchedulerCacher::DeleteInstall(qint32 InstallId)
{
    {
        const BusyCursorScope busy;
        TkxServiceCall<CokxSchedulingServices> call(Session());
        call->DeleteScheduledInstall(call.SessionId(), InstallId);
    }
    for (int i = 0; i < m_schedules->GetCount(); ++i) {
        kxScheduledInstall5Array &installs = *m_schedules->GetItem(i)->Installs();
        // Runs backwards so that deleting item k doesn't shift an item still to be visited.
        for (int k = installs.Count() - 1; k >= 0; --k) {
            if (installs.GetItems(k) && installs.GetItems(k)->InstallId == InstallId)
                installs.Delete(k);
        }
    }
}

} // namespace korv
