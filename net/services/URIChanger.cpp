/*
 * Lets a service address and a game server address typed at run time replace the configured ones.
 * The game host and port sit in one lazily filled static, and the accessors hand out references,
 * so an assignment through them is what later callers read. A confirm stores both inputs, starts
 * the label's flash, then closes and reopens the game socket, which reads the host and port afresh
 * as it connects.
 */
#include "net/services/URIChanger.h"

#include <optional>

#include "core/IntegerText.h"
#include "core/protocol/Constants.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/tween/Tween.h"

namespace {

constexpr double kFadeSeconds = 0.5;
constexpr double kShowSeconds = 1.5;

// An empty field means not asked for yet; the accessor then fills it from the settings.
struct Address {
  std::optional<std::string> host;
  std::optional<int> port;
};

Address& Current() {
  static Address address;
  // Initialised once, on the first call, so the reset is registered a single time. After a reset
  // both fields are empty and the next read goes back to the settings.
  static const bool reset = platform::StaticReset::Register("GameServerAddress", [] { address = {}; });
  (void)reset;
  return address;
}

}  // namespace

std::string& GameServerAddress::HostAddress() {
  auto& stored = Current().host;
  if (!stored) stored = platform::Settings::Text("GameHost");
  return *stored;
}

int& GameServerAddress::port() {
  auto& stored = Current().port;
  if (!stored) stored = platform::Settings::Int("GamePort");
  return *stored;
}

bool URIChanger::ApplyClientAddress(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    GameServerAddress::HostAddress() = std::string(text);
    return true;
  }
  // The host is stored before the port is checked, so it changes even when the port is rejected.
  GameServerAddress::HostAddress() = std::string(text.substr(0, colon));
  std::string_view portText = text.substr(colon + 1);
  if (const auto next = portText.find(':'); next != std::string_view::npos)
    portText = portText.substr(0, next);
  // Text that does not parse becomes 0, which the range check below refuses. With "host:7000:9"
  // only "7000" gets here, because the text is cut at the second colon.
  const int number = IntegerText::Parse<int>(portText).value_or(0);
  if (number < 1 || number > 65535) {
    platform::Console::Warning("URIChanger: \"" + std::string(portText) + "\" is not a port; keeping " +
                               std::to_string(GameServerAddress::port()));
    return false;
  }
  GameServerAddress::port() = number;
  return true;
}

void URIChanger::Start() {
  if (serviceInput) serviceInput->SetValue(Constants::SERVICE_URL());
  if (clientInput) clientInput->SetValue(GameServerAddress::HostAddress());
  if (confirmedLbl) confirmedLbl->SetAlpha(0);
  if (!serviceInput || !clientInput || !confirmedLbl) {
    platform::Console::Error("URIChanger on \"" + name() +
                             "\": serviceInput, clientInput or confirmedLbl is not set");
  }
}

void URIChanger::SetNewUri() {
  if (!serviceInput || !clientInput) {
    platform::Console::Error("URIChanger on \"" + name() + "\": no inputs to read");
    return;
  }
  Constants::SetSERVICE_URL(serviceInput->value());
  ApplyClientAddress(clientInput->value());
  platform::Console::Log("NEW SERVICE URL: " + Constants::SERVICE_URL());
  platform::Console::Log("NEW CLIENT URL: " + GameServerAddress::HostAddress());
  Flash();
  // The running socket connects again with the new address.
  if (ClientManager* client = ClientManager::instance.load()) {
    // The close has to come first: ConnectSocket returns without doing anything while a connection
    // is open or an attempt is in progress, and CloseSocket ends both states.
    client->CloseSocket();
    client->ConnectSocket();
  } else {
    platform::Console::Warning("URIChanger: no game socket to reconnect");
  }
}

void URIChanger::Flash() {
  if (!confirmedLbl) return;
  platform::Label& label = *confirmedLbl;
  // A second confirm restarts the flash instead of fighting the running one.
  platform::Tweens::Kill(label);
  platform::Tweens::Fade(label, 1.0f, kFadeSeconds);
  // The fade-out starts 0.5 + 1.5 = 2 s after the confirm and ends at 2.5 s, so the label stays
  // fully visible for 1.5 s.
  platform::Tweens::Fade(label, 0.0f, kFadeSeconds).SetDelay(kFadeSeconds + kShowSeconds);
}

REGISTER_COMPONENT(URIChanger, serviceInput, clientInput, confirmedLbl);
