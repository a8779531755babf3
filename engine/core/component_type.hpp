#pragma once
// Run-time description of a component class: its name, how to make one, the fields a
// copy (and a scene file) carries, the references among them, and the messages and
// named methods it answers. Built once per class, on first use.

#include "engine/core/handle.hpp"
#include "engine/core/message.hpp"
#include "engine/core/type_key.hpp"

#include <array>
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

/// Visits the handles held by a field so a copy can point them at the copied objects.
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    virtual void Visit(HandleId& id) = 0;
};

/// How a record type (a struct held in a component field) exposes the handles inside it:
/// give it a member `void VisitRefs(RefVisitor&)`.
template <class V>
concept HasVisitRefs = requires(V& v, RefVisitor& r) {
    v.VisitRefs(r);
};

template <class V>
struct RefTraits {
    static constexpr bool kHasRefs = HasVisitRefs<V>;
    static void Visit(V& v, RefVisitor& r) {
        if constexpr (HasVisitRefs<V>)
            v.VisitRefs(r);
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

/// One registered field of a component class.
struct FieldInfo {
    std::string name;
    TypeKey type = nullptr;
    /// The field inside a component of the owning class.
    void* (*address)(Component&) = nullptr;
    /// Assigns the field of `dst` from the field of `src` (same class).
    void (*copy)(Component& dst, const Component& src) = nullptr;
    /// Visits the handles the field holds; null when it can hold none.
    void (*visitRefs)(Component&, RefVisitor&) = nullptr;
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

/// The description of one component class.
class ComponentType {
public:
    std::string_view Name() const { return name_; }
    TypeKey Key() const { return key_; }
    /// A new, default-constructed component of this class.
    std::unique_ptr<Component> Create() const;
    /// False for abstract classes and classes without a default constructor.
    bool CanCreate() const { return create_ != nullptr; }
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;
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

    std::string name_;
    TypeKey key_ = nullptr;
    Component* (*create_)() = nullptr;
    std::vector<FieldInfo> fields_;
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

template <auto Member>
void* FieldAddress(Component& c) {
    using C = typename MemberTraits<decltype(Member)>::Class;
    return &(static_cast<C&>(c).*Member);
}
template <auto Member>
void FieldCopy(Component& dst, const Component& src) {
    using C = typename MemberTraits<decltype(Member)>::Class;
    static_cast<C&>(dst).*Member = static_cast<const C&>(src).*Member;
}
template <auto Member>
void FieldVisitRefs(Component& c, RefVisitor& r) {
    using M = MemberTraits<decltype(Member)>;
    RefTraits<typename M::Value>::Visit(static_cast<typename M::Class&>(c).*Member, r);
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
void RegisterTypeName(const ComponentType& type);
} // namespace detail

/// Fills a ComponentType from a class's `static void Describe(TypeBuilder&)`. A derived
/// class calls its base's Describe first, then adds or overrides entries.
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type)
        : type_(type) {}

    /// The name scene files use (defaults to the class name without namespace).
    TypeBuilder& Name(std::string_view name) {
        type_.name_ = std::string(name);
        return *this;
    }

    /// Registers a field: copied with the object and settable from data. Handles inside it
    /// (Ref, vectors and arrays of Ref, records with VisitRefs) are remapped on copy.
    template <auto Member>
    TypeBuilder& Field(std::string_view name) {
        using M = detail::MemberTraits<decltype(Member)>;
        FieldInfo f;
        f.name = std::string(name);
        f.type = TypeKeyOf<typename M::Value>();
        f.address = &detail::FieldAddress<Member>;
        f.copy = &detail::FieldCopy<Member>;
        if constexpr (RefTraits<typename M::Value>::kHasRefs)
            f.visitRefs = &detail::FieldVisitRefs<Member>;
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
    template <auto Method>
    TypeBuilder& Message(std::string_view name) {
        using T = detail::MethodTraits<decltype(Method)>;
        MessageHandler h;
        h.id = MessageId(name);
        if constexpr (!std::is_void_v<typename T::Arg>) {
            h.argType = TypeKeyOf<typename T::Arg>();
            h.argTypeName = MessageTypeName<typename T::Arg>();
        }
        h.invoke = &detail::InvokeHandler<Method>;
        for (MessageHandler& existing : type_.handlers_)
            if (existing.id == h.id) {
                existing = h;
                return *this;
            }
        type_.handlers_.push_back(h);
        return *this;
    }

private:
    ComponentType& type_;
};

template <class T>
concept DescribedComponent = requires(TypeBuilder& b) {
    T::Describe(b);
};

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
        t.key_ = TypeKeyOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.create_ = []() -> Component* { return new T(); };
        t.stepMask_ = detail::StepMaskOf<T>();
        t.isBehaviour_ = std::is_base_of_v<Behaviour, T>;
        if constexpr (DescribedComponent<T>) {
            TypeBuilder b(t);
            T::Describe(b);
        }
        return t;
    }();
    static const bool registered = (detail::RegisterTypeName(type), true);
    (void)registered;
    return type;
}

/// Registered component classes by name (scene files create components through it).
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
