/*
 * Keeps a list of entries and a current position that moves back and forth, stopping at either
 * end.
 */
#include "qelHistory.h"

#include "OwnedList.h"

#include <algorithm>

namespace korv {

THistoryItem *TqelHistory::Add()
{
    // With five entries and index 2, three are kept, two dropped, and the new one gets index 3.
    // Index -1 drops them all.
    const std::size_t keep = static_cast<std::size_t>(std::max(m_itemIndex + 1, 0));
    if (keep < m_items.size())
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(keep), m_items.end());
    m_items.push_back(std::make_unique<THistoryItem>());
    m_itemIndex = Count() - 1;
    return m_items.back().get();
}

bool TqelHistory::CanGoBack() const
{
    return Count() > 0 && m_itemIndex > 0;
}

bool TqelHistory::CanGoForward() const
{
    return Count() > 0 && m_itemIndex < Count() - 1;
}

// At the first entry the position stays and 0 is returned; an empty list gives -1.
int TqelHistory::GoBack()
{
    if (Count() == 0)
        m_itemIndex = -1;
    else if (CanGoBack())
        --m_itemIndex;
    return m_itemIndex;
}

int TqelHistory::GoForward()
{
    if (Count() == 0)
        m_itemIndex = -1;
    else if (CanGoForward())
        ++m_itemIndex;
    return m_itemIndex;
}

THistoryItem *TqelHistory::Items(int position) const
{
    if (position < 0 || position >= Count())
        ThrowListIndexError(position);
    return m_items[static_cast<std::size_t>(position)].get();
}

} // namespace korv
