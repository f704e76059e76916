#pragma once
// Templates by name: object trees that are only ever copied.

#include <map>
#include <string>

namespace engine {

class Object;

/// Named templates of a scene.
class TemplateLibrary {
 public:
  void Add(const std::string& name, const Object& root) { _templates[name] = &root; }
  /// The template of that name, or nullptr.
  const Object* Find(const std::string& name) const {
    auto it = _templates.find(name);
    return it == _templates.end() ? nullptr : it->second;
  }
  const std::map<std::string, const Object*>& all() const { return _templates; }

 private:
  std::map<std::string, const Object*> _templates;
};

}  // namespace engine
