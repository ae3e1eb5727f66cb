/*
 * Gives each timed QuickBooks list a one-shot timer that tells whether its entries are fresh, and
 * the shared steps of a refill. A list takes its timer from the replaceable factory when it is
 * constructed, so a factory set later reaches only lists made afterwards. RunRefill sets the old
 * entries aside, starts the fresh period, runs the given fill, and then drops the old entries or
 * puts them back. The entry base reads the fields that entities share.
 */
#include "uQBEntity.h"

#include "Exception.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"

#include <QTimer>

namespace korv {
namespace {

class TQtRefreshTimer : public IQBRefreshTimer {
public:
    TQtRefreshTimer() { m_timer.setSingleShot(true); }
    void SetInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    void Start() override { m_timer.start(); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }
    void SetHandler(std::function<void()> handler) override
    {
        QObject::connect(&m_timer, &QTimer::timeout, std::move(handler));
    }

private:
    QTimer m_timer;
};

TQBRefreshTimerFactory &Factory()
{
    static TQBRefreshTimerFactory factory;
    return factory;
}

} // namespace

void SetQBRefreshTimerFactory(TQBRefreshTimerFactory factory)
{
    Factory() = std::move(factory);
}

TQBTimedList::TQBTimedList()
    : m_timer(Factory() ? Factory()() : std::make_unique<TQtRefreshTimer>())
{
    m_timer->SetInterval(m_refreshInterval);
    // The handler keeps this list's address. That holds because the list cannot be copied and owns
    // the timer, which ends with it.
    m_timer->SetHandler([this] { TimerExpired(); });
}

TQBTimedList::~TQBTimedList() = default;

void TQBTimedList::SetRefreshInterval(int milliseconds)
{
    const bool running = m_timer->IsActive();
    const bool changed = milliseconds != m_refreshInterval;
    m_refreshInterval = milliseconds;
    m_timer->SetInterval(milliseconds);
    // As the framework's timer does: a changed interval starts a running period over.
    if (running && changed) {
        m_timer->Stop();
        m_timer->Start();
    }
}

void TQBTimedList::MarkFresh()
{
    if (!m_timer->IsActive())
        m_timer->Start();
}

void TQBTimedList::TimerExpired()
{
    m_timer->Stop();
}

void TQBTimedList::RunRefill(const std::function<void()> &fill)
{
    if (m_refilling)
        return;
    TRefillGuard guard(*this);
    BusyCursorScope busy;
    SetEntriesAside();
    MarkFresh();
    try {
        fill();
    } catch (...) {
        // Replaces whatever the fill had added so far; the guard clears the refilling flag as the
        // error passes on.
        TakeEntriesBack();
        TimerExpired();
        throw;
    }
    DropEntriesSetAside();
}

bool QBBoolean(const QString &text)
{
    // Blanks around the word are allowed, but empty text raises.
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw Exception(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

void TQBEntity::LoadFromQBObject(TibqQBObject &object)
{
    ListID = object.Property(QStringLiteral("ListID"));
    TimeCreated = ParseIsoDateTime(object.Property(QStringLiteral("TimeCreated")));
    TimeModified = ParseIsoDateTime(object.Property(QStringLiteral("TimeModified")));
    // Read last: when it raises, the fields above already have their new values.
    IsActive = QBBoolean(object.Property(QStringLiteral("IsActive")));
}

} // namespace korv
