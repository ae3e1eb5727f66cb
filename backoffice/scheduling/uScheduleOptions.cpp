/*
 * Holds the shop's scheduling options and applies them to the scheduler. Loading or saving
 * replaces the held options once the service call has returned, then puts the captions into the
 * label list and texts shared by the scheduler. The start of the week and the work days are copied
 * into a view only when their own methods are called, so a view needs them again after the options
 * change.
 */
#include "uScheduleOptions.h"

#include "SchedulerStorage.h"
#include "PrivateMessage.h"
#include "qelMiscFuncs.h"
#include "kxApplicationContext.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "uInstallBays.h"

namespace korv {

namespace {

using Busy = BusyCursorScope;

} // namespace

TScheduleOptions::TScheduleOptions(TkxApplicationContext &context, TInstallBays &bays)
    : m_context(context), m_bays(bays)
{
}

TScheduleOptions::~TScheduleOptions() = default;

// Gives default-constructed options until something is loaded or saved; it never asks the service.
kxSchedulingOptions3 *TScheduleOptions::GetOptions()
{
    if (!m_options)
        m_options = std::make_unique<kxSchedulingOptions3>();
    return m_options.get();
}

void TScheduleOptions::LoadSchedulingOptions(bool getBays)
{
    const Busy busy;
    std::unique_ptr<kxSchedulingOptions3> options;
    std::unique_ptr<kxInstallBayArray> bays;
    {
        TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
        call->GetSchedulingOptions3(call.SessionId(), getBays, options, bays);
    }
    m_options = options ? std::move(options) : std::make_unique<kxSchedulingOptions3>();
    // Without getBays the bays already held stay. With it they are replaced even when none came,
    // which leaves an empty list.
    if (getBays)
        m_bays.ReplaceInstallBays(std::move(bays));
    ApplyOptionCaptions();
}

void TScheduleOptions::SetSchedulingOptions(kxSchedulingOptions3 &options)
{
    const Busy busy;
    {
        TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
        call->SetSchedulingOptions3(call.SessionId(), &options);
    }
    // The options stay the caller's, so later edits to them don't reach the held copy.
    auto copy = std::make_unique<kxSchedulingOptions3>();
    copy->Assign(&options);
    m_options = std::move(copy);
    ApplyOptionCaptions();
}

void TScheduleOptions::ApplyOptionCaptions()
{
    kxSchedulingOptions3 &options = *GetOptions();
    const kxInstallLabels &labels = *options.GetInstallLabels();
    const QString captions[] = {labels.Caption1, labels.Caption2, labels.Caption3, labels.Caption4,
                                labels.Caption5, labels.Caption6, labels.Caption7};
    QList<TSchedulerLabel> &list = SchedulerLabels();
    // Caption1 goes to label 0 and so on; a shorter list ignores the rest. An empty caption leaves
    // the label's present text, so clearing one doesn't bring back a default.
    for (int n = 0; n < 7 && n < list.size(); ++n)
        if (!captions[n].isEmpty())
            list[n].Caption = captions[n];
    const kxShowTimeAs &states = *options.GetShowTimeAs();
    // The last entry has no word because its two keys differ in more than the ampersand: "Out of
    // office" and "&Out of Office". They are written out below.
    const std::pair<QString, const char *> texts[] = {
        {states.Caption1, "Free"}, {states.Caption2, "Tentative"}, {states.Caption3, "Busy"}, {states.Caption4, nullptr}};
    for (const auto &[caption, word] : texts) {
        if (caption.isEmpty())
            continue;
        if (word) {
            SetSchedulerText(QString::fromLatin1(word), caption);
            // Each state is set under two keys, with and without the ampersand: "Busy" and
            // "&Busy".
            SetSchedulerText(u'&' + QString::fromLatin1(word), caption);
        } else {
            SetSchedulerText(QStringLiteral("Out of office"), caption);
            SetSchedulerText(QStringLiteral("&Out of Office"), caption);
        }
    }
}

void TScheduleOptions::ApplyStartOfWeek(TSchedulerViewSettings &view)
{
    // The number is cast unchecked, so the option and the view's enum must number the days alike.
    view.StartOfWeek = TSchedulerStartOfWeek(int(GetOptions()->StartOfWeek));
}

void TScheduleOptions::ApplyWorkDays(TSchedulerViewSettings &view)
{
    const kxWorkDays &days = *GetOptions()->GetWorkDays();
    // The order matters: Sunday comes first, Saturday last.
    view.WorkDays = {days.Sunday, days.Monday, days.Tuesday, days.Wednesday, days.Thursday, days.Friday, days.Saturday};
}

} // namespace korv
