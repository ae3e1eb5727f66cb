#pragma once

#include "DateTime.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QChart;
class QChartView;

namespace Ui {
class TUpdatedDataForm;
}

namespace korv {

class TkxSessionManager;
class kxDataCounts;

// The dialog "Updated Data Statistics": a bar chart of the vehicle service's
// counts of changes within the past ninety days, asked for when created.
class TUpdatedDataForm : public QDialog {
    Q_OBJECT

public:
    TUpdatedDataForm(TkxSessionManager &session, QWidget *parent = nullptr);
    ~TUpdatedDataForm() override;

    // Asks the service; an answer of false leaves the chart empty. Errors
    // pass on.
    void LoadCounts();
    // One bar set per count, all in the one category "<90 days ago> - <today>".
    void FillChart(kxDataCounts *counts);
    QChart *Chart() const;

    // The clock that says what today is (tests); empty: the system's.
    static std::function<TDateTime()> &Clock();

private:
    void FormCreate();

    std::unique_ptr<Ui::TUpdatedDataForm> m_ui;
    TkxSessionManager &m_session;
    QChartView *m_chartView = nullptr;
};

} // namespace korv
