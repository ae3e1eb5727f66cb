/*
 * Frames message streams in marked envelopes and takes the frames off again. Wrap writes the head
 * and lets the subclass append its processed data; Unwrap checks the head, lets the subclass
 * restore the data and cuts it to the recorded length. The list applies its enabled envelopes in
 * order, so the last one ends up outermost, while unwrapping follows the markers found in the
 * stream.
 */
#include "ROEnvelope.h"

#include <QtEndian>

#include <limits>

namespace korv {

namespace {

constexpr qsizetype SignatureSize = 5;

} // namespace

const QByteArray &TROMessageEnvelope::Signature()
{
    static const QByteArray signature("ROENV");
    return signature;
}

bool TROMessageEnvelope::IsWrapped(QByteArrayView stream)
{
    return stream.startsWith(Signature());
}

QByteArray TROMessageEnvelope::ReadMarker(QByteArrayView stream)
{
    if (!IsWrapped(stream) || stream.size() < SignatureSize + 1)
        throw EROEnvelopeError(QStringLiteral("Invalid envelope: the stream is cut short"));
    // Without quint8, a length above 127 would turn negative where char is signed.
    const qsizetype markerSize = quint8(stream[SignatureSize]);
    // A 3-byte marker needs 5 + 1 + 3 + 4 = 13 bytes of head. Unwrap relies on this check when it
    // reads the length and slices off the data.
    if (stream.size() < SignatureSize + 1 + markerSize + 4)
        throw EROEnvelopeError(QStringLiteral("Invalid envelope: the stream is cut short"));
    return stream.sliced(SignatureSize + 1, markerSize).toByteArray();
}

QByteArray TROMessageEnvelope::Wrap(QByteArrayView stream) const
{
    const QByteArray marker = EnvelopeMarker();
    // The marker's length has to fit the single byte written below.
    Q_ASSERT(!marker.isEmpty() && marker.size() < 256);
    if (stream.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw EROEnvelopeError(QStringLiteral("Message too large for an envelope"));
    const qsizetype headSize = SignatureSize + 1 + marker.size() + 4;
    QByteArray out;
    out.reserve(headSize + stream.size() + 64);
    out.append(Signature());
    out.append(char(quint8(marker.size())));
    out.append(marker);
    const quint32 length = qToLittleEndian(quint32(stream.size()));
    out.append(reinterpret_cast<const char *>(&length), 4);
    ProcessOutgoing(stream, out);
    return out;
}

QByteArray TROMessageEnvelope::Unwrap(QByteArrayView stream) const
{
    const QByteArray marker = ReadMarker(stream);
    if (marker != EnvelopeMarker())
        throw EROEnvelopeError(QStringLiteral("Envelope \"%1\" cannot open a stream marked \"%2\"")
                                   .arg(QString::fromLatin1(EnvelopeMarker()), QString::fromLatin1(marker)));
    const qsizetype at = SignatureSize + 1 + marker.size();
    const quint32 originalLength = qFromLittleEndian<quint32>(stream.data() + at);
    const QByteArrayView data = stream.sliced(at + 4);
    QByteArray plain = ProcessIncoming(data, originalLength);
    // A longer result is fine: 16 bytes restored for an original of 10 are cut to 10. A shorter
    // one means that data is missing.
    if (plain.size() < qsizetype(originalLength))
        throw EROEnvelopeError(QStringLiteral("Invalid envelope \"%1\": the data is shorter than its stated length")
                                   .arg(QString::fromLatin1(marker)));
    plain.truncate(originalLength);
    return plain;
}

TROMessageEnvelopeItem &TROMessageEnvelopes::Add()
{
    m_items.push_back(std::make_unique<TROMessageEnvelopeItem>());
    return *m_items.back();
}

TROMessageEnvelopeItem &TROMessageEnvelopes::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("Envelope index out of bounds (%1).").arg(index));
    return *m_items[size_t(index)];
}

// Disabled entries are found too: Enabled governs only what Wrap sends, so a received envelope can
// still be opened.
TROMessageEnvelope *TROMessageEnvelopes::FindEnvelope(QByteArrayView marker) const
{
    for (const auto &item : m_items) {
        if (item->Envelope() && item->Envelope()->EnvelopeMarker() == marker)
            return item->Envelope();
    }
    return nullptr;
}

QByteArray TROMessageEnvelopes::Wrap(QByteArray stream) const
{
    for (const auto &item : m_items) {
        if (item->Enabled() && item->Envelope())
            stream = item->Envelope()->Wrap(stream);
    }
    return stream;
}

QByteArray TROMessageEnvelopes::Unwrap(QByteArray stream, bool (*isMessage)(QByteArrayView)) const
{
    // Each round takes off one layer: a stream wrapped by A and then B starts with B's marker, so
    // B is opened first.
    while (TROMessageEnvelope::IsWrapped(stream)) {
        const QByteArray marker = TROMessageEnvelope::ReadMarker(stream);
        TROMessageEnvelope *envelope = FindEnvelope(marker);
        if (!envelope)
            throw EROEnvelopeError(QStringLiteral("Unknown envelope marker \"%1\"")
                                       .arg(QString::fromLatin1(marker.toPercentEncoding(" "))));
        stream = envelope->Unwrap(stream);
        // Only the innermost result is put to isMessage; between layers the next signature takes
        // the place of that test. A stream that came without an envelope is returned untested.
        if (!TROMessageEnvelope::IsWrapped(stream) && isMessage && !isMessage(stream))
            throw EROEnvelopeError(
                QStringLiteral("Envelope \"%1\" did not yield a message: wrong envelope password or damaged data")
                    .arg(QString::fromLatin1(marker)));
    }
    return stream;
}

} // namespace korv
