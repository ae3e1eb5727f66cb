#pragma once

#include "fBase.h"

#include <QDate>

#include <memory>

class QFrame;

namespace korv {

class TScheduler;
class TSchedulerEvent;
class TSchedulerReportLink;
class TSchedulingData;
class TSchedulerStorage;

// The scheduler's settings from the program settings and the shop's
// scheduling options: the bays as resources, first day of the week, work
// time and days, bays per page. Shared by the page and the conflict check.
void ApplyScheduleSettings(TSchedulingData &data, TScheduler &scheduler, TSchedulerStorage &storage);

// The bay scheduler page: the shared appointment storage in day view, one
// column per bay.
class TSchedulePage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSchedulePage(QWidget *owner);
    ~TSchedulePage() override;

    TScheduler *Scheduler() const { return m_scheduler; }

    void PageActivated() override;
    void ApplySettings() override;
    void LoadLayout() override;
    void UpdateAppearance() override;
    void Print() override;
    bool CanPrint() override { return true; }
    void RefreshPage() override;
    bool CanRefresh() override { return true; }

    void CancelSearch();
    // Loads the month of the first shown day and shows the page (0x8BC).
    void WMReloadSchedule();
    void OpenAppointmentEditor(TSchedulerEvent &event);

protected:
    void customEvent(QEvent *event) override;

private:
    void LoadInstallers(const TSchedulerEvent &event);
    void SchedulerBeforeEditing(TSchedulerEvent &event, bool &allow, bool inPlace);

    QFrame *m_searchPanel = nullptr;
    TScheduler *m_scheduler = nullptr;
    std::unique_ptr<TSchedulerReportLink> m_scheduleLink;
    qint64 m_dragEvent = 0;
};

// The resource texts of the scheduler say "Bay".
void RenameSchedulerResourceTexts();

} // namespace korv
