// lanefire-world-cards: the picture of each world on the world selection (its worldIcon).
//
//   lanefire-world-cards --out assets                          # rewrite the cards
//   lanefire-world-cards --check assets --out <scratch>        # exit 1 if not current
//
// For every world of the configuration the world's own road is streamed (its block set,
// its sky, the racer's sun and ground) and drawn off screen from a camera a little above
// the road, looking along it; the frame is cut to the card's shape and scaled down to
// 480 x 270 with a box filter, written as sprites/worlds/world_N.png. The check draws
// them again and compares pixels, allowing the small differences two GL drivers make;
// without a GL context it reports the test as skipped.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/platform/window.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/template_library.hpp"
#include "game/game.hpp"
#include "game/session/configurations.hpp"
#include "tools/model_kit/generated_files.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 720;
constexpr int kCardWidth = 480;
constexpr int kCardHeight = 270;
/// Frames streamed before the picture: the road ahead is built and the car 150 m along.
constexpr int kFrames = 300;
/// The check passes while the mean difference per channel stays under this (of 255).
constexpr double kTolerance = 2.0;
/// ctest's "skipped" exit code.
constexpr int kSkipped = 77;

/// One world's rig: the racer's session objects, its sky, sun and ground, a car on the
/// road's middle driving at 30 m/s with the camera behind and above it, and the world.
std::string RigSource(int world) {
    std::string s = R"({"objects": [{"name": "Card", "children": [
  {"name": "Sky", "components": [{"type": "Environment", "topColor": "#2f63b8",
    "horizonColor": "#cfe0ef", "bottomColor": "#56606a", "exponent": 1.6,
    "ambientSource": "Sky", "ambientIntensity": 0.9, "fog": true, "fogColor": "#cfe0ef",
    "fogStart": 90, "fogEnd": 420}]},
  {"name": "Sun", "rotation": [48, -35, 0],
   "components": [{"type": "Light", "color": [1.0, 0.95, 0.85], "intensity": 1.05}]},
  {"name": "Ground", "position": [0, -0.02, 200], "scale": [60, 1, 60],
   "components": [{"type": "MeshRenderer", "mesh": "primitives/plane", "color": "#58803f"}]},
  {"name": "TimeManager", "components": [{"type": "TimeManager"}]},
  {"name": "GamePlay", "components": [{"type": "GamePlay"}]},
  {"name": "GameCore", "components": [{"type": "GameCore", "gameMode": "Single",
    "_currWorld": )";
    s += std::to_string(world);
    s += R"(}]},
  {"name": "LevelManager", "components": [{"type": "LevelManager"}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "EndlessPlayer"},
    {"type": "Animator", "states": [{"name": "Drive", "length": 100, "loop": false,
      "position": [[0, 0, 0, 0], [100, 0, 0, 3000]]}]}],
   "children": [{"name": "Camera", "tag": "MainCamera", "position": [-3.0, 8.0, -14.0],
     "rotation": [13, 8, 0], "components": [{"type": "Camera", "fieldOfView": 58,
       "nearClipPlane": 0.5, "farClipPlane": 1200}]}]},
  {"name": "World", "components": [{"type": "EndlessTrack"}, {"type": "Animator",
    "states": [{"name": "Start", "length": 1, "loop": false,
      "events": [{"time": 0, "method": "OnStartGame"}]}]}]}
]}]})";
    return s;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool ReadPng(const fs::path& file, Image& out) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 3);
    if (!data)
        return false;
    out.width = w;
    out.height = h;
    out.rgb.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    stbi_image_free(data);
    return true;
}

/// The middle of `shot` cut to the card's shape and scaled to the card's size by averaging
/// the pixels each card pixel covers.
Image Card(const Image& shot) {
    const double aspect = static_cast<double>(kCardWidth) / kCardHeight;
    int cw = shot.width, ch = static_cast<int>(std::lround(shot.width / aspect));
    if (ch > shot.height) {
        ch = shot.height;
        cw = static_cast<int>(std::lround(shot.height * aspect));
    }
    const int x0 = (shot.width - cw) / 2, y0 = (shot.height - ch) / 2;
    Image card{kCardWidth, kCardHeight, {}};
    card.rgb.resize(static_cast<std::size_t>(kCardWidth * kCardHeight * 3));
    for (int y = 0; y < kCardHeight; ++y)
        for (int x = 0; x < kCardWidth; ++x) {
            const int sx0 = x0 + x * cw / kCardWidth, sx1 = x0 + (x + 1) * cw / kCardWidth;
            const int sy0 = y0 + y * ch / kCardHeight, sy1 = y0 + (y + 1) * ch / kCardHeight;
            unsigned sum[3] = {0, 0, 0};
            unsigned count = 0;
            for (int sy = sy0; sy < std::max(sy1, sy0 + 1); ++sy)
                for (int sx = sx0; sx < std::max(sx1, sx0 + 1); ++sx) {
                    const unsigned char* p =
                        &shot.rgb[static_cast<std::size_t>((sy * shot.width + sx) * 3)];
                    for (int k = 0; k < 3; ++k)
                        sum[k] += p[k];
                    ++count;
                }
            for (int k = 0; k < 3; ++k)
                card.rgb[static_cast<std::size_t>((y * kCardWidth + x) * 3 + k)] =
                    static_cast<unsigned char>((sum[k] + count / 2) / count);
        }
    return card;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<unsigned char> Png(const Image& image) {
    std::vector<unsigned char> png;
    stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 3, image.rgb.data(),
                           image.width * 3);
    return png;
}

/// The mean difference per channel of two cards; a large number when they do not match
/// in size.
double Difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return 1e9;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        sum += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
    return sum / static_cast<double>(a.rgb.size());
}

} // namespace

int main(int argc, char** argv) {
    modelkit::GeneratorOptions options;
    if (!modelkit::ParseGeneratorOptions(argc, argv, "world_cards", {}, options))
        return 2;
    const fs::path assets = engine::FindAssetsFolder(argv[0]);
    if (assets.empty())
        return 1;

    std::string error;
    engine::WindowSettings settings;
    settings.width = kShotWidth;
    settings.height = kShotHeight;
    settings.offscreen = true;
    settings.offscreenWithoutDisplay = true;
    settings.vsync = false;
    std::unique_ptr<engine::Window> window = engine::Window::Create(settings, error);
    if (!window) {
        std::fprintf(stderr, "world_cards: no GL context to draw with (%s)\n", error.c_str());
        return options.check.empty() ? 1 : kSkipped;
    }

    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::PreferenceStore prefs = engine::PreferenceStore::InMemory();
    engine::PreferenceSystem prefsSystem{prefs};
    prefsSystem.Attach(engine);
    engine::PhysicsSystem physics{engine};
    engine::Resources resources{assets};
    engine.SetService(&resources);
    engine::TemplateLibrary templates{engine, assets, &resources};
    game::Setup(engine);
    std::unique_ptr<engine::Renderer> renderer =
        engine::Renderer::Create(engine, {.width = window->Width(), .height = window->Height()});
    if (!renderer) {
        std::fprintf(stderr, "world_cards: the renderer cannot start on this GL context\n");
        return options.check.empty() ? 1 : kSkipped;
    }

    modelkit::GeneratedFiles files(options.out, "world_cards", {"sprites/worlds"});
    files.ClearFolders();
    const int worlds = game::Configurations::Instance().WorldCount();
    std::error_code ec;
    fs::create_directories(options.out, ec);
    const fs::path shot = options.out / "world_cards_frame.png";
    std::vector<Image> cards;
    for (int world = 0; world < worlds; ++world) {
        const std::string name = "tools/WorldCard" + std::to_string(world);
        templates.AddSource(name, RigSource(world));
        engine::SceneObject* rig = templates.Get(name);
        if (!rig)
            return 1;
        engine::SceneObject& copy = engine.Copy(*rig);
        for (int frame = 0; frame < kFrames; ++frame) {
            clock.Advance(1.0 / 60.0);
            engine.RunFrame();
        }
        if (!renderer->SaveScreenshot(shot))
            return 1;
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
        Image frame;
        if (!ReadPng(shot, frame)) {
            std::fprintf(stderr, "world_cards: cannot read the frame of world %d back\n", world);
            return 1;
        }
        cards.push_back(Card(frame));
        files.Write(fs::path("sprites") / "worlds" / ("world_" + std::to_string(world) + ".png"),
                    Png(cards.back()));
        engine.Destroy(copy);
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
    }
    fs::remove(shot);
    prefsSystem.Detach(engine);
    if (!files.Ok())
        return 1;
    if (options.check.empty()) {
        std::printf("world_cards: wrote %zu cards under %s\n", files.Written().size(),
                    options.out.string().c_str());
        return 0;
    }
    bool current = true;
    for (int world = 0; world < worlds; ++world) {
        const fs::path committed =
            options.check / "sprites" / "worlds" / ("world_" + std::to_string(world) + ".png");
        Image old;
        const double diff =
            ReadPng(committed, old) ? Difference(old, cards[static_cast<std::size_t>(world)]) : 1e9;
        if (diff > kTolerance) {
            std::fprintf(stderr,
                         "world_cards: %s is not what the tool draws now (mean difference %.2f); "
                         "run `cmake --build <dir> --target world_cards`\n",
                         committed.string().c_str(), diff);
            current = false;
        }
    }
    return current ? 0 : 1;
}
