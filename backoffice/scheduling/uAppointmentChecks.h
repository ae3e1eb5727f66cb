#pragma once

// The checks under "/Debug": a duplicate appointment, a changed work order
// and a deletion are confirmed; "Display Debug Information" reports them.

#include <QString>

namespace korv {

class ISchedulingPrompts;
class TSchedulerEvent;
class TSchedulerStorage;
class kxScheduledInstall5;

class TAppointmentChecks {
public:
    // prompts is the owner's, which may change it later.
    TAppointmentChecks(const TSchedulerStorage &storage, ISchedulingPrompts *const &prompts);

    // Whether the event repeats another of the storage and the user refused it.
    bool RejectDuplicateAppointment(const TSchedulerEvent &event);
    // stored is the appointment as the service has it (nullptr: none).
    bool AllowWorkOrderChange(const kxScheduledInstall5 *stored, const QString &workOrderId);
    void ConfirmDebugDelete(const TSchedulerEvent &event, bool &handled);

private:
    static QString EventDetails(const TSchedulerEvent &event);
    static void ReportDebug(const QString &message);

    const TSchedulerStorage &m_storage;
    ISchedulingPrompts *const &m_prompts;
};

} // namespace korv
