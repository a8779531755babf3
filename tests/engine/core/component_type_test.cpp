// Component descriptions: names, the registry, inherited entries and the hooks that are
// stepped.

#include "engine/core/behaviour.hpp"
#include "engine/core/component_type.hpp"
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

namespace game_like {

// A class in a namespace: its registered name drops the namespace.
class GamePlay : public engine::Behaviour {
public:
    int lives = 2;
    static void Describe(engine::TypeBuilder& t) {
        t.Field<&GamePlay::lives>("lives").Message<&GamePlay::Reset>("Reset");
    }
    void Reset() {}

protected:
    void OnFrame() override {}
};

// Inherits everything; overrides a field's registration under the same name.
class TimedGamePlay : public GamePlay {
public:
    float timer = 70;
    static void Describe(engine::TypeBuilder& t) {
        GamePlay::Describe(t);
        t.Field<&TimedGamePlay::timer>("timer");
    }

private:
    void OnPhysicsStep() override {} // private overrides are found too
};

// No Describe of its own: it gets its base's entries as they are.
class PlainGamePlay : public GamePlay {};

// A plain component: no hooks to step at all.
class Marker : public engine::Component {};

// Overrides the application hooks only.
class AppOnly : public engine::Behaviour {
protected:
    void OnAppPause(bool) override {}
    void OnAppQuit() override {}
};

} // namespace game_like

namespace {

using engine::ComponentRegistry;
using engine::ComponentTypeOf;

TEST(ComponentTypeTest, NamesDropTheNamespaceAndTheRegistryFindsThem) {
    const engine::ComponentType& type = ComponentRegistry::Register<game_like::GamePlay>();
    EXPECT_EQ(type.Name(), "GamePlay");
    EXPECT_EQ(ComponentRegistry::Find("GamePlay"), &type);
    EXPECT_EQ(ComponentRegistry::Find("NoSuchComponent"), nullptr);
    EXPECT_TRUE(type.IsBehaviour());
    EXPECT_FALSE(ComponentTypeOf<game_like::Marker>().IsBehaviour());
}

TEST(ComponentTypeTest, DerivedClassesCarryTheirBasesFieldsAndMessages) {
    const auto& timed = ComponentTypeOf<game_like::TimedGamePlay>();
    ASSERT_NE(timed.FindField("lives"), nullptr);
    ASSERT_NE(timed.FindField("timer"), nullptr);
    EXPECT_NE(timed.FindHandler("Reset"), nullptr);
    const auto& plain = ComponentTypeOf<game_like::PlainGamePlay>();
    EXPECT_EQ(plain.Name(), "PlainGamePlay");
    EXPECT_NE(plain.FindField("lives"), nullptr);
    EXPECT_EQ(plain.FindField("timer"), nullptr);
}

TEST(ComponentTypeTest, OnlyOverriddenHooksAreStepped) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        std::uint32_t expected;
    };
    using namespace engine;
    const Case cases[] = {
        {"GamePlay", ComponentTypeOf<game_like::GamePlay>().StepMask(), kStepFrame},
        {"TimedGamePlay (private override)", ComponentTypeOf<game_like::TimedGamePlay>().StepMask(),
         kStepFrame | kStepPhysics},
        {"Marker", ComponentTypeOf<game_like::Marker>().StepMask(), 0},
        {"AppOnly", ComponentTypeOf<game_like::AppOnly>().StepMask(), kStepAppPause | kStepAppQuit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mask, c.expected) << c.name;
}

TEST(ComponentTypeTest, CreateMakesAFreshDefaultComponent) {
    const auto& type = ComponentTypeOf<game_like::TimedGamePlay>();
    ASSERT_TRUE(type.CanCreate());
    std::unique_ptr<engine::Component> c = type.Create();
    auto* timed = dynamic_cast<game_like::TimedGamePlay*>(c.get());
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->timer, 70);
    EXPECT_EQ(timed->lives, 2);
}

} // namespace
