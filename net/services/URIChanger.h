// The developer panel of the home screen: shows the REST base address and the game server in use
// and replaces them for the rest of the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class InputField;
class Label;
}  // namespace platform

// Where the game socket connects: the "GameHost" and "GamePort" settings until the panel changes
// them for the rest of the run. Holds only the address; it does not open or close a socket.
struct GameServerAddress {
  static std::string& HostAddress();
  static int& port();
};

class URIChanger : public platform::Component {
 public:
  platform::Ref<platform::InputField> serviceInput;
  // A host, or a host and a port joined by ":".
  platform::Ref<platform::InputField> clientInput;
  // Flashes after a change.
  platform::Ref<platform::Label> confirmedLbl;

  // The confirm action: takes both inputs as typed, flashes the label and reconnects the socket.
  void SetNewUri();

  // Splits "host" or "host:port"; a port that is not a whole number in 1..65535 leaves the port
  // and is reported false.
  static bool ApplyClientAddress(std::string_view text);

 protected:
  void Start() override;

 private:
  void Flash();
};
