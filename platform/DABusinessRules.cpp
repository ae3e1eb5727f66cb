#include "DABusinessRules.h"

#include <QMutex>

#include <utility>
#include <vector>

namespace korv {

namespace {

struct Registry {
    QMutex mutex;
    std::vector<std::pair<QString, TDADataTableRulesFactory>> entries;
};

Registry &Rules()
{
    static Registry registry;
    return registry;
}

} // namespace

void RegisterDataTableRules(const QString &id, TDADataTableRulesFactory factory)
{
    Registry &registry = Rules();
    const QMutexLocker lock(&registry.mutex);
    for (auto &[key, existing] : registry.entries) {
        if (key.compare(id, Qt::CaseInsensitive) == 0) {
            existing = std::move(factory);
            return;
        }
    }
    registry.entries.emplace_back(id, std::move(factory));
}

TDADataTableRulesFactory FindDataTableRules(const QString &id)
{
    Registry &registry = Rules();
    const QMutexLocker lock(&registry.mutex);
    for (const auto &[key, factory] : registry.entries) {
        if (key.compare(id, Qt::CaseInsensitive) == 0)
            return factory;
    }
    return {};
}

} // namespace korv
