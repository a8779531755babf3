#pragma once
// Run-time description of a data class: its name, the fields a copy and a data file
// carry (with how to copy, read, write them and the references among them) and, for a
// component class, how to make one and the messages and named methods it answers.
// Built once per class, on first use, from the class's `static void Describe(TypeBuilder&)`.

#include "engine/core/handle.hpp"
#include "engine/core/message.hpp"
#include "engine/core/type_key.hpp"

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class Behaviour;
class DataIn;
class DataOut;
class DataType;
class ComponentType;
template <class T>
const ComponentType& ComponentTypeOf();
template <class T>
const DataType& DataTypeOf();

/// How a C++ type is read from and written to data files; specialised in
/// engine/core/value_codec.hpp. `kSupported` is false for types no file can hold.
template <class V, class Enable = void>
struct DataCodec;

/// Visits the handles held by a field so a copy can point them at the copied objects.
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    virtual void Visit(HandleId& id) = 0;
};

/// How a record type (a struct held in a component field) exposes the handles inside it:
/// give it a member `void VisitRefs(RefVisitor&)`, or describe its fields (Describe) and
/// the registered ones are visited.
template <class V>
concept HasVisitRefs = requires(V& v, RefVisitor& r) {
    v.VisitRefs(r);
};

class TypeBuilder;
struct FieldInfo;

/// A class that lists its fields with `static void Describe(TypeBuilder&)`.
template <class T>
concept DescribedData = requires(TypeBuilder& b) {
    T::Describe(b);
};

namespace detail {
// Visits the handles of a described record through its field table.
template <class V>
void VisitRecordRefs(V& v, RefVisitor& r);
} // namespace detail

// A record without VisitRefs but with a Describe is visited through its registered fields.
template <class V>
struct RefTraits {
    static constexpr bool kHasRefs =
        HasVisitRefs<V> || (DescribedData<V> && !std::is_base_of_v<Component, V>);
    static void Visit(V& v, RefVisitor& r) {
        if constexpr (HasVisitRefs<V>)
            v.VisitRefs(r);
        else if constexpr (kHasRefs)
            detail::VisitRecordRefs(v, r);
    }
};
template <class T>
struct RefTraits<Ref<T>> {
    static constexpr bool kHasRefs = true;
    static void Visit(Ref<T>& v, RefVisitor& r) { r.Visit(v.MutableId()); }
};
template <class E, class A>
struct RefTraits<std::vector<E, A>> {
    static constexpr bool kHasRefs = RefTraits<E>::kHasRefs;
    static void Visit(std::vector<E, A>& v, RefVisitor& r) {
        for (E& e : v)
            RefTraits<E>::Visit(e, r);
    }
};
template <class E, std::size_t N>
struct RefTraits<std::array<E, N>> {
    static constexpr bool kHasRefs = RefTraits<E>::kHasRefs;
    static void Visit(std::array<E, N>& v, RefVisitor& r) {
        for (E& e : v)
            RefTraits<E>::Visit(e, r);
    }
};

/// One registered field of a data class.
///
/// Every function takes the object as `void*`: for a component class that is the
/// object's `Component*` (as the engine holds it), for a record or an asset it is a
/// pointer to the described class itself (see DataTypeOf).
struct FieldInfo {
    std::string name;
    TypeKey type = nullptr;
    /// The field inside an object of the owning class.
    void* (*address)(void* object) = nullptr;
    /// Assigns the field of `dst` from the field of `src` (same class).
    void (*copy)(void* dst, const void* src) = nullptr;
    /// Visits the handles the field holds; null when it can hold none.
    void (*visitRefs)(void* object, RefVisitor&) = nullptr;
    /// Sets the field from a data value; on a bad value it logs one error line and leaves
    /// the field as it was (false). Null when no file can hold the field's type.
    bool (*read)(void* object, const DataIn& value) = nullptr;
    /// Writes the field as a data value; null when `read` is.
    void (*write)(const void* object, DataOut& out) = nullptr;
};

/// One message (or named method) a component class answers.
struct MessageHandler {
    MessageId id;
    /// The argument type the handler takes; null for a handler without argument.
    TypeKey argType = nullptr;
    const char* argTypeName = "none";
    void (*invoke)(Component&, const MessageArg&) = nullptr;
};

/// Bits of the per-frame hooks a behaviour class overrides; the engine steps only those.
enum StepBit : std::uint32_t {
    kStepPhysics = 1u << 0,
    kStepFrame = 1u << 1,
    kStepAfterFrame = 1u << 2,
    kStepAppPause = 1u << 3,
    kStepAppFocus = 1u << 4,
    kStepAppQuit = 1u << 5,
};
inline constexpr int kStepListCount = 6;

/// The description of a class whose fields data files set: a record (a struct held in a
/// field), a configuration object or material, or (as ComponentType) a component.
class DataType {
public:
    /// The name data files use: the class name without namespace unless the class renames
    /// itself with TypeBuilder::Name.
    std::string_view Name() const { return name_; }
    /// The full C++ name, namespaces included (for error lines).
    std::string_view ClassName() const { return className_; }
    TypeKey Key() const { return key_; }
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;
    /// True for ComponentType (objects are then handled through their Component base).
    bool IsComponent() const { return isComponent_; }

protected:
    DataType() = default;
    ~DataType() = default;

private:
    friend class TypeBuilder;
    template <class T>
    friend const DataType& DataTypeOf();
    template <class T>
    friend const ComponentType& ComponentTypeOf();

    std::string name_;
    std::string className_;
    TypeKey key_ = nullptr;
    std::vector<FieldInfo> fields_;
    bool isComponent_ = false;
};

namespace detail {
std::uint32_t NextComponentTypeSerial();
} // namespace detail

/// The description of one component class.
class ComponentType : public DataType {
public:
    ComponentType()
        : serial_(detail::NextComponentTypeSerial()) {}
    ~ComponentType() = default;
    /// A small number of its own (0, 1, 2... in the order classes are first used), so
    /// engines can keep per-class tables in plain arrays.
    std::uint32_t Serial() const { return serial_; }
    /// A new, default-constructed component of this class.
    std::unique_ptr<Component> Create() const;
    /// False for abstract classes and classes without a default constructor.
    bool CanCreate() const { return create_ != nullptr; }
    /// The handler for `id`, or null.
    const MessageHandler* FindHandler(MessageId id) const {
        for (const MessageHandler& h : handlers_)
            if (h.id == id)
                return &h;
        return nullptr;
    }
    const std::vector<MessageHandler>& Handlers() const { return handlers_; }
    /// StepBit flags of the hooks the class overrides.
    std::uint32_t StepMask() const { return stepMask_; }
    bool IsBehaviour() const { return isBehaviour_; }

private:
    friend class TypeBuilder;
    template <class T>
    friend const ComponentType& ComponentTypeOf();

    Component* (*create_)() = nullptr;
    std::uint32_t serial_;
    std::vector<MessageHandler> handlers_;
    std::uint32_t stepMask_ = 0;
    bool isBehaviour_ = false;
};

namespace detail {
template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
    using Class = C;
    using Value = V;
};
template <class M>
struct MethodTraits;
template <class C>
struct MethodTraits<void (C::*)()> {
    using Class = C;
    using Arg = void;
};
template <class C, class A>
struct MethodTraits<void (C::*)(A)> {
    using Class = C;
    using Arg = std::remove_cvref_t<A>;
};

// The object a field function gets: a component through its Component base (which is
// what the engine holds, and exact under any inheritance), anything else as itself.
template <class C>
C& ObjectAs(void* object) {
    if constexpr (std::is_base_of_v<Component, C>)
        return static_cast<C&>(*static_cast<Component*>(object));
    else
        return *static_cast<C*>(object);
}
template <class C>
const C& ObjectAs(const void* object) {
    return ObjectAs<C>(const_cast<void*>(object));
}

template <auto Member>
void* FieldAddress(void* object) {
    using C = typename MemberTraits<decltype(Member)>::Class;
    return &(ObjectAs<C>(object).*Member);
}
template <auto Member>
void FieldCopy(void* dst, const void* src) {
    using C = typename MemberTraits<decltype(Member)>::Class;
    ObjectAs<C>(dst).*Member = ObjectAs<C>(src).*Member;
}
template <auto Member>
void FieldVisitRefs(void* object, RefVisitor& r) {
    using M = MemberTraits<decltype(Member)>;
    RefTraits<typename M::Value>::Visit(ObjectAs<typename M::Class>(object).*Member, r);
}
template <auto Member>
bool FieldRead(void* object, const DataIn& value) {
    using M = MemberTraits<decltype(Member)>;
    return DataCodec<typename M::Value>::Read(ObjectAs<typename M::Class>(object).*Member, value);
}
template <auto Member>
void FieldWrite(const void* object, DataOut& out) {
    using M = MemberTraits<decltype(Member)>;
    DataCodec<typename M::Value>::Write(ObjectAs<typename M::Class>(object).*Member, out);
}
template <auto Method>
void InvokeHandler(Component& c, const MessageArg& a) {
    using T = MethodTraits<decltype(Method)>;
    auto& self = static_cast<typename T::Class&>(c);
    if constexpr (std::is_void_v<typename T::Arg>) {
        (self.*Method)();
    } else {
        (self.*Method)(*static_cast<const typename T::Arg*>(a.data));
    }
}
std::string ShortTypeName(const char* mangled);
std::string FullTypeName(const char* mangled);
void RegisterTypeName(const ComponentType& type);
} // namespace detail

/// Fills a DataType from a class's `static void Describe(TypeBuilder&)`. A derived
/// class calls its base's Describe first, then adds or overrides entries.
///
/// Records (classes that are not components) reach their fields through a pointer to
/// the described class, so a record extending another record keeps it as its first
/// base (plain single inheritance).
class TypeBuilder {
public:
    explicit TypeBuilder(DataType& type, ComponentType* component = nullptr)
        : type_(type)
        , component_(component) {}

    /// The name data files use (defaults to the class name without namespace). Component
    /// names are unique: a second class asking for a name already taken logs one error
    /// naming both classes, and the first keeps the name.
    TypeBuilder& Name(std::string_view name) {
        type_.name_ = std::string(name);
        return *this;
    }

    /// Registers a field: copied with the object and settable from data. Handles inside it
    /// (Ref, vectors and arrays of Ref, described records, records with VisitRefs) are
    /// remapped on copy.
    /// Fields of a type no file can hold (see DataCodec) are copied but not read.
    template <auto Member>
    TypeBuilder& Field(std::string_view name) {
        using M = detail::MemberTraits<decltype(Member)>;
        using V = typename M::Value;
        FieldInfo f;
        f.name = std::string(name);
        f.type = TypeKeyOf<V>();
        f.address = &detail::FieldAddress<Member>;
        f.copy = &detail::FieldCopy<Member>;
        if constexpr (RefTraits<V>::kHasRefs)
            f.visitRefs = &detail::FieldVisitRefs<Member>;
        if constexpr (DataCodec<V>::kSupported) {
            f.read = &detail::FieldRead<Member>;
            f.write = &detail::FieldWrite<Member>;
        }
        for (FieldInfo& existing : type_.fields_)
            if (existing.name == f.name) {
                existing = std::move(f);
                return *this;
            }
        type_.fields_.push_back(std::move(f));
        return *this;
    }

    /// Registers a message handler or named method: `void M()` or `void M(A)`. A handler
    /// without argument also answers a message sent with one (the argument is ignored).
    /// Components only: records answer no messages.
    template <auto Method>
    TypeBuilder& Message(std::string_view name) {
        using T = detail::MethodTraits<decltype(Method)>;
        static_assert(std::is_base_of_v<Component, typename T::Class>,
                      "only component classes answer messages");
        assert(component_ && "a record's Describe cannot register messages");
        if (!component_)
            return *this;
        MessageHandler h;
        h.id = MessageId(name);
        if constexpr (!std::is_void_v<typename T::Arg>) {
            h.argType = TypeKeyOf<typename T::Arg>();
            h.argTypeName = MessageTypeName<typename T::Arg>();
        }
        h.invoke = &detail::InvokeHandler<Method>;
        for (MessageHandler& existing : component_->handlers_)
            if (existing.id == h.id) {
                existing = h;
                return *this;
            }
        component_->handlers_.push_back(h);
        return *this;
    }

private:
    DataType& type_;
    ComponentType* component_;
};

template <class T>
concept DescribedComponent = DescribedData<T>;

namespace detail {
/// The StepBit flags of the hooks `T` (or a base between it and Behaviour) overrides.
template <class T>
constexpr std::uint32_t StepMaskOf();
} // namespace detail

/// The description of `T`, built on first use and registered under its name.
template <class T>
const ComponentType& ComponentTypeOf() {
    static const ComponentType type = [] {
        ComponentType t;
        t.name_ = detail::ShortTypeName(typeid(T).name());
        t.className_ = detail::FullTypeName(typeid(T).name());
        t.key_ = TypeKeyOf<T>();
        t.isComponent_ = true;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.create_ = []() -> Component* { return new T(); };
        t.stepMask_ = detail::StepMaskOf<T>();
        t.isBehaviour_ = std::is_base_of_v<Behaviour, T>;
        if constexpr (DescribedComponent<T>) {
            TypeBuilder b(t, &t);
            T::Describe(b);
        }
        return t;
    }();
    static const bool registered = (detail::RegisterTypeName(type), true);
    (void)registered;
    return type;
}

namespace detail {
// A record's description; DataType's constructor is protected so only this and
// ComponentType make them.
struct RecordType final : DataType {};
} // namespace detail

/// The description of `T`: for a component class its ComponentType; for any other class
/// with `static void Describe(TypeBuilder&)` (a record, a configuration object, a
/// material) a DataType of its fields, built on first use. Records are not registered by
/// name: files name them only through the field that holds them.
template <class T>
const DataType& DataTypeOf() {
    if constexpr (std::is_base_of_v<Component, T>) {
        return ComponentTypeOf<T>();
    } else {
        static_assert(DescribedData<T>, "DataTypeOf needs a static void Describe(TypeBuilder&)");
        static const detail::RecordType type = [] {
            detail::RecordType t;
            t.name_ = detail::ShortTypeName(typeid(T).name());
            t.className_ = detail::FullTypeName(typeid(T).name());
            t.key_ = TypeKeyOf<T>();
            TypeBuilder b(t);
            T::Describe(b);
            return t;
        }();
        return type;
    }
}

template <class V>
void detail::VisitRecordRefs(V& v, RefVisitor& r) {
    for (const FieldInfo& f : DataTypeOf<V>().Fields())
        if (f.visitRefs)
            f.visitRefs(&v, r);
}

/// Registered component classes by name (scene files create components through it).
///
/// The key is the class's short name (or the one it gives itself with TypeBuilder::Name);
/// a class registers on its first use or through Register. Names clash when two classes
/// in different namespaces share one: the second logs one error naming both classes and
/// is not found by name (the first keeps it); rename one with TypeBuilder::Name.
class ComponentRegistry {
public:
    /// The class registered under `name`, or null.
    static const ComponentType* Find(std::string_view name);
    /// Makes sure `T` is registered before any data asks for it by name.
    template <class T>
    static const ComponentType& Register() {
        return ComponentTypeOf<T>();
    }
};

} // namespace engine

// The codecs choose, from a field's C++ type, how files hold it.
#include "engine/core/value_codec.hpp"
