/*
 * Resolves a UPC to a QuickBooks ListID in three steps: the map in memory, the scheduling service,
 * then a pass over all the QuickBooks items. That last step fills the map and sends the pairs to
 * the service, so FindProductByUpc only has to look in the map again. The map is created on first
 * need, and a null one means that nothing has been learnt yet.
 */
#include "uProductUpcLookup.h"

#include "PrivateMessage.h"
#include "qelMiscFuncs.h"
#include "kxApplicationContext.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "uQBInventoryItems.h"
#include "uQBLists.h"
#include "uSchedulingPrompts.h"

namespace korv {

namespace {

using Busy = BusyCursorScope;

} // namespace

TProductUpcLookup::TProductUpcLookup(TkxApplicationContext &context, TQBLists &lists, ISchedulingPrompts *const &prompts)
    : m_context(context), m_lists(lists), m_prompts(prompts)
{
}

TProductUpcLookup::~TProductUpcLookup() = default;

QString TProductUpcLookup::FindProductByUpc(const QString &upc)
{
    const Busy busy;
    if (m_upcMap) {
        const auto found = m_upcMap->find(upc);
        if (found != m_upcMap->end())
            return found->second.trimmed();
    }
    QString listId;
    {
        TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
        call->GetUpcQBProduct(call.SessionId(), upc, listId);
    }
    if (!m_upcMap)
        m_upcMap = std::make_unique<std::map<QString, QString>>();
    if (!listId.isEmpty()) {
        (*m_upcMap)[upc] = listId;
        return listId;
    }
    // A code still unknown after the sync is not remembered, so asking for it again repeats the
    // sync.
    SyncProductUpcs();
    const auto found = m_upcMap->find(upc);
    return found == m_upcMap->end() ? QString() : found->second.trimmed();
}

void TProductUpcLookup::SyncProductUpcs()
{
    const Busy busy;
    if (m_prompts)
        m_prompts->ShowUpcSynch();
    // Closes the notice on every way out, exceptions included. It keeps its own copy of the
    // pointer, so a change of m_prompts during the sync does not matter.
    struct TClose {
        ISchedulingPrompts *prompts;
        ~TClose()
        {
            if (prompts)
                prompts->CloseUpcSynch();
        }
    } close{m_prompts};
    TQBInventoryItemList *items = m_lists.GetInventoryItems();
    items->Populate(true);
    if (!m_upcMap)
        m_upcMap = std::make_unique<std::map<QString, QString>>();
    for (int i = 0; i < items->Count(); ++i) {
        const QString upc = items->GetItem(i)->CustomField(QStringLiteral("UPC")).trimmed();
        // When two items carry the same UPC, the later one in the list wins here.
        if (!upc.isEmpty())
            (*m_upcMap)[upc] = items->GetItem(i)->ListID;
    }
    UploadProductUpcs();
}

// Relies on the sync having just populated the items. Those without a UPC are not sent; duplicates
// are.
void TProductUpcLookup::UploadProductUpcs()
{
    const Busy busy;
    kxQBProductUpcArray upcs;
    TQBInventoryItemList *items = m_lists.GetInventoryItems();
    for (int i = 0; i < items->Count(); ++i) {
        const QString upc = items->GetItem(i)->CustomField(QStringLiteral("UPC")).trimmed();
        if (upc.isEmpty())
            continue;
        kxQBProductUpc *entry = upcs.AddNew();
        entry->ProductId = items->GetItem(i)->ListID;
        entry->UPC = upc;
    }
    TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
    call->SetQBProductUpcs(call.SessionId(), &upcs);
}

} // namespace korv
