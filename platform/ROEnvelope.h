#pragma once

#include "ROTransportErrors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

namespace korv {

// Wraps a whole finished message stream, header included. The framing is
// the same for every envelope:
//   "ROENV", marker length (1 byte), marker (ASCII), original length
//   (32-bit LE), processed data.
// Subclasses only transform the data; the receiver cuts the result to the
// original length.
class TROMessageEnvelope {
public:
    virtual ~TROMessageEnvelope() = default;

    // Identifies the envelope on the wire (at most 255 ASCII characters).
    virtual QByteArray EnvelopeMarker() const = 0;

    QByteArray Wrap(QByteArrayView stream) const;
    // stream must start with this envelope's framing (see ReadMarker).
    QByteArray Unwrap(QByteArrayView stream) const;

    static const QByteArray &Signature(); // "ROENV"
    static bool IsWrapped(QByteArrayView stream);
    // The marker of a wrapped stream; raises EROEnvelopeError when the
    // framing is cut short.
    static QByteArray ReadMarker(QByteArrayView stream);

protected:
    // Appends the processed data to out (which holds the framing).
    virtual void ProcessOutgoing(QByteArrayView plain, QByteArray &out) const = 0;
    // Returns at least originalLength bytes; Unwrap cuts the rest.
    virtual QByteArray ProcessIncoming(QByteArrayView data, quint32 originalLength) const = 0;
};

// One entry of a message's envelope list; the envelope is shared, not owned.
class TROMessageEnvelopeItem {
public:
    TROMessageEnvelope *Envelope() const { return m_envelope; }
    void SetEnvelope(TROMessageEnvelope *envelope) { m_envelope = envelope; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    TROMessageEnvelope *m_envelope = nullptr;
    bool m_enabled = true;
};

// The envelopes a message puts around what it sends, and the ones it can
// take off what it receives.
class TROMessageEnvelopes {
public:
    TROMessageEnvelopeItem &Add();
    int Count() const { return int(m_items.size()); }
    TROMessageEnvelopeItem &Items(int index) const;
    void Clear() { m_items.clear(); }

    // The envelope of the list with this marker (compared exactly), or null.
    TROMessageEnvelope *FindEnvelope(QByteArrayView marker) const;

    // Applies every enabled envelope in list order.
    QByteArray Wrap(QByteArray stream) const;
    // Takes envelopes off while the stream starts with "ROENV". A marker not
    // in the list is an error; so is a stream that an envelope turned into
    // something that is neither a message nor another envelope (the usual
    // sign of a wrong password). isMessage tells a message's start.
    QByteArray Unwrap(QByteArray stream, bool (*isMessage)(QByteArrayView)) const;

private:
    std::vector<std::unique_ptr<TROMessageEnvelopeItem>> m_items;
};

} // namespace korv
