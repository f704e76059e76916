#include "gyrel/view/gyrel/component/GyrelBase.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "gyrel/view/gyrel/component/FracturedCopyLink.h"

namespace gyrel {

void GyrelBase::VisitFields(engine::FieldVisitor& v) {
  v.TemplateRef("fracturedVersion", fracturedVersion, engine::kRequired);
}


void GyrelBase::BlowIntoPieces(engine::Transform& gameControllerTransform) {
  Blow(&gameControllerTransform);
}

void GyrelBase::BlowIntoPieces() { Blow(nullptr); }

void GyrelBase::Blow(engine::Transform* parent) {
  if (!_copyAlive) _authoredDebris = fracturedVersion;
  // The copy made last time destroys itself after its lifetime; once it is
  // gone the piece breaks into fresh debris from the authored template.
  if (_copyAlive && !*_copyAlive) fracturedVersion = _authoredDebris;

  if (fracturedVersion) {
    const engine::Transform& self = transform();
    // The copy's creation and activation steps (the explosion) run in here.
    engine::Object& copy =
        scene().Instantiate(*fracturedVersion, self.position(), self.rotation(), parent);
    auto* link = copy.GetComponent<FracturedCopyLink>();
    if (!link) link = &copy.AddComponent<FracturedCopyLink>();
    _copyAlive = link->alive();
    fracturedVersion = &copy;
  }
  gameObject().SetActive(false);
}

}  // namespace gyrel
