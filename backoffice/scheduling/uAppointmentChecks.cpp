/*
 * Asks the user to confirm three risky steps: scheduling a duplicate, changing an appointment's
 * work order and deleting an appointment. Each check builds a text of details, shows it through
 * the prompts and goes ahead only on saYes. Without prompts the answer counts as saNo, and saAbort
 * refuses like saNo but also sends a report.
 */
#include "uAppointmentChecks.h"

#include "SchedulerStorage.h"
#include "CrashReporter.h"
#include "kxScheduling_Intf.h"
#include "qelMiscFuncs.h"
#include "uSchedulingPrompts.h"

namespace korv {

// Keeps a reference to the owner's pointer, not a copy, so each check sees its current value. The
// storage and that pointer must both outlive this object.
TAppointmentChecks::TAppointmentChecks(const TSchedulerStorage &storage, ISchedulingPrompts *const &prompts)
    : m_storage(storage), m_prompts(prompts)
{
}

QString TAppointmentChecks::EventDetails(const TSchedulerEvent &event)
{
    if (event.Caption.isEmpty() && event.Location.isEmpty())
        return QStringLiteral("No details available");
    QString details = event.Caption;
    if (!event.Location.isEmpty())
        details += QStringLiteral(" (") + event.Location + u')';
    return details;
}

void TAppointmentChecks::ReportDebug(const QString &message)
{
    // The exception is wrapped but never thrown, so the calling check carries on and returns its
    // refusal.
    CrashReporter::Instance().Report(std::make_exception_ptr(Exception(message)));
}

// True means refuse, the reverse of AllowWorkOrderChange.
bool TAppointmentChecks::RejectDuplicateAppointment(const TSchedulerEvent &event)
{
    for (int i = 0; i < m_storage.EventCount(); ++i) {
        const TSchedulerEvent &other = m_storage.Event(i);
        // The event's own stored entry is skipped by id. Any single difference in start, length,
        // bays, caption or location means it is no duplicate.
        if (other.Id() == event.Id() || other.Start != event.Start ||
            other.Finish - other.Start != event.Finish - event.Start || other.ResourceIds() != event.ResourceIds() ||
            other.Caption != event.Caption || other.Location != event.Location)
            continue;
        const QString details = QStringLiteral("New/updated appointment details: ") + EventDetails(event) +
                                QStringLiteral("\nExisting appointment details: ") + EventDetails(other);
        const int answer = m_prompts ? m_prompts->DebugConfirm(TDebugDialog::Duplicate, details) : saNo;
        // The first match settles it: after a yes, further duplicates are not asked about.
        if (answer == saYes)
            return false;
        if (answer == saAbort)
            ReportDebug(QStringLiteral("Unauthorized scheduling of duplicate appointment."));
        return true;
    }
    return false;
}

bool TAppointmentChecks::AllowWorkOrderChange(const kxScheduledInstall5 *stored, const QString &workOrderId)
{
    // Nothing is asked when there is no stored appointment or when the ids differ only in case.
    if (!stored || stored->WorkOrderId.compare(workOrderId, Qt::CaseInsensitive) == 0)
        return true;
    const QString details = QStringLiteral("New/updated work order id: ") + workOrderId +
                            QStringLiteral("\nExisting work order id: ") + stored->WorkOrderId;
    const int answer = m_prompts ? m_prompts->DebugConfirm(TDebugDialog::Update, details) : saNo;
    if (answer == saAbort)
        ReportDebug(QStringLiteral("Unauthorized updating of an associated work order."));
    return answer == saYes;
}

void TAppointmentChecks::ConfirmDebugDelete(const TSchedulerEvent &event, bool &handled)
{
    const int answer = m_prompts ? m_prompts->DebugConfirm(TDebugDialog::Delete,
                                                           QStringLiteral("Appointment details: ") + EventDetails(event))
                                 : saNo;
    if (answer == saAbort)
        ReportDebug(QStringLiteral("Unauthorized scheduled appointment deletion."));
    // handled is only ever set to true; on a yes it keeps the value the caller passed in.
    if (answer != saYes)
        handled = true;
}

} // namespace korv
