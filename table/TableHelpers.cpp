/*
 * Small helpers shared by table code: sending a frame, opening the friendly room, passing tutorial
 * steps on through TableRoomLink, and searching an error text for a member id. The who argument
 * only labels console warnings. When the socket, screen or layout is absent, the helpers warn and
 * return, so callers get no sign of failure.
 */
#include "table/TableHelpers.h"

#include <vector>

#include "core/links/Link.h"
#include "net/socket/ClientManager.h"
#include "net/socket/FrameText.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "table/links/TableRoomLink.h"

namespace table_helpers {

void SendFrame(std::string_view who, const std::string& text) {
  // The pointer is loaded once, so the test and the call use the same value. Without a client the
  // frame is dropped, not queued.
  if (ClientManager* client = ClientManager::instance.load()) {
    client->Send(text, true);
    return;
  }
  platform::Console::Warning(std::string(who) + ": no game socket; not sent: " + FrameText::Loggable(text));
}

void OpenFriendlyRoom(std::string_view who, platform::SceneObject& screen) {
  // A screen without a "FrontUIRoot" becomes the parent itself.
  platform::SceneObject* front = screen.Find("FrontUIRoot");
  if (!platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", front ? front : &screen))
    platform::Console::Warning(std::string(who) + ": the friendly room's layout did not build");
}

void OpenFriendlyRoom(std::string_view who) {
  // While a table screen replaces another both carry the tag; the newest is the one that stays.
  const std::vector<platform::SceneObject*> screens = platform::Scene::FindAllWithTag("GamePlayScreen");
  if (screens.empty()) {
    platform::Console::Warning(std::string(who) + ": no table screen to open the friendly room on");
    return;
  }
  OpenFriendlyRoom(who, *screens.back());
}

void TutorialHide(std::string_view what, const char* file, int line) {
  // The caller's file and line are passed on in place of this wrapper's own.
  Link<TableRoomLink>::Call(
      "TutorialHide", what, [](TableRoomLink& l) { l.TutorialHide(); }, file, line);
}

void TutorialMoveNextStep(std::string_view what, const char* file, int line) {
  Link<TableRoomLink>::Call(
      "TutorialMoveNextStep", what, [](TableRoomLink& l) { l.TutorialMoveNextStep(); }, file, line);
}

bool ErrorDetailNamesMember(std::string_view detail, int memberId) {
  if (memberId <= 0) return false;
  const std::string own = std::to_string(memberId);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t at = 0;
  while (at < detail.size()) {
    while (at < detail.size() && !digit(detail[at])) ++at;
    std::size_t end = at;
    while (end < detail.size() && digit(detail[end])) ++end;
    // Whole runs of digits are compared as text, so member 12 matches "id 0012" but not "123", and
    // a very long run can't overflow.
    std::string_view number = detail.substr(at, end - at);
    // Leading zeros name the same number.
    while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
    if (!number.empty() && number == own) return true;
    at = end;
  }
  return false;
}

}  // namespace table_helpers
