#include "RegistryHive.h"

#include "AtomicFile.h"
#include "RegFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QtEndian>
#include <QtGlobal>

#include <map>

#include <sys/stat.h>

namespace korv {

// ---- RegValue ---------------------------------------------------------------

RegValue RegValue::FromString(const QString &name, const QString &text, RegValueType type)
{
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

qint32 RegValue::Integer() const
{
    QByteArray bytes = data.left(4);
    bytes.resize(4, '\0');
    return qint32(qFromLittleEndian<quint32>(bytes.constData()));
}

// ---- RegKeyNode -------------------------------------------------------------

RegKeyNode::RegKeyNode(const RegKeyNode &other) : name(other.name), values(other.values)
{
    keys.reserve(other.keys.size());
    for (const auto &key : other.keys)
        keys.push_back(std::make_unique<RegKeyNode>(*key));
}

RegKeyNode &RegKeyNode::operator=(const RegKeyNode &other)
{
    if (this != &other) {
        RegKeyNode copy(other);
        name = std::move(copy.name);
        values = std::move(copy.values);
        keys = std::move(copy.keys);
    }
    return *this;
}

RegKeyNode *RegKeyNode::FindKey(const QString &keyName) const
{
    for (const auto &key : keys) {
        if (key->name.compare(keyName, Qt::CaseInsensitive) == 0)
            return key.get();
    }
    return nullptr;
}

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

RegKeyNode *RegKeyNode::Ensure(const QStringList &path)
{
    RegKeyNode *node = this;
    for (const QString &part : path) {
        RegKeyNode *child = node->FindKey(part);
        if (!child) {
            node->keys.push_back(std::make_unique<RegKeyNode>(part));
            child = node->keys.back().get();
        }
        node = child;
    }
    return node;
}

qsizetype RegKeyNode::IndexOfValue(const QString &valueName) const
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].name.compare(valueName, Qt::CaseInsensitive) == 0)
            return qsizetype(i);
    }
    return -1;
}

const RegValue *RegKeyNode::FindValue(const QString &valueName) const
{
    const qsizetype index = IndexOfValue(valueName);
    return index < 0 ? nullptr : &values[size_t(index)];
}

void RegKeyNode::SetValue(const RegValue &value)
{
    const qsizetype index = IndexOfValue(value.name);
    if (index < 0) {
        values.push_back(value);
    } else {
        // The name keeps the spelling it was created with.
        RegValue &existing = values[size_t(index)];
        existing.type = value.type;
        existing.data = value.data;
    }
}

bool RegKeyNode::RemoveValue(const QString &valueName)
{
    const qsizetype index = IndexOfValue(valueName);
    if (index < 0)
        return false;
    values.erase(values.begin() + index);
    return true;
}

bool RegKeyNode::RemoveKey(const QString &keyName)
{
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if ((*it)->name.compare(keyName, Qt::CaseInsensitive) == 0) {
            keys.erase(it);
            return true;
        }
    }
    return false;
}

// ---- RegistryHive -----------------------------------------------------------

struct RegistryHive::Change {
    enum Kind { SetValue, DeleteValue, CreateKey, DeleteKey, PutKey } kind;
    QStringList path;
    RegValue value;                       // SetValue; DeleteValue uses its name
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

QByteArray StampOfPath(const QString &fileName)
{
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return QByteArrayLiteral("missing");
    return StampOf(st);
}

void CheckName(const QString &name, bool isKey)
{
    for (const QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == QChar(0) || (isKey && c == u'\\'))
            throw ERegistryException(QStringLiteral("The name \"%1\" holds a character that a registry %2 name cannot hold.")
                                         .arg(name, isKey ? QStringLiteral("key") : QStringLiteral("value")));
    }
    if (isKey && name.isEmpty())
        throw ERegistryException(QStringLiteral("A registry key name cannot be empty."));
}

void CheckPath(const QStringList &path)
{
    for (const QString &part : path)
        CheckName(part, true);
}

void MergeInto(RegKeyNode &target, const RegKeyNode &source)
{
    for (const RegValue &value : source.values)
        target.SetValue(value);
    for (const auto &key : source.keys)
        MergeInto(*target.Ensure({key->name}), *key);
}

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

RegistryHive::RegistryHive(QString rootName, QString fileName)
    : m_rootName(std::move(rootName)), m_fileName(std::move(fileName)), m_tree(m_rootName)
{
}

RegistryHive::~RegistryHive() = default;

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

// Reads the hive file into tree. A file that cannot be parsed is moved aside
// (the caller holds the lock when allowSetAside is true); when that fails the
// hive stays marked damaged and refuses changes.
bool RegistryHive::ReadFile(RegKeyNode &tree, bool allowSetAside)
{
    tree = RegKeyNode(m_rootName);
    QFile file(m_fileName);
    if (!file.exists()) {
        m_fileStamp = QByteArrayLiteral("missing");
        m_damaged = false;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_fileStamp = StampOfPath(m_fileName);
        m_damaged = true;
        m_loadError = QStringLiteral("The registry file \"%1\" cannot be read: %2").arg(m_fileName, file.errorString());
        qWarning("%s", qPrintable(m_loadError));
        return false;
    }
    struct stat st;
    const QByteArray stamp = ::fstat(file.handle(), &st) == 0 ? StampOf(st) : QByteArray();
    const QByteArray contents = file.readAll();
    file.close();
    RegFileError error;
    if (ParseRegFile(contents, m_rootName, tree, &error)) {
        m_fileStamp = stamp;
        m_damaged = false;
        return true;
    }
    tree = RegKeyNode(m_rootName);
    const QString reason = error.line > 0 ? QStringLiteral("line %1: %2").arg(error.line).arg(error.message)
                                          : error.message;
    if (!allowSetAside) {
        m_fileStamp = stamp;
        m_damaged = true;
        return false;
    }
    const QString aside = SetAside(reason);
    m_fileStamp = aside.isEmpty() ? stamp : QByteArrayLiteral("missing");
    m_damaged = aside.isEmpty();
    return false;
}

QString RegistryHive::SetAside(const QString &reason)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_fileName + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = m_fileName + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (QFile::rename(m_fileName, aside)) {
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

void RegistryHive::Refresh()
{
    if (StampOfPath(m_fileName) == m_fileStamp && !m_fileStamp.isEmpty())
        return;
    RegKeyNode tree;
    if (!ReadFile(tree, false) && m_damaged && QFile::exists(m_fileName)) {
        // Move the damaged file aside under the lock, so that a file another
        // process has just written in its place is not taken with it.
        QDir().mkpath(QFileInfo(m_fileName).absolutePath());
        QLockFile lock(m_fileName + QStringLiteral(".lock"));
        if (lock.tryLock(10000))
            ReadFile(tree, true);
    }
    m_tree = std::move(tree);
    for (const Change &change : m_journal)
        Apply(change, m_tree);
}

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
        if (RegKeyNode *parent = tree.Find(change.path.mid(0, change.path.size() - 1)))
            parent->RemoveKey(change.path.last());
        break;
    case Change::PutKey:
        MergeInto(*tree.Ensure(change.path), *change.tree);
        break;
    }
}

void RegistryHive::Record(Change change)
{
    Refresh();
    if (m_damaged)
        throw ERegistryException(m_loadError);
    Apply(change, m_tree);
    m_journal.push_back(std::move(change));
    if (m_batchDepth == 0)
        FlushLocked();
}

void RegistryHive::FlushLocked()
{
    if (m_journal.empty())
        return;
    QString failure;
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        failure = QStringLiteral("Cannot create the folder \"%1\".").arg(folder);
    } else {
        QLockFile lock(m_fileName + QStringLiteral(".lock"));
        lock.setStaleLockTime(30000);
        if (!lock.tryLock(20000)) {
            failure = lock.error() == QLockFile::LockFailedError
                ? QStringLiteral("The registry file \"%1\" stays locked by another program.").arg(m_fileName)
                : QStringLiteral("Cannot lock the registry file \"%1\".").arg(m_fileName);
        } else {
            RegKeyNode tree;
            ReadFile(tree, true);
            if (m_damaged) {
                failure = m_loadError;
            } else {
                for (const Change &change : m_journal)
                    Apply(change, tree);
                const bool ownerOnly = m_rootName == RootName(HKEY_CURRENT_USER);
                if (WriteFileAtomically(m_fileName, FormatRegFile(tree, m_rootName), &failure, ownerOnly)) {
                    m_journal.clear();
                    m_tree = std::move(tree);
                    m_fileStamp = StampOfPath(m_fileName);
                    return;
                }
            }
        }
    }
    // Nothing was written: drop the changes and show the file as it is.
    m_journal.clear();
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

QStringList RegistryHive::ValueNames(const QStringList &path)
{
    QMutexLocker locker(&m_mutex);
    Refresh();
    QStringList names;
    if (RegKeyNode *node = m_tree.Find(path)) {
        for (const RegValue &value : node->values)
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
        for (const auto &key : node->keys)
            names << key->name;
    }
    return names;
}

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
    Record({Change::SetValue, path, value, nullptr});
}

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
    if (m_tree.Find(path))
        return;
    Record({Change::CreateKey, path, RegValue(), nullptr});
}

bool RegistryHive::DeleteKey(const QStringList &path)
{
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
    CheckPath(path);
    QMutexLocker locker(&m_mutex);
    Record({Change::PutKey, path, RegValue(), std::make_shared<const RegKeyNode>(tree)});
}

void RegistryHive::BeginBatch()
{
    QMutexLocker locker(&m_mutex);
    ++m_batchDepth;
}

void RegistryHive::EndBatch()
{
    QMutexLocker locker(&m_mutex);
    if (m_batchDepth > 0 && --m_batchDepth == 0)
        FlushLocked();
}

void RegistryHive::DiscardBatch()
{
    QMutexLocker locker(&m_mutex);
    if (m_batchDepth > 0 && --m_batchDepth == 0) {
        m_journal.clear();
        m_fileStamp.clear();
        Refresh();
    }
}

void RegistryHive::Flush()
{
    QMutexLocker locker(&m_mutex);
    FlushLocked();
}

} // namespace korv
