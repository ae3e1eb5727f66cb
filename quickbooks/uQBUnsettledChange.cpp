#include "uQBUnsettledChange.h"

#include "BlockingCall.h"
#include "ibqComponents.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <utility>

namespace korv {

QString TQBUnsettledChange::NewId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool TQBUnsettledChange::IsAnswerLost(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EBlockingCallAbandoned &) {
        return true;
    } catch (const EIBizQB &e) {
        return e.Code() == ibq::ErrNoQuickBooks;
    } catch (...) {
        return false;
    }
}

QString TQBUnsettledChange::Reason(const std::exception_ptr &error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const EBlockingCallAbandoned &) {
        return QStringLiteral("the wait for it was cancelled");
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

QString TQBUnsettledChange::Made(const TibqComponent &component) const
{
    const QString number = component.Property(QStringLiteral("RefNumber"));
    return QStringLiteral("The %1 was saved%2. QuickBooks' answer to the save was lost (%3); QuickBooks has "
                          "since told korv that it saved it, so it was not saved a second time.")
        .arg(m_noun, number.isEmpty() ? QString() : QStringLiteral(" as number ") + number, m_lostReason);
}

bool TQBUnsettledChange::Settle(TibqComponent &component)
{
    if (!IsPending())
        return false;
    bool made = false;
    try {
        made = component.TakeMessageSetAnswer(m_id);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (IsAnswerLost(error))
            throw EQBChangeOutcomeUnknown(
                QStringLiteral("It is not known whether the %1 was saved: QuickBooks' answer to the save was lost "
                               "(%2), and QuickBooks could not be asked what became of it (%3). korv asks again "
                               "before it saves the %1 again, so it is never saved twice.")
                    .arg(m_noun, m_lostReason, Reason(error)));
        // QuickBooks answered: the change ran and was refused.
        m_id.clear();
        throw;
    }
    m_id.clear();
    if (made)
        m_notice = Made(component);
    return made;
}

void TQBUnsettledChange::Send(TibqComponent &component, const QString &noun, const std::function<void()> &change)
{
    if (Settle(component))
        return;
    m_noun = noun;
    m_id = NewId();
    component.NewMessageSetID = m_id;
    try {
        change();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        component.NewMessageSetID.clear();
        if (!IsAnswerLost(error)) {
            m_id.clear();
            throw;
        }
        m_lostReason = Reason(error);
        // The user stopped waiting: the Cancel ends the save as any Cancel does,
        // and nothing more is sent until the next save, which asks first.
        if (IsAbandonedWait(error))
            std::rethrow_exception(error);
        if (!Settle(component))
            throw EQBChangeNotMade(QStringLiteral("The %1 was not saved. QuickBooks' answer to the save was lost "
                                                  "(%2), and QuickBooks has told korv that it did not save it, "
                                                  "nor will it from this try. Save again to save it once.")
                                       .arg(m_noun, m_lostReason));
        return;
    }
    component.NewMessageSetID.clear();
    m_id.clear();
}

QString TQBUnsettledChange::TakeNotice()
{
    return std::exchange(m_notice, QString());
}

} // namespace korv
