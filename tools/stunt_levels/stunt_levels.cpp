// lanefire-stunt-levels: the stunt mode's levels and vehicles, made from a table of level
// parameters.
//
//   lanefire-stunt-levels --out assets                          # rewrite the levels
//   lanefire-stunt-levels --check assets --out <scratch>        # exit 1 if not current
//   lanefire-stunt-levels --out <scratch> --print-profiles      # each level's ridge, as (z, y)
//
// A level is a ridge ridden along +z from a start marker to an end trigger: flat run-ups
// between obstacles (rollers, table tops, kickers over a drop, gaps to jump), stars on the
// line a rider takes (on the ground and along the predicted flight over each jump), a
// nitro refill mark, and below it all a floor with a trigger that fails the run. Each row
// of kLevels gives a level's theme, seed, number and kinds of obstacles, their sizes, its
// hazards (wrecking balls swinging in the gaps, rocks or crates dropping into them, gates
// over some lips that flip a bike coming through at speed, decks that swing or turn over
// breaks in the run-ups) and
// the width of its riding surface; the layout follows from the seed. Flights are predicted
// with the bike's own push, drag and gravity, so every gap is one the bike clears with the
// throttle held. The themes (desert, dockyard, snowy pass, rooftops at night, canyon at
// dusk) set the sky, light, fog, ground, scenery and the moving props.
//
// Written below the output folder:
//   scenes/stunt/stunt_NN.json      the level scenes ("Stunt N" on the scene list)
//   models/stunt/level_NN_*.glb     each level's ridge, scenery and (at night) lit windows
//   models/stunt/*.glb              the shared props: wheel, star, nitro can, gate, rock
//   templates/stunt/*.json          the four bikes with their riders, the nitro refill and
//                                   the falling rock and crate
//   materials/stunt, textures/stunt the searchlight beams and the harbour's water
//
// Everything is seeded: the output is the same bytes on every run.

#include "engine/math/color.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"
#include "tools/model_kit/generated_files.hpp"
#include "tools/model_kit/mesh_builder.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::Color;
using engine::Vector3;
using modelkit::Hex;
using modelkit::MeshBuilder;
using modelkit::Rng;
using Json = nlohmann::ordered_json;

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------
// The level table. Add a row to add a level; the scene list names "Stunt 0" … "Stunt 48".
// ---------------------------------------------------------------------------------------

/// The looks of the levels: sky, light, ground and the scenery around the course.
enum class Theme { Desert, Dockyard, Snow, NightCity, Dusk };

/// Obstacle kinds (bits of LevelRow::kinds).
enum Kind : unsigned {
    kRoller = 1, // a smooth bump
    kTable = 2,  // up a kicker, along a flat top, down a landing
    kDrop = 4,   // up a kicker, fly, land on a downslope back to the ridge
    kGap = 8,    // up a kicker, over a gap in the ridge, onto a landing deck
};

/// Moving hazards and scenery (bits of LevelRow::hazards).
enum Hazard : unsigned {
    kStones = 1, // rocks drop through the gaps, every few seconds
    kSwing = 2,  // wrecking balls (or the theme's own swinging things) in the gaps
    kFlip = 4,   // a gate over the lip of some gaps: a bike through it at speed flips
    kBridge = 8, // moving decks over short breaks in the run-ups: a swinging one, a turning one
};

struct Range {
    float lo;
    float hi;
};

struct LevelRow {
    Theme theme;
    std::uint64_t seed;
    int obstacles;
    unsigned kinds;
    Range height; // of rollers, kickers and tables, m
    Range gap;    // of gaps, m
    Range runUp;  // flat run before each obstacle, m
    unsigned hazards = 0;
    float beam = 0; // half width of a narrow riding surface, m (0: the full ridge)
};

// clang-format off
const LevelRow kLevels[] = {
    // 0: a flat run over small rollers.
    {Theme::Desert, 100, 6, kRoller,                         {0.7f, 1.0f}, {0, 0},       {34, 44}},
    // 1: rollers and a first table top.
    {Theme::Desert, 101, 7, kRoller | kTable,                {0.9f, 1.4f}, {0, 0},       {34, 44}},
    // 2: kickers over drops, and the first short gaps.
    {Theme::Desert, 102, 8, kTable | kDrop | kGap,           {1.2f, 1.8f}, {3.5f, 5.0f}, {34, 42}},
    // 3: longer gaps.
    {Theme::Desert, 103, 9, kDrop | kGap,                    {1.6f, 2.2f}, {5.0f, 7.5f}, {32, 40}},
    // 4: everything so far, bigger.
    {Theme::Desert, 104, 10, kRoller | kTable | kDrop | kGap, {1.6f, 2.6f}, {6.0f, 9.0f}, {30, 40}},
    // 5 to 9: higher kickers, longer gaps, shorter run-ups.
    {Theme::Desert, 105, 10, kTable | kDrop | kGap,          {2.0f, 2.8f}, {7.0f, 10.0f}, {30, 38}},
    {Theme::Desert, 106, 11, kRoller | kDrop | kGap,         {2.2f, 3.0f}, {8.0f, 11.0f}, {28, 36}},
    {Theme::Desert, 107, 12, kGap,                           {2.4f, 3.2f}, {9.0f, 12.0f}, {28, 34}},
    {Theme::Desert, 108, 12, kTable | kGap,                  {2.6f, 3.4f}, {10.0f, 13.0f}, {26, 34}},
    {Theme::Desert, 109, 14, kRoller | kTable | kDrop | kGap, {2.6f, 3.6f}, {10.0f, 14.0f}, {24, 32}},
    // 10 to 19: the dockyard. Piers between cranes; wrecking balls swing in the gaps.
    {Theme::Dockyard, 110, 10, kRoller | kTable | kDrop | kGap, {2.0f, 3.0f}, {7.0f, 10.0f}, {30, 38}, kSwing, 0},
    {Theme::Dockyard, 111, 10, kDrop | kGap, {2.0f, 3.0f}, {7.1f, 10.1f}, {30, 38}, kSwing, 0},
    {Theme::Dockyard, 112, 11, kTable | kDrop | kGap, {2.1f, 3.1f}, {7.3f, 10.3f}, {29, 37}, kSwing, 0},
    {Theme::Dockyard, 113, 11, kRoller | kDrop | kGap, {2.1f, 3.1f}, {7.4f, 10.4f}, {29, 37}, kSwing, 0},
    {Theme::Dockyard, 114, 11, kGap, {2.1f, 3.1f}, {7.6f, 10.6f}, {29, 37}, kStones | kSwing, 0},
    {Theme::Dockyard, 115, 11, kTable | kGap, {2.2f, 3.2f}, {7.7f, 10.7f}, {29, 37}, kStones | kSwing, 0},
    {Theme::Dockyard, 116, 12, kRoller | kTable | kDrop | kGap, {2.2f, 3.2f}, {7.8f, 10.8f}, {28, 36}, kSwing, 0},
    {Theme::Dockyard, 117, 12, kDrop | kGap, {2.2f, 3.2f}, {8.0f, 11.0f}, {28, 36}, kStones | kSwing, 0},
    {Theme::Dockyard, 118, 12, kTable | kDrop | kGap, {2.3f, 3.3f}, {8.1f, 11.1f}, {28, 36}, kStones | kSwing, 0},
    {Theme::Dockyard, 119, 13, kRoller | kDrop | kGap, {2.3f, 3.3f}, {8.3f, 11.3f}, {27, 35}, kSwing, 0},
    // 20 to 29: the snowy pass. Longer gaps; rocks fall through them.
    {Theme::Snow, 120, 12, kGap, {2.2f, 3.2f}, {7.9f, 10.9f}, {28, 36}, kStones, 0},
    {Theme::Snow, 121, 12, kTable | kGap, {2.3f, 3.2f}, {8.0f, 11.0f}, {28, 36}, kStones, 0},
    {Theme::Snow, 122, 12, kRoller | kTable | kDrop | kGap, {2.3f, 3.3f}, {8.2f, 11.2f}, {28, 36}, kBridge, 0},
    {Theme::Snow, 123, 13, kDrop | kGap, {2.3f, 3.3f}, {8.3f, 11.3f}, {27, 35}, kStones | kFlip, 0},
    {Theme::Snow, 124, 13, kTable | kDrop | kGap, {2.4f, 3.3f}, {8.4f, 11.4f}, {27, 35}, kStones, 0},
    {Theme::Snow, 125, 13, kRoller | kDrop | kGap, {2.4f, 3.4f}, {8.6f, 11.6f}, {27, 35}, kBridge, 0},
    {Theme::Snow, 126, 13, kGap, {2.4f, 3.4f}, {8.7f, 11.7f}, {27, 35}, kStones, 0},
    {Theme::Snow, 227, 14, kTable | kGap, {2.5f, 3.4f}, {8.9f, 11.9f}, {26, 34}, kStones, 0},
    {Theme::Snow, 128, 14, kRoller | kTable | kDrop | kGap, {2.5f, 3.5f}, {9.0f, 12.0f}, {26, 34}, kBridge, 0},
    {Theme::Snow, 129, 14, kDrop | kGap, {2.5f, 3.5f}, {9.1f, 12.1f}, {26, 34}, kStones, 0},
    // 30 to 39: rooftops at night. Shorter run-ups; from 35 the roofs narrow to beams.
    {Theme::NightCity, 130, 14, kTable | kDrop | kGap, {2.4f, 3.4f}, {8.8f, 11.8f}, {26, 34}, kStones, 0},
    {Theme::NightCity, 131, 14, kRoller | kDrop | kGap, {2.5f, 3.4f}, {8.9f, 11.9f}, {26, 34}, kBridge, 0},
    {Theme::NightCity, 132, 14, kGap, {2.5f, 3.5f}, {9.0f, 12.0f}, {26, 34}, kStones, 0},
    {Theme::NightCity, 133, 14, kTable | kGap, {2.5f, 3.5f}, {9.2f, 12.2f}, {26, 34}, kStones | kSwing, 0},
    {Theme::NightCity, 134, 15, kRoller | kTable | kDrop | kGap, {2.6f, 3.5f}, {9.3f, 12.3f}, {25, 33}, kSwing | kBridge, 0},
    {Theme::NightCity, 135, 15, kDrop | kGap, {2.6f, 3.6f}, {9.5f, 12.5f}, {25, 33}, kStones | kSwing | kFlip, 2.2f},
    {Theme::NightCity, 136, 15, kTable | kDrop | kGap, {2.6f, 3.6f}, {9.6f, 12.6f}, {25, 33}, kStones | kSwing, 2.2f},
    {Theme::NightCity, 137, 15, kRoller | kDrop | kGap, {2.7f, 3.6f}, {9.7f, 12.7f}, {25, 33}, kSwing | kBridge, 2.2f},
    {Theme::NightCity, 138, 16, kGap, {2.7f, 3.6f}, {9.9f, 12.9f}, {24, 32}, kStones | kSwing, 2.2f},
    {Theme::NightCity, 139, 16, kTable | kGap, {2.8f, 3.7f}, {10.0f, 13.0f}, {24, 32}, kStones | kSwing, 2.2f},
    // 40 to 48: the canyon at dusk. The highest kickers and longest gaps, on narrow ledges from 44.
    {Theme::Dusk, 240, 15, kRoller | kTable | kDrop | kGap, {2.7f, 3.6f}, {9.6f, 12.6f}, {25, 33}, kSwing | kBridge, 0},
    {Theme::Dusk, 141, 16, kDrop | kGap, {2.7f, 3.6f}, {9.8f, 12.8f}, {24, 32}, kStones | kSwing, 0},
    {Theme::Dusk, 142, 16, kTable | kDrop | kGap, {2.7f, 3.7f}, {9.9f, 12.9f}, {24, 32}, kStones | kSwing, 0},
    {Theme::Dusk, 143, 16, kRoller | kDrop | kGap, {2.8f, 3.7f}, {10.1f, 13.1f}, {24, 32}, kSwing | kBridge, 0},
    {Theme::Dusk, 144, 16, kGap, {2.8f, 3.7f}, {10.2f, 13.2f}, {24, 32}, kStones | kSwing, 1.4f},
    {Theme::Dusk, 145, 17, kTable | kGap, {2.8f, 3.8f}, {10.3f, 13.3f}, {23, 31}, kStones | kSwing, 1.4f},
    {Theme::Dusk, 146, 17, kRoller | kTable | kDrop | kGap, {2.9f, 3.8f}, {10.5f, 13.5f}, {23, 31}, kSwing | kBridge, 1.4f},
    {Theme::Dusk, 147, 17, kDrop | kGap, {2.9f, 3.8f}, {10.6f, 13.6f}, {23, 31}, kStones | kSwing | kFlip, 1.4f},
    {Theme::Dusk, 148, 18, kTable | kDrop | kGap, {2.9f, 3.8f}, {10.8f, 13.8f}, {22, 30}, kStones | kSwing, 1.4f},
};
// clang-format on

// ---------------------------------------------------------------------------------------
// The bike. The level scenes, the prediction of flights and the vehicle template share
// these numbers.
// ---------------------------------------------------------------------------------------

constexpr float kBikeMass = 800.0f;
constexpr float kBikeDrag = 0.35f; // 1/s: the top speed is push / (mass * drag)
constexpr float kPush = 6500.0f;   // N at full throttle
constexpr float kWheelRadius = 0.42f;
constexpr float kAxle = 0.75f; // front and rear axle from the body's origin, m
constexpr float kSuspensionTop = 0.05f;
constexpr float kSuspension = 0.35f;
constexpr float kSpring = 60000.0f;
constexpr float kDamper = 7000.0f;
// At rest the wheel centres sit this far below the body's origin.
constexpr float kWheelDrop = kSuspensionTop - (kSuspension - kBikeMass * 9.81f / (2 * kSpring));
// The body's origin above the ground at rest.
constexpr float kRideHeight = kWheelRadius - kWheelDrop;
constexpr float kStep = 0.02f; // physics step, s

// Track and world.
constexpr float kHalfWidth = 4.0f;   // the ridge's half width, m
constexpr float kFloor = -12.0f;     // the canyon floor
constexpr float kFailHeight = -7.0f; // the fail trigger's centre
constexpr float kStartRun = 30.0f;   // flat before the first obstacle, m
constexpr float kEndRun = 40.0f;     // flat after the last, before the end trigger, m
constexpr float kRunOut = 70.0f;     // ridge after the end trigger, m
// Radius of the hollows at the foot of ramps and landings, m: at 25 m/s a bike feels 2.5 g.
constexpr double kConcaveRadius = 25.0;
// How long a flip gate's spin keeps the throttle's push off, s (its spin, the pause and the
// levelling).
constexpr double kFlipCoast = 0.9;
// A break in a run-up spanned by a moving deck, m.
constexpr double kBridgeBreak = 7.0;

// ---------------------------------------------------------------------------------------
// Numbers in files: three decimals, so the files read well and stay stable.
// ---------------------------------------------------------------------------------------

double R(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r; // no "-0.0"
}
Json V(double x, double y, double z) {
    return Json::array({R(x), R(y), R(z)});
}
Json V(const Vector3& v) {
    return V(v.x, v.y, v.z);
}
Json Q(const engine::Quaternion& q) {
    return Json::array({R(q.x), R(q.y), R(q.z), R(q.w)});
}
Json Ref(const std::string& target) {
    return Json{{"ref", target}};
}
std::string HexOf(const Color& c) {
    char text[8];
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    return text;
}
Json Obj(const std::string& name) {
    return Json{{"name", name}};
}
void AddComponent(Json& object, Json component) {
    object["components"].push_back(std::move(component));
}
void AddChild(Json& object, Json child) {
    object["children"].push_back(std::move(child));
}
Json Renderer(const std::string& mesh, const std::string& colour = "") {
    Json r{{"type", "MeshRenderer"}, {"mesh", mesh}};
    if (!colour.empty())
        r["color"] = colour;
    return r;
}
// A primitive shape as an object: a box of `size`, centred at `at`.
Json Box(const std::string& name, const Vector3& at, const Vector3& size, const std::string& colour,
         const engine::Quaternion& turn = engine::Quaternion::Identity()) {
    Json o = Obj(name);
    o["position"] = V(at);
    if (!(turn == engine::Quaternion::Identity()))
        o["rotation"] = Q(turn);
    o["scale"] = V(size);
    AddComponent(o, Renderer("primitives/box", colour));
    return o;
}
// A capsule from a to b of radius r (the built-in capsule: radius 0.5, 2 long, along y).
Json Limb(const std::string& name, const Vector3& a, const Vector3& b, float r,
          const std::string& colour) {
    const Vector3 d = b - a;
    const float length = std::max(d.Magnitude(), 2.0f * r);
    Json o = Obj(name);
    o["position"] = V((a + b) * 0.5f);
    o["rotation"] = Q(engine::Quaternion::FromToRotation(Vector3::Up(), d));
    o["scale"] = V(2.0f * r, length * 0.5f, 2.0f * r);
    AddComponent(o, Renderer("primitives/capsule", colour));
    return o;
}
Json Text(const std::string& text, int size, const std::string& colour,
          const std::string& alignment = "MiddleCenter", bool bold = true) {
    return Json{{"type", "Text"},
                {"text", text},
                {"font", bold ? "fonts/Play-Bold" : "fonts/Play-Regular"},
                {"fontSize", size},
                {"color", colour},
                {"alignment", alignment},
                {"raycastTarget", false}};
}
// An interface element placed by its anchor (fractions of the screen) with a size in
// reference pixels (1920 x 1080).
Json Ui(const std::string& name, float ax, float ay, float px, float py, float w, float h,
        float pivotX = 0.5f, float pivotY = 0.5f) {
    Json o = Obj(name);
    AddComponent(o, Json{{"type", "RectTransform"},
                         {"anchorMin", Json::array({ax, ay})},
                         {"anchorMax", Json::array({ax, ay})},
                         {"pivot", Json::array({pivotX, pivotY})},
                         {"anchoredPosition", Json::array({px, py})},
                         {"sizeDelta", Json::array({w, h})}});
    return o;
}
Json Image(const std::string& colour) {
    return Json{{"type", "Image"}, {"color", colour}, {"raycastTarget", false}};
}
Json Audio(const std::string& clip, bool loop, float volume = 1.0f) {
    return Json{{"type", "AudioSource"},
                {"clip", clip},
                {"loop", loop},
                {"volume", volume},
                {"playOnEnable", false}};
}

/// A particle effect in world space: lifetimes, speeds and sizes as [min, max], a start
/// colour, so many a second (or in one burst, when `burst` is above 0), from a cone of
/// `angle` degrees or a sphere (angle 0) of `radius`.
struct Emitter {
    Range lifetime, speed, size;
    const char* colour;
    float rate;
    int burst;
    float angle;
    float radius;
    bool additive;
};
Json Particles(const Emitter& e) {
    auto range = [](Range r) { return Json::array({R(r.lo), R(r.hi)}); };
    Json j{{"type", "ParticleSystem"},     {"startLifetime", range(e.lifetime)},
           {"startSpeed", range(e.speed)}, {"startSize", range(e.size)},
           {"startColor", e.colour},       {"rateOverTime", R(e.rate)}};
    if (e.burst > 0)
        j["bursts"] = Json::array({Json{{"time", 0}, {"count", e.burst}}});
    j["shape"] = e.angle > 0 ? "Cone" : "Sphere";
    if (e.angle > 0)
        j["shapeAngle"] = R(e.angle);
    j["shapeRadius"] = R(e.radius);
    j["blend"] = e.additive ? "Additive" : "Alpha";
    j["simulationSpace"] = "World";
    return j;
}
// A curve over a particle's life from a to b.
Json OverLife(double a, double b) {
    return Json{{"keys", Json::array({Json::array({0, a}), Json::array({1, b})})}};
}

// ---------------------------------------------------------------------------------------
// Shared models.
// ---------------------------------------------------------------------------------------

const Color kTyre = Hex("#1b1c20");
const Color kRim = Hex("#5b606b");
const Color kHub = Hex("#c9ced6");
const Color kStarGold = Hex("#ffd23f");
const Color kStarFace = Hex("#ffe27a");

// A wheel of radius 1 and width 1 along x, centred: a 12-sided tyre with a hub.
MeshBuilder WheelModel() {
    MeshBuilder m;
    constexpr int n = 12;
    auto at = [](int i, float r, float x) {
        const double a = 2.0 * kPi * i / n;
        return Vector3{x, static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
    };
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Tread, facing out.
        m.AddQuad(at(i, 1.0f, -0.5f), at(j, 1.0f, -0.5f), at(j, 1.0f, 0.5f), at(i, 1.0f, 0.5f),
                  kTyre);
        // Side walls (tyre ring, then the rim disc), on both sides.
        for (float side : {-0.5f, 0.5f}) {
            const bool plus = side > 0;
            const Vector3 o0 = at(i, 1.0f, side), o1 = at(j, 1.0f, side);
            const Vector3 i0 = at(i, 0.7f, side), i1 = at(j, 0.7f, side);
            const Vector3 h0 = at(i, 0.22f, side * 1.02f), h1 = at(j, 0.22f, side * 1.02f);
            const Vector3 c{side * 1.04f, 0.0f, 0.0f};
            if (plus) {
                m.AddQuad(o0, i0, i1, o1, kTyre);
                m.AddQuad(i0, h0, h1, i1, kRim);
                m.AddPolygon({h0, c, h1}, kHub);
            } else {
                m.AddQuad(o0, o1, i1, i0, kTyre);
                m.AddQuad(i0, i1, h1, h0, kRim);
                m.AddPolygon({h0, h1, c}, kHub);
            }
        }
    }
    return m;
}

// A five-pointed star 1.4 m across, 0.3 m thick, facing ±x (the camera's side).
MeshBuilder StarModel() {
    MeshBuilder m;
    std::vector<Vector3> front, back;
    for (int i = 0; i < 10; ++i) {
        const double a = kPi / 2 + kPi * i / 5;
        const float r = i % 2 == 0 ? 0.7f : 0.3f;
        front.push_back(
            {0.15f, static_cast<float>(r * std::sin(a)), static_cast<float>(r * std::cos(a))});
        back.push_back({-0.15f, front.back().y, front.back().z});
    }
    const Vector3 cf{0.22f, 0, 0}, cb{-0.22f, 0, 0};
    for (int i = 0; i < 10; ++i) {
        const int j = (i + 1) % 10;
        m.AddPolygon({front[j], front[i], cf}, kStarFace);
        m.AddPolygon({back[i], back[j], cb}, kStarFace);
        m.AddQuad(front[i], front[j], back[j], back[i], kStarGold);
    }
    return m;
}

// A nitro can: a red hexagonal bottle with a silver cap, 1.2 m tall, standing on its base.
MeshBuilder NitroModel() {
    MeshBuilder m;
    const Color red = Hex("#ff3b30"), cap = Hex("#c9ced6"), band = Hex("#f5f5f5");
    auto ring = [](float r, float y) {
        std::vector<Vector3> p;
        for (int i = 0; i < 6; ++i) {
            const double a = 2.0 * kPi * i / 6;
            p.push_back(
                {static_cast<float>(r * std::cos(a)), y, static_cast<float>(r * std::sin(a))});
        }
        return p;
    };
    auto band3 = [&](const std::vector<Vector3>& lo, const std::vector<Vector3>& hi,
                     const Color& c) {
        for (int i = 0; i < 6; ++i) {
            const int j = (i + 1) % 6;
            m.AddQuad(lo[i], hi[i], hi[j], lo[j], c);
        }
    };
    const auto b0 = ring(0.35f, 0.0f), b1 = ring(0.35f, 0.55f), b2 = ring(0.35f, 0.7f),
               b3 = ring(0.35f, 0.9f), b4 = ring(0.15f, 1.05f), b5 = ring(0.15f, 1.2f);
    band3(b0, b1, red);
    band3(b1, b2, band);
    band3(b2, b3, red);
    band3(b3, b4, red);
    band3(b4, b5, cap);
    std::vector<Vector3> top(b5.rbegin(), b5.rend());
    m.AddPolygon(b5, cap);
    (void)top;
    return m;
}

// A rock about 1.8 m across: a ring of eight points between a top and a bottom point, each
// pushed in or out a little, flat-shaded.
MeshBuilder RockModel() {
    MeshBuilder m;
    Rng rng(7);
    const Color faces[] = {Hex("#8a8f99"), Hex("#737883"), Hex("#9ea3ad")};
    std::vector<Vector3> ring;
    for (int i = 0; i < 8; ++i) {
        const double a = 2.0 * kPi * i / 8;
        const float r = rng.Range(0.75f, 0.95f);
        ring.push_back({static_cast<float>(r * std::cos(a)), rng.Range(-0.15f, 0.15f),
                        static_cast<float>(r * std::sin(a))});
    }
    const Vector3 top{0.08f, 0.85f, -0.05f}, bottom{-0.05f, -0.8f, 0.06f};
    for (int i = 0; i < 8; ++i) {
        const int j = (i + 1) % 8;
        m.AddPolygon({ring[i], top, ring[j]}, faces[i % 3]);
        m.AddPolygon({bottom, ring[i], ring[j]}, faces[(i + 1) % 3]);
    }
    return m;
}

// The finish gate: two posts and a chequered banner across the ridge, at z = 0.
MeshBuilder GateModel() {
    MeshBuilder m;
    const Color post = Hex("#2c3a5c"), light = Hex("#eef2fa"), dark = Hex("#141b2d");
    for (float x : {-kHalfWidth - 0.4f, kHalfWidth + 0.4f})
        m.AddBox({x, 3.0f, 0}, Vector3::Right(), Vector3::Up(), Vector3::Forward(),
                 {0.25f, 3.0f, 0.25f}, post);
    const int cells = 12;
    const float w = (2 * kHalfWidth + 0.8f) / cells;
    for (int i = 0; i < cells; ++i)
        for (int row = 0; row < 2; ++row) {
            const float x = -kHalfWidth - 0.4f + w * (i + 0.5f);
            m.AddBox({x, 5.3f + 0.4f * row, 0}, Vector3::Right(), Vector3::Up(), Vector3::Forward(),
                     {w * 0.5f, 0.2f, 0.12f}, (i + row) % 2 == 0 ? light : dark, true);
        }
    return m;
}

// ---------------------------------------------------------------------------------------
// Textures: small RGBA images written as PNG, uncompressed (stored deflate blocks), so the
// bytes depend on nothing but the pixels.
// ---------------------------------------------------------------------------------------

std::uint32_t Crc32(const unsigned char* data, std::size_t n) {
    std::uint32_t crc = ~0u;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<unsigned char> Png(int width, int height, const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [](std::vector<unsigned char>& v, std::uint32_t x) {
        for (int shift = 24; shift >= 0; shift -= 8)
            v.push_back(static_cast<unsigned char>(x >> shift));
    };
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, Crc32(body.data(), body.size()));
    };
    std::vector<unsigned char> header;
    be32(header, static_cast<std::uint32_t>(width));
    be32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, no interlace
    chunk("IHDR", header);
    // Rows, each after a filter byte of 0; then zlib around stored blocks of up to 65535.
    std::vector<unsigned char> raw;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(row * y),
                   rgba.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)));
    }
    std::vector<unsigned char> z{0x78, 0x01};
    for (std::size_t at = 0; at < raw.size();) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                           static_cast<unsigned char>(~n), static_cast<unsigned char>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

// Harbour water, 64 pixels square and seamless: dark blue with bands of lighter ripples.
std::vector<unsigned char> WaterTexture() {
    constexpr int n = 64;
    const Color deep = Hex("#2b5a75"), mid = Hex("#3a7594"), crest = Hex("#8cc4dc");
    std::vector<unsigned char> px;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double u = static_cast<double>(x) / n, v = static_cast<double>(y) / n;
            const double wave = std::sin(2 * kPi * (2 * v + 0.12 * std::sin(2 * kPi * u)));
            const Color c = wave > 0.9 ? crest : (wave > 0.4 ? mid : deep);
            for (float channel : {c.r, c.g, c.b, 1.0f})
                px.push_back(static_cast<unsigned char>(std::lround(channel * 255)));
        }
    return Png(n, n, px);
}

// ---------------------------------------------------------------------------------------
// Profiles and flights.
// ---------------------------------------------------------------------------------------

struct Point {
    double z;
    double y;
};
/// A stretch of ridge without a break.
using Piece = std::vector<Point>;

/// The point-mass bike: along the ground it is pushed, held back by drag and by the slope;
/// in the air it is pushed along +z, held back by drag and falls.
struct FlightModel {
    double push = kPush / kBikeMass; // m/s^2
    double drag = kBikeDrag;
};

// Speed after riding a profile from `speed`, sampling it every step.
double RideAlong(const Piece& piece, std::size_t from, std::size_t to, double speed,
                 const FlightModel& f) {
    for (std::size_t i = from; i + 1 <= to && i + 1 < piece.size(); ++i) {
        const double dz = piece[i + 1].z - piece[i].z, dy = piece[i + 1].y - piece[i].y;
        const double length = std::sqrt(dz * dz + dy * dy);
        const double sine = length > 0 ? dy / length : 0;
        double travelled = 0;
        while (travelled < length) {
            const double a = f.push * (dz / std::max(length, 1e-9)) - 9.81 * sine;
            // A bike too slow for a climb still gets over it (slowly): no endless loop.
            speed = std::max((speed + a * kStep) / (1 + f.drag * kStep), 1.0);
            travelled += speed * kStep;
        }
    }
    return speed;
}

struct Flight {
    std::vector<Point> path; // one point per step, from take-off until it meets `landing`
    bool landed = false;
};

// From a lip at (z, y) with `speed` along `angle` (degrees up), until the path comes down
// through the height of `landing` (a profile), or 6 s.
// With `coast` > 0 the throttle's push is off for that long from the lip (a flip's spin).
Flight Fly(Point lip, double speed, double angle, const Piece& landing, const FlightModel& f,
           double coast = 0.0) {
    Flight flight;
    double z = lip.z, y = lip.y + kRideHeight;
    double vz = speed * std::cos(angle * kPi / 180), vy = speed * std::sin(angle * kPi / 180);
    auto groundAt = [&](double at, bool& over) {
        over = false;
        for (std::size_t i = 0; i + 1 < landing.size(); ++i)
            if (at >= landing[i].z && at <= landing[i + 1].z) {
                over = true;
                const double t =
                    (at - landing[i].z) / std::max(landing[i + 1].z - landing[i].z, 1e-9);
                return landing[i].y + t * (landing[i + 1].y - landing[i].y);
            }
        return -1e9;
    };
    for (int step = 0; step < 300; ++step) {
        flight.path.push_back({z, y});
        const double push = step * kStep < coast ? 0.0 : f.push;
        vz = (vz + push * kStep) / (1 + f.drag * kStep);
        vy = (vy - 9.81 * kStep) / (1 + f.drag * kStep);
        z += vz * kStep;
        y += vy * kStep;
        bool over = false;
        const double ground = groundAt(z, over);
        if (over && vy < 0 && y - kRideHeight <= ground) {
            flight.path.push_back({z, ground + kRideHeight});
            flight.landed = true;
            return flight;
        }
    }
    return flight;
}

// ---------------------------------------------------------------------------------------
// A level: its pieces of ridge, stars, marks.
// ---------------------------------------------------------------------------------------

/// A gap in the ridge: where its lip is and how far it is to the landing.
struct GapMark {
    double lipZ;
    double lipY;
    double length;
    bool flip = false; // a flip gate stands over the lip
};

struct Level {
    int index = 0;
    const LevelRow* row = nullptr;
    float halfWidth = kHalfWidth; // of the riding surface
    std::vector<Piece> pieces;
    std::vector<GapMark> gaps;
    std::vector<GapMark> bridges; // breaks in a run-up that a moving deck spans
    std::vector<Vector3> stars;
    std::vector<Vector3> nitroMarks;
    double endZ = 0;
};

class CourseBuilder {
public:
    explicit CourseBuilder(Level& level)
        : level_(level) {
        level_.pieces.push_back({{-20.0, 0.0}});
    }

    Piece& Current() { return level_.pieces.back(); }
    Point End() { return Current().back(); }

    void LineTo(double z, double y) { Current().push_back({z, y}); }
    void Flat(double length) { LineTo(End().z + length, End().y); }

    // A bend in the profile from the present slope to `toDegrees` (positive climbing) over
    // a circle of radius `radius`, sampled every 4 degrees.
    void Bend(double toDegrees, double radius) {
        const double from = Slope();
        const int steps =
            std::max(1, static_cast<int>(std::ceil(std::fabs(toDegrees - from) / 4.0)));
        for (int i = 1; i <= steps; ++i) {
            const double a0 = (from + (toDegrees - from) * (i - 1) / steps) * kPi / 180;
            const double a1 = (from + (toDegrees - from) * i / steps) * kPi / 180;
            const double chord = radius * std::fabs(a1 - a0);
            const double mid = 0.5 * (a0 + a1);
            LineTo(End().z + chord * std::cos(mid), End().y + chord * std::sin(mid));
        }
    }
    // Straight on at the present slope until the height is `y`.
    void ClimbTo(double y) {
        const double s = std::tan(Slope() * kPi / 180);
        const double run = std::fabs(s) < 1e-6 ? 0.0 : (y - End().y) / s;
        if (run > 1e-6) // never backwards
            LineTo(End().z + run, y);
    }
    // Down (or up) the present slope and round off onto the flat with a bend of `radius`,
    // ending at height y.
    void LevelOutAt(double y, double radius) {
        const double a = Slope() * kPi / 180;
        const double room = std::fabs(End().y - y);
        // The bend's own change of height must fit in what is left to climb or fall.
        if (radius * (1 - std::cos(a)) > room)
            radius = room / std::max(1 - std::cos(a), 1e-6);
        const double rise = radius * (1 - std::cos(a));
        ClimbTo(a < 0 ? y + rise : y - rise);
        Bend(0.0, radius);
        Current().back().y = y; // the sampled bend ends within millimetres; make it exact
    }
    double Slope() {
        const Piece& p = Current();
        if (p.size() < 2)
            return 0;
        const Point a = p[p.size() - 2], b = p.back();
        return std::atan2(b.y - a.y, b.z - a.z) * 180 / kPi;
    }
    void Break(double gap, double y) { level_.pieces.push_back({{End().z + gap, y}}); }

    // Stars in a line on the ground ahead: `count` of them `spacing` apart.
    void GroundStars(double from, int count, double spacing) {
        // Not where the bike is still in the air after the last jump.
        from = std::max(from, landedAt_ + 4.0);
        for (int i = 0; i < count; ++i)
            level_.stars.push_back({0.0f, static_cast<float>(HeightAt(from + i * spacing) + 1.1),
                                    static_cast<float>(from + i * spacing)});
    }
    double HeightAt(double z) const {
        for (const Piece& p : level_.pieces)
            for (std::size_t i = 0; i + 1 < p.size(); ++i)
                if (z >= p[i].z && z <= p[i + 1].z) {
                    const double t = (z - p[i].z) / std::max(p[i + 1].z - p[i].z, 1e-9);
                    return p[i].y + t * (p[i + 1].y - p[i].y);
                }
        return 0;
    }
    void FlightStars(const Flight& flight) {
        // Three stars through the middle of the flight, where the bike's body passes.
        const std::size_t n = flight.path.size();
        if (n < 8)
            return;
        landedAt_ = std::max(landedAt_, flight.path.back().z);
        for (double t : {0.3, 0.5, 0.7}) {
            const Point p = flight.path[static_cast<std::size_t>(t * (n - 1))];
            level_.stars.push_back({0.0f, static_cast<float>(p.y + 0.1), static_cast<float>(p.z)});
        }
    }
    // The speed a bike riding the whole course so far with the throttle held has here.
    double SpeedHere(double startSpeed) const {
        double v = startSpeed;
        FlightModel f;
        for (const Piece& p : level_.pieces)
            v = RideAlong(p, 0, p.size() - 1, v, f);
        return v;
    }

private:
    Level& level_;
    double landedAt_ = -1e9;
};

// The speed a bike holds on the flat with the throttle open.
double TopSpeed() {
    const FlightModel f;
    return f.push / f.drag;
}

Level LayOut(int index, const LevelRow& row) {
    Level level;
    level.index = index;
    level.row = &row;
    level.halfWidth = row.beam > 0 ? row.beam : kHalfWidth;
    Rng rng(row.seed);
    CourseBuilder c(level);
    c.Flat(20.0 + kStartRun); // the start marker stands at z = 0
    c.GroundStars(14.0, 3, 4.0);
    std::vector<Kind> kinds;
    for (Kind k : {kRoller, kTable, kDrop, kGap})
        if (row.kinds & k)
            kinds.push_back(k);
    const FlightModel f;
    const int nitroAt = row.obstacles / 2;
    for (int i = 0; i < row.obstacles; ++i) {
        const Kind kind =
            kinds[static_cast<std::size_t>(rng.Below(static_cast<int>(kinds.size())))];
        const double h = rng.Range(row.height.lo, row.height.hi);
        if (i > 0) {
            const double run = rng.Range(row.runUp.lo, row.runUp.hi);
            const double from = c.End().z;
            // A moving deck over a break late in the run-up, past its stars, with room to
            // settle before what comes next.
            const double at = run * 0.62;
            if ((row.hazards & kBridge) && i % 3 == 1 && i != nitroAt &&
                at + kBridgeBreak + 4.0 <= run) {
                c.Flat(at);
                level.bridges.push_back({c.End().z, c.End().y, kBridgeBreak});
                c.Break(kBridgeBreak, c.End().y);
                c.Flat(run - at - kBridgeBreak);
            } else {
                c.Flat(run);
            }
            c.GroundStars(from + run * 0.3, 3, 3.5);
            if (i == nitroAt)
                level.nitroMarks.push_back({0.0f, 0.0f, static_cast<float>(from + run * 0.75)});
        }
        const double y0 = c.End().y;
        if (kind == kRoller) {
            // A smooth bump, half a cosine up and down; never so high that its slope throws a
            // fast bike up like a kicker.
            const double hr = std::min(h, 1.4);
            const double length = 10.0 + 4.0 * hr;
            const double z0 = c.End().z;
            for (int k = 1; k <= 16; ++k) {
                const double t = k / 16.0;
                c.LineTo(z0 + length * t, y0 + hr * 0.5 * (1 - std::cos(2 * kPi * t)));
            }
            level.stars.push_back(
                {0.0f, static_cast<float>(y0 + hr + 1.3), static_cast<float>(z0 + length / 2)});
            continue;
        }
        // A kicker: bend up to the ramp angle, climb, and leave at the lip.
        const double angle = kind == kTable ? 14.0 + 3.0 * h : 16.0 + 3.0 * h;
        // The bend into the ramp is wide, so a fast bike is not thrown on its back by it;
        // on a low ramp it takes up at most 80 % of the height.
        const double a = angle * kPi / 180;
        c.Bend(angle, std::min(kConcaveRadius, 0.8 * h / (1 - std::cos(a))));
        c.ClimbTo(y0 + h);
        const Point lip = c.End();
        // What the bike brings to the lip: a landing and the climb cost it a little more
        // than the point-mass model knows.
        const double speed = std::clamp(0.94 * c.SpeedHere(TopSpeed() * 0.6), 18.0, 21.0);
        if (kind == kTable) {
            // A flat top as long as the jump, then a landing slope down.
            const double top = 8.0 + 4.0 * h;
            c.Bend(0.0, 4.0);
            c.Flat(top);
            c.Bend(-angle, 6.0);
            c.LevelOutAt(y0, kConcaveRadius);
            c.GroundStars(lip.z + 2.0, 2, top * 0.5);
            continue;
        }
        if (kind == kDrop) {
            // Off the lip, down to a slope that starts lower and meets the ridge again: the
            // landing lies where the flight comes down.
            const double deck = 1.0;
            c.Bend(0.0, 1.5);
            Piece landing;
            const Point edge = c.End();
            const double slope = std::tan((angle + 4.0) * kPi / 180);
            const double run = (edge.y - y0) / slope;
            landing.push_back({edge.z, edge.y});
            landing.push_back({edge.z + deck, edge.y});
            landing.push_back({edge.z + deck + run + 40.0, y0});
            const Flight flight = Fly(lip, speed, c.Slope() + angle, landing, f);
            c.Flat(deck);
            // Drop to the landing slope's start after a short step, then down.
            c.Bend(-(angle + 4.0), 2.0);
            c.LevelOutAt(y0, kConcaveRadius);
            c.FlightStars(flight);
            continue;
        }
        // A gap: the ridge breaks off at the lip and starts again `gap` further on, a little
        // lower, with a deck and a landing slope. A gap the predicted flight would not
        // clear with room to spare is shortened.
        double gap = rng.Range(row.gap.lo, row.gap.hi);
        const double landY = y0 + h - 0.6;
        // Every third gap of a level with flip gates has one: the flip takes the push away
        // for its first part, so that gap is sized for the shorter flight.
        const bool flip = (row.hazards & kFlip) && level.gaps.size() % 3 == 2;
        const double coast = flip ? kFlipCoast : 0.0;
        Piece probe{{lip.z, landY}, {lip.z + 400.0, landY}};
        const Flight reach = Fly(lip, speed, angle, probe, f);
        const Flight coasting = Fly(lip, speed, angle, probe, f, coast);
        const double reachZ = reach.landed ? reach.path.back().z - lip.z : 0.0;
        const double coastZ = coasting.landed ? coasting.path.back().z - lip.z : 0.0;
        gap = std::min(gap, coastZ * 0.6);
        level.gaps.push_back({lip.z, lip.y, gap, flip});
        c.Break(gap, landY);
        const double deck = std::max(4.0, reachZ - gap + 2.0);
        c.Flat(deck);
        c.Bend(-18.0, 6.0);
        c.LevelOutAt(y0, kConcaveRadius);
        Piece landing{{lip.z + gap, landY}, {lip.z + gap + deck, landY}};
        c.FlightStars(Fly(lip, speed, angle, landing, f, coast));
    }
    c.Flat(kEndRun);
    level.endZ = c.End().z;
    c.Flat(kRunOut);
    return level;
}

// ---------------------------------------------------------------------------------------
// Looks.
// ---------------------------------------------------------------------------------------

struct Palette {
    Color skyTop, horizon, skyBottom;
    Color top, edge;                 // the ridge's riding surface and its rims
    Color rock, rockDark, rockLight; // the ridge's sides, in bands
    Color floor;
    Color mesa, mesaDark; // the masses behind: mesas, stacks, peaks, towers
    Color accent;         // cacti, container paint, pines, lit windows
    // Light and air.
    Color fog;
    float fogStart, fogEnd;
    Vector3 sun; // light colour
    float sunIntensity;
    Vector3 sunAngles; // Euler degrees
    float ambient;
};

// clang-format off
Palette PaletteOf(Theme theme) {
    //       sky top, horizon, bottom;              riding top, rims;
    //       rock, dark, light;                     floor; masses, dark; accent;
    //       fog, start, end; light, intensity, angles; ambient
    switch (theme) {
    case Theme::Dockyard: // grey piers over a dark harbour, stacks of containers, cranes
        return {Hex("#4f7fae"), Hex("#d3dde4"), Hex("#8aa0b0"), Hex("#9a9c9e"), Hex("#f2c230"),
                Hex("#5a6068"), Hex("#3a3f45"), Hex("#6c7279"), Hex("#2f5f7a"), Hex("#b8412f"),
                Hex("#1f6f8b"), Hex("#f2c230"),
                Hex("#d3dde4"), 80, 340, {1.0f, 0.97f, 0.92f}, 1.0f, {45, -140, 0}, 0.85f};
    case Theme::Snow: // snow on grey rock, peaks far behind, pines in the shaded snow below
        return {Hex("#5d8fd6"), Hex("#e8f0fa"), Hex("#c7d6e8"), Hex("#f4f8fc"), Hex("#cfe0f0"),
                Hex("#545a64"), Hex("#3e434c"), Hex("#666b74"), Hex("#b4c4d8"), Hex("#8c97a8"),
                Hex("#5f6a7c"), Hex("#2f5d45"),
                Hex("#e8f0fa"), 80, 420, {1.0f, 0.98f, 0.95f}, 1.05f, {30, -110, 0}, 0.95f};
    case Theme::NightCity: // rooftops under a dark violet sky, towers with lit windows
        return {Hex("#070b1e"), Hex("#3a2a5e"), Hex("#120f24"), Hex("#5a606e"), Hex("#ff4fa8"),
                Hex("#2a2f3d"), Hex("#1b1f2a"), Hex("#353b4b"), Hex("#1a1c24"), Hex("#222838"),
                Hex("#161a26"), Hex("#ffd27a"),
                Hex("#2a2246"), 60, 300, {0.7f, 0.76f, 1.0f}, 0.85f, {50, -130, 0}, 0.8f};
    case Theme::Dusk: // the canyon again, under a low orange sun
        return {Hex("#2e3a78"), Hex("#ff9a5c"), Hex("#a4503a"), Hex("#c98f63"), Hex("#e8c49c"),
                Hex("#8e4a33"), Hex("#5e2f22"), Hex("#a8603f"), Hex("#b0764e"), Hex("#7a3f2c"),
                Hex("#552a1f"), Hex("#4c6b3a"),
                Hex("#f0a070"), 80, 340, {1.0f, 0.66f, 0.45f}, 1.0f, {14, -100, 0}, 0.75f};
    case Theme::Desert:
        break;
    }
    return {Hex("#6fa8dc"), Hex("#f6dcae"), Hex("#c98b4f"), Hex("#d9b27c"), Hex("#f2e3c6"),
            Hex("#b5623a"), Hex("#8a4529"), Hex("#c97f4f"), Hex("#deae6e"), Hex("#b86a3e"),
            Hex("#914f2e"), Hex("#5e8f4a"),
            Hex("#f6dcae"), 90, 360, {1.0f, 0.93f, 0.8f}, 1.1f, {38, -120, 0}, 0.9f};
}
// clang-format on

// The ridge: for each piece, its top, its sides in bands of rock down to the floor, and
// its ends.
MeshBuilder RidgeModel(const Level& level, const Palette& p) {
    MeshBuilder m;
    const float w = level.halfWidth, rim = std::min(0.35f, level.halfWidth * 0.15f);
    struct Band {
        float lo, hi;
        Color c;
    };
    const Band bands[] = {
        {kFloor - 2, -6.0f, p.rockDark}, {-6.0f, -2.5f, p.rock}, {-2.5f, 40.0f, p.rockLight}};
    for (const Piece& piece : level.pieces) {
        for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
            const float z0 = static_cast<float>(piece[i].z),
                        z1 = static_cast<float>(piece[i + 1].z);
            const float y0 = static_cast<float>(piece[i].y),
                        y1 = static_cast<float>(piece[i + 1].y);
            // Top: the rims and the middle.
            auto strip = [&](float xa, float xb, const Color& c) {
                m.AddQuad({xa, y0, z0}, {xa, y1, z1}, {xb, y1, z1}, {xb, y0, z0}, c);
            };
            strip(-w, -w + rim, p.edge);
            strip(-w + rim, w - rim, p.top);
            strip(w - rim, w, p.edge);
            // Sides, band by band, each cut off at the top.
            for (const Band& b : bands) {
                const float t0 = std::min(b.hi, y0), t1 = std::min(b.hi, y1);
                if (t0 <= b.lo && t1 <= b.lo)
                    continue;
                const float s0 = std::max(t0, b.lo), s1 = std::max(t1, b.lo);
                // +x side, facing +x.
                m.AddQuad({w, b.lo, z0}, {w, s0, z0}, {w, s1, z1}, {w, b.lo, z1}, b.c);
                // -x side, facing -x.
                m.AddQuad({-w, b.lo, z0}, {-w, b.lo, z1}, {-w, s1, z1}, {-w, s0, z0}, b.c);
            }
        }
        // The ends: the first faces -z, the last +z.
        const Point a = piece.front(), b = piece.back();
        const float fa = static_cast<float>(a.y), fb = static_cast<float>(b.y);
        m.AddQuad({-w, kFloor - 2, static_cast<float>(a.z)}, {-w, fa, static_cast<float>(a.z)},
                  {w, fa, static_cast<float>(a.z)}, {w, kFloor - 2, static_cast<float>(a.z)},
                  p.rock);
        m.AddQuad({w, kFloor - 2, static_cast<float>(b.z)}, {w, fb, static_cast<float>(b.z)},
                  {-w, fb, static_cast<float>(b.z)}, {-w, kFloor - 2, static_cast<float>(b.z)},
                  p.rock);
    }
    return m;
}

// A mesa: a tapering block of rock with a flat top, in two bands.
void AddMesa(MeshBuilder& m, const Vector3& base, float halfX, float halfZ, float height,
             float taper, const Palette& p) {
    auto ring = [&](float y, float shrink) {
        const float hx = halfX * shrink, hz = halfZ * shrink;
        return std::vector<Vector3>{{base.x - hx, y, base.z - hz},
                                    {base.x - hx, y, base.z + hz},
                                    {base.x + hx, y, base.z + hz},
                                    {base.x + hx, y, base.z - hz}};
    };
    const float mid = base.y + height * 0.55f;
    const auto r0 = ring(base.y, 1.0f), r1 = ring(mid, 1.0f - taper * 0.55f),
               r2 = ring(base.y + height, 1.0f - taper);
    auto band = [&](const std::vector<Vector3>& lo, const std::vector<Vector3>& hi,
                    const Color& c) {
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            m.AddQuad(lo[i], hi[i], hi[j], lo[j], c);
        }
    };
    band(r0, r1, p.mesaDark);
    band(r1, r2, p.mesa);
    m.AddPolygon({r2[0], r2[1], r2[2], r2[3]}, p.top);
}

// The canyon: mesas behind the ridge, boulders and cacti in front, below it.
void CanyonScenery(MeshBuilder& m, float z0, float z1, const Palette& p, Rng& rng) {
    // Two rows of mesas behind the ridge.
    for (const auto& rowParams : {std::pair{-75.0f, -110.0f}, std::pair{-150.0f, -230.0f}})
        for (float z = z0 + 20.0f; z < z1 - 20.0f;) {
            const float hx = rng.Range(8.0f, 22.0f), hz = rng.Range(10.0f, 30.0f);
            const float x = rng.Range(rowParams.second, rowParams.first) - hx;
            const float height =
                rng.Range(16.0f, 40.0f) * (rowParams.first < -100.0f ? 1.6f : 1.0f);
            AddMesa(m, {x, kFloor, z + hz}, hx, hz, height, rng.Range(0.1f, 0.3f), p);
            z += 2.0f * hz + rng.Range(4.0f, 30.0f);
        }
    // Boulders and cacti on the floor between the ridge and the camera.
    for (float z = z0 + 40.0f; z < z1 - 40.0f; z += rng.Range(9.0f, 22.0f)) {
        const float x = rng.Range(7.0f, 13.0f);
        if (rng.Chance(0.65f)) {
            const float s = rng.Range(0.8f, 2.2f);
            m.AddBox({x, kFloor + s * 0.5f, z}, Vector3::Right(), Vector3::Up(), Vector3::Forward(),
                     {s, s * 0.55f, s * 0.8f}, rng.Chance(0.5f) ? p.rock : p.rockDark);
        } else {
            const float h = rng.Range(2.0f, 3.6f);
            m.AddBox({x, kFloor + h * 0.5f, z}, Vector3::Right(), Vector3::Up(), Vector3::Forward(),
                     {0.25f, h * 0.5f, 0.25f}, p.accent);
            m.AddBox({x, kFloor + h * 0.55f, z + 0.45f}, Vector3::Right(), Vector3::Up(),
                     Vector3::Forward(), {0.18f, 0.12f, 0.3f}, p.accent);
            m.AddBox({x, kFloor + h * 0.7f, z + 0.7f}, Vector3::Right(), Vector3::Up(),
                     Vector3::Forward(), {0.18f, 0.35f, 0.18f}, p.accent);
        }
    }
}

// An axis-aligned box from its centre and half sizes.
void Block(MeshBuilder& m, const Vector3& centre, const Vector3& half, const Color& c) {
    m.AddBox(centre, Vector3::Right(), Vector3::Up(), Vector3::Forward(), half, c);
}

// A square pyramid standing on `base`, in two bands: `low` up to `split` of its height and
// `high` above (a snow cap, a pine's top).
void AddPeak(MeshBuilder& m, const Vector3& base, float half, float height, float split,
             const Color& low, const Color& high) {
    auto ring = [&](float y, float shrink) {
        const float h = half * shrink;
        return std::vector<Vector3>{{base.x - h, y, base.z - h},
                                    {base.x - h, y, base.z + h},
                                    {base.x + h, y, base.z + h},
                                    {base.x + h, y, base.z - h}};
    };
    const auto r0 = ring(base.y, 1.0f), r1 = ring(base.y + height * split, 1.0f - split);
    const Vector3 apex{base.x, base.y + height, base.z};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        m.AddQuad(r0[i], r1[i], r1[j], r0[j], low);
        m.AddPolygon({r1[i], apex, r1[j]}, high);
    }
}

// The harbour's water comes in squares this wide (m), each showing its texture 10 times
// across.
constexpr float kWaterTile = 140.0f;

// The dockyard's gantry cranes stand this far apart; their hooks hang from the beams' ends.
constexpr float kFirstCrane = -60.0f;
constexpr float kCraneEvery = 130.0f;

// The harbour: water below, a quay behind with stacks of containers, sheds and gantry
// cranes; mooring posts and buoys in the water in front.
void DockScenery(MeshBuilder& m, float z0, float z1, const Palette& p, Rng& rng) {
    const Color paints[] = {Hex("#b8412f"), Hex("#1f6f8b"), Hex("#e0a030"),
                            Hex("#3d7a4a"), Hex("#d9d9d9"), Hex("#6a3d8a")};
    const float quay = kFloor + 4.0f;
    Block(m, {-95.0f, kFloor + 2.0f, 0.5f * (z0 + z1)}, {75.0f, 2.0f, 0.5f * (z1 - z0)},
          p.rockDark);
    m.AddQuad({-170.0f, quay + 0.01f, z0}, {-170.0f, quay + 0.01f, z1}, {-20.0f, quay + 0.01f, z1},
              {-20.0f, quay + 0.01f, z0}, p.rock);
    // Containers, two rows of stacks.
    for (float x : {-30.0f, -37.0f})
        for (float z = z0 + 30.0f; z < z1 - 30.0f; z += rng.Range(7.0f, 9.0f)) {
            if (rng.Chance(0.3f))
                continue;
            const int high = 1 + rng.Below(3);
            for (int k = 0; k < high; ++k)
                Block(m, {x, quay + 1.3f + 2.62f * k, z}, {1.25f, 1.3f, 3.0f},
                      paints[rng.Below(6)]);
        }
    // Sheds.
    for (float z = z0 + 40.0f; z < z1 - 40.0f;) {
        const float hz = rng.Range(14.0f, 26.0f), h = rng.Range(8.0f, 14.0f);
        Block(m, {-80.0f, quay + h * 0.5f, z + hz}, {16.0f, h * 0.5f, hz}, p.rockLight);
        Block(m, {-80.0f, quay + h + 0.4f, z + hz}, {16.5f, 0.4f, hz + 0.5f}, p.mesaDark);
        z += 2.0f * hz + rng.Range(10.0f, 30.0f);
    }
    // Gantry cranes: two legs and a beam out over the quay.
    for (float z = kFirstCrane; z < z1 - 60.0f; z += kCraneEvery) {
        for (float dz : {-5.0f, 5.0f}) {
            Block(m, {-52.0f, quay + 15.0f, z + dz}, {0.6f, 15.0f, 0.6f}, p.accent);
            Block(m, {-22.0f, quay + 15.0f, z + dz}, {0.6f, 15.0f, 0.6f}, p.accent);
        }
        Block(m, {-34.0f, quay + 30.5f, z}, {24.0f, 0.8f, 5.6f}, p.accent);
        Block(m, {-48.0f, quay + 33.0f, z}, {3.0f, 1.8f, 3.0f}, Hex("#3f4449"));
    }
    // Mooring posts and buoys in the water in front.
    for (float z = z0 + 30.0f; z < z1 - 30.0f; z += rng.Range(12.0f, 26.0f)) {
        const float x = rng.Range(7.0f, 14.0f);
        if (rng.Chance(0.5f)) {
            Block(m, {x, kFloor + 0.6f, z}, {0.5f, 0.6f, 0.5f}, Hex("#ff5533"));
            Block(m, {x, kFloor + 1.3f, z}, {0.3f, 0.1f, 0.3f}, Hex("#f5f5f5"));
        } else {
            Block(m, {x, kFloor + 1.5f, z}, {0.35f, 1.5f, 0.35f}, p.rockDark);
        }
    }
}

// The pass: snow-capped peaks in two rows behind, pines and rocks in the snow in front.
void SnowScenery(MeshBuilder& m, float z0, float z1, const Palette& p, Rng& rng) {
    for (const auto& [near, far, scale] :
         {std::tuple{-110.0f, -170.0f, 1.0f}, std::tuple{-230.0f, -310.0f, 1.7f}})
        for (float z = z0 + 20.0f; z < z1 - 20.0f;) {
            const float half = rng.Range(20.0f, 36.0f) * scale;
            const float height = rng.Range(30.0f, 55.0f) * scale;
            AddPeak(m, {rng.Range(far, near) - half * 0.5f, kFloor, z + half}, half, height,
                    rng.Range(0.5f, 0.65f), p.mesaDark, p.top);
            z += half * rng.Range(1.1f, 1.6f);
        }
    auto pine = [&](const Vector3& at, float h) {
        Block(m, {at.x, at.y + h * 0.1f, at.z}, {0.18f, h * 0.1f, 0.18f}, Hex("#5a3d2b"));
        AddPeak(m, {at.x, at.y + h * 0.15f, at.z}, h * 0.3f, h * 0.55f, 0.9f, p.accent, p.top);
        AddPeak(m, {at.x, at.y + h * 0.45f, at.z}, h * 0.22f, h * 0.55f, 0.85f, p.accent, p.top);
    };
    for (float z = z0 + 30.0f; z < z1 - 30.0f; z += rng.Range(9.0f, 20.0f)) {
        const float x = rng.Range(7.0f, 15.0f);
        if (rng.Chance(0.7f))
            pine({x, kFloor, z}, rng.Range(3.0f, 6.0f));
        else
            Block(m, {x, kFloor + 0.4f, z}, {rng.Range(0.6f, 1.4f), 0.6f, rng.Range(0.6f, 1.2f)},
                  p.rock);
    }
    // A forest on the slope behind the ridge.
    for (float z = z0 + 30.0f; z < z1 - 30.0f; z += rng.Range(10.0f, 22.0f))
        pine({rng.Range(-40.0f, -12.0f), kFloor, z}, rng.Range(5.0f, 10.0f));
}

// The city at night: rows of towers behind (their lit windows go in `lights`), a street in
// front with its centre line.
void CityScenery(MeshBuilder& m, MeshBuilder& lights, float z0, float z1, const Palette& p,
                 Rng& rng) {
    const Color warm = p.accent, cold = Hex("#9ad0ff");
    struct Row {
        float near, far, lo, hi;
        bool windows;
    };
    // Low roofs close behind the course, so the sky shows over them; the high towers
    // stand further back.
    for (const Row& row :
         {Row{-30.0f, -55.0f, 8.0f, 24.0f, true}, Row{-80.0f, -125.0f, 25.0f, 70.0f, true},
          Row{-160.0f, -230.0f, 60.0f, 130.0f, false}})
        for (float z = z0 + 20.0f; z < z1 - 20.0f;) {
            const float hx = rng.Range(6.0f, 12.0f), hz = rng.Range(6.0f, 14.0f);
            const float h = rng.Range(row.lo, row.hi);
            const float x = rng.Range(row.far, row.near) - hx;
            Block(m, {x, kFloor + h * 0.5f, z + hz}, {hx, h * 0.5f, hz},
                  rng.Chance(0.5f) ? p.mesa : p.mesaDark);
            if (rng.Chance(0.4f)) // a rooftop box
                Block(m, {x, kFloor + h + 1.5f, z + hz}, {hx * 0.4f, 1.5f, hz * 0.4f}, p.rockDark);
            if (row.windows) {
                const float face = x + hx + 0.03f;
                const Color lit = rng.Chance(0.7f) ? warm : cold;
                for (float wy = kFloor + 3.0f; wy < kFloor + h - 2.0f; wy += 3.2f)
                    for (float wz = z + 1.2f; wz < z + 2.0f * hz - 1.4f; wz += 2.4f)
                        if (rng.Chance(0.25f))
                            lights.AddQuad({face, wy, wz}, {face, wy + 1.3f, wz},
                                           {face, wy + 1.3f, wz + 1.0f}, {face, wy, wz + 1.0f},
                                           lit);
            }
            z += 2.0f * hz + rng.Range(2.0f, 10.0f);
        }
    // The street in front: asphalt, kerbs and a dashed centre line.
    m.AddQuad({6.0f, kFloor + 0.02f, z0}, {6.0f, kFloor + 0.02f, z1}, {16.0f, kFloor + 0.02f, z1},
              {16.0f, kFloor + 0.02f, z0}, Hex("#24262e"));
    for (float z = z0; z < z1; z += 8.0f)
        m.AddQuad({10.9f, kFloor + 0.04f, z}, {10.9f, kFloor + 0.04f, z + 4.0f},
                  {11.1f, kFloor + 0.04f, z + 4.0f}, {11.1f, kFloor + 0.04f, z}, Hex("#c9a227"));
}

struct SceneryModels {
    MeshBuilder solid;
    MeshBuilder lights; // drawn unlit: windows and lamps that glow at night
};

// The ground and everything around the course, in the level's theme.
SceneryModels SceneryModel(const Level& level, const Palette& p, Rng& rng) {
    SceneryModels out;
    MeshBuilder& m = out.solid;
    const float z0 = -260.0f, z1 = static_cast<float>(level.endZ) + kRunOut + 360.0f;
    m.AddQuad({-600.0f, kFloor, z0}, {-600.0f, kFloor, z1}, {120.0f, kFloor, z1},
              {120.0f, kFloor, z0}, p.floor);
    switch (level.row->theme) {
    case Theme::Dockyard:
        DockScenery(m, z0, z1, p, rng);
        break;
    case Theme::Snow:
        SnowScenery(m, z0, z1, p, rng);
        break;
    case Theme::NightCity:
        CityScenery(m, out.lights, z0, z1, p, rng);
        break;
    case Theme::Desert:
    case Theme::Dusk:
        CanyonScenery(m, z0, z1, p, rng);
        break;
    }
    return out;
}

// The riding surface as solid boxes, one under each stretch of the profile, 2 m thick with
// its top on the surface: boxes take a hard landing that a sheet of triangles lets through,
// and neighbours meet exactly at the surface whatever the angle between them.
Json RidgeColliders(const Level& level) {
    Json boxes = Json::array();
    constexpr float thick = 2.0f;
    int n = 0;
    for (const Piece& piece : level.pieces)
        for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
            const double dz = piece[i + 1].z - piece[i].z, dy = piece[i + 1].y - piece[i].y;
            const double length = std::sqrt(dz * dz + dy * dy);
            if (length < 1e-6)
                continue;
            const double pitch = -std::atan2(dy, dz) * 180 / kPi; // nose up is negative x
            const engine::Quaternion turn =
                engine::Quaternion::Euler(static_cast<float>(pitch), 0, 0);
            const Vector3 mid{0.0f, static_cast<float>(0.5 * (piece[i].y + piece[i + 1].y)),
                              static_cast<float>(0.5 * (piece[i].z + piece[i + 1].z))};
            Json o = Obj("Box" + std::to_string(n++));
            o["position"] = V(mid + turn * Vector3{0.0f, -thick * 0.5f, 0.0f});
            o["rotation"] = Q(turn);
            AddComponent(o, Json{{"type", "BoxCollider"},
                                 {"size", V(2 * level.halfWidth, thick, length)},
                                 {"friction", 0.8}});
            boxes.push_back(o);
        }
    return boxes;
}

// The ends of each piece (the walls of the gaps), as boxes down to the floor.
Json GapWalls(const Level& level) {
    Json walls = Json::array();
    int n = 0;
    for (std::size_t p = 0; p < level.pieces.size(); ++p) {
        const Piece& piece = level.pieces[p];
        for (const Point& end : {piece.front(), piece.back()}) {
            const float top = static_cast<float>(end.y) - 2.0f;
            if (top <= kFloor)
                continue;
            const float z = static_cast<float>(end.z) + (&end == &piece.front() ? 1.0f : -1.0f);
            Json o = Obj("Wall" + std::to_string(n++));
            o["position"] = V(0, 0.5f * (top + kFloor), z);
            AddComponent(o, Json{{"type", "BoxCollider"},
                                 {"size", V(2 * level.halfWidth, top - kFloor, 2.0f)}});
            walls.push_back(o);
        }
    }
    return walls;
}

// ---------------------------------------------------------------------------------------
// Writing.
// ---------------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(modelkit::GeneratedFiles& files)
        : files_(files) {}

    bool Model(const std::string& name, const MeshBuilder& mesh) {
        std::vector<unsigned char> bytes;
        std::string error;
        if (!modelkit::WriteGlb(mesh, "lanefire-stunt-levels", bytes, error)) {
            std::fprintf(stderr, "stunt_levels: %s: %s\n", name.c_str(), error.c_str());
            return ok_ = false;
        }
        return Keep(files_.Write("models/stunt/" + name + ".glb", bytes));
    }
    bool Png(const std::string& name, const std::vector<unsigned char>& bytes) {
        return Keep(files_.Write("textures/stunt/" + name + ".png", bytes));
    }
    bool JsonFile(const std::string& relative, const Json& j) {
        return Keep(files_.WriteText(relative, j.dump(1) + "\n"));
    }
    bool Ok() const { return ok_ && files_.Ok(); }

private:
    bool Keep(bool written) {
        ok_ = ok_ && written;
        return written;
    }
    modelkit::GeneratedFiles& files_;
    bool ok_ = true;
};

// --- the vehicle ---

/// How a bike's bodywork is built; the wheels, the body and the rider's seat are the same
/// on all of them, so every bike rides every level the same way.
enum class Build {
    Street,    // a tank, a flat seat and a low pipe
    Dirt,      // a high front fender, a number board and a pipe up under the seat
    Racer,     // a full fairing with a screen and a tail hump
    Scrambler, // a round lamp, a long seat and twin pipes
};

struct BikeStyle {
    const char* file;
    Build build;
    const char* paint;
    const char* trim;
    const char* suit;
    const char* helmet;
};

// In the order of the level's vehicle choice ("CarNumber").
const BikeStyle kBikes[] = {
    {"Bike0", Build::Street, "#1e90ff", "#eef2fa", "#e63946", "#f5f5f5"},
    {"Bike1", Build::Dirt, "#ff7a1a", "#f5f5f5", "#2b3a67", "#ffcf3f"},
    {"Bike2", Build::Racer, "#d62828", "#f5f5f5", "#1b1c20", "#d62828"},
    {"Bike3", Build::Scrambler, "#3d7a4a", "#efe6cf", "#8a5a3c", "#efe6cf"},
};

Json WheelCollider(const std::string& id) {
    Json o = Obj("WCollider");
    o["id"] = id;
    AddComponent(
        o, Json{{"type", "WheelCollider"},
                {"radius", kWheelRadius},
                {"mass", 20},
                // A wheel spinning free (in the air) tops out near riding speed.
                {"wheelDampingRate", 8},
                {"suspensionDistance", kSuspension},
                {"spring", kSpring},
                {"damper", kDamper},
                {"targetPosition", 0},
                {"forcePointHeight", 0.0},
                {"forwardFriction",
                 {{"peakSlip", 0.3}, {"peakGrip", 1.2}, {"slideSlip", 0.8}, {"slideGrip", 0.9}}},
                {"sidewaysFriction",
                 {{"peakSlip", 0.2}, {"peakGrip", 1.2}, {"slideSlip", 0.5}, {"slideGrip", 1.0}}}});
    return o;
}

Json WheelVisual(const std::string& name, const std::string& id, float z) {
    Json o = Obj(name);
    o["id"] = id;
    o["position"] = V(0, kWheelDrop, z);
    Json tyre = Obj("Tyre");
    tyre["scale"] = V(0.24, kWheelRadius, kWheelRadius);
    AddComponent(tyre, Renderer("models/stunt/wheel"));
    AddChild(o, tyre);
    return o;
}

// The rider, sitting on the bike: hips on the seat, hands on the bars, feet on the pegs.
// Its states: "Idle", "acc", "InSpeed", "InSpeedCont", "LeftTurn", "RightTurn".
Json Rider(const BikeStyle& s) {
    const Vector3 seat{0.0f, 0.42f, -0.22f};
    Json rider = Obj("Rider");
    rider["tag"] = "Ragdoll";
    rider["position"] = V(seat);
    auto pose = [](const char* name, float length, bool loop, const Vector3& at,
                   const Vector3& euler) {
        return Json{
            {"name", name},
            {"length", length},
            {"loop", loop},
            {"position", Json::array({Json::array({0, R(at.x), R(at.y), R(at.z)}),
                                      Json::array({length, R(at.x), R(at.y), R(at.z)})})},
            {"rotation", Json::array({Json::array({0, R(euler.x), R(euler.y), R(euler.z)}),
                                      Json::array({length, R(euler.x), R(euler.y), R(euler.z)})})}};
    };
    Json states = Json::array();
    states.push_back(pose("Idle", 1.0f, true, seat, {0, 0, 0}));
    states.push_back(pose("acc", 1.0f, true, seat + Vector3{0, -0.02f, 0.04f}, {8, 0, 0}));
    states.push_back(pose("InSpeed", 1.0f, true, seat + Vector3{0, -0.06f, 0.08f}, {18, 0, 0}));
    Json cont = pose("InSpeedCont", 0.6f, true, seat + Vector3{0, -0.06f, 0.08f}, {18, 0, 0});
    cont["pingPong"] = true;
    cont["position"] =
        Json::array({Json::array({0, R(seat.x), R(seat.y - 0.06f), R(seat.z + 0.08f)}),
                     Json::array({0.6, R(seat.x), R(seat.y - 0.08f), R(seat.z + 0.08f)})});
    states.push_back(cont);
    for (const auto& [name, roll] :
         {std::pair{"LeftTurn", 14.0f}, std::pair{"RightTurn", -14.0f}}) {
        Json lean = pose(name, 1.0f, false, seat, {10, 0, 0});
        lean["rotation"] =
            Json::array({Json::array({0, 10, 0, 0}), Json::array({1, 10, 0, R(roll)})});
        states.push_back(lean);
    }
    AddComponent(rider, Json{{"type", "Animator"}, {"defaultState", "Idle"}, {"states", states}});
    AddComponent(rider, Json{{"type", "animController"}});

    // The body, in the rider's space (origin on the seat).
    Json armature = Obj("Armature");
    Json hips = Obj("Hips");
    AddChild(hips, Limb("Pelvis", {-0.14f, 0.08f, 0.0f}, {0.14f, 0.08f, 0.0f}, 0.13f, s.suit));
    const Vector3 neck{0.0f, 0.72f, 0.28f};
    Json spine = Limb("Spine", {0.0f, 0.12f, 0.0f}, neck, 0.17f, s.suit);
    AddChild(hips, spine);
    Json head = Obj("Head");
    head["position"] = V(neck + Vector3{0.0f, 0.2f, 0.06f});
    AddComponent(head, Json{{"type", "SphereCollider"}, {"radius", 0.22}, {"isTrigger", true}});
    AddComponent(head, Json{{"type", "CrashSensor"}});
    Json helmet = Obj("Helmet");
    helmet["scale"] = V(0.42, 0.42, 0.46);
    AddComponent(helmet, Renderer("primitives/sphere", s.helmet));
    AddChild(head, helmet);
    AddChild(head, Box("Visor", {0.0f, 0.02f, 0.17f}, {0.34f, 0.13f, 0.12f}, "#1d2633"));
    AddChild(hips, head);
    // Arms to the bars, legs to the pegs (the bars at z 0.72 and the pegs at z 0.0 in the
    // bike's space).
    for (float side : {-1.0f, 1.0f}) {
        const std::string tag = side < 0 ? "L" : "R";
        const Vector3 shoulder{0.2f * side, 0.66f, 0.24f}, elbow{0.27f * side, 0.45f, 0.5f},
            hand{0.3f * side, 0.5f, 0.86f};
        AddChild(hips, Limb("UpperArm" + tag, shoulder, elbow, 0.07f, s.suit));
        AddChild(hips, Limb("Forearm" + tag, elbow, hand, 0.06f, s.suit));
        const Vector3 hip{0.13f * side, 0.05f, 0.05f}, knee{0.24f * side, 0.2f, 0.45f},
            foot{0.2f * side, -0.33f, 0.3f};
        AddChild(hips, Limb("Thigh" + tag, hip, knee, 0.09f, "#24272d"));
        AddChild(hips, Limb("Shin" + tag, knee, foot, 0.075f, "#24272d"));
        AddChild(hips, Box("Boot" + tag, foot + Vector3{0, -0.03f, 0.06f}, {0.12f, 0.1f, 0.24f},
                           "#141b2d"));
    }
    AddChild(armature, hips);
    AddChild(rider, armature);
    return rider;
}

// The exhaust's flame and smoke at the pipe's end `at`.
Json Exhaust(const Vector3& at) {
    Json exhaust = Obj("Exaust");
    exhaust["id"] = "exhaust";
    exhaust["active"] = false;
    exhaust["position"] = V(at);
    exhaust["rotation"] = V(0, 180, 0); // emits backwards
    Json flame = Obj("Flame");
    Json fire =
        Particles({{0.08f, 0.16f}, {3, 5}, {0.25f, 0.4f}, "#ffb347", 40, 0, 8, 0.04f, true});
    fire["sizeOverLifetime"] = OverLife(1, 0.2);
    AddComponent(flame, fire);
    Json smoke = Obj("Smoke");
    Json puff = Particles({{0.5f, 0.9f}, {1, 2}, {0.3f, 0.5f}, "#ffffff", 14, 0, 15, 0.05f, false});
    puff["alphaOverLifetime"] = OverLife(0.5, 0);
    puff["sizeOverLifetime"] = OverLife(0.6, 1.6);
    AddComponent(smoke, puff);
    AddChild(exhaust, flame);
    AddChild(exhaust, smoke);
    return exhaust;
}

// The bodywork on the frame (all but the wheels, the swing arm and the rider).
Json Frame(const BikeStyle& s) {
    using engine::Quaternion;
    Json frame = Obj("Frame");
    AddComponent(frame, Json{{"type", "vibration"}});
    auto part = [&](const char* name, const Vector3& at, const Vector3& size, const std::string& c,
                    float pitch = 0) {
        AddChild(frame, Box(name, at, size, c, Quaternion::Euler(pitch, 0, 0)));
    };
    const std::string dark = "#24272d", metal = "#5b606b", chrome = "#c9ced6";
    const float fender = kWheelDrop + kWheelRadius + 0.08f;
    // What every bike has: the engine block, the bars and the forks.
    part("Engine", {0, 0.0f, 0.05f}, {0.32f, 0.34f, 0.5f}, metal);
    part("Bars", {0, 0.56f, 0.6f}, {0.72f, 0.05f, 0.05f}, dark);
    for (float side : {-0.14f, 0.14f})
        AddChild(frame, Limb(side < 0 ? "ForkL" : "ForkR", {side, 0.56f, 0.62f},
                             {side, kWheelDrop, kAxle}, 0.035f, chrome));
    switch (s.build) {
    case Build::Street:
        part("Tank", {0, 0.3f, 0.22f}, {0.36f, 0.26f, 0.6f}, s.paint, -8);
        part("Seat", {0, 0.3f, -0.35f}, {0.3f, 0.1f, 0.62f}, dark);
        part("Tail", {0, 0.28f, -0.78f}, {0.26f, 0.12f, 0.4f}, s.paint, 12);
        part("SidePanel", {0, 0.22f, -0.42f}, {0.34f, 0.22f, 0.5f}, s.paint, 8);
        part("FrontFender", {0, fender, kAxle + 0.05f}, {0.2f, 0.05f, 0.6f}, s.paint, -10);
        part("Plate", {0, 0.43f, 0.66f}, {0.3f, 0.3f, 0.05f}, s.trim, -20);
        part("Headlight", {0, 0.38f, 0.7f}, {0.14f, 0.1f, 0.04f}, "#fff6d8", -20);
        AddChild(frame,
                 Limb("Pipe", {0.2f, -0.05f, -0.1f}, {0.2f, -0.02f, -1.0f}, 0.07f, "#9aa7c2"));
        break;
    case Build::Dirt:
        part("Tank", {0, 0.34f, 0.2f}, {0.3f, 0.22f, 0.5f}, s.paint, -12);
        part("Seat", {0, 0.4f, -0.38f}, {0.24f, 0.08f, 0.8f}, dark, 4);
        part("Tail", {0, 0.44f, -0.86f}, {0.22f, 0.06f, 0.36f}, s.paint, 14);
        part("NumberBoard", {0, 0.26f, -0.5f}, {0.36f, 0.24f, 0.4f}, s.trim, 10);
        part("Number", {0.185f, 0.26f, -0.5f}, {0.02f, 0.12f, 0.14f}, dark, 10);
        // The fender sits high under the bars, clear of the wheel's travel.
        part("FrontFender", {0, fender + 0.16f, kAxle + 0.1f}, {0.18f, 0.04f, 0.7f}, s.paint, -6);
        part("Plate", {0, 0.5f, 0.68f}, {0.32f, 0.28f, 0.05f}, s.paint, -24);
        part("Headlight", {0, 0.48f, 0.71f}, {0.12f, 0.08f, 0.04f}, "#fff6d8", -24);
        AddChild(frame, Limb("Pipe", {0.2f, 0.0f, 0.05f}, {0.2f, 0.32f, -0.9f}, 0.06f, "#9aa7c2"));
        break;
    case Build::Racer:
        part("Tank", {0, 0.32f, 0.16f}, {0.38f, 0.22f, 0.5f}, s.paint, -6);
        part("Fairing", {0, 0.18f, 0.5f}, {0.42f, 0.42f, 0.4f}, s.paint, -30);
        part("Nose", {0, 0.4f, 0.7f}, {0.34f, 0.16f, 0.22f}, s.paint, -35);
        part("Screen", {0, 0.56f, 0.6f}, {0.3f, 0.16f, 0.04f}, "#1d2633", -50);
        part("Stripe", {0, 0.32f, 0.16f}, {0.39f, 0.05f, 0.51f}, s.trim, -6);
        part("Seat", {0, 0.3f, -0.34f}, {0.28f, 0.08f, 0.5f}, dark);
        part("Hump", {0, 0.38f, -0.72f}, {0.3f, 0.18f, 0.42f}, s.paint, 16);
        part("Belly", {0, -0.14f, 0.12f}, {0.36f, 0.14f, 0.6f}, s.paint);
        part("FrontFender", {0, fender, kAxle + 0.05f}, {0.2f, 0.05f, 0.5f}, s.paint, -10);
        part("Headlight", {0, 0.38f, 0.79f}, {0.2f, 0.06f, 0.03f}, "#fff6d8", -35);
        AddChild(frame,
                 Limb("Pipe", {0.2f, -0.05f, -0.1f}, {0.2f, 0.18f, -0.95f}, 0.08f, "#9aa7c2"));
        break;
    case Build::Scrambler:
        part("Tank", {0, 0.33f, 0.22f}, {0.38f, 0.28f, 0.56f}, s.paint, -6);
        part("TankBand", {0, 0.33f, 0.22f}, {0.39f, 0.06f, 0.57f}, s.trim, -6);
        part("Seat", {0, 0.33f, -0.42f}, {0.3f, 0.11f, 0.78f}, "#5a3d2b");
        part("Tail", {0, 0.26f, -0.85f}, {0.22f, 0.08f, 0.2f}, s.paint, 6);
        part("FrontFender", {0, fender, kAxle + 0.05f}, {0.2f, 0.05f, 0.5f}, chrome, -10);
        AddChild(frame, Limb("Lamp", {0, 0.42f, 0.68f}, {0, 0.42f, 0.76f}, 0.11f, chrome));
        part("Headlight", {0, 0.42f, 0.78f}, {0.16f, 0.16f, 0.02f}, "#fff6d8");
        for (float y : {-0.05f, 0.06f})
            AddChild(frame, Limb(y < 0 ? "PipeLow" : "PipeHigh", {0.2f, y, -0.1f},
                                 {0.2f, y + 0.03f, -1.0f}, 0.05f, chrome));
        break;
    }
    return frame;
}

// The engine samples by gear: the bike reaches gear 3 on a nitro shot, and the cross-fade
// reads one sample above the gear.
Json GearSamples() {
    Json samples = Json::array();
    for (int gear = 0; gear < 5; ++gear) {
        std::string clip = "audio/bike_engine_";
        samples.push_back(clip.append(std::to_string(gear)));
    }
    return samples;
}

Json BikeTemplate(const BikeStyle& s) {
    Json bike = Obj("MotorcycleWRider");
    bike["tag"] = "Player";
    bike["layer"] = "Player";
    AddComponent(bike, Json{{"type", "RigidBody"},
                            {"mass", kBikeMass},
                            {"drag", kBikeDrag},
                            {"angularDrag", 2},
                            {"maxAngularVelocity", 7},
                            {"sleepThreshold", 0},
                            {"continuousCollision", false},
                            // A side-view ride along one line: the bike turns only about x.
                            {"constraints", Json::array({"FreezePositionX", "FreezeRotationY",
                                                         "FreezeRotationZ"})},
                            {"automaticCenterOfMass", false},
                            {"centerOfMass", V(0, -3.5, 0)}});
    AddComponent(bike, Json{{"type", "MotorbikeController"},
                            {"WColForward", Ref("#wcf")},
                            {"WColBack", Ref("#wcb")},
                            {"wheelF", Ref("#wf")},
                            {"wheelB", Ref("#wb")},
                            {"RearMudGuard", Ref("#guard")},
                            {"Exaust", Ref("#exhaust")},
                            // The visuals' pivot is their centre, to sit one radius over
                            // the ground; the controller lifts a seated visual 0.4 m more.
                            {"wheelRadius", R(kWheelRadius - 0.4f)},
                            {"com", V(0, -3.5, 0)},
                            {"readKeys", false}});
    auto curve = [](double a, double b) {
        return Json::array({Json::array({0, a}), Json::array({1, b})});
    };
    AddComponent(bike, Json{{"type", "EngineSoundManager"},
                            {"Samples", GearSamples()},
                            {"EngineRpm", curve(0.0, 0.9)},
                            {"EngineReleaseRpm", curve(-0.2, 0.4)},
                            {"CrossFade", curve(1.0, 0.0)},
                            {"CrossFade2", curve(0.0, 1.0)},
                            {"EngineFlow", 6}});
    AddComponent(bike, Audio("audio/bike_engine", true, 0.0f));
    AddComponent(bike, Audio("audio/bike_engine", true, 0.0f));
    AddComponent(bike, Audio("audio/wind", true, 0.0f));

    for (const auto& [holder, id, z] : {std::tuple{"WheelHolderForward", "wcf", kAxle},
                                        std::tuple{"WheelHolderBack", "wcb", -kAxle}}) {
        Json h = Obj(holder);
        h["position"] = V(0, kSuspensionTop, z);
        AddChild(h, WheelCollider(id));
        AddChild(bike, h);
    }
    AddChild(bike, WheelVisual("WheelF", "wf", kAxle));
    AddChild(bike, WheelVisual("WheelB", "wb", -kAxle));

    // The swing arm turns about the body's origin to follow the rear wheel: its z axis
    // points from the wheel to the origin, its up axis is the bike's forward.
    const Vector3 toOrigin = Vector3{0, 0, 0} - Vector3{0, kWheelDrop, -kAxle};
    Json guard = Obj("RearMudGuard");
    guard["id"] = "guard";
    guard["rotation"] = Q(engine::Quaternion::LookRotation(toOrigin, Vector3::Forward()));
    const float arm = toOrigin.Magnitude();
    for (float side : {-0.16f, 0.16f})
        AddChild(guard, Box(side < 0 ? "ArmL" : "ArmR", {side, 0, -arm * 0.5f}, {0.06f, 0.08f, arm},
                            "#24272d"));
    // The fender over the wheel: "up" in the arm's space is (0, -0.95, 0.32).
    const engine::Quaternion armTurn =
        engine::Quaternion::LookRotation(toOrigin, Vector3::Forward());
    const Vector3 worldUpInArm = armTurn.Inverse() * Vector3::Up();
    const Vector3 fenderAt = Vector3{0, 0, -arm} + worldUpInArm * (kWheelRadius + 0.1f);
    AddChild(guard, Box("Fender", fenderAt, {0.3f, 0.06f, 0.55f}, s.paint,
                        armTurn.Inverse() * engine::Quaternion::Euler(-12, 0, 0)));
    AddChild(bike, guard);

    AddChild(bike, Frame(s));
    AddChild(bike, Exhaust(s.build == Build::Dirt ? Vector3{0.2f, 0.32f, -0.95f}
                                                  : Vector3{0.2f, -0.08f, -1.05f}));

    // Contacts: a trigger around the bike for pickups, walls and the end, and the solid
    // chassis it lands on when the wheels cannot take it.
    Json chassis = Obj("Chassis");
    AddComponent(chassis, Json{{"type", "BoxCollider"},
                               {"center", V(0, 0.15, 0)},
                               {"size", V(0.4, 0.5, 1.4)},
                               {"friction", 0.4}});
    AddComponent(chassis, Json{{"type", "BoxCollider"},
                               {"isTrigger", true},
                               {"center", V(0, 0.55, 0)},
                               {"size", V(1.2, 1.8, 2.4)}});
    AddComponent(chassis, Json{{"type", "CarCollider"}});
    AddChild(bike, chassis);
    AddChild(bike, Rider(s));
    AddComponent(
        bike, Json{{"type", "BlobShadow"}, {"size", Json::array({1.0, 2.2})}, {"opacity", 0.45}});
    return Json{{"objects", Json::array({bike})}};
}

Json NitroRefillTemplate() {
    Json o = Obj("NitroRefill");
    o["tag"] = "Bonus";
    AddComponent(o, Json{{"type", "BoxCollider"},
                         {"isTrigger", true},
                         {"center", V(0, 0.6, 0)},
                         {"size", V(1.4, 1.6, 1.4)}});
    AddComponent(o, Renderer("models/stunt/nitro"));
    AddComponent(o, Audio("audio/nitro", false));
    AddComponent(o, Json{{"type", "Rotation"}, {"speed", V(0, 2, 0)}});
    Json burst = Obj("Burst");
    burst["position"] = V(0, 0.6, 0);
    Json sparks = Particles({{0.3f, 0.6f}, {3, 6}, {0.2f, 0.4f}, "#ff6a3d", 0, 24, 0, 0.3f, true});
    sparks["duration"] = 0.5;
    sparks["looping"] = false;
    sparks["playOnEnable"] = false;
    AddComponent(burst, sparks);
    AddChild(o, burst);
    return Json{{"objects", Json::array({o})}};
}

// A falling rock: a ball to the physics, tagged so a bike that hits it clears it away.
Json StoneTemplate() {
    Json o = Obj("Stone");
    o["tag"] = "Obstacle";
    AddComponent(o,
                 Json{{"type", "RigidBody"}, {"mass", 400}, {"drag", 0.05}, {"angularDrag", 0.5}});
    AddComponent(o, Json{{"type", "SphereCollider"}, {"radius", 0.85}, {"friction", 0.6}});
    AddComponent(o, Renderer("models/stunt/rock"));
    return Json{{"objects", Json::array({o})}};
}

// A falling crate: a wooden box with two dark straps.
Json CrateTemplate() {
    Json o = Obj("Crate");
    o["tag"] = "Obstacle";
    AddComponent(o,
                 Json{{"type", "RigidBody"}, {"mass", 300}, {"drag", 0.05}, {"angularDrag", 0.5}});
    AddComponent(o, Json{{"type", "BoxCollider"}, {"size", V(1.6, 1.6, 1.6)}, {"friction", 0.6}});
    AddChild(o, Box("Boards", {0, 0, 0}, {1.6f, 1.6f, 1.6f}, "#a8743f"));
    for (float z : {-0.45f, 0.45f})
        AddChild(o, Box(z < 0 ? "StrapA" : "StrapB", {0, 0, z}, {1.64f, 1.64f, 0.14f}, "#4a3320"));
    return Json{{"objects", Json::array({o})}};
}

// --- the level scene ---

// A button of the display: a raised panel (or the accent) with a label; `calls` go to the
// display on a click, `press` and `release` on a pointer going down and coming up.
Json Call(const std::string& method) {
    return Json{{"target", Ref("Display")}, {"method", method}};
}
Json DisplayButton(Json o, const std::string& label, int size, bool primary,
                   std::vector<std::string> calls, const std::string& press = "",
                   const std::string& release = "") {
    Json image = Image(primary ? "#f5a524" : "#2c3a5c");
    image["raycastTarget"] = true;
    AddComponent(o, image);
    Json button{{"type", "Button"},
                {"colors", Json{{"normalColor", "#ffffff"},
                                {"highlightedColor", "#ffffff"},
                                {"pressedColor", "#b8b8b8"},
                                {"selectedColor", "#ffffff"},
                                {"disabledColor", "#6b6b6b80"},
                                {"fadeDuration", 0.08}}},
                {"onClick", Json::array()}};
    for (const std::string& c : calls)
        button["onClick"].push_back(Call(c));
    if (!press.empty())
        button["onPress"] = Json::array({Call(press)});
    if (!release.empty())
        button["onRelease"] = Json::array({Call(release)});
    AddComponent(o, button);
    if (!label.empty()) {
        Json l = Obj("Label");
        AddComponent(l, Json{{"type", "RectTransform"},
                             {"anchorMin", Json::array({0, 0})},
                             {"anchorMax", Json::array({1, 1})},
                             {"sizeDelta", Json::array({0, 0})}});
        AddComponent(l, Text(label, size, primary ? "#141b2d" : "#eef2fa"));
        AddChild(o, l);
    }
    return o;
}

// The stunt display, kept across scenes: title, pause, progress, timer, stars, countdown,
// nitro, throttle and tilts, and the pause, failed and completed panels.
Json DisplayTemplate() {
    Json d = Obj("Display");
    AddComponent(d, Json{{"type", "RectTransform"},
                         {"anchorMin", Json::array({0.5, 0.5})},
                         {"anchorMax", Json::array({0.5, 0.5})},
                         {"pivot", Json::array({0.5, 0.5})},
                         {"anchoredPosition", Json::array({0, 0})},
                         {"sizeDelta", Json::array({0, 0})}});
    AddComponent(d, Json{{"type", "Canvas"}, {"sortingOrder", 100}});
    AddComponent(d, Json{{"type", "CanvasScaler"},
                         {"uiScaleMode", "ScaleWithScreenSize"},
                         {"referenceResolution", Json::array({1920, 1080})},
                         {"matchWidthOrHeight", 1}});
    Json stars = Json::array();
    for (int i = 0; i < 3; ++i)
        stars.push_back(Ref("Display/CompletedPanel/Stars/Slot" + std::to_string(i) + "/Star"));
    AddComponent(d,
                 Json{{"type", "MyUI"},
                      {"LevelSlider", Ref("Display/Readouts/Progress")},
                      {"levelInfo", Ref("Display/Readouts")},
                      {"totalCoins", Ref("Display/Readouts/StarBalance/Text")},
                      {"totalCoins1", Ref("Display/PausePanel/Stars")},
                      {"totalTime", Ref("Display/CompletedPanel/Time")},
                      {"totalTime1", Ref("Display/FailedPanel/Time")},
                      {"LLevelNumber", Ref("Display/Readouts/Title/Text")},
                      {"controller", Json::array({Ref("Display/Pause"), Ref("Display/TiltBackward"),
                                                  Ref("Display/TiltForward"),
                                                  Ref("Display/Throttle"), Ref("Display/Hints")})},
                      {"timerObj", Ref("Display/Timer")},
                      {"PausePanel", Ref("Display/PausePanel")},
                      {"FailedPanel", Ref("Display/FailedPanel")},
                      {"CompletedPanel", Ref("Display/CompletedPanel")},
                      {"TimeText", Ref("Display/Timer/Text")},
                      {"stars", stars},
                      {"CompletedTextScore", Ref("Display/CompletedPanel/Score/Text")},
                      {"CoinParent", Ref("Display/CompletedPanel/Coins")},
                      {"nitroObj", Ref("Display/Nitro")},
                      {"Numbers", Json::array({Ref("Display/Count3"), Ref("Display/Count2"),
                                               Ref("Display/Count1")})}});
    const float m = 44; // the safe margin: 4 % of 1080
    // Pause and title, top left.
    Json pause =
        DisplayButton(Ui("Pause", 0, 1, m, -m, 110, 110, 0, 1), "II", 48, false, {"pause"});
    pause["active"] = false;
    AddChild(d, pause);
    // The level's readouts (title, progress, balance), shown only in a level.
    Json readouts = Obj("Readouts");
    AddComponent(readouts, Json{{"type", "RectTransform"},
                                {"anchorMin", Json::array({0, 0})},
                                {"anchorMax", Json::array({1, 1})},
                                {"sizeDelta", Json::array({0, 0})}});
    Json title = Ui("Title", 0, 1, m + 130, -m, 300, 110, 0, 1);
    AddComponent(title, Image("#1f2a44cc"));
    Json titleText = Ui("Text", 0.5f, 0.5f, 0, 0, 280, 110);
    AddComponent(titleText, Text("Level 1", 48, "#eef2fa"));
    AddChild(title, titleText);
    AddChild(readouts, title);
    // Progress along the level and the timer under it, top middle.
    Json bar = Ui("Progress", 0.5f, 1, 0, -m - 20, 640, 28, 0.5f, 1);
    AddComponent(bar, Image("#1f2a44cc"));
    AddComponent(bar, Json{{"type", "Slider"},
                           {"interactable", false},
                           {"value", 0},
                           {"fillRect", Ref("Display/Readouts/Progress/Fill")}});
    Json fill = Obj("Fill");
    AddComponent(fill, Json{{"type", "RectTransform"},
                            {"anchorMin", Json::array({0, 0})},
                            {"anchorMax", Json::array({0, 1})},
                            {"sizeDelta", Json::array({0, 0})}});
    AddComponent(fill, Image("#f5a524"));
    AddChild(bar, fill);
    AddChild(readouts, bar);
    // On a dark plate: a pale sky would swallow the digits.
    Json timer = Ui("Timer", 0.5f, 1, 0, -m - 58, 240, 64, 0.5f, 1);
    timer["active"] = false;
    AddComponent(timer, Image("#1f2a44cc"));
    Json timerText = Ui("Text", 0.5f, 0.5f, 0, 0, 230, 64);
    AddComponent(timerText, Text("00:00:00", 44, "#eef2fa"));
    AddChild(timer, timerText);
    AddChild(d, timer);
    // Star balance, top right.
    Json balance = Ui("StarBalance", 1, 1, -m, -m, 260, 110, 1, 1);
    AddComponent(balance, Image("#1f2a44cc"));
    Json starIcon = Ui("Icon", 0, 0.5f, 50, -6, 80, 100);
    AddComponent(starIcon, Text("*", 72, "#ffe27a"));
    AddChild(balance, starIcon);
    Json starText = Ui("Text", 0.5f, 0.5f, 30, 0, 170, 84);
    AddComponent(starText, Text("0", 48, "#ffe27a"));
    AddChild(balance, starText);
    AddChild(readouts, balance);
    AddChild(d, readouts);
    // Countdown.
    for (int n = 3; n >= 1; --n) {
        Json count = Ui("Count" + std::to_string(n), 0.5f, 0.5f, 0, 120, 400, 260);
        count["active"] = false;
        AddComponent(count, Text(std::to_string(n), 220, "#f5a524"));
        AddChild(d, count);
    }
    // Tilts, bottom left (the left thumb).
    for (const auto& [name, label, x, press, release] :
         {std::tuple{"TiltBackward", "<", m, "TiltBackward", "TiltBackwardUp"},
          std::tuple{"TiltForward", ">", m + 240, "TiltForward", "TiltForwardUp"}}) {
        Json b = DisplayButton(Ui(name, 0, 0, x, m, 210, 210, 0, 0), label, 96, false, {}, press,
                               release);
        b["active"] = false;
        AddChild(d, b);
    }
    // Throttle and nitro, bottom right (the right thumb): nitro's children are 0 gauge,
    // 1 burning, 2 cooling, 3 ready, 4 count, 5 label.
    Json throttle = DisplayButton(Ui("Throttle", 1, 0, -m, m, 240, 240, 1, 0), "GO", 64, true, {},
                                  "RaceDown", "RaceUp");
    throttle["active"] = false;
    AddChild(d, throttle);
    Json nitro =
        DisplayButton(Ui("Nitro", 1, 0, -m - 270, m, 200, 200, 1, 0), "", 0, false, {"NitroClick"});
    nitro["active"] = false;
    Json gauge = Ui("Gauge", 0.5f, 0, 0, 14, 170, 14, 0.5f, 0);
    Json gaugeImage = Image("#f5a524");
    gaugeImage["imageType"] = "Filled";
    gaugeImage["fillMethod"] = "Horizontal";
    AddComponent(gauge, gaugeImage);
    AddChild(nitro, gauge);
    for (const auto& [name, colour] :
         {std::pair{"Burning", "#ff5566"}, std::pair{"Cooling", "#9aa7c2"},
          std::pair{"Ready", "#3ecf72"}}) {
        Json state = Ui(name, 0.5f, 1, 0, -16, 170, 10, 0.5f, 1);
        state["active"] = std::string(name) == "Ready";
        AddComponent(state, Image(colour));
        AddChild(nitro, state);
    }
    Json count = Ui("Count", 0.5f, 0.5f, 0, 16, 180, 110);
    AddComponent(count, Text("3", 72, "#eef2fa"));
    AddChild(nitro, count);
    Json label = Ui("Label", 0.5f, 0, 0, 50, 180, 36);
    AddComponent(label, Text("NITRO", 28, "#9aa7c2"));
    AddChild(nitro, label);
    AddChild(d, nitro);
    // Keys, bottom middle.
    Json hints = Ui("Hints", 0.5f, 0, 0, m, 700, 56, 0.5f, 0);
    hints["active"] = false;
    AddComponent(hints, Image("#141b2db3"));
    Json hintText = Ui("Text", 0.5f, 0.5f, 0, 0, 680, 56);
    AddComponent(hintText, Text("W throttle  A/D tilt  Space nitro  Esc pause", 26, "#eef2fa",
                                "MiddleCenter", false));
    AddChild(hints, hintText);
    AddChild(d, hints);
    // Panels: a heading, a line of keys, a readout and a row of buttons.
    struct PanelButton {
        const char* name;
        const char* label;
        const char* call;
        bool primary;
    };
    struct Panel {
        const char* name;
        const char* heading;
        const char* colour;
        const char* readout;
        std::vector<PanelButton> buttons;
    };
    const Panel panels[] = {
        {"PausePanel",
         "PAUSED",
         "#eef2fa",
         "Stars",
         {{"HomePause", "Levels", "ManinMenu", false},
          {"Restart", "Restart", "Restart", false},
          {"Resume", "Ride on", "ResumeLevel", true}}},
        {"FailedPanel",
         "CRASHED",
         "#ff5566",
         "Time",
         {{"HomeFailed", "Levels", "ManinMenu", false}, {"Retry", "Try again", "Restart", true}}},
        {"CompletedPanel",
         "LEVEL COMPLETE",
         "#3ecf72",
         "Time",
         {{"HomeCompleted", "Levels", "ManinMenu", false},
          {"RestartCompleted", "Restart", "Restart", false},
          {"Next", "Next level", "Next11", true}}}};
    for (const Panel& p : panels) {
        Json panel = Ui(p.name, 0.5f, 0.5f, 0, 0, 1100, 620);
        panel["active"] = false;
        Json back = Image("#141b2de6");
        back["raycastTarget"] = true; // the level behind takes no presses
        AddComponent(panel, back);
        Json h = Ui("Heading", 0.5f, 1, 0, -40, 1040, 110, 0.5f, 1);
        AddComponent(h, Text(p.heading, 88, p.colour));
        AddChild(panel, h);
        Json readout = Ui(p.readout, 0.5f, 0.5f, 0, -10, 600, 60);
        AddComponent(readout,
                     Text("", 44, std::string(p.readout) == "Stars" ? "#ffe27a" : "#eef2fa"));
        AddChild(panel, readout);
        const float width = 300, gap = 30;
        const float total = p.buttons.size() * width + (p.buttons.size() - 1) * gap;
        for (std::size_t i = 0; i < p.buttons.size(); ++i) {
            const PanelButton& b = p.buttons[i];
            const float x = -total / 2 + width / 2 + i * (width + gap);
            AddChild(panel, DisplayButton(Ui(b.name, 0.5f, 0, x, 50, width, 110, 0.5f, 0), b.label,
                                          44, b.primary, {b.call}));
        }
        if (std::string(p.name) == "CompletedPanel") {
            // Three star slots with their stars, the balance they count into, and the
            // coins (one per star earned) that fly to it.
            // Glyph boxes leave room around the glyph: a text that does not fit its box
            // is not drawn.
            Json row = Ui("Stars", 0.5f, 1, 0, -150, 460, 160, 0.5f, 1);
            for (int i = 0; i < 3; ++i) {
                Json slot = Ui("Slot" + std::to_string(i), 0.5f, 0.5f, -150 + 150 * i, 0, 150, 160);
                AddComponent(slot, Text("*", 110, "#2c3a5c"));
                Json star = Ui("Star", 0.5f, 0.5f, 0, 0, 150, 160);
                star["active"] = false;
                AddComponent(star, Text("*", 110, "#ffe27a"));
                AddChild(slot, star);
                AddChild(row, slot);
            }
            AddChild(panel, row);
            Json score = Ui("Score", 0.5f, 0.5f, 0, -80, 260, 70);
            Json scoreText = Ui("Text", 0.5f, 0.5f, 0, 0, 260, 70);
            AddComponent(scoreText, Text("", 56, "#ffe27a"));
            AddChild(score, scoreText);
            AddChild(panel, score);
            Json coins = Ui("Coins", 0.5f, 0.5f, 0, -200, 0, 0);
            for (int i = 0; i < 3; ++i) {
                Json coin = Ui("Coin" + std::to_string(i), 0.5f, 0.5f, -80 + 80 * i, 0, 80, 100);
                coin["active"] = false;
                AddComponent(coin, Text("*", 64, "#ffd23f"));
                AddChild(coins, coin);
            }
            AddChild(panel, coins);
        }
        AddChild(d, panel);
    }
    return Json{{"objects", Json::array({d})}};
}

Json Sounds() {
    Json s = Obj("Sounds");
    const std::pair<const char*, const char*> clips[] = {
        {"S3", "audio/countdown_beep"},
        {"S2", "audio/countdown_beep"},
        {"S1", "audio/countdown_beep"},
        {"go", "audio/countdown_go"},
        {"startSound", "audio/countdown_go"},
        {"RaceSound", "audio/music_race"},
        {"BikeSound", "audio/bike_engine"},
        {"CoinSound", "audio/star"},
        {"completionSound", "audio/level_complete"}};
    Json holder{{"type", "sounds"}};
    for (const auto& [name, clip] : clips) {
        Json child = Obj(name);
        const bool loop = std::string(name) == "RaceSound" || std::string(name) == "BikeSound";
        AddComponent(child, Audio(clip, loop, std::string(name) == "RaceSound" ? 0.5f : 1.0f));
        AddChild(s, child);
        holder[name] = Ref(std::string("Sounds/") + name);
    }
    AddComponent(s, holder);
    return s;
}

// A star; at night (`glow`) drawn unlit, so it shines as gold as by day.
Json StarObject(const Vector3& at, int i, bool glow) {
    Json o = Obj("Star" + std::to_string(i));
    o["tag"] = "star";
    o["position"] = V(at);
    AddComponent(o, Json{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.8}});
    Json renderer = Renderer("models/stunt/star");
    if (glow)
        renderer["materials"] = Json::array({"materials/vehicles/lamp"});
    AddComponent(o, renderer);
    // It faces the camera and turns like a wheel, so it never shows its thin edge.
    AddComponent(o, Json{{"type", "Rotation"}, {"speed", V(2, 0, 0)}});
    return o;
}

Json Fireworks(const std::string& name, double z, int count) {
    Json o = Obj(name);
    o["active"] = false;
    o["position"] = V(0, 0, z);
    for (int i = 0; i < count; ++i) {
        Json burst = Obj("Burst" + std::to_string(i));
        burst["position"] = V(-6.0 + 6.0 * i, 9.0 + 2.0 * (i % 2), 6.0 + 3.0 * i);
        const char* colours[] = {"#f5a524", "#3ecf72", "#ff5566"};
        Json firework =
            Particles({{0.6f, 1.0f}, {5, 8}, {0.4f, 0.7f}, colours[i % 3], 0, 40, 0, 0.2f, true});
        firework["duration"] = 1.2;
        firework["gravityModifier"] = 0.4;
        AddComponent(burst, firework);
        AddChild(o, burst);
    }
    return o;
}

Json Helicopter() {
    // Flown by the level in its parent's space, so the path lies behind the ridge and up.
    Json path = Obj("HelicopterPath");
    path["position"] = V(-45, 12, 0);
    Json heli = Obj("Helicopter");
    heli["position"] = V(0, 6, -60);
    AddChild(heli, Box("Cabin", {0, 0, 0}, {1.6f, 1.5f, 3.0f}, "#eef2fa"));
    AddChild(heli, Box("Glass", {0, 0.2f, 1.2f}, {1.5f, 0.9f, 0.9f}, "#1d2633"));
    AddChild(heli, Box("Boom", {0, 0.3f, -3.0f}, {0.35f, 0.35f, 3.4f}, "#eef2fa"));
    AddChild(heli, Box("Stripe", {0, -0.3f, 0}, {1.62f, 0.3f, 3.02f}, "#ff5566"));
    AddChild(heli, Box("Fin", {0, 0.9f, -4.6f}, {0.12f, 1.2f, 0.7f}, "#f5a524"));
    AddChild(heli, Box("Skids", {0, -1.0f, 0}, {1.8f, 0.1f, 2.8f}, "#24272d"));
    Json rotor = Obj("Rotor");
    rotor["position"] = V(0, 1.0, 0);
    AddComponent(rotor, Json{{"type", "Rotation"}, {"speed", V(0, 29, 0)}});
    AddChild(rotor, Box("Blade", {0, 0, 0}, {0.3f, 0.06f, 8.0f}, "#24272d"));
    AddChild(rotor, Box("Blade2", {0, 0, 0}, {8.0f, 0.06f, 0.3f}, "#24272d"));
    AddChild(heli, rotor);
    AddChild(path, heli);
    return path;
}

// --- moving scenery ---

// A swing about a hinge: `arm` hangs (or stands) from the object's origin and swings about
// x between -degrees and +degrees at `speed` degrees a second.
Json Swing(const std::string& name, const Vector3& hinge, float degrees, float speed) {
    Json o = Obj(name);
    o["position"] = V(hinge);
    AddComponent(o, Json{{"type", "RotationAround"},
                         {"rotationType", "ABClassic"},
                         {"RotateX", true},
                         {"speed", R(speed)},
                         {"ABAngles", Json::array({R(degrees), R(360.0f - degrees)})}});
    return o;
}

// A wrecking ball over a gap, hung from an arm over the ridge: it swings along the gap below
// the line a rider flies, a warning of what waits for one who comes up short.
Json WreckingBall(const GapMark& g, const Level& level, const Palette& p, int i) {
    const float mid = static_cast<float>(g.lipZ + g.length * 0.5);
    const float top = static_cast<float>(g.lipY) + 12.0f, ball = static_cast<float>(g.lipY) - 3.5f;
    const float chain = top - ball;
    // The ball keeps 1.5 m from either wall of the gap.
    const float reach = std::max(0.0f, static_cast<float>(g.length) * 0.5f - 1.5f);
    const float degrees =
        static_cast<float>(std::asin(std::min(reach / chain, 0.5f)) * 180.0 / kPi);
    Json gantry = Obj("Gantry" + std::to_string(i));
    gantry["position"] = V(0, 0, mid);
    // One post behind the course and an arm out over it: nothing stands between the
    // camera and the rider.
    const float post = level.halfWidth + 1.2f;
    AddChild(gantry, Box("Post", {-post, 0.5f * (top + kFloor), 0}, {0.5f, top - kFloor, 0.5f},
                         HexOf(p.accent)));
    AddChild(gantry,
             Box("Arm", {-0.5f * post, top + 0.3f, 0}, {post + 0.8f, 0.6f, 0.6f}, HexOf(p.accent)));
    Json swing = Swing("Swing", {0, top, 0}, degrees, 40.0f);
    AddChild(swing, Box("Chain", {0, -chain * 0.5f, 0}, {0.08f, chain, 0.08f}, "#24272d"));
    Json b = Obj("Ball");
    b["position"] = V(0, -chain, 0);
    b["scale"] = V(2.2, 2.2, 2.2);
    AddComponent(b, Renderer("primitives/sphere", "#2b2e35"));
    AddChild(swing, b);
    AddChild(gantry, swing);
    return gantry;
}

// A chute in the near wall of a gap, well below its lip, that drops a rock (a crate, in the
// dockyard and the city) into it every few seconds: a rider who clears the gap flies over
// it, one who comes up short meets it.
Json StoneDropper(const GapMark& g, const Level& level, int i) {
    Json o = Obj("StoneChute" + std::to_string(i));
    // The chute sticks out of the near wall (whose face is under the lip) into the gap.
    o["position"] = V(0, g.lipY - 5.0, g.lipZ);
    AddChild(o, Box("Chute", {0, 0.2f, 0.9f}, {2.4f, 0.3f, 1.8f}, "#3f4449"));
    for (float x : {-1.25f, 1.25f})
        AddChild(o,
                 Box(x < 0 ? "SideL" : "SideR", {x, 0.7f, 0.9f}, {0.12f, 0.8f, 1.8f}, "#3f4449"));
    Json drop = Obj("Drop");
    drop["position"] = V(0, 1.3, 1.4);
    const Theme theme = level.row->theme;
    const bool crate = theme == Theme::Dockyard || theme == Theme::NightCity;
    AddComponent(drop,
                 Json{{"type", "StoneCreator"},
                      {"stoneTemplate", Json{{"template", crate ? "templates/stunt/Crate"
                                                                : "templates/stunt/Stone"}}}});
    AddChild(o, drop);
    return o;
}

// A gate standing over the lip of a gap: its frame is scenery, the "Wall" trigger inside it
// flips a bike that comes through at speed (a slow one passes and only spends the gate).
Json FlipGate(const GapMark& g, const Level& level, const Palette& p, int i) {
    Json gate = Obj("FlipGate" + std::to_string(i));
    gate["position"] = V(0, g.lipY, g.lipZ);
    // One post behind the course and a bar out over it, so nothing stands between the
    // camera and the rider.
    const float post = level.halfWidth + 0.4f;
    const float high = 4.2f;
    AddChild(gate, Box("Post", {-post, 0.5f * (high - 3.0f), 0}, {0.3f, high + 3.0f, 0.3f},
                       HexOf(p.accent)));
    AddChild(gate, Box("Bar", {-0.5f * post + 0.5f, high, 0}, {post + 1.3f, 0.35f, 0.3f},
                       HexOf(p.accent)));
    AddChild(gate, Box("Chevron", {0, high - 0.45f, 0}, {1.2f, 0.4f, 0.12f}, "#ffd23c"));
    Json wall = Obj("Wall");
    wall["tag"] = "Wall";
    // Just past the lip: the bike meets it with both wheels off the ramp (spun on the ramp
    // it would pivot on its rear wheel and lose its speed).
    wall["position"] = V(0, 2.0, 2.8);
    AddComponent(wall, Json{{"type", "BoxCollider"},
                            {"isTrigger", true},
                            {"size", V(2 * level.halfWidth, 4.0, 0.8)}});
    AddChild(gate, wall);
    return gate;
}

// A deck the bike rides on: a kinematic body, so what moves it carries the bike along.
Json Deck(const std::string& name, const Vector3& at, float halfWidth, float length,
          const std::string& colour) {
    Json deck = Obj(name);
    deck["layer"] = "Blocks";
    deck["position"] = V(at);
    AddComponent(deck, Json{{"type", "RigidBody"}, {"isKinematic", true}, {"useGravity", false}});
    AddComponent(deck, Json{{"type", "BoxCollider"},
                            {"center", V(0, -0.25, 0)},
                            {"size", V(2 * halfWidth, 0.5, length)},
                            {"friction", 0.8}});
    AddChild(deck, Box("Plank", {0, -0.25f, 0}, {2 * halfWidth, 0.5f, length}, colour));
    return deck;
}

// A deck hung on chains from a gantry over the break: it swings across the course, and its
// top stays within centimetres of the ridge's as it goes.
Json SwingingDeck(const GapMark& b, const Level& level, const Palette& p, int i) {
    constexpr float kChain = 10.0f;
    const float mid = static_cast<float>(b.lipZ + b.length * 0.5);
    Json rig = Obj("SwingingDeck" + std::to_string(i));
    const float post = level.halfWidth + 2.5f;
    const float top = static_cast<float>(b.lipY) + kChain;
    for (float z :
         {-0.5f * static_cast<float>(b.length) - 0.6f, 0.5f * static_cast<float>(b.length) + 0.6f})
        AddChild(rig, Box(z < 0 ? "PostNear" : "PostFar", {-post, 0.5f * (top + kFloor), mid + z},
                          {0.5f, top - kFloor, 0.5f}, HexOf(p.accent)));
    AddChild(rig, Box("Beam", {-0.5f * post, top + 0.3f, mid}, {post + 0.6f, 0.5f, 0.5f},
                      HexOf(p.accent)));
    const float length = static_cast<float>(b.length) - 0.6f;
    Json deck =
        Deck("Deck", {0, static_cast<float>(b.lipY), mid}, level.halfWidth, length, HexOf(p.edge));
    AddComponent(deck, Json{{"type", "RotationAround"},
                            {"rotationType", "ABClassic"},
                            {"Pivot", V(0, kChain, 0)},
                            {"RotateX", false},
                            {"RotateZ", true},
                            {"speed", 9},
                            {"ABAngles", Json::array({7, 353})}});
    for (float z : {-0.4f * length, 0.4f * length})
        for (float x : {-0.8f * level.halfWidth, 0.8f * level.halfWidth})
            AddChild(deck, Box("Chain", {x, 0.5f * kChain, z}, {0.06f, kChain, 0.06f}, "#24272d"));
    AddChild(rig, deck);
    return rig;
}

// A narrower deck on a pillar in the middle of the break: it turns to and fro about the
// pillar, so the bike crosses it at an angle to its length.
Json TurningDeck(const GapMark& b, const Level& level, const Palette& p, int i) {
    const float mid = static_cast<float>(b.lipZ + b.length * 0.5);
    Json rig = Obj("TurningDeck" + std::to_string(i));
    const float top = static_cast<float>(b.lipY);
    AddChild(rig, Box("Pillar", {0, 0.5f * (top - 0.5f + kFloor), mid},
                      {1.2f, top - 0.5f - kFloor, 1.2f}, HexOf(p.rockDark)));
    // Its corners keep clear of the ridge's ends as it turns.
    const float half = std::min(level.halfWidth, 2.4f);
    Json deck =
        Deck("Deck", {0, top, mid}, half, static_cast<float>(b.length) - 1.4f, HexOf(p.edge));
    AddComponent(deck, Json{{"type", "RotationAround"},
                            {"rotationType", "ABClassic"},
                            {"RotateX", false},
                            {"RotateY", true},
                            {"speed", 12},
                            {"ABAngles", Json::array({14, 346})}});
    AddChild(deck, Box("Stripe", {0, 0.01f, 0}, {0.25f, 0.02f, static_cast<float>(b.length) - 1.6f},
                       "#ffd23c"));
    AddChild(rig, deck);
    return rig;
}

// The theme's own moving things along the course.
Json ThemeProps(const Level& level, const Palette& p, Rng& rng) {
    Json props = Obj("MovingScenery");
    const float end = static_cast<float>(level.endZ) + 120.0f;
    int n = 0;
    switch (level.row->theme) {
    case Theme::Dockyard:
        // The water in front of the quay, in squares of one size (the material's tiling is
        // set for them), sliding slowly past.
        for (float z = -260.0f; z < end + 300.0f; z += kWaterTile) {
            Json water = Obj("Water" + std::to_string(n++));
            water["position"] = V(50, kFloor + 0.05f, z + kWaterTile / 2);
            water["scale"] = V(kWaterTile / 10, 1, kWaterTile / 10);
            AddComponent(water, Json{{"type", "MeshRenderer"},
                                     {"mesh", "primitives/plane"},
                                     {"materials", Json::array({"materials/stunt/water"})}});
            if (z == -260.0f) // the material is shared: one scroller slides every square
                AddComponent(water, Json{{"type", "OffsetScroller"}, {"scrollSpeed", 0.06}});
            AddChild(props, water);
        }
        // A hook with its load swinging under the end of each crane's beam.
        for (float z = kFirstCrane; z < end; z += kCraneEvery) {
            const std::string id = std::to_string(n++);
            Json jib = Obj("Trolley" + id);
            jib["position"] = V(-40, kFloor + 4.0f + 29.7f, z);
            AddChild(jib, Box("Carriage", {0, 0, 0}, {3.0f, 1.2f, 3.0f}, "#3f4449"));
            Json swing = Swing("Hook", {0, -0.6f, 0}, 12.0f, rng.Range(8.0f, 14.0f));
            AddChild(swing, Box("Cable", {0, -7.0f, 0}, {0.08f, 14.0f, 0.08f}, "#24272d"));
            AddChild(swing, Box("Block", {0, -14.5f, 0}, {1.2f, 1.0f, 1.2f}, HexOf(p.accent)));
            AddChild(swing, Box("Load", {0, -16.5f, 0}, {2.5f, 2.6f, 6.0f}, "#1f6f8b"));
            AddChild(jib, swing);
            AddChild(props, jib);
        }
        break;
    case Theme::Snow:
        // Wind turbines on the slope behind, their rotors facing the camera.
        for (float z = 60.0f; z < end; z += rng.Range(70.0f, 120.0f)) {
            const std::string id = std::to_string(n++);
            Json turbine = Obj("Turbine" + id);
            const float h = rng.Range(24.0f, 34.0f);
            turbine["position"] = V(rng.Range(-60.0f, -45.0f), kFloor, z);
            AddChild(turbine, Box("Tower", {0, h * 0.5f, 0}, {0.9f, h, 0.9f}, "#eef2fa"));
            AddChild(turbine, Box("Nacelle", {0.6f, h, 0}, {2.4f, 1.2f, 1.2f}, "#dde3ec"));
            Json rotor = Obj("Rotor");
            rotor["position"] = V(1.9, h, 0);
            AddComponent(rotor,
                         Json{{"type", "Rotation"}, {"speed", V(rng.Range(0.8f, 1.4f), 0, 0)}});
            for (int b = 0; b < 3; ++b) {
                const engine::Quaternion turn = engine::Quaternion::Euler(120.0f * b, 0, 0);
                AddChild(rotor, Box("Blade" + std::to_string(b), turn * Vector3{0, 5.0f, 0},
                                    {0.2f, 10.0f, 0.7f}, "#f5f7fa", turn));
            }
            AddChild(turbine, rotor);
            AddChild(props, turbine);
        }
        break;
    case Theme::NightCity:
        // Searchlights sweeping the sky from behind the towers: see-through beams drawn
        // over the glow of the windows.
        for (float z = 30.0f; z < end; z += rng.Range(80.0f, 130.0f)) {
            const std::string id = std::to_string(n++);
            Json light = Swing("Searchlight" + id, {rng.Range(-120.0f, -80.0f), kFloor + 20.0f, z},
                               rng.Range(18.0f, 30.0f), rng.Range(10.0f, 18.0f));
            Json beam = Obj("Beam");
            beam["position"] = V(0, 60, 0);
            beam["scale"] = V(3.0, 120.0, 3.0);
            AddComponent(beam, Json{{"type", "MeshRenderer"},
                                    {"mesh", "primitives/cylinder"},
                                    {"materials", Json::array({"materials/stunt/beam"})}});
            AddComponent(beam, Json{{"type", "ChangeSortingOrder"}, {"sortingOrder", 8}});
            AddChild(light, beam);
            AddChild(props, light);
        }
        break;
    case Theme::Dusk:
        // Pump jacks nodding on the canyon floor in front.
        for (float z = 50.0f; z < end; z += rng.Range(60.0f, 110.0f)) {
            const std::string id = std::to_string(n++);
            Json jack = Obj("PumpJack" + id);
            jack["position"] = V(rng.Range(9.0f, 13.0f), kFloor, z);
            AddChild(jack, Box("Base", {0, 0.2f, 0}, {1.6f, 0.4f, 5.0f}, "#3a2a22"));
            AddChild(jack, Limb("Post", {0, 0.4f, 0.8f}, {0, 3.0f, 0}, 0.18f, "#3a2a22"));
            Json beam = Swing("Beam", {0, 3.1f, 0}, 14.0f, rng.Range(12.0f, 18.0f));
            AddChild(beam, Box("Walking", {0, 0, 0}, {0.4f, 0.4f, 5.6f}, HexOf(p.accent)));
            AddChild(beam, Box("Head", {0, -0.5f, 2.9f}, {0.5f, 1.4f, 0.6f}, HexOf(p.accent)));
            AddChild(beam, Box("Weight", {0, -0.3f, -2.6f}, {0.8f, 1.0f, 0.9f}, "#5e2f22"));
            AddChild(jack, beam);
            AddChild(props, jack);
        }
        break;
    case Theme::Desert:
        break;
    }
    // The level's hazards in its gaps.
    for (std::size_t i = 0; i < level.gaps.size(); ++i) {
        const GapMark& g = level.gaps[i];
        if ((level.row->hazards & kSwing) && g.length >= 4.5 && i % 2 == 0)
            AddChild(props, WreckingBall(g, level, p, static_cast<int>(i)));
        if ((level.row->hazards & kStones) && i % 2 == 1 && g.length >= 4.0)
            AddChild(props, StoneDropper(g, level, static_cast<int>(i)));
        if (g.flip)
            AddChild(props, FlipGate(g, level, p, static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < level.bridges.size(); ++i)
        AddChild(props, i % 2 == 0 ? SwingingDeck(level.bridges[i], level, p, static_cast<int>(i))
                                   : TurningDeck(level.bridges[i], level, p, static_cast<int>(i)));
    return props;
}

Json LevelScene(const Level& level, const Palette& p, bool hasLights) {
    const std::string n = std::to_string(level.index);
    char file[32];
    std::snprintf(file, sizeof file, "level_%02d", level.index);
    Json objects = Json::array();
    // The display first: the level controller hands it the vehicle while being enabled.
    objects.push_back(Json{{"template", "templates/stunt/Display"}});
    Json sky = Obj("Sky");
    AddComponent(sky, Json{{"type", "Environment"},
                           {"topColor", HexOf(p.skyTop)},
                           {"horizonColor", HexOf(p.horizon)},
                           {"bottomColor", HexOf(p.skyBottom)},
                           {"exponent", 1.6},
                           {"ambientSource", "Sky"},
                           {"ambientIntensity", R(p.ambient)},
                           {"fog", true},
                           {"fogColor", HexOf(p.fog)},
                           {"fogStart", R(p.fogStart)},
                           {"fogEnd", R(p.fogEnd)}});
    objects.push_back(sky);
    Json sun = Obj("Sun");
    sun["rotation"] = V(p.sunAngles);
    AddComponent(sun,
                 Json{{"type", "Light"}, {"color", V(p.sun)}, {"intensity", R(p.sunIntensity)}});
    objects.push_back(sun);
    objects.push_back(Sounds());
    Json camera = Obj("Main Camera");
    camera["tag"] = "MainCamera";
    camera["position"] = V(18, 3, 0);
    AddComponent(camera, Json{{"type", "Camera"},
                              {"fieldOfView", 50},
                              {"nearClipPlane", 0.5},
                              {"farClipPlane", 600}});
    AddComponent(camera, Json{{"type", "SmoothFollow2D"}, {"position", V(0.32, 0.42, 13)}});
    AddComponent(camera, Json{{"type", "AudioListener"}});
    objects.push_back(camera);

    Json manager = Obj("StuntManager");
    Json cars = Json::array();
    for (const BikeStyle& b : kBikes)
        cars.push_back(Json{{"template", std::string("templates/stunt/") + b.file}});
    AddComponent(manager, Json{{"type", "StuntManager"},
                               {"Cars", cars},
                               {"StartingPoint", Ref("StartingPoint")},
                               {"NitroTemplate", Json{{"template", "templates/stunt/NitroRefill"}}},
                               {"Helicopter", Ref("HelicopterPath/Helicopter")},
                               {"Cams", Json::array({Ref("Main Camera")})},
                               {"FireWorkork", Ref("FireWorks")},
                               {"FireWorkork2", Ref("FireWorks2")},
                               {"EndPoint", Ref("EndPoint")},
                               {"PausePanel", Ref("Display/PausePanel")}});
    objects.push_back(manager);
    Json start = Obj("StartingPoint");
    start["position"] = V(0, 0, 0);
    objects.push_back(start);
    Json end = Obj("EndPoint");
    end["position"] = V(0, 0, level.endZ);
    objects.push_back(end);
    Json endTrigger = Obj("EndCollider");
    endTrigger["tag"] = "EndCollider";
    endTrigger["position"] = V(0, 0, level.endZ);
    AddComponent(endTrigger, Json{{"type", "BoxCollider"}, {"isTrigger", true}});
    objects.push_back(endTrigger);
    Json gate = Obj("FinishGate");
    gate["position"] = V(0, 0, level.endZ);
    AddComponent(gate, Renderer("models/stunt/gate"));
    objects.push_back(gate);

    Json ridge = Obj("Ridge");
    ridge["layer"] = "Blocks";
    AddComponent(ridge, Renderer(std::string("models/stunt/") + file + "_ridge"));
    for (Json& box : RidgeColliders(level)) {
        box["layer"] = "Blocks";
        AddChild(ridge, std::move(box));
    }
    for (Json& wall : GapWalls(level)) {
        wall["layer"] = "Blocks";
        AddChild(ridge, std::move(wall));
    }
    objects.push_back(ridge);
    Json scenery = Obj("Scenery");
    AddComponent(scenery, Renderer(std::string("models/stunt/") + file + "_scenery"));
    objects.push_back(scenery);
    if (hasLights) {
        Json lights = Obj("Lights");
        AddComponent(lights, Json{{"type", "MeshRenderer"},
                                  {"mesh", std::string("models/stunt/") + file + "_lights"},
                                  {"materials", Json::array({"materials/vehicles/lamp"})}});
        objects.push_back(lights);
    }
    Rng propRng(level.row->seed * 104729 + 3);
    objects.push_back(ThemeProps(level, p, propRng));
    Json floor = Obj("CanyonFloor");
    floor["layer"] = "Blocks";
    floor["position"] = V(0, kFloor - 1, level.endZ / 2);
    AddComponent(floor, Json{{"type", "BoxCollider"}, {"size", V(200, 2, level.endZ + 800)}});
    objects.push_back(floor);
    Json fall = Obj("FallZone");
    fall["position"] = V(0, kFailHeight, level.endZ / 2);
    AddComponent(
        fall,
        Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V(200, 4, level.endZ + 800)}});
    AddComponent(fall, Json{{"type", "StuntTrigger"}, {"method", "LevelFailed"}});
    objects.push_back(fall);

    Json stars = Obj("Stars");
    for (std::size_t i = 0; i < level.stars.size(); ++i)
        AddChild(stars, StarObject(level.stars[i], static_cast<int>(i),
                                   level.row->theme == Theme::NightCity));
    objects.push_back(stars);
    Json rotators = Obj("Rotators");
    for (std::size_t i = 0; i < level.nitroMarks.size(); ++i) {
        Json mark = Obj("Mark" + std::to_string(i));
        mark["position"] = V(level.nitroMarks[i]);
        AddChild(rotators, mark);
    }
    objects.push_back(rotators);
    objects.push_back(Fireworks("FireWorks", level.endZ, 3));
    objects.push_back(Fireworks("FireWorks2", level.endZ + 20, 2));
    objects.push_back(Helicopter());
    (void)n;
    return Json{{"objects", objects}};
}

} // namespace

int main(int argc, char** argv) {
    modelkit::GeneratorOptions options;
    if (!modelkit::ParseGeneratorOptions(argc, argv, "stunt_levels", {"--print-profiles"}, options))
        return 2;
    // These folders hold nothing but the generator's output.
    modelkit::GeneratedFiles files(
        options.out, "stunt_levels",
        {"scenes/stunt", "models/stunt", "templates/stunt", "materials/stunt", "textures/stunt"});
    files.ClearFolders();
    Writer w(files);
    w.Model("wheel", WheelModel());
    w.Model("star", StarModel());
    w.Model("nitro", NitroModel());
    w.Model("gate", GateModel());
    w.Model("rock", RockModel());
    w.JsonFile("templates/stunt/Stone.json", StoneTemplate());
    w.JsonFile("templates/stunt/Crate.json", CrateTemplate());
    // The harbour's water: a texture that slides along the quay.
    w.Png("water", WaterTexture());
    w.JsonFile("materials/stunt/water.json",
               Json{{"type", "Material"},
                    {"fields",
                     {{"shader", "Standard"},
                      {"mainTexture", "textures/stunt/water"},
                      {"textureScale", Json::array({kWaterTile / 10, kWaterTile / 10})}}}});
    // The searchlights' beams: see-through and unlit.
    w.JsonFile(
        "materials/stunt/beam.json",
        Json{{"type", "Material"},
             {"fields",
              {{"shader", "UnlitTransparent"}, {"color", Json::array({0.75, 0.85, 1.0, 0.16})}}}});
    for (const BikeStyle& b : kBikes)
        w.JsonFile(std::string("templates/stunt/") + b.file + ".json", BikeTemplate(b));
    w.JsonFile("templates/stunt/NitroRefill.json", NitroRefillTemplate());
    w.JsonFile("templates/stunt/Display.json", DisplayTemplate());
    int index = 0;
    for (const LevelRow& row : kLevels) {
        const Level level = LayOut(index, row);
        if (options.Has("--print-profiles")) {
            for (const Piece& piece : level.pieces) {
                std::fprintf(stderr, "L%d piece:", index);
                for (const Point& pt : piece)
                    std::fprintf(stderr, " (%.1f,%.2f)", pt.z, pt.y);
                std::fprintf(stderr, "\n");
            }
        }
        const Palette palette = PaletteOf(row.theme);
        Rng scenery(row.seed * 7919 + 1);
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d", index);
        w.Model(std::string(name) + "_ridge", RidgeModel(level, palette));
        const SceneryModels models = SceneryModel(level, palette, scenery);
        w.Model(std::string(name) + "_scenery", models.solid);
        const bool hasLights = models.lights.VertexCount() > 0;
        if (hasLights)
            w.Model(std::string(name) + "_lights", models.lights);
        char scene[48];
        std::snprintf(scene, sizeof scene, "scenes/stunt/stunt_%02d.json", index);
        w.JsonFile(scene, LevelScene(level, palette, hasLights));
        ++index;
    }
    if (!w.Ok())
        return 1;
    if (!options.check.empty())
        return files.CheckAgainst(options.check, "stunt_levels") ? 0 : 1;
    std::printf("stunt_levels: wrote %zu files under %s\n", files.Written().size(),
                options.out.string().c_str());
    return 0;
}
