// The body of the PUT that marks a notification as read on the game service. The reply parser and
// the friend-request answer of the top banner both send it, so its bytes come from one place.
#pragma once

#include <string>
#include <string_view>

// {"Content": content, "CreateDate": ..., "ExpirationDate": ..., "Id": id, "IsActive": true,
// "IsCompleted": false, "IsRead": true, "TypeId": typeId} in that order, the two dates fixed
// texts the service expects. `content` (usually JSON text itself) travels as a JSON string; every
// text is escaped as a JSON string, broken UTF-8 replaced rather than refused.
std::string NotificationUpdateBody(int id, std::string_view content, int typeId);

// A text as a JSON string literal, escaped the same way.
std::string NotificationJsonString(std::string_view text);
