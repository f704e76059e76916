#pragma once
// A text label.

#include <string>

#include "engine/core/Component.h"

namespace engine {

/// A line (or lines) of text shown on screen.
class Text : public ComponentT<Text> {
 public:
  static constexpr const char* kTypeName = "Text";
  const std::string& text() const { return _text; }
  void SetText(std::string t) { _text = std::move(t); ++_changes; }
  /// How often the text was set (the renderer re-lays out only on change).
  unsigned changes() const { return _changes; }
  void VisitFields(FieldVisitor& v) override {
    v.Field("text", _text);
    v.Field("fontSize", fontSize);
    v.Field("color", color);
  }
  float fontSize = 32;
  Color color{1, 1, 1, 1};

 private:
  std::string _text;
  unsigned _changes = 0;
};

}  // namespace engine
