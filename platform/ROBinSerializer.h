#pragma once

// Writer and reader of binary message bodies: the value encodings, the
// binary field order, and the checks that keep a malformed body from
// crashing the reader or making it allocate beyond what the body could hold.
// The class is final so that generated structures, which reach it through
// TROSerializer::FastBinary(), call its inline operations directly.

#include "ROSerializer.h"
#include "Windows1252.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <QtEndian>

#include <cstring>
#include <memory>

namespace korv {

class TROArray;

// Windows memory layout of a GUID (Data1, Data2, Data3 little-endian, then
// Data4 as written).
void WriteGuidBytes(char *out, const QUuid &id);
QUuid ReadGuidBytes(const char *in);

// Writer and reader of binary bodies, usable on its own (the message owns
// one). Writing appends to an internal buffer; reading works on a body set
// with SetReadBuffer and checks every length against what is left.
class TROBinSerializer final : public TROSerializer {
public:
    // Nesting of structures and arrays in a body read, beyond which the
    // stream is refused.
    static constexpr int MaxNestingDepth = 200;
    // Longest class name and fault text accepted.
    static constexpr int MaxClassNameLength = 256;
    static constexpr int MaxFaultTextLength = 65536;

    TROBinSerializer();
    ~TROBinSerializer() override;

    // Writing. The buffer keeps its capacity from message to message (up to
    // RetainedCapacity after ReleaseWriteBuffer).
    static constexpr qsizetype RetainedCapacity = 1024 * 1024;
    void ClearWriteBuffer() { m_outSize = 0; }
    void ReleaseWriteBuffer();
    const char *WrittenData() const { return m_data; }
    qsizetype WrittenSize() const { return m_outSize; }
    // The bytes written so far (shared with the buffer until the next write,
    // not copied); leaves the write buffer empty.
    QByteArray TakeWritten();
    void WriteRaw(const char *data, qsizetype size)
    {
        if (size > 0)
            std::memcpy(Reserve(size), data, size);
    }
    // Replaces bytes already written (offset + size <= WrittenSize()).
    void OverwriteRaw(qsizetype offset, const char *data, qsizetype size);
    void WriteByte(quint8 value) { *Reserve(1) = static_cast<char>(value); }
    void WriteInt32(qint32 value) { qToLittleEndian<qint32>(value, Reserve(4)); }
    void WriteName(QLatin1StringView name);  // count + bytes
    void WriteName(const QString &name);     // Windows-1252

    // Reading. The buffer is shared (implicitly), not copied.
    void SetReadBuffer(const QByteArray &body, qsizetype position = 0);
    void ClearReadBuffer();
    qsizetype ReadPosition() const { return m_pos; }
    qsizetype ReadRemaining() const { return m_in.size() - m_pos; }
    // Raises "Stream read error" when fewer bytes are left.
    const char *ReadRaw(qsizetype size)
    {
        if (size < 0 || size > m_in.size() - m_pos)
            ThrowTruncated();
        const char *at = m_in.constData() + m_pos;
        m_pos += size;
        return at;
    }
    quint8 ReadByte() { return static_cast<quint8>(*ReadRaw(1)); }
    qint32 ReadInt32() { return qFromLittleEndian<qint32>(ReadRaw(4)); }
    // A count-prefixed Windows-1252 string of at most maxLength bytes (-1: no
    // limit beyond the stream's size).
    QString ReadName(int maxLength = -1);

    bool StrictOrder() const override { return false; }
    void ClassMarker(const TROClassInfo &) override {}

    void WriteInteger(QStringView, qint32 value, int = -1) override { WriteInt32(value); }
    void WriteInt64(QStringView, qint64 value, int = -1) override
    {
        qToLittleEndian<qint64>(value, Reserve(8));
    }
    void WriteBoolean(QStringView, bool value, int = -1) override { WriteInt32(value ? 1 : 0); }
    void WriteDouble(QStringView, double value, int = -1) override
    {
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        qToLittleEndian<quint64>(bits, Reserve(8));
    }
    void WriteCurrency(QStringView name, TROCurrency value, int index = -1) override
    {
        WriteInt64(name, value, index);
    }
    void WriteDateTime(QStringView name, TDateTime value, int index = -1) override
    {
        WriteDouble(name, value, index);
    }
    void WriteAnsiString(QStringView, const QString &value, int = -1) override
    {
        const qsizetype size = value.size();
        char *out = Reserve(4 + size);
        qToLittleEndian<qint32>(static_cast<qint32>(size), out);
        const auto *in = reinterpret_cast<const char16_t *>(value.constData());
        char16_t all = 0;
        for (qsizetype i = 0; i < size; ++i) {
            all |= in[i];
            out[4 + i] = static_cast<char>(in[i]);
        }
        if (all >= 0x80)
            EncodeWindows1252(value, out + 4);
    }
    void WriteUtf8String(QStringView name, const QString &value, int index = -1) override;
    void WriteWideString(QStringView name, const QString &value, int index = -1) override;
    void WriteGuid(QStringView name, const QUuid &value, int index = -1) override;
    void WriteEnumerated(QStringView name, const TROEnumInfo &type, qint32 ordinal,
                         int index = -1) override;
    void WriteStruct(QStringView, TROComplexType *value, const TROClassInfo &, int = -1) override
    {
        if (!value) {
            WriteByte(0);
            return;
        }
        const TROClassInfo &cls = value->ClassType();
        const qsizetype size = cls.NameSize();
        char *out = Reserve(5 + size);
        out[0] = 1;
        qToLittleEndian<qint32>(static_cast<qint32>(size), out + 1);
        std::memcpy(out + 5, cls.Name, size);
        WriteStructBody(value, cls);
    }
    void WriteArray(QStringView name, TROArray *value, const TROClassInfo &declared,
                    int index = -1) override;
    void WriteBinary(QStringView name, TROBinaryMemoryStream *value, int index = -1) override;

    void ReadInteger(QStringView, qint32 &value, int = -1) override { value = ReadInt32(); }
    void ReadInt64(QStringView, qint64 &value, int = -1) override
    {
        value = qFromLittleEndian<qint64>(ReadRaw(8));
    }
    // The low byte of the 32-bit value decides.
    void ReadBoolean(QStringView, bool &value, int = -1) override
    {
        value = (ReadInt32() & 0xFF) != 0;
    }
    void ReadDouble(QStringView, double &value, int = -1) override
    {
        const quint64 bits = qFromLittleEndian<quint64>(ReadRaw(8));
        std::memcpy(&value, &bits, 8);
    }
    void ReadCurrency(QStringView name, TROCurrency &value, int index = -1) override
    {
        ReadInt64(name, value, index);
    }
    void ReadDateTime(QStringView name, TDateTime &value, int index = -1) override
    {
        ReadDouble(name, value, index);
    }
    void ReadAnsiString(QStringView, QString &value, int = -1) override
    {
        const qint32 count = ReadCount();
        value = ReadText(ReadRaw(count), count);
    }
    void ReadUtf8String(QStringView name, QString &value, int index = -1) override;
    void ReadWideString(QStringView name, QString &value, int index = -1) override;
    void ReadGuid(QStringView name, QUuid &value, int index = -1) override;
    void ReadEnumerated(QStringView name, const TROEnumInfo &type, qint32 &ordinal,
                        int index = -1) override;
    TROComplexType *ReadStruct(QStringView, const TROClassInfo &declared,
                               TROComplexType *current, int = -1) override
    {
        if (ReadByte() == 0)
            return nullptr;
        const qint32 count = ReadInt32();
        // Nearly always the stream names the declared class itself.
        if (count == declared.NameSize() && count <= ReadRemaining()
            && std::memcmp(m_in.constData() + m_pos, declared.Name, count) == 0
            && IsRegistered(declared)) {
            m_pos += count;
            if (current && &current->ClassType() == &declared) {
                Nesting nesting(*this);
                ReadStructBody(current, declared);
                return current;
            }
            return ReadNewStruct(declared);
        }
        return ReadStructNamed(declared, current, count);
    }
    // ReadStruct for an owning slot, without virtual calls.
    template <class T>
    T *ReadStructAs(QStringView name, const TROClassInfo &declared, std::unique_ptr<T> &slot,
                    int index = -1)
    {
        TROComplexType *current = slot.get();
        TROComplexType *got = ReadStruct(name, declared, current, index);
        if (got != current)
            slot.reset(static_cast<T *>(got));
        return slot.get();
    }
    using TROSerializer::ReadArrayAs;
    TROArray *ReadArray(QStringView name, const TROClassInfo &declared, TROArray *current,
                        int index = -1) override;
    TROBinaryMemoryStream *ReadBinary(QStringView name, TROBinaryMemoryStream *current,
                                      int index = -1) override;

    QStringView ArrayElementName(TROFieldKind, const TROClassInfo *, const TROObject *) override
    {
        return {};
    }

    // A structure's fields in the binary order (TROClassInfo::BinaryOrder)
    // at their offsets from base, without a virtual call per value. Object
    // fields are created (of their declared class) first, as their lazy
    // getters do.
    void WriteFields(void *base, const TROFieldInfo *const *order, int count);
    void ReadFields(void *base, const TROFieldInfo *const *order, int count);

private:
    // Counts nesting of structures and arrays while a body is read.
    class Nesting {
    public:
        explicit Nesting(TROBinSerializer &s) : m_s(s)
        {
            if (++m_s.m_depth > MaxNestingDepth) {
                --m_s.m_depth;
                m_s.ThrowTooDeep();
            }
        }
        ~Nesting() { --m_s.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        TROBinSerializer &m_s;
    };

    // A structure's body: through its class's binary order when it has one
    // (a generated class, whose WriteTo and ReadFrom do the same), without
    // the virtual call and the serializer check on the way.
    void WriteStructBody(TROComplexType *value, const TROClassInfo &cls)
    {
        if (cls.BinaryOrder)
            WriteFields(value, cls.BinaryOrder, cls.BinaryOrderCount);
        else
            value->WriteTo(*this);
    }
    void ReadStructBody(TROComplexType *value, const TROClassInfo &cls)
    {
        if (cls.BinaryOrder)
            ReadFields(value, cls.BinaryOrder, cls.BinaryOrderCount);
        else
            value->ReadFrom(*this);
    }

    // A byte count: negative or larger than the whole body is an invalid length.
    qint32 ReadCount()
    {
        const qint32 count = ReadInt32();
        if (count < 0 || count > m_in.size())
            ThrowInvalidLength(count);
        return count;
    }
    bool IsRegistered(const TROClassInfo &cls)
    {
        for (const TROClassInfo *known : m_registered) {
            if (known == &cls)
                return true;
        }
        return CheckRegistered(cls);
    }
    bool CheckRegistered(const TROClassInfo &cls);
    TROComplexType *ReadNewStruct(const TROClassInfo &cls);
    TROComplexType *ReadStructNamed(const TROClassInfo &declared, TROComplexType *current,
                                    qint32 nameLength);
    static void EncodeWindows1252(const QString &value, char *out);
    [[noreturn]] void ThrowTooDeep() const;
    [[noreturn]] static void ThrowInvalidLength(qint64 length);

    char *Reserve(qsizetype size)
    {
        if (m_capacity - m_outSize < size)
            Grow(size);
        char *at = m_data + m_outSize;
        m_outSize += size;
        return at;
    }
    void Grow(qsizetype size);
    [[noreturn]] void ThrowTruncated() const;

    QByteArray m_out;
    char *m_data = nullptr;       // m_out's bytes while m_out is ours alone
    qsizetype m_capacity = 0;     // bytes writable at m_data
    qsizetype m_outSize = 0;
    QByteArray m_in;
    qsizetype m_pos = 0;
    int m_depth = 0;
    // Structure classes found registered during the current read.
    const TROClassInfo *m_registered[8] = {};
    int m_nextRegistered = 0;
    // Short texts read lately: replies repeat makes, models, dates and the
    // like, and a repeated text then shares one string instead of allocating.
    // The memory starts small; a body that repeats more texts than meet in
    // it without pushing each other out (a long list) gets a larger one.
    struct RecentText {
        int Size = -1;
        quint64 Words[3];
        QString Text;
        static constexpr int Bytes = sizeof(Words);
    };
    static constexpr int RecentTexts = 512;
    static constexpr int ManyRecentTexts = 8192;
    std::unique_ptr<RecentText[]> m_recent;
    int m_recentSize = 0;    // places in m_recent, a power of two
    int m_recentShift = 64;  // 64 - log2(m_recentSize)
    int m_recentHits = 0;    // since the memory was made
    int m_recentMisses = 0;
    QString ReadText(const char *bytes, qint32 count);
    void MakeRecentTexts(int size);
    void ForgetRecentTexts();
};

} // namespace korv
