#pragma once

// The client-side forum model: categories hold forums, forums hold topics,
// topics hold their posts (threads), as the forum service answers them. A
// topic search result list holds topics that were found rather than browsed
// (a forum search, the topics of the current vehicle).
//
// Nothing loads by itself: each list loads when a caller asks (Load,
// Search). A load replaces the list's content once the answer is in; a
// failed call raises and leaves the list as it was. Every list owns its
// items; the session manager is shared, not owned.

#include <QString>

#include <memory>
#include <vector>

namespace korv {

class TkxSessionManager;
class kxForumCategory;
class kxForumCategoryArray;
class kxForum;
class kxForumArray;
class kxForumThread;
class kxForumThreadArray;
class kxForumTopic;
class kxForumTopicArray;
class kxStringArray;

class TkxThread;
class TkxTopic;

// One post of a topic.
class TkxThread {
public:
    TkxThread() = default;
    virtual ~TkxThread() = default;

    // Copies the 11 fields of another post; anything else changes nothing.
    virtual void Assign(const TkxThread *source);
    void AssignFromService(const kxForumThread &thread);

    QString Author;
    qint32 AuthorId = 0;
    QString Body;
    QString CreateDate;
    QString IPAddress;
    bool ShowSignature = false;
    QString Signature;
    QString Subject;
    qint32 ThreadId = 0;
    qint32 TopicId = 0;
    QString UpdateDate;
};

// The owning item list shared by the model's lists.
template <class Item>
class TkxForumItems {
public:
    virtual ~TkxForumItems() = default;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    Item *GetItem(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    void Clear() { m_items.clear(); }
    void SetCapacity(int capacity) { m_items.reserve(static_cast<size_t>(capacity)); }
    TkxSessionManager *SessionManager() const { return m_sessionManager; }

protected:
    Item *Append(std::unique_ptr<Item> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    // The answer's items, each filled with AssignFromService, replace the
    // list's content only once all of them are built.
    template <class Array>
    void ReplaceFrom(const Array &answer)
    {
        std::vector<std::unique_ptr<Item>> items;
        items.reserve(static_cast<size_t>(answer.Count()));
        for (int i = 0; i < answer.Count(); ++i) {
            auto item = std::make_unique<Item>();
            if (auto *source = answer.GetItems(i))
                item->AssignFromService(*source);
            items.push_back(std::move(item));
        }
        m_items = std::move(items);
        for (auto &item : m_items)
            Adopt(*item);
    }
    // Gives an added item's child list the session manager.
    virtual void Adopt(Item &) {}

    std::vector<std::unique_ptr<Item>> m_items;
    TkxSessionManager *m_sessionManager = nullptr;
};

// The posts of one topic.
class TkxThreadList : public TkxForumItems<TkxThread> {
public:
    TkxThreadList() = default;

    TkxThread *Add() { return AddItem(std::make_unique<TkxThread>()); }
    TkxThread *AddItem(std::unique_ptr<TkxThread> item) { return Append(std::move(item)); }
    void LoadFromArray(const kxForumThreadArray &threads);
    void SetSessionManager(TkxSessionManager *manager) { m_sessionManager = manager; }
    // The topic's posts through GetThreads.
    void Load();

    qint32 TopicId = 0;
};

class TkxTopic {
public:
    TkxTopic();
    virtual ~TkxTopic() = default;

    // Copies the 14 data fields of another topic (not its posts); the new
    // TopicId goes to the post list too. Anything else changes nothing.
    virtual void Assign(const TkxTopic *source);
    void AssignFromService(const kxForumTopic &topic);
    TkxThreadList &Threads() const { return *m_threads; }
    qint32 TopicId() const { return m_topicId; }
    void SetTopicId(qint32 value);

    QString Author;
    QString CreateDate;
    QString Forum;
    qint32 ForumId = 0;
    QString LastPostDate;
    bool Locked = false;
    bool Moved = false;
    qint32 NumReplies = 0;
    qint32 NumViews = 0;
    qint32 PollId = 0;
    qint32 Priority = 0;
    bool Sticky = false;
    QString Subject;

private:
    std::unique_ptr<TkxThreadList> m_threads;
    qint32 m_topicId = 0;
};

// Base of the two topic lists.
class TkxCustomTopicList : public TkxForumItems<TkxTopic> {
public:
    TkxCustomTopicList() = default;

    TkxTopic *Add() { return AddItem(std::make_unique<TkxTopic>()); }
    TkxTopic *AddItem(std::unique_ptr<TkxTopic> item);
    void LoadFromArray(const kxForumTopicArray &topics);
    void SetSessionManager(TkxSessionManager *manager);
    // The index of the first topic with the id, or of the topic; -1 for none.
    int IndexOfTopicId(qint32 topicId) const;
    int IndexOf(const TkxTopic *topic) const;

protected:
    void Adopt(TkxTopic &topic) override;
};

// The topics of one forum.
class TkxTopicList : public TkxCustomTopicList {
public:
    // The forum's topics through GetTopics.
    void Load();
    // The same answer copied into the topics held (their posts kept, so what
    // shows them stays valid); topics new to the list are appended.
    void Refresh();

    qint32 ForumId = 0;
};

// Topics found by a search.
class TkxTopicSearchResults : public TkxCustomTopicList {
public:
    // SearchForum with the terms.
    void Search(const kxStringArray &terms);
    // One search term: the text as given, not split or trimmed.
    void SearchText(const QString &text);
};

class TkxForum {
public:
    TkxForum();
    virtual ~TkxForum() = default;

    void AssignFromService(const kxForum &forum);
    TkxTopicList &Topics() const { return *m_topics; }
    qint32 ForumId() const { return m_forumId; }
    void SetForumId(qint32 value);

    QString Description;
    bool Locked = false;
    QString Forum;
    qint32 NumPosts = 0;
    qint32 NumTopics = 0;

private:
    std::unique_ptr<TkxTopicList> m_topics;
    qint32 m_forumId = 0;
};

class TkxForumList : public TkxForumItems<TkxForum> {
public:
    TkxForumList() = default;

    TkxForum *Add() { return AddItem(std::make_unique<TkxForum>()); }
    TkxForum *AddItem(std::unique_ptr<TkxForum> item);
    void LoadFromArray(const kxForumArray &forums);
    void SetSessionManager(TkxSessionManager *manager);

protected:
    void Adopt(TkxForum &forum) override;
};

class TkxForumCategory {
public:
    TkxForumCategory();
    virtual ~TkxForumCategory() = default;

    // Reads the wire category's forums, which it makes when they are missing.
    void AssignFromService(kxForumCategory &category);
    TkxForumList &Forums() const { return *m_forums; }

    qint32 CategoryId = 0;
    QString Category;

private:
    std::unique_ptr<TkxForumList> m_forums;
};

class TkxForumCategoryList : public TkxForumItems<TkxForumCategory> {
public:
    TkxForumCategoryList() = default;

    TkxForumCategory *Add() { return AddItem(std::make_unique<TkxForumCategory>()); }
    TkxForumCategory *AddItem(std::unique_ptr<TkxForumCategory> item);
    void LoadFromArray(const kxForumCategoryArray &categories);
    void SetSessionManager(TkxSessionManager *manager);
    // Every category with its forums, in one GetCategories answer.
    void Load();

protected:
    void Adopt(TkxForumCategory &category) override;
};

// The root of the model.
class TkxForumStructure {
public:
    TkxForumStructure();
    virtual ~TkxForumStructure() = default;

    TkxForumCategoryList &Categories() const { return *m_categories; }
    TkxSessionManager *SessionManager() const { return m_sessionManager; }
    // Stores the manager and passes it down the whole tree.
    void SetSessionManager(TkxSessionManager *manager);
    // A new result list searched with the text; the caller owns it.
    std::unique_ptr<TkxTopicSearchResults> SearchTopics(const QString &text) const;

private:
    std::unique_ptr<TkxForumCategoryList> m_categories;
    TkxSessionManager *m_sessionManager = nullptr;
};

} // namespace korv
