/*
 * Turns key and value names relative to one open key into absolute paths and hands the work to the
 * shared RegistryHive of the root, converting between C++ types and raw registry data on the way.
 * Resolve builds the paths, while the typed readers and writers go through Get and Put, which hold
 * the checks for an open key and, for writes, the read-only flag. A TRegistry keeps no registry
 * data, just the root, the path and two flags, so two objects on one root see each other's
 * changes. RegistryBatch brackets such calls with BeginBatch and EndBatch or DiscardBatch of the
 * same hive.
 */
#include "Registry.h"

#include <QtEndian>

#include <cstring>
#include <exception>

namespace korv {
namespace {

[[noreturn]] void RaiseGetDataFailed(const QString &name)
{
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
}

[[noreturn]] void RaiseInvalidType(const QString &name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// Types without a case here come out as rdUnknown, which the binary readers still accept.
TRegDataType DataTypeOf(quint32 type)
{
    switch (RegValueType(type)) {
    case RegValueType::String: return rdString;
    case RegValueType::ExpandString: return rdExpandString;
    case RegValueType::Integer: return rdInteger;
    case RegValueType::Binary: return rdBinary;
    default: return rdUnknown;
    }
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(HKEY rootKey) : m_rootKey(rootKey) {}

TRegistry::~TRegistry() = default;

// Closing first matters: m_path names a key below the old root and would otherwise be looked up
// below the new one.
void TRegistry::SetRootKey(HKEY rootKey)
{
    CloseKey();
    m_rootKey = rootKey;
}

QString TRegistry::CurrentPath() const
{
    return m_open ? m_path.join(u'\\') : QString();
}

// Null for roots other than HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, so callers test the result
// before use.
RegistryHive *TRegistry::Hive() const
{
    return RegistryHive::ForRoot(m_rootKey);
}

// With "Software\A" open, "B\C\" gives Software, A, B, C, while "\B" gives just B. Empty parts are
// skipped, so an empty key means the open key itself, or the root when none is open.
QStringList TRegistry::Resolve(const QString &key) const
{
    QStringList path = (m_open && !key.startsWith(u'\\')) ? m_path : QStringList();
    path += key.split(u'\\', Qt::SkipEmptyParts);
    return path;
}

// The new path is stored once the key is known to exist, so a failed call leaves the previously
// open key open. A missing key below HKEY_LOCAL_MACHINE is not created even with canCreate set.
bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    RegistryHive *hive = Hive();
    if (!hive)
        return false;
    const QStringList path = Resolve(key);
    if (!hive->KeyExists(path)) {
        if (!canCreate || m_rootKey == HKEY_LOCAL_MACHINE)
            return false;
        try {
            hive->CreateKey(path);
        } catch (const ERegistryException &) {
            return false;
        }
    }
    m_path = path;
    m_open = true;
    // Put and DeleteValue test this flag, not the root, when they refuse a change.
    m_readOnly = m_rootKey == HKEY_LOCAL_MACHINE;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    if (!OpenKey(key, false))
        return false;
    m_readOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    m_open = false;
    m_readOnly = false;
    m_path.clear();
}

bool TRegistry::CreateKey(const QString &key)
{
    RegistryHive *hive = Hive();
    const QStringList path = Resolve(key);
    if (!hive || m_rootKey == HKEY_LOCAL_MACHINE)
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    try {
        hive->CreateKey(path);
    } catch (const ERegistryException &e) {
        throw ERegistryException(QStringLiteral("Failed to create key %1: %2").arg(key, e.Message()));
    }
    return true;
}

bool TRegistry::DeleteKey(const QString &key)
{
    RegistryHive *hive = Hive();
    if (!hive || m_rootKey == HKEY_LOCAL_MACHINE)
        return false;
    return hive->DeleteKey(Resolve(key));
}

bool TRegistry::KeyExists(const QString &key)
{
    RegistryHive *hive = Hive();
    return hive && hive->KeyExists(Resolve(key));
}

// The source is copied before anything changes, so the write works from a fixed tree. A missing
// source, or the root as source, ends the call silently. PutKey merges into an existing target and
// keeps what the source lacks.
void TRegistry::MoveKey(const QString &oldName, const QString &newName, bool deleteOld)
{
    RegistryHive *hive = Hive();
    if (!hive || m_rootKey == HKEY_LOCAL_MACHINE)
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(newName));
    const QStringList from = Resolve(oldName);
    const QStringList to = Resolve(newName);
    std::unique_ptr<RegKeyNode> tree = hive->CopyKey(from);
    if (!tree || from.isEmpty())
        return;
    // One batch joins the copy and the deletion in a single write, so the file does not pass
    // through a state with both keys.
    RegistryBatch batch(m_rootKey);
    hive->PutKey(to, *tree);
    if (deleteOld)
        hive->DeleteKey(from);
    batch.Commit();
}

bool TRegistry::HasSubKeys()
{
    return !GetKeyNames().isEmpty();
}

QStringList TRegistry::GetKeyNames()
{
    RegistryHive *hive = Hive();
    return (hive && m_open) ? hive->KeyNames(m_path) : QStringList();
}

QStringList TRegistry::GetValueNames()
{
    RegistryHive *hive = Hive();
    return (hive && m_open) ? hive->ValueNames(m_path) : QStringList();
}

// No hive, no open key and no such value give the same empty result; the readers then decide
// whether that raises.
std::optional<RegValue> TRegistry::Get(const QString &name)
{
    RegistryHive *hive = Hive();
    if (!hive || !m_open)
        return std::nullopt;
    return hive->Value(m_path, name);
}

// Every typed writer ends here, so the checks for an open, writable key stand in one place.
void TRegistry::Put(const RegValue &value)
{
    RegistryHive *hive = Hive();
    if (!hive || !m_open || m_readOnly)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(value.name));
    try {
        hive->SetValue(m_path, value);
    } catch (const ERegistryException &e) {
        throw ERegistryException(QStringLiteral("Failed to set data for '%1': %2").arg(value.name, e.Message()));
    }
}

bool TRegistry::ValueExists(const QString &name)
{
    return Get(name).has_value();
}

bool TRegistry::DeleteValue(const QString &name)
{
    RegistryHive *hive = Hive();
    if (!hive || !m_open || m_readOnly)
        return false;
    return hive->DeleteValue(m_path, name);
}

TRegDataType TRegistry::GetDataType(const QString &name)
{
    const auto value = Get(name);
    return value ? DataTypeOf(value->type) : rdUnknown;
}

int TRegistry::GetDataSize(const QString &name)
{
    const auto value = Get(name);
    return value ? int(value->data.size()) : -1;
}

bool TRegistry::GetDataInfo(const QString &name, TRegDataInfo &info)
{
    const auto value = Get(name);
    info = TRegDataInfo();
    if (!value)
        return false;
    info.RegData = DataTypeOf(value->type);
    info.DataSize = int(value->data.size());
    return true;
}

QString TRegistry::ReadString(const QString &name)
{
    // The empty test below precedes the type test, so a value without data reads as "" whatever
    // its type.
    const auto value = Get(name);
    if (!value || value->data.isEmpty())
        return QString();
    if (!value->IsText())
        RaiseInvalidType(name);
    return value->Text();
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    Put(RegValue::FromString(name, value));
}

void TRegistry::WriteExpandString(const QString &name, const QString &value)
{
    Put(RegValue::FromString(name, value, RegValueType::ExpandString));
}

int TRegistry::ReadInteger(const QString &name)
{
    const auto value = Get(name);
    if (!value)
        RaiseGetDataFailed(name);
    // Integer() would pad or cut data of another size without complaint, so the length is tested
    // here.
    if (value->type != quint32(RegValueType::Integer) || value->data.size() != 4)
        RaiseInvalidType(name);
    return value->Integer();
}

void TRegistry::WriteInteger(const QString &name, int value)
{
    Put(RegValue::FromInteger(name, value));
}

bool TRegistry::ReadBool(const QString &name)
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const QString &name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

// Size decides which error is raised: 12 bytes give "Failed to get data", while 4 bytes, or 8
// bytes of a non-binary type, give "Invalid data type".
double TRegistry::ReadFloat(const QString &name)
{
    const auto value = Get(name);
    if (!value || value->data.size() > qsizetype(sizeof(double)))
        RaiseGetDataFailed(name);
    if (value->type != quint32(RegValueType::Binary) || value->data.size() != qsizetype(sizeof(double)))
        RaiseInvalidType(name);
    const quint64 bits = qFromLittleEndian<quint64>(value->data.constData());
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

void TRegistry::WriteFloat(const QString &name, double value)
{
    // The bits pass through an integer so that the stored bytes are little-endian on machines of
    // either byte order: 1.0 becomes 00 00 00 00 00 00 F0 3F.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray data(sizeof bits, '\0');
    qToLittleEndian(bits, data.data());
    Put(RegValue::FromBinary(name, data));
}

// A missing value returns 0, as an empty one does; ValueExists tells them apart.
int TRegistry::ReadBinaryData(const QString &name, void *buffer, int bufSize)
{
    const auto value = Get(name);
    if (!value)
        return 0;
    const TRegDataType type = DataTypeOf(value->type);
    if ((type != rdBinary && type != rdUnknown) || value->data.size() > bufSize)
        RaiseInvalidType(name);
    // Without data the copy is skipped, so buffer may then be null.
    if (!value->data.isEmpty())
        std::memcpy(buffer, value->data.constData(), size_t(value->data.size()));
    return int(value->data.size());
}

QByteArray TRegistry::ReadBinaryData(const QString &name)
{
    const auto value = Get(name);
    if (!value)
        return QByteArray();
    const TRegDataType type = DataTypeOf(value->type);
    if (type != rdBinary && type != rdUnknown)
        RaiseInvalidType(name);
    return value->data;
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &data)
{
    Put(RegValue::FromBinary(name, data));
}

void TRegistry::WriteBinaryData(const QString &name, const void *buffer, int bufSize)
{
    WriteBinaryData(name, QByteArray(static_cast<const char *>(buffer), bufSize));
}

// ---- RegistryBatch ----------------------------------------------------------

RegistryBatch::RegistryBatch(HKEY rootKey)
    : m_hive(RegistryHive::ForRoot(rootKey)), m_exceptions(std::uncaught_exceptions())
{
    // A root without a hive leaves the batch inert: Commit and the destructor then do nothing.
    if (m_hive)
        m_hive->BeginBatch();
}

// Counts are compared, rather than tested for zero, so that a batch opened while another exception
// is already unwinding still writes its changes: 1 at the start and 1 at the end means that
// nothing new was thrown.
RegistryBatch::~RegistryBatch()
{
    if (!m_hive)
        return;
    // Left by an exception: the changes are dropped, so a half-done group of
    // changes never reaches the file.
    if (std::uncaught_exceptions() > m_exceptions) {
        m_hive->DiscardBatch();
        return;
    }
    // An exception leaving a destructor would end the program, so a failed write is just logged
    // here.
    try {
        m_hive->EndBatch();
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    }
}

void RegistryBatch::Commit()
{
    // Clearing m_hive first keeps the destructor from ending the batch a second time when EndBatch
    // raises, which could close an enclosing batch too early.
    RegistryHive *hive = m_hive;
    m_hive = nullptr;
    if (hive)
        hive->EndBatch();
}

} // namespace korv
