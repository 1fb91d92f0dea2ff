// What both frame decoders of the card table do alike: send a frame, open the
// friendly room over the table and read an error's list of members.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class SceneObject;
}  // namespace platform

namespace table_helpers {

// Through the game socket, logged with the password masked; without a socket, a warning naming
// `who` and the frame as logs show it.
void SendFrame(std::string_view who, const std::string& text);

// The friendly room's layout over the table screen `screen`, under its "FrontUIRoot", or under the
// screen itself while it has none.
void OpenFriendlyRoom(std::string_view who, platform::SceneObject& screen);
// The same over the newest object tagged "GamePlayScreen", for a caller on no screen of its own
// (while a table screen replaces another, both carry the tag).
void OpenFriendlyRoom(std::string_view who);

// Whether one of the detail's numbers, split at every non-digit, is the member: a plain substring
// test would send member 46 home for "4461;8802". Never for a member id of 0 or below.
bool ErrorDetailNamesMember(std::string_view detail, int memberId);

// The first-game tutorial's Hide and MoveNextStep through the table room; `what` names the call
// in the console line of a client without the table room.
void TutorialHide(std::string_view what, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void TutorialMoveNextStep(std::string_view what, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE());

}  // namespace table_helpers
