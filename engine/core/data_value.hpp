#pragma once
// The values of a data file as the field codecs see them: DataIn reads one value (and
// knows where it sits, for error lines), DataOut writes one. The file format behind them
// (JSON) stays inside engine/scene, which implements both (engine/scene/data_state.cpp).

#include "engine/core/handle.hpp"
#include "engine/core/type_key.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Asset;
class Component;

namespace detail {
class ReadState;
class WriteState;
/// Tells whether a component is of the class a component reference names.
using ComponentTest = bool (*)(const Component&);
} // namespace detail

/// One value of a data file being read. Cheap to copy; valid only while the read that
/// made it runs. Its place in the file is kept as a chain of steps and spelled out as a
/// JSON pointer (RFC 6901, "/objects/0/components/1/speed") only when an error names it.
class DataIn {
public:
    enum class Kind : std::uint8_t { Null, Bool, Integer, Number, String, Array, Object };

    Kind GetKind() const;
    /// "a number", "a string", ... for error lines.
    const char* KindName() const;
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsObject() const { return GetKind() == Kind::Object; }
    bool IsString() const { return GetKind() == Kind::String; }
    /// Integer or Number.
    bool IsNumber() const;

    /// The boolean; false unless the value is one.
    bool AsBool() const;
    /// The value as an integer when it is one that fits 64 bits (2.0 counts; 2.5 does not).
    bool GetInteger(std::int64_t& out) const;
    /// Like GetInteger, for values up to 2^64 - 1 (negative ones fail).
    bool GetUnsigned(std::uint64_t& out) const;
    /// Any number.
    bool GetNumber(double& out) const;
    /// The text of a string value (empty for any other kind).
    std::string_view AsString() const;

    /// Elements of an array (0 for anything else).
    std::size_t Size() const;
    /// The element at `index` (< Size()) of an array.
    DataIn Element(std::size_t index) const;
    /// The member `key` of an object; false when absent (or not an object).
    bool Member(std::string_view key, DataIn& out) const;
    /// Calls `visit(key, value)` for each member of an object, in file order.
    template <class F>
    void ForEachMember(F&& visit) const {
        VisitMembers(
            [](void* f, std::string_view key, const DataIn& value) {
                (*static_cast<std::remove_reference_t<F>*>(f))(key, value);
            },
            &visit);
    }

    /// The JSON pointer of this value.
    std::string Pointer() const;
    /// Logs one error line: the file, this value's pointer, then "expected <what>, got
    /// <kind of this value>".
    void Expected(std::string_view what) const;
    /// Logs one error line: the file, this value's pointer, then `message`.
    void Fail(std::string_view message) const;

    // --- services for the codecs ---
    /// Queues a reference ({"ref": ...} or {"template": ...}) for resolution once the
    /// whole file is read; `slot` must stay where it is until then. `test` is null for a
    /// reference to an object, else it picks the component class; `className` names that
    /// class in error lines. A null value clears the slot. False on a malformed value.
    bool ReadReference(HandleId& slot, detail::ComponentTest test,
                       std::string_view className) const;
    /// The asset named by this string value, through the file's asset resolver (null when
    /// the read has none, without error). Logs and gives null on a bad name.
    std::shared_ptr<Asset> ResolveAsset(TypeKey type, std::string_view className) const;
    /// The layer of this value: a layer name or a number 0..31; -1 (logged) when unknown.
    int ReadLayer() const;

private:
    friend class detail::ReadState;
    enum class Step : std::uint8_t { Root, Key, Index };
    using MemberVisitor = void (*)(void*, std::string_view, const DataIn&);
    void VisitMembers(MemberVisitor visit, void* context) const;

    const void* value_ = nullptr;
    detail::ReadState* state_ = nullptr;
    const DataIn* parent_ = nullptr;
    std::string_view key_; // for Step::Key; the base pointer for Step::Root
    std::size_t index_ = 0;
    Step step_ = Step::Root;
};

/// Writes values of a data file, in order: scalars, or arrays and objects opened and
/// closed around their contents (inside an object, Key comes before each value).
class DataOut {
public:
    /// Writes null.
    void Null();
    /// Writes true or false.
    void Bool(bool value);
    /// Writes a signed integer.
    void Integer(std::int64_t value);
    /// Writes an unsigned integer.
    void Unsigned(std::uint64_t value);
    /// Writes a number that reads back as the same double.
    void Number(double value);
    /// Writes a float in its shortest form ("0.1") that still reads back as the same float.
    void Float(float value);
    /// Writes a string.
    void String(std::string_view value);
    /// Opens an array; the values written next are its elements.
    void BeginArray();
    /// Closes the innermost array.
    void EndArray();
    /// Opens an object; Key and a value follow for each member.
    void BeginObject();
    /// Names the next value written inside an object.
    void Key(std::string_view key);
    /// Closes the innermost object.
    void EndObject();

    // --- services for the codecs ---
    /// Writes a reference to an object or component: {"ref": "#id"} for a target inside
    /// what is being saved, {"template": name} for a template root, null otherwise.
    void Reference(HandleId id);
    /// The name of a layer, or empty when it has none.
    std::string_view LayerName(int layer) const;

private:
    friend class detail::WriteState;
    explicit DataOut(detail::WriteState& state)
        : state_(&state) {}
    detail::WriteState* state_;
};

} // namespace engine
