#pragma once
// An element's appearance each time it is switched on: it rises a little
// and, near the end, fades out (the score pop-up "+25"). Runs on real frame
// time, so slow motion and pauses do not hold it on screen.

#include "engine/core/Component.h"

namespace engine {

class Text;
class Image;

/// Rise-and-fade on activation.
class UiAppear : public ComponentT<UiAppear> {
 public:
  static constexpr const char* kTypeName = "UiAppear";
  /// Seconds from switching on to gone.
  float duration = 0.9f;
  /// UI units risen over that time.
  float rise = 36;
  /// The share of the time (at the end) spent fading out.
  float fadeShare = 0.45f;

  void VisitFields(FieldVisitor& v) override {
    v.Field("duration", duration);
    v.Field("rise", rise);
    v.Field("fadeShare", fadeShare);
  }
  std::string CheckAuthored() const override {
    return duration > 0 && fadeShare >= 0 && fadeShare <= 1 ? "" : "UiAppear needs a positive duration and a fadeShare in 0…1";
  }
  uint32_t Phases() const override { return kPhaseUpdate; }
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  /// How far through its appearance it is, 0…1.
  float progress() const { return _t / duration; }

 private:
  void Apply();

  float _t = 0;
  Vector3 _restPosition{0};
  float _textAlpha = 1, _imageAlpha = 1;
  Text* _text = nullptr;
  Image* _image = nullptr;
};

}  // namespace engine
