/*
 * Turns single values, structures and arrays into a flat run of bytes and back. The bytes carry no
 * field names or type tags, so a reader must ask for the same kinds in the same order as the
 * writer put them. Writers append at m_outSize through Reserve, which calls Grow when the buffer
 * is full or was handed out by TakeWritten. Readers start with SetReadBuffer and move m_pos
 * forward through ReadRaw, which refuses to pass the end of the body. WriteFields and ReadFields
 * walk a structure's field table and recurse into nested structures and arrays, and malformed
 * input ends the read with EROStreamError.
 */
#include "ROBinSerializer.h"

#include "ROArray.h"
#include "RORegistry.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace korv {
namespace {

// Smallest encoding of one array item of a kind, so that a count can be
// checked against the bytes left before anything is allocated for it.
qsizetype MinItemSize(TROFieldKind kind)
{
    switch (kind) {
    case TROFieldKind::Int64:
    case TROFieldKind::Double:
    case TROFieldKind::Currency:
    case TROFieldKind::DateTime:
        return 8;
    case TROFieldKind::Guid:
        return 16;
    // An object can be a lone 0 marker byte when it is null, so one byte is the least it takes.
    // Kinds under default start with or consist of a 32-bit value, hence 4.
    case TROFieldKind::Struct:
    case TROFieldKind::Array:
    case TROFieldKind::Binary:
        return 1;
    default:
        return 4;
    }
}

} // namespace

// The first three groups are byte-swapped on the wire and the last eight bytes are not:
// 00112233-4455-6677-8899-AABBCCDDEEFF is written as 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE
// FF. The caller provides 16 writable bytes.
void WriteGuidBytes(char *out, const QUuid &id)
{
    qToLittleEndian<quint32>(id.data1, out);
    qToLittleEndian<quint16>(id.data2, out + 4);
    qToLittleEndian<quint16>(id.data3, out + 6);
    std::memcpy(out + 8, id.data4, 8);
}

QUuid ReadGuidBytes(const char *in)
{
    QUuid id;
    id.data1 = qFromLittleEndian<quint32>(in);
    id.data2 = qFromLittleEndian<quint16>(in + 4);
    id.data3 = qFromLittleEndian<quint16>(in + 6);
    std::memcpy(id.data4, in + 8, 8);
    return id;
}

// ---- serializer: writing --------------------------------------------------

TROBinSerializer::TROBinSerializer()
{
    m_fastBinary = this;
}
TROBinSerializer::~TROBinSerializer() = default;

void TROBinSerializer::ReleaseWriteBuffer()
{
    m_outSize = 0;
    // An unusually large message should not pin its memory. m_data and m_capacity must be reset
    // along with m_out, as they describe the buffer just dropped; a capacity of 0 sends the next
    // Reserve into Grow.
    if (m_out.capacity() > RetainedCapacity) {
        m_out = QByteArray();
        m_data = nullptr;
        m_capacity = 0;
    }
}

QByteArray TROBinSerializer::TakeWritten()
{
    if (!m_data)
        return QByteArray();
    // m_out is as long as its writable capacity while writing, so the unused tail is cut off
    // before the bytes are shared.
    m_out.truncate(m_outSize);
    QByteArray result = m_out;
    // The next write finds m_out shared and starts a buffer of its own,
    // unless the caller has dropped the result by then.
    m_data = nullptr;
    // With no capacity left, the next Reserve has to go through Grow, which decides whether m_out
    // may be written again. Without this, a later write would change the bytes the caller now
    // holds.
    m_capacity = 0;
    m_outSize = 0;
    return result;
}

void TROBinSerializer::Grow(qsizetype size)
{
    const qsizetype needed = m_outSize + size;
    if (!m_data || !m_out.isDetached()) {
        // Not writable in place: the bytes were handed out (or there are
        // none). Take the capacity back when nobody shares it any more, else
        // start a new buffer; only what is written so far is copied.
        const qsizetype capacity = qMax<qsizetype>(needed, qMax<qsizetype>(256, m_out.capacity()));
        // Extending the size to the full capacity makes the memory writable again without an
        // allocation. A null m_out does not count as detached and takes the other branch.
        if (m_out.isDetached() && m_out.capacity() >= needed) {
            m_out.resize(m_out.capacity());
        } else {
            QByteArray fresh(capacity, Qt::Uninitialized);
            if (m_outSize > 0)
                std::memcpy(fresh.data(), m_data, m_outSize);
            m_out = std::move(fresh);
        }
    } else {
        // Doubling keeps the number of reallocations low when many small values are appended. With
        // capacity 256, 250 bytes written and 10 more wanted, needed is 260 and the buffer becomes
        // 512.
        m_out.resize(qMax<qsizetype>(needed, qMax<qsizetype>(256, m_capacity * 2)));
    }
    // The buffer may have moved, so pointers returned by an earlier Reserve are no longer valid
    // after this.
    m_data = m_out.data();
    m_capacity = m_out.size();
}

void TROBinSerializer::OverwriteRaw(qsizetype offset, const char *data, qsizetype size)
{
    // Offsets count from the start of the current buffer, so patching has to happen before
    // TakeWritten, which sets the written size to zero.
    Q_ASSERT(offset >= 0 && offset + size <= m_outSize);
    std::memcpy(m_data + offset, data, size);
}

void TROBinSerializer::WriteName(QLatin1StringView name)
{
    WriteInt32(static_cast<qint32>(name.size()));
    WriteRaw(name.data(), name.size());
}

void TROBinSerializer::WriteName(const QString &name)
{
    WriteAnsiString({}, name);
}

void TROBinSerializer::WriteUtf8String(QStringView, const QString &value, int)
{
    const QByteArray bytes = value.toUtf8();
    // The count is in encoded bytes, not characters: a single "é" is written as count 2 and two
    // bytes.
    WriteInt32(static_cast<qint32>(bytes.size()));
    WriteRaw(bytes.constData(), bytes.size());
}

void TROBinSerializer::WriteWideString(QStringView, const QString &value, int)
{
    // Here the count is in UTF-16 units while the data takes two bytes for each: "abc" is count 3
    // and 6 bytes. A character outside the basic plane counts as two units.
    WriteInt32(static_cast<qint32>(value.size()));
    char *out = Reserve(value.size() * 2);
    const char16_t *in = reinterpret_cast<const char16_t *>(value.constData());
    for (qsizetype i = 0; i < value.size(); ++i)
        qToLittleEndian<quint16>(in[i], out + 2 * i);
}

void TROBinSerializer::WriteGuid(QStringView, const QUuid &value, int)
{
    WriteGuidBytes(Reserve(16), value);
}

void TROBinSerializer::WriteEnumerated(QStringView, const TROEnumInfo &, qint32 ordinal, int)
{
    WriteInt32(ordinal);
}

void TROBinSerializer::WriteArray(QStringView, TROArray *value, const TROClassInfo &, int)
{
    // Null and empty stay distinct: a null array is the single byte 0, an empty one is the byte 1
    // followed by a count of 0.
    if (!value) {
        WriteByte(0);
        return;
    }
    WriteByte(1);
    WriteInt32(value->Count());
    value->WriteTo(*this);
}

void TROBinSerializer::WriteBinary(QStringView, TROBinaryMemoryStream *value, int)
{
    if (!value) {
        WriteByte(0);
        return;
    }
    WriteByte(1);
    WriteInt32(static_cast<qint32>(value->Size()));
    WriteRaw(value->Bytes().constData(), value->Size());
}

// Each field's kind alone decides how the memory at its offset is interpreted, so a table entry
// whose kind does not match the member's real type would read the wrong memory. ReadFields has to
// treat each kind the same way.
void TROBinSerializer::WriteFields(void *base, const TROFieldInfo *const *order, int count)
{
    for (int i = 0; i < count; ++i) {
        const TROFieldInfo &f = *order[i];
        void *at = ro_detail::FieldAt(base, f);
        switch (f.Kind) {
        case TROFieldKind::Integer: WriteInt32(*static_cast<const qint32 *>(at)); break;
        case TROFieldKind::Boolean: WriteInt32(*static_cast<const bool *>(at) ? 1 : 0); break;
        case TROFieldKind::Int64:
        case TROFieldKind::Currency: WriteInt64({}, *static_cast<const qint64 *>(at)); break;
        case TROFieldKind::Double:
        case TROFieldKind::DateTime: WriteDouble({}, *static_cast<const double *>(at)); break;
        case TROFieldKind::AnsiString: WriteAnsiString({}, *static_cast<const QString *>(at)); break;
        case TROFieldKind::Utf8String: WriteUtf8String({}, *static_cast<const QString *>(at)); break;
        case TROFieldKind::WideString: WriteWideString({}, *static_cast<const QString *>(at)); break;
        case TROFieldKind::Guid: WriteGuid({}, *static_cast<const QUuid *>(at)); break;
        case TROFieldKind::Enum: {
            qint32 ordinal;
            // Copied as raw bytes because the member has its own enum type and may not be read
            // through a qint32 pointer. Fields of this kind must therefore be four bytes wide.
            std::memcpy(&ordinal, at, sizeof ordinal);
            WriteEnumerated({}, *f.Enum, ordinal);
            break;
        }
        case TROFieldKind::Struct:
            WriteStruct({}, static_cast<TROComplexType *>(
                                ro_detail::LazyObject(*static_cast<std::unique_ptr<TROObject> *>(at), *f.Class)),
                        *f.Class);
            break;
        case TROFieldKind::Array:
            WriteArray({}, static_cast<TROArray *>(
                               ro_detail::LazyObject(*static_cast<std::unique_ptr<TROObject> *>(at), *f.Class)),
                       *f.Class);
            break;
        case TROFieldKind::Binary:
            WriteBinary({}, ro_detail::LazyBinary(*static_cast<std::unique_ptr<TROBinaryMemoryStream> *>(at)));
            break;
        }
    }
}

void TROBinSerializer::ReadFields(void *base, const TROFieldInfo *const *order, int count)
{
    for (int i = 0; i < count; ++i) {
        const TROFieldInfo &f = *order[i];
        void *at = ro_detail::FieldAt(base, f);
        switch (f.Kind) {
        case TROFieldKind::Integer: *static_cast<qint32 *>(at) = ReadInt32(); break;
        case TROFieldKind::Boolean: ReadBoolean({}, *static_cast<bool *>(at)); break;
        case TROFieldKind::Int64:
        case TROFieldKind::Currency: ReadInt64({}, *static_cast<qint64 *>(at)); break;
        case TROFieldKind::Double:
        case TROFieldKind::DateTime: ReadDouble({}, *static_cast<double *>(at)); break;
        case TROFieldKind::AnsiString: ReadAnsiString({}, *static_cast<QString *>(at)); break;
        case TROFieldKind::Utf8String: ReadUtf8String({}, *static_cast<QString *>(at)); break;
        case TROFieldKind::WideString: ReadWideString({}, *static_cast<QString *>(at)); break;
        case TROFieldKind::Guid: ReadGuid({}, *static_cast<QUuid *>(at)); break;
        case TROFieldKind::Enum: {
            qint32 ordinal;
            std::memcpy(&ordinal, at, sizeof ordinal);
            ReadEnumerated({}, *f.Enum, ordinal);
            std::memcpy(at, &ordinal, sizeof ordinal);
            break;
        }
        case TROFieldKind::Struct: {
            auto &slot = *static_cast<std::unique_ptr<TROObject> *>(at);
            auto *current = static_cast<TROComplexType *>(ro_detail::LazyObject(slot, *f.Class));
            TROComplexType *got = ReadStruct({}, *f.Class, current);
            // The slot is reset only for a different pointer: resetting it to the object it
            // already owns would delete that object. A null result empties the slot, and an object
            // of another class replaces the old one.
            if (got != current)
                slot.reset(got);
            break;
        }
        case TROFieldKind::Array: {
            auto &slot = *static_cast<std::unique_ptr<TROObject> *>(at);
            auto *current = static_cast<TROArray *>(ro_detail::LazyObject(slot, *f.Class));
            TROArray *got = ReadArray({}, *f.Class, current);
            if (got != current)
                slot.reset(got);
            break;
        }
        case TROFieldKind::Binary:
            ReadBinaryInto({}, *static_cast<std::unique_ptr<TROBinaryMemoryStream> *>(at));
            break;
        }
    }
}

// ---- serializer: reading --------------------------------------------------

void TROBinSerializer::SetReadBuffer(const QByteArray &body, qsizetype position)
{
    m_in = body;
    // A position outside the body is clamped, so one beyond the end leaves nothing to read and the
    // next non-empty read raises an error.
    m_pos = qBound<qsizetype>(0, position, body.size());
    m_depth = 0;
    // Registration results hold for one body only; the next body asks the registry again.
    std::fill(std::begin(m_registered), std::end(m_registered), nullptr);
    ForgetRecentTexts();
}

void TROBinSerializer::MakeRecentTexts(int size)
{
    m_recent = std::make_unique<RecentText[]>(size);
    m_recentSize = size;
    // The top bits of a 64-bit hash select the place. For 512 places countr_zero gives 9 and the
    // shift is 55, leaving an index from 0 to 511; this works only for a power of two.
    m_recentShift = 64 - std::countr_zero(unsigned(size));
    m_recentHits = 0;
    m_recentMisses = 0;
}

void TROBinSerializer::ForgetRecentTexts()
{
    if (!m_recent)
        return;
    // The larger memory was for one long body; the next starts small again.
    if (m_recentSize > RecentTexts) {
        m_recent.reset();
        m_recentSize = 0;
        return;
    }
    for (int i = 0; i < m_recentSize; ++i) {
        // A size of -1 matches no text, since ReadText looks up only counts from 1 to 24. Clearing
        // Text as well gives up this memory's share of the strings.
        m_recent[i].Size = -1;
        m_recent[i].Text = QString();
    }
    m_recentHits = 0;
    m_recentMisses = 0;
}

void TROBinSerializer::ThrowTruncated() const
{
    throw EROStreamError(QStringLiteral("Stream read error"));
}

void TROBinSerializer::ThrowInvalidLength(qint64 length)
{
    throw EROStreamError(
        QStringLiteral("Stream read error: Invalid string length \"%1\"").arg(length));
}

void TROBinSerializer::ThrowTooDeep() const
{
    throw EROStreamError(QStringLiteral("Stream read error: structures nested deeper than %1 levels")
                             .arg(MaxNestingDepth));
}

void TROBinSerializer::EncodeWindows1252(const QString &value, char *out)
{
    // WriteAnsiString has reserved one byte per UTF-16 unit of value, so this copy relies on the
    // conversion giving no more than value.size() bytes.
    const QByteArray bytes = ToWindows1252(value);
    std::memcpy(out, bytes.constData(), bytes.size());
}

bool TROBinSerializer::CheckRegistered(const TROClassInfo &cls)
{
    if (!IsROClassRegistered(cls) || !cls.Create || !cls.InheritsFrom(TROComplexType::ClassInfo))
        return false;
    // The eight places are used in rotation, so a ninth class pushes out the first. That costs
    // only another registry check when the class comes up again. Refused classes are not
    // remembered.
    m_registered[m_nextRegistered] = &cls;
    m_nextRegistered = (m_nextRegistered + 1) % int(std::size(m_registered));
    return true;
}

// Only structure classes pass IsRegistered, so the new object is one.
TROComplexType *TROBinSerializer::ReadNewStruct(const TROClassInfo &cls)
{
    // Until release the unique_ptr owns the object, so an exception from a malformed body or from
    // the nesting check frees it. Afterwards the caller owns it.
    std::unique_ptr<TROComplexType> object(static_cast<TROComplexType *>(cls.Create()));
    Nesting nesting(*this);
    ReadStructBody(object.get(), cls);
    return object.release();
}

QString TROBinSerializer::ReadText(const char *bytes, qint32 count)
{
    if (count == 0)
        return QString();
    // Longer texts do not fit the three comparison words and are decoded afresh each time.
    if (count > RecentText::Bytes)
        return FromWindows1252(bytes, count);
    if (!m_recent)
        MakeRecentTexts(RecentTexts);
    // The text as three zero-padded words: hashed and compared whole. Where
    // the body holds 24 bytes from here, whole words are loaded and masked.
    quint64 words[3] = {0, 0, 0};
    if (m_in.constData() + m_in.size() - bytes >= RecentText::Bytes) {
        std::memcpy(words, bytes, sizeof words);
        for (int k = 0; k < 3; ++k) {
            // For count 10, valid is 8, 2 and 0: the first word is kept whole, the second masked
            // to its low two bytes, the third to zero. Full words skip the mask because shifting a
            // 64-bit value by 64 is undefined.
            const int valid = qBound(0, count - 8 * k, 8);
            if (valid < 8)
                words[k] = qFromLittleEndian(words[k]) & ((quint64(1) << (8 * valid)) - 1);
        }
    } else {
        // Close to the end of the body a 24-byte load would run past it, so just the text's own
        // bytes are copied over the zeroed words.
        std::memcpy(words, bytes, count);
    }
    quint64 hash = (words[0] * 0x9E3779B97F4A7C15ull) ^ (words[1] * 0xC2B2AE3D27D4EB4Full)
        ^ (words[2] * 0x165667B19E3779F9ull) ^ quint64(count);
    // Every byte reaches the high bits, which pick the place.
    hash = (hash ^ (hash >> 32)) * 0x9E3779B97F4A7C15ull;
    RecentText *slot = &m_recent[hash >> m_recentShift];
    // The size is compared too, because zero padding makes a text and the same text with a
    // trailing zero byte look alike in the words.
    if (slot->Size == count && slot->Words[0] == words[0] && slot->Words[1] == words[1]
        && slot->Words[2] == words[2]) {
        ++m_recentHits;
        return slot->Text;
    }
    // Texts that come back often but keep pushing each other out: a larger
    // memory (texts that never repeat gain nothing from one).
    if (++m_recentMisses > m_recentSize && m_recentHits >= m_recentMisses && m_recentSize < ManyRecentTexts) {
        MakeRecentTexts(ManyRecentTexts);
        // MakeRecentTexts freed the old places and changed the shift, so the slot must be looked
        // up again. From 512 places this happens at the earliest on the 513th miss, with at least
        // as many hits.
        slot = &m_recent[hash >> m_recentShift];
    }
    slot->Text = FromWindows1252(bytes, count);
    slot->Size = count;
    std::memcpy(slot->Words, words, sizeof words);
    return slot->Text;
}

// The stream names another class than the declared one (or the declared one
// in other letters): look it up and check that it descends from the declared.
TROComplexType *TROBinSerializer::ReadStructNamed(const TROClassInfo &declared,
                                                  TROComplexType *current, qint32 nameLength)
{
    // On entry the name's length has been read but not its bytes. ReadRaw below still checks the
    // length against what is left after the current position.
    if (nameLength < 0 || nameLength > m_in.size() || nameLength > MaxClassNameLength)
        ThrowInvalidLength(nameLength);
    const QString className = FromWindows1252(ReadRaw(nameLength), nameLength);
    const TROClassInfo *cls = FindROClass(className);
    if (!cls || !IsROClassRegistered(*cls))
        throw EROStreamError(QStringLiteral("Unknown class \"%1\" found in stream.").arg(className));
    // Descent from the declared class is what allows callers to cast the result to the declared
    // type. IsRegistered additionally requires a structure class that can be created.
    if (!cls->InheritsFrom(declared) || !IsRegistered(*cls))
        throw EROStreamError(
            QStringLiteral("Unexpected class found in stream; class \"%1\" does not descend from \"%2\".")
                .arg(cls->QName(), declared.QName()));
    // The existing object is reused only for exactly the same class; otherwise a new one is
    // returned and the caller replaces its own.
    if (current && &current->ClassType() == cls) {
        Nesting nesting(*this);
        ReadStructBody(current, *cls);
        return current;
    }
    return ReadNewStruct(*cls);
}

void TROBinSerializer::ClearReadBuffer()
{
    ForgetRecentTexts();
    std::fill(std::begin(m_registered), std::end(m_registered), nullptr);
    // Gives up the share of the body, so pointers obtained from ReadRaw must not be used after
    // this.
    m_in = QByteArray();
    m_pos = 0;
    m_depth = 0;
}

QString TROBinSerializer::ReadName(int maxLength)
{
    const qint32 count = ReadCount();
    // ReadCount has compared the count with the whole body only. With 10 of 100 bytes left, a
    // count of 50 passes there and, if maxLength allows it, fails in ReadRaw.
    if (maxLength >= 0 && count > maxLength)
        ThrowInvalidLength(count);
    return FromWindows1252(ReadRaw(count), count);
}

void TROBinSerializer::ReadUtf8String(QStringView, QString &value, int)
{
    const qint32 count = ReadCount();
    value = QString::fromUtf8(ReadRaw(count), count);
}

void TROBinSerializer::ReadWideString(QStringView, QString &value, int)
{
    const qint32 count = ReadInt32();
    // Widened before doubling, since a count of 1073741824 times two does not fit in 32 bits.
    if (count < 0 || qint64(count) * 2 > m_in.size())
        ThrowInvalidLength(count);
    // Reading comes before the string is allocated, so a false count fails without claiming memory
    // for it.
    const char *in = ReadRaw(qsizetype(count) * 2);
    QString text(count, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qint32 i = 0; i < count; ++i)
        out[i] = qFromLittleEndian<quint16>(in + 2 * i);
    value = std::move(text);
}

void TROBinSerializer::ReadGuid(QStringView, QUuid &value, int)
{
    value = ReadGuidBytes(ReadRaw(16));
}

void TROBinSerializer::ReadEnumerated(QStringView, const TROEnumInfo &type, qint32 &ordinal, int)
{
    const qint32 value = ReadInt32();
    // Valid ordinals run from 0 to Count - 1; with a Count of 3, the value 3 is refused. The
    // caller's ordinal is untouched when this throws.
    if (value < 0 || value >= type.Count)
        throw EROStreamError(QStringLiteral("Stream read error: invalid value %1 of \"%2\"")
                                 .arg(value)
                                 .arg(type.QName()));
    ordinal = value;
}

TROArray *TROBinSerializer::ReadArray(QStringView, const TROClassInfo &declared, TROArray *current,
                                      int)
{
    Nesting nesting(*this);
    if (ReadByte() == 0)
        return nullptr;
    const qint32 count = ReadInt32();
    // An array of Int64 with count 100 needs at least 800 bytes after the count. The check comes
    // before ResizeForReading so that a small body cannot demand a huge array.
    if (count < 0 || qint64(count) * MinItemSize(declared.ItemKind) > ReadRemaining())
        throw EROStreamError(
            QStringLiteral("Stream read error: Invalid array length \"%1\"").arg(count));
    // Holds a newly made array so that it is freed if reading its items throws. It stays empty
    // when current is reused, as that object remains the caller's.
    std::unique_ptr<TROObject> created;
    TROArray *array = current;
    if (!array || &array->ClassType() != &declared) {
        created.reset(declared.Create ? declared.Create() : nullptr);
        array = dynamic_cast<TROArray *>(created.get());
        if (!array)
            throw EROStreamError(
                QStringLiteral("Unknown class \"%1\" found in stream.").arg(declared.QName()));
    }
    // The count has already been consumed from the stream and ReadFrom is not given it, so the
    // array must have its size first.
    array->ResizeForReading(count);
    array->ReadFrom(*this);
    (void)created.release();
    return array;
}

TROBinaryMemoryStream *TROBinSerializer::ReadBinary(QStringView, TROBinaryMemoryStream *current,
                                                    int)
{
    if (ReadByte() == 0)
        return nullptr;
    const qint32 count = ReadCount();
    // Makes a copy of the bytes, because ReadRaw points into the read buffer, which may be
    // released while the stream object lives on.
    QByteArray bytes(ReadRaw(count), count);
    if (current) {
        current->SetBytes(std::move(bytes));
        return current;
    }
    return new TROBinaryMemoryStream(std::move(bytes));
}

} // namespace korv
