// A component reference in a data file may name a template: it resolves to the first
// component of the field's class on the template's root (configuration files name block
// prototypes this way), and a root without one is reported.

#include "engine/core/behaviour.hpp"
#include "engine/scene/data_reader.hpp"
#include "engine/scene/template_library.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

namespace tcr_test {

class Prototype : public engine::Behaviour {
public:
    int speed = 0;
    static void Describe(engine::TypeBuilder& b) { b.Field<&Prototype::speed>("speed"); }
};

struct Holder {
    engine::Ref<Prototype> block;
    int n = 0;
    static void Describe(engine::TypeBuilder& b) {
        b.Field<&Holder::block>("block").Field<&Holder::n>("n");
    }
};

} // namespace tcr_test

namespace {

using tcr_test::Holder;
using tcr_test::Prototype;

class TemplateComponentRef : public lanefire::test::EngineTest {
protected:
    engine::TemplateLibrary library{engine, "/nonexistent-assets"};

    TemplateComponentRef() {
        engine::ComponentRegistry::Register<Prototype>();
        library.AddSource("templates/Fast", R"({"objects": [{"name": "Fast", "components":
            [{"type": "Prototype", "speed": 7}]}]})");
        library.AddSource("templates/Bare", R"({"objects": [{"name": "Bare"}]})");
    }
};

TEST_F(TemplateComponentRef, ResolvesToTheComponentOnTheTemplateRoot) {
    Holder h;
    EXPECT_TRUE(engine::ReadObjectFromText(engine::DataTypeOf<Holder>(), &h,
                                           R"({"block": {"template": "templates/Fast"}, "n": 1})",
                                           "cfg.json", "", nullptr));
    ExpectNoErrors();
    ASSERT_TRUE(h.block);
    EXPECT_EQ(h.block->speed, 7);
    EXPECT_EQ(&h.block->Object(), library.Get("templates/Fast"));
}

TEST_F(TemplateComponentRef, ARootWithoutTheComponentIsReportedAndLeftEmpty) {
    Holder h;
    EXPECT_TRUE(engine::ReadObjectFromText(engine::DataTypeOf<Holder>(), &h,
                                           R"({"block": {"template": "templates/Bare"}, "n": 2})",
                                           "cfg.json", "", nullptr));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cfg.json at \"/block\""), 1u);
    EXPECT_FALSE(h.block);
    EXPECT_EQ(h.n, 2);
}

} // namespace
