#pragma once

// The bay scheduler page over the scheduling data module of
// SchedulingFixture.h, made on first use, with the bays' words in place.

#include "SchedulingFixture.h"
#include "fSchedule.h"
#include "widgets/Scheduler.h"

#include <memory>

namespace korv::test {

class SchedulePageTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        ResetSchedulerTexts();
        RenameSchedulerResourceTexts();
    }
    void TearDown() override
    {
        m_page.reset();
        ResetSchedulerTexts();
        SchedulingDataTest::TearDown();
    }
    TSchedulePage &Page()
    {
        if (!m_page) {
            m_page = std::make_unique<TSchedulePage>(nullptr);
            m_page->resize(1000, 700);
            m_page->LoadLayout();
            m_page->ApplySettings();
            m_page->show();
        }
        return *m_page;
    }
    std::unique_ptr<TSchedulePage> m_page;
};

} // namespace korv::test
