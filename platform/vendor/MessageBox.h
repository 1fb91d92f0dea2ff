// The platform's native message box: a title, a message and one or more buttons; the player's
// press comes back as the text of the button pressed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class MessageBox {
 public:
  using Clicked = std::function<void(const std::string& button)>;

  virtual ~MessageBox() = default;
  // `clicked` runs on the main thread, never inside Show: the native dialog answers on the UI
  // thread and the game takes the answer on its own. A box without buttons is refused and never
  // answers, as it could never be closed.
  virtual void Show(std::string title, std::string message, std::vector<std::string> buttons,
                    Clicked clicked) = 0;

  // No screen here: a box stays open until the MessageBoxAnswer setting (a button index) presses
  // one at once, or Press does later.
  static std::shared_ptr<MessageBox> MakeLocal();

  // What the local implementations hold open, for the automation script and tests.
  struct OpenBox {
    int id = 0;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
  };
  // Oldest first.
  static std::vector<OpenBox> OpenBoxes();
  // Presses button `index` (from 0) of the open box `id`, from any thread; false, with a console
  // line, when there is no such box or button.
  static bool Press(int id, int index);
};

}  // namespace platform
