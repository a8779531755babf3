#pragma once
// Loading scenes by name, at once or in the background.
//
// The scene list (assets/scenes/scenes.json) maps each name the game loads to a scene
// file, relative to the list's folder:
//
//   {"scenes": {"Loading": "Loading.json", "Stunt 0": "stunt/stunt_00.json"}}
//
// LoadScene is deferred: the request is carried out at the end of the frame (in the
// manager's EndFrame system step, after every OnAfterFrame and end-of-frame routine), so the
// caller's frame finishes on the old scene and the next frame runs the new one. Then the current
// scene is torn down (every OnDisable, then every OnDestroy; objects kept across scenes stay), the
// file is built into a fresh active scene and brought to life, and the time since the scene loaded
// starts again from 0. An unknown name, or a file that cannot be read or parsed, gives one error
// line and the current scene keeps running.
//
// LoadSceneAsync reads the file in one frame and builds a few objects per frame after
// that (deterministic: a number of objects, not a time budget), out of sight; once built
// and allowed (allowSceneActivation) it replaces the current scene as LoadScene does, at
// the end of that frame. A routine can wait for it:
//
//   auto load = scenes.LoadSceneAsync("CarSelection");
//   load->allowSceneActivation = false;      // hold the built scene back
//   ...
//   load->allowSceneActivation = true;
//   co_await *load;                          // resumes in the frame after the swap

#include "engine/core/asset.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneBuilder;
class SceneDocument;

/// A background scene load. Keep the shared handle (a behaviour may hold it in a field);
/// the load goes on whether or not anyone holds it.
class SceneLoadOperation final : public AsyncOperation {
public:
    /// False holds the built scene back (Progress stays at 0.9) until it is set true.
    bool allowSceneActivation = true;

    /// True once the load is over: the scene has taken over, or the load failed.
    bool IsDone() const override { return done_; }
    /// 0 to 0.9 while building, 0.9 while held back, 1 once the scene has taken over.
    float Progress() const override { return progress_; }
    /// True when the load ended without the scene taking over: its file could not be
    /// read, or a scene loaded by LoadScene (or the manager's end) cancelled it.
    bool Failed() const { return failed_; }
    const std::string& SceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

/// Loads scenes by name from the scene list. It registers itself as the engine's
/// SceneManager service and as a system while it lives; destroy it before the engine.
class SceneManager final : public EngineSystem {
public:
    /// Objects a background load builds per frame unless told otherwise.
    static constexpr std::size_t kDefaultObjectsPerFrame = 200;

    /// Reads the scene list from `listFile`; scene files are found relative to its
    /// folder. A missing or bad list gives one error line per fault and no (or fewer)
    /// names. `assets` resolves the scenes' asset fields (null: they stay empty).
    SceneManager(Engine& engine, const std::filesystem::path& listFile,
                 AssetResolver* assets = nullptr);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// True when the list names the scene.
    bool HasScene(std::string_view name) const;
    /// The file of a listed scene, or empty.
    std::filesystem::path SceneFile(std::string_view name) const;
    /// Every listed name, sorted.
    std::vector<std::string> SceneNames() const;

    /// Replaces the current scene with the named one at the end of this frame (see the
    /// file comment). False, with one error line, for a name not on the list. When
    /// asked twice in one frame, the last request wins.
    bool LoadScene(std::string_view name);
    /// Loads the named scene now: for start-up and tools, between frames. False, with one
    /// error line, when the name is unknown or the file cannot be read (the current
    /// scene then stays).
    bool LoadSceneNow(std::string_view name);
    /// LoadScene of the active scene's name.
    bool ReloadScene();
    /// Starts a background load. An unknown name gives one error line and an operation
    /// that is done and failed at once. Loads queue: each starts once the one before it
    /// has taken over (or failed).
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);

    /// The name of the active scene (what it was loaded as).
    const std::string& ActiveSceneName() const;
    /// Scaled seconds since the active scene was loaded.
    float TimeSinceSceneLoad() const;

    /// How many objects a background load builds per frame (at least 1).
    void SetObjectsPerFrame(std::size_t count) { objectsPerFrame_ = count > 0 ? count : 1; }
    std::size_t ObjectsPerFrame() const { return objectsPerFrame_; }

    // --- EngineSystem ---
    /// The end-of-frame work: a requested load, then a step of the background load.
    void EndFrame() override;
    void SceneUnloading(Scene& scene) override;

private:
    struct Pending {
        std::shared_ptr<SceneLoadOperation> operation;
        std::filesystem::path file;
        std::unique_ptr<SceneDocument> document;
        std::unique_ptr<SceneBuilder> builder;
        Scene* staging = nullptr; // where the built objects go; regular, empty until then
    };

    void ReadList(const std::filesystem::path& listFile);
    const std::filesystem::path* FileOf(std::string_view name) const;
    bool Replace(const std::string& name, const std::filesystem::path& file);
    void StepBackground();
    void Activate(Pending& pending);
    void Finish(Pending& pending, bool failed);
    void CancelBackground();
    // "; \"Name\" keeps running" once a scene of the list runs, for messages about a load
    // that did not happen; empty before that.
    std::string WhatKeepsRunning() const;

    Engine& engine_;
    AssetResolver* assets_;
    std::filesystem::path listFile_;
    std::map<std::string, std::filesystem::path, std::less<>> scenes_;
    std::string requested_;
    bool hasRequest_ = false;
    std::deque<Pending> background_;
    std::size_t objectsPerFrame_ = kDefaultObjectsPerFrame;
    bool sceneLoaded_ = false;
};

} // namespace engine
