#include "engine/scene/scene_manager.hpp"

#include "engine/core/json_pointer.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/resources_json.hpp"
#include "engine/scene/scene_loader.hpp"

#include <algorithm>

namespace engine {

namespace fs = std::filesystem;

SceneManager::SceneManager(Engine& engine, const fs::path& listFile, AssetResolver* assets)
    : engine_(engine)
    , assets_(assets)
    , listFile_(listFile) {
    ReadList(listFile);
    engine_.AddSystem(*this);
    engine_.SetService<SceneManager>(this);
}

SceneManager::~SceneManager() {
    CancelBackground();
    if (engine_.GetService<SceneManager>() == this)
        engine_.SetService<SceneManager>(nullptr);
    engine_.RemoveSystem(*this);
}

void SceneManager::ReadList(const fs::path& listFile) {
    std::vector<unsigned char> bytes;
    std::string problem;
    detail::Json json;
    if (!ReadWholeFile(listFile, bytes, problem) || !detail::ParseJsonBytes(bytes, json, problem)) {
        log::Error("{} at \"\": expected the scene list ({}); no scene can be loaded by name",
                   listFile.string(), problem);
        return;
    }
    const auto list = json.is_object() ? json.find("scenes") : json.end();
    if (list == json.end() || !list->is_object()) {
        log::Error("{} at \"/scenes\": expected an object of scene names and files; no scene "
                   "can be loaded by name",
                   listFile.string());
        return;
    }
    const fs::path folder = listFile.parent_path();
    for (const auto& [name, file] : list->items()) {
        std::string pointer = "/scenes/";
        AppendPointerToken(pointer, name);
        if (name.empty()) {
            log::Error("{} at \"{}\": expected a scene name, not an empty one", listFile.string(),
                       pointer);
            continue;
        }
        if (!file.is_string() || !IsResourceName(file.get_ref<const std::string&>())) {
            log::Error("{} at \"{}\": expected the scene's file as a path below {} (\"x.json\")",
                       listFile.string(), pointer, folder.string());
            continue;
        }
        scenes_.emplace(name, folder / file.get_ref<const std::string&>());
    }
}

const fs::path* SceneManager::FileOf(std::string_view name) const {
    const auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : &it->second;
}

bool SceneManager::HasScene(std::string_view name) const {
    return FileOf(name) != nullptr;
}

fs::path SceneManager::SceneFile(std::string_view name) const {
    const fs::path* file = FileOf(name);
    return file ? *file : fs::path();
}

std::vector<std::string> SceneManager::SceneNames() const {
    std::vector<std::string> names;
    names.reserve(scenes_.size());
    for (const auto& [name, file] : scenes_)
        names.push_back(name);
    return names;
}

const std::string& SceneManager::ActiveSceneName() const {
    return engine_.ActiveScene().Name();
}

float SceneManager::TimeSinceSceneLoad() const {
    return engine_.GetTime().SinceSceneLoad();
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!FileOf(name)) {
        log::Error("LoadScene: no scene \"{}\" in the scene list {}{}", name, listFile_.string(),
                   WhatKeepsRunning());
        return false;
    }
    requested_ = name;
    hasRequest_ = true;
    return true;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    const fs::path* file = FileOf(name);
    if (!file) {
        log::Error("LoadSceneNow: no scene \"{}\" in the scene list {}{}", name, listFile_.string(),
                   WhatKeepsRunning());
        return false;
    }
    return Replace(std::string(name), *file);
}

bool SceneManager::ReloadScene() {
    return LoadScene(ActiveSceneName());
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto operation = std::make_shared<SceneLoadOperation>();
    operation->name_ = name;
    const fs::path* file = FileOf(name);
    if (!file) {
        log::Error("LoadSceneAsync: no scene \"{}\" in the scene list {}{}", name,
                   listFile_.string(), WhatKeepsRunning());
        operation->done_ = true;
        operation->failed_ = true;
        return operation;
    }
    Pending pending;
    pending.operation = operation;
    pending.file = *file;
    background_.push_back(std::move(pending));
    return operation;
}

bool SceneManager::Replace(const std::string& name, const fs::path& file) {
    // Read before tearing anything down: a bad file leaves the current scene running.
    std::unique_ptr<SceneDocument> document = ReadSceneDocument(file);
    if (!document) {
        // The reader has said what is wrong with the file; at start-up nothing else is
        // worth saying, since the caller reports the failure.
        if (sceneLoaded_)
            log::Info("the scene \"{}\" was not loaded{}", name, WhatKeepsRunning());
        return false;
    }
    // Its scene is about to go, and the new one would replace it anyway.
    CancelBackground();
    Scene& scene = engine_.ReplaceScenes(name);
    SceneBuilder builder(engine_, *document, scene, assets_);
    builder.Activate();
    sceneLoaded_ = true;
    return true;
}

std::string SceneManager::WhatKeepsRunning() const {
    if (!sceneLoaded_)
        return {};
    return fmt::format("; \"{}\" keeps running", ActiveSceneName());
}

void SceneManager::EndFrame() {
    if (hasRequest_) {
        // Taken before loading: a load asked for by the new scene's own hooks waits for
        // the end of the next frame instead of running inside this one.
        hasRequest_ = false;
        const std::string name = std::move(requested_);
        requested_.clear();
        if (const fs::path* file = FileOf(name))
            Replace(name, *file);
    }
    StepBackground();
}

void SceneManager::StepBackground() {
    // Loads cancelled while the engine was tearing a scene down go now, outside it.
    while (!background_.empty() && background_.front().operation->done_)
        background_.pop_front();
    if (background_.empty())
        return;
    Pending& pending = background_.front();
    if (!pending.document) {
        pending.document = ReadSceneDocument(pending.file);
        if (!pending.document) {
            Finish(pending, true);
            background_.pop_front();
            return;
        }
        // Empty and regular: it holds nothing until the built objects move in, and
        // then it is the one that stays.
        pending.staging = &engine_.CreateScene(pending.operation->name_);
        pending.builder =
            std::make_unique<SceneBuilder>(engine_, *pending.document, *pending.staging, assets_);
        return; // reading the file was this frame's share
    }
    if (!pending.builder->Done())
        pending.builder->Step(objectsPerFrame_);
    pending.operation->progress_ = 0.9f * pending.builder->Progress();
    if (pending.builder->Done() && pending.operation->allowSceneActivation) {
        // Off the queue first: the new scene's hooks may start or cancel loads.
        Pending taking = std::move(pending);
        background_.pop_front();
        Activate(taking);
    }
}

void SceneManager::Activate(Pending& pending) {
    Scene& scene = *pending.staging;
    pending.staging = nullptr;
    // As Engine::ReplaceScenes does: the new scene is active before the old ones go, so
    // their teardown hooks see it, and everything old is disabled before it is destroyed.
    engine_.SetActiveScene(scene);
    std::vector<Scene*> old;
    for (std::size_t i = 0; i < engine_.SceneCount(); ++i) {
        Scene& s = engine_.SceneAt(i);
        if (s.GetKind() == Scene::Kind::Regular && &s != &scene)
            old.push_back(&s);
    }
    for (Scene* s : old)
        engine_.UnloadScene(*s);
    engine_.GetTime().MarkSceneLoaded();
    pending.builder->Activate();
    sceneLoaded_ = true;
    pending.builder.reset();
    pending.document.reset();
    Finish(pending, false);
}

void SceneManager::Finish(Pending& pending, bool failed) {
    pending.operation->done_ = true;
    pending.operation->failed_ = failed;
    if (!failed)
        pending.operation->progress_ = 1.0f;
}

void SceneManager::SceneUnloading(Scene& scene) {
    // Someone tore down the scene a background load was to fill: that load is over. Its
    // builder goes at the next step, not inside the engine's teardown.
    for (Pending& pending : background_)
        if (pending.staging == &scene) {
            pending.staging = nullptr;
            log::Info("the background load of \"{}\" was cancelled: its scene was unloaded",
                      pending.operation->name_);
            Finish(pending, true);
        }
}

void SceneManager::CancelBackground() {
    while (!background_.empty()) {
        Pending& pending = background_.front();
        if (!pending.operation->done_)
            Finish(pending, true);
        pending.builder.reset();
        if (Scene* staging = pending.staging) {
            pending.staging = nullptr;
            engine_.UnloadScene(*staging);
        }
        background_.pop_front();
    }
}

} // namespace engine
