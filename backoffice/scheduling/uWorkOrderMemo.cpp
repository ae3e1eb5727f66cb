/*
 * Writes an appointment's date, time and installers into the memo of its QuickBooks sales order,
 * or blanks that memo. Both writers first pass MayUpdateMemo and then go through
 * UpdateWorkOrderMemo, which replaces the whole memo instead of adding to it. When the order turns
 * out to be missing while the schedule is written, the user can have the appointment's link to it
 * emptied.
 */
#include "uWorkOrderMemo.h"

#include "SchedulerStorage.h"
#include "PrivateMessage.h"
#include "qelMiscFuncs.h"
#include "ibqComponents.h"
#include "ibqErrors.h"
#include "kxApplicationContext.h"
#include "kxScheduling_Intf.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQuickBooksConnection.h"
#include "uSchedulingPrompts.h"
#include "uSettingKeys.h"

#include <QLocale>

namespace korv {

namespace {

using Busy = BusyCursorScope;

} // namespace

// Holds prompts as a reference to the owner's pointer, so each use must test it for null anew.
TWorkOrderMemo::TWorkOrderMemo(TkxApplicationContext &context, TQuickBooksConnection &connection,
                               ISchedulingPrompts *const &prompts, std::function<kxEmployeeArray &()> installers)
    : m_context(context), m_connection(connection), m_prompts(prompts), m_installers(std::move(installers))
{
}

QString TWorkOrderMemo::BuildScheduleMemo(const TSchedulerEvent &event)
{
    const QDateTime start = FromDateTime(event.Start);
    // The C locale makes the memo read the same whatever the user's regional settings: 14:30 gives
    // 2:30 with a pm mark.
    const QLocale c = QLocale::c();
    QString memo = CapitalizeWords(QStringLiteral("Installation")) +
                   QStringLiteral(" scheduled for %1 at %2.")
                       .arg(c.toString(start.date(), QStringLiteral("M/d/yyyy")),
                            c.toString(start.time(), QStringLiteral("h:mm ap")));
    kxEmployeeArray &installers = m_installers();
    // With no installers the sentence is left out; two or more add an s to the singular label.
    if (installers.Count() > 0) {
        QStringList names;
        for (int i = 0; i < installers.Count(); ++i)
            names << installers.GetItems(i)->Name;
        // The names are joined on after arg has run, so a percent sign in one is not taken for a
        // place marker.
        memo += QStringLiteral(" %1%2: ").arg(CapitalizeWords(SingularOf(QStringLiteral("Technicians"))),
                                              installers.Count() >= 2 ? QStringLiteral("s") : QString()) +
                names.join(QStringLiteral(", "));
    }
    return memo;
}

bool TWorkOrderMemo::MayUpdateMemo(const QString &question)
{
    // The memo needs qbXML 3.0; the setting, or else the user, decides.
    if (!m_connection.GetQBConnection()->SupportsVersion30())
        return false;
    // The prompt appears only when the setting is off; without prompts the answer is then no.
    return UpdateWorkOrdersSetting.Get(*m_context.GetSettings()) || (m_prompts && m_prompts->ConfirmMemoUpdate(question) == saYes);
}

void TWorkOrderMemo::UpdateWorkOrderSchedule(const QString &txnId, TSchedulerEvent &event)
{
    if (!MayUpdateMemo(QStringLiteral("Update QuickBooks work order memo with schedule information?")))
        return;
    try {
        UpdateWorkOrderMemo(txnId, BuildScheduleMemo(event));
    } catch (const EibqSalesOrder &error) {
        if (error.Code() != 702)
            throw;
        HandleWorkOrderNotFound(event);
    }
}

void TWorkOrderMemo::UpdateWorkOrderMemo(const QString &txnId, const QString &memo)
{
    const Busy busy;
    TibqSalesOrder order;
    order.QBConnectionString = m_connection.GetConnectionString();
    order.Get(txnId);
    order.SetProperty(QStringLiteral("Memo"), memo);
    order.SetItemCount(0);
    order.QBXMLVersion = QStringLiteral("3.0");
    order.Update();
}

void TWorkOrderMemo::ClearWorkOrderSchedule(const QString &txnId)
{
    if (!MayUpdateMemo(QStringLiteral("Update QuickBooks work order memo removing schedule information?")))
        return;
    UpdateWorkOrderMemo(txnId, QStringLiteral(" "));
}

void TWorkOrderMemo::HandleWorkOrderNotFound(TSchedulerEvent &event)
{
    // Only an explicit no empties the ids; another answer, or no prompts, leaves the appointment
    // linked.
    if (!m_prompts || m_prompts->WorkOrderNotFound() != saNo)
        return;
    event.SetCustomField(QStringLiteral("WordOrderId"), QString());
    event.SetCustomField(QStringLiteral("CustomerId"), QString());
}

} // namespace korv
