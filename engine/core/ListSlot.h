#pragma once
// A component's place in a scene service's list of active components (the
// renderers to draw, the screen rectangles of the UI). Lists add and remove by
// swapping with the last entry, so joining and leaving are O(1); whoever
// reads a list decides its order.

#include <vector>

namespace engine {

/// A slot number that a copy never inherits (copies join lists themselves).
struct ListSlot {
  int index = -1;
  ListSlot() = default;
  ListSlot(const ListSlot&) {}
  ListSlot& operator=(const ListSlot&) { return *this; }
};

/// Adds `item` to `list` (an item already in the list stays once).
template <class T>
void AddToSlotList(std::vector<T*>& list, T& item, ListSlot T::*slotOf) {
  ListSlot& slot = item.*slotOf;
  if (slot.index >= 0) return;
  slot.index = static_cast<int>(list.size());
  list.push_back(&item);
}

/// Removes `item` from `list` (no-op when it is not in the list).
template <class T>
void RemoveFromSlotList(std::vector<T*>& list, T& item, ListSlot T::*slotOf) {
  ListSlot& slot = item.*slotOf;
  const int i = slot.index;
  if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != &item) return;
  list[static_cast<size_t>(i)] = list.back();
  (list[static_cast<size_t>(i)]->*slotOf).index = i;
  list.pop_back();
  slot.index = -1;
}

}  // namespace engine
