/*
 * Keeps a list of named prompts and puts their remembered answers back to -1. Prompts enter
 * through Register or Add, and each one reaches the registry key through its owning list. That key
 * therefore has to be set on the list before a reset, and the list has to outlive its use by the
 * prompts.
 */
#include "uPromptOverrides.h"

#include "Registry.h"
#include "qelSettings.h"

namespace korv {

TPromptOverride::TPromptOverride(TPromptOverrideList *owner) : m_owner(owner) {}

void TPromptOverride::Reset()
{
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(m_owner->RegistryKey(), true))
        return;
    reg.DeleteValue(m_name);
    reg.WriteInteger(m_name, -1);
}

TPromptOverride *TPromptOverrideList::Register(const QString &name, const QString &description)
{
    const int index = IndexOf(name);
    // A known name keeps its first description; the new one is ignored.
    if (index >= 0)
        return Items(index);
    TPromptOverride *item = Add();
    item->SetName(name);
    item->SetDescription(description);
    return item;
}

TPromptOverride *TPromptOverrideList::Add()
{
    // The list owns the entry through a pointer, so addresses handed out earlier stay valid when
    // the vector grows. The new entry has no name yet, and ResetAll passes over it until it gets
    // one.
    m_items.push_back(std::make_unique<TPromptOverride>(this));
    return m_items.back().get();
}

int TPromptOverrideList::IndexOf(const QString &name) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TPromptOverrideList::ResetAll(TqelSettings &settings)
{
    for (const auto &item : m_items) {
        if (item->Name().trimmed().isEmpty())
            continue; // nothing is remembered under a blank name
        item->Reset();
        // Done even when Reset could not open the registry key.
        settings.SetInteger(item->Name(), -1);
    }
}

} // namespace korv
