#pragma once
// Templates: reusable object trees in assets/templates/NAME.json, each loaded once into an
// assets scene of the engine, where it never runs and is never found by searches. Scenes
// copy them (a template use), fields hold their roots (a template reference), and game
// code copies them at run time (CopyTemplate, or Engine::Copy of the root).

#include "engine/core/handle.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetResolver;
class Engine;
class Scene;
class SceneObject;

/// Loads and caches templates by name ("templates/Car" is <assets>/templates/Car.json).
/// It registers itself as the engine's TemplateLibrary service while it lives; destroy it
/// before the engine.
///
/// A template file has the scene file format with exactly one root object. Templates may
/// use other templates; a cycle of uses (A uses B uses A) and nesting deeper than
/// kMaxNesting are errors, never a hang. A template file that cannot be loaded is
/// remembered as such (its error is given again at each use, the file is not read again).
class TemplateLibrary {
public:
    static constexpr std::size_t kMaxNesting = 16;

    TemplateLibrary(Engine& engine, std::filesystem::path assetsRoot,
                    AssetResolver* assets = nullptr);
    ~TemplateLibrary();
    TemplateLibrary(const TemplateLibrary&) = delete;
    TemplateLibrary& operator=(const TemplateLibrary&) = delete;

    /// The root of the template, loaded on first use; null when it cannot be loaded. The
    /// reason goes to `error` when given, else to the log.
    SceneObject* Get(std::string_view name, std::string* error = nullptr);
    /// Gives the text of a template in memory, used instead of its file (tests, tools,
    /// the fuzz target). A template loaded already keeps its loaded tree.
    void AddSource(std::string_view name, std::string text);
    /// The name of the template whose root has handle `root`, or empty.
    std::string NameOf(HandleId root) const;
    /// Forgets every loaded template (they load again on next use); copies made from
    /// them are not touched.
    void Clear();

    /// The assets scene the templates live in (made again if something unloaded it).
    Scene& GetScene();
    Engine& GetEngine() const { return engine_; }
    const std::filesystem::path& AssetsRoot() const { return assetsRoot_; }
    AssetResolver* Assets() const { return assets_; }
    void SetAssets(AssetResolver* assets) { assets_ = assets; }

private:
    friend class SceneBuilder;
    struct Entry {
        HandleId root;     // empty when it failed to load
        std::string error; // why it failed
    };
    /// Makes the root known before the template's references are resolved, so a template
    /// may refer to itself.
    void Publish(std::string_view name, SceneObject& root);

    bool SceneAlive() const;

    Engine& engine_;
    std::filesystem::path assetsRoot_;
    AssetResolver* assets_;
    Scene* scene_ = nullptr;
    // A hidden object of the scene: gone when something (Engine::Shutdown) unloaded it.
    HandleId sentinel_;
    std::map<std::string, Entry, std::less<>> loaded_;
    std::map<std::string, std::string, std::less<>> sources_;
    std::vector<std::string> loading_; // names being built, outermost first
};

} // namespace engine
