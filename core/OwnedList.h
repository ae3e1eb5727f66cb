#pragma once

#include "Exception.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace korv {

// The list index error of the platform.
[[noreturn]] inline void ThrowListIndexError(int index)
{
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Items kept in the order they were added and freed with the list; the
// storage of the client-side models' lists.
template <class T>
class TOwnedList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // Raises the list index error outside 0..Count-1.
    T *At(int index) const
    {
        if (index < 0 || index >= Count())
            ThrowListIndexError(index);
        return m_items[static_cast<std::size_t>(index)].get();
    }
    T *Append(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    // Hands the item back without freeing it; nullptr when it is not held.
    std::unique_ptr<T> Extract(const T *item)
    {
        const auto found = std::find_if(m_items.begin(), m_items.end(),
                                        [item](const std::unique_ptr<T> &held) { return held.get() == item; });
        if (found == m_items.end())
            return nullptr;
        std::unique_ptr<T> result = std::move(*found);
        m_items.erase(found);
        return result;
    }
    void Clear() { m_items.clear(); }
    // Room for `capacity` items; a capacity not above the count trims the
    // storage to the items held.
    void SetCapacity(int capacity)
    {
        if (capacity <= Count())
            m_items.shrink_to_fit();
        else
            m_items.reserve(static_cast<std::size_t>(capacity));
    }
    int Capacity() const { return static_cast<int>(m_items.capacity()); }
    void Swap(TOwnedList &other) noexcept { m_items.swap(other.m_items); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

} // namespace korv
