#pragma once
// A text label.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

/// A line (or lines) of text shown on screen.
class Text : public ComponentT<Text> {
 public:
  static constexpr const char* kTypeName = "Text";
  const std::string& text() const { return _text; }
  void SetText(std::string t) { _text = std::move(t); ++_changes; }
  /// Sets the text in the label's own storage: once that holds the longest
  /// text the label shows, changing it takes nothing from the heap.
  void AssignText(std::string_view t) { _text.assign(t); ++_changes; }
  /// Makes room for a text of `length` bytes ahead of time.
  void ReserveText(std::size_t length) { _text.reserve(length); }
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
