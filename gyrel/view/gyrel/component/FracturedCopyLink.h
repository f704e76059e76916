#pragma once
// Rides on a debris copy so the piece that made it can tell whether the copy
// still exists: the copy destroys itself after its lifetime, and the piece
// must not copy a destroyed object if it is smashed again.

#include <memory>

#include "engine/core/BlockPool.h"
#include "engine/core/Component.h"

namespace gyrel {

/// Marks a live debris copy; its flag turns false when the copy is destroyed.
class FracturedCopyLink : public engine::ComponentT<FracturedCopyLink> {
 public:
  static constexpr const char* kTypeName = "FracturedCopyLink";

  FracturedCopyLink() : _alive(NewFlag()) {}
  // A copy of a copy is a new object with a flag of its own.
  FracturedCopyLink(const FracturedCopyLink& other)
      : engine::ComponentT<FracturedCopyLink>(other), _alive(NewFlag()) {}
  ~FracturedCopyLink() override { *_alive = false; }

  /// True while the copy this link rides on exists.
  std::shared_ptr<const bool> alive() const { return _alive; }

 private:
  // From the block pool, as the link itself is.
  static std::shared_ptr<bool> NewFlag() {
    return std::allocate_shared<bool>(engine::PoolAllocator<bool>(), true);
  }

  std::shared_ptr<bool> _alive;
};

}  // namespace gyrel
