/*
 * Writes the translation of a key into the label on the same object, and compares a version number
 * each frame to notice when it must be written again.
 */
#include "ui/widgets/LocalizedText.h"

#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"

void LocalizedText::Start() {
  Apply();
}

void LocalizedText::Update() {
  if (platform::Localization::version() != version_) Apply();
}

void LocalizedText::Apply() {
  // Recorded before the early return, so an object without a label or key does not retry every
  // frame.
  version_ = platform::Localization::version();
  platform::Label* label = object().GetComponent<platform::Label>();
  if (!label || key.empty()) return;
  const std::string text = platform::Localization::Get(key);
  label->SetText(platform::ArabicShaper::ContainsArabic(text) ? platform::ArabicShaper::Shape(text) : text);
}

REGISTER_COMPONENT(LocalizedText, key);
