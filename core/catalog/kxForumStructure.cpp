/*
 * Fills the forum model from the forum service and keeps ids and the session manager consistent
 * down the tree. A Load or Search asks the service with the list's own id or terms, then
 * ReplaceFrom builds new items through their AssignFromService and adopts them. Adopting hands an
 * item's child list the session manager, which that list passes on to its own items. Set the
 * manager before loading, since each service call needs one. Categories arrive with their forums,
 * while topics and posts are loaded by separate calls on their lists.
 */
#include "kxForumStructure.h"

#include "Exception.h"
#include "kxForums_Intf.h"
#include "kxServiceCall.h"

namespace korv {

namespace {

// Turns a null manager into an exception before a service call is set up, so the list that asked
// is still unchanged.
TkxSessionManager &ForumSession(TkxSessionManager *manager)
{
    if (!manager)
        throw Exception(QStringLiteral("The forum model has no session"));
    return *manager;
}

} // namespace

// --- Posts -----------------------------------------------------------------

void TkxThread::Assign(const TkxThread *source)
{
    if (!source)
        return;
    Author = source->Author;
    AuthorId = source->AuthorId;
    Body = source->Body;
    CreateDate = source->CreateDate;
    IPAddress = source->IPAddress;
    ShowSignature = source->ShowSignature;
    Signature = source->Signature;
    Subject = source->Subject;
    ThreadId = source->ThreadId;
    TopicId = source->TopicId;
    UpdateDate = source->UpdateDate;
}

void TkxThread::AssignFromService(const kxForumThread &thread)
{
    Author = thread.Author;
    AuthorId = thread.AuthorId;
    Body = thread.Body;
    CreateDate = thread.CreateDate;
    IPAddress = thread.IPAddress;
    ShowSignature = thread.ShowSignature;
    Signature = thread.Signature;
    Subject = thread.Subject;
    ThreadId = thread.ThreadId;
    TopicId = thread.TopicId;
    UpdateDate = thread.UpdateDate;
}

void TkxThreadList::LoadFromArray(const kxForumThreadArray &threads)
{
    ReplaceFrom(threads);
}

void TkxThreadList::Load()
{
    TkxServiceCall<CokxForumServices> call(ForumSession(m_sessionManager));
    std::unique_ptr<kxForumThreadArray> threads;
    // The service hands its answer back through this pointer. If it is still null after a call
    // that did not raise, that counts as an empty answer and the list is cleared.
    call->GetThreads(call.SessionId(), TopicId, threads);
    if (threads)
        LoadFromArray(*threads);
    else
        Clear();
}

// --- Topics ----------------------------------------------------------------

TkxTopic::TkxTopic() : m_threads(std::make_unique<TkxThreadList>()) {}

// The id is kept twice, because the post list sends its own TopicId when it loads. Changing one
// alone would make Threads().Load() fetch another topic's posts. Posts already held are not
// touched.
void TkxTopic::SetTopicId(qint32 value)
{
    m_topicId = value;
    m_threads->TopicId = value;
}

void TkxTopic::Assign(const TkxTopic *source)
{
    if (!source)
        return;
    Author = source->Author;
    CreateDate = source->CreateDate;
    Forum = source->Forum;
    ForumId = source->ForumId;
    LastPostDate = source->LastPostDate;
    Locked = source->Locked;
    Moved = source->Moved;
    NumReplies = source->NumReplies;
    NumViews = source->NumViews;
    PollId = source->PollId;
    Priority = source->Priority;
    Sticky = source->Sticky;
    Subject = source->Subject;
    // Goes through the setter so that the post list learns the id as well.
    SetTopicId(source->TopicId());
}

void TkxTopic::AssignFromService(const kxForumTopic &topic)
{
    Author = topic.Author;
    CreateDate = topic.CreateDate;
    Forum = topic.Forum;
    ForumId = topic.ForumId;
    LastPostDate = topic.LastPostDate;
    Locked = topic.Locked;
    Moved = topic.Moved;
    NumReplies = topic.NumReplies;
    NumViews = topic.NumViews;
    PollId = topic.PollId;
    Priority = topic.Priority;
    Sticky = topic.Sticky;
    Subject = topic.Subject;
    SetTopicId(topic.TopicId);
}

// The list takes ownership first; the item's post list then gets the session manager, so its posts
// can be loaded at once.
TkxTopic *TkxCustomTopicList::AddItem(std::unique_ptr<TkxTopic> item)
{
    TkxTopic *added = Append(std::move(item));
    Adopt(*added);
    return added;
}

void TkxCustomTopicList::Adopt(TkxTopic &topic)
{
    topic.Threads().SetSessionManager(m_sessionManager);
}

void TkxCustomTopicList::LoadFromArray(const kxForumTopicArray &topics)
{
    ReplaceFrom(topics);
}

void TkxCustomTopicList::SetSessionManager(TkxSessionManager *manager)
{
    // Stored before the loop because Adopt reads the member. Topics added later get the same
    // manager from AddItem or ReplaceFrom.
    m_sessionManager = manager;
    for (auto &topic : m_items)
        Adopt(*topic);
}

int TkxCustomTopicList::IndexOfTopicId(qint32 topicId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[static_cast<size_t>(i)]->TopicId() == topicId)
            return i;
    }
    return -1;
}

// Compares addresses, so a copy with the same TopicId is not found.
int TkxCustomTopicList::IndexOf(const TkxTopic *topic) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].get() == topic)
            return i;
    }
    return -1;
}

// Puts new topic objects in place of the old ones, which invalidates pointers to topics of this
// list and drops their loaded posts. Refresh is the way to keep them.
void TkxTopicList::Load()
{
    TkxServiceCall<CokxForumServices> call(ForumSession(m_sessionManager));
    std::unique_ptr<kxForumTopicArray> topics;
    call->GetTopics(call.SessionId(), ForumId, topics);
    if (topics)
        LoadFromArray(*topics);
    else
        Clear();
}

// Merges and never removes. With topics 5 and 8 held and an answer of 8 and 9, topic 8 is updated
// in place, 9 is appended and 5 stays, giving 5, 8, 9. A null answer changes nothing, whereas Load
// would clear the list.
void TkxTopicList::Refresh()
{
    TkxServiceCall<CokxForumServices> call(ForumSession(m_sessionManager));
    std::unique_ptr<kxForumTopicArray> topics;
    call->GetTopics(call.SessionId(), ForumId, topics);
    for (int i = 0; topics && i < topics->Count(); ++i) {
        const kxForumTopic *answered = topics->GetItems(i);
        if (!answered)
            continue;
        // The search covers topics appended earlier in this loop too, so an id that comes twice in
        // the answer updates one topic instead of adding two.
        const int index = IndexOfTopicId(answered->TopicId);
        (index >= 0 ? GetItem(index) : Add())->AssignFromService(*answered);
    }
}

void TkxTopicSearchResults::Search(const kxStringArray &terms)
{
    TkxServiceCall<CokxForumServices> call(ForumSession(m_sessionManager));
    std::unique_ptr<kxForumTopicArray> topics;
    // The service method takes a non-const pointer, hence the cast.
    call->SearchForum(call.SessionId(), const_cast<kxStringArray *>(&terms), topics);
    if (topics)
        LoadFromArray(*topics);
    else
        Clear();
}

void TkxTopicSearchResults::SearchText(const QString &text)
{
    kxStringArray terms;
    terms.Add(text);
    Search(terms);
}

// --- Forums and categories -------------------------------------------------

TkxForum::TkxForum() : m_topics(std::make_unique<TkxTopicList>()) {}

// As with topics, the child list keeps its own copy of the id and sends that one in GetTopics, so
// both must change together.
void TkxForum::SetForumId(qint32 value)
{
    m_forumId = value;
    m_topics->ForumId = value;
}

void TkxForum::AssignFromService(const kxForum &forum)
{
    NumTopics = forum.NumTopics;
    Forum = forum.Forum;
    Locked = forum.Locked;
    NumPosts = forum.NumPosts;
    Description = forum.Description;
    SetForumId(forum.ForumId);
}

TkxForum *TkxForumList::AddItem(std::unique_ptr<TkxForum> item)
{
    TkxForum *added = Append(std::move(item));
    Adopt(*added);
    return added;
}

// The topic list passes the manager on to the post list of each topic it holds, so one call covers
// the whole branch.
void TkxForumList::Adopt(TkxForum &forum)
{
    forum.Topics().SetSessionManager(m_sessionManager);
}

void TkxForumList::LoadFromArray(const kxForumArray &forums)
{
    ReplaceFrom(forums);
}

void TkxForumList::SetSessionManager(TkxSessionManager *manager)
{
    m_sessionManager = manager;
    for (auto &forum : m_items)
        Adopt(*forum);
}

TkxForumCategory::TkxForumCategory() : m_forums(std::make_unique<TkxForumList>()) {}

// During a category load this runs before the new category is adopted, so its forums are built
// while their list still has no session manager. The adoption at the end of ReplaceFrom then
// brings the manager to them.
void TkxForumCategory::AssignFromService(kxForumCategory &category)
{
    Category = category.Category;
    CategoryId = category.CategoryId;
    m_forums->LoadFromArray(*category.GetForums());
}

TkxForumCategory *TkxForumCategoryList::AddItem(std::unique_ptr<TkxForumCategory> item)
{
    TkxForumCategory *added = Append(std::move(item));
    Adopt(*added);
    return added;
}

void TkxForumCategoryList::Adopt(TkxForumCategory &category)
{
    category.Forums().SetSessionManager(m_sessionManager);
}

void TkxForumCategoryList::LoadFromArray(const kxForumCategoryArray &categories)
{
    ReplaceFrom(categories);
}

void TkxForumCategoryList::SetSessionManager(TkxSessionManager *manager)
{
    m_sessionManager = manager;
    for (auto &category : m_items)
        Adopt(*category);
}

// One answer fills two levels, categories and forums. The topic lists of the new forums start
// empty and must be loaded one by one.
void TkxForumCategoryList::Load()
{
    TkxServiceCall<CokxForumServices> call(ForumSession(m_sessionManager));
    std::unique_ptr<kxForumCategoryArray> categories;
    call->GetCategories(call.SessionId(), true, categories);
    if (categories)
        LoadFromArray(*categories);
    else
        Clear();
}

// --- The structure ---------------------------------------------------------

TkxForumStructure::TkxForumStructure() : m_categories(std::make_unique<TkxForumCategoryList>()) {}

void TkxForumStructure::SetSessionManager(TkxSessionManager *manager)
{
    m_sessionManager = manager;
    m_categories->SetSessionManager(manager);
}

// The manager must be set before the search, which raises without one. The result list is
// independent of the tree, but it keeps the plain manager pointer for later calls, so the manager
// has to outlive it.
std::unique_ptr<TkxTopicSearchResults> TkxForumStructure::SearchTopics(const QString &text) const
{
    auto results = std::make_unique<TkxTopicSearchResults>();
    results->SetSessionManager(m_sessionManager);
    results->SearchText(text);
    return results;
}

} // namespace korv
