#include "DABusinessRules.h"

namespace korv {

namespace {

TDARulesRegistry<TDADataTableRulesFactory> &Rules()
{
    static TDARulesRegistry<TDADataTableRulesFactory> registry;
    return registry;
}

} // namespace

void RegisterDataTableRules(const QString &id, TDADataTableRulesFactory factory)
{
    Rules().Register(id, std::move(factory));
}

TDADataTableRulesFactory FindDataTableRules(const QString &id)
{
    return Rules().Find(id);
}

} // namespace korv
