#pragma once

#include "OwnedList.h"
#include "Registry.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace korv {

// The caption to give a favourite: the wanted one, or when the list already
// holds it (without regard to case) the first free one of "caption (2)",
// "caption (3)", ... . Every add and rename goes through it, so no two
// favourites of a list share a registry value.
QString UniqueFavoriteCaption(const QStringList &taken, const QString &caption);

// Opens the list's key for reading; false when it is missing or no key was set.
bool OpenFavoritesKey(TRegistry &reg, const QString &keyPath);
// Replaces the values of the key (created when missing) by the ones that
// writeValues writes, in one batch: a refused write raises and leaves the key
// as it was. Nothing happens when no key was set or it cannot be created.
void SaveFavoritesKey(HKEY rootKey, const QString &keyPath, const std::function<void(TRegistry &)> &writeValues);

// What the vehicle and category favourite lists share: the owned favourites
// (each with a Caption) and the key that holds them.
template <class T>
class TkxFavoriteList {
public:
    T *Add() { return m_items.Append(std::make_unique<T>()); }
    int AddItem(T *favorite)
    {
        m_items.Append(std::unique_ptr<T>(favorite));
        return m_items.Count() - 1;
    }
    void Clear() { m_items.Clear(); }
    int GetCount() const { return m_items.Count(); }
    T *GetItem(int index) const { return m_items.At(index); }
    // The position the favourite had, or -1 when it is not in the list.
    int Remove(T *favorite)
    {
        for (int i = 0; i < m_items.Count(); ++i) {
            if (m_items.At(i) == favorite) {
                m_items.Extract(favorite);
                return i;
            }
        }
        return -1;
    }
    // The caption rule against the other favourites of this list.
    QString UniqueCaption(const QString &caption, const T *except = nullptr) const
    {
        QStringList taken;
        for (int i = 0; i < m_items.Count(); ++i) {
            if (m_items.At(i) != except)
                taken.append(m_items.At(i)->Caption);
        }
        return UniqueFavoriteCaption(taken, caption);
    }

    void SetRootKey(HKEY rootKey) { m_rootKey = rootKey; }
    void SetKeyPath(const QString &keyPath) { m_keyPath = keyPath; }
    HKEY RootKey() const { return m_rootKey; }
    QString KeyPath() const { return m_keyPath; }

protected:
    // Replaces the list by one favourite per value that `read` accepts
    // (filling the favourite's data; the caption is the value name).
    void LoadValues(const std::function<bool(TRegistry &, const QString &name, T &favorite)> &read)
    {
        Clear();
        TRegistry reg(m_rootKey);
        if (!OpenFavoritesKey(reg, m_keyPath))
            return;
        const QStringList names = reg.GetValueNames();
        for (const QString &name : names) {
            auto favorite = std::make_unique<T>();
            if (!read(reg, name, *favorite))
                continue;
            favorite->Caption = name;
            m_items.Append(std::move(favorite));
        }
    }
    // Writes one value per favourite, named by its caption made unique.
    void SaveValues(const std::function<void(TRegistry &, const QString &name, const T &favorite)> &write)
    {
        SaveFavoritesKey(m_rootKey, m_keyPath, [this, &write](TRegistry &reg) {
            QStringList written;
            for (int i = 0; i < m_items.Count(); ++i) {
                written.append(UniqueFavoriteCaption(written, m_items.At(i)->Caption));
                write(reg, written.last(), *m_items.At(i));
            }
        });
    }

    TOwnedList<T> m_items;
    QString m_keyPath;
    HKEY m_rootKey = HKEY(0);
};

} // namespace korv
