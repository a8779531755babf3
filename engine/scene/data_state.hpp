#pragma once
// Inside engine/scene only: the state of one read or write of a data file, behind
// DataIn and DataOut. This is the one header that shows the JSON library.

#include "engine/core/component.hpp"
#include "engine/core/data_value.hpp"
#include "engine/scene/json_document.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetResolver;
class Engine;
class TemplateLibrary;

namespace detail {

// Written files keep their keys in the order they are written ("name" first).
using Json = nlohmann::ordered_json;

/// One read of a file: where errors go, what resolves assets, and the references
/// waiting for the whole file to be read.
class ReadState {
public:
    struct PendingRef {
        HandleId* slot;
        ComponentTest test;    // null: a reference to an object
        std::string className; // the component class, for error lines
        std::string target;    // "#id", a path, or a template name
        std::string pointer;   // of the reference value
        bool isTemplate;
    };

    ReadState(std::string file, Engine* engine, AssetResolver* assets)
        : file_(std::move(file))
        , engine_(engine)
        , assets_(assets) {}

    const std::string& File() const { return file_; }
    Engine* GetEngine() const { return engine_; }
    AssetResolver* Assets() const { return assets_; }
    TemplateLibrary* Templates() const { return templates_; }
    void SetTemplates(TemplateLibrary* templates) { templates_ = templates; }

    /// A value of the file, at `basePointer` (which must outlive the DataIn).
    DataIn Root(const JsonNode& value, std::string_view basePointer = {}) {
        DataIn in;
        in.value_ = &value;
        in.state_ = this;
        in.key_ = basePointer;
        return in;
    }
    static const JsonNode& NodeOf(const DataIn& in) {
        return *static_cast<const JsonNode*>(in.value_);
    }
    static ReadState& StateOf(const DataIn& in) { return *in.state_; }

    /// Logs `{file} at "{pointer}": {message}` and counts it.
    void Error(std::string_view pointer, std::string_view message);
    std::size_t ErrorCount() const { return errors_; }

    std::vector<PendingRef>& PendingRefs() { return refs_; }

    /// Resolves every pending reference with `findObject` (a "#id" or a path, to an
    /// object; null when there is none) and the template library; logs each dangling one.
    void ResolveRefs(const std::function<SceneObject*(std::string_view)>& findObject);

private:
    std::string file_;
    Engine* engine_;
    AssetResolver* assets_;
    TemplateLibrary* templates_ = nullptr;
    std::vector<PendingRef> refs_;
    std::size_t errors_ = 0;
};

/// One write of a file: the JSON being built (with the JSON library's own tree), and the local ids
/// of referenced objects.
class WriteState {
public:
    explicit WriteState(Engine* engine)
        : engine_(engine) {}

    DataOut Out() { return DataOut(*this); }
    /// The finished value (after the outermost value is complete).
    Json& Result() { return root_; }

    /// Names the object `object` may be referred to by ("#id" written as {"ref": "#id"}).
    void SetLocalId(HandleId object, std::string id);
    /// Where a reference to a component's handle points: the id of its object.
    void SetComponentOwner(HandleId component, HandleId object);
    /// Names template roots for references to them.
    std::function<std::string(HandleId)> templateName;

private:
    friend class engine::DataOut;
    void Put(Json value);
    std::string_view LocalIdOf(HandleId id) const;

    Engine* engine_;
    Json root_;
    std::vector<Json*> stack_;
    std::string key_;
    bool started_ = false;
    std::vector<std::pair<HandleId, std::string>> ids_;
    std::vector<std::pair<HandleId, HandleId>> owners_;
    bool sorted_ = true;
};

} // namespace detail
} // namespace engine
