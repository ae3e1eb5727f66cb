/*
 * Keeps a registry root as an in-memory tree that mirrors one .reg text file, which other programs
 * may change too. Queries call Refresh, which parses the file again when its stamp differs and
 * replays the journal of unwritten changes over it. Record applies a change to the tree and
 * journals it; FlushLocked then writes the whole file under a file lock, at once or when the
 * outermost batch ends. A failed write drops the journal, and the tree falls back to the file.
 * Refresh, Record and FlushLocked expect the caller to hold m_mutex.
 */
#include "RegistryHive.h"

#include "AtomicFile.h"
#include "FileLock.h"
#include "RegFile.h"
#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVarLengthArray>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <map>
#include <utility>

#include <sys/stat.h>
#include <zlib.h>

namespace korv {

// ---- RegValue ---------------------------------------------------------------

RegValue RegValue::FromString(const QString &name, const QString &text, RegValueType type)
{
    // Stores UTF-16 little-endian with a closing zero unit that counts in the data size: "AB"
    // becomes 41 00 42 00 00 00, six bytes.
    RegValue value;
    value.name = name;
    value.type = quint32(type);
    value.data.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        value.data.append(char(c.unicode() & 0xFF));
        value.data.append(char(c.unicode() >> 8));
    }
    value.data.append(2, '\0');
    return value;
}

RegValue RegValue::FromInteger(const QString &name, qint32 number)
{
    RegValue value;
    value.name = name;
    value.type = quint32(RegValueType::Integer);
    value.data.resize(4);
    // A negative number is stored as its two's complement: -2 becomes FE FF FF FF.
    qToLittleEndian(quint32(number), value.data.data());
    return value;
}

RegValue RegValue::FromBinary(const QString &name, const QByteArray &bytes)
{
    RegValue value;
    value.name = name;
    value.type = quint32(RegValueType::Binary);
    value.data = bytes;
    return value;
}

bool RegValue::IsText() const
{
    return type == quint32(RegValueType::String) || type == quint32(RegValueType::ExpandString);
}

// Zero units are stripped from the end, so text stored with or without a terminator reads alike.
// An odd last byte is ignored, and a zero in the middle stays.
QString RegValue::Text() const
{
    QString text;
    text.reserve(data.size() / 2);
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        text += QChar(char16_t(uchar(data[i]) | (uchar(data[i + 1]) << 8)));
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Missing bytes count as zero and bytes past the fourth are ignored, so the two bytes 05 01 read
// as 261 (0x105). Callers that need a true integer value check type and size first.
qint32 RegValue::Integer() const
{
    QByteArray bytes = data.left(4);
    bytes.resize(4, '\0');
    return qint32(qFromLittleEndian<quint32>(bytes.constData()));
}

// ---- RegKeyNode -------------------------------------------------------------

namespace {

// Keys with more names than this find them through an index.
constexpr qsizetype IndexedFrom = 8;

// Slots the name indexes of this thread have looked at.
thread_local quint64 t_indexProbes = 0;

// A hash of the name that is equal for names that compare equal without
// regard to case (simple case folding, a code point at a time, as
// QString::compare does). It is keyed with the process's random seed: with
// a fixed hash a file of names chosen to share one would make every lookup
// walk all of them.
quint32 FoldedHash(QStringView name)
{
    QVarLengthArray<char32_t, 128> folded;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A surrogate pair is folded as one code point, since its halves have no case of their
        // own.
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            folded.append(QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1])));
            ++i;
        } else {
            folded.append(QChar::toCaseFolded(char32_t(c.unicode())));
        }
    }
    return quint32(qHashBits(folded.constData(), size_t(folded.size()) * sizeof(char32_t), QHashSeed::globalSeed()));
}

bool SameName(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Positions of names by their folded hash, open addressing with linear
// probing: eight bytes a slot, at most half the slots in use.
class NameSlots {
public:
    // Tells whether a table exists, not whether it holds names: after its last name is removed a
    // table is still there, and lookups keep using it.
    bool Empty() const { return m_slots.empty(); }
    void Clear()
    {
        m_slots.clear();
        m_used = 0;
    }

    // Walks from the home slot until the name or a free slot turns up. A free slot proves the name
    // absent, because Remove leaves no hole inside a run. The table stores positions, not names,
    // so nameAt fetches the name to compare; testing the hash first spares name comparisons.
    template <class NameAt>
    qsizetype Find(QStringView name, NameAt nameAt) const
    {
        if (m_slots.empty())
            return -1;
        const quint32 hash = FoldedHash(name);
        // The mask works as a remainder because the size is a power of two: 32 at first, then
        // doubled.
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            ++t_indexProbes;
            const Slot &slot = m_slots[i];
            if (slot.position < 0)
                return -1;
            if (slot.hash == hash && SameName(nameAt(slot.position), name))
                return slot.position;
        }
    }

    // Grows ahead of time, since the probing loops end at a free slot: with 32 slots the 17th name
    // gives (16 + 1) * 2 = 34 and the table becomes 64. Duplicates are not looked for, so a
    // position must be inserted just once.
    void Insert(quint32 hash, qint32 position)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        Place(hash, position);
        ++m_used;
    }

    // Removes the slot of the position (found by the name's hash).
    void Remove(const QString &name, qint32 position)
    {
        // The position must be in the table, or the search below does not end.
        const size_t mask = m_slots.size() - 1;
        size_t hole = FoldedHash(name) & mask;
        ++t_indexProbes;
        while (m_slots[hole].position != position) {
            ++t_indexProbes;
            hole = (hole + 1) & mask;
        }
        // Moves back the slots that the hole would cut off from their home.
        for (size_t next = (hole + 1) & mask; m_slots[next].position >= 0; next = (next + 1) & mask) {
            const size_t home = m_slots[next].hash & mask;
            // A slot moves into the hole when its home lies at or before the hole. With hole 5 and
            // next 7, home 4 gives 3 >= 2 and moves; home 6 gives 1 >= 2, which is false, and
            // stays, as a move would put it ahead of its home. The mask keeps the distances right
            // across the table's end.
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = Slot();
        --m_used;
    }

private:
    struct Slot {
        quint32 hash = 0;
        qint32 position = -1;
    };

    void Place(quint32 hash, qint32 position)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        ++t_indexProbes;
        while (m_slots[i].position >= 0) {
            ++t_indexProbes;
            i = (i + 1) & mask;
        }
        m_slots[i] = {hash, position};
    }

    // Entries are placed by their stored hashes, so no names are needed, and m_used stays as it is
    // because the same entries move over.
    void Grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(32, m_slots.size() * 2)));
        for (const Slot &slot : old) {
            if (slot.position >= 0)
                Place(slot.hash, slot.position);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

} // namespace

// Bookkeeping that small keys without removals do without. Ext creates it on the first removal or
// when an index is built, and CloseGaps frees it when it is no longer needed.
struct RegKeyNode::Extra {
    std::vector<bool> valueGone;   // empty while there is no gap
    size_t valueGaps = 0;
    // A removed key is a null pointer in m_keys, so a count is enough here; removed values need
    // the marks in valueGone.
    size_t keyGaps = 0;
    NameSlots valueIndex;          // empty below IndexedFrom values
    NameSlots keyIndex;
};

quint64 RegKeyNode::IndexProbes()
{
    return t_indexProbes;
}

RegKeyNode::RegKeyNode() = default;
RegKeyNode::RegKeyNode(QString keyName) : m_name(std::move(keyName)) {}
RegKeyNode::RegKeyNode(RegKeyNode &&) noexcept = default;

// Allocates even from const methods, as gap records and indexes do not alter what the node holds.
RegKeyNode::Extra &RegKeyNode::Ext() const
{
    if (!m_extra)
        m_extra = std::make_unique<Extra>();
    return *m_extra;
}

// The gap test in the linear walk cannot be left out: a removed value leaves an entry with an
// empty name, which a lookup for the empty name would match. The index needs no such test, because
// RemoveValue takes the position out of it.
qsizetype RegKeyNode::FindValuePosition(const QString &valueName) const
{
    if (m_extra && !m_extra->valueIndex.Empty())
        return m_extra->valueIndex.Find(valueName, [this](qsizetype i) -> const QString & { return m_values[size_t(i)].name; });
    const bool gaps = m_extra && m_extra->valueGaps > 0;
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (!(gaps && m_extra->valueGone[i]) && SameName(m_values[i].name, valueName))
            return qsizetype(i);
    }
    return -1;
}

qsizetype RegKeyNode::FindKeyPosition(QStringView keyName) const
{
    if (m_extra && !m_extra->keyIndex.Empty())
        return m_extra->keyIndex.Find(keyName, [this](qsizetype i) -> const QString & { return m_keys[size_t(i)]->m_name; });
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] && SameName(m_keys[i]->m_name, keyName))
            return qsizetype(i);
    }
    return -1;
}

// Indexes the value just appended at position, or every value once there
// are more than IndexedFrom.
void RegKeyNode::AddValueToIndex(qsizetype position) const
{
    if (m_extra && !m_extra->valueIndex.Empty()) {
        m_extra->valueIndex.Insert(FoldedHash(m_values[size_t(position)].name), qint32(position));
        return;
    }
    // Gaps count in the size too. The ninth entry is the first to pass this test, and the loop
    // below then brings the earlier eight into the index with it.
    if (qsizetype(m_values.size()) <= IndexedFrom)
        return;
    Extra &extra = Ext();
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (!(extra.valueGaps > 0 && extra.valueGone[i]))
            extra.valueIndex.Insert(FoldedHash(m_values[i].name), qint32(i));
    }
}

// Works like AddValueToIndex, with a null pointer as the sign of a gap. The new key must already
// be in m_keys, since its name is read from there.
void RegKeyNode::AddKeyToIndex(qsizetype position) const
{
    if (m_extra && !m_extra->keyIndex.Empty()) {
        m_extra->keyIndex.Insert(FoldedHash(m_keys[size_t(position)]->m_name), qint32(position));
        return;
    }
    if (qsizetype(m_keys.size()) <= IndexedFrom)
        return;
    Extra &extra = Ext();
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i])
            extra.keyIndex.Insert(FoldedHash(m_keys[i]->m_name), qint32(i));
    }
}

// Moves the remaining entries down in order, so A, gap, C becomes A, C. Positions change, so the
// index is built anew. Though const, it rearranges the vectors: positions and value pointers taken
// earlier are no longer good, and threads that share a node need a lock even to read it.
void RegKeyNode::CloseGaps() const
{
    if (!m_extra)
        return;
    Extra &extra = *m_extra;
    if (extra.valueGaps > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (extra.valueGone[i])
                continue;
            if (kept != i)
                m_values[kept] = std::move(m_values[i]);
            ++kept;
        }
        m_values.resize(kept);
        extra.valueGone.clear();
        extra.valueGaps = 0;
        extra.valueIndex.Clear();
        // The size test in the loop condition sends a node with eight values or fewer back to
        // linear search.
        for (size_t i = 0; qsizetype(m_values.size()) > IndexedFrom && i < m_values.size(); ++i)
            extra.valueIndex.Insert(FoldedHash(m_values[i].name), qint32(i));
    }
    if (extra.keyGaps > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (!m_keys[i])
                continue;
            if (kept != i)
                m_keys[kept] = std::move(m_keys[i]);
            ++kept;
        }
        m_keys.resize(kept);
        extra.keyGaps = 0;
        extra.keyIndex.Clear();
        for (size_t i = 0; qsizetype(m_keys.size()) > IndexedFrom && i < m_keys.size(); ++i)
            extra.keyIndex.Insert(FoldedHash(m_keys[i]->m_name), qint32(i));
    }
    // No gaps are left at this point, so without an index the record holds nothing worth keeping.
    if (extra.valueIndex.Empty() && extra.keyIndex.Empty())
        m_extra.reset();
}

// Callers can walk the result without testing for removed entries. It is the node's own vector, so
// they must not add or remove values during the walk.
const std::vector<RegValue> &RegKeyNode::Values() const
{
    CloseGaps();
    return m_values;
}

// Closing the gaps keeps null pointers out of the result.
const std::vector<std::unique_ptr<RegKeyNode>> &RegKeyNode::Keys() const
{
    CloseGaps();
    return m_keys;
}

// Closing the source's gaps first keeps null children out of the copy and makes the copied index
// positions fit. The children are left to the caller, which must append them in the same order for
// keyIndex to be right.
void RegKeyNode::CopyOwnPart(const RegKeyNode &other)
{
    other.CloseGaps();
    m_name = other.m_name;
    m_values = other.m_values;
    m_extra = other.m_extra ? std::make_unique<Extra>(*other.m_extra) : nullptr;
}

RegKeyNode::RegKeyNode(const RegKeyNode &other)
{
    // Level by level with a work list, so that depth costs no stack.
    std::vector<std::pair<const RegKeyNode *, RegKeyNode *>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        target->CopyOwnPart(*source);
        target->m_keys.reserve(source->m_keys.size());
        for (const auto &key : source->m_keys) {
            // Child nodes live on the heap, so the addresses in the work list stay good while
            // m_keys grows.
            target->m_keys.push_back(std::make_unique<RegKeyNode>());
            pending.emplace_back(key.get(), target->m_keys.back().get());
        }
    }
}

// The copy is finished before this node is touched, so an exception while copying leaves it
// unchanged, and a node can take on a copy of one of its own subkeys.
RegKeyNode &RegKeyNode::operator=(const RegKeyNode &other)
{
    if (this != &other)
        *this = RegKeyNode(other);
    return *this;
}

RegKeyNode &RegKeyNode::operator=(RegKeyNode &&other) noexcept
{
    if (this != &other) {
        ClearKeys();
        m_name = std::move(other.m_name);
        m_values = std::move(other.m_values);
        m_keys = std::move(other.m_keys);
        m_extra = std::move(other.m_extra);
    }
    return *this;
}

RegKeyNode::~RegKeyNode()
{
    ClearKeys();
}

// Frees the subtree without recursion: every node is emptied of its
// children before it is destroyed.
void RegKeyNode::ClearKeys()
{
    std::vector<std::unique_ptr<RegKeyNode>> pending = std::move(m_keys);
    m_keys.clear();
    // The key index and gap count describe the children just given up; the records about values
    // stay.
    if (m_extra) {
        m_extra->keyIndex.Clear();
        m_extra->keyGaps = 0;
    }
    while (!pending.empty()) {
        std::unique_ptr<RegKeyNode> node = std::move(pending.back());
        pending.pop_back();
        if (!node)
            continue;
        for (auto &child : node->m_keys)
            pending.push_back(std::move(child));
        node->m_keys.clear();
    }
}

// Counts the levels of keys below this one: 0 without subkeys, 1 when the subkeys have none
// themselves. Gaps are skipped, not closed.
int RegKeyNode::Height() const
{
    int height = 0;
    std::vector<std::pair<const RegKeyNode *, int>> pending{{this, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        for (const auto &key : node->m_keys) {
            if (key)
                pending.emplace_back(key.get(), level + 1);
        }
    }
    return height;
}

RegKeyNode *RegKeyNode::FindKey(QStringView keyName) const
{
    const qsizetype position = FindKeyPosition(keyName);
    return position < 0 ? nullptr : m_keys[size_t(position)].get();
}

// An empty path gives the node itself, and the walk stops at the first missing part.
RegKeyNode *RegKeyNode::Find(const QStringList &path)
{
    RegKeyNode *node = this;
    for (const QString &part : path) {
        node = node->FindKey(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// An existing key keeps its spelling, so "Run" and "RUN" lead to one node; a new key goes to the
// end.
RegKeyNode *RegKeyNode::EnsureKey(QStringView keyName)
{
    if (RegKeyNode *child = FindKey(keyName))
        return child;
    m_keys.push_back(std::make_unique<RegKeyNode>(keyName.toString()));
    AddKeyToIndex(qsizetype(m_keys.size()) - 1);
    return m_keys.back().get();
}

RegKeyNode *RegKeyNode::Ensure(const QStringList &path)
{
    RegKeyNode *node = this;
    for (const QString &part : path)
        node = node->EnsureKey(part);
    return node;
}

// The gaps are closed first so that the result is an index into Values().
qsizetype RegKeyNode::IndexOfValue(const QString &valueName) const
{
    CloseGaps();
    return FindValuePosition(valueName);
}

// The pointer leads into m_values and holds until a value is added or removed or the gaps are
// closed.
const RegValue *RegKeyNode::FindValue(const QString &valueName) const
{
    const qsizetype position = FindValuePosition(valueName);
    return position < 0 ? nullptr : &m_values[size_t(position)];
}

void RegKeyNode::SetValue(const RegValue &value)
{
    const qsizetype position = FindValuePosition(value.name);
    if (position < 0) {
        m_values.push_back(value);
        // Has to come before AddValueToIndex, which may read the marks up to the new position.
        if (m_extra && m_extra->valueGaps > 0)
            m_extra->valueGone.push_back(false);
        AddValueToIndex(qsizetype(m_values.size()) - 1);
    } else {
        // The name keeps the spelling it was created with.
        RegValue &existing = m_values[size_t(position)];
        existing.type = value.type;
        existing.data = value.data;
    }
}

// Leaves a gap instead of shifting the later entries. Of four values, the first two removals leave
// gaps and the third closes them, since 3 > 2; a lone value is closed up at once, since 1 > 0.
bool RegKeyNode::RemoveValue(const QString &valueName)
{
    const qsizetype position = FindValuePosition(valueName);
    if (position < 0)
        return false;
    const size_t index = size_t(position);
    Extra &extra = Ext();
    // Must run while the entry still has its name, because the name's hash leads to the slot.
    if (!extra.valueIndex.Empty())
        extra.valueIndex.Remove(m_values[index].name, qint32(index));
    if (extra.valueGaps == 0)
        extra.valueGone.assign(m_values.size(), false);
    extra.valueGone[index] = true;
    // Releases the old contents now, while the entry stays in place so that later positions, and
    // the index, remain right.
    m_values[index] = RegValue();
    // Closing the gaps once they are half the entries keeps removal constant
    // in the mean.
    if (++extra.valueGaps > m_values.size() / 2)
        CloseGaps();
    return true;
}

// Follows RemoveValue, with the emptied pointer itself as the gap. The key's name is needed for
// the index, so the index entry goes before the reset, which destroys the whole subtree.
bool RegKeyNode::RemoveKey(const QString &keyName)
{
    const qsizetype position = FindKeyPosition(keyName);
    if (position < 0)
        return false;
    const size_t index = size_t(position);
    Extra &extra = Ext();
    if (!extra.keyIndex.Empty())
        extra.keyIndex.Remove(m_keys[index]->m_name, qint32(index));
    m_keys[index].reset();
    if (++extra.keyGaps > m_keys.size() / 2)
        CloseGaps();
    return true;
}

// Lays the source over this node: equal names take the source's data, while values and keys that
// the source lacks are kept. The name of the source's top key is not used. Subkeys are created in
// source order as they are queued, so their order holds although the list is worked from its end.
void RegKeyNode::Merge(const RegKeyNode &source)
{
    std::vector<std::pair<const RegKeyNode *, RegKeyNode *>> pending{{&source, this}};
    while (!pending.empty()) {
        const auto [from, into] = pending.back();
        pending.pop_back();
        for (const RegValue &value : from->Values())
            into->SetValue(value);
        for (const auto &key : from->Keys())
            pending.emplace_back(key.get(), into->Ensure({key->m_name}));
    }
}

// ---- RegistryHive -----------------------------------------------------------

struct RegistryHive::Change {
    // A journal entry can be applied again to a freshly read tree, so it holds a full path and not
    // a pointer to a node.
    enum Kind { SetValue, DeleteValue, CreateKey, DeleteKey, PutKey } kind;
    QStringList path;
    RegValue value;                       // SetValue; DeleteValue uses its name
    // Shared, so copying a change does not copy the tree.
    std::shared_ptr<const RegKeyNode> tree;   // PutKey
};

namespace {

// Identifies the file version last read: inode, size and change times. Every
// write replaces the file by a rename, so each version has its own inode.
QByteArray StampOf(const struct stat &st)
{
    return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':'
        + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec))
        + ':' + QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

// Size and CRC-32 of a file's contents.
QByteArray SumOf(const QByteArray &contents)
{
    // For the contents "123456789" the result is "9/cbf43926".
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(contents.constData()),
                              size_t(contents.size()));
    return QByteArray::number(qlonglong(contents.size())) + '/' + QByteArray::number(qulonglong(crc), 16);
}

QByteArray StampOfPath(const QString &fileName)
{
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return QByteArrayLiteral("missing");
    return StampOf(st);
}

// Line breaks and zero characters are barred from both kinds of name, as the hive is kept as lines
// of text. A backslash separates the parts of a path, so a key name cannot hold one, while a value
// name can. A value name may also be empty.
void CheckName(const QString &name, bool isKey)
{
    for (const QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == QChar(0) || (isKey && c == u'\\'))
            throw ERegistryException(QStringLiteral("The name \"%1\" holds a character that a registry %2 name cannot hold.")
                                         .arg(name, isKey ? QStringLiteral("key") : QStringLiteral("value")));
    }
    if (isKey && name.isEmpty())
        throw ERegistryException(QStringLiteral("A registry key name cannot be empty."));
    if (isKey && name.size() > RegKeyNode::MaxKeyNameLength)
        throw ERegistryException(QStringLiteral("The registry key name \"%1...\" is longer than %2 characters.")
                                     .arg(name.left(40))
                                     .arg(RegKeyNode::MaxKeyNameLength));
}

// below: levels of keys that the change puts under the path.
void CheckPath(const QStringList &path, int below = 0)
{
    for (const QString &part : path)
        CheckName(part, true);
    // A path of 3 parts that receives a tree of height 2 counts as 5 levels.
    if (path.size() + below > RegKeyNode::MaxDepth)
        throw ERegistryException(QStringLiteral("A registry key cannot lie more than %1 levels deep.")
                                     .arg(RegKeyNode::MaxDepth));
}

// Access to the map needs HivesMutex.
std::map<quint32, std::unique_ptr<RegistryHive>> &Hives()
{
    static std::map<quint32, std::unique_ptr<RegistryHive>> hives;
    return hives;
}

QMutex &HivesMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

// Reads no file: the tree starts as an empty root, and Refresh fills it when a method needs it.
RegistryHive::RegistryHive(QString rootName, QString fileName)
    : m_rootName(std::move(rootName)), m_fileName(std::move(fileName)), m_tree(m_rootName)
{
}

RegistryHive::~RegistryHive() = default;

// The name also makes up the hive's file name and is the root expected in its text, so a changed
// spelling would leave existing files behind.
QString RegistryHive::RootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    }
    return QString();
}

// A folder in KORV_REGISTRY_DIR replaces the usual folders of both hives. Roots other than these
// two have no file and give an empty string.
QString RegistryHive::HiveFileName(HKEY root)
{
    if (root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE)
        return QString();
    const QString file = RootName(root) + QStringLiteral(".reg");
    const QString folder = qEnvironmentVariable("KORV_REGISTRY_DIR");
    if (!folder.isEmpty())
        return QDir(folder).filePath(file);
    if (root == HKEY_CURRENT_USER)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Quellton/registry/") + file;
    return QStringLiteral("/etc/xdg/Quellton/registry/") + file;
}

// Creation happens under the mutex, so threads that ask at the same time get one object. The map
// owns it, and the pointer holds until ResetAll.
RegistryHive *RegistryHive::ForRoot(HKEY root)
{
    if (root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE)
        return nullptr;
    QMutexLocker locker(&HivesMutex());
    auto &hive = Hives()[quint32(root)];
    if (!hive)
        hive = std::make_unique<RegistryHive>(RootName(root), HiveFileName(root));
    return hive.get();
}

// Pointers from ForRoot and open batches must be out of use before this call. Journal entries not
// yet written are lost, not flushed.
void RegistryHive::ResetAll()
{
    QMutexLocker locker(&HivesMutex());
    Hives().clear();
}

QString RegistryHive::LoadError() const
{
    QMutexLocker locker(&m_mutex);
    return m_loadError;
}

QString RegistryHive::KeptAsideAs() const
{
    QMutexLocker locker(&m_mutex);
    return m_keptAside;
}

// Reads the hive file into tree. A file that cannot be parsed is moved aside
// (the caller holds the lock when allowSetAside is true); when that fails the
// hive stays marked damaged and refuses changes.
bool RegistryHive::ReadFile(RegKeyNode &tree, bool allowSetAside)
{
    // Starting from an empty root means that a failed read does not hand back leftovers of an
    // earlier tree.
    tree = RegKeyNode(m_rootName);
    m_fileSum.clear();
    m_keptInPlace = false;
    QFile file(m_fileName);
    if (!file.exists()) {
        // A missing file is a sound, empty hive. Stamp and sum both take the word "missing", which
        // UnchangedSinceRead relies on.
        m_fileStamp = QByteArrayLiteral("missing");
        m_fileSum = m_fileStamp;
        m_damaged = false;
        return true;
    }
    QString unreadable;
    QByteArray contents;
    QByteArray stamp;
    if (OpenUserFile(file, m_fileName, &unreadable)) {
        struct stat st;
        // Taken from the open handle, the stamp belongs to the bytes being read even if another
        // program renames a new file into place meanwhile. If fstat fails, the empty stamp makes
        // the next Refresh read again.
        stamp = ::fstat(file.handle(), &st) == 0 ? StampOf(st) : QByteArray();
        ReadUserFileContents(file, &contents, &unreadable, MaxFileBytes);
        file.close();
    }
    if (!unreadable.isEmpty()) {
        // Stamping the unreadable file keeps Refresh from trying and logging again until the file
        // changes.
        m_fileStamp = StampOfPath(m_fileName);
        m_damaged = true;
        m_keptInPlace = true;
        m_loadError = QStringLiteral("The registry file \"%1\" cannot be read: %2").arg(m_fileName, unreadable);
        qWarning("%s", qPrintable(m_loadError));
        return false;
    }
    RegFileError error;
    if (ParseRegFile(contents, m_rootName, tree, &error)) {
        m_fileStamp = stamp;
        m_fileSum = SumOf(contents);
        m_damaged = false;
        return true;
    }
    // Drops whatever the parser may have put into the tree before it failed.
    tree = RegKeyNode(m_rootName);
    const QString reason = error.line > 0 ? QStringLiteral("line %1: %2").arg(error.line).arg(error.message)
                                          : error.message;
    if (error.tooManyKeys) {
        // Sound text, but more than a hive holds, as a file past the size
        // limit: it stays where it is, unused, and nothing is written to it.
        m_fileStamp = stamp;
        m_damaged = true;
        m_keptInPlace = true;
        m_loadError = QStringLiteral("The registry file \"%1\" cannot be read: %2").arg(m_fileName, reason);
        qWarning("%s", qPrintable(m_loadError));
        return false;
    }
    // Without leave to move the file, the damage is just recorded; Refresh then takes the lock and
    // calls again.
    if (!allowSetAside) {
        m_fileStamp = stamp;
        m_damaged = true;
        return false;
    }
    const QString aside = SetAside(reason);
    // Once moved aside, the file counts as missing and the hive as empty and undamaged, so it
    // accepts changes although the return value is false. Whether writing is allowed is told by
    // m_damaged, not by the result.
    m_fileStamp = aside.isEmpty() ? stamp : QByteArrayLiteral("missing");
    if (!aside.isEmpty())
        m_fileSum = m_fileStamp;
    m_damaged = aside.isEmpty();
    return false;
}

// Returns the file's new name, or an empty string when the move failed; m_loadError is set in both
// cases.
QString RegistryHive::SetAside(const QString &reason)
{
    if (const QString aside = SetFileAside(m_fileName); !aside.isEmpty()) {
        m_keptAside = aside;
        m_loadError = QStringLiteral("The registry file \"%1\" is damaged (%2). It was kept as \"%3\" and the "
                                     "settings in it are not used.")
                          .arg(m_fileName, reason, aside);
        qWarning("%s", qPrintable(m_loadError));
        return aside;
    }
    m_loadError = QStringLiteral("The registry file \"%1\" is damaged (%2) and could not be moved aside; "
                                 "its settings are not used and nothing is written to it.")
                      .arg(m_fileName, reason);
    qWarning("%s", qPrintable(m_loadError));
    return QString();
}

// True when the file is the version last read or written: the same inode,
// size and times, and the same checksum of its bytes (an inode number can
// come back within one tick of the clock).
bool RegistryHive::UnchangedSinceRead() const
{
    // The cheap tests go first, so the file's bytes are read and summed just when the stamp still
    // matches.
    if (m_damaged || m_fileSum.isEmpty() || m_fileStamp.isEmpty() || StampOfPath(m_fileName) != m_fileStamp)
        return false;
    if (m_fileStamp == "missing")
        return m_fileSum == m_fileStamp;
    QByteArray contents;
    return ReadUserFile(m_fileName, &contents, nullptr, MaxFileBytes) == UserFileRead::Read
        && SumOf(contents) == m_fileSum;
}

// An equal stamp ends the call after one stat, which makes it cheap enough to run before each
// query. Methods that need a new read clear m_fileStamp first.
void RegistryHive::Refresh()
{
    if (StampOfPath(m_fileName) == m_fileStamp && !m_fileStamp.isEmpty())
        return;
    RegKeyNode tree;
    if (!ReadFile(tree, false) && m_damaged && !m_keptInPlace && QFile::exists(m_fileName)) {
        // Move the damaged file aside under the lock, so that a file another
        // process has just written in its place is not taken with it.
        QDir().mkpath(QFileInfo(m_fileName).absolutePath());
        TFileLock lock(m_fileName + QStringLiteral(".lock"));
        // This reads the file afresh, so a sound file that arrived in the meantime is used instead
        // of moved. Without the lock the hive stays damaged and its tree empty.
        if (lock.TryLock(10000))
            ReadFile(tree, true);
    }
    m_tree = std::move(tree);
    // Puts the unwritten changes of an open batch over the new tree, so that queries go on seeing
    // them.
    for (const Change &change : m_journal)
        Apply(change, m_tree);
}

// The tree may have been changed by another program since the change was recorded, so deleting
// something missing does nothing, and writes create the keys they need.
void RegistryHive::Apply(const Change &change, RegKeyNode &tree) const
{
    switch (change.kind) {
    case Change::SetValue:
        tree.Ensure(change.path)->SetValue(change.value);
        break;
    case Change::DeleteValue:
        if (RegKeyNode *node = tree.Find(change.path))
            node->RemoveValue(change.value.name);
        break;
    case Change::CreateKey:
        tree.Ensure(change.path);
        break;
    case Change::DeleteKey:
        // The parent's path is the path without its last part. RegistryHive::DeleteKey refuses an
        // empty path, so last() has an element to return.
        if (RegKeyNode *parent = tree.Find(change.path.mid(0, change.path.size() - 1)))
            parent->RemoveKey(change.path.last());
        break;
    case Change::PutKey:
        tree.Ensure(change.path)->Merge(*change.tree);
        break;
    }
}

// Refreshing first puts the change on top of the file's present contents. Outside a batch the
// write follows at once, and its failure leaves through this call.
void RegistryHive::Record(Change change)
{
    Refresh();
    if (m_damaged)
        throw ERegistryException(m_loadError);
    Apply(change, m_tree);
    m_journal.push_back(std::move(change));
    if (m_batchMarks.empty())
        FlushLocked();
}

// Ends in one of two ways once the journal holds something: the file is replaced and the journal
// cleared, or failure is filled, the journal dropped and the text raised.
void RegistryHive::FlushLocked()
{
    if (m_journal.empty())
        return;
    QString failure;
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!CreateFolder(folder, &failure)) {
        failure = QStringLiteral("Cannot create the folder \"%1\": %2").arg(folder, failure);
    } else {
        // Held from the check through the write, so a program that takes the same lock cannot slip
        // in a change that this write would then overwrite.
        TFileLock lock(m_fileName + QStringLiteral(".lock"));
        if (!lock.TryLock(20000)) {
            failure = lock.HeldElsewhere()
                ? QStringLiteral("The registry file \"%1\" stays locked by another program.").arg(m_fileName)
                : QStringLiteral("Cannot lock the registry file \"%1\": %2").arg(m_fileName, lock.ErrorText());
        } else {
            // m_tree is the file as last read with the journal applied; only
            // when another program changed the file since is it read again.
            if (!UnchangedSinceRead()) {
                RegKeyNode tree;
                ReadFile(tree, true);
                if (!m_damaged) {
                    // Replaying on the other program's version keeps its changes; where both set
                    // the same value, the journal's data wins.
                    for (const Change &change : m_journal)
                        Apply(change, tree);
                    m_tree = std::move(tree);
                }
            }
            if (m_damaged) {
                failure = m_loadError;
            } else {
                const bool ownerOnly = m_rootName == RootName(HKEY_CURRENT_USER);
                // With the limit given, the text may come back cut short; the size test below
                // recognises that, so a partial file is not written.
                const QByteArray contents = FormatRegFile(m_tree, m_rootName, MaxFileBytes);
                // A file past the limit could not be read back.
                if (contents.size() > MaxFileBytes) {
                    failure = QStringLiteral("The registry file \"%1\" would hold more than %2 MiB, the most it may "
                                             "hold: the change is not written.")
                                  .arg(m_fileName)
                                  .arg(MaxFileBytes / (1024 * 1024));
                } else if (WriteFileAtomically(m_fileName, contents, &failure, ownerOnly)) {
                    m_journal.clear();
                    // What is written cannot be taken back by a batch.
                    std::fill(m_batchMarks.begin(), m_batchMarks.end(), 0);
                    // Noting our own write spares the next Refresh from parsing it again.
                    m_fileStamp = StampOfPath(m_fileName);
                    m_fileSum = SumOf(contents);
                    return;
                }
            }
        }
    }
    // Nothing was written: drop the changes and show the file as it is.
    m_journal.clear();
    // The journal is empty now, so older marks would point past its end. The batches themselves
    // stay open.
    std::fill(m_batchMarks.begin(), m_batchMarks.end(), 0);
    // The cleared stamp forces a new read, which rids m_tree of the failed changes. The journal
    // has to be empty by then, or Refresh would replay them.
    m_fileStamp.clear();
    Refresh();
    throw ERegistryException(failure);
}

bool RegistryHive::KeyExists(const QStringList &path)
{
    QMutexLocker locker(&m_mutex);
    Refresh();
    return m_tree.Find(path) != nullptr;
}

// Returns a copy, since a pointer into the tree would not be good once the mutex is released.
std::optional<RegValue> RegistryHive::Value(const QStringList &path, const QString &name)
{
    QMutexLocker locker(&m_mutex);
    Refresh();
    if (RegKeyNode *node = m_tree.Find(path)) {
        if (const RegValue *value = node->FindValue(name))
            return *value;
    }
    return std::nullopt;
}

// A missing key gives an empty list, the same as a key without values.
QStringList RegistryHive::ValueNames(const QStringList &path)
{
    QMutexLocker locker(&m_mutex);
    Refresh();
    QStringList names;
    if (RegKeyNode *node = m_tree.Find(path)) {
        for (const RegValue &value : node->Values())
            names << value.name;
    }
    return names;
}

QStringList RegistryHive::KeyNames(const QStringList &path)
{
    QMutexLocker locker(&m_mutex);
    Refresh();
    QStringList names;
    if (RegKeyNode *node = m_tree.Find(path)) {
        for (const auto &key : node->Keys())
            names << key->Name();
    }
    return names;
}

// The deep copy is made under the mutex and does not depend on the hive afterwards. Null means
// that the key does not exist.
std::unique_ptr<RegKeyNode> RegistryHive::CopyKey(const QStringList &path)
{
    QMutexLocker locker(&m_mutex);
    Refresh();
    if (RegKeyNode *node = m_tree.Find(path))
        return std::make_unique<RegKeyNode>(*node);
    return nullptr;
}

void RegistryHive::SetValue(const QStringList &path, const RegValue &value)
{
    CheckPath(path);
    CheckName(value.name, false);
    QMutexLocker locker(&m_mutex);
    // A value written as it stands changes nothing, so nothing is written:
    // the write could only fail (a full disk, a file at its limit).
    Refresh();
    // A damaged hive goes on to Record, which raises, instead of passing for unchanged.
    if (const RegKeyNode *node = m_tree.Find(path); node && !m_damaged) {
        const RegValue *old = node->FindValue(value.name);
        if (old && old->type == value.type && old->data == value.data)
            return;
    }
    Record({Change::SetValue, path, value, nullptr});
}

// An absent value records nothing, so it causes no write.
bool RegistryHive::DeleteValue(const QStringList &path, const QString &name)
{
    QMutexLocker locker(&m_mutex);
    Refresh();
    RegKeyNode *node = m_tree.Find(path);
    if (!node || node->IndexOfValue(name) < 0)
        return false;
    RegValue value;
    value.name = name;
    Record({Change::DeleteValue, path, value, nullptr});
    return true;
}

void RegistryHive::CreateKey(const QStringList &path)
{
    CheckPath(path);
    QMutexLocker locker(&m_mutex);
    Refresh();
    // An existing key needs no change, so repeated calls do not rewrite the file.
    if (m_tree.Find(path))
        return;
    Record({Change::CreateKey, path, RegValue(), nullptr});
}

bool RegistryHive::DeleteKey(const QStringList &path)
{
    // The root has no parent from which it could be removed.
    if (path.isEmpty())
        return false;
    QMutexLocker locker(&m_mutex);
    Refresh();
    if (!m_tree.Find(path))
        return false;
    Record({Change::DeleteKey, path, RegValue(), nullptr});
    return true;
}

void RegistryHive::PutKey(const QStringList &path, const RegKeyNode &tree)
{
    // The height brings the tree's own levels into the check, not just the path it is put under.
    CheckPath(path, tree.Height());
    QMutexLocker locker(&m_mutex);
    // The journal gets its own copy, so the caller may change or free its tree afterwards.
    Record({Change::PutKey, path, RegValue(), std::make_shared<const RegKeyNode>(tree)});
}

// The mark is the journal's length at the start, and the number of marks is the nesting depth.
void RegistryHive::BeginBatch()
{
    QMutexLocker locker(&m_mutex);
    m_batchMarks.push_back(m_journal.size());
}

// An inner batch just drops its mark and leaves its changes to the outer one. The mark goes before
// the write, so the batch is closed even when FlushLocked raises.
void RegistryHive::EndBatch()
{
    QMutexLocker locker(&m_mutex);
    if (m_batchMarks.empty())
        return;
    m_batchMarks.pop_back();
    if (m_batchMarks.empty())
        FlushLocked();
}

// Say the outer batch marks 0 and records two changes, then the inner one marks 2 and records
// three: discarding the inner batch cuts the journal from 5 entries back to 2.
void RegistryHive::DiscardBatch()
{
    QMutexLocker locker(&m_mutex);
    if (m_batchMarks.empty())
        return;
    // Back to the journal as it stood when the batch began; the enclosing
    // batches keep their own changes.
    const std::size_t mark = m_batchMarks.back();
    m_batchMarks.pop_back();
    if (mark < m_journal.size())
        m_journal.resize(mark);
    // The dropped changes are already in m_tree and cannot be undone there, so the tree is built
    // again from the file and the remaining journal.
    m_fileStamp.clear();
    Refresh();
}

// Writes the journal without waiting for open batches to end.
void RegistryHive::Flush()
{
    QMutexLocker locker(&m_mutex);
    FlushLocked();
}

} // namespace korv
