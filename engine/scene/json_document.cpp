#include "engine/scene/json_document.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace engine::detail {

const JsonNode* JsonNode::Find(std::string_view key) const {
    for (const JsonMember& m : *this)
        if (m.key == key)
            return &m.value;
    return nullptr;
}

const JsonNode* JsonNode::At(std::string_view pointer, bool* malformed) const {
    if (malformed)
        *malformed = false;
    const JsonNode* node = this;
    if (pointer.empty())
        return node;
    if (pointer.front() != '/') {
        if (malformed)
            *malformed = true;
        return nullptr;
    }
    std::string token;
    std::size_t pos = 1;
    for (;;) {
        const std::size_t slash = pointer.find('/', pos);
        const std::string_view raw = pointer.substr(pos, slash - pos);
        token.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '~') {
                token += raw[i];
            } else if (i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
                token += raw[++i] == '0' ? '~' : '/';
            } else {
                if (malformed)
                    *malformed = true;
                return nullptr;
            }
        }
        if (node->IsObject()) {
            node = node->Find(token);
        } else if (node->IsArray()) {
            // An index is digits only, without leading zeros.
            if (token.empty() || token.size() > 9 || (token.size() > 1 && token[0] == '0') ||
                !std::all_of(token.begin(), token.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                return nullptr;
            const std::size_t index = std::stoul(token);
            node = index < node->size ? &(*node)[index] : nullptr;
        } else {
            return nullptr;
        }
        if (!node || slash == std::string_view::npos)
            return node;
        pos = slash + 1;
    }
}

// Blocks of at least 64 KiB; one value never straddles two.
struct JsonDocument::Arena {
    static constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<std::max_align_t[]>> blocks;
    char* next = nullptr;
    std::size_t left = 0;

    void* Allocate(std::size_t bytes) {
        bytes = (bytes + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        if (bytes > left) {
            const std::size_t size = std::max(bytes, kBlock);
            blocks.emplace_back(new std::max_align_t[size / sizeof(std::max_align_t) + 1]);
            next = reinterpret_cast<char*>(blocks.back().get());
            left = size;
        }
        void* p = next;
        next += bytes;
        left -= bytes;
        return p;
    }
    const char* Copy(const std::string& s) {
        char* p = static_cast<char*>(Allocate(s.size() + 1));
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
        return p;
    }
};

namespace {

using Json = nlohmann::json;

// Builds nodes from the parser's events: values wait on a stack until their array or
// object closes, then move into the arena in one piece.
class Builder final : public nlohmann::json_sax<Json> {
public:
    explicit Builder(JsonDocument::Arena& arena)
        : arena_(arena) {
        values_.reserve(256);
    }

    bool null() override { return Push(JsonNode()); }
    bool boolean(bool value) override {
        JsonNode n;
        n.kind = JsonNode::Kind::Bool;
        n.boolean = value;
        return Push(n);
    }
    bool number_integer(number_integer_t value) override {
        JsonNode n;
        n.kind = JsonNode::Kind::Integer;
        n.integer = value;
        return Push(n);
    }
    bool number_unsigned(number_unsigned_t value) override {
        JsonNode n;
        n.kind = JsonNode::Kind::Unsigned;
        n.unsignedInteger = value;
        return Push(n);
    }
    bool number_float(number_float_t value, const string_t&) override {
        JsonNode n;
        n.kind = JsonNode::Kind::Float;
        n.number = value;
        return Push(n);
    }
    bool string(string_t& value) override {
        if (value.size() > 0xffffffffu)
            return false;
        JsonNode n;
        n.kind = JsonNode::Kind::String;
        n.size = static_cast<std::uint32_t>(value.size());
        n.text = arena_.Copy(value);
        return Push(n);
    }
    bool binary(binary_t&) override { return Push(JsonNode()); }
    bool start_object(std::size_t) override {
        open_.push_back({true, values_.size(), keys_.size()});
        return true;
    }
    bool key(string_t& value) override {
        keys_.emplace_back(arena_.Copy(value), value.size());
        return true;
    }
    bool end_object() override {
        const Open o = open_.back();
        open_.pop_back();
        const std::size_t n = values_.size() - o.values;
        auto* members = static_cast<JsonMember*>(arena_.Allocate(sizeof(JsonMember) * n));
        for (std::size_t i = 0; i < n; ++i)
            new (&members[i]) JsonMember{keys_[o.keys + i], values_[o.values + i]};
        values_.resize(o.values);
        keys_.resize(o.keys);
        JsonNode node;
        node.kind = JsonNode::Kind::Object;
        node.size = static_cast<std::uint32_t>(n);
        node.members = members;
        return Push(node);
    }
    bool start_array(std::size_t) override {
        open_.push_back({false, values_.size(), keys_.size()});
        return true;
    }
    bool end_array() override {
        const Open o = open_.back();
        open_.pop_back();
        const std::size_t n = values_.size() - o.values;
        auto* elements = static_cast<JsonNode*>(arena_.Allocate(sizeof(JsonNode) * n));
        std::copy(values_.begin() + static_cast<std::ptrdiff_t>(o.values), values_.end(), elements);
        values_.resize(o.values);
        JsonNode node;
        node.kind = JsonNode::Kind::Array;
        node.size = static_cast<std::uint32_t>(n);
        node.elements = elements;
        return Push(node);
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error = std::string(WithoutLibraryTag(e.what()));
        return false;
    }

    JsonNode Result() const { return values_.empty() ? JsonNode() : values_.back(); }
    std::string error;

private:
    struct Open {
        bool object;
        std::size_t values;
        std::size_t keys;
    };
    bool Push(const JsonNode& n) {
        if (values_.size() >= 0xffffffffu)
            return false;
        values_.push_back(n);
        return true;
    }

    JsonDocument::Arena& arena_;
    std::vector<JsonNode> values_;
    std::vector<std::string_view> keys_;
    std::vector<Open> open_;
};

} // namespace

JsonDocument::JsonDocument()
    : arena_(std::make_unique<Arena>()) {}
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

bool JsonDocument::Parse(std::string_view text, std::string& error) {
    arena_ = std::make_unique<Arena>();
    root_ = JsonNode();
    Builder builder(*arena_);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    } catch (const Json::exception& e) {
        builder.error = e.what();
        ok = false;
    }
    if (!ok) {
        error = builder.error.empty() ? "expected valid JSON" : builder.error;
        arena_ = std::make_unique<Arena>();
        return false;
    }
    root_ = builder.Result();
    return true;
}

std::string Describe(const JsonNode& value) {
    std::string text;
    switch (value.kind) {
    case JsonNode::Kind::Null:
        text = "null";
        break;
    case JsonNode::Kind::Bool:
        text = value.boolean ? "true" : "false";
        break;
    case JsonNode::Kind::Integer:
        text = std::to_string(value.integer);
        break;
    case JsonNode::Kind::Unsigned:
        text = std::to_string(value.unsignedInteger);
        break;
    case JsonNode::Kind::Float:
        text = fmt::format("{}", value.number);
        break;
    case JsonNode::Kind::String:
        text = "\"" + std::string(value.String()) + "\"";
        break;
    case JsonNode::Kind::Array:
        text = "an array";
        break;
    case JsonNode::Kind::Object:
        text = "an object";
        break;
    }
    if (text.size() > 60)
        text = text.substr(0, 57) + "...";
    return text;
}

} // namespace engine::detail
