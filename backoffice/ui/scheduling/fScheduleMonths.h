#pragma once

#include "fNavigatorBase.h"

#include <QPointer>

class QAction;
class QLabel;

namespace korv {

class TSchedulePage;
class TSchedulerDateNavigator;

// The Scheduling group of the navigation bar: a month calendar that drives
// the bay scheduler page, and the links "New Appointment" and the
// technicians' history report.
class TScheduleMonthsFrame : public TNavigatorBaseFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TScheduleMonthsFrame(QWidget *owner);

    TSchedulerDateNavigator *Navigator() const { return m_navigator; }
    QAction *NewAction() const { return m_newAction; }
    QAction *ReportAction() const { return m_reportAction; }
    QLabel *NewLabel() const { return m_newLabel; }
    QLabel *ReportLabel() const { return m_reportLabel; }

    void GroupActivated() override;
    void ApplySettings() override;
    void UpdateAppearance() override;
    bool CanRefresh() override { return true; }
    void RefreshGroup() override;

    // Links the calendar to the page's scheduler; GroupActivated does it
    // with the page the main window opens.
    void LinkPage(TSchedulePage *page);
    TSchedulePage *Page() const { return m_page; }


protected:
    void showEvent(QShowEvent *event) override;

private:
    void NavigatorSelectionChanged(const QDate &start);
    void NewActionExecute();
    void ReportActionExecute();
    void ReportActionUpdate();
    TSchedulePage *OpenSchedulePage();
    void CancelSearch();

    TSchedulerDateNavigator *m_navigator;
    QWidget *m_actionPanel;
    QLabel *m_newLabel;
    QLabel *m_reportLabel;
    QAction *m_newAction;
    QAction *m_reportAction;
    QPointer<TSchedulePage> m_page;
    QPointer<QAction> m_mainReport;
    bool m_loading = true;
};

} // namespace korv
