/*
 * Answers the product, forum and scheduling calls of the test services from one sample database. A
 * remote call first has its session checked by TSampleAccounts, then runs SQL through m_content,
 * whose Select calls a lambda for each row, and hands the objects built there to the caller
 * through a unique_ptr parameter. Methods whose statements must see one state hold
 * m_content.Lock(), and changes made of several statements sit in a TSampleWrite that is committed
 * last. Appointments are stored as day offsets from an anchor day and turned into real dates when
 * read. RegisterCatalogServices creates the three services once and connects them to the server.
 */
#include "CatalogServices.h"

#include "ContentServices.h"
#include "ROServer.h"
#include "SampleAccounts.h"

#include <QMutexLocker>
#include <QStringList>

#include <map>

namespace korv::testsvc {

namespace {

// The terms of a search, trimmed, without empty ones.
QStringList Terms(const kxStringArray *terms)
{
    // A null array gives an empty list. Order and repeated terms are kept, and only the outer
    // spaces go: "  door  speaker " stays one term with its inner spaces.
    QStringList out;
    for (int i = 0; terms && i < terms->Count(); ++i) {
        if (!terms->GetItems(i).trimmed().isEmpty())
            out << terms->GetItems(i).trimmed();
    }
    return out;
}

// Each term must occur as a substring of at least one text, but different terms may be found in
// different texts. With the texts "DX-10" and "Door speaker", the terms "door" and "dx" match,
// while "door" and "amp" do not.
bool ContainsAll(const QStringList &texts, const QStringList &terms)
{
    for (const QString &term : terms) {
        bool found = false;
        for (const QString &text : texts)
            found = found || text.contains(term, Qt::CaseInsensitive);
        if (!found)
            return false;
    }
    // Without terms the loop rejects nothing, so this makes an empty search match nothing instead
    // of everything.
    return !terms.isEmpty();
}

// The column order is a contract with FillManufacturer, which reads by index from 0 to 12. The
// LEFT JOIN keeps manufacturers that have no contact row. The text ends after the join so that
// callers can append their own WHERE and ORDER BY.
constexpr char ManufacturerSelect[] =
    "SELECT m.manufacturer_id, m.name, c.website, c.address1, c.address2, c.city, c.region, c.country,"
    " c.postal_code, c.phone, c.fax, c.email, c.fit_guide"
    " FROM manufacturers m LEFT JOIN manufacturer_contacts c ON c.manufacturer_id = m.manufacturer_id";

void FillManufacturer(kxProductManufacturer &m, const TSampleRow &row)
{
    m.ManufacturerID = row.Int(0);
    m.Manufacturer = row.Text(1);
    m.Website = row.Text(2);
    m.Address1 = row.Text(3);
    m.Address2 = row.Text(4);
    m.City = row.Text(5);
    m.Region = row.Text(6);
    m.Country = row.Text(7);
    m.PostalCode = row.Text(8);
    m.Phone = row.Text(9);
    m.Fax = row.Text(10);
    m.Email = row.Text(11);
    // The parameter is the base type so that both kinds of manufacturer list can share this
    // function; the fit guide is set only when the object really is the extended type.
    if (auto *m2 = dynamic_cast<kxProductManufacturer2 *>(&m))
        m2->FitGuide = row.Bool(12);
}

} // namespace

// --- Products --------------------------------------------------------------------

void TProductService::GetProducts2(const QString &SessionId, qint32 ParentCategoryId,
                                   std::unique_ptr<kxProduct4Array> &Products)
{
    // CheckSession throws for a session that is not open, so a refused call leaves before the lock
    // and the database are touched.
    m_accounts.CheckSession(SessionId);
    QMutexLocker lock(&m_content.Lock());
    auto products = std::make_unique<kxProduct4Array>();
    // The joined SQL text is a temporary that lives until the end of this whole statement, so the
    // pointer from c_str() stays valid while Select runs. A category without products gives an
    // empty array, not a null one.
    m_content.Select((std::string(ProductSelect) + " WHERE p.category_id = ?1 ORDER BY p.part_number").c_str(),
                     {ParentCategoryId}, [&](const TSampleRow &row) {
                         auto product = std::make_unique<kxProduct4>();
                         FillProduct(m_content, *product, row);
                         products->Add(std::move(product));
                     });
    Products = std::move(products);
}

void TProductService::SearchAllProducts(const QString &SessionId, kxStringArray *Terms,
                                        std::unique_ptr<kxProduct4Array> &Products)
{
    m_accounts.CheckSession(SessionId);
    {
        // The terms are recorded just as they were sent, blank ones included, for LastSearchTerms.
        // The inner scope releases m_requestLock before the content lock is taken, so the two are
        // not held together here.
        QMutexLocker requests(&m_requestLock);
        m_lastSearchTerms.clear();
        for (int i = 0; Terms && i < Terms->Count(); ++i)
            m_lastSearchTerms << Terms->GetItems(i);
    }
    // Every word of every term, without regard to case, in the part number,
    // the description or the manufacturer's name.
    QStringList words;
    // The parameter Terms hides the function of the same name, hence the qualified call. Terms are
    // broken into words, so "door speaker" and "kit" become three words that a product must all
    // contain, in any order and spread over the three columns.
    for (const QString &term : testsvc::Terms(Terms))
        words << term.split(u' ', Qt::SkipEmptyParts);
    QMutexLocker lock(&m_content.Lock());
    auto products = std::make_unique<kxProduct4Array>();
    // Every product is read and filtered here rather than in SQL, so that the match follows
    // ContainsAll. A return inside the lambda skips only the current row.
    m_content.Select((std::string(ProductSelect) + " ORDER BY p.part_number").c_str(), {}, [&](const TSampleRow &row) {
        if (!ContainsAll({row.Text(3), row.Text(4), row.Text(5)}, words))
            return;
        auto product = std::make_unique<kxProduct4>();
        FillProduct(m_content, *product, row);
        products->Add(std::move(product));
    });
    Products = std::move(products);
}

// A missing product is reported by an exception, not by an empty result. The test after the select
// looks at Product itself, so the caller has to pass it in empty.
void TProductService::GetProduct2(const QString &SessionId, qint32 ProductId, std::unique_ptr<kxProduct10> &Product)
{
    m_accounts.CheckSession(SessionId);
    QMutexLocker lock(&m_content.Lock());
    m_content.Select((std::string(ProductSelect) + " WHERE p.product_id = ?1").c_str(), {ProductId},
                     [&](const TSampleRow &row) {
                         auto product = std::make_unique<kxProduct10>();
                         FillProduct(m_content, *product, row);
                         Product = std::move(product);
                     });
    if (!Product)
        throw Exception(QStringLiteral("Product %1 was not found").arg(ProductId));
}

bool TProductService::GetAllProductManufacturers(const QString &SessionID,
                                                 std::unique_ptr<kxProductManufacturerArray> &ManufacturerList)
{
    m_accounts.CheckSession(SessionID);
    // The refusal comes after the session check, so a bad session still faults. With false the
    // list is left as the caller passed it.
    if (m_refuseAll)
        return false;
    auto list = std::make_unique<kxProductManufacturerArray>();
    m_content.Select((std::string(ManufacturerSelect) + " ORDER BY m.name").c_str(), {}, [&](const TSampleRow &row) {
        FillManufacturer(*list->AddNew(), row);
    });
    ManufacturerList = std::move(list);
    return true;
}

void TProductService::GetVisibleProductManufacturers(const QString &SessionId,
                                                     std::unique_ptr<kxProductManufacturer2Array> &Manufacturers)
{
    m_accounts.CheckSession(SessionId);
    auto list = std::make_unique<kxProductManufacturer2Array>();
    // A manufacturer with no contact row, or with no value in the visible column, counts as
    // visible: coalesce turns the NULL into 1. Only a stored value other than 1 hides it.
    m_content.Select((std::string(ManufacturerSelect) + " WHERE coalesce(c.visible, 1) = 1 ORDER BY m.name").c_str(),
                     {}, [&](const TSampleRow &row) {
                         auto manufacturer = std::make_unique<kxProductManufacturer2>();
                         FillManufacturer(*manufacturer, row);
                         list->Add(std::move(manufacturer));
                     });
    Manufacturers = std::move(list);
}

// Manufacturers is both input and output. The sent array has to stay in place until the last item
// is read, so the answer is built in a separate array that replaces it at the end. A null array is
// answered with an empty one.
void TProductService::PopulateManufacturers(const QString &SessionId,
                                            std::unique_ptr<kxProductManufacturerArray> &Manufacturers)
{
    m_accounts.CheckSession(SessionId);
    {
        QMutexLocker requests(&m_requestLock);
        QList<qint32> ids;
        // A null entry is recorded as id 0, so positions stay in step with what was sent: the
        // items 7, null, 9 are noted as 7, 0, 9.
        for (int i = 0; Manufacturers && i < Manufacturers->Count(); ++i)
            ids << (Manufacturers->GetItems(i) ? Manufacturers->GetItems(i)->ManufacturerID : 0);
        m_populateRequests << ids;
    }
    // The sent items filled in, in their order; unknown ids come back with
    // only their id.
    auto filled = std::make_unique<kxProductManufacturerArray>();
    for (int i = 0; Manufacturers && i < Manufacturers->Count(); ++i) {
        const kxProductManufacturer *sent = Manufacturers->GetItems(i);
        kxProductManufacturer *item = filled->AddNew();
        // The id is set before the select because it is the query's parameter and also all that
        // remains when no row is found.
        item->ManufacturerID = sent ? sent->ManufacturerID : 0;
        m_content.Select((std::string(ManufacturerSelect) + " WHERE m.manufacturer_id = ?1").c_str(),
                         {item->ManufacturerID}, [&](const TSampleRow &row) { FillManufacturer(*item, row); });
    }
    Manufacturers = std::move(filled);
}

// Returns a copy made under m_requestLock, as a search on another thread may be rewriting the
// list.
QStringList TProductService::LastSearchTerms() const
{
    QMutexLocker requests(&m_requestLock);
    return m_lastSearchTerms;
}

// One inner list for each PopulateManufacturers call since the last reset, oldest first. A call
// that sent no items is there as an empty list.
QList<QList<qint32>> TProductService::PopulateRequests() const
{
    QMutexLocker requests(&m_requestLock);
    return m_populateRequests;
}

void TProductService::ResetRequests()
{
    QMutexLocker requests(&m_requestLock);
    m_lastSearchTerms.clear();
    m_populateRequests.clear();
}

// --- Forums -----------------------------------------------------------------------

namespace {

// PostAt reads these columns by position, 0 to 10, so both must change together. The inner join
// leaves out a post whose author has no row in forum_authors.
constexpr char PostSelect[] =
    "SELECT p.thread_id, p.topic_id, p.author_id, p.subject, a.name, p.body, p.create_date, p.update_date,"
    " p.show_signature, a.signature, p.ip_address FROM forum_posts p JOIN forum_authors a ON a.author_id = p.author_id";

// A post as its reader may see it: the sender's address only for its author.
std::unique_ptr<kxForumThread> PostAt(const TSampleRow &row, qint32 reader)
{
    auto post = std::make_unique<kxForumThread>();
    post->ThreadId = row.Int(0);
    post->TopicId = row.Int(1);
    post->AuthorId = row.Int(2);
    post->Subject = row.Text(3);
    post->Author = row.Text(4);
    post->Body = row.Text(5);
    post->CreateDate = ForumDateText(row.Text(6));
    post->UpdateDate = ForumDateText(row.Text(7));
    post->ShowSignature = row.Bool(8);
    post->Signature = row.Text(9);
    // The reader is a forum author id as given by AuthorOf, not a user id, so the comparison holds
    // for each user of the shop that wrote the post.
    if (post->AuthorId == reader)
        post->IPAddress = row.Text(10);
    return post;
}

// Local time, cut to the minute. Two posts can carry the same stamp, which is why GetThreads
// orders by thread_id and not by date.
QString Stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The address a post is recorded from; the host does not pass the peer's,
// so posts of the test services come from the loopback address.
constexpr char LoopbackAddress[] = "127.0.0.1";

} // namespace

// Checks the session and gives the forum author id of the shop, not of the user. All users of the
// shop therefore post under one author and can edit each other's posts in EditThread.
qint32 TForumService::AuthorOf(const QString &sessionId) const
{
    m_accounts.CheckSession(sessionId);
    return m_accounts.Company().ForumAuthorId;
}

void TForumService::GetCategories(const QString &SessionId, bool SubForums,
                                  std::unique_ptr<kxForumCategoryArray> &Categories)
{
    m_accounts.CheckSession(SessionId);
    // Held over the outer select and the nested ones, so that the categories, their forums and the
    // counts come from one state of the data.
    QMutexLocker lock(&m_content.Lock());
    auto categories = std::make_unique<kxForumCategoryArray>();
    m_content.Select("SELECT category_id, name FROM forum_categories ORDER BY sort_order", {},
                     [&](const TSampleRow &row) {
                         auto category = std::make_unique<kxForumCategory>();
                         category->CategoryId = row.Int(0);
                         category->Category = row.Text(1);
                         if (SubForums) {
                             // Topic and post counts are worked out by subqueries at each call,
                             // not read from stored totals. The nested select runs while the outer
                             // row is being handled and is skipped when the caller wants
                             // categories alone.
                             m_content.Select(
                                 "SELECT f.forum_id, f.category_id, f.name, f.description, f.locked,"
                                 " (SELECT count(*) FROM forum_topics t WHERE t.forum_id = f.forum_id),"
                                 " (SELECT count(*) FROM forum_posts p JOIN forum_topics t ON t.topic_id = p.topic_id"
                                 "  WHERE t.forum_id = f.forum_id)"
                                 " FROM forums f WHERE f.category_id = ?1 ORDER BY f.sort_order",
                                 {category->CategoryId}, [&](const TSampleRow &f) {
                                     auto forum = std::make_unique<kxForum>();
                                     forum->ForumId = f.Int(0);
                                     forum->CategoryId = f.Int(1);
                                     forum->Forum = f.Text(2);
                                     forum->Description = f.Text(3);
                                     forum->Locked = f.Bool(4);
                                     forum->NumTopics = f.Int(5);
                                     forum->NumPosts = f.Int(6);
                                     category->GetForums()->Add(std::move(forum));
                                 });
                         }
                         // This has to come last in the lambda: the move hands the category to the
                         // array and leaves the local pointer null.
                         categories->Add(std::move(category));
                     });
    Categories = std::move(categories);
}

void TForumService::GetTopics(const QString &SessionId, qint32 ForumId, std::unique_ptr<kxForumTopicArray> &Topics)
{
    // Counted before the session check, so refused calls are included in the number.
    ++m_topicRequests;
    m_accounts.CheckSession(SessionId);
    auto topics = std::make_unique<kxForumTopicArray>();
    // Sticky topics come first, and within each group the newest topic, taken as the one with the
    // highest id. An unknown forum gives an empty array.
    m_content.Select((std::string(TopicSelect) + " WHERE t.forum_id = ?1 ORDER BY t.sticky DESC, t.topic_id DESC").c_str(),
                     {ForumId}, [&](const TSampleRow &row) { topics->Add(TopicAt(row)); });
    Topics = std::move(topics);
}

// The view is counted only after AuthorOf has accepted the session. For an unknown topic the
// update changes no row and the answer is an empty array, without an exception.
void TForumService::GetThreads(const QString &SessionId, qint32 TopicId, std::unique_ptr<kxForumThreadArray> &Threads)
{
    const qint32 reader = AuthorOf(SessionId);
    // Reading a topic's posts counts as a view, as on a forum site.
    m_content.Execute("UPDATE forum_topics SET num_views = num_views + 1 WHERE topic_id = ?1", {TopicId});
    auto threads = std::make_unique<kxForumThreadArray>();
    m_content.Select((std::string(PostSelect) + " WHERE p.topic_id = ?1 ORDER BY p.thread_id").c_str(), {TopicId},
                     [&](const TSampleRow &row) { threads->Add(PostAt(row, reader)); });
    Threads = std::move(threads);
}

// Unlike SearchAllProducts, one matching term is enough here, and a term is kept whole: "door
// speaker" must occur as that phrase. No usable terms means no topics.
void TForumService::SearchForum(const QString &SessionId, kxStringArray *Terms,
                                std::unique_ptr<kxForumTopicArray> &Topics)
{
    m_accounts.CheckSession(SessionId);
    // A topic matches when a term is found, without regard to case, in its
    // subject or in one of its posts.
    const QStringList terms = testsvc::Terms(Terms);
    QMutexLocker lock(&m_content.Lock());
    auto topics = std::make_unique<kxForumTopicArray>();
    m_content.Select((std::string(TopicSelect) + " ORDER BY t.topic_id").c_str(), {}, [&](const TSampleRow &row) {
        QStringList texts{row.Text(3)};
        m_content.Select("SELECT body FROM forum_posts WHERE topic_id = ?1", {row.Int(0)},
                         [&](const TSampleRow &post) { texts << post.Text(0); });
        for (const QString &term : terms) {
            // With a single term, ContainsAll answers whether any of the texts holds it. The
            // return after the first hit leaves the lambda for this row, so a topic matching
            // several terms is added once.
            if (ContainsAll(texts, {term})) {
                topics->Add(TopicAt(row));
                return;
            }
        }
    });
    Topics = std::move(topics);
}

// Null when there is no such post. The author is passed on as the reader, so PostAt includes the
// recorded address if the post is that author's own.
std::unique_ptr<kxForumThread> TForumService::Post(qint32 threadId, qint32 author) const
{
    std::unique_ptr<kxForumThread> post;
    m_content.Select((std::string(PostSelect) + " WHERE p.thread_id = ?1").c_str(), {threadId},
                     [&](const TSampleRow &row) { post = PostAt(row, author); });
    return post;
}

// Writes a post and reads it back, so the caller gets what the database now holds, dates included.
// AddTopic and ReplyTopic both call it with the content lock held, which the lookup of the new id
// depends on.
std::unique_ptr<kxForumThread> TForumService::Store(qint32 topicId, qint32 author, const kxForumThreadChange &change)
{
    const QString now = Stamp();
    // Parameter 5 is used twice: a new post starts with equal create and update dates.
    m_content.Execute("INSERT INTO forum_posts (topic_id, author_id, subject, body, create_date, update_date,"
                      " show_signature, ip_address) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7)",
                      {topicId, author, change.Subject, change.Body, now, bool(change.ShowSignature),
                       QString::fromLatin1(LoopbackAddress)});
    qint32 id = 0;
    // The row just inserted is taken to have the highest thread_id. Another insert between the two
    // statements would make this the wrong post.
    m_content.Select("SELECT max(thread_id) FROM forum_posts", {}, [&](const TSampleRow &row) { id = row.Int(0); });
    return Post(id, author);
}

// All checks are made before the first write. A missing Change is treated as an empty one and so
// ends at the subject test.
void TForumService::AddTopic(const QString &SessionId, qint32 ForumId, kxForumThreadChange *Change,
                             std::unique_ptr<kxForumThread> &Thread)
{
    const qint32 author = AuthorOf(SessionId);
    const kxForumThreadChange none;
    const kxForumThreadChange &change = Change ? *Change : none;
    if (change.Subject.trimmed().isEmpty())
        throw Exception(QStringLiteral("A new topic needs a subject"));
    QMutexLocker lock(&m_content.Lock());
    // Starts at -1 to tell a forum that does not exist, for which the lambda never runs, from one
    // that is there and unlocked (0).
    int locked = -1;
    m_content.Select("SELECT locked FROM forums WHERE forum_id = ?1", {ForumId},
                     [&](const TSampleRow &row) { locked = row.Int(0); });
    if (locked < 0)
        throw Exception(QStringLiteral("Forum %1 was not found").arg(ForumId));
    if (locked)
        throw Exception(QStringLiteral("Forum %1 is locked").arg(ForumId));
    // The topic and its first post, or neither.
    TSampleWrite write(m_content);
    m_content.Execute("INSERT INTO forum_topics (forum_id, subject, author_id) VALUES (?1, ?2, ?3)",
                      {ForumId, change.Subject, author});
    qint32 topic = 0;
    // Finds the new topic's id the same way Store finds a post's: the highest one, read under the
    // same lock as the insert.
    m_content.Select("SELECT max(topic_id) FROM forum_topics", {}, [&](const TSampleRow &row) { topic = row.Int(0); });
    Thread = Store(topic, author, change);
    write.Commit();
}

// A reply needs no subject, and a missing Change stores an empty post. Store makes a single
// insert, so no TSampleWrite is used here.
void TForumService::ReplyTopic(const QString &SessionId, qint32 TopicId, kxForumThreadChange *Change,
                               std::unique_ptr<kxForumThread> &Thread)
{
    const qint32 author = AuthorOf(SessionId);
    const kxForumThreadChange none;
    QMutexLocker lock(&m_content.Lock());
    int locked = -1;
    // A topic is closed to replies when either it or its forum is locked. No row leaves the value
    // at -1, which means that the topic is unknown.
    m_content.Select("SELECT t.locked OR f.locked FROM forum_topics t JOIN forums f ON f.forum_id = t.forum_id"
                     " WHERE t.topic_id = ?1",
                     {TopicId}, [&](const TSampleRow &row) { locked = row.Int(0); });
    if (locked < 0)
        throw Exception(QStringLiteral("Topic %1 was not found").arg(TopicId));
    if (locked)
        throw Exception(QStringLiteral("Topic %1 is locked").arg(TopicId));
    Thread = Store(TopicId, author, Change ? *Change : none);
}

// The refusals have a fixed order: unknown post, another author's post, locked topic or forum. The
// first that applies decides the message.
void TForumService::EditThread(const QString &SessionId, qint32 ThreadId, kxForumThreadChange *Change,
                               std::unique_ptr<kxForumThread> &Thread)
{
    const qint32 author = AuthorOf(SessionId);
    const kxForumThreadChange none;
    const kxForumThreadChange &change = Change ? *Change : none;
    QMutexLocker lock(&m_content.Lock());
    qint32 owner = -1;
    int locked = 0;
    m_content.Select("SELECT p.author_id, t.locked OR f.locked FROM forum_posts p"
                     " JOIN forum_topics t ON t.topic_id = p.topic_id JOIN forums f ON f.forum_id = t.forum_id"
                     " WHERE p.thread_id = ?1",
                     {ThreadId}, [&](const TSampleRow &row) {
                         owner = row.Int(0);
                         locked = row.Int(1);
                     });
    if (owner < 0)
        throw Exception(QStringLiteral("Post %1 was not found").arg(ThreadId));
    if (owner != author)
        throw Exception(QStringLiteral("Post %1 belongs to another author").arg(ThreadId));
    if (locked)
        throw Exception(QStringLiteral("The topic of post %1 is locked").arg(ThreadId));
    // The edit replaces subject, body and the signature flag together, so fields that the change
    // leaves empty become empty in the post. Only update_date moves; create_date keeps the time of
    // posting.
    m_content.Execute("UPDATE forum_posts SET subject = ?2, body = ?3, show_signature = ?4, update_date = ?5"
                      " WHERE thread_id = ?1",
                      {ThreadId, change.Subject, change.Body, bool(change.ShowSignature), Stamp()});
    Thread = Post(ThreadId, author);
}

// --- Scheduling ------------------------------------------------------------------

namespace {

// The order is a contract: Install() reads columns 0 to 15 and FillVehicle the twelve from 16 to
// 27. The alias i is needed by conditions that refer to the appointment from a subquery, as in
// GetScheduledInstallForTransaction3.
constexpr char InstallSelect[] =
    "SELECT install_id, company_id, bays, subject, description, label_color, start_day, end_day, all_day, reminder,"
    " reminder_time, state, notes, work_order_id, customer_id, ro_number, make, model, year, body_type, trim_level,"
    " color, vin, odometer, license, vehicle_notes, right_hand_drive, stock_number FROM scheduled_installs i";

// The vehicle columns must follow one another without a gap; first is the index of make. With
// first = 16, year is read from column 18 and the stock number from column 27.
void FillVehicle(kxScheduledVehicle3 &vehicle, const TSampleRow &row, int first)
{
    vehicle.Make = row.Text(first);
    vehicle.Model = row.Text(first + 1);
    vehicle.Year = row.Int(first + 2);
    vehicle.BodyType = row.Text(first + 3);
    vehicle.TrimLevel = row.Text(first + 4);
    vehicle.Color = row.Text(first + 5);
    vehicle.VINNumber = row.Text(first + 6);
    vehicle.Odometer = row.Text(first + 7);
    vehicle.License = row.Text(first + 8);
    vehicle.Notes = row.Text(first + 9);
    vehicle.RightHandDrive = row.Bool(first + 10);
    vehicle.StockNumber = row.Text(first + 11);
}

// The lookups collect their rows in a local array that owns them and is destroyed on return, so
// what goes to the caller has to be a separate object.
std::unique_ptr<kxScheduledInstall5> CopyOf(const kxScheduledInstall5 &install)
{
    auto copy = std::make_unique<kxScheduledInstall5>();
    copy->Assign(&install);
    return copy;
}

// Fills up with empty texts so that callers can index up to count - 1 without a test.
// "Sales|Install" with a count of 4 becomes "Sales", "Install" and two empty captions. Surplus
// parts stay in the list.
QStringList Captions(const QString &joined, int count)
{
    QStringList captions = joined.split(u'|');
    while (captions.size() < count)
        captions << QString();
    return captions;
}

} // namespace

TSchedulingService::TSchedulingService(TSampleAccounts &accounts, TSampleDatabase &content)
    : m_accounts(accounts), m_content(content)
{
    m_content.Select("SELECT day FROM scheduling_anchor", {},
                     [&](const TSampleRow &row) { m_anchor = QDate::fromString(row.Text(0), Qt::ISODate); });
    // Covers both a missing row and a day that is not an ISO date: the appointments are then
    // placed around today.
    if (!m_anchor.isValid())
        m_anchor = QDate::currentDate();
    // Registers a function that keeps a pointer to this object, so the service has to live for as
    // long as the accounts may call it.
    ReportNPDSubmissions();
}

// The usual first step of a scheduling call: it throws for a session that is not open, and its
// result is the company id that limits the SQL which follows.
qint32 TSchedulingService::Company(const QString &sessionId) const
{
    m_accounts.CheckSession(sessionId);
    return m_accounts.Company().CompanyId;
}

// Copies the day under m_mutex and lets go at once, so the mutex is not held during database work.
double TSchedulingService::AnchorDay() const
{
    QMutexLocker lock(&m_mutex);
    return ToDate(m_anchor);
}

// The stored rows hold only offsets, so a new anchor moves every appointment by the same number of
// days without changing the database.
void TSchedulingService::SetAnchor(const QDate &day)
{
    QMutexLocker lock(&m_mutex);
    m_anchor = day;
}

int TSchedulingService::InstallRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_installRequests;
}

// Start and end are written and copied as a pair under the same mutex, so both belong to the same
// request.
std::pair<TDateTime, TDateTime> TSchedulingService::LastRange() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastRange;
}

// Builds one appointment from a row of InstallSelect, then fetches its installers and linked
// transactions with two more queries. The anchor is read once, so start and end are moved by the
// same day.
std::unique_ptr<kxScheduledInstall5> TSchedulingService::Install(const TSampleRow &row) const
{
    const double anchor = AnchorDay();
    auto install = std::make_unique<kxScheduledInstall5>();
    install->InstallId = row.Int(0);
    install->CompanyId = row.Int(1);
    install->Bays = row.Text(2);
    install->Subject = row.Text(3);
    install->Description = row.Text(4);
    install->LabelColor = row.Int(5);
    // Whole numbers are days and the fraction is the time of day. With an anchor of 45000, a
    // stored 2.375 becomes 45002.375, which is 09:00 two days after the anchor.
    install->StartTime = anchor + row.Real(6);
    install->EndTime = anchor + row.Real(7);
    install->AllDayEvent = row.Bool(8);
    install->Reminder = row.Bool(9);
    install->ReminderTime = row.Int(10);
    install->State = row.Int(11);
    install->Notes = row.Text(12);
    install->WorkOrderId = row.Text(13);
    install->CustomerId = row.Text(14);
    install->RONumber = row.Text(15);
    FillVehicle(*install->GetScheduledVehicle(), row, 16);
    m_content.Select("SELECT employee_id, name, phone FROM install_installers WHERE install_id = ?1 ORDER BY sort_order",
                     {install->InstallId}, [&](const TSampleRow &e) {
                         auto employee = std::make_unique<kxEmployee>();
                         employee->EmployeeId = e.Text(0);
                         employee->Name = e.Text(1);
                         employee->PhoneNumber = e.Text(2);
                         install->GetInstallers()->Add(std::move(employee));
                     });
    m_content.Select("SELECT kind, txn_id FROM install_transactions WHERE install_id = ?1 ORDER BY sort_order",
                     {install->InstallId}, [&](const TSampleRow &t) {
                         auto link = std::make_unique<kxLinkedTransaction>();
                         // The stored number is the enum's own value, and WriteInstall writes it
                         // back the same way. Renumbering the enum would change the meaning of
                         // existing rows.
                         link->TransactionType = kxTransactionType(t.Int(0));
                         link->TransactionId = t.Text(1);
                         install->GetLinkedTransactions()->Add(std::move(link));
                     });
    return install;
}

// The where text must begin with the word WHERE, as it is put straight after InstallSelect. Rows
// are added to target without clearing it, earliest start first, and callers wanting one
// appointment rely on that order. Install() runs further queries for each row, so callers hold the
// content lock.
void TSchedulingService::SelectInstalls(const char *where, std::initializer_list<QVariant> parameters,
                                        kxScheduledInstall5Array &target) const
{
    m_content.Select((std::string(InstallSelect) + ' ' + where + " ORDER BY start_day, install_id").c_str(), parameters,
                     [&](const TSampleRow &row) { target.Add(Install(row)); });
}

void TSchedulingService::GetScheduledInstalls5(const QString &SessionId, TDateTime StartDate, TDateTime EndDate,
                                               std::unique_ptr<kxScheduledInstall5Array> &ScheduledInstalls)
{
    {
        // The request is noted before the session is checked, so InstallRequests and LastRange
        // reflect refused calls as well.
        QMutexLocker lock(&m_mutex);
        ++m_installRequests;
        m_lastRange = {StartDate, EndDate};
    }
    const qint32 company = Company(SessionId);
    // The rows hold offsets, so the range is made relative before comparing. With an anchor of
    // 45000, the range 45010 to 45017 becomes 10 to 17. An appointment from 8 to 10 is included,
    // as both ends count, while one from 18 to 19 is not.
    const double anchor = AnchorDay();
    QMutexLocker lock(&m_content.Lock());
    auto installs = std::make_unique<kxScheduledInstall5Array>();
    // Every appointment that overlaps the range, so one that began before it
    // comes too.
    SelectInstalls("WHERE company_id = ?1 AND start_day <= ?3 AND end_day >= ?2",
                   {company, StartDate - anchor, EndDate - anchor}, *installs);
    ScheduledInstalls = std::move(installs);
}

// An unknown id, or one of another company, raises nothing: ScheduledInstall is left as the caller
// passed it.
void TSchedulingService::GetScheduledInstall5(const QString &SessionId, qint32 ScheduledInstallId,
                                              std::unique_ptr<kxScheduledInstall5> &ScheduledInstall)
{
    const qint32 company = Company(SessionId);
    QMutexLocker lock(&m_content.Lock());
    kxScheduledInstall5Array found;
    SelectInstalls("WHERE company_id = ?1 AND install_id = ?2", {company, ScheduledInstallId}, found);
    if (found.Count() > 0)
        ScheduledInstall = CopyOf(*found.GetItems(0));
}

// Finds an appointment by its own work order or by any transaction linked to it. If several match,
// the one with the earliest start is returned; if none does, the output is left untouched.
void TSchedulingService::GetScheduledInstallForTransaction3(const QString &SessionId, const QString &TransactionId,
                                                            std::unique_ptr<kxScheduledInstall5> &ScheduledInstall)
{
    const qint32 company = Company(SessionId);
    QMutexLocker lock(&m_content.Lock());
    kxScheduledInstall5Array found;
    SelectInstalls("WHERE company_id = ?1 AND (work_order_id = ?2 OR EXISTS (SELECT 1 FROM install_transactions t"
                   " WHERE t.install_id = i.install_id AND t.txn_id = ?2))",
                   {company, TransactionId}, found);
    if (found.Count() > 0)
        ScheduledInstall = CopyOf(*found.GetItems(0));
}

// Loads all appointments of the company and filters them here, so the results keep the order by
// start. One matching term is enough, and without usable terms nothing is found.
void TSchedulingService::SearchForScheduledInstalls5(const QString &SessionId, kxSearchInstallsBy SearchBy,
                                                     kxStringArray *SearchTerms,
                                                     std::unique_ptr<kxScheduledInstall5Array> &Results)
{
    const qint32 company = Company(SessionId);
    const QStringList terms = Terms(SearchTerms);
    QMutexLocker lock(&m_content.Lock());
    kxScheduledInstall5Array all;
    SelectInstalls("WHERE company_id = ?1", {company}, all);
    auto results = std::make_unique<kxScheduledInstall5Array>();
    for (int i = 0; i < all.Count(); ++i) {
        kxScheduledInstall5 &install = *all.GetItems(i);
        bool match = false;
        for (const QString &term : terms) {
            // The kinds differ in strictness. A work order id must be equal to the term apart from
            // case, whereas appointment texts and vehicle numbers only need to contain it: the
            // term "12" finds the vehicle number "AB123" but not the work order "123".
            switch (SearchBy) {
            case sbWorkOrderId: match = match || install.WorkOrderId.compare(term, Qt::CaseInsensitive) == 0; break;
            case sbAppointmentText:
                match = match || ContainsAll({install.Subject, install.Description, install.Notes}, {term});
                break;
            case sbVINNumber:
                match = match || install.GetScheduledVehicle()->VINNumber.contains(term, Qt::CaseInsensitive);
                break;
            }
        }
        if (match)
            results->Add(CopyOf(install));
    }
    Results = std::move(results);
}

// Overwrites every editable column of an existing row and replaces the child rows. It checks
// neither the company nor that the row exists, so callers settle both first. They also wrap the
// call in a TSampleWrite, since a failure between a delete and its inserts would lose data.
void TSchedulingService::WriteInstall(qint32 installId, kxScheduledInstall5 &install)
{
    const double anchor = AnchorDay();
    const kxScheduledVehicle3 &v = *install.GetScheduledVehicle();
    // The values are listed in the order of the numbers 1 to 27, so a new column needs its place
    // in both. Subtracting the anchor undoes what Install() adds. The record's CompanyId is not
    // written.
    m_content.Execute(
        "UPDATE scheduled_installs SET bays = ?2, subject = ?3, description = ?4, label_color = ?5, start_day = ?6,"
        " end_day = ?7, all_day = ?8, reminder = ?9, reminder_time = ?10, state = ?11, notes = ?12,"
        " work_order_id = ?13, customer_id = ?14, ro_number = ?15, make = ?16, model = ?17, year = ?18,"
        " body_type = ?19, trim_level = ?20, color = ?21, vin = ?22, odometer = ?23, license = ?24,"
        " vehicle_notes = ?25, right_hand_drive = ?26, stock_number = ?27 WHERE install_id = ?1",
        {installId, install.Bays, install.Subject, install.Description, install.LabelColor, install.StartTime - anchor,
         install.EndTime - anchor, bool(install.AllDayEvent), bool(install.Reminder), install.ReminderTime,
         install.State, install.Notes, install.WorkOrderId, install.CustomerId, install.RONumber, v.Make, v.Model,
         v.Year, v.BodyType, v.TrimLevel, v.Color, v.VINNumber, v.Odometer, v.License, v.Notes,
         bool(v.RightHandDrive), v.StockNumber});
    // Unlike the linked transactions below, the installers are always replaced: a record that
    // carries none clears them.
    m_content.Execute("DELETE FROM install_installers WHERE install_id = ?1", {installId});
    kxEmployeeArray &installers = *install.GetInstallers();
    for (int i = 0; i < installers.Count(); ++i) {
        // A null entry is skipped and its number left unused. That does no harm, because
        // sort_order serves only for ordering.
        if (const kxEmployee *e = installers.GetItems(i))
            m_content.Execute("INSERT INTO install_installers VALUES (?1, ?2, ?3, ?4, ?5)",
                              {installId, i + 1, e->EmployeeId, e->Name, e->PhoneNumber});
    }
    // The chain of linked transactions is the service's own (AddLinkedTransaction):
    // a record that carries none leaves it as it is.
    kxLinkedTransactionArray &links = *install.GetLinkedTransactions();
    if (links.Count() > 0)
        m_content.Execute("DELETE FROM install_transactions WHERE install_id = ?1", {installId});
    for (int i = 0; i < links.Count(); ++i) {
        if (const kxLinkedTransaction *t = links.GetItems(i))
            m_content.Execute("INSERT INTO install_transactions VALUES (?1, ?2, ?3, ?4)",
                              {installId, i + 1, int(t->TransactionType), t->TransactionId});
    }
}

void TSchedulingService::AddScheduledInstall4(const QString &SessionId, kxScheduledInstall5 *ScheduledInstall,
                                              qint32 &ScheduledInstallId)
{
    const qint32 company = Company(SessionId);
    // An exception here leaves ScheduledInstallId unchanged, since no row has been created yet.
    if (!ScheduledInstall)
        throw Exception(QStringLiteral("No appointment was sent"));
    QMutexLocker lock(&m_content.Lock());
    TSampleWrite write(m_content);
    // The row is first created with placeholder values just to obtain an id; WriteInstall then
    // fills it. Any InstallId in the sent record is ignored.
    m_content.Execute("INSERT INTO scheduled_installs (company_id, bays, subject, start_day, end_day)"
                      " VALUES (?1, '', '', 0, 0)",
                      {company});
    // Reading the highest id is right only while nobody else can insert, hence the content lock
    // taken above.
    m_content.Select("SELECT max(install_id) FROM scheduled_installs", {},
                     [&](const TSampleRow &row) { ScheduledInstallId = row.Int(0); });
    WriteInstall(ScheduledInstallId, *ScheduledInstall);
    write.Commit();
}

void TSchedulingService::SetScheduledInstall4(const QString &SessionId, kxScheduledInstall5 *ScheduledInstall)
{
    const qint32 company = Company(SessionId);
    if (!ScheduledInstall)
        throw Exception(QStringLiteral("No appointment was sent"));
    QMutexLocker lock(&m_content.Lock());
    bool exists = false;
    // WriteInstall updates by install_id alone, so this is the place where an appointment of
    // another company is kept from being changed.
    m_content.Select("SELECT 1 FROM scheduled_installs WHERE install_id = ?1 AND company_id = ?2",
                     {ScheduledInstall->InstallId, company}, [&](const TSampleRow &) { exists = true; });
    if (!exists)
        throw Exception(QStringLiteral("Appointment %1 was not found").arg(ScheduledInstall->InstallId));
    TSampleWrite write(m_content);
    WriteInstall(ScheduledInstall->InstallId, *ScheduledInstall);
    write.Commit();
}

// Deletes the child rows before the appointment. Their conditions look up the company in
// scheduled_installs, so once that row was gone they would match nothing and the children would
// remain. An unknown id deletes nothing and raises no error.
void TSchedulingService::DeleteScheduledInstall(const QString &SessionId, qint32 ScheduledInstallId)
{
    const qint32 company = Company(SessionId);
    QMutexLocker lock(&m_content.Lock());
    TSampleWrite write(m_content);
    m_content.Execute("DELETE FROM install_installers WHERE install_id IN"
                      " (SELECT install_id FROM scheduled_installs WHERE install_id = ?1 AND company_id = ?2)",
                      {ScheduledInstallId, company});
    m_content.Execute("DELETE FROM install_transactions WHERE install_id IN"
                      " (SELECT install_id FROM scheduled_installs WHERE install_id = ?1 AND company_id = ?2)",
                      {ScheduledInstallId, company});
    m_content.Execute("DELETE FROM scheduled_installs WHERE install_id = ?1 AND company_id = ?2",
                      {ScheduledInstallId, company});
    write.Commit();
}

// Has its own ORDER BY, latest first, because SelectInstalls sorts the other way round. Two
// appointments with the same start are decided by the higher id. A customer without appointments
// leaves ScheduledVehicle as it was.
void TSchedulingService::GetCustomerVehicle3(const QString &SessionId, const QString &CustomerId,
                                             std::unique_ptr<kxScheduledVehicle3> &ScheduledVehicle)
{
    const qint32 company = Company(SessionId);
    // The vehicle of the customer's latest appointment.
    m_content.Select((std::string(InstallSelect) +
                      " WHERE company_id = ?1 AND customer_id = ?2 ORDER BY start_day DESC, install_id DESC LIMIT 1")
                         .c_str(),
                     {company, CustomerId}, [&](const TSampleRow &row) {
                         ScheduledVehicle = std::make_unique<kxScheduledVehicle3>();
                         // Selected with the full InstallSelect so that the vehicle starts at
                         // column 16, just as in Install().
                         FillVehicle(*ScheduledVehicle, row, 16);
                     });
}

void TSchedulingService::GetInstallBays(const QString &SessionId, std::unique_ptr<kxInstallBayArray> &InstallBays)
{
    const qint32 company = Company(SessionId);
    auto bays = std::make_unique<kxInstallBayArray>();
    m_content.Select("SELECT bay_id, caption, image_index FROM install_bays WHERE company_id = ?1 ORDER BY bay_id",
                     {company}, [&](const TSampleRow &row) {
                         auto bay = std::make_unique<kxInstallBay>();
                         bay->BayId = row.Int(0);
                         bay->Caption = row.Text(1);
                         bay->ImageIndex = row.Int(2);
                         bays->Add(std::move(bay));
                     });
    InstallBays = std::move(bays);
}

// The sent list replaces the whole set of bays, so a null or empty array removes them all. The
// delete and the inserts share one TSampleWrite, so a failure halfway does not leave the company
// with part of its bays.
void TSchedulingService::SetInstallBays(const QString &SessionId, kxInstallBayArray *InstallBays)
{
    const qint32 company = Company(SessionId);
    QMutexLocker lock(&m_content.Lock());
    TSampleWrite write(m_content);
    m_content.Execute("DELETE FROM install_bays WHERE company_id = ?1", {company});
    for (int i = 0; InstallBays && i < InstallBays->Count(); ++i) {
        if (const kxInstallBay *bay = InstallBays->GetItems(i))
            m_content.Execute("INSERT OR REPLACE INTO install_bays VALUES (?1, ?2, ?3, ?4)",
                              {company, bay->BayId, bay->Caption, bay->ImageIndex});
    }
    write.Commit();
}

void TSchedulingService::GetBayInstallers(const QString &SessionId,
                                          std::unique_ptr<kxBayInstallersArray> &BayInstallers)
{
    const qint32 company = Company(SessionId);
    QMutexLocker lock(&m_content.Lock());
    auto list = std::make_unique<kxBayInstallersArray>();
    // Maps a bay id to its group. The groups are owned by list; the map holds plain pointers for
    // the time of the query.
    std::map<qint32, kxBayInstallers *> byBay;
    m_content.Select("SELECT bay_id, employee_id, name, phone FROM bay_installers WHERE company_id = ?1"
                     " ORDER BY bay_id, sort_order",
                     {company}, [&](const TSampleRow &row) {
                         // A reference into the map: a bay seen for the first time comes up as
                         // null, and the assignment below stores its new group. Rows for bays 1, 1
                         // and 3 give two groups, with two installers and one. A bay without
                         // installers does not appear.
                         kxBayInstallers *&bay = byBay[row.Int(0)];
                         if (!bay) {
                             bay = list->AddNew();
                             bay->Bay = row.Int(0);
                         }
                         auto employee = std::make_unique<kxEmployee>();
                         employee->EmployeeId = row.Text(1);
                         employee->Name = row.Text(2);
                         employee->PhoneNumber = row.Text(3);
                         bay->GetInstallers()->Add(std::move(employee));
                     });
    BayInstallers = std::move(list);
}

// Replaces the installers of all bays of the company, not only of those sent. A bay sent with an
// empty list writes no row, so GetBayInstallers does not return it afterwards.
void TSchedulingService::SetBayInstallers(const QString &SessionId, kxBayInstallersArray *BayInstallers)
{
    const qint32 company = Company(SessionId);
    QMutexLocker lock(&m_content.Lock());
    TSampleWrite write(m_content);
    m_content.Execute("DELETE FROM bay_installers WHERE company_id = ?1", {company});
    for (int i = 0; BayInstallers && i < BayInstallers->Count(); ++i) {
        kxBayInstallers *bay = BayInstallers->GetItems(i);
        for (int k = 0; bay && k < bay->GetInstallers()->Count(); ++k) {
            if (const kxEmployee *e = bay->GetInstallers()->GetItems(k))
                m_content.Execute("INSERT OR REPLACE INTO bay_installers VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                  {company, bay->Bay, k + 1, e->EmployeeId, e->Name, e->PhoneNumber});
        }
    }
    write.Commit();
}

// A company without a stored row gets a kxSchedulingOptions3 as constructed, not a null one.
// InstallBays is filled only on request and otherwise left alone.
void TSchedulingService::GetSchedulingOptions3(const QString &SessionId, bool GetBays,
                                               std::unique_ptr<kxSchedulingOptions3> &Options,
                                               std::unique_ptr<kxInstallBayArray> &InstallBays)
{
    const qint32 company = Company(SessionId);
    auto options = std::make_unique<kxSchedulingOptions3>();
    m_content.Select("SELECT start_of_week, work_day_start, work_day_end, work_days, invoice_paid, labels, show_time_as"
                     " FROM scheduling_options WHERE company_id = ?1",
                     {company}, [&](const TSampleRow &row) {
                         options->StartOfWeek = kxStartOfWeek(row.Int(0));
                         options->WorkDayStart = row.Real(1);
                         options->WorkDayEnd = row.Real(2);
                         const QString days = row.Text(3);
                         kxWorkDays &w = *options->GetWorkDays();
                         bool *flags[] = {&w.Sunday, &w.Monday, &w.Tuesday, &w.Wednesday, &w.Thursday, &w.Friday,
                                          &w.Saturday};
                         // One character for each day, Sunday first: "0111110" means Monday to
                         // Friday. Days beyond the end of a shorter text count as free.
                         for (int d = 0; d < 7; ++d)
                             *flags[d] = d < days.size() && days[d] == u'1';
                         options->InvoicePaidWorkOrders = row.Bool(4);
                         // Captions pads to exactly the number of fields filled below, 7 labels
                         // here and 4 states further on, so the indexing cannot run past the list.
                         const QStringList labels = Captions(row.Text(5), 7);
                         kxInstallLabels &l = *options->GetInstallLabels();
                         QString *labelFields[] = {&l.Caption1, &l.Caption2, &l.Caption3, &l.Caption4,
                                                   &l.Caption5, &l.Caption6, &l.Caption7};
                         for (int k = 0; k < 7; ++k)
                             *labelFields[k] = labels[k];
                         const QStringList states = Captions(row.Text(6), 4);
                         kxShowTimeAs &s = *options->GetShowTimeAs();
                         QString *stateFields[] = {&s.Caption1, &s.Caption2, &s.Caption3, &s.Caption4};
                         for (int k = 0; k < 4; ++k)
                             *stateFields[k] = states[k];
                     });
    Options = std::move(options);
    if (GetBays)
        GetInstallBays(SessionId, InstallBays);
}

// Writes the row in the form that GetSchedulingOptions3 reads: the days as seven digits and the
// captions joined by "|". The order of days and captions must stay the same in both methods.
void TSchedulingService::SetSchedulingOptions3(const QString &SessionId, kxSchedulingOptions3 *Options)
{
    const qint32 company = Company(SessionId);
    if (!Options)
        throw Exception(QStringLiteral("No options were sent"));
    const kxWorkDays &w = *Options->GetWorkDays();
    QString days;
    for (bool day : {w.Sunday, w.Monday, w.Tuesday, w.Wednesday, w.Thursday, w.Friday, w.Saturday})
        days += day ? u'1' : u'0';
    const kxInstallLabels &l = *Options->GetInstallLabels();
    const kxShowTimeAs &s = *Options->GetShowTimeAs();
    m_content.Execute(
        "INSERT OR REPLACE INTO scheduling_options VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {company, int(Options->StartOfWeek), Options->WorkDayStart, Options->WorkDayEnd, days,
         bool(Options->InvoicePaidWorkOrders),
         QStringList{l.Caption1, l.Caption2, l.Caption3, l.Caption4, l.Caption5, l.Caption6, l.Caption7}.join(u'|'),
         QStringList{s.Caption1, s.Caption2, s.Caption3, s.Caption4}.join(u'|')});
}

void TSchedulingService::AddLinkedTransaction(const QString &SessionId, kxLinkedTransaction *Transaction,
                                              kxLinkedTransaction *LinkedTransaction)
{
    // Only the id of LinkedTransaction is used to find appointments; its type plays no part.
    const qint32 company = Company(SessionId);
    if (!Transaction || !LinkedTransaction)
        throw Exception(QStringLiteral("Both transactions are needed"));
    // The new transaction joins the links of every appointment that holds
    // the one it was made from: as its work order or among its links.
    QMutexLocker lock(&m_content.Lock());
    // Parameter 2 is the known transaction, parameter 4 the new one. Say an appointment has work
    // order W1 and no links. Adding T5 made from W1 stores T5 as number 1; adding P9 made from T5
    // then finds the appointment through that link and stores P9 as number 2. The last condition
    // makes a repeated call add nothing, and where no appointment matches, nothing is inserted.
    m_content.Execute("INSERT INTO install_transactions (install_id, sort_order, kind, txn_id)"
                      " SELECT i.install_id, (SELECT coalesce(max(sort_order), 0) + 1 FROM install_transactions x"
                      "   WHERE x.install_id = i.install_id), ?3, ?4"
                      " FROM scheduled_installs i WHERE i.company_id = ?1 AND (i.work_order_id = ?2 OR EXISTS ("
                      "   SELECT 1 FROM install_transactions t WHERE t.install_id = i.install_id AND t.txn_id = ?2))"
                      " AND NOT EXISTS (SELECT 1 FROM install_transactions t WHERE t.install_id = i.install_id"
                      "   AND t.txn_id = ?4)",
                      {company, LinkedTransaction->TransactionId, int(Transaction->TransactionType),
                       Transaction->TransactionId});
}

void TSchedulingService::GetUpcQBProduct(const QString &SessionId, const QString &UPC, QString &ProductId)
{
    const qint32 company = Company(SessionId);
    // Cleared first, so an unknown code is answered with an empty id and not with whatever the
    // caller's text held.
    ProductId.clear();
    m_content.Select("SELECT product_id FROM qb_product_upcs WHERE company_id = ?1 AND upc = ?2", {company, UPC},
                     [&](const TSampleRow &row) { ProductId = row.Text(0); });
}

// Adds to the stored codes or replaces single ones; unlike SetInstallBays it deletes nothing
// first, so entries that are not sent remain. The items are committed together.
void TSchedulingService::SetQBProductUpcs(const QString &SessionId, kxQBProductUpcArray *ProductUpcs)
{
    const qint32 company = Company(SessionId);
    QMutexLocker lock(&m_content.Lock());
    TSampleWrite write(m_content);
    for (int i = 0; ProductUpcs && i < ProductUpcs->Count(); ++i) {
        if (const kxQBProductUpc *item = ProductUpcs->GetItems(i))
            m_content.Execute("INSERT OR REPLACE INTO qb_product_upcs VALUES (?1, ?2, ?3)",
                              {company, item->ProductId, item->UPC});
    }
    write.Commit();
}

// Gives each text id a number that stays the same from call to call. The answers follow the order
// of the ids sent, and a repeated id gets its number again.
void TSchedulingService::MapIdsToNumbers(const QString &SessionId, kxStringArray *Ids,
                                         std::unique_ptr<kxIntegerArray> &Numbers)
{
    const qint32 company = Company(SessionId);
    QMutexLocker lock(&m_content.Lock());
    TSampleWrite write(m_content);
    auto numbers = std::make_unique<kxIntegerArray>();
    for (int i = 0; Ids && i < Ids->Count(); ++i) {
        // The insert is ignored for an id that already has a row, so its number survives, and the
        // select then works for old and new ids alike. If A has 4 and the new B receives 5, the
        // ids A, B, A give 4, 5, 4.
        m_content.Execute("INSERT OR IGNORE INTO qb_id_numbers (company_id, qb_id) VALUES (?1, ?2)",
                          {company, Ids->GetItems(i)});
        m_content.Select("SELECT number FROM qb_id_numbers WHERE company_id = ?1 AND qb_id = ?2",
                         {company, Ids->GetItems(i)}, [&](const TSampleRow &row) { numbers->Add(row.Int(0)); });
    }
    write.Commit();
    Numbers = std::move(numbers);
}

void TSchedulingService::AddNPDSubmission(const QString &SessionId)
{
    const qint32 company = Company(SessionId);
    // Stored as ISO text, the format that ReportNPDSubmissions parses. Such texts sort by time, so
    // MAX on the column finds the latest.
    m_content.Execute("INSERT INTO npd_submissions VALUES (?1, ?2)",
                      {company, QDateTime::currentDateTime().toString(Qt::ISODate)});
}

void TSchedulingService::ReportNPDSubmissions()
{
    // TSampleAccounts::Company() calls this function without holding its own mutex, on whichever
    // thread asked. It captures this object, which therefore has to outlive its use by the
    // accounts.
    m_accounts.SetLastNPDSubmissionSource([this](qint32 company) {
        TDateTime last = 0;
        m_content.Select("SELECT MAX(submitted) FROM npd_submissions WHERE company_id = ?1", {company},
                         [&](const TSampleRow &row) {
                             // MAX without GROUP BY gives one row even when there are no
                             // submissions. The value is then NULL, and skipping the empty text
                             // leaves last at 0, which Company() takes as no answer.
                             if (!row.Text(0).isEmpty())
                                 last = ToDateTime(QDateTime::fromString(row.Text(0), Qt::ISODate));
                         });
        return last;
    });
}

// --- The services of the process -----------------------------------------------

TCatalogServices::TCatalogServices(TSampleAccounts &accounts, TSampleDatabase &content)
    : m_products(accounts, content), m_forums(accounts, content), m_scheduling(accounts, content)
{
}

TCatalogServices &RegisterCatalogServices(TROServer &server, TSampleAccounts &accounts, TContentServices &content)
{
    // Static, so the services last to the end of the process and the invokers registered below do
    // not outlive them. They are built on the first call only: a later call keeps the accounts and
    // content of the first, which must live as long.
    static TCatalogServices services(accounts, content.Content());
    kxProducts_Intf_Initialize();
    kxForums_Intf_Initialize();
    kxScheduling_Intf_Initialize();
    server.RegisterService(std::make_unique<TkxProductServices_Invoker>(services.Products()));
    server.RegisterService(std::make_unique<TkxForumServices_Invoker>(services.Forums()));
    server.RegisterService(std::make_unique<TkxSchedulingServices_Invoker>(services.Scheduling()));
    return services;
}

} // namespace korv::testsvc
