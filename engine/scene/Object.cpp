/*
 * Keeps the process-wide table that turns an ObjectId back into a live object. Construction takes
 * a slot, a freed one if there is any, and destruction gives it back under a new generation.
 * Lookup compares generations, so reusing a slot doesn't revive old ids.
 */
#include "engine/scene/Object.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used: a default id resolves to nothing
    std::vector<std::uint32_t> free;
    std::size_t live = 0;
};

Table& Slots()
{
    static Table table;
    return table;
}

} // namespace

Object::Object()
{
    Table& table = Slots();
    std::uint32_t index;
    if (!table.free.empty()) {
        index = table.free.back();
        table.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back({});
    }
    table.slots[index].object = this;
    _id = {index, table.slots[index].generation};
    ++table.live;
}

Object::~Object()
{
    Table& table = Slots();
    Slot& slot = table.slots[_id.index];
    assert(slot.object == this && "object slot table out of step: an object was destroyed twice");
    slot.object = nullptr;
    // With slot 5 at generation 1, destruction makes it 2: the old id {5, 1} now yields nullptr,
    // even when a new object sits there as {5, 2}.
    ++slot.generation;
    table.free.push_back(_id.index);
    --table.live;
}

Object* Object::Lookup(ObjectId id)
{
    if (id.index == 0) {
        return nullptr;
    }
    const Table& table = Slots();
    if (id.index >= table.slots.size()) {
        return nullptr;
    }
    const Slot& slot = table.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return Slots().live; }

} // namespace engine
