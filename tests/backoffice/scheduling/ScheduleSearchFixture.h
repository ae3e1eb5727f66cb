/*
 * Puts the schedule page on a fixed day, stands in for the customer picker, and helps tests count
 * service calls and compare the installs a search found. The page is built on the first Page()
 * call and then kept, so a test sets its settings and picker factory before that call or resets
 * m_page first. SearchFor works through that page's current search frame, which may have been
 * replaced since the last call.
 */
#pragma once

// The schedule page's search over the demo week, against the test services,
// offscreen, with a fake customer picker and the service calls it logs.

#include "SchedulePageFixture.h"
#include "WidgetTestSupport.h"
#include "fCheckSchedule.h"
#include "fSchedule.h"
#include "fScheduleCustomerSearch.h"
#include "fScheduleMonths.h"
#include "fScheduleSearchBase.h"
#include "fScheduleSearchOptions.h"
#include "fCustomerSelect.h"
#include "uScheduleCustomerPicker.h"
#include "QBDemoCompany.h"
#include "qelMiscFuncs.h"
#include "kxScheduleCacher.h"
#include "uScheduleSearch.h"
#include "widgets/DataGrid.h"
#include "widgets/Scheduler.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QDate Anchor(2011, 3, 15);

inline int CallCount(const QStringList &calls, const QString &name)
{
    return int(calls.count(name));
}

inline QList<int> InstallIds(kxScheduledInstall5Array &results)
{
    QList<int> ids;
    for (int i = 0; i < results.Count(); ++i)
        ids << results.GetItems(i)->InstallId;
    // Sorted so that tests can name the expected ids without relying on the order of the answer;
    // an id found twice stays in the list twice.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A customer picker with one chosen customer, as the customers' windows
// will provide it.
class TFakePicker : public IScheduleCustomerPicker {
public:
    explicit TFakePicker(QWidget *parent) : m_widget(new QWidget(parent)) {}
    QWidget *Widget() override { return m_widget; }
    void ExpandAll() override { ++Expanded; }
    bool HasSelectedCustomer() override { return !Chosen.isEmpty(); }
    QString SelectedFullName() override { return Chosen; }
    QString SelectCustomerNamed(const QString &text) override
    {
        return text.compare(Chosen, Qt::CaseInsensitive) == 0 ? Chosen : QString();
    }
    // Static, so a test can choose a customer without reaching the picker the factory made; SetUp
    // clears it between tests.
    inline static QString Chosen;
    inline static int Expanded = 0;

private:
    QWidget *m_widget;
};

class ScheduleSearchTest : public SchedulePageTest {
protected:
    void SetUp() override
    {
        SchedulePageTest::SetUp();
        ResetSchedulerLabels();
        TFakePicker::Chosen.clear();
    }
    void TearDown() override
    {
        // The page goes first, while the picker factory and labels it was built with are still in
        // place.
        m_page.reset();
        SetScheduleCustomerPickerFactory({});
        ResetSchedulerLabels();
        SchedulePageTest::TearDown();
    }
    // The page on the anchor day.
    TSchedulePage &Page()
    {
        const bool fresh = !m_page;
        TSchedulePage &page = SchedulePageTest::Page();
        // Just for a new page: a later call must not undo the days a search has selected.
        if (fresh)
            page.Scheduler()->SelectDays(Anchor, Anchor);
        return page;
    }
    // Types into the page's search edit and presses Enter.
    void SearchFor(const QString &text)
    {
        QLineEdit *edit = Page().GetSearchFrame()->GetSearchEdit();
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void Unconfigure() { QBFileNameSetting.Set(Settings(), QString()); }
};

} // namespace
