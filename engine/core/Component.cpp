#include "engine/core/Component.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

// Walks a component's field list only for its required marks: the first
// unset reference is kept, every other field is passed over.
class RequiredCheck final : public FieldSkipper {
 public:
  explicit RequiredCheck(const char* typeName) : _typeName(typeName) {}
  const std::string& fault() const { return _fault; }

  void RequiredRef(const char* name, bool set, const char* kind) override {
    if (set || !_fault.empty()) return;
    _fault = std::string(_typeName) + " needs its " + name;
    if (*kind) _fault += std::string(" ") + kind;
  }

 private:
  const char* _typeName;
  std::string _fault;
};

}  // namespace

std::string Component::CheckRequired() const {
  RequiredCheck check(TypeName());
  // The field list is one for reading and writing; this visitor only reads,
  // so the component is left as it was.
  const_cast<Component*>(this)->VisitFields(check);
  return check.fault();
}

void Component::SetEnabled(bool on) {
  if (_enabled == on) return;
  _enabled = on;
  if (!_object || !_object->activeInHierarchy()) return;
  if (on && !_enabledCalled) {
    if (!_awoken) {
      _awoken = true;
      Awake();
    }
    _enabledCalled = true;
    OnEnable();
    _object->scene().Register(*this);
  } else if (!on && _enabledCalled) {
    _enabledCalled = false;
    _object->scene().Unregister(*this);
    _object->scene().scheduler().StopRoutines(*this);
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return _enabled && _object && _object->activeInHierarchy();
}

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
  scene().scheduler().Invoke(*this, std::move(name), delay, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float delay, float rate,
                                std::function<void()> fn) {
  scene().scheduler().InvokeRepeating(*this, std::move(name), delay, rate, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) {
  scene().scheduler().CancelInvoke(*this, name);
}

bool Component::IsInvoking(std::string_view name) const {
  return scene().scheduler().IsInvoking(*this, name);
}

}  // namespace engine
