// Named messages: who receives them, typed arguments, missing receivers, and handlers
// that change the tree while a broadcast is under way.

#include "engine/core/engine.hpp"
#include "engine/math/vector3.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Component;
using engine::MessageId;
using engine::Receiver;
using engine::SceneObject;
using engine::TypeBuilder;
using engine::Vector3;
using lanefire::test::EngineTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

enum class TrackId { Chunk1, Chunk2, Chunk3 };
struct Bonus {
    int coins = 0;
    std::string kind;
};

std::vector<std::string>* g_seen = nullptr;

// Answers one message per argument kind and appends what it got to g_seen.
class Listener : public Behaviour {
public:
    std::function<void(Listener&)> onPing;

    static void Describe(TypeBuilder& t) {
        t.Message<&Listener::Ping>("Ping")
            .Message<&Listener::Flag>("Flag")
            .Message<&Listener::Count>("Count")
            .Message<&Listener::Time>("Time")
            .Message<&Listener::Ambient>("Ambient")
            .Message<&Listener::Label>("Label")
            .Message<&Listener::Point>("Point")
            .Message<&Listener::Collect>("Collect");
    }
    void Ping() {
        Record("Ping");
        if (onPing)
            onPing(*this);
    }
    void Flag(bool b) { Record(b ? "true" : "false"); }
    void Count(int n) { Record(std::to_string(n)); }
    void Time(float t) { Record(std::to_string(t).substr(0, 4)); }
    void Ambient(TrackId id) { Record("track" + std::to_string(static_cast<int>(id))); }
    void Label(const std::string& s) { Record(s); }
    void Point(Vector3 v) { Record(std::to_string(static_cast<int>(v.x + v.y + v.z))); }
    void Collect(const Bonus& b) { Record(b.kind + std::to_string(b.coins)); }

private:
    void Record(const std::string& what) { g_seen->push_back(Object().Name() + ":" + what); }
};

// A plain component (not a behaviour) that answers a message too.
class Counter : public Component {
public:
    int pings = 0;
    static void Describe(TypeBuilder& t) { t.Message<&Counter::Ping>("Ping"); }
    void Ping() { ++pings; }
};

// Inherits Listener's messages and overrides one.
class LoudListener : public Listener {
public:
    static void Describe(TypeBuilder& t) {
        Listener::Describe(t);
        t.Message<&LoudListener::Count>("Count");
    }
    void Count(int n) { g_seen->push_back(Object().Name() + ":LOUD" + std::to_string(n)); }
};

class MessageTest : public EngineTest {
protected:
    std::vector<std::string> seen;
    void SetUp() override { g_seen = &seen; }
    void TearDown() override {
        engine.ReplaceScenes("teardown");
        g_seen = nullptr;
    }
    SceneObject& WithListener(const char* name, SceneObject* parent = nullptr) {
        SceneObject& o = Make(name, parent);
        o.AddComponent<Listener>();
        return o;
    }
};

TEST_F(MessageTest, ArgumentsArriveWithTheirTypes) {
    SceneObject& a = WithListener("A");
    a.Send("Ping");
    a.Send("Flag", true);
    a.Send("Count", 7);
    a.Send("Time", 1.5f);
    a.Send("Ambient", TrackId::Chunk3);
    a.Send("Label", std::string("hello"));
    a.Send("Point", Vector3{1, 2, 3});
    a.Send("Collect", Bonus{25, "coin"});
    EXPECT_THAT(seen, ElementsAre("A:Ping", "A:true", "A:7", "A:1.50", "A:track2", "A:hello", "A:6",
                                  "A:coin25"));
    ExpectNoErrors();
}

TEST_F(MessageTest, ArgumentOfTheWrongTypeIsRefusedWithOneErrorLine) {
    SceneObject& a = WithListener("A");
    a.Send("Count", 2.5f); // float to an int handler
    a.Send("Ambient", 1);  // int to an enum handler
    a.Send("Count");       // no argument to a handler that needs one
    EXPECT_THAT(seen, IsEmpty());
    ASSERT_EQ(log.Errors().size(), 3u);
    EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr("\"Count\""));
    EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr("\"A\""));
}

TEST_F(MessageTest, HandlerWithoutArgumentAcceptsAnyArgument) {
    SceneObject& a = WithListener("A");
    a.Send("Ping", 3);
    EXPECT_THAT(seen, ElementsAre("A:Ping"));
    ExpectNoErrors();
}

TEST_F(MessageTest, SendReachesEveryComponentOfOneObjectEnabledOrNot) {
    SceneObject& a = WithListener("A");
    a.FindComponent<Listener>()->SetEnabled(false);
    Counter& counter = a.AddComponent<Counter>();
    a.AddComponent<Listener>();
    WithListener("Child", &a);
    a.Send("Ping");
    EXPECT_THAT(seen, ElementsAre("A:Ping", "A:Ping"));
    EXPECT_EQ(counter.pings, 1);
}

TEST_F(MessageTest, BroadcastGoesDepthFirstAndSkipsInactiveSubtrees) {
    SceneObject& root = WithListener("Root");
    SceneObject& a = WithListener("A", &root);
    WithListener("A1", &a);
    SceneObject& b = WithListener("B", &root);
    WithListener("B1", &b);
    SceneObject& c = WithListener("C", &root);
    WithListener("C1", &c);
    c.SetActive(false);

    root.Broadcast("Count", 1);
    EXPECT_THAT(seen, ElementsAre("Root:1", "A:1", "A1:1", "B:1", "B1:1"));
    seen.clear();
    a.Broadcast("Count", 2);
    EXPECT_THAT(seen, ElementsAre("A:2", "A1:2"));
}

TEST_F(MessageTest, InactiveObjectReceivesNothing) {
    SceneObject& a = WithListener("A");
    a.SetActive(false);
    a.Send("Ping", Receiver::Optional);
    a.Broadcast("Ping", Receiver::Optional);
    EXPECT_THAT(seen, IsEmpty());
    ExpectNoErrors();
}

TEST_F(MessageTest, MissingReceiverIsOneErrorLineOnlyWhenRequired) {
    SceneObject& lonely = Make("Lonely");
    Make("Kid", &lonely);
    struct Case {
        bool broadcast;
        Receiver receiver;
        std::size_t errors;
    };
    for (const Case& c : {Case{false, Receiver::Required, 1}, Case{true, Receiver::Required, 1},
                          Case{false, Receiver::Optional, 0}, Case{true, Receiver::Optional, 0}}) {
        log.Clear();
        if (c.broadcast)
            lonely.Broadcast("ActivateNitro", c.receiver);
        else
            lonely.Send("ActivateNitro", c.receiver);
        ASSERT_EQ(log.Errors().size(), c.errors) << "broadcast=" << c.broadcast;
        if (c.errors) {
            EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr("ActivateNitro"));
            EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr("Lonely"));
        }
    }
}

TEST_F(MessageTest, ReceiversAreTakenBeforeDelivery) {
    SceneObject& root = WithListener("Root");
    SceneObject& moved = WithListener("Moved", &root);
    SceneObject& hidden = WithListener("Hidden", &root);
    SceneObject& doomed = WithListener("Doomed", &root);
    SceneObject& elsewhere = Make("Elsewhere");
    root.FindComponent<Listener>()->onPing = [&](Listener&) {
        moved.GetTransform().SetParent(&elsewhere);
        hidden.SetActive(false);
        engine.Destroy(doomed);
        WithListener("Latecomer", &root);
    };
    root.Broadcast("Ping");
    // Moved out or deactivated after the list was taken: still reached. Destroyed: absent.
    // Added during delivery: not on the list.
    EXPECT_THAT(seen, ElementsAre("Root:Ping", "Moved:Ping", "Hidden:Ping"));
}

TEST_F(MessageTest, HandlersMayBroadcastAgain) {
    SceneObject& root = WithListener("Root");
    WithListener("Child", &root);
    int depth = 0;
    root.FindComponent<Listener>()->onPing = [&](Listener&) {
        if (depth++ == 0)
            root.Broadcast("Count", 9);
    };
    root.Broadcast("Ping");
    EXPECT_THAT(seen, ElementsAre("Root:Ping", "Root:9", "Child:9", "Child:Ping"));
}

TEST_F(MessageTest, DerivedClassInheritsAndOverridesHandlers) {
    SceneObject& a = Make("A");
    a.AddComponent<LoudListener>();
    a.Send("Ping");
    a.Send("Count", 3);
    EXPECT_THAT(seen, ElementsAre("A:Ping", "A:LOUD3"));
}

TEST_F(MessageTest, InternedIdsAndStringsNameTheSameMessage) {
    const MessageId id("Count");
    EXPECT_EQ(id, MessageId("Count"));
    EXPECT_NE(id, MessageId("Counts"));
    EXPECT_EQ(id.Name(), "Count");
    EXPECT_TRUE(MessageId().IsNull());
    SceneObject& a = WithListener("A");
    a.Send(id, 4);
    EXPECT_THAT(seen, ElementsAre("A:4"));
}

} // namespace
