/*
 * Pins down the rules of Hook, a named list of callbacks that Raise calls in subscription order. A
 * callback is identified by its target and method, by a key pointer, or not at all, and
 * Unsubscribe works through that identity. A target that derives from eng::Lifetime drops out of
 * the list when its life ends, and a handler that throws ends the raise and is logged under the
 * hook's name. The listeners here append to a vector owned by the test, and its exact contents
 * show who was called and in what order.
 */
#include "sdk/Hook.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "sdk_test.h"

namespace {

using KiteflySdk::Hook;
using KiteflySdk::HookKind;

using HookTest = sdk_test::SdkTest;

// A plain listener (no lifetime) that records what it heard under its own name.
struct Listener {
    std::string name;
    // Not owned, and used without a check, so it must be set before a raise reaches this listener.
    std::vector<std::string>* heard = nullptr;

    void On(int value) { heard->push_back(name + ":" + std::to_string(value)); }
    // Has the same signature as On, so only the method itself can tell the two subscriptions
    // apart.
    void Other(int value) { heard->push_back(name + " other:" + std::to_string(value)); }
};

// A scene-component stand-in: it carries a life token like every engine object does.
struct LivingListener : eng::Lifetime {
    std::vector<std::string>* heard = nullptr;
    std::string name;

    void On(int value) { heard->push_back(name + ":" + std::to_string(value)); }
    void End() { EndLifetime(); }  // destroyed, memory reclaimed later in the frame
};

// Adds nothing; it exists so that the type of the target differs from the class that declares the
// method.
struct DerivedListener : LivingListener {};

TEST_F(HookTest, RaisesEveryCallbackInSubscriptionOrderWithTheArguments) {
    std::vector<std::string> heard;
    Listener a{"a", &heard};
    Listener b{"b", &heard};
    Hook<int> hook{"Test.Order"};

    // "b" goes first on purpose, so that the expected order can only come from the order of
    // subscription.
    hook.Subscribe(&b, &Listener::On);
    hook.Subscribe([&](int v) { heard.push_back("lambda:" + std::to_string(v)); });
    hook.Subscribe(&a, &Listener::On);
    hook.Raise(7);

    EXPECT_EQ(heard, (std::vector<std::string>{"b:7", "lambda:7", "a:7"}));
    EXPECT_EQ(hook.size(), 3u);
    EXPECT_FALSE(hook.Empty());
}

TEST_F(HookTest, HandlersReceiveTheirOwnCopyOfEachArgument) {
    std::vector<std::string> heard;
    Hook<std::string> hook{"Test.Copies"};
    // This handler overwrites its parameter. If the handlers shared one string, the second would
    // hear "spoiled".
    hook.Subscribe([&](std::string text) {
        heard.push_back(text);
        text = "spoiled";
    });
    hook.Subscribe([&](std::string text) { heard.push_back(std::move(text)); });

    hook.Raise("level 1");

    EXPECT_EQ(heard, (std::vector<std::string>{"level 1", "level 1"}));
}

// The list is a, b, a. Removing the last "a" leaves a, b, while removing the first would leave b,
// a and removing both would leave b alone.
TEST_F(HookTest, UnsubscribeRemovesOnlyTheMostRecentEqualCallback) {
    std::vector<std::string> heard;
    Listener a{"a", &heard};
    Listener b{"b", &heard};
    Hook<int> hook{"Test.Unsubscribe"};
    hook.Subscribe(&a, &Listener::On);
    hook.Subscribe(&b, &Listener::On);
    hook.Subscribe(&a, &Listener::On);

    hook.Unsubscribe(&a, &Listener::On);
    hook.Raise(1);
    // Had the first "a" been removed, "b" would come first.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1", "b:1"}));

    heard.clear();
    hook.Unsubscribe(&a, &Listener::Other);  // same target, other method: no match
    hook.Unsubscribe(&b, &Listener::On);
    hook.Unsubscribe(&b, &Listener::On);  // nothing left to remove
    hook.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:2"}));
}

TEST_F(HookTest, KeyedCallbacksUnsubscribeByKeyAndUnkeyedOnesNever) {
    std::vector<std::string> heard;
    // Only the addresses of these variables serve as keys; their values play no part.
    int firstKey = 0;
    int secondKey = 0;
    Hook<int> hook{"Test.Keys"};
    hook.Subscribe([&](int) { heard.push_back("first"); }, &firstKey);
    hook.Subscribe([&](int) { heard.push_back("unkeyed"); });
    hook.Subscribe([&](int) { heard.push_back("second"); }, &secondKey);
    hook.Subscribe([&](int) { heard.push_back("first again"); }, &firstKey);

    // Two callbacks share this key, and one call removes just the later, "first again". The null
    // key that follows must not match the callback subscribed without a key.
    hook.Unsubscribe(&firstKey);
    hook.Unsubscribe(nullptr);
    hook.Raise(0);

    EXPECT_EQ(heard, (std::vector<std::string>{"first", "unkeyed", "second"}));
}

// The same address serves once as the target of a method and once as a key. Unsubscribing by key
// must leave the method in place even though the pointers are equal.
TEST_F(HookTest, MemberAndKeyIdentitiesNeverMatchEachOther) {
    std::vector<std::string> heard;
    Listener a{"a", &heard};
    Hook<int> hook{"Test.Identity"};
    hook.Subscribe(&a, &Listener::On);
    hook.Subscribe([&](int) { heard.push_back("keyed by a"); }, &a);

    hook.Unsubscribe(&a);  // the keyed lambda, not the method
    hook.Raise(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:3"}));
}

TEST_F(HookTest, SingleHandlerHookKeepsOnlyTheLatestSubscription) {
    std::vector<std::string> heard;
    Listener a{"a", &heard};
    Hook<int> hook{"Test.Single", HookKind::Single};
    hook.Subscribe(&a, &Listener::On);
    hook.Subscribe([&](int v) { heard.push_back("second:" + std::to_string(v)); });

    hook.Raise(4);

    EXPECT_EQ(heard, (std::vector<std::string>{"second:4"}));
    // The earlier handler is replaced, not merely skipped when the hook is raised.
    EXPECT_EQ(hook.size(), 1u);
}

// In the first raise the running handler removes itself and "later" and adds "added". That raise
// still calls "later" and does not call "added"; the second raise sees the changed list and calls
// "added" alone.
TEST_F(HookTest, RaiseRunsOverTheListAsItWasWhenTheRaiseBegan) {
    std::vector<std::string> heard;
    int selfKey = 0;
    int laterKey = 0;
    int addedKey = 0;
    Hook<int> hook{"Test.Snapshot"};
    hook.Subscribe(
        [&](int) {
            heard.push_back("self");
            // The handler removes itself while it runs, and the lines after this one still use its
            // captures, so the hook has to keep the callable alive until it returns.
            hook.Unsubscribe(&selfKey);
            hook.Unsubscribe(&laterKey);
            hook.Subscribe([&](int) { heard.push_back("added"); }, &addedKey);
        },
        &selfKey);
    hook.Subscribe([&](int) { heard.push_back("later"); }, &laterKey);

    hook.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "later"}));

    heard.clear();
    hook.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"added"}));
}

TEST_F(HookTest, ThrowingHandlerEndsTheRaiseIsLoggedAndGoesNoFurther) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* logged;
    };
    // An exception derived from std::exception is logged with its own text. Anything else that is
    // thrown, such as an int, has no text to read and is logged as unknown.
    const std::vector<Case> cases = {
        {"standard exception", [] { throw std::runtime_error("vendor refused"); },
         "vendor refused"},
        {"anything else", [] { throw 42; }, "unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, an entry left by the previous case could satisfy the check of this one.
        eng::Log::Clear();
        std::vector<std::string> heard;
        Hook<> hook{"KFTest.Failing"};
        hook.Subscribe([&] { heard.push_back("before"); });
        hook.Subscribe([&] { c.fail(); });
        hook.Subscribe([&] { heard.push_back("after"); });

        EXPECT_NO_THROW(hook.Raise());
        EXPECT_EQ(heard, (std::vector<std::string>{"before"}));
        EXPECT_TRUE(ErrorMentions({"KFTest.Failing", c.logged}));

        // The failing handler stays subscribed; the next raise starts from the beginning.
        heard.clear();
        EXPECT_NO_THROW(hook.Raise());
        EXPECT_EQ(heard, (std::vector<std::string>{"before"}));
    }
}

TEST_F(HookTest, HandlerOfADestroyedTargetIsSkippedAndDropped) {
    std::vector<std::string> heard;
    auto gone = std::make_unique<LivingListener>();
    gone->heard = &heard;
    gone->name = "gone";
    LivingListener kept;
    kept.heard = &heard;
    kept.name = "kept";
    Hook<int> hook{"Test.Lifetime"};
    hook.Subscribe(gone.get(), &LivingListener::On);
    hook.Subscribe(&kept, &LivingListener::On);

    gone.reset();  // a scene reload destroys the component; the hook lives on
    // Checked before the raise, so the count must already leave out a dead target without waiting
    // for a raise to clear it away.
    EXPECT_EQ(hook.size(), 1u);
    hook.Raise(5);

    EXPECT_EQ(heard, (std::vector<std::string>{"kept:5"}));
}

TEST_F(HookTest, HookWhoseOnlyTargetIsGoneIsEmpty) {
    // Its heard pointer stays null, so the test also relies on the method not being called after
    // the reset.
    auto gone = std::make_unique<LivingListener>();
    Hook<int> hook{"Test.OnlyDead"};
    hook.Subscribe(gone.get(), &LivingListener::On);
    EXPECT_FALSE(hook.Empty());

    gone.reset();
    EXPECT_TRUE(hook.Empty());
    EXPECT_NO_THROW(hook.Raise(1));
}

// Both targets are alive when the raise begins, so checking them once at the start is not enough:
// the life token has to be looked at again just before each call. The victim's memory stays valid
// here, which means a wrong call would show up as an entry in the vector.
TEST_F(HookTest, TargetEndedByAnEarlierHandlerInTheSameRaiseIsNotCalled) {
    std::vector<std::string> heard;
    LivingListener victim;
    victim.heard = &heard;
    victim.name = "victim";
    Hook<int> hook{"Test.EndedDuringRaise"};
    hook.Subscribe([&](int) { victim.End(); });
    hook.Subscribe(&victim, &LivingListener::On);

    hook.Raise(6);

    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(hook.size(), 1u);
}

TEST_F(HookTest, MethodOfABaseClassIsBoundToTheDerivedTarget) {
    std::vector<std::string> heard;
    DerivedListener derived;
    derived.heard = &heard;
    derived.name = "derived";
    Hook<int> hook{"Test.Base"};
    hook.Subscribe(&derived, &LivingListener::On);
    hook.Raise(8);
    EXPECT_EQ(heard, (std::vector<std::string>{"derived:8"}));

    // Unsubscribing through the derived pointer has to arrive at the same identity that Subscribe
    // stored, or the callback would stay in the list.
    hook.Unsubscribe(&derived, &LivingListener::On);
    EXPECT_TRUE(hook.Empty());
}

TEST_F(HookTest, EmptyFunctionsAndMissingTargetsAreNotSubscribed) {
    Hook<int> hook{"Test.Nothing"};
    hook.Subscribe(Hook<int>::Function{});
    // The cast gives the template a target type to deduce, which a bare nullptr would not.
    hook.Subscribe(static_cast<Listener*>(nullptr), &Listener::On);
    EXPECT_TRUE(hook.Empty());
    EXPECT_NO_THROW(hook.Raise(0));
}

}  // namespace
