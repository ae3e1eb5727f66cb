#pragma once

#include "fOptionsBase.h"

#include <memory>

class QSlider;

namespace Ui {
class TQuickBooksTimeOutOptions;
}

namespace korv {

// How long the QuickBooks lists and the cached appointments stay fresh,
// each on a four-step scale.
class TQuickBooksTimeOutOptions : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TQuickBooksTimeOutOptions(QWidget *parent = nullptr);
    ~TQuickBooksTimeOutOptions() override;

    bool ApplyChanges() override;
    // A bar moved from what was loaded or last applied.
    bool IsModified() const override;

    void LoadSettings();
    void UpdateHints();

    // The scales: a value and its text per position; a value off the scale
    // shows position 0.
    static quint32 ListTimeOut(int position);
    static quint32 ScheduleTimeOut(int position);
    static int ListPosition(quint32 value);
    static int SchedulePosition(quint32 value);

private:
    QList<int> Positions() const;

    std::unique_ptr<Ui::TQuickBooksTimeOutOptions> m_ui;
    QList<int> m_appliedPositions;
};

} // namespace korv
