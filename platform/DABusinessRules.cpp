/*
 * Keeps the factories of data table rules in one registry, built on first use so that static
 * initialisers can already register with it.
 */
#include "DABusinessRules.h"

namespace korv {

namespace {

TDARulesRegistry<TDADataTableRulesFactory> &TableRules()
{
    static TDARulesRegistry<TDADataTableRulesFactory> registry;
    return registry;
}

} // namespace

void RegisterDataTableRules(const QString &id, TDADataTableRulesFactory factory)
{
    TableRules().Register(id, std::move(factory));
}

TDADataTableRulesFactory FindDataTableRules(const QString &id)
{
    return TableRules().Find(id);
}

} // namespace korv
