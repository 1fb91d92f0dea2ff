// The tips of the loading screens: a random tip on the label, shown for 4 to 15 s, faded out and
// replaced by the next one.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Label;
}

class TipsCycle : public platform::Component {
 public:
  // Localisation keys of the built-in tips, used when remote configuration has none.
  std::vector<std::string> tipIDs{"TXT_TIP_0", "TXT_TIP_1", "TXT_TIP_2", "TXT_TIP_3",
                                  "TXT_TIP_4", "TXT_TIP_5", "TXT_TIP_6"};
  platform::Ref<platform::Label> label;
  float minTimeBetween = 4;
  float maxTimeBetween = 15;
  float fadeTime = 2;

  // A remote tip in the interface language when remote configuration gives a list, else a
  // built-in one. With nothing to choose from, the label's current text.
  std::string PickRandomTip();

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine Cycle();
  void ShowNextTip();
};
