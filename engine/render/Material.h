#pragma once
// A shared material: the look many renderers point at. Its colour property
// "_Color" is read by every renderer that uses it when it draws, so changing
// it recolours all of them at once (a theme paints the tower this way).

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A named material with colour properties ("_Color" is the main one).
class Material {
 public:
  /// The main colour property every shader reads.
  static constexpr const char* kColor = "_Color";

  explicit Material(std::string name, Color color = {}) : _name(std::move(name)) {
    _colors.emplace_back(kColor, color);
  }

  /// The material's name in its library.
  const std::string& name() const { return _name; }
  /// The main colour ("_Color").
  const Color& color() const { return _colors.front().second; }
  /// Sets the main colour ("_Color").
  void SetColor(const Color& c) { _colors.front().second = c; }
  /// Sets a colour property by name (added when new).
  void SetColor(const std::string& property, const Color& c) {
    for (auto& [name, value] : _colors) {
      if (name == property) {
        value = c;
        return;
      }
    }
    _colors.emplace_back(property, c);
  }
  /// A colour property by name; white when the material has none by that name.
  Color GetColor(const std::string& property) const {
    for (const auto& [name, value] : _colors) {
      if (name == property) return value;
    }
    return {};
  }
  /// Whether the material has that colour property.
  bool HasColor(const std::string& property) const {
    for (const auto& entry : _colors) {
      if (entry.first == property) return true;
    }
    return false;
  }

 private:
  std::string _name;
  // Few properties: a list beats a map.
  std::vector<std::pair<std::string, Color>> _colors;
};

}  // namespace engine
