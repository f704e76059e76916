#pragma once
// Several inputs stand for one key the game reads: the left arrow, A, a pad's
// d-pad and its stick all turn left. The key is held while any of them is
// and goes up when the last one lets go, so letting go of A while the arrow
// is still down does not stop the turn. Free of SDL: a source is any number
// the backend gives it (a keyboard key, a pad's button).

#include <cstdint>
#include <vector>

#include "engine/backend/sdl/WindowEvents.h"

namespace engine {

/// The inputs holding each key down.
class KeySources {
 public:
  KeySources() { _held.reserve(16); }

  /// Source `source` of `key` went down (true) or up; the key's own change,
  /// if any, is added to `out`. A source that repeats its state changes nothing.
  void Set(uint32_t source, Key key, bool down, std::vector<KeyEvent>& out) {
    const size_t at = Find(source, key);
    if (down == (at < _held.size())) return;
    if (down) {
      if (!Holds(key)) out.push_back({key, true});
      _held.push_back({source, key});
      return;
    }
    _held.erase(_held.begin() + static_cast<std::ptrdiff_t>(at));
    if (!Holds(key)) out.push_back({key, false});
  }
  /// Lets go of every held source for which `match(source)` is true.
  template <class Match>
  void ReleaseWhere(Match match, std::vector<KeyEvent>& out) {
    for (size_t i = _held.size(); i-- > 0;) {
      if (match(_held[i].source)) Set(_held[i].source, _held[i].key, false, out);
    }
  }
  /// Whether any source holds `key`.
  bool Holds(Key key) const {
    for (const Held& h : _held) {
      if (h.key == key) return true;
    }
    return false;
  }

 private:
  struct Held {
    uint32_t source;
    Key key;
  };
  size_t Find(uint32_t source, Key key) const {
    for (size_t i = 0; i < _held.size(); ++i) {
      if (_held[i].source == source && _held[i].key == key) return i;
    }
    return _held.size();
  }
  std::vector<Held> _held;
};

}  // namespace engine
