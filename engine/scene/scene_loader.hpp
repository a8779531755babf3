#pragma once
// Scene files (assets/scenes/NAME.json) and template files (assets/templates/NAME.json):
// reading them into a scene, a few objects at a time if need be, and writing them back.
// The format is described in docs/scene-format.md.
//
// A bad value gives one error line, `<file> at "<JSON pointer>": expected <what>...`, and
// the rest of the file loads with defaults where it can.

#include "engine/core/asset.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Engine;
class Scene;
class SceneObject;
class TemplateLibrary;

/// A scene or template file, read and parsed, ready to be built (any number of times).
class SceneDocument {
public:
    ~SceneDocument();
    SceneDocument(const SceneDocument&) = delete;
    SceneDocument& operator=(const SceneDocument&) = delete;

    /// The path (or name) errors give for the file.
    const std::string& Name() const;
    /// The objects the file describes (a template use counts as one).
    std::size_t ObjectCount() const;
    /// Objects at the root of the file.
    std::size_t RootCount() const;

private:
    friend class SceneBuilder;
    friend class TemplateLibrary;
    friend std::unique_ptr<SceneDocument> ReadSceneDocumentFromText(std::string_view,
                                                                    std::string_view);
    struct Impl;
    explicit SceneDocument(std::unique_ptr<Impl> impl);
    // With `error`, a failure is described there instead of logged.
    static std::unique_ptr<SceneDocument> Parse(std::string_view text, std::string_view name,
                                                std::string* error);
    std::unique_ptr<Impl> impl_;
};

/// Reads and parses a scene or template file. Null, with one error line, when the file
/// is missing, is not JSON, or is not an object with an "objects" array.
std::unique_ptr<SceneDocument> ReadSceneDocument(const std::filesystem::path& file);
/// The same from text in memory; `name` stands for the file in error lines.
std::unique_ptr<SceneDocument> ReadSceneDocumentFromText(std::string_view text,
                                                         std::string_view name);

/// Builds a document into a scene, a few objects per Step, for loading in the background.
///
/// Until Activate the built objects live in a hidden assets scene: they are not found by
/// searches and no hook of theirs runs. Fields are set and references resolved (once the
/// whole file is built) before any OnCreate or OnEnable; Activate then moves the objects
/// into the target scene and brings them to life together (flags first, then creation
/// and enabling depth first), and OnStart waits for the next step as usual.
///
/// Templates come from the engine's TemplateLibrary service; without one, each template
/// use or reference is an error.
class SceneBuilder {
public:
    /// `document` must outlive the builder. `target` is where Activate puts the objects.
    SceneBuilder(Engine& engine, const SceneDocument& document, Scene& target,
                 AssetResolver* assets);
    /// Objects built and never activated are destroyed (they never ran).
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    /// Builds up to `maxObjects` more objects (at least one); true when everything is
    /// built and the references are resolved.
    bool Step(std::size_t maxObjects);
    /// 0..1: objects built of the file's total (1 once Step has returned true).
    float Progress() const;
    bool Done() const { return done_; }
    /// Finishes building if need be, then brings the objects to life in the target
    /// scene. Once only; later calls do nothing.
    void Activate();
    /// Error lines the file gave so far.
    std::size_t ErrorCount() const;

private:
    friend class TemplateLibrary;
    struct State;
    // A template build: into `holder`'s scene, no target, no activation.
    SceneBuilder(Engine& engine, const SceneDocument& document, TemplateLibrary& library,
                 std::string_view templateName);
    SceneObject* TemplateRoot() const;

    std::unique_ptr<State> state_;
    bool done_ = false;
    bool activated_ = false;
};

/// Loads a whole scene file into `target` and activates it. False (with one error line)
/// when the file cannot be read or parsed at all; bad values inside it are logged and
/// the rest loads.
bool LoadSceneFile(Engine& engine, Scene& target, const std::filesystem::path& file,
                   AssetResolver* assets);
/// The same from text in memory; `name` stands for the file in error lines.
bool LoadSceneText(Engine& engine, Scene& target, std::string_view text, std::string_view name,
                   AssetResolver* assets);

/// A copy of the template named `templateName` ("templates/Car") from the engine's
/// TemplateLibrary, under `parent` (or a root of the active scene), brought to life as
/// Engine::Copy does. Null, with an error line, when the template cannot be loaded.
SceneObject* CopyTemplate(Engine& engine, std::string_view templateName,
                          SceneObject* parent = nullptr);
/// The same, placed at a world pose.
SceneObject* CopyTemplate(Engine& engine, std::string_view templateName, const Vector3& position,
                          const Quaternion& rotation, SceneObject* parent = nullptr);

/// The scene's objects in the scene file format. References between saved objects are
/// written through local ids, references to template roots by template name; a reference
/// to anything else is written as null. Template uses are written out in full.
std::string WriteSceneText(const Scene& scene);
/// One object tree in the template file format (one root object).
std::string WriteTemplateText(const SceneObject& root);
/// Writes WriteSceneText to `file`; false, with an error line, when it cannot be written.
bool SaveSceneFile(const Scene& scene, const std::filesystem::path& file);
/// Writes WriteTemplateText to `file`; false, with an error line, when it cannot be written.
bool SaveTemplateFile(const SceneObject& root, const std::filesystem::path& file);

} // namespace engine
