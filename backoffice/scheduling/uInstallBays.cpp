/*
 * Holds the shop's bays and the installers of each bay, and turns the bays into the scheduler's
 * resources. Loading and saving go through the scheduling service, and the held arrays are
 * replaced only after the call returns, so a call that raises leaves them as they were. Replacing
 * an array destroys the old one, so pointers from the getters must not be kept across a load,
 * save, replace or release. The storage sees new bays only when LoadBayResources is called.
 */
#include "uInstallBays.h"

#include "SchedulerStorage.h"
#include "PrivateMessage.h"
#include "qelMiscFuncs.h"
#include "kxApplicationContext.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "qelStringFuncs.h"

namespace korv {

namespace {

int BayImage(int imageIndex)
{
    static const int images[] = {77, 78, 98, 103, 106, 107, 108, 109};
    // Index 2 gives 98; -1 or 8 is outside the table and gives 77.
    return imageIndex >= 0 && imageIndex < 8 ? images[imageIndex] : 77;
}

using Busy = BusyCursorScope;

} // namespace

TInstallBays::TInstallBays(TkxApplicationContext &context) : m_context(context) {}

// Defined here, where the array types held by unique_ptr are complete.
TInstallBays::~TInstallBays() = default;

void TInstallBays::ReplaceInstallBays(std::unique_ptr<kxInstallBayArray> bays)
{
    m_installBays = bays ? std::move(bays) : std::make_unique<kxInstallBayArray>();
}

// Never asks the service: before a load, or after a release, the caller gets an empty array.
// GetBayInstallers differs in loading on first use.
kxInstallBayArray *TInstallBays::GetInstallBays()
{
    if (!m_installBays)
        m_installBays = std::make_unique<kxInstallBayArray>();
    return m_installBays.get();
}

bool TInstallBays::HasInstallBays() const
{
    return m_installBays && m_installBays->Count() > 0;
}

void TInstallBays::LoadInstallBays()
{
    const Busy busy;
    TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
    std::unique_ptr<kxInstallBayArray> bays;
    call->GetInstallBays(call.SessionId(), bays);
    // A missing answer becomes an empty array, so later code need not test for null.
    m_installBays = bays ? std::move(bays) : std::make_unique<kxInstallBayArray>();
}

void TInstallBays::LoadBayResources(TSchedulerStorage &storage)
{
    // The resources are rebuilt before the events are checked, since the check looks the events'
    // ids up in the new list.
    storage.ClearResources();
    kxInstallBayArray &bays = *GetInstallBays();
    for (int i = 0; i < bays.Count(); ++i) {
        const kxInstallBay &bay = *bays.GetItems(i);
        TSchedulerResource resource;
        resource.ResourceID = bay.BayId;
        // An unnamed bay is numbered by its position, not its BayId: the third in the array ends
        // in " #3".
        resource.Name = bay.Caption.isEmpty()
                            ? CapitalizeWords(QStringLiteral("Install bay")) + QStringLiteral(" #%1").arg(i + 1)
                            : bay.Caption;
        resource.ImageIndex = BayImage(bay.ImageIndex);
        storage.AddResource(resource);
    }
    // An event left on bays that are all gone belongs to none.
    storage.BeginUpdate();
    for (int i = 0; i < storage.EventCount(); ++i) {
        const TSchedulerEvent &event = storage.Event(i);
        // One surviving bay is enough to leave the event unchanged. With bays 1 and 2, an event on
        // 2 and 9 keeps both ids, while one on 9 alone loses it.
        bool shared = false;
        for (int id : event.ResourceIds())
            shared = shared || storage.FindResource(id);
        if (!shared && !event.ResourceIds().isEmpty())
            storage.Change(event.Id(), [](TSchedulerEvent &e) { e.SetResourceIds({}); });
    }
    storage.EndUpdate();
}

void TInstallBays::SetInstallBays(kxInstallBayArray &bays)
{
    const Busy busy;
    {
        TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
        call->SetInstallBays(call.SessionId(), &bays);
    }
    // A copy is held because the array passed in still belongs to the caller.
    auto copy = std::make_unique<kxInstallBayArray>();
    copy->Assign(&bays);
    m_installBays = std::move(copy);
}

QList<int> TInstallBays::ParseBayIds(const QString &bayText)
{
    QList<int> ids;
    QString text = bayText;
    text.remove(u' ');
    // Order and repeats are kept: "4, 1,x,,4" gives 4, 1, 4.
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

QString TInstallBays::GetBayNames(const QString &bayText, const TSchedulerStorage &resources)
{
    QStringList names;
    // Names follow the order of the text, and ids without a resource are left out.
    for (int id : ParseBayIds(bayText))
        if (const TSchedulerResource *resource = resources.FindResource(id))
            names << resource->Name;
    return names.join(QStringLiteral(", "));
}

kxBayInstallersArray *TInstallBays::GetBayInstallers()
{
    // An empty answer is stored as an empty array, so it isn't asked for again. If the load
    // raises, the pointer stays null and the next call tries again.
    if (!m_bayInstallers)
        LoadBayInstallers();
    return m_bayInstallers.get();
}

void TInstallBays::LoadBayInstallers()
{
    const Busy busy;
    TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
    std::unique_ptr<kxBayInstallersArray> installers;
    call->GetBayInstallers(call.SessionId(), installers);
    m_bayInstallers = installers ? std::move(installers) : std::make_unique<kxBayInstallersArray>();
}

void TInstallBays::SetBayInstallers(kxBayInstallersArray &installers)
{
    const Busy busy;
    {
        TkxServiceCall<CokxSchedulingServices> call(*m_context.GetSessionManager());
        call->SetBayInstallers(call.SessionId(), &installers);
    }
    auto copy = std::make_unique<kxBayInstallersArray>();
    copy->Assign(&installers);
    m_bayInstallers = std::move(copy);
}

} // namespace korv
