// The endless track's generated road blocks (assets/templates/track) and the worlds' track
// set-ups that name them: every block loads cleanly as a block the track can place, its
// road is unbroken from the entry to the exits, bends come back onto the line, a fork's
// carriageways meet again, the road mesh faces up, and each world's sets line up with the
// ambience ids its stages use.

#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template_library.hpp"
#include "game/game.hpp"
#include "game/session/configurations.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/endless_track.hpp"
#include "game/track/endless_track_internal.hpp"
#include "game/track/mark.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using game::EndlessBlock;
using game::EndlessBlockLink;
using game::Mark;

using lanefire::test::AssetsDir;

// Every block template the generator wrote, as template names ("templates/track/coast/fork").
std::vector<std::string> BlockNames() {
    std::vector<std::string> names;
    const fs::path root = AssetsDir();
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root / "templates/track", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            names.push_back(fs::relative(it->path(), root).replace_extension().generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

engine::Vector3 ToV(const game::Vector3G& v) {
    return {v.x, v.y, v.z};
}

class TrackContent : public lanefire::test::EngineTest {
protected:
    engine::PhysicsSystem physics{engine};
    engine::Resources resources{AssetsDir()};
    engine::TemplateLibrary library{engine, AssetsDir(), &resources};

    TrackContent() {
        game::Setup(engine);
        engine.SetService(&resources);
    }
    ~TrackContent() override {
        game::Configurations::SetInstance(nullptr);
        engine.SetService<engine::Resources>(nullptr);
    }

    // A live copy of a block, at the origin, with its segments' matrices taken there.
    EndlessBlock* Place(const std::string& name) {
        engine::SceneObject* copy = engine::CopyTemplate(engine, name);
        return copy ? copy->FindComponent<EndlessBlock>() : nullptr;
    }

    // The segments of a block from `first` on, each chain to its end, depth first.
    static void Walk(Mark* first, std::vector<std::vector<Mark*>>& chains) {
        std::vector<Mark*> chain;
        for (Mark* m = first; m;) {
            chain.push_back(m);
            if (m->nextLinks.size() == 1) {
                m = m->nextLinks[0].Get();
                continue;
            }
            chains.push_back(chain);
            for (const auto& next : m->nextLinks)
                Walk(next.Get(), chains);
            return;
        }
        chains.push_back(chain);
    }
};

TEST_F(TrackContent, EveryBlockIsAPlaceableBlockWithItsSceneryVariants) {
    const std::vector<std::string> names = BlockNames();
    ASSERT_GE(names.size(), 3u * 8u) << "three sets of blocks under " << AssetsDir();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EndlessBlock* block = Place(name);
        ASSERT_NE(block, nullptr);
        engine::Transform& t = block->Object().GetTransform();
        // The track switches children 4, 5 and 6 by the day/night/snow setting and leaves a
        // block with fewer than seven children alone.
        ASSERT_GE(t.ChildCount(), 7u);
        for (int v = 0; v < 3; ++v) {
            engine::SceneObject& variant = t.Child(EndlessBlock::kFirstSceneryChild + v);
            std::vector<engine::MeshRenderer*> renderers;
            variant.FindComponentsBelow(renderers, true);
            EXPECT_FALSE(renderers.empty()) << variant.Name() << " shows nothing";
        }
        ASSERT_TRUE(block->firstToken);
        ASSERT_GE(block->links.size(), 2u);
        for (const auto& link : block->links) {
            ASSERT_TRUE(link);
            EXPECT_TRUE(link->firstBranchToken) << link->Object().Name();
            // Blocks are laid with the identity rotation: links must face +z.
            const engine::Vector3 f = link->Object().GetTransform().Forward();
            EXPECT_NEAR(f.z, 1.0f, 1e-5f) << link->Object().Name();
        }
        const engine::Vector3 entry = block->links[0]->Object().GetTransform().Position();
        EXPECT_NEAR(entry.x, 0.0f, 1e-4f);
        EXPECT_NEAR(entry.z, 0.0f, 1e-4f);
        // The segments must be registered segments the track can walk.
        EXPECT_EQ(block->firstToken->width, 18.0f);
        const bool openingOrClosing = name.ends_with("/opening") || name.ends_with("/closing");
        EXPECT_EQ(block->layers.empty(), openingOrClosing)
            << "only the opening and closing blocks go without layers";
        std::vector<engine::BoxCollider*> colliders;
        block->Object().FindComponentsBelow(colliders, true);
        EXPECT_FALSE(colliders.empty()) << "the road needs ground and walls";
    }
    ExpectNoErrors();
}

TEST_F(TrackContent, RoadRunsUnbrokenFromTheEntryToEachExitAndBendsComeBack) {
    for (const std::string& name : BlockNames()) {
        SCOPED_TRACE(name);
        EndlessBlock* block = Place(name);
        ASSERT_NE(block, nullptr);
        std::vector<std::vector<Mark*>> chains;
        Walk(block->firstToken.Get(), chains);
        // Ends of chains without successors, in order: one per exit.
        std::vector<engine::Vector3> ends;
        float widest = 0.0f;
        for (const auto& chain : chains) {
            for (std::size_t i = 0; i < chain.size(); ++i) {
                game::Vector3G p, tangent;
                for (float l = 0.0f; l <= 1.0f; l += 0.125f) {
                    chain[i]->TokenToWorld(l, 0.0f, p, tangent);
                    widest = std::max(widest, std::abs(p.x));
                }
                if (i + 1 < chain.size()) {
                    game::Vector3G q;
                    chain[i + 1]->TokenToWorld(0.0f, 0.0f, q, tangent);
                    chain[i]->TokenToWorld(1.0f, 0.0f, p, tangent);
                    EXPECT_LT((ToV(p) - ToV(q)).Magnitude(), 0.01f)
                        << chain[i]->Object().Name() << " does not meet the next segment";
                }
            }
            if (chain.back()->nextLinks.empty()) {
                game::Vector3G p, tangent;
                chain.back()->TokenToWorld(1.0f, 0.0f, p, tangent);
                EXPECT_NEAR(tangent.z, 1.0f, 1e-4f) << "the road leaves along +z";
                ends.push_back(ToV(p));
            }
        }
        ASSERT_EQ(ends.size(), block->links.size() - 1);
        for (std::size_t k = 0; k < ends.size(); ++k) {
            const engine::Vector3 exit = block->links[k + 1]->Object().GetTransform().Position();
            EXPECT_LT((exit - ends[k]).Magnitude(), 0.01f) << "exit " << k << " is off the road";
            EXPECT_LE(std::abs(exit.x), 8.0f) << "a joint strays from the line";
        }
        if (name.find("bend") != std::string::npos || name.ends_with("/snake")) {
            EXPECT_GT(widest, 0.3f) << "a bend that does not bend";
            // The cars drive straight along +z in lanes at fixed x: a road swung further
            // aside than a fraction of a lane leaves them on the verge or in the barrier.
            EXPECT_LT(widest, 1.0f) << "a bend that takes the road from under the lanes";
        }
    }
}

TEST_F(TrackContent, ForkArmsPartAroundAMedianAndMeetAtOneJointFollowedByOneBlock) {
    for (const char* set : {"coast", "desert", "city"}) {
        SCOPED_TRACE(set);
        EndlessBlock* fork = Place(std::string("templates/track/") + set + "/fork");
        ASSERT_NE(fork, nullptr);
        ASSERT_EQ(fork->links.size(), 3u);
        const engine::Vector3 a = fork->links[1]->Object().GetTransform().Position();
        const engine::Vector3 b = fork->links[2]->Object().GetTransform().Position();
        EXPECT_LT((a - b).Magnitude(), 1e-3f) << "both exits end at the same joint";

        std::vector<std::vector<Mark*>> chains;
        Walk(fork->firstToken.Get(), chains);
        ASSERT_EQ(chains.size(), 3u) << "a stem and two arms";
        // The exits' first segments are the stem's two successors, one per exit.
        const auto& next = chains[0].back()->nextLinks;
        ASSERT_EQ(next.size(), 2u);
        EXPECT_EQ(fork->links[1]->firstBranchToken.Get(), next[0].Get());
        EXPECT_EQ(fork->links[2]->firstBranchToken.Get(), next[1].Get());
        // Half-way along, the carriageways (18 m wide) do not overlap.
        game::Vector3G left, right, tangent;
        chains[1][chains[1].size() / 2]->TokenToWorld(1.0f, 1.0f, left, tangent);
        chains[2][chains[2].size() / 2]->TokenToWorld(1.0f, -1.0f, right, tangent);
        EXPECT_LT(left.x, right.x) << "the arms' inner edges cross";

        // No wall of one arm stands on the other arm's road: the car could not pass.
        for (std::size_t arm = 1; arm <= 2; ++arm)
            for (Mark* m : chains[arm]) {
                engine::Transform& t = m->Object().GetTransform();
                for (std::size_t i = 0; i < t.ChildCount(); ++i) {
                    engine::SceneObject& wall = t.Child(i);
                    if (!wall.Name().starts_with("Wall"))
                        continue;
                    const engine::Vector3 p = wall.GetTransform().Position();
                    for (Mark* other : chains[3 - arm]) {
                        float l = 0.0f;
                        float tr = 0.0f;
                        other->WorldToToken(game::Vector3G(p.x, 0.0f, p.z), l, tr);
                        EXPECT_FALSE(l > 0.0f && l < 1.0f && std::abs(tr) < 0.9f)
                            << wall.Path() << " blocks the other arm";
                    }
                }
            }

        // Both exits take only the long plain straight, which outlasts the road kept
        // ahead (250 m) plus the distance a passed block waits (10 m): the exit not taken
        // is cleared before anything different is laid on top of the other.
        for (int k = 1; k <= 2; ++k) {
            const auto& white = fork->links[k]->whiteList;
            ASSERT_EQ(white.size(), 1u);
            ASSERT_TRUE(white[0]);
            EXPECT_EQ(white[0]->Object().Name(), std::string(set) + "_after_fork");
        }
        EndlessBlock* after = Place(std::string("templates/track/") + set + "/after_fork");
        ASSERT_NE(after, nullptr);
        EXPECT_GT(after->links[1]->Object().GetTransform().Position().z, 260.0f);
        std::vector<game::EndlessObject*> objects;
        after->Object().FindComponentsBelow(objects, true);
        EXPECT_TRUE(objects.empty()) << "two copies on one spot must look alike";
    }
    ExpectNoErrors();
}

TEST_F(TrackContent, RoadMeshCoversTheBlockAndFacesUp) {
    for (const std::string& name : BlockNames()) {
        SCOPED_TRACE(name);
        EndlessBlock* block = Place(name);
        ASSERT_NE(block, nullptr);
        auto* road = block->Object().GetTransform().Child(0).FindComponent<engine::MeshRenderer>();
        ASSERT_NE(road, nullptr);
        ASSERT_TRUE(road->mesh) << "the road's model did not load";
        const engine::Mesh& mesh = *road->mesh;
        const float length = block->links[1]->Object().GetTransform().Position().z;
        EXPECT_NEAR(mesh.GetBounds().Min().z, 0.0f, 0.05f);
        EXPECT_NEAR(mesh.GetBounds().Max().z, length, 0.05f);
        // The topmost triangle over the middle of the road, seen from above, must run
        // clockwise (a front face) after the model's round trip through glTF.
        const auto& v = mesh.Vertices();
        const auto& idx = mesh.Indices();
        const float px = 0.0f;
        const float pz = std::min(4.0f, length * 0.5f) + 0.3f;
        int hits = 0;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const engine::Vector3& a = v[idx[i]];
            const engine::Vector3& b = v[idx[i + 1]];
            const engine::Vector3& c = v[idx[i + 2]];
            if (std::abs(a.y) > 0.001f || std::abs(b.y) > 0.001f || std::abs(c.y) > 0.001f)
                continue; // only the surface itself
            auto side = [&](const engine::Vector3& p, const engine::Vector3& q) {
                return (q.x - p.x) * (pz - p.z) - (q.z - p.z) * (px - p.x);
            };
            const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
            const bool inside = (s0 <= 0 && s1 <= 0 && s2 <= 0) || (s0 >= 0 && s1 >= 0 && s2 >= 0);
            if (!inside)
                continue;
            ++hits;
            // In x-right, z-up plan view a clockwise triangle has all three on the right.
            EXPECT_LE(s0, 0.0f) << "the road surface faces down";
        }
        EXPECT_GT(hits, 0) << "no road surface under the middle of the road";
    }
}

TEST_F(TrackContent, WorldsListEverySetInAmbienceOrderAndEveryDifficultyHasBlocks) {
    std::shared_ptr<game::Configurations> config =
        resources.Load<game::Configurations>(game::Configurations::kResourceName);
    ASSERT_TRUE(config);
    ASSERT_GE(config->worldInfo.size(), 3u);
    for (std::size_t w = 0; w < config->worldInfo.size(); ++w) {
        SCOPED_TRACE(config->worldInfo[w].worldName);
        const auto& track = config->worldInfo[w].trackInfo;
        ASSERT_FALSE(track.trackDataList.empty());
        // The track maps an ambience id straight to the set of that index.
        for (std::size_t s = 0; s < track.trackDataList.size(); ++s) {
            const auto& set = track.trackDataList[s];
            EXPECT_EQ(static_cast<std::size_t>(set.trackStartID), s);
            EXPECT_TRUE(set.startBlock) << "set " << s << " has no opening block";
            EXPECT_TRUE(set.endBlock) << "set " << s << " has no closing block";
            ASSERT_FALSE(set.blocks.empty());
            for (const auto& b : set.blocks)
                EXPECT_TRUE(b) << "set " << s << " names a block that did not load";
            // Some block must be eligible at every difficulty the follower reports, or the
            // track would have nothing to lay.
            for (int d = 0; d <= 100; ++d) {
                bool any = false;
                for (const auto& b : set.blocks)
                    any = any || (b && b->IsDifficultyInRange(d));
                EXPECT_TRUE(any) << "set " << s << " has no block for difficulty " << d;
            }
            bool relax = false;
            for (const auto& b : set.blocks)
                if (b && !b->excludeFromRelax)
                    for (const auto& layer : b->layers)
                        relax = relax || layer.IsRelax();
            EXPECT_TRUE(relax) << "set " << s << " has no relax layer";
        }
        EXPECT_LT(static_cast<std::size_t>(track.worldBlockID), track.trackDataList.size());
        for (const auto& stage : track.stageConfiguration)
            for (auto id : stage.ambientIdList)
                EXPECT_LT(static_cast<std::size_t>(id), track.trackDataList.size())
                    << "a stage names an ambience with no set";
    }
    ExpectNoErrors();
}

} // namespace

// The demo scene streams the real blocks: after an ambience change the coast's closing
// block is followed by the desert's opening block, every block starts exactly where the
// one before it leaves, and a picture from high over the road shows both ambiences (the
// frame is left as TrackDemo.png in the test temp folder for a look).
class TrackDemo : public TrackContent {};

TEST_F(TrackDemo, StreamsBlocksOfTwoAmbiencesJoinedWithoutGaps) {
    constexpr int kWidth = 960;
    constexpr int kHeight = 540;
    lanefire::test::GlTestContext gl(kWidth, kHeight);
    if (!gl.Ok())
        GTEST_SKIP() << gl.Problem();
    std::unique_ptr<engine::Renderer> renderer =
        engine::Renderer::Create(engine, {kWidth, kHeight, 3});
    ASSERT_TRUE(renderer);
    prefs.SetInt("DayMode", 1); // the day scenery
    ASSERT_TRUE(engine::LoadSceneFile(engine, engine.ActiveScene(),
                                      AssetsDir() / "scenes/TrackDemo.json", &resources));
    Step(30);
    auto* track = game::EndlessTrack::FindInstance();
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->gameStarted) << "the world object starts the run itself";
    track->Object().Send(engine::MessageId("ChangeAmbient"),
                         game::EndlessTrack::TrackID::WORLD_CHUNK_2);
    // The player drives on at 30 m/s, the road streams ahead of it, until the block after
    // the coast's closing one is laid: how far off that is depends on the blocks drawn.
    auto closingFollowed = [&] {
        for (const game::BlocksBranch* branch : track->branches)
            for (const game::BlockNode* n = branch->head; n && n != branch->tail; n = n->next)
                if (n->block && n->block->Name() == "coast_closing")
                    return true;
        return false;
    };
    Step(540);
    for (int frame = 0; frame < 1800 && !closingFollowed(); ++frame)
        Step();

    // The blocks on the road, in order.
    std::vector<game::BlockNode*> road;
    for (const game::BlocksBranch* branch : track->branches)
        for (game::BlockNode* node = branch->head; node; node = node->next) {
            road.push_back(node);
            if (node == branch->tail)
                break;
        }
    ASSERT_GE(road.size(), 3u);
    bool joined = false;
    for (std::size_t i = 0; i + 1 < road.size(); ++i) {
        game::BlockNode* a = road[i];
        game::BlockNode* b = a->next;
        if (!b || !a->component || !b->component)
            continue;
        // A straight road from one exit: the next block's entry is on the exit.
        const engine::Vector3 exit = a->component->links[1]->Object().GetTransform().Position();
        const engine::Vector3 entry = b->component->links[0]->Object().GetTransform().Position();
        EXPECT_LT((exit - entry).Magnitude(), 0.01f)
            << a->block->Name() << " and " << b->block->Name() << " leave a gap";
        joined =
            joined || (a->block->Name() == "coast_closing" && b->block->Name() == "desert_opening");
    }
    EXPECT_TRUE(joined) << "no coast closing block followed by a desert opening block";

    Step();
    std::vector<std::uint8_t> rgba;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(renderer->Capture(rgba, w, h));
    // Desert sand (orange: red well over blue) far up the road, coast grass (green over
    // red) near the camera.
    auto count = [&](float y0, float y1, auto test) {
        int n = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = 0; x < w; x += 4) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    };
    auto sand = [](int r, int g, int b) { return r > b + 60 && r > g + 15; };
    auto grass = [](int r, int g, int b) { return g > r + 30 && g > b + 30; };
    EXPECT_GT(count(0.0f, 1.0f, sand), w * h / 200) << "no desert in sight";
    EXPECT_GT(count(0.0f, 1.0f, grass), w * h / 200) << "no coast in sight";
    EXPECT_TRUE(renderer->SaveScreenshot(fs::path(testing::TempDir()) / "TrackDemo.png"));
}
