/*
 * Sends the record of an NPD submission to the scheduling service and, through the owner's
 * prompts, asks once whether to take part in the report.
 */
#include "uNPDSubmissions.h"

#include "PrivateMessage.h"
#include "qelMiscFuncs.h"
#include "kxApplicationContext.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelSettings.h"
#include "uQuickBooksConnection.h"
#include "uSchedulingPrompts.h"

namespace korv {

namespace {

const QString NPDIdName = QStringLiteral("NPDId");
const QString NPDPromptedName = QStringLiteral("NPDPrompted");

using Busy = BusyCursorScope;

} // namespace

TNPDSubmissions::TNPDSubmissions(TkxApplicationContext &context, TQuickBooksConnection &connection,
                                 ISchedulingPrompts *const &prompts)
    : m_context(context), m_connection(connection), m_prompts(prompts)
{
}

void TNPDSubmissions::AddNPDSubmission()
{
    const Busy busy;
    {
        TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
        call->AddNPDSubmission(call.SessionId());
    }
    // Reached only when the service call did not throw, so a failed call leaves the old time in
    // the login result.
    if (kxLoginResult19 *login = m_context.GetSessionManager()->LoginResult())
        login->LastNPDSubmission = Now();
}

void TNPDSubmissions::PromptForNPDReport()
{
    TqelSettings &settings = *m_context.GetSettings();
    // The pointer is read through the owner's reference at each call and may be null; the question
    // then stays open, because the flag is not yet set.
    if (!m_connection.IsQuickBooksConfigured() || !settings.GetString(NPDIdName, QString()).isEmpty() ||
        settings.GetBoolean(NPDPromptedName, false) || !m_prompts)
        return;
    const int answer = m_prompts->NPDPrompt();
    // Once per installation, whatever the answer.
    settings.SetBoolean(NPDPromptedName, true);
    if (answer == saYes)
        m_prompts->RunNPDReportAction();
}

} // namespace korv
