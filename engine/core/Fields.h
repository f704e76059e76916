#pragma once
// Authored field values of components. A component lists its fields once in
// VisitFields; the same list serves loading authored values from content,
// rewiring references inside a copied object tree, and tests.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Object;
class Transform;
class Component;

/// How a visitor reads and writes one reference slot of a component type.
struct RefOps {
  void (*set)(void* slot, Component* value);
  Component* (*get)(void* slot);
  bool (*accepts)(Component* candidate);
  const char* typeName;
};

/// How a visitor reads and writes a list of component references.
struct RefListOps {
  size_t (*size)(void* list);
  void (*resize)(void* list, size_t n);
  void (*set)(void* list, size_t i, Component* value);
  Component* (*get)(void* list, size_t i);
  bool (*accepts)(Component* candidate);
  const char* typeName;
};

/// The content name of a component type (its kTypeName, or a general name for
/// base types such as colliders).
template <class T>
constexpr const char* RefTypeName() {
  if constexpr (requires { T::kTypeName; }) {
    return T::kTypeName;
  } else {
    return "component of the required kind";
  }
}

template <class T>
struct RefOpsFor {
  static void Set(void* s, Component* c) { *static_cast<T**>(s) = dynamic_cast<T*>(c); }
  static Component* Get(void* s) { return *static_cast<T**>(s); }
  static bool Accepts(Component* c) { return dynamic_cast<T*>(c) != nullptr; }
  static size_t Size(void* l) { return static_cast<std::vector<T*>*>(l)->size(); }
  static void Resize(void* l, size_t n) { static_cast<std::vector<T*>*>(l)->resize(n, nullptr); }
  static void SetAt(void* l, size_t i, Component* c) {
    (*static_cast<std::vector<T*>*>(l))[i] = dynamic_cast<T*>(c);
  }
  static Component* GetAt(void* l, size_t i) { return (*static_cast<std::vector<T*>*>(l))[i]; }
};

/// Marks a reference that authored content must set: a component checks at
/// load that every reference so marked names something.
struct Required {};
inline constexpr Required kRequired{};

/// Visits the authored fields of a component by name.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Field(const char* name, bool& v) = 0;
  virtual void Field(const char* name, int& v) = 0;
  virtual void Field(const char* name, float& v) = 0;
  virtual void Field(const char* name, std::string& v) = 0;
  virtual void Field(const char* name, Vector3& v) = 0;
  virtual void Field(const char* name, Color& v) = 0;
  virtual void Field(const char* name, std::vector<float>& v) = 0;
  virtual void Field(const char* name, std::vector<int>& v) = 0;
  virtual void Field(const char* name, std::vector<Color>& v) = 0;
  virtual void Field(const char* name, std::vector<std::string>& v) = 0;
  /// A scene object in the same scene (or inside the same template).
  virtual void ObjectRef(const char* name, Object*& v) = 0;
  /// A list of scene objects.
  virtual void ObjectRefList(const char* name, std::vector<Object*>& v) = 0;
  /// A transform (of a scene object).
  virtual void TransformRef(const char* name, Transform*& v) = 0;
  /// A template: an object tree that is only ever copied, never live.
  virtual void TemplateRef(const char* name, const Object*& v) = 0;
  /// A list of templates.
  virtual void TemplateRefList(const char* name, std::vector<const Object*>& v) = 0;
  /// A component of a given type on a scene object.
  virtual void ComponentRef(const char* name, void* slot, const RefOps& ops) = 0;
  /// A list of components of a given type.
  virtual void ComponentRefList(const char* name, void* list, const RefListOps& ops) = 0;

  /// Any reference: object, transform or a component type.
  template <class T>
  void Ref(const char* name, T*& v) {
    if constexpr (std::is_same_v<T, Object>) {
      ObjectRef(name, v);
    } else if constexpr (std::is_same_v<T, Transform>) {
      TransformRef(name, v);
    } else {
      static const RefOps ops{&RefOpsFor<T>::Set, &RefOpsFor<T>::Get, &RefOpsFor<T>::Accepts,
                              RefTypeName<T>()};
      ComponentRef(name, &v, ops);
    }
  }
  /// Any list of component references.
  template <class T>
  void RefList(const char* name, std::vector<T*>& v) {
    if constexpr (std::is_same_v<T, Object>) {
      ObjectRefList(name, v);
    } else {
      static const RefListOps ops{&RefOpsFor<T>::Size,  &RefOpsFor<T>::Resize,
                                  &RefOpsFor<T>::SetAt, &RefOpsFor<T>::GetAt,
                                  &RefOpsFor<T>::Accepts, RefTypeName<T>()};
      ComponentRefList(name, &v, ops);
    }
  }

  /// A reference marked required, after its visit: whether it is set, and
  /// what content names there ("object", "template", or empty for a
  /// component or a transform). Only the load check looks at it.
  virtual void RequiredRef(const char* /*name*/, bool /*set*/, const char* /*kind*/) {}

  /// The same visits for a reference that content must set.
  template <class T>
  void Ref(const char* name, T*& v, Required) {
    Ref(name, v);
    RequiredRef(name, v != nullptr, std::is_same_v<T, Object> ? "object" : "");
  }
  void ObjectRef(const char* name, Object*& v, Required) {
    ObjectRef(name, v);
    RequiredRef(name, v != nullptr, "object");
  }
  void TransformRef(const char* name, Transform*& v, Required) {
    TransformRef(name, v);
    RequiredRef(name, v != nullptr, "");
  }
  void TemplateRef(const char* name, const Object*& v, Required) {
    TemplateRef(name, v);
    RequiredRef(name, v != nullptr, "template");
  }
};

/// A visitor that passes over every field: derive from it and override only
/// the kinds of field a walk cares about (the references a copy rewires, the
/// required marks the load check reads).
class FieldSkipper : public FieldVisitor {
 public:
  using FieldVisitor::ComponentRef;
  using FieldVisitor::Field;
  using FieldVisitor::ObjectRef;
  using FieldVisitor::TemplateRef;
  using FieldVisitor::TransformRef;
  void Field(const char*, bool&) override {}
  void Field(const char*, int&) override {}
  void Field(const char*, float&) override {}
  void Field(const char*, std::string&) override {}
  void Field(const char*, Vector3&) override {}
  void Field(const char*, Color&) override {}
  void Field(const char*, std::vector<float>&) override {}
  void Field(const char*, std::vector<int>&) override {}
  void Field(const char*, std::vector<Color>&) override {}
  void Field(const char*, std::vector<std::string>&) override {}
  void ObjectRef(const char*, Object*&) override {}
  void ObjectRefList(const char*, std::vector<Object*>&) override {}
  void TransformRef(const char*, Transform*&) override {}
  void TemplateRef(const char*, const Object*&) override {}
  void TemplateRefList(const char*, std::vector<const Object*>&) override {}
  void ComponentRef(const char*, void*, const RefOps&) override {}
  void ComponentRefList(const char*, void*, const RefListOps&) override {}
};

}  // namespace engine
