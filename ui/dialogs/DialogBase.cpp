/*
 * Leaves the movement to DialogueSlide; the slide out ends in DestroyAfterAnim, which destroys the
 * object.
 */
#include "ui/dialogs/DialogBase.h"

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "ui/dialogs/DialogueSlide.h"

void DialogBase::Open() {
  DialogueSlide::In(_fadeBackground.get(), _dialoguePanel.get());
}

void DialogBase::Close() {
  if (closing_ || IsMarkedForDestroy()) return;
  closing_ = true;
  GameManager::PlayClickSound();
  DialogueSlide::Out(_fadeBackground.get(), _dialoguePanel.get(), object());
}

void DialogBase::DestroyAfterAnim() {
  // An object already marked is left alone, so no second destruction is requested.
  if (!object().IsMarkedForDestroy()) platform::Destroy(&object());
}
