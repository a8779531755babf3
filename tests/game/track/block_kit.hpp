#pragma once
// Small road blocks for the track's tests and benchmarks: straight, bending and forking
// blocks built as templates (in an assets scene, as a world's prototypes are), a car that
// drives the road, and an endless track made from them in a few lines. No test framework
// here, so the benchmarks use it too; tests take TrackTest from track_fixture.hpp.
//
// Every block has the same first children: 0 "Entry" (link), 1 "Exit" or "ExitA", 2
// "Road" (the segments, or "ExitB" on a fork, then "Road"), then filler up to the scenery
// variants "Day", "Night", "Snow" at 4, 5 and 6; objects added later come after them.

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"
#include "game/track/track_controller.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace lanefire::test {

/// Drives its object along the road the follower is on, `speed` metres of track per
/// frame-second (a fixed 1/60 s a frame, whatever the engine's clock says), taking the
/// first exit at every fork as the follower does. The stand-in for the player's car.
class RoadDriver : public engine::Behaviour {
public:
    game::EndlessPlayer* follower = nullptr;
    float speed = 100.0f;
    /// Track position the car is put at.
    float distance = 0.0f;
    float lateral = 0.0f;

    /// The branch holding track position `d` on the follower's way ahead.
    static const game::BlocksBranch* BranchAt(const game::BlocksBranch* b, float d) {
        while (b && b->trackBranch && d > b->trackBranch->startLength + b->trackBranch->length &&
               !b->links.empty() && b->links[0])
            b = b->links[0];
        return b;
    }

    /// Puts the car at track position `d`.
    void PlaceAt(float d) {
        distance = d;
        const game::BlocksBranch* b = follower ? BranchAt(follower->activeBranch, d) : nullptr;
        if (!b || !b->trackBranch || b->trackBranch->Count() == 0)
            return;
        game::Vector3G pos;
        game::Vector3G tang;
        b->trackBranch->EvaluateAt(d, lateral, pos, tang);
        Object().GetTransform().SetPosition(engine::Vector3{pos.x, pos.y, pos.z});
    }

protected:
    void OnFrame() override { PlaceAt(distance + speed / 60.0f); }
};

/// Builds block prototypes in an assets scene of `engine`.
class BlockKit {
public:
    using Layer = game::EndlessBlock::Layer;

    explicit BlockKit(engine::Engine& engine)
        : engine_(engine)
        , scene_(engine.CreateScene("TrackTemplates", engine::Scene::Kind::Assets)) {}

    /// A straight block of `segments` segments of `segmentLength` metres along +z.
    game::EndlessBlock& Straight(std::string_view name, int segments = 2,
                                 float segmentLength = 25.0f) {
        Shell shell = MakeShell(name, 1);
        game::Mark* first = nullptr;
        game::Mark* last = nullptr;
        engine::Vector3 at{};
        for (int i = 0; i < segments; ++i) {
            game::Mark& m = Segment(shell.road, "Seg" + std::to_string(i), at,
                                    engine::Quaternion::Identity(), segmentLength);
            Chain(last, m);
            if (!first)
                first = &m;
            last = &m;
            at.z += segmentLength;
        }
        shell.block->firstToken = first;
        Place(*shell.exits[0], at);
        return *shell.block;
    }

    /// A block that bends to one side and back (an S), so it leaves heading +z again,
    /// `radius` metres and `angle` degrees per curve, after a straight lead-in.
    game::EndlessBlock& Bend(std::string_view name, float radius = 40.0f, float angle = 30.0f,
                             float curveDir = 1.0f) {
        Shell shell = MakeShell(name, 1);
        game::Mark& lead = Segment(shell.road, "Lead", {}, engine::Quaternion::Identity(), 10.0f);
        engine::Vector3 pos{0.0f, 0.0f, 10.0f};
        game::Mark& out =
            Curve(shell.road, "Out", pos, engine::Quaternion::Identity(), radius, angle, curveDir);
        engine::Quaternion heading;
        EndOf(out, pos, heading);
        game::Mark& back = Curve(shell.road, "Back", pos, heading, radius, angle, -curveDir);
        EndOf(back, pos, heading);
        Chain(&lead, out);
        Chain(&out, back);
        shell.block->firstToken = &lead;
        Place(*shell.exits[0], pos);
        return *shell.block;
    }

    /// A fork: a straight stem of `stem` metres, then road A (`lengthA`) and road B
    /// (`lengthB`), straight ahead side by side, ending at exits A (links[1]) and B
    /// (links[2]). With equal lengths the exits meet the following blocks at the same
    /// distance. The stem lists its successors B first when `bFirst`, so the order of the
    /// new branches differs from the order of the exits.
    game::EndlessBlock& Fork(std::string_view name, float stem = 10.0f, float lengthA = 30.0f,
                             float lengthB = 30.0f, bool bFirst = false) {
        Shell shell = MakeShell(name, 2);
        game::Mark& s = Segment(shell.road, "Stem", {}, engine::Quaternion::Identity(), stem);
        game::Mark& a = Segment(shell.road, "RoadA", {-6.0f, 0.0f, stem},
                                engine::Quaternion::Identity(), lengthA);
        game::Mark& b = Segment(shell.road, "RoadB", {6.0f, 0.0f, stem},
                                engine::Quaternion::Identity(), lengthB);
        if (bFirst) {
            Chain(&s, b);
            Chain(&s, a);
        } else {
            Chain(&s, a);
            Chain(&s, b);
        }
        shell.block->firstToken = &s;
        Place(*shell.exits[0], {-6.0f, 0.0f, stem + lengthA});
        Place(*shell.exits[1], {6.0f, 0.0f, stem + lengthB});
        shell.exitLinks[0]->firstBranchToken = &a;
        shell.exitLinks[1]->firstBranchToken = &b;
        return *shell.block;
    }

    /// Adds an object shown for the layers in `mask`, with a renderer on it and a collider
    /// on a child below it.
    game::EndlessObject& AddObject(game::EndlessBlock& block, int mask,
                                   std::string_view name = "Object") {
        engine::SceneObject& o = Make(name, &block.Object());
        auto& object = o.AddComponent<game::EndlessObject>();
        object.layersMask = mask;
        o.AddComponent<engine::MeshRenderer>();
        Make("Collider", &o).AddComponent<engine::BoxCollider>();
        return object;
    }

    /// The prototype's link at `index` (0 the entry).
    static game::EndlessBlockLink& Link(game::EndlessBlock& block, std::size_t index) {
        return *block.links[index].Get();
    }

    engine::Scene& Scene() { return scene_; }

private:
    struct Shell {
        game::EndlessBlock* block = nullptr;
        engine::SceneObject* road = nullptr;
        std::vector<engine::SceneObject*> exits;
        std::vector<game::EndlessBlockLink*> exitLinks;
    };

    engine::SceneObject& Make(std::string_view name, engine::SceneObject* parent) {
        return engine_.CreateObject(name, parent, &scene_);
    }

    Shell MakeShell(std::string_view name, int exits) {
        Shell shell;
        engine::SceneObject& root = Make(name, nullptr);
        shell.block = &root.AddComponent<game::EndlessBlock>();
        // One layer for every difficulty, so the block is always eligible.
        shell.block->layers = {Layer{"Base", 0.0f, 0, 100}};
        engine::SceneObject& entry = Make("Entry", &root);
        shell.block->links.push_back(&entry.AddComponent<game::EndlessBlockLink>());
        for (int e = 0; e < exits; ++e) {
            engine::SceneObject& exit =
                Make(exits == 1 ? std::string("Exit") : std::string("Exit") + char('A' + e), &root);
            auto& link = exit.AddComponent<game::EndlessBlockLink>();
            shell.block->links.push_back(&link);
            shell.exits.push_back(&exit);
            shell.exitLinks.push_back(&link);
        }
        shell.road = &Make("Road", &root);
        while (root.GetTransform().ChildCount() < 4)
            Make("Filler", &root);
        Make("Day", &root);
        Make("Night", &root);
        Make("Snow", &root);
        return shell;
    }

    static void Place(engine::SceneObject& object, const engine::Vector3& position) {
        object.GetTransform().SetLocalPosition(position);
    }

    game::Mark& Segment(engine::SceneObject* parent, std::string_view name,
                        const engine::Vector3& at, const engine::Quaternion& rotation,
                        float length) {
        engine::SceneObject& o = Make(name, parent);
        o.GetTransform().SetLocalPosition(at);
        o.GetTransform().SetLocalRotation(rotation);
        auto& m = o.AddComponent<game::Mark>();
        m.type = game::MarkType::Rect;
        m.lengthOrRadius = length;
        m.width = 12.0f;
        m.RefreshMatrices();
        return m;
    }

    game::Mark& Curve(engine::SceneObject* parent, std::string_view name, const engine::Vector3& at,
                      const engine::Quaternion& rotation, float radius, float angle,
                      float curveDir) {
        game::Mark& m = Segment(parent, name, at, rotation, radius);
        m.type = game::MarkType::Curve;
        m.arcAngle = angle;
        m.curveDir = curveDir;
        m.RefreshMatrices();
        return m;
    }

    // Where a segment ends and which way it heads there, as the segment itself says.
    static void EndOf(const game::Mark& m, engine::Vector3& pos, engine::Quaternion& heading) {
        game::Vector3G p;
        game::Vector3G t;
        m.TokenToWorld(1.0f, 0.0f, p, t);
        pos = engine::Vector3{p.x, p.y, p.z};
        heading = engine::Quaternion::LookRotation(engine::Vector3{t.x, t.y, t.z});
    }

    static void Chain(game::Mark* from, game::Mark& to) {
        if (!from)
            return;
        from->nextLinks.push_back(&to);
        to.prevLinks.push_back(from);
    }

    engine::Engine& engine_;
    engine::Scene& scene_;
};

/// One set of a track under test.
struct TrackSet {
    game::EndlessTrack::TrackID id = game::EndlessTrack::TrackID::WORLD_CHUNK_1;
    std::vector<game::EndlessBlock*> blocks;
    game::EndlessBlock* start = nullptr;
    game::EndlessBlock* end = nullptr;
};

/// A track on a new "Env" object holding these sets, created with them as its world's.
inline game::EndlessTrack& MakeTrackOn(engine::Engine& engine, const std::vector<TrackSet>& sets) {
    engine::SceneObject& env = engine.CreateObject("Env");
    env.SetActive(false);
    auto& track = env.AddComponent<game::EndlessTrack>();
    for (const TrackSet& set : sets) {
        game::EndlessTrack::TrackData data;
        data.trackStartID = set.id;
        data.startBlock = set.start;
        data.endBlock = set.end;
        for (game::EndlessBlock* b : set.blocks)
            data.blocks.emplace_back(b);
        track.worldBlockList.push_back(data);
    }
    env.SetActive(true);
    return track;
}

/// The follower on a car named and tagged "Player" (make it before the track, which looks
/// it up when it is created).
inline game::EndlessPlayer& MakeFollowerOn(engine::Engine& engine) {
    engine.Tags().Add("Player");
    engine::SceneObject& car = engine.CreateObject("Player");
    car.SetTag("Player");
    return car.AddComponent<game::EndlessPlayer>();
}

/// The open end the follower's way leads to (first exit at every fork), or null.
inline const game::OpenBranch* OpenEndAhead(const game::EndlessTrack& track,
                                            const game::EndlessPlayer& follower) {
    const game::BlocksBranch* b = follower.activeBranch;
    while (b && !b->links.empty() && b->links[0])
        b = b->links[0];
    const int index = b ? track.FindOpenBranchIndex(b) : -1;
    return index < 0 ? nullptr : &track.openBranches[static_cast<std::size_t>(index)];
}

} // namespace lanefire::test
