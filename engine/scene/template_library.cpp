#include "engine/scene/template_library.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/json_file.hpp"
#include "engine/scene/scene_loader.hpp"

#include <limits>

namespace engine {

namespace {

// Names are paths below the assets folder; anything that could leave it is refused.
bool IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view segment = name.substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

} // namespace

TemplateLibrary::TemplateLibrary(Engine& engine, std::filesystem::path assetsRoot,
                                 AssetResolver* assets)
    : engine_(engine)
    , assetsRoot_(std::move(assetsRoot))
    , assets_(assets) {
    engine_.SetService<TemplateLibrary>(this);
}

TemplateLibrary::~TemplateLibrary() {
    if (engine_.GetService<TemplateLibrary>() == this)
        engine_.SetService<TemplateLibrary>(nullptr);
    if (SceneAlive())
        engine_.UnloadScene(*scene_);
}

bool TemplateLibrary::SceneAlive() const {
    return scene_ && HandleTable::Resolve(sentinel_) != nullptr;
}

Scene& TemplateLibrary::GetScene() {
    if (!SceneAlive()) {
        loaded_.clear(); // the trees went with the scene
        scene_ = &engine_.CreateScene("(templates)", Scene::Kind::Assets);
        sentinel_ = engine_.CreateObject("(template library)", nullptr, scene_).Handle();
    }
    return *scene_;
}

void TemplateLibrary::AddSource(std::string_view name, std::string text) {
    sources_[std::string(name)] = std::move(text);
}

std::string TemplateLibrary::NameOf(HandleId root) const {
    for (const auto& [name, entry] : loaded_)
        if (!root.IsNull() && entry.root == root)
            return name;
    return {};
}

void TemplateLibrary::Clear() {
    for (auto& [name, entry] : loaded_)
        if (auto* root = static_cast<SceneObject*>(HandleTable::Resolve(entry.root)))
            engine_.Destroy(*root);
    loaded_.clear();
}

void TemplateLibrary::Publish(std::string_view name, SceneObject& root) {
    loaded_[std::string(name)] = Entry{root.Handle(), {}};
}

SceneObject* TemplateLibrary::Get(std::string_view name, std::string* error) {
    auto fail = [&](std::string why) -> SceneObject* {
        if (error)
            *error = std::move(why);
        else
            log::Error("template \"{}\": {}", name, why);
        return nullptr;
    };
    if (!IsSafeName(name))
        return fail(fmt::format("\"{}\" is not a template name (a path below the assets "
                                "folder such as \"templates/Car\")",
                                name));
    GetScene(); // after a shutdown, loads start again in a fresh scene
    if (const auto it = loaded_.find(name); it != loaded_.end()) {
        if (auto* root = static_cast<SceneObject*>(HandleTable::Resolve(it->second.root)))
            return root;
        if (!it->second.error.empty())
            return fail(it->second.error);
        loaded_.erase(it); // its tree was destroyed: load it again
    }
    for (const std::string& open : loading_)
        if (open == name) {
            std::string chain;
            for (const std::string& n : loading_)
                chain += n + " uses ";
            return fail(fmt::format("template cycle: {}{}", chain, name));
        }
    if (loading_.size() >= kMaxNesting)
        return fail(
            fmt::format("templates nested more than {} deep (at \"{}\")", kMaxNesting, name));

    std::string why;
    std::string displayName;
    std::unique_ptr<SceneDocument> document;
    if (const auto source = sources_.find(name); source != sources_.end()) {
        displayName = std::string(name) + ".json";
        document = SceneDocument::Parse(source->second, displayName, &why);
    } else {
        const std::filesystem::path file = assetsRoot_ / (std::string(name) + ".json");
        displayName = file.string();
        if (const auto text = detail::ReadTextFile(file, &why))
            document = SceneDocument::Parse(*text, displayName, &why);
    }
    if (!document) {
        loaded_[std::string(name)] = Entry{{}, why};
        return fail(why);
    }
    loading_.push_back(std::string(name));
    SceneObject* root = nullptr;
    {
        SceneBuilder builder(engine_, *document, *this, name);
        builder.Step(std::numeric_limits<std::size_t>::max());
        root = builder.TemplateRoot();
    }
    loading_.pop_back();
    if (!root) {
        why = fmt::format("{} holds no object", displayName);
        loaded_[std::string(name)] = Entry{{}, why};
        return fail(why);
    }
    return root;
}

} // namespace engine
