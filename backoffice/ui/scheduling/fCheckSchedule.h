#pragma once

#include "DateTime.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace korv {

class TScheduler;
class TSchedulerDateNavigator;
class TSchedulerStorage;

// The read-only schedule the transaction editor opens to look for
// conflicting appointments and pick a free block of time on a bay. It keeps
// its own storage, filled from the schedule cache, and never touches the
// shared one.
class TCheckScheduleForm : public QDialog {
    Q_OBJECT

public:
    explicit TCheckScheduleForm(QWidget *owner = nullptr);
    ~TCheckScheduleForm() override;

    TScheduler *Scheduler() const { return m_scheduler; }
    TSchedulerDateNavigator *DateNavigator() const { return m_navigator; }
    TSchedulerStorage &SchedulerStorage() const { return *m_storage; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *HelpButton() const { return m_help; }

    void ApplyScheduleSettings();
    // Refills the own storage with every month the schedule cache holds,
    // after asking it for the month of the date alone.
    void LoadMonth(const QDate &date, bool force);
    // Shows the days of an appointment's time, with their month loaded,
    // selects the time on the bay and scrolls it into view.
    void ShowAppointmentTime(TDateTime start, TDateTime finish, int resourceId);
    // The ids of the events this form made, in the cache's order.
    const QList<qint64> &Events() const { return m_events; }

private:
    std::unique_ptr<TSchedulerStorage> m_storage;
    TScheduler *m_scheduler = nullptr;
    TSchedulerDateNavigator *m_navigator = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
    QList<qint64> m_events;
};

} // namespace korv
