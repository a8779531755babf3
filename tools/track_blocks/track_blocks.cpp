// The generator of the endless track's road blocks: three block sets (a sunny coast
// highway, a desert road at dusk and a city at night), each with straights, bends that
// swing out and come back, a fork whose two carriageways meet again, a relax block, an
// opening and a closing block. Every block is built as engine objects (segments placed
// along the road, the road surface from the segments, colliders from the segments),
// written as a template under templates/track/<set>/, its road mesh as a GLB model under
// models/track/<set>/; and the TrackDemo scene lays one run of blocks out for a look.
//
//   lanefire-track-blocks --out assets                    # rewrite the blocks
//   lanefire-track-blocks --check assets --out <scratch>  # exit 1 if they are not current
//
// Everything is seeded: the output is the same bytes on every run.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template_library.hpp"
#include "game/game.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/mark.hpp"
#include "game/track/road_works.hpp"
#include "tools/model_kit/generated_files.hpp"
#include "tools/model_kit/mesh_builder.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::Color;
using engine::Vector3;
using modelkit::Hex;
using modelkit::MeshBuilder;
using modelkit::Rng;

namespace {

// The road: five traffic lanes at x = factor × 9 m (factors −0.75 … 0.75), 3.375 m apart,
// so the lanes span ±8.4375 m; the surface runs to ±9 m and the barriers stand just
// outside it.
constexpr float kHalfWidth = 9.0f;
constexpr float kLaneMult = 9.0f;
constexpr float kLaneFactors[5] = {-0.75f, -0.375f, 0.0f, 0.375f, 0.75f};
constexpr float kDividers[4] = {-5.0625f, -1.6875f, 1.6875f, 5.0625f};
constexpr float kEdgeLine = 8.55f;
constexpr float kBarrier = 9.5f;
// Sampling step of strips on curves, m (chord error under 3 cm at the radii used).
constexpr float kCurveStep = 5.0f;
constexpr float kGroundHalfWidth = 170.0f;

enum class Look { Coast, Desert, City };

struct Style {
    const char* folder;
    const char* trackId;
    Look look;
    const char* asphalt;
    const char* edge;
    const char* dash;
    const char* rail;
    const char* railDark;
};

const Style kStyles[] = {
    {"coast", "WORLD_CHUNK_1", Look::Coast, "#4a4d54", "#f4f4f0", "#f4f4f0", "#c9ced6", "#8d939c"},
    {"desert", "WORLD_CHUNK_2", Look::Desert, "#5b4c46", "#f0c040", "#efe6cf", "#9a6a4a",
     "#6a4632"},
    {"city", "WORLD_CHUNK_3", Look::City, "#303238", "#e6e6e6", "#d8d8d8", "#a3a3a0", "#77777a"},
};

enum class Variant { Day = 0, Night = 1, Snow = 2 };

/// One piece of a chain of segments.
struct Piece {
    game::MarkType type;
    float lengthOrRadius;
    float angle; // degrees, curves only
    float dir;   // +1 left, -1 right
};
Piece Straight(float length) {
    return {game::MarkType::Rect, length, 0.0f, 1.0f};
}
// The cars drive straight along +z in lanes at fixed x, so a swing may move the road no
// more than a little aside: about R·θ² at the widest (0.57 m at 300 m and 2.5°), well inside
// half a lane. A wider swing would take the road out from under the cars.
constexpr float kSwingAngle = 2.5f;
// A swing out to one side and back onto the same line: half the angle one way, the whole
// angle the other way, half the first way again; the heading and the line are as before.
void Swing(std::vector<Piece>& out, float radius, float angle, float dir) {
    out.push_back({game::MarkType::Curve, radius, angle, dir});
    out.push_back({game::MarkType::Curve, radius, 2.0f * angle, -dir});
    out.push_back({game::MarkType::Curve, radius, angle, dir});
}

/// Where a chain stands: a point and a heading (yaw in degrees, + turns right).
struct Pose {
    double x = 0.0;
    double z = 0.0;
    double yaw = 0.0;
};

constexpr double kPi = 3.14159265358979323846;

Pose Advance(const Pose& p, const Piece& piece) {
    const double yaw = p.yaw * kPi / 180.0;
    if (piece.type == game::MarkType::Rect)
        return {p.x + std::sin(yaw) * piece.lengthOrRadius,
                p.z + std::cos(yaw) * piece.lengthOrRadius, p.yaw};
    // The centre lies on the left for a left curve (dir +1): start − right·R·dir.
    const double r = piece.lengthOrRadius;
    const double d = piece.dir;
    const double cx = p.x - std::cos(yaw) * r * d;
    const double cz = p.z + std::sin(yaw) * r * d;
    const double endYaw = p.yaw - d * piece.angle;
    const double e = endYaw * kPi / 180.0;
    return {cx + std::cos(e) * r * d, cz - std::sin(e) * r * d, endYaw};
}

/// A chain of placed segments and the road's coordinates along it.
struct Chain {
    std::vector<game::Mark*> marks;
    std::vector<float> starts;
    float length = 0.0f;

    /// The road point `offset` metres right of the centre line, `s` metres along the chain.
    void At(float s, float offset, Vector3& pos, Vector3& tangent) const {
        std::size_t i = 0;
        while (i + 1 < marks.size() && s > starts[i + 1])
            ++i;
        const game::Mark& m = *marks[i];
        const float l = m.Length() > 0.0f ? (s - starts[i]) / m.Length() : 0.0f;
        game::Vector3G p, t;
        m.TokenToWorld(std::clamp(l, 0.0f, 1.0f), offset / kHalfWidth, p, t);
        pos = {p.x, p.y, p.z};
        tangent = {t.x, t.y, t.z};
    }
    /// Stations along the chain: the ends of every piece, and every kCurveStep on curves.
    std::vector<float> Stations(float from, float to) const {
        std::vector<float> out;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const float a = starts[i];
            const float b = starts[i] + marks[i]->Length();
            const int n = marks[i]->type == game::MarkType::Curve
                              ? std::max(1, static_cast<int>(std::ceil((b - a) / kCurveStep)))
                              : 1;
            for (int k = 0; k <= n; ++k) {
                const float s = a + (b - a) * static_cast<float>(k) / static_cast<float>(n);
                if (s >= from - 1e-3f && s <= to + 1e-3f && (out.empty() || s > out.back() + 1e-3f))
                    out.push_back(s);
            }
        }
        if (out.empty() || out.front() > from + 1e-3f)
            out.insert(out.begin(), from);
        if (out.back() < to - 1e-3f)
            out.push_back(to);
        return out;
    }
};

Vector3 RightOf(const Vector3& tangent) {
    return {tangent.z, 0.0f, -tangent.x};
}

/// What a block is.
enum class Kind { Straight, Works, Bend, Snake, Fork, AfterFork, Scenic, Opening, Closing };

struct BlockDef {
    const char* name;
    Kind kind;
    float length; // straights
    float dir;    // bends: +1 swings left, −1 right
    game::EndlessBlock::Frequency frequency;
    game::EndlessBlock::CacheSize cacheSize;
};

using F = game::EndlessBlock::Frequency;
using C = game::EndlessBlock::CacheSize;
const BlockDef kBlocks[] = {
    {"opening", Kind::Opening, 150.0f, 0.0f, F::Lowest, C::Small},
    {"closing", Kind::Closing, 120.0f, 0.0f, F::Lowest, C::Small},
    {"straight_short", Kind::Straight, 100.0f, 0.0f, F::High, C::Medium},
    {"straight_long", Kind::Straight, 200.0f, 0.0f, F::High, C::Medium},
    {"road_works", Kind::Works, 150.0f, 0.0f, F::Medium, C::Small},
    {"bend_left", Kind::Bend, 0.0f, 1.0f, F::Medium, C::Small},
    {"bend_right", Kind::Bend, 0.0f, -1.0f, F::Medium, C::Small},
    {"snake", Kind::Snake, 0.0f, 1.0f, F::Low, C::Small},
    {"fork", Kind::Fork, 0.0f, 0.0f, F::Low, C::Small},
    {"after_fork", Kind::AfterFork, 280.0f, 0.0f, F::Lowest, C::Medium},
    {"scenic", Kind::Scenic, 160.0f, 0.0f, F::Low, C::Small},
};

// Layers: three difficulty bands that overlap so that every difficulty 0..100 has one, and
// the relax layer last (its bands do not matter: it is taken by name).
constexpr int kEasy = 1 << 0;
constexpr int kMedium = 1 << 1;
constexpr int kHard = 1 << 2;
constexpr int kRelax = 1 << 3;

std::vector<game::EndlessBlock::Layer> LayersFor(Kind kind) {
    auto layer = [](const char* name, int lo, int hi) {
        game::EndlessBlock::Layer l;
        l.name = name;
        l.diffMin = lo;
        l.diffMax = hi;
        l.perc = 0.0f;
        return l;
    };
    switch (kind) {
    case Kind::Opening:
    case Kind::Closing:
        return {}; // no layer: every object of theirs stays hidden, the road stays clear
    case Kind::AfterFork:
        // Two copies stand on top of each other behind a fork: one layer, no objects, so
        // both look the same.
        return {layer("Open", 0, 100)};
    default:
        return {layer("Easy", 0, 40), layer("Medium", 25, 75), layer("Hard", 60, 100),
                layer("Relax", 0, 100)};
    }
}

// The engine writes templates pretty-printed, one value per line; the same JSON with one
// object per line is a third of the size and still reads well in a diff.
void EmitObject(const nlohmann::ordered_json& o, int depth, std::string& out) {
    const std::string pad(static_cast<std::size_t>(2 * depth), ' ');
    nlohmann::ordered_json head = nlohmann::ordered_json::object();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != "children")
            head[it.key()] = it.value();
    std::string h = head.dump();
    auto children = o.find("children");
    if (children == o.end() || children->empty()) {
        out += pad + h;
        return;
    }
    h.pop_back();
    out += pad + h + (head.empty() ? "" : ",") + "\"children\": [\n";
    for (std::size_t i = 0; i < children->size(); ++i) {
        EmitObject((*children)[i], depth + 1, out);
        out += i + 1 < children->size() ? ",\n" : "\n";
    }
    out += pad + "]}";
}

// The engine's writer names a reference to a template's root object by the template, but
// has no name for a component on that root and writes null; the exits' white lists are
// such references, so the names go back in here.
void NameWhiteLists(nlohmann::ordered_json& o, const std::string& whiteListTemplate) {
    if (auto components = o.find("components"); components != o.end())
        for (auto& c : *components)
            if (c.value("type", "") == "EndlessBlockLink")
                for (auto& entry : c["whiteList"])
                    if (entry.is_null())
                        entry = {{"template", whiteListTemplate}};
    if (auto children = o.find("children"); children != o.end())
        for (auto& child : *children)
            NameWhiteLists(child, whiteListTemplate);
}

std::string CompactSceneText(const std::string& text, const std::string& whiteListTemplate = {}) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    if (!whiteListTemplate.empty())
        for (auto& o : doc.at("objects"))
            NameWhiteLists(o, whiteListTemplate);
    std::string out = "{\"objects\": [\n";
    const auto& objects = doc.at("objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EmitObject(objects[i], 1, out);
        out += i + 1 < objects.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}

/// Builds every block into the engine's active scene and writes them.
class Generator {
public:
    Generator(engine::Engine& engine, engine::TemplateLibrary& library,
              modelkit::GeneratedFiles& files)
        : engine_(engine)
        , library_(library)
        , out_(files.Out())
        , files_(files) {}

    bool Run();

private:
    struct Block {
        engine::SceneObject* root = nullptr;
        engine::SceneObject* road = nullptr;
        engine::SceneObject* roadside = nullptr;
        engine::SceneObject* variants[3] = {};
        std::vector<Chain> chains; // [0] main (or the fork's stem), then the fork's arms
        float length = 0.0f;       // along z, entry to exit
    };

    bool MakeBlock(const Style& style, const BlockDef& def, int index);
    Chain BuildChain(engine::SceneObject& parent, const Pose& start,
                     const std::vector<Piece>& pieces, const std::string& prefix, Pose& end);
    void BuildRoadMesh(const Style& style, const BlockDef& def, Block& b,
                       const std::string& assetName, const fs::path& file);
    void BuildColliders(const BlockDef& def, Block& b);
    void BuildScenery(const Style& style, const BlockDef& def, Block& b, Rng& rng);
    void BuildObstacles(const Style& style, const BlockDef& def, Block& b, Rng& rng);
    void BuildGate(const Style& style, Block& b, float z, bool opening);
    bool ClearOfRoad(const Block& b, float x0, float x1, float z0, float z1, float margin) const;
    // Inside the carriageway of any chain other than `chain`, by more than `margin`.
    bool InsideOtherRoad(const Block& b, std::size_t chain, const Vector3& p, float margin) const;

    engine::SceneObject& Prim(engine::SceneObject& parent, const char* name, const char* mesh,
                              const Vector3& pos, const Vector3& scale, const Color& color,
                              float yaw = 0.0f);
    bool WriteBytes(const fs::path& file, const std::vector<unsigned char>& bytes);

    engine::Engine& engine_;
    engine::TemplateLibrary& library_;
    fs::path out_;
    modelkit::GeneratedFiles& files_;
    std::map<std::string, float> lengths_;
    std::string current_; // the template being made
    // Each block's layer objects and their masks, so the demo can show one layer.
    std::map<std::string, std::vector<std::pair<std::string, int>>> layerObjects_;
    bool ok_ = true;

public:
    /// Writes scenes/TrackDemo.json: one run of blocks laid end to end by their links.
    void WriteDemo();
};

engine::SceneObject& Generator::Prim(engine::SceneObject& parent, const char* name,
                                     const char* mesh, const Vector3& pos, const Vector3& scale,
                                     const Color& color, float yaw) {
    engine::SceneObject& o = engine_.CreateObject(name, &parent);
    o.GetTransform().SetLocalPose(pos, engine::Quaternion::Euler(0.0f, yaw, 0.0f), scale);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    engine::Resources* resources = engine_.GetService<engine::Resources>();
    r.mesh = resources ? resources->Load<engine::Mesh>(mesh) : nullptr;
    r.color = color;
    return o;
}

bool Generator::WriteBytes(const fs::path& file, const std::vector<unsigned char>& bytes) {
    if (files_.Write(file, bytes))
        return true;
    ok_ = false;
    return false;
}

Chain Generator::BuildChain(engine::SceneObject& parent, const Pose& start,
                            const std::vector<Piece>& pieces, const std::string& prefix,
                            Pose& end) {
    Chain chain;
    Pose pose = start;
    game::Mark* prev = nullptr;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        engine::SceneObject& node = engine_.CreateObject(prefix + std::to_string(i), &parent);
        node.GetTransform().SetLocalPose(
            {static_cast<float>(pose.x), 0.0f, static_cast<float>(pose.z)},
            engine::Quaternion::Euler(0.0f, static_cast<float>(pose.yaw), 0.0f), Vector3::One());
        auto& mark = node.AddComponent<game::Mark>();
        mark.type = piece.type;
        mark.lengthOrRadius = piece.lengthOrRadius;
        mark.width = 2.0f * kHalfWidth;
        mark.arcAngle = piece.type == game::MarkType::Curve ? piece.angle : 0.0f;
        mark.curveDir = piece.dir;
        mark.RefreshMatrices();
        if (prev) {
            prev->nextLinks.push_back(&mark);
            mark.prevLinks.push_back(prev);
        }
        chain.starts.push_back(chain.length);
        chain.length += mark.Length();
        chain.marks.push_back(&mark);
        pose = Advance(pose, piece);
        // The analytic end and the segment's own must agree, or the road would break.
        game::Vector3G p, t;
        mark.TokenToWorld(1.0f, 0.0f, p, t);
        if (std::abs(p.x - pose.x) > 0.01 || std::abs(p.z - pose.z) > 0.01) {
            std::fprintf(stderr, "track_blocks: %s ends at (%g, %g), expected (%g, %g)\n",
                         node.Path().c_str(), p.x, p.z, pose.x, pose.z);
            ok_ = false;
        }
        prev = &mark;
    }
    end = pose;
    return chain;
}

bool Generator::InsideOtherRoad(const Block& b, std::size_t chain, const Vector3& p,
                                float margin) const {
    for (std::size_t c = 0; c < b.chains.size(); ++c) {
        if (c == chain)
            continue;
        for (const game::Mark* m : b.chains[c].marks) {
            float l = 0.0f;
            float t = 0.0f;
            m->WorldToToken(game::Vector3G(p.x, 0.0f, p.z), l, t);
            if (l >= 0.0f && l <= 1.0f && std::abs(t) * kHalfWidth < kHalfWidth - margin)
                return true;
        }
    }
    return false;
}

bool Generator::ClearOfRoad(const Block& b, float x0, float x1, float z0, float z1,
                            float margin) const {
    for (const Chain& chain : b.chains)
        for (float s = 0.0f; s <= chain.length; s += 2.0f) {
            Vector3 p, t;
            chain.At(s, 0.0f, p, t);
            if (p.z < z0 - 4.0f || p.z > z1 + 4.0f)
                continue;
            const float nearest = std::clamp(p.x, x0, x1);
            if (std::abs(nearest - p.x) < kHalfWidth + margin)
                return false;
        }
    return true;
}

void Generator::BuildRoadMesh(const Style& style, const BlockDef& def, Block& b,
                              const std::string& assetName, const fs::path& file) {
    MeshBuilder mb;
    // The surface, straight from the segments.
    for (const Chain& chain : b.chains)
        for (game::Mark* m : chain.marks) {
            const int n = m->type == game::MarkType::Curve
                              ? std::max(1, static_cast<int>(std::ceil(m->Length() / kCurveStep)))
                              : 1;
            engine::AssetRef<engine::Mesh> surface = m->CreateMesh(n);
            if (surface)
                mb.Append(*surface, Hex(style.asphalt));
        }
    const Color edge = Hex(style.edge);
    const Color dash = Hex(style.dash);
    const Color rail = Hex(style.rail);
    const Color railDark = Hex(style.railDark);
    const bool fork = def.kind == Kind::Fork;
    for (std::size_t c = 0; c < b.chains.size(); ++c) {
        const Chain& chain = b.chains[c];
        // At a fork the right arm keeps its markings where the two roads overlap; the left
        // arm's give way there, and no barrier stands on the other road.
        auto skipMarking = [&](const Vector3& p) {
            return fork && c == 1 && InsideOtherRoad(b, c, p, 0.3f);
        };
        auto skipBarrier = [&](const Vector3& p) {
            return fork && InsideOtherRoad(b, c, p, -0.6f);
        };
        // A strip `w` wide at `offset`, `y` above the road, from s0 to s1.
        auto strip = [&](float s0, float s1, float offset, float w, float y, const Color& col,
                         const std::function<bool(const Vector3&)>& skip) {
            const std::vector<float> st = chain.Stations(s0, s1);
            for (std::size_t i = 0; i + 1 < st.size(); ++i) {
                Vector3 a, ta, e, te;
                chain.At(st[i], offset, a, ta);
                chain.At(st[i + 1], offset, e, te);
                if (skip(a) || skip(e))
                    continue;
                const Vector3 ra = RightOf(ta) * (w * 0.5f);
                const Vector3 re = RightOf(te) * (w * 0.5f);
                const Vector3 up{0, y, 0};
                mb.AddQuad(a - ra + up, e - re + up, e + re + up, a + ra + up, col);
            }
        };
        strip(0.0f, chain.length, -kEdgeLine, 0.22f, 0.02f, edge, skipMarking);
        strip(0.0f, chain.length, kEdgeLine, 0.22f, 0.02f, edge, skipMarking);
        // Lane dashes: 3 m painted, 6 m gap, the pattern starting afresh on every chain.
        for (float x : kDividers)
            for (float s = 4.0f; s + 3.0f <= chain.length - 1.0f; s += 9.0f)
                strip(s, s + 3.0f, x, 0.16f, 0.02f, dash, skipMarking);
        // Barriers: a rail on a skirt, facing the road on both sides.
        for (float side : {-1.0f, 1.0f}) {
            const std::vector<float> st = chain.Stations(0.0f, chain.length);
            const bool city = style.look == Look::City;
            const float height = city ? 0.9f : 0.75f;
            const float thick = city ? 0.45f : 0.12f;
            for (std::size_t i = 0; i + 1 < st.size(); ++i) {
                Vector3 a, ta, e, te;
                chain.At(st[i], side * kBarrier, a, ta);
                chain.At(st[i + 1], side * kBarrier, e, te);
                if (skipBarrier(a) || skipBarrier(e))
                    continue;
                const Vector3 na = RightOf(ta) * side; // outwards
                const Vector3 ne = RightOf(te) * side;
                const Vector3 ai = a - na * (thick * 0.5f), ao = a + na * (thick * 0.5f);
                const Vector3 ei = e - ne * (thick * 0.5f), eo = e + ne * (thick * 0.5f);
                const Vector3 top{0, height, 0};
                const Vector3 low{0, city ? 0.0f : 0.35f, 0};
                const Vector3 ground{0, -0.05f, 0};
                // Inner face (towards the road), top, outer face; corners clockwise from
                // the side they face.
                if (side > 0) {
                    mb.AddQuad(ai + low, ai + top, ei + top, ei + low, rail);
                    mb.AddQuad(ai + top, ao + top, eo + top, ei + top, rail);
                    mb.AddQuad(ao + low, eo + low, eo + top, ao + top, railDark);
                    if (!city) // the post line under the rail
                        mb.AddQuad(a + ground, a + low, e + low, e + ground, railDark);
                } else {
                    mb.AddQuad(ai + low, ei + low, ei + top, ai + top, rail);
                    mb.AddQuad(ao + top, ai + top, ei + top, eo + top, rail);
                    mb.AddQuad(ao + low, ao + top, eo + top, eo + low, railDark);
                    if (!city)
                        mb.AddQuad(a + ground, e + ground, e + low, a + low, railDark);
                }
            }
        }
    }
    std::vector<unsigned char> bytes;
    std::string error;
    if (!modelkit::WriteGlb(mb, "lanefire-track-blocks", bytes, error)) {
        std::fprintf(stderr, "track_blocks: %s: %s\n", assetName.c_str(), error.c_str());
        ok_ = false;
        return;
    }
    WriteBytes(file, bytes);
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetName(assetName);
    auto& r = b.road->AddComponent<engine::MeshRenderer>();
    r.mesh = mesh;
    r.castShadows = false;
}

void Generator::BuildColliders(const BlockDef& def, Block& b) {
    const int layer = engine_.Layers().Find("Blocks");
    for (std::size_t c = 0; c < b.chains.size(); ++c)
        for (game::Mark* m : b.chains[c].marks) {
            const int slices = std::max(1, static_cast<int>(std::ceil(m->Length() / 20.0f)));
            m->CreateBoxColliders(slices, (kBarrier - kHalfWidth) / kHalfWidth, 1.2f, 0.5f);
            engine::Transform& t = m->Object().GetTransform();
            for (std::size_t i = t.ChildCount(); i-- > 0;) {
                engine::SceneObject& child = t.Child(i);
                const bool wall = child.Name().rfind("Wall", 0) == 0;
                // A fork's walls must not stand across the other carriageway.
                if (wall && def.kind == Kind::Fork &&
                    InsideOtherRoad(b, c, child.GetTransform().Position(), -0.8f)) {
                    engine_.Destroy(child);
                    continue;
                }
                if (layer >= 0)
                    child.SetLayer(layer);
                if (wall)
                    child.SetTag("Wall");
            }
        }
}

void Generator::BuildGate(const Style& style, Block& b, float z, bool opening) {
    engine::SceneObject& gate = engine_.CreateObject(opening ? "Gate" : "Gantry", b.roadside);
    gate.GetTransform().SetLocalPosition({0, 0, z});
    const char* pillar = "#7d8590";
    const char* beam = opening ? (style.look == Look::Coast    ? "#1f8fbf"
                                  : style.look == Look::Desert ? "#c8562a"
                                                               : "#8e3fd0")
                               : "#2f6e3a";
    const char* sign = opening ? "#f2f2f2" : "#e8e8e8";
    for (float side : {-1.0f, 1.0f})
        Prim(gate, "Pillar", "primitives/box", {side * 11.0f, 3.5f, 0}, {1.2f, 7.0f, 1.2f},
             Hex(pillar));
    Prim(gate, "Beam", "primitives/box", {0, 7.4f, 0}, {23.2f, 1.2f, 1.0f}, Hex(beam));
    Prim(gate, "Sign", "primitives/box", {opening ? -3.0f : 4.0f, 6.1f, -0.45f},
         {opening ? 9.0f : 6.0f, 1.6f, 0.1f}, Hex(sign));
}

void Generator::BuildScenery(const Style& style, const BlockDef& def, Block& b, Rng& rng) {
    const float L = b.length;
    for (int v = 0; v < 3; ++v) {
        engine::SceneObject& group = *b.variants[v];
        const Variant variant = static_cast<Variant>(v);
        const bool night = variant == Variant::Night;
        const bool snow = variant == Variant::Snow;
        Rng r(rng.Next()); // each variant its own stream, so they differ but stay seeded
        auto pick = [&](const char* day, const char* nightCol, const char* snowCol) {
            return Hex(night ? nightCol : snow ? snowCol : day);
        };
        // Ground: one slab under the whole block, its top just below the road.
        switch (style.look) {
        case Look::Coast: {
            // Grass inland (right), a beach on the left down to the sea; the three do not
            // overlap, so nothing fights for the same pixels.
            const float beachEdge = -(kHalfWidth + 42.0f);
            Prim(group, "Ground", "primitives/box",
                 {(-kHalfWidth + 2.0f + kGroundHalfWidth) * 0.5f, -0.3f, L * 0.5f},
                 {kGroundHalfWidth + kHalfWidth - 2.0f, 0.5f, L},
                 pick("#6aa048", "#27432c", "#eef2f5"));
            Prim(group, "Beach", "primitives/box",
                 {(beachEdge - kHalfWidth + 2.0f) * 0.5f, -0.3f, L * 0.5f},
                 {-kHalfWidth + 2.0f - beachEdge, 0.5f, L}, pick("#d9c389", "#6f6650", "#dfe6ea"));
            Prim(group, "Sea", "primitives/box",
                 {(beachEdge - kGroundHalfWidth) * 0.5f, -0.9f, L * 0.5f},
                 {kGroundHalfWidth + beachEdge * -1.0f, 0.5f, L},
                 pick("#2679b8", "#0f2f50", "#3b5c78"));
            break;
        }
        case Look::Desert:
            Prim(group, "Ground", "primitives/box", {0, -0.3f, L * 0.5f},
                 {2.0f * kGroundHalfWidth, 0.5f, L}, pick("#d39152", "#5b3b3c", "#ece7e2"));
            break;
        case Look::City:
            Prim(group, "Ground", "primitives/box", {0, -0.3f, L * 0.5f},
                 {2.0f * kGroundHalfWidth, 0.5f, L}, pick("#6f7278", "#2a2c33", "#e9edf1"));
            break;
        }
        if (def.kind == Kind::Fork) {
            // The median between the arms: grass, sand or paving, and a crash cushion at
            // the nose where the barriers part.
            // The nose sits where the arms' inner barriers are a cushion's width apart.
            float noseZ = 0.0f;
            for (float t = 0.0f; t < b.chains[1].length; t += 0.5f) {
                Vector3 left, right, tangent;
                b.chains[1].At(t, kBarrier, left, tangent);
                b.chains[2].At(t, -kBarrier, right, tangent);
                if (right.x - left.x > 1.8f) {
                    noseZ = left.z;
                    break;
                }
            }
            Prim(group, "Cushion", "primitives/box", {0, 0.5f, noseZ + 1.5f}, {1.4f, 1.0f, 3.0f},
                 Hex("#f2c20f"));
        }
        // Props, kept clear of every carriageway.
        const int count = def.kind == Kind::Scenic ? 26 : 16;
        for (int i = 0, tries = 0; i < count && tries < 400; ++tries) {
            const float side = r.Chance(0.5f) ? -1.0f : 1.0f;
            const float z = r.Range(6.0f, L - 6.0f);
            const float x = side * r.Range(kHalfWidth + 7.0f, 95.0f);
            float w = 2.0f, d = 2.0f;
            switch (style.look) {
            case Look::Coast:
                w = d = x < 0 ? 3.0f : 8.0f;
                break;
            case Look::Desert:
                w = d = std::abs(x) > 45.0f ? 30.0f : 4.0f;
                break;
            case Look::City:
                w = 16.0f;
                d = 18.0f;
                break;
            }
            if (std::abs(x) < kHalfWidth + w * 0.5f + 6.0f)
                continue;
            if (style.look == Look::Coast && x < -(kHalfWidth + 38.0f))
                continue; // the sea
            if (!ClearOfRoad(b, x - w * 0.5f, x + w * 0.5f, z - d * 0.5f, z + d * 0.5f, 5.0f))
                continue;
            if (z - d * 0.5f < 0.5f || z + d * 0.5f > L - 0.5f)
                continue; // inside the block: props never cross a joint
            ++i;
            engine::SceneObject& prop = engine_.CreateObject("Prop", &group);
            prop.GetTransform().SetLocalPosition({x, 0.0f, z});
            switch (style.look) {
            case Look::Coast:
                if (x < 0 || r.Chance(0.5f)) {
                    if (snow) { // a pine
                        Prim(prop, "Trunk", "primitives/cylinder", {0, 1.0f, 0}, {0.5f, 1.0f, 0.5f},
                             Hex("#5a4030"));
                        Prim(prop, "Needles", "primitives/capsule", {0, 4.5f, 0},
                             {3.2f, 3.0f, 3.2f}, Hex("#2f5a3a"));
                        Prim(prop, "SnowCap", "primitives/sphere", {0, 7.2f, 0}, {2.0f, 1.2f, 2.0f},
                             Hex("#f6f8fa"));
                    } else { // a palm
                        const float h = r.Range(6.0f, 9.0f);
                        Prim(prop, "Trunk", "primitives/cylinder", {0, h * 0.5f, 0},
                             {0.5f, h * 0.5f, 0.5f}, pick("#8a6a48", "#3c3026", "#8a6a48"));
                        Prim(prop, "Fronds", "primitives/sphere", {0, h, 0}, {5.0f, 1.3f, 5.0f},
                             pick("#3f9a3a", "#1d3d22", "#3f9a3a"), r.Range(0.0f, 90.0f));
                    }
                } else { // a beach house
                    const float yaw = r.Range(-8.0f, 8.0f);
                    Prim(prop, "House", "primitives/box", {0, 1.6f, 0}, {7.0f, 3.2f, 6.0f},
                         pick("#f4efe6", "#7a7a82", "#9c7e62"), yaw);
                    const char* roofs[] = {"#e0603a", "#2aa0a8", "#3a6ad0"};
                    Prim(prop, "Roof", "primitives/box", {0, 3.5f, 0}, {7.8f, 0.6f, 6.8f},
                         snow ? Hex("#fbfcfd") : Hex(roofs[r.Below(3)]), yaw);
                    if (night)
                        Prim(prop, "Window", "primitives/box", {0, 1.8f, 0}, {3.0f, 1.2f, 6.1f},
                             Hex("#ffd470"), yaw);
                }
                break;
            case Look::Desert:
                if (std::abs(x) > 45.0f) { // a mesa
                    const float h = r.Range(8.0f, 26.0f);
                    const float mw = r.Range(18.0f, 30.0f);
                    const float md = r.Range(18.0f, 30.0f);
                    Prim(prop, "Mesa", "primitives/box", {0, h * 0.5f, 0}, {mw, h, md},
                         pick("#b05a32", "#3e2a30", "#9a6a58"), r.Range(-20.0f, 20.0f));
                    Prim(prop, "Cap", "primitives/box", {0, h + 0.6f, 0},
                         {mw * 0.8f, 1.2f, md * 0.8f}, pick("#c97a48", "#4e3438", "#f4f2f0"));
                } else if (r.Chance(0.5f)) { // a cactus
                    Prim(prop, "Stem", "primitives/capsule", {0, 2.0f, 0}, {0.9f, 2.0f, 0.9f},
                         pick("#4f7a3a", "#233a26", "#4f6a4a"));
                    Prim(prop, "Arm", "primitives/capsule", {0.8f, 2.6f, 0}, {0.6f, 0.9f, 0.6f},
                         pick("#4f7a3a", "#233a26", "#4f6a4a"));
                    if (snow)
                        Prim(prop, "SnowCap", "primitives/sphere", {0, 4.0f, 0},
                             {0.95f, 0.4f, 0.95f}, Hex("#f6f8fa"));
                } else { // a rock
                    const float s = r.Range(2.0f, 5.0f);
                    Prim(prop, "Rock", "primitives/sphere", {0, s * 0.3f, 0},
                         {s, s * 0.8f, s * 0.9f}, pick("#8c5a44", "#3a2a2c", "#b7b0ac"),
                         r.Range(0.0f, 180.0f));
                }
                break;
            case Look::City: {
                const float h = r.Range(18.0f, 60.0f);
                const float bw = r.Range(12.0f, 16.0f);
                const float bd = r.Range(12.0f, 18.0f);
                const char* dayFacades[] = {"#9aa3ad", "#b8b2a6", "#7c8a9a", "#c4c8cc"};
                const char* nightFacades[] = {"#1f2430", "#262a36", "#1a1e28", "#2c2a34"};
                const char* snowFacades[] = {"#8a9098", "#a29c92", "#6c7884", "#b0b4b8"};
                const int k = r.Below(4);
                Prim(prop, "Tower", "primitives/box", {0, h * 0.5f, 0}, {bw, h, bd},
                     Hex(night  ? nightFacades[k]
                         : snow ? snowFacades[k]
                                : dayFacades[k]));
                if (snow)
                    Prim(prop, "Roof", "primitives/box", {0, h + 0.2f, 0},
                         {bw + 0.2f, 0.4f, bd + 0.2f}, Hex("#fbfcfd"));
                // Window bands on the face towards the road: lit at night, glass by day.
                const float face = x < 0 ? bw * 0.5f + 0.05f : -(bw * 0.5f + 0.05f);
                const char* lit[] = {"#ffd36b", "#7fd6ff", "#ffe9b0"};
                for (float y = 4.0f; y < h - 2.0f; y += 5.0f)
                    Prim(prop, "Windows", "primitives/box", {face, y, 0}, {0.12f, 1.6f, bd * 0.8f},
                         night ? Hex(lit[r.Below(3)]) : Hex(snow ? "#55606c" : "#5d7d9c"));
                if (night && r.Chance(0.4f)) // a neon sign over the street
                    Prim(prop, "Neon", "primitives/box", {face * 1.02f, 8.0f, 0},
                         {0.3f, 2.2f, 5.0f}, Hex(r.Chance(0.5f) ? "#ff3fa8" : "#3fffd8"));
                break;
            }
            }
        }
        // Street lamps along both sides every 40 m at night (and in the city by day too).
        if (night || style.look == Look::City)
            for (float z = 20.0f; z < L - 1.0f; z += 40.0f)
                for (float side : {-1.0f, 1.0f}) {
                    const float x = side * (kBarrier + 1.2f);
                    Vector3 pos{x, 0, z};
                    // Place on the road's edge where the road swings out.
                    float best = 1e9f;
                    for (const Chain& chain : b.chains)
                        for (float s = 0; s <= chain.length; s += 2.0f) {
                            Vector3 p, t;
                            chain.At(s, side * (kBarrier + 1.2f), p, t);
                            if (std::abs(p.z - z) < best) {
                                best = std::abs(p.z - z);
                                pos = {p.x, 0, p.z};
                            }
                        }
                    if (InsideOtherRoad(b, b.chains.size(), pos, -1.5f))
                        continue;
                    engine::SceneObject& lamp = engine_.CreateObject("Lamp", &group);
                    lamp.GetTransform().SetLocalPosition(pos);
                    Prim(lamp, "Pole", "primitives/cylinder", {0, 4.0f, 0}, {0.25f, 4.0f, 0.25f},
                         Hex("#5c6066"));
                    Prim(lamp, "Arm", "primitives/box", {-side * 1.2f, 8.0f, 0}, {2.4f, 0.2f, 0.3f},
                         Hex("#5c6066"));
                    Prim(lamp, "Light", "primitives/box", {-side * 2.2f, 7.85f, 0},
                         {0.9f, 0.25f, 0.5f}, Hex(night ? "#fff2b8" : "#d8d8d0"));
                }
    }
}

void Generator::BuildObstacles(const Style& style, const BlockDef& def, Block& b, Rng& rng) {
    (void)style;
    if (def.kind == Kind::Opening || def.kind == Kind::Closing || def.kind == Kind::AfterFork ||
        def.kind == Kind::Fork)
        return;
    const Chain& chain = b.chains[0];
    // Lane closures: each a line of cones across one lane with a barrier board behind it.
    // Groups of level 1 show in every difficulty layer, level 2 from Medium, level 3 in Hard.
    const int masks[3] = {kEasy | kMedium | kHard, kMedium | kHard, kHard};
    const int perLevel = def.kind == Kind::Works ? 2 : 1;
    float s = 35.0f;
    int index = 0;
    for (int level = 0; level < 3; ++level)
        for (int k = 0; k < perLevel; ++k) {
            if (s > chain.length - 25.0f)
                break;
            const int lane = rng.Below(5);
            engine::SceneObject& group =
                engine_.CreateObject("Obstacle" + std::to_string(index++), b.root);
            group.SetTag("Obstacle");
            auto& obj = group.AddComponent<game::EndlessObject>();
            group.AddComponent<game::RoadWorks>();
            obj.layersMask = masks[level];
            layerObjects_[current_].push_back({group.Name(), obj.layersMask});
            Vector3 p, t;
            chain.At(s, kLaneFactors[lane] * kLaneMult, p, t);
            const float yaw = std::atan2(t.x, t.z) * 180.0f / static_cast<float>(kPi);
            group.GetTransform().SetLocalPose(p, engine::Quaternion::Euler(0, yaw, 0),
                                              Vector3::One());
            const bool board = rng.Chance(0.5f);
            for (int c = 0; c < 4; ++c) {
                engine::SceneObject& cone = Prim(group, "Cone", "primitives/cylinder",
                                                 {-1.2f + 0.8f * c, 0.4f, -3.0f + 1.6f * c},
                                                 {0.45f, 0.4f, 0.45f}, Hex("#ff6a1a"));
                Prim(cone, "Band", "primitives/cylinder", {0, 0.2f, 0}, {1.05f, 0.25f, 1.05f},
                     Hex("#f4f4f4"));
                cone.AddComponent<engine::BoxCollider>().size = {1.0f, 2.0f, 1.0f};
            }
            engine::SceneObject& bar =
                Prim(group, board ? "Board" : "Barrier", "primitives/box", {0, 0.6f, 3.5f},
                     {3.0f, 1.2f, 0.5f}, Hex(board ? "#f2f2f2" : "#d8d8d8"));
            Prim(bar, "Stripe", "primitives/box", {0, 0.1f, -0.55f}, {0.95f, 0.3f, 0.1f},
                 Hex("#d42a2a"));
            bar.AddComponent<engine::BoxCollider>().size = {1.0f, 1.0f, 1.0f};
            s += def.kind == Kind::Works ? 18.0f : 35.0f;
        }
    // The relax layer: flags along the shoulders instead of closures.
    engine::SceneObject& flags = engine_.CreateObject("RelaxFlags", b.root);
    flags.AddComponent<game::EndlessObject>().layersMask = kRelax;
    layerObjects_[current_].push_back({flags.Name(), kRelax});
    for (float z = 15.0f; z < chain.length - 10.0f; z += 30.0f)
        for (float side : {-1.0f, 1.0f}) {
            Vector3 p, t;
            chain.At(z, side * (kBarrier + 0.6f), p, t);
            engine::SceneObject& pole =
                Prim(flags, "FlagPole", "primitives/cylinder", {p.x, 2.5f, p.z},
                     {0.12f, 2.5f, 0.12f}, Hex("#dcdcdc"));
            Prim(pole, "Flag", "primitives/box", {side * 5.0f, 0.7f, 0}, {8.0f, 0.3f, 0.5f},
                 Hex(side < 0 ? "#2fb8f0" : "#f0c030"));
        }
}

bool Generator::MakeBlock(const Style& style, const BlockDef& def, int index) {
    const std::string name = std::string(style.folder) + "/" + def.name;
    const std::string templateName = "templates/track/" + name;
    Rng rng(0x7ac4b10cull + static_cast<std::uint64_t>(index) * 7919u);
    current_ = templateName;

    Block b;
    b.root = &engine_.CreateObject(std::string(style.folder) + "_" + def.name);
    // Children 0..6 in this order: the scenery variants must be children 4, 5 and 6.
    b.road = &engine_.CreateObject("Road", b.root);
    b.roadside = &engine_.CreateObject("Roadside", b.root);
    engine::SceneObject& entry = engine_.CreateObject("Entry", b.root);
    engine::SceneObject& exit = engine_.CreateObject("Exit", b.root);
    const char* variantNames[3] = {"SceneryDay", "SceneryNight", "ScenerySnow"};
    for (int v = 0; v < 3; ++v)
        b.variants[v] = &engine_.CreateObject(variantNames[v], b.root);
    b.road->SetLayer(std::max(0, engine_.Layers().Find("Blocks")));

    // The road's segments.
    Pose end;
    std::vector<Piece> pieces;
    switch (def.kind) {
    case Kind::Bend:
        pieces = {Straight(12.0f)};
        Swing(pieces, 300.0f, kSwingAngle, def.dir);
        pieces.push_back(Straight(12.0f));
        break;
    case Kind::Snake:
        pieces = {Straight(10.0f)};
        Swing(pieces, 250.0f, kSwingAngle, 1.0f);
        pieces.push_back(Straight(8.0f));
        Swing(pieces, 250.0f, kSwingAngle, -1.0f);
        pieces.push_back(Straight(10.0f));
        break;
    case Kind::Fork:
        pieces = {Straight(24.0f)};
        break;
    default:
        pieces = {Straight(def.length)};
        break;
    }
    b.chains.push_back(BuildChain(*b.road, {}, pieces, "Segment", end));
    engine::SceneObject* exitB = nullptr;
    Pose endB;
    if (def.kind == Kind::Fork) {
        // Two carriageways swing apart around a median and meet again at one joint, so
        // whichever the player takes, the road goes on from the same place.
        const Pose stem = end;
        for (float dir : {1.0f, -1.0f}) {
            std::vector<Piece> arm = {Straight(8.0f)};
            Swing(arm, 100.0f, 30.0f, dir);
            arm.push_back(Straight(8.0f));
            b.chains.push_back(BuildChain(*b.road, stem, arm, dir > 0 ? "LeftArm" : "RightArm",
                                          dir > 0 ? end : endB));
        }
        b.chains[0].marks.back()->nextLinks = {b.chains[1].marks.front(),
                                               b.chains[2].marks.front()};
        b.chains[1].marks.front()->prevLinks = {b.chains[0].marks.back()};
        b.chains[2].marks.front()->prevLinks = {b.chains[0].marks.back()};
    }
    if (std::abs(end.x) > 1e-3 || std::abs(end.yaw) > 1e-6) {
        std::fprintf(stderr, "track_blocks: %s leaves off the line (x %g, heading %g)\n",
                     name.c_str(), end.x, end.yaw);
        ok_ = false;
    }
    b.length = static_cast<float>(end.z);

    // Links: the entry at the origin, the exits where the road leaves, all facing +z.
    auto& entryLink = entry.AddComponent<game::EndlessBlockLink>();
    entryLink.firstBranchToken = b.chains[0].marks.front();
    exit.GetTransform().SetLocalPosition({0.0f, 0.0f, b.length});
    auto& exitLink = exit.AddComponent<game::EndlessBlockLink>();
    std::vector<engine::Ref<game::EndlessBlockLink>> links = {&entryLink, &exitLink};
    if (def.kind == Kind::Fork) {
        exitLink.firstBranchToken = b.chains[1].marks.front();
        exitB = &engine_.CreateObject("ExitB", b.root); // child 7, after the variants
        exitB->GetTransform().SetLocalPosition({0.0f, 0.0f, static_cast<float>(endB.z)});
        auto& exitBLink = exitB->AddComponent<game::EndlessBlockLink>();
        exitBLink.firstBranchToken = b.chains[2].marks.front();
        links.push_back(&exitBLink);
        // Both exits are followed only by the long plain straight, laid twice on the same
        // spot: the two copies look alike, and it outlasts the fork, so the road the
        // player leaves is gone before anything different could be laid on it.
        const std::string after = std::string("templates/track/") + style.folder + "/after_fork";
        engine::SceneObject* afterRoot = library_.Get(after);
        game::EndlessBlock* afterBlock =
            afterRoot ? afterRoot->FindComponent<game::EndlessBlock>() : nullptr;
        if (!afterBlock) {
            std::fprintf(stderr, "track_blocks: %s needs %s first\n", name.c_str(), after.c_str());
            ok_ = false;
        } else {
            exitLink.whiteList = {afterBlock};
            exitBLink.whiteList = {afterBlock};
        }
    } else {
        exitLink.firstBranchToken = b.chains[0].marks.front();
    }

    const std::string meshName = "models/track/" + name;
    BuildRoadMesh(style, def, b, meshName, out_ / (meshName + ".glb"));
    BuildColliders(def, b);
    if (def.kind == Kind::Opening)
        BuildGate(style, b, 40.0f, true);
    if (def.kind == Kind::Closing)
        BuildGate(style, b, b.length - 30.0f, false);
    BuildScenery(style, def, b, rng);
    BuildObstacles(style, def, b, rng);

    auto& block = b.root->AddComponent<game::EndlessBlock>();
    block.links = links;
    block.firstToken = b.chains[0].marks.front();
    block.frequency = def.frequency;
    block.cacheSize = def.cacheSize;
    block.excludeFromRelax =
        def.kind == Kind::Fork || def.kind == Kind::Opening || def.kind == Kind::Closing;
    block.layers = LayersFor(def.kind);

    // Let the walls a fork gave up go before the tree is written.
    engine_.RunFrame();
    const fs::path file = out_ / (templateName + ".json");
    fs::create_directories(file.parent_path());
    if (!engine::SaveTemplateFile(*b.root, file)) {
        ok_ = false;
        return false;
    }
    std::string text;
    {
        std::ifstream in(file);
        text = CompactSceneText(std::string(std::istreambuf_iterator<char>(in), {}),
                                def.kind == Kind::Fork
                                    ? std::string("templates/track/") + style.folder + "/after_fork"
                                    : std::string());
    }
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    if (!WriteBytes(file, bytes))
        return false;
    lengths_[templateName] = b.length;
    // Later blocks (the fork) may name this one.
    library_.AddSource(templateName, text);
    engine_.Destroy(*b.root);
    engine_.RunFrame();
    return ok_;
}

bool Generator::Run() {
    int index = 0;
    for (const Style& style : kStyles) {
        // The fork names the block that follows it: make that one first.
        std::vector<const BlockDef*> order;
        for (const BlockDef& def : kBlocks)
            if (def.kind == Kind::AfterFork)
                order.push_back(&def);
        for (const BlockDef& def : kBlocks)
            if (def.kind != Kind::AfterFork)
                order.push_back(&def);
        for (const BlockDef* def : order)
            MakeBlock(style, *def, index++);
    }
    return ok_;
}

void Generator::WriteDemo() {
    using json = nlohmann::ordered_json;
    // A run of the first world streamed by the endless track: the world object starts
    // the run itself (an animation event sends "OnStartGame" on its first frame), and a
    // "Player" object with the track follower drives up the road at 30 m/s, the camera
    // riding high behind it, looking along +z.
    json objects = json::array();
    objects.push_back({{"name", "Sky"},
                       {"components",
                        {{{"type", "Environment"},
                          {"topColor", "#3a6fc0"},
                          {"horizonColor", "#dfe8ee"},
                          {"bottomColor", "#4a4e54"},
                          {"exponent", 1.5},
                          {"ambientSource", "Sky"},
                          {"ambientIntensity", 0.95},
                          {"fog", true},
                          {"fogColor", "#dfe8ee"},
                          {"fogStart", 260},
                          {"fogEnd", 900}}}}});
    objects.push_back(
        {{"name", "Sun"},
         {"rotation", {45, -30, 0}},
         {"components", {{{"type", "Light"}, {"color", {1.0, 0.95, 0.86}}, {"intensity", 1.05}}}}});
    objects.push_back({{"name", "TimeManager"}, {"components", {{{"type", "TimeManager"}}}}});
    // The session's object, so that the core's profile finds its car list.
    objects.push_back({{"name", "GamePlay"}, {"components", {{{"type", "GamePlay"}}}}});
    objects.push_back(
        {{"name", "GameCore"},
         {"components", {{{"type", "GameCore"}, {"gameMode", "Single"}, {"_currWorld", 0}}}}});
    objects.push_back({{"name", "LevelManager"}, {"components", {{{"type", "LevelManager"}}}}});
    json drive = {{"type", "Animator"},
                  {"states",
                   {{{"name", "Drive"},
                     {"length", 100},
                     {"loop", false},
                     {"position", {{0, 0, 0, 0}, {100, 0, 0, 3000}}}}}}};
    objects.push_back({{"name", "Player"},
                       {"tag", "Player"},
                       {"components", {{{"type", "EndlessPlayer"}}, drive}},
                       {"children",
                        {{{"name", "Camera"},
                          {"tag", "MainCamera"},
                          {"position", {0.0, 70.0, -60.0}},
                          {"rotation", {30, 0, 0}},
                          {"components",
                           {{{"type", "Camera"},
                             {"fieldOfView", 60},
                             {"nearClipPlane", 1.0},
                             {"farClipPlane", 1200}}}}}}}});
    json start = {{"type", "Animator"},
                  {"states",
                   {{{"name", "Start"},
                     {"length", 1},
                     {"loop", false},
                     {"events", {{{"time", 0}, {"method", "OnStartGame"}}}}}}}};
    objects.push_back({{"name", "World"}, {"components", {{{"type", "EndlessTrack"}}, start}}});
    std::string text = "{\"objects\": [\n";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EmitObject(objects[i], 1, text);
        text += i + 1 < objects.size() ? ",\n" : "\n";
    }
    text += "]}\n";
    WriteBytes(out_ / "scenes" / "TrackDemo.json",
               std::vector<unsigned char>(text.begin(), text.end()));
}

} // namespace

int main(int argc, char** argv) {
    modelkit::GeneratorOptions options;
    if (!modelkit::ParseGeneratorOptions(argc, argv, "track_blocks", {}, options))
        return 2;
    // These two folders hold nothing but the generator's output.
    modelkit::GeneratedFiles files(options.out, "track_blocks",
                                   {"templates/track", "models/track"});
    files.ClearFolders();

    engine::LogCapture log;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::PhysicsSystem physics(engine);
    engine::PreferenceStore prefs = engine::PreferenceStore::InMemory();
    engine::PreferenceSystem prefsSystem{prefs};
    prefsSystem.Attach(engine);
    game::Setup(engine);
    engine::ComponentRegistry::Register<game::Mark>();
    engine::ComponentRegistry::Register<game::EndlessBlockLink>();
    engine::ComponentRegistry::Register<game::EndlessObject>();
    engine::Resources resources(options.out);
    engine.SetService(&resources);
    engine::TemplateLibrary library(engine, options.out, &resources);

    Generator generator(engine, library, files);
    const bool built = generator.Run();
    if (built)
        generator.WriteDemo();
    for (const std::string& line : log.Errors())
        std::fprintf(stderr, "track_blocks: error: %s\n", line.c_str());
    const bool clean = built && log.Errors().empty();
    engine.SetService<engine::Resources>(nullptr);
    prefsSystem.Detach(engine);
    if (!clean)
        return 1;
    if (!options.check.empty())
        return files.CheckAgainst(options.check, "track_blocks") ? 0 : 1;
    std::printf("track_blocks: wrote %zu files under %s\n", files.Written().size(),
                options.out.string().c_str());
    return 0;
}
