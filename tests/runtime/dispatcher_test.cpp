/*
 * Pins down the order and lifetime rules of rt::EventDispatcher. Recorders attach to one bus and
 * write each call into a shared journal, so the journal's order is the order of calls across all
 * handlers. A recorder can also be given something to do in the middle of a delivery, which is how
 * attaching, detaching and posting from inside a handler are tried.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/event.hpp"

namespace {

// A handler that records every call in a shared journal and can act during delivery.
struct Recorder {
    std::string name;
    std::vector<std::string>* journal;
    // Run once, from inside the next call to on(); left empty, the recorder just records.
    std::function<void()> during;
    void on(rt::Event& e) {
        journal->push_back(name + ":" + e.type);
        if (during) {
            // The action is copied out and cleared before it runs, so an event it posts cannot set
            // it off again. The journal entry is already made, so whatever the action causes is
            // listed after it.
            auto d = during;
            during = nullptr;  // act once
            d();
        }
    }
    void other(rt::Event& e) { journal->push_back(name + "/other:" + e.type); }
};

class DispatcherTest : public ::testing::Test {
protected:
    void post(const std::string& type = "m") {
        rt::Event e(type);
        bus.dispatchEvent(e);
    }
    rt::EventDispatcher bus;
    std::vector<std::string> journal;
    Recorder a{"a", &journal, {}}, b{"b", &journal, {}}, c{"c", &journal, {}};
};

TEST_F(DispatcherTest, HandlersRunInAttachOrder) {
    bus.addEventListener("m", &b, &Recorder::on);
    bus.addEventListener("m", &a, &Recorder::on);
    post();
    EXPECT_EQ(journal, (std::vector<std::string>{"b:m", "a:m"}));
}

TEST_F(DispatcherTest, AttachingTwiceRunsOnceAndIdentityIsOwnerPlusMember) {
    bus.addEventListener("m", &a, &Recorder::on);
    bus.addEventListener("m", &a, &Recorder::on);
    bus.addEventListener("m", &a, &Recorder::other);  // same owner, another member: a second handler
    post();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:m", "a/other:m"}));
    EXPECT_EQ(bus.listenerCount("m"), 2u);
}

TEST_F(DispatcherTest, DetachingWhatIsNotAttachedDoesNothing) {
    bus.addEventListener("m", &a, &Recorder::on);
    bus.removeEventListener("m", &b, &Recorder::on);
    bus.removeEventListener("other", &a, &Recorder::on);
    post();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:m"}));
}

// The handlers for an event are settled when its delivery starts. Here b is detached while a runs,
// yet still hears the first event; the second reaches a alone.
TEST_F(DispatcherTest, HandlerDetachedDuringDeliveryStillRunsForCurrentEventOnly) {
    a.during = [&] { bus.removeEventListener("m", &b, &Recorder::on); };
    bus.addEventListener("m", &a, &Recorder::on);
    bus.addEventListener("m", &b, &Recorder::on);
    post();
    post();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:m", "b:m", "a:m"}));
}

TEST_F(DispatcherTest, SelfDetachingHandlerDoesNotHearTheNextEvent) {
    a.during = [&] { bus.removeEventListener("m", &a, &Recorder::on); };
    bus.addEventListener("m", &a, &Recorder::on);
    post();
    post();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:m"}));
}

// The same rule seen from the other side: b joins during the first event and is first called for
// the second.
TEST_F(DispatcherTest, HandlerAttachedDuringDeliveryFirstHearsTheNextEvent) {
    a.during = [&] { bus.addEventListener("m", &b, &Recorder::on); };
    bus.addEventListener("m", &a, &Recorder::on);
    post();
    post();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:m", "a:m", "b:m"}));
}

// Delivery is nested, not queued: both handlers of "n" finish before b gets the "m" that was
// already under way.
TEST_F(DispatcherTest, EventPostedDuringDeliveryIsDeliveredAtOnceInsideTheFirst) {
    a.during = [&] { post("n"); };
    bus.addEventListener("m", &a, &Recorder::on);
    bus.addEventListener("m", &b, &Recorder::on);
    bus.addEventListener("n", &c, &Recorder::on);
    bus.addEventListener("n", &b, &Recorder::on);
    post();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:m", "c:n", "b:n", "b:m"}));
}

TEST_F(DispatcherTest, OnlyHandlersOfTheEventTypeRun) {
    bus.addEventListener("m", &a, &Recorder::on);
    post("z");
    EXPECT_TRUE(journal.empty());
}

TEST_F(DispatcherTest, WeakAttachmentEndsWithItsOwner) {
    auto owner = std::make_shared<Recorder>(Recorder{"w", &journal, {}});
    bus.addWeakEventListener("m", owner, &Recorder::on);
    post();
    // This was the one strong reference, so the recorder dies here. The attachment did not keep it
    // alive and no longer counts as a listener.
    owner.reset();
    post();
    EXPECT_EQ(journal, (std::vector<std::string>{"w:m"}));
    EXPECT_EQ(bus.listenerCount("m"), 0u);
}

TEST_F(DispatcherTest, NewOwnerAtADeadOwnersAddressCanAttach) {
    // The allocator may hand a dead owner's address to the next one; that one must still attach.
    for (int i = 0; i < 8; ++i) {
        // Each owner dies at the end of its pass, so each post is heard by the newest one alone
        // and eight passes leave exactly eight entries.
        auto owner = std::make_shared<Recorder>(Recorder{"w" + std::to_string(i), &journal, {}});
        bus.addWeakEventListener("m", owner, &Recorder::on);
        post();
    }
    EXPECT_EQ(journal.size(), 8u);
}

// One call covers all event types and member functions of the owner, while b's handler for the
// same type stays.
TEST_F(DispatcherTest, DetachAllRemovesEveryHandlerOfOneOwner) {
    bus.addEventListener("m", &a, &Recorder::on);
    bus.addEventListener("n", &a, &Recorder::other);
    bus.addEventListener("m", &b, &Recorder::on);
    bus.detachAll(&a);
    post("m");
    post("n");
    EXPECT_EQ(journal, (std::vector<std::string>{"b:m"}));
}

}  // namespace
