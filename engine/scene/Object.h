#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

/// Identity of an engine object: a slot index and the generation of the slot when the object was
/// made. A destroyed object's slot gets a new generation, so old ids never resolve again.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
};

/// Base of scene objects and components: registers itself in the process-wide slot table for its
/// lifetime, which is what weak handles resolve through.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return _id; }

    /// Resolves an id to the live object, or nullptr once it is gone.
    static Object* Lookup(ObjectId id);
    /// Number of live engine objects (scene objects and components) in the process.
    static std::size_t LiveCount();

private:
    ObjectId _id;
};

/// A weak, generation-checked reference to a scene object or component. Reads as empty once the
/// target is destroyed; never dangles.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : _id(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    Handle(T& target) : _id(static_cast<const Object&>(target).Id()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : _id(other.Id())
    {
    }

    T* Get() const
    {
        Object* object = Object::Lookup(_id);
        return object ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return _id; }
    void Reset() { _id = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a._id == b._id; }

private:
    ObjectId _id{};
};

} // namespace engine
