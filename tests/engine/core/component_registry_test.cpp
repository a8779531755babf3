// Component names in data: the short class name, a chosen name, and what happens when two
// classes want the same one.

#include "engine/core/behaviour.hpp"
#include "engine/core/component_type.hpp"
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

namespace road {
class Cone : public engine::Component {};
} // namespace road
namespace track {
class Cone : public engine::Component {};
// Avoids the clash by naming itself.
class Barrel : public engine::Component {
public:
    static void Describe(engine::TypeBuilder& t) { t.Name("TrackBarrel"); }
};
} // namespace track
namespace road {
class Barrel : public engine::Component {};
} // namespace road

namespace {

using engine::ComponentRegistry;

TEST(ComponentRegistryTest, TheFirstClassKeepsAClashingNameAndOneLineNamesBoth) {
    engine::LogCapture log;
    const auto& first = ComponentRegistry::Register<road::Cone>();
    const auto& second = ComponentRegistry::Register<track::Cone>();
    EXPECT_EQ(ComponentRegistry::Find("Cone"), &first);
    EXPECT_EQ(second.Name(), "Cone");
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("road::Cone"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("track::Cone"), std::string::npos) << errors[0];
    // Asking again logs nothing more.
    ComponentRegistry::Register<track::Cone>();
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(ComponentRegistryTest, AClassThatNamesItselfIsFoundByThatName) {
    engine::LogCapture log;
    const auto& named = ComponentRegistry::Register<track::Barrel>();
    const auto& plain = ComponentRegistry::Register<road::Barrel>();
    EXPECT_EQ(ComponentRegistry::Find("TrackBarrel"), &named);
    EXPECT_EQ(ComponentRegistry::Find("Barrel"), &plain);
    EXPECT_EQ(named.ClassName(), "track::Barrel");
    EXPECT_TRUE(log.Errors().empty());
}

} // namespace
