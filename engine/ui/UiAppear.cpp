/*
 * Lifts an element and fades its text and picture after each activation. Awake stores the resting
 * position and alphas once; each step is computed from those and the elapsed time, so nothing
 * accumulates across runs.
 */
#include "engine/ui/UiAppear.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

void UiAppear::Awake() {
  _restPosition = transform().localPosition();
  _text = gameObject().GetComponent<Text>();
  _image = gameObject().GetComponent<Image>();
  if (_text) _textAlpha = _text->color.a;
  if (_image) _imageAlpha = _image->color.a;
}

void UiAppear::OnEnable() {
  _t = 0;
  // Applied at once, to undo the risen, faded state a finished run leaves.
  Apply();
}

void UiAppear::Update() {
  if (_t >= duration) return;
  _t = std::min(duration, _t + scene().time().unscaledDeltaTime());
  Apply();
}

void UiAppear::Apply() {
  const float k = duration > 0 ? std::clamp(_t / duration, 0.0f, 1.0f) : 1.0f;
  // Quick at first, settling as it goes.
  const float eased = 1 - (1 - k) * (1 - k);
  transform().SetLocalPosition(_restPosition + Vector3{0, rise * eased, 0});
  const float fadeFrom = 1 - fadeShare;
  // With fadeShare 0.45, alpha holds 1 until k = 0.55; k = 0.775 gives 0.5.
  const float alpha = k <= fadeFrom || fadeShare <= 0 ? 1.0f : std::max(0.0f, 1 - (k - fadeFrom) / fadeShare);
  if (_text) _text->color.a = _textAlpha * alpha;
  if (_image) _image->color.a = _imageAlpha * alpha;
}

}  // namespace engine
