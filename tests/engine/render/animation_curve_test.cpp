// Curves: Hermite evaluation between keys, the wrap modes outside them, and the forms a
// data file may give them in.

#include "engine/core/log.hpp"
#include "engine/render/animation_curve.hpp"
#include "engine/scene/data_reader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using engine::AnimationCurve;
using engine::CurveKey;
using engine::CurveWrap;

AnimationCurve Wrapped(AnimationCurve c, CurveWrap wrap) {
    c.SetWrap(wrap);
    return c;
}

struct EvalCase {
    const char* name;
    std::function<AnimationCurve()> curve;
    float time;
    float expected;
};
void PrintTo(const EvalCase& c, std::ostream* os) {
    *os << c.name;
}

class CurveEvaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(CurveEvaluation, GivesTheValueAtTime) {
    const EvalCase& c = GetParam();
    EXPECT_NEAR(c.curve().Evaluate(c.time), c.expected, 1e-5f);
}

// Expected values are worked out by hand from the Hermite basis
// h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2.
INSTANTIATE_TEST_SUITE_P(
    Table, CurveEvaluation,
    ::testing::Values(
        EvalCase{"EmptyIsZero", [] { return AnimationCurve(); }, 3.0f, 0.0f},
        EvalCase{"OneKeyIsConstant",
                 [] {
                     return AnimationCurve({{2, 7, 1, 1}});
                 },
                 -5.0f, 7.0f},
        EvalCase{"LinearInside", [] { return AnimationCurve::Linear(0, 0, 2, 10); }, 0.5f, 2.5f},
        EvalCase{"LinearOffsetStart", [] { return AnimationCurve::Linear(1, 4, 3, 0); }, 2.5f,
                 1.0f},
        EvalCase{"ClampBefore", [] { return AnimationCurve::Linear(0, 0, 1, 10); }, -1.0f, 0.0f},
        EvalCase{"ClampAfter", [] { return AnimationCurve::Linear(0, 0, 1, 10); }, 5.0f, 10.0f},
        EvalCase{"AtLastKeyExactly", [] { return AnimationCurve::Linear(0, 0, 1, 10); }, 1.0f,
                 10.0f},
        EvalCase{"Constant", [] { return AnimationCurve::Constant(0, 1, 3); }, 0.4f, 3.0f},
        EvalCase{"EaseInOutMiddle", [] { return AnimationCurve::EaseInOut(0, 0, 1, 1); }, 0.5f,
                 0.5f},
        EvalCase{"EaseInOutQuarter", [] { return AnimationCurve::EaseInOut(0, 0, 1, 1); }, 0.25f,
                 0.15625f},
        EvalCase{"EaseInOutScaledSpan", [] { return AnimationCurve::EaseInOut(0, 0, 4, 2); }, 1.0f,
                 0.3125f},
        // Out tangent 1 on a one-second segment between two zeros: h10(0.5) = 0.125.
        EvalCase{"OutTangent",
                 [] {
                     return AnimationCurve({{0, 0, 0, 1}, {1, 0, 0, 0}});
                 },
                 0.5f, 0.125f},
        // The same tangent over a two-second span doubles its effect: 2 * h10(0.5).
        EvalCase{"TangentScalesWithSpan",
                 [] {
                     return AnimationCurve({{0, 0, 0, 1}, {2, 0, 0, 0}});
                 },
                 1.0f, 0.25f},
        // In tangent 2 at the right key: h11(0.5) * 2 = -0.25.
        EvalCase{"InTangent",
                 [] {
                     return AnimationCurve({{0, 0, 0, 0}, {1, 0, 2, 0}});
                 },
                 0.5f, -0.25f},
        EvalCase{"KeysAddedOutOfOrder",
                 [] {
                     AnimationCurve c;
                     c.AddKey({2, 0, -1, -1});
                     c.AddKey({0, 0, 1, 1});
                     c.AddKey({1, 1, 0, 0});
                     return c;
                 },
                 1.5f, 0.625f},
        EvalCase{"LoopAfter",
                 [] { return Wrapped(AnimationCurve::Linear(0, 0, 1, 10), CurveWrap::Loop); },
                 2.25f, 2.5f},
        EvalCase{"LoopBefore",
                 [] { return Wrapped(AnimationCurve::Linear(0, 0, 1, 10), CurveWrap::Loop); },
                 -0.25f, 7.5f},
        EvalCase{"LoopOffsetStart",
                 [] { return Wrapped(AnimationCurve::Linear(1, 0, 3, 10), CurveWrap::Loop); }, 3.5f,
                 2.5f},
        EvalCase{"PingPongFirstReturn",
                 [] { return Wrapped(AnimationCurve::Linear(0, 0, 1, 10), CurveWrap::PingPong); },
                 1.25f, 7.5f},
        EvalCase{"PingPongSecondRise",
                 [] { return Wrapped(AnimationCurve::Linear(0, 0, 1, 10), CurveWrap::PingPong); },
                 2.25f, 2.5f},
        EvalCase{"PreAndPostDiffer",
                 [] {
                     AnimationCurve c = AnimationCurve::Linear(0, 0, 1, 10);
                     c.SetPreWrap(CurveWrap::Clamp);
                     c.SetPostWrap(CurveWrap::Loop);
                     return c;
                 },
                 -3.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationCurve, AddKeyAtAnExistingTimeReplacesIt) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 1, 1);
    c.AddKey({1, 5, 0, 0});
    ASSERT_EQ(c.KeyCount(), 2u);
    EXPECT_EQ(c.Evaluate(1), 5.0f);
}

// --- data files ---

struct Holder {
    AnimationCurve curve;
    static void Describe(engine::TypeBuilder& b) { b.Field<&Holder::curve>("curve"); }
};

bool Read(Holder& h, std::string_view text) {
    return engine::ReadObjectFromText(engine::DataTypeOf<Holder>(), &h, text, "curve.json", "",
                                      nullptr);
}

struct FormCase {
    const char* name;
    const char* json;
    float time;
    float expected;
};
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class CurveData : public ::testing::TestWithParam<FormCase> {};

TEST_P(CurveData, ReadsEachForm) {
    engine::LogCapture log;
    Holder h;
    ASSERT_TRUE(Read(h, GetParam().json));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_NEAR(h.curve.Evaluate(GetParam().time), GetParam().expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CurveData,
    ::testing::Values(
        // Pairs without tangents are joined by straight lines, also across several keys.
        FormCase{"PairsAreLinear", R"({"curve": {"keys": [[0, 0], [1, 10], [3, 0]]}})", 2.0f, 5.0f},
        FormCase{"BareKeyList", R"({"curve": [[0, 0], [2, 4]]})", 0.5f, 1.0f},
        FormCase{"UnsortedKeys", R"({"curve": [[2, 4], [0, 0]]})", 1.5f, 3.0f},
        FormCase{"ArrayTangents", R"({"curve": {"keys": [[0, 0, 0, 1], [1, 0, 0, 0]]}})", 0.5f,
                 0.125f},
        FormCase{"ObjectKeys",
                 R"({"curve": {"keys": [{"time": 0, "value": 0, "outTangent": 1},
                                        {"time": 1, "value": 0, "inTangent": 0}]}})",
                 0.5f, 0.125f},
        FormCase{"WrapBoth", R"({"curve": {"keys": [[0, 0], [1, 10]], "wrap": "Loop"}})", 1.5f,
                 5.0f},
        FormCase{"PostWrapOnly",
                 R"({"curve": {"keys": [[0, 0], [1, 10]], "postWrap": "PingPong"}})", 1.25f, 7.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveDataErrors, BadKeysAreReportedWithTheirPlaceAndTheRestLoads) {
    struct Bad {
        const char* json;
        const char* pointer;
    };
    const Bad cases[] = {
        {R"({"curve": {"keys": [[0, 0], [1, "high"], [2, 2]]}})", "/curve/keys/1/1"},
        {R"({"curve": {"keys": [[0, 0], [1, 1, 0], [2, 2]]}})", "/curve/keys/1"},
        {R"({"curve": {"keys": [[0, 0], {"value": 1}, [2, 2]]}})", "/curve/keys/1"},
        {R"({"curve": {"keys": [[0, 0], [2, 2]], "wrap": "Sideways"}})", "/curve/wrap"},
        {R"({"curve": {"keys": [[0, 0], [2, 2]], "tangents": 1}})", "/curve/tangents"},
    };
    for (const Bad& c : cases) {
        engine::LogCapture log;
        Holder h;
        EXPECT_TRUE(Read(h, c.json));
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find(std::string("\"") + c.pointer + "\""), std::string::npos)
            << errors[0];
        // The good keys still make the curve.
        EXPECT_NEAR(h.curve.Evaluate(1.0f), 1.0f, 1e-5f) << c.json;
    }
}

TEST(CurveDataErrors, NotACurveKeepsTheDefault) {
    engine::LogCapture log;
    Holder h;
    h.curve = AnimationCurve::Constant(0, 1, 4);
    EXPECT_TRUE(Read(h, R"({"curve": "steep"})"));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(h.curve.Evaluate(0.5f), 4.0f);
}

TEST(CurveData, WritesWhatItReadsBack) {
    Holder h;
    h.curve = AnimationCurve({{0, 1, 0.5f, -2}, {1.5f, 3, 4, 0.25f}, {4, -1, 0, 0}});
    h.curve.SetPreWrap(CurveWrap::PingPong);
    h.curve.SetPostWrap(CurveWrap::Loop);
    const std::string text = engine::WriteObjectToText(engine::DataTypeOf<Holder>(), &h);
    Holder back;
    ASSERT_TRUE(Read(back, text));
    EXPECT_EQ(back.curve, h.curve) << text;
}

} // namespace
