#pragma once

#include "fOptionsBase.h"

class QCheckBox;
class QComboBox;
class QTimeEdit;

namespace korv {

// The shop's work day and work week on the scheduling service, and whether
// the scheduler shows work times only.
class TWorkDayOptions : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TWorkDayOptions(QWidget *parent = nullptr);

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 45; }

    QTimeEdit *StartTimeEdit() const { return m_start; }
    QTimeEdit *EndTimeEdit() const { return m_end; }
    QComboBox *StartOfWeekComboBox() const { return m_startOfWeek; }
    // Sunday (0) to Saturday (6).
    QCheckBox *DayCheckBox(int day) const { return m_days[day]; }
    QCheckBox *WorkDaysOnlyCheckBox() const { return m_workDaysOnly; }

private:
    QTimeEdit *m_start = nullptr;
    QTimeEdit *m_end = nullptr;
    QComboBox *m_startOfWeek = nullptr;
    QCheckBox *m_days[7] = {};
    QCheckBox *m_workDaysOnly = nullptr;
};

} // namespace korv
