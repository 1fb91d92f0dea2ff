// A message box double: records each box and answers only when the test presses a button.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/vendor/MessageBox.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

class RecordingMessageBox final : public platform::MessageBox, public CallRecorder {
 public:
  struct Shown {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    Clicked clicked;
  };

  // Records "Show" with the title, the message and then each button text.
  void Show(std::string title, std::string message, std::vector<std::string> buttons,
            Clicked clicked) override {
    std::vector<std::string> args{title, message};
    args.insert(args.end(), buttons.begin(), buttons.end());
    Record("Show", std::move(args));
    shown.push_back({std::move(title), std::move(message), std::move(buttons), std::move(clicked)});
  }

  // Presses button `index` of the last box shown, at once, on the calling thread.
  void PressLast(std::size_t index) {
    const Shown& box = shown.at(shown.size() - 1);
    if (box.clicked) box.clicked(box.buttons.at(index));
  }

  std::vector<Shown> shown;
};

}  // namespace testing_support
