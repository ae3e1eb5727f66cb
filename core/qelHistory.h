#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace korv {

// One entry of the navigation history: the caption the menus show and the
// caller's value (the vehicle id).
class THistoryItem {
public:
    THistoryItem() = default;
    virtual ~THistoryItem() = default;

    QString Caption;
    qintptr Data = 0;
};

// The Back / Forward history of shown vehicles. Adding an entry drops every
// entry after the current one.
class TqelHistory {
public:
    TqelHistory() = default;
    virtual ~TqelHistory() = default;
    TqelHistory(const TqelHistory &) = delete;
    TqelHistory &operator=(const TqelHistory &) = delete;

    // The new current entry; the caller sets its caption and data.
    THistoryItem *Add();
    bool CanGoBack() const;
    bool CanGoForward() const;
    int GoBack();
    int GoForward();

    int Count() const { return static_cast<int>(m_items.size()); }
    // Raises korv::Exception for a position outside the list.
    THistoryItem *Items(int position) const;
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int position) { m_itemIndex = position; }

private:
    std::vector<std::unique_ptr<THistoryItem>> m_items;
    int m_itemIndex = -1;
};

} // namespace korv
