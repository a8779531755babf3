// "No heap allocation in the steady state of a frame": once warmed up, a busy scene
// (stepping behaviours, broadcasts, repeating calls, routines waiting in loops) runs
// hundreds of frames without allocating; sending by an interned name and starting and
// finishing routines do not allocate either.
//
// When a count is not 0, rerun the test with LANEFIRE_ALLOC_BACKTRACE=1 (or break on
// lanefire::alloc::detail::Counted in gdb) to see what allocated.

#include "engine/core/engine.hpp"
#include "engine/math/vector3.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Engine;
using engine::MessageId;
using engine::Receiver;
using engine::Routine;
using engine::RoutineHandle;
using engine::SceneObject;
using engine::TypeBuilder;
using engine::Vector3;
using lanefire::alloc::CountDuring;
using lanefire::test::EngineTest;

// Keeps an allocation observable, so the compiler cannot drop a new/delete pair.
void* volatile g_sink = nullptr;
bool g_misaligned = false;

// ---------------------------------------------------------------------------------------
// The counter itself: a zero from it means something only if it sees every form of new.

struct AllocationForm {
    const char* name;
    void (*allocate)();
};
void PrintTo(const AllocationForm& c, std::ostream* os) {
    *os << c.name;
}

class AllocationCounter : public ::testing::TestWithParam<AllocationForm> {};

struct alignas(64) CacheLine {
    char bytes[64];
};

TEST_P(AllocationCounter, CountsEachFormOfNewExactlyOnce) {
    EXPECT_EQ(CountDuring(GetParam().allocate), 1u);
    EXPECT_FALSE(g_misaligned);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AllocationCounter,
    ::testing::Values(AllocationForm{"New",
                                     [] {
                                         g_sink = ::operator new(24);
                                         ::operator delete(g_sink);
                                     }},
                      AllocationForm{"ArrayNew",
                                     [] {
                                         g_sink = ::operator new[](24);
                                         ::operator delete[](g_sink);
                                     }},
                      AllocationForm{"NothrowNew",
                                     [] {
                                         g_sink = ::operator new(24, std::nothrow);
                                         ::operator delete(g_sink);
                                     }},
                      AllocationForm{"AlignedNew",
                                     [] {
                                         auto* line = new CacheLine{};
                                         g_sink = line;
                                         g_misaligned =
                                             reinterpret_cast<std::uintptr_t>(line) % 64 != 0;
                                         delete line;
                                     }},
                      AllocationForm{"AlignedNothrowArrayNew",
                                     [] {
                                         auto* lines = new (std::nothrow) CacheLine[3];
                                         g_sink = lines;
                                         delete[] lines;
                                     }},
                      AllocationForm{"StandardContainer",
                                     [] {
                                         std::vector<int> v(100);
                                         g_sink = v.data();
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The engine.

class AllocationTest : public EngineTest {
protected:
    /// What was logged, for failure messages: a logged line is itself an allocation.
    std::string Logged() const {
        std::string all;
        for (const auto& line : log.Lines())
            all += "\n  " + line.text;
        return all.empty() ? " nothing" : all;
    }
};

// Moves and steps like a car in traffic.
class Stepper : public Behaviour {
public:
    Vector3 velocity{0, 0, 12};
    int physicsSteps = 0;
    int frames = 0;
    float odometer = 0;
    float checksum = 0;

protected:
    void OnPhysicsStep() override {
        ++physicsSteps;
        engine::Transform& t = Object().GetTransform();
        t.SetLocalPosition(t.LocalPosition() + velocity * GetEngine().GetTime().DeltaTime());
    }
    void OnFrame() override {
        ++frames;
        odometer += velocity.Magnitude() * GetEngine().GetTime().DeltaTime();
    }
    void OnAfterFrame() override { checksum += Object().GetTransform().Position().z; }
};

// Answers the messages the tests send.
class Boostable : public Behaviour {
public:
    int boosts = 0;
    int pings = 0;
    static void Describe(TypeBuilder& t) {
        t.Message<&Boostable::Boost>("Boost")
            .Message<&Boostable::Ping>("Ping")
            .Message<&Boostable::Relay>("Relay");
    }
    void Boost(int amount) { boosts += amount; }
    void Ping() { ++pings; }
    // Sends on from inside a delivery, as a handler that passes a hit on does.
    void Relay(int amount) { Object().Send("Boost", amount); }
};

// Heads a convoy: broadcasts to it every frame, pulses on a repeating call and runs a
// routine that waits in a loop.
class Director : public Behaviour {
public:
    int cycles = 0;
    int pulses = 0;
    static void Describe(TypeBuilder& t) { t.Message<&Director::Pulse>("Pulse"); }
    void Pulse() { ++pulses; }

protected:
    void OnStart() override {
        StartRoutine(Cycle());
        CallRepeating("Pulse", 0.1f, 0.1f);
    }
    void OnFrame() override { Object().Broadcast(boost_, 1); }

private:
    Routine Cycle() {
        for (;;) {
            co_await engine::WaitSeconds{0.05f};
            co_await engine::NextFrame{};
            co_await engine::WaitUntil([this] { return pulses > 0; });
            co_await engine::EndOfFrame{};
            ++cycles;
        }
    }
    MessageId boost_{"Boost"};
};

struct Pace {
    const char* name;
    double frameSeconds;
    float timeScale;
};
void PrintTo(const Pace& c, std::ostream* os) {
    *os << c.name;
}

class SteadyState : public AllocationTest, public ::testing::WithParamInterface<Pace> {};

TEST_P(SteadyState, BusySceneRunsHundredsOfFramesWithoutAllocating) {
    constexpr int kConvoys = 4;
    constexpr int kCarsPerConvoy = 75;
    constexpr int kFrames = 300;
    std::vector<Director*> directors;
    std::vector<Stepper*> steppers;
    std::vector<Boostable*> listeners;
    for (int c = 0; c < kConvoys; ++c) {
        SceneObject& lead = Make("Convoy");
        directors.push_back(&lead.AddComponent<Director>());
        for (int i = 0; i < kCarsPerConvoy; ++i) {
            SceneObject& car = Make("Car", &lead);
            car.GetTransform().SetLocalPosition({3.0f * static_cast<float>(i % 3), 0, 0});
            steppers.push_back(&car.AddComponent<Stepper>());
            listeners.push_back(&car.AddComponent<Boostable>());
        }
    }
    Step(30); // starts, the first wakes of every wait, the first pulses
    engine.GetTime().SetTimeScale(GetParam().timeScale);
    Step(3, GetParam().frameSeconds);
    const int cyclesBefore = directors.front()->cycles;
    const int boostsBefore = listeners.front()->boosts;
    const int stepsBefore = steppers.front()->physicsSteps;

    const std::uint64_t allocations = CountDuring([&] { Step(kFrames, GetParam().frameSeconds); });

    EXPECT_EQ(allocations, 0u) << "logged:" << Logged();
    EXPECT_TRUE(log.Lines().empty()) << "logged:" << Logged();
    // The frames did the work they were meant to do, so the zero counts something.
    EXPECT_EQ(listeners.front()->boosts - boostsBefore, kFrames);
    EXPECT_EQ(steppers.back()->frames, 30 + 3 + kFrames);
    if (GetParam().timeScale > 0) {
        EXPECT_GT(directors.front()->cycles - cyclesBefore, 10);
        EXPECT_GT(steppers.front()->physicsSteps - stepsBefore, kFrames / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paces, SteadyState,
    ::testing::Values(Pace{"SixtyFps", 1.0 / 60.0, 1.0f},
                      // Two or three physics steps a frame.
                      Pace{"TwentyFps", 1.0 / 20.0, 1.0f},
                      // Each frame hits the frame-time cap: a burst of catch-up steps.
                      Pace{"Stalling", 0.5, 1.0f},
                      // The pause menu: no physics, timed waits frozen, frames go on.
                      Pace{"TimeScaleZero", 1.0 / 60.0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Searches by type, and the changes the engine's index of components follows.

class Sought : public engine::Component {};
class SoughtSub : public Sought {};
class NeverMade : public engine::Component {};

// Every frame: looks up a class nobody has (what a lookup of an absent manager does), one
// that is there, and all of them; and moves objects so the index has something to follow:
// a target in and out of a template, a tree switched off and on, a root sent to the front.
class Seeker : public Behaviour {
public:
    SceneObject* roaming = nullptr; // goes back and forth between `home` and `tmpl`
    SceneObject* home = nullptr;
    SceneObject* tmpl = nullptr;
    SceneObject* blinking = nullptr; // switched off and on
    std::vector<Sought*> found;
    int firstFound = 0;
    int allFound = 0;
    int missingFound = 0;

protected:
    void OnFrame() override {
        ++frame_;
        Engine& engine = GetEngine();
        roaming->GetTransform().SetParent(frame_ % 2 ? tmpl : home);
        blinking->SetActive(frame_ % 3 != 0);
        engine.ActiveScene()
            .RootAt(engine.ActiveScene().RootCount() - 1)
            .GetTransform()
            .SetAsFirstSibling();
        if (engine.FindComponent<NeverMade>())
            ++missingFound;
        if (engine.FindComponent<Sought>())
            ++firstFound;
        found.clear();
        engine.FindComponents(found, true);
        allFound += static_cast<int>(found.size());
    }

private:
    int frame_ = 0;
};

TEST_F(AllocationTest, SearchesByTypeAndTheChangesTheyFollowDoNotAllocate) {
    constexpr int kRoots = 40;
    constexpr int kFrames = 300;
    engine::Scene& assets = engine.CreateScene("Templates", engine::Scene::Kind::Assets);
    SceneObject& tmpl = engine.CreateObject("Template", nullptr, &assets);
    tmpl.AddComponent<Sought>();
    for (int i = 0; i < kRoots; ++i) {
        SceneObject& root = Make("Root");
        Make("Leaf", &root).AddComponent<SoughtSub>();
    }
    Seeker& seeker = Make("Seeker").AddComponent<Seeker>();
    seeker.tmpl = &tmpl;
    seeker.home = &Make("Home");
    seeker.roaming = &Make("Roaming", seeker.home);
    seeker.roaming->AddComponent<Sought>();
    seeker.roaming->AddComponent<SoughtSub>();
    seeker.blinking = &engine.ActiveScene().RootAt(kRoots / 2);
    seeker.found.reserve(kRoots + 8);
    Step(10); // the index learns the searched classes here

    const std::uint64_t allocations = CountDuring([&] { Step(kFrames); });

    EXPECT_EQ(allocations, 0u) << "logged:" << Logged();
    EXPECT_TRUE(log.Lines().empty()) << "logged:" << Logged();
    // The searches saw the changes: the roaming pair is found every other frame only.
    EXPECT_EQ(seeker.missingFound, 0);
    EXPECT_EQ(seeker.firstFound, 10 + kFrames);
    EXPECT_EQ(seeker.allFound, (10 + kFrames) * kRoots + (10 + kFrames) / 2 * 2);
}

// ---------------------------------------------------------------------------------------
// Messages by name: a string literal converts to MessageId by a lookup, never a copy.

constexpr const char* kUnanswered = "Unanswered";

struct SendCase {
    const char* name;
    std::function<void(SceneObject& root)> send;
    int boostsPerListener; // per send
    int pingsPerListener;  // per send
};
void PrintTo(const SendCase& c, std::ostream* os) {
    *os << c.name;
}

class SendByName : public AllocationTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendByName, DoesNotAllocateOnceTheNameIsInterned) {
    constexpr int kSends = 100;
    SceneObject& root = Make("Root");
    std::vector<Boostable*> listeners{&root.AddComponent<Boostable>()};
    SceneObject& team = Make("Team", &root);
    for (int i = 0; i < 5; ++i)
        listeners.push_back(&Make("Car", &team).AddComponent<Boostable>());
    // No handler registers this name, so it is interned here, as a first send would.
    const MessageId unanswered(kUnanswered);
    const auto& send = GetParam().send;

    const std::uint64_t allocations = CountDuring([&] {
        for (int i = 0; i < kSends; ++i)
            send(root);
    });

    EXPECT_EQ(allocations, 0u) << "logged:" << Logged();
    EXPECT_EQ(listeners.front()->boosts, kSends * GetParam().boostsPerListener);
    EXPECT_EQ(listeners.back()->boosts, kSends * GetParam().boostsPerListener);
    EXPECT_EQ(listeners.back()->pings, kSends * GetParam().pingsPerListener);
}

INSTANTIATE_TEST_SUITE_P(
    Sends, SendByName,
    ::testing::Values(
        SendCase{"SendLiteral",
                 [](SceneObject& root) {
                     root.Send("Boost", 2);
                     root.GetTransform().Child(0).GetTransform().Child(4).Send("Boost", 2);
                 },
                 2, 0},
        SendCase{"BroadcastLiteral", [](SceneObject& root) { root.Broadcast("Boost", 3); }, 3, 0},
        SendCase{"BroadcastLiteralWithoutArgument",
                 [](SceneObject& root) { root.Broadcast("Ping"); }, 0, 1},
        // Nobody answers it; optional, so not even an error line is written.
        SendCase{"OptionalWithoutReceiver",
                 [](SceneObject& root) { root.Broadcast(kUnanswered, 1, Receiver::Optional); }, 0,
                 0},
        // Each handler sends on to its own object while the broadcast is under way.
        SendCase{"SendFromInsideABroadcast", [](SceneObject& root) { root.Broadcast("Relay", 1); },
                 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Routines.

// A routine that waits in a loop on one kind of wait.
enum class WaitKind {
    Seconds,
    RealSeconds,
    NextFrame,
    EndOfFrame,
    Until,
    UntilWithLargerCapture,
    Operation,
    ChildRoutine
};

class Ready final : public engine::AsyncOperation {
public:
    bool IsDone() const override { return true; }
};

class Looper : public Behaviour {
public:
    WaitKind kind = WaitKind::NextFrame;
    int wakes = 0;
    int frames = 0;

    Routine Loop() {
        const Ready ready;
        for (;;) {
            switch (kind) {
            case WaitKind::Seconds:
                co_await engine::WaitSeconds{0.03f};
                break;
            case WaitKind::RealSeconds:
                co_await engine::WaitRealSeconds{0.03f};
                break;
            case WaitKind::NextFrame:
                co_await engine::NextFrame{};
                break;
            case WaitKind::EndOfFrame:
                co_await engine::EndOfFrame{};
                break;
            case WaitKind::Until:
                // A condition that holds already does not wait at all, so aim ahead.
                until_ = frames + 2;
                co_await engine::WaitUntil([this] { return frames >= until_; });
                break;
            case WaitKind::UntilWithLargerCapture: {
                // "Until it has moved a metre": a capture as ordinary game code writes it.
                const Vector3 start = Object().GetTransform().Position();
                co_await engine::WaitUntil([this, start] {
                    return Vector3::Distance(Object().GetTransform().Position(), start) >= 1.0f;
                });
                break;
            }
            case WaitKind::Operation:
                co_await ready;
                break;
            case WaitKind::ChildRoutine:
                co_await Child();
                break;
            }
            ++wakes;
        }
    }

protected:
    void OnFrame() override {
        ++frames;
        engine::Transform& t = Object().GetTransform();
        t.SetLocalPosition(t.LocalPosition() + Vector3{0, 0, 0.4f});
    }

private:
    Routine Child() {
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
    }

    int until_ = 0;
};

struct WaitCase {
    const char* name;
    WaitKind kind;
};
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class RoutineWait : public AllocationTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWait, WaitingInALoopDoesNotAllocate) {
    constexpr int kFrames = 200;
    Looper& looper = Make("Looper").AddComponent<Looper>();
    looper.kind = GetParam().kind;
    Step();
    looper.StartRoutine(looper.Loop());
    Step(10);
    const int wakesBefore = looper.wakes;

    const std::uint64_t allocations = CountDuring([&] { Step(kFrames); });

    EXPECT_EQ(allocations, 0u) << "logged:" << Logged();
    EXPECT_GE(looper.wakes - wakesBefore, kFrames / 4);
}

INSTANTIATE_TEST_SUITE_P(Waits, RoutineWait,
                         ::testing::Values(WaitCase{"Seconds", WaitKind::Seconds},
                                           WaitCase{"RealSeconds", WaitKind::RealSeconds},
                                           WaitCase{"NextFrame", WaitKind::NextFrame},
                                           WaitCase{"EndOfFrame", WaitKind::EndOfFrame},
                                           WaitCase{"Until", WaitKind::Until},
                                           WaitCase{"UntilWithLargerCapture",
                                                    WaitKind::UntilWithLargerCapture},
                                           WaitCase{"Operation", WaitKind::Operation},
                                           WaitCase{"ChildRoutine", WaitKind::ChildRoutine}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every frame starts routines of several frame sizes that end soon after: one that ends
// at once, one that waits some frames, one that waits on a child and then on time, and
// one that runs until the next frame stops it.
class Spawner : public Behaviour {
public:
    int started = 0;
    int finished = 0;

protected:
    void OnFrame() override {
        ++frame_;
        StopRoutine(forever_);
        StartRoutine(Immediate());
        StartRoutine(Frames(1 + frame_ % 4));
        StartRoutine(Parent());
        forever_ = StartRoutine(Forever());
        started += 3;
    }
    void OnDisable() override { StopRoutine(forever_); }

private:
    Routine Immediate() {
        ++finished;
        co_return;
    }
    Routine Frames(int count) {
        for (int i = 0; i < count; ++i)
            co_await engine::NextFrame{};
        ++finished;
    }
    Routine Parent() {
        co_await Wait(2);
        co_await engine::WaitSeconds{0.02f};
        ++finished;
    }
    Routine Wait(int count) {
        for (int i = 0; i < count; ++i)
            co_await engine::NextFrame{};
    }
    Routine Forever() {
        for (;;)
            co_await engine::NextFrame{};
    }

    int frame_ = 0;
    RoutineHandle forever_;
};

TEST_F(AllocationTest, StartingAndFinishingRoutinesReusesTheirFrames) {
    constexpr int kFrames = 200;
    Spawner& spawner = Make("Spawner").AddComponent<Spawner>();
    Step(20); // the frame pool and the routine slots grow to their peak here
    const int startedBefore = spawner.started;

    const std::uint64_t allocations = CountDuring([&] { Step(kFrames); });

    EXPECT_EQ(allocations, 0u) << "logged:" << Logged();
    EXPECT_EQ(spawner.started - startedBefore, 3 * kFrames);
    // Let the last ones run out: every routine that was meant to finish did.
    spawner.SetEnabled(false);
    Step(10);
    EXPECT_EQ(spawner.finished, spawner.started);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

} // namespace
