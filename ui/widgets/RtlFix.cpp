#include "ui/widgets/RtlFix.h"

#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/ArabicShaper.h"
#include "platform/widgets/Label.h"

void RtlFix::Start() {
  platform::Label* label = GetComponent<platform::Label>();
  if (!label) {
    platform::Console::Warning("[RtlFix] \"" + object().Path() + "\" has no label to fix");
    return;
  }
  platform::Console::Log(label->Text());
  // Shaped only: the label puts each of its lines into display order itself.
  label->SetText(platform::ArabicShaper::Shape(label->Text()));
  platform::Console::Log(label->Text());
}

REGISTER_COMPONENT(RtlFix);
