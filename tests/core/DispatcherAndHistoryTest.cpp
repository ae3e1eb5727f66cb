#include "Exception.h"
#include "kxMessageDispatcher.h"
#include "qelHistory.h"
#include "QStringPrinter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

// A receiver that records what reached it under its name.
struct Recorder {
    QStringList calls;

    std::unique_ptr<TkxMessageReceiver> Make(const QString &name)
    {
        auto receiver = std::make_unique<TkxMessageReceiver>();
        receiver->OnMessage = [this, name](int code, const std::any &, TkxMessageReceiver *) {
            calls << QStringLiteral("%1:%2").arg(name).arg(code);
        };
        return receiver;
    }
};

QStringList Captions(const TqelHistory &history)
{
    QStringList captions;
    for (int i = 0; i < history.Count(); ++i)
        captions << history.Items(i)->Caption;
    return captions;
}

} // namespace

TEST(MessageDispatcher, ReachesEveryReceiverButTheSenderInOrder)
{
    Recorder log;
    TkxMessageDispatcher dispatcher;
    auto a = log.Make(QStringLiteral("a"));
    auto b = log.Make(QStringLiteral("b"));
    auto c = log.Make(QStringLiteral("c"));
    dispatcher.AddReceiver(a.get());
    dispatcher.AddReceiver(b.get());
    dispatcher.AddReceiver(b.get()); // registering twice still calls once
    dispatcher.AddReceiver(c.get());

    int vehicle = 42;
    int *seen = nullptr;
    TkxMessageReceiver *seenSender = nullptr;
    c->OnMessage = [&](int code, const std::any &object, TkxMessageReceiver *sender) {
        seen = MessageObject<int>(code, object);
        seenSender = sender;
        log.calls << QStringLiteral("c");
    };

    dispatcher.Dispatch(10, &vehicle, b.get());
    EXPECT_EQ(log.calls, (QStringList{"a:10", "c"}));
    EXPECT_EQ(seen, &vehicle);
    EXPECT_EQ(seenSender, b.get());

    log.calls.clear();
    dispatcher.Dispatch(1027, nullptr, nullptr);
    EXPECT_EQ(log.calls, (QStringList{"a:1027", "b:1027", "c"}));

    // An unregistered sender reaches every receiver too.
    TkxMessageReceiver outsider;
    log.calls.clear();
    dispatcher.Dispatch(11, nullptr, &outsider);
    EXPECT_EQ(log.calls.size(), 3);

    // A receiver without a handler is passed over quietly.
    b->OnMessage = nullptr;
    log.calls.clear();
    dispatcher.Dispatch(12, nullptr, nullptr);
    EXPECT_EQ(log.calls, (QStringList{"a:12", "c"}));
}

// The object keeps the type its sender gave it: a receiver that expects
// another type gets an error instead of the object's bytes read wrongly.
TEST(MessageDispatcher, AnObjectOfAnotherTypeIsRefused)
{
    struct Sent {
        int First = 1;
    };
    struct Expected {
        int Second = 2;
    };
    TkxMessageDispatcher dispatcher;
    TkxMessageReceiver receiver;
    const Expected *taken = nullptr;
    receiver.OnMessage = [&](int code, const std::any &object, TkxMessageReceiver *) {
        taken = MessageObject<const Expected>(code, object);
    };
    dispatcher.AddReceiver(&receiver);

    Sent wrong;
    EXPECT_THROW(dispatcher.Dispatch(14, &wrong, nullptr), EMessageObjectError);
    EXPECT_EQ(taken, nullptr);
    // A const receiver takes the sender's pointer, const or not; none is none.
    Expected right;
    dispatcher.Dispatch(14, &right, nullptr);
    EXPECT_EQ(taken, &right);
    dispatcher.Dispatch(14, static_cast<const Expected *>(&right), nullptr);
    EXPECT_EQ(taken, &right);
    dispatcher.Dispatch(14, nullptr, nullptr);
    EXPECT_EQ(taken, nullptr);
    dispatcher.Dispatch(14, std::any(), nullptr);
    EXPECT_EQ(taken, nullptr);
    // A receiver asking for a writable object refuses a const one.
    Expected *writable = nullptr;
    receiver.OnMessage = [&](int code, const std::any &object, TkxMessageReceiver *) {
        writable = MessageObject<Expected>(code, object);
    };
    EXPECT_THROW(dispatcher.Dispatch(14, static_cast<const Expected *>(&right), nullptr), EMessageObjectError);
}

TEST(MessageDispatcher, FreedReceiverUnregistersItself)
{
    Recorder log;
    TkxMessageDispatcher dispatcher;
    auto a = log.Make(QStringLiteral("a"));
    auto b = log.Make(QStringLiteral("b"));
    dispatcher.AddReceiver(a.get());
    dispatcher.AddReceiver(b.get());
    a.reset();
    EXPECT_EQ(dispatcher.Receivers().size(), 1u);
    dispatcher.Dispatch(10, nullptr, nullptr);
    EXPECT_EQ(log.calls, (QStringList{"b:10"}));
}

TEST(MessageDispatcher, ReceiversFreedOrRemovedDuringADispatch)
{
    Recorder log;
    TkxMessageDispatcher dispatcher;
    auto a = log.Make(QStringLiteral("a"));
    auto b = log.Make(QStringLiteral("b"));
    auto c = log.Make(QStringLiteral("c"));
    auto d = log.Make(QStringLiteral("d"));
    auto e = log.Make(QStringLiteral("e"));
    for (auto *r : {a.get(), b.get(), c.get(), d.get(), e.get()})
        dispatcher.AddReceiver(r);

    // b frees c (a later receiver), then unregisters itself; d unregisters a
    // (an earlier one) and adds a newcomer, which waits for the next dispatch.
    auto newcomer = log.Make(QStringLiteral("new"));
    b->OnMessage = [&](int code, const std::any &, TkxMessageReceiver *) {
        log.calls << QStringLiteral("b:%1").arg(code);
        c.reset();
        dispatcher.RemoveReceiver(b.get());
    };
    d->OnMessage = [&](int code, const std::any &, TkxMessageReceiver *) {
        log.calls << QStringLiteral("d:%1").arg(code);
        dispatcher.RemoveReceiver(a.get());
        dispatcher.AddReceiver(newcomer.get());
    };
    dispatcher.Dispatch(10, nullptr, nullptr);
    EXPECT_EQ(log.calls, (QStringList{"a:10", "b:10", "d:10", "e:10"}));

    log.calls.clear();
    dispatcher.Dispatch(11, nullptr, nullptr);
    EXPECT_EQ(log.calls, (QStringList{"d:11", "e:11", "new:11"}));

    // A receiver removed from a dispatcher may outlive it.
    auto dispatcher2 = std::make_unique<TkxMessageDispatcher>();
    dispatcher2->AddReceiver(e.get());
    dispatcher2->RemoveReceiver(e.get());
    dispatcher2.reset();
    e.reset();
}

TEST(MessageDispatcher, HandlerFreesTheDispatcher)
{
    Recorder log;
    auto dispatcher = std::make_unique<TkxMessageDispatcher>();
    auto a = log.Make(QStringLiteral("a"));
    auto b = log.Make(QStringLiteral("b"));
    dispatcher->AddReceiver(a.get());
    dispatcher->AddReceiver(b.get());
    a->OnMessage = [&](int, const std::any &, TkxMessageReceiver *) { dispatcher.reset(); };
    TkxMessageDispatcher *raw = dispatcher.get();
    raw->Dispatch(10, nullptr, nullptr);
    EXPECT_TRUE(log.calls.isEmpty());
    // Receivers outlive the freed dispatcher without touching it.
    a.reset();
    b.reset();
}

TEST(History, BackForwardThenAdd)
{
    TqelHistory history;
    EXPECT_EQ(history.GoBack(), -1);
    EXPECT_EQ(history.GoForward(), -1);
    EXPECT_FALSE(history.CanGoBack());

    for (const char *caption : {"A", "B", "C"}) {
        THistoryItem *item = history.Add();
        item->Caption = QString::fromLatin1(caption);
        item->Data = caption[0];
    }
    EXPECT_EQ(history.ItemIndex(), 2);
    EXPECT_TRUE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(history.GoForward(), 2);
    EXPECT_EQ(history.GoBack(), 1);
    EXPECT_EQ(history.GoBack(), 0);
    EXPECT_EQ(history.GoBack(), 0); // stays on the first entry
    EXPECT_TRUE(history.CanGoForward());
    EXPECT_EQ(history.Items(history.ItemIndex())->Data, 'A');

    history.Add()->Caption = QStringLiteral("D");
    EXPECT_EQ(Captions(history), (QStringList{"A", "D"}));
    EXPECT_EQ(history.ItemIndex(), 1);
    EXPECT_FALSE(history.CanGoForward());

    // The Go To menu jumps to a listed position; adding then drops the rest.
    history.Add()->Caption = QStringLiteral("E");
    history.SetItemIndex(0);
    history.Add()->Caption = QStringLiteral("F");
    EXPECT_EQ(Captions(history), (QStringList{"A", "F"}));
    EXPECT_THROW(history.Items(2), Exception);
}
