#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace korv {

class TPromptOverrideList;
class TqelSettings;

// A confirmation prompt whose answer the user may have told the program to
// remember. The remembered answer is the integer setting named after the
// prompt; -1 means that the prompt is shown.
class TPromptOverride {
public:
    explicit TPromptOverride(TPromptOverrideList *owner);
    virtual ~TPromptOverride() = default;

    TPromptOverrideList *Owner() const { return m_owner; }
    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    const QString &Description() const { return m_description; }
    void SetDescription(const QString &description) { m_description = description; }
    int DefaultAnswer() const { return m_defaultAnswer; }
    void SetDefaultAnswer(int answer) { m_defaultAnswer = answer; }

    // Writes -1 under the prompt's name in the owner's registry key (under
    // HKEY_CURRENT_USER, created when missing); nothing when the key cannot
    // be opened.
    void Reset();

private:
    TPromptOverrideList *m_owner;
    QString m_name;
    QString m_description;
    int m_defaultAnswer = 0;
};

// The prompts whose remembered answers can be forgotten again.
class TPromptOverrideList {
public:
    TPromptOverrideList() = default;
    virtual ~TPromptOverrideList() = default;
    TPromptOverrideList(const TPromptOverrideList &) = delete;
    TPromptOverrideList &operator=(const TPromptOverrideList &) = delete;

    // The entry of that name (compared without regard to case), else a new
    // one with that name and description.
    TPromptOverride *Register(const QString &name, const QString &description);
    TPromptOverride *Add();

    int Count() const { return static_cast<int>(m_items.size()); }
    TPromptOverride *Items(int position) const { return m_items.at(static_cast<std::size_t>(position)).get(); }
    int IndexOf(const QString &name) const;

    const QString &RegistryKey() const { return m_registryKey; }
    void SetRegistryKey(const QString &key) { m_registryKey = key; }

    // Forgets every remembered answer: resets each prompt in the registry and
    // sets -1 in the settings cache too, so that a later save of the cache
    // does not bring the old answer back.
    void ResetAll(TqelSettings &settings);

private:
    std::vector<std::unique_ptr<TPromptOverride>> m_items;
    QString m_registryKey;
};

} // namespace korv
