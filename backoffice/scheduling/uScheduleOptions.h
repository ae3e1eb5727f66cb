#pragma once

// The scheduling options of the shop as the scheduling service keeps them:
// the labels' and states' captions, the start of the week and the work days.

#include <memory>

namespace korv {

class TInstallBays;
class TkxApplicationContext;
struct TSchedulerViewSettings;
class kxSchedulingOptions3;

class TScheduleOptions {
public:
    // The options can bring the bays along.
    TScheduleOptions(TkxApplicationContext &context, TInstallBays &bays);
    ~TScheduleOptions();
    TScheduleOptions(const TScheduleOptions &) = delete;
    TScheduleOptions &operator=(const TScheduleOptions &) = delete;

    kxSchedulingOptions3 *GetOptions();
    void LoadSchedulingOptions(bool getBays);
    void SetSchedulingOptions(kxSchedulingOptions3 &options);
    void ApplyOptionCaptions();
    void ApplyStartOfWeek(TSchedulerViewSettings &view);
    void ApplyWorkDays(TSchedulerViewSettings &view);

private:
    TkxApplicationContext &m_context;
    TInstallBays &m_bays;
    std::unique_ptr<kxSchedulingOptions3> m_options;
};

} // namespace korv
