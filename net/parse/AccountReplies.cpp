// Account replies: login, sign-up, password, picture upload, Facebook and upgrade answers. They
// record results for the screen that waits on the request; only the picture upload queues a
// banner of its own.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/JsonConvert.h"
#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "net/parse/ParseManager.h"
#include "net/parse/ReplyReading.h"
#include "platform/engine/Console.h"
#include "platform/image/Image.h"
#include "platform/text/Ascii.h"
#include "platform/text/Localization.h"

namespace {

namespace rr = reply_reading;
using nlohmann::json;

// The typed answer of the password change and the picture upload; "Data" is the new address.
using StatusAnswer = DefaultResponseBO<std::string>;

// The error number of an "Error" object: only a JSON string counts, anything else is no number.
std::string ErrorCodeText(const json& error) {
  const json* code = rr::Find(rr::AsObject(error, "\"Error\""), "ErrorCode");
  return code && code->is_string() ? code->get<std::string>() : std::string();
}

// The localisation key of a refused sign-up; empty for a number the table does not name.
std::string_view SignUpErrorKey(std::int32_t code) {
  switch (code) {
    case 1:
    case 2:
    case 4:
    case 5:
      return "SIGNUP_INCOMPLETE_FIELDS";
    case 3:
      return "TXT_ENTER_VALID_USERNAME";
    case 6:
    case 7:
    case 10:
    case 11:
      return "SIGNUP_DEFAULT_ERROR";
    case 8:
      return "SIGNUP_EMAIL_ALREADY_EXISTS";
    case 9:
      return "SIGNUP_USERNAME_ALREADY_EXISTS";
    default:
      return {};
  }
}

// A member id that parses and is above 0; any other text names no member.
std::optional<std::int32_t> NewMemberId(std::string_view text) {
  try {
    const std::int32_t id = ParseManager::ParseInt(text);
    if (id > 0) return id;
  } catch (const std::exception&) {
    // "Failed" and other texts: the sign-up simply did not give a member.
  }
  return std::nullopt;
}

// Blank text is no answer at all, as the typed reader of the server's own client takes it.
std::optional<StatusAnswer> ReadStatusAnswer(const std::string& response) {
  if (platform::TrimAsciiSpace(response).empty()) return std::nullopt;
  return RecordJson::Read<std::optional<StatusAnswer>>(response);
}

}  // namespace

void ParseManager::LoginDataResponse(const std::string& response) {
  // A failure part-way is a failed login, whatever was read before it.
  UserPrefs::LoggedIn = false;
  try {
    const json answer = rr::Parse(JsonConvert::XmlToJSON(response));
    if (!answer.is_object()) return;
    if (const json* error = rr::Find(answer, "Error")) {
      GameManager::addDataToString("++++---- Error on login!", false);
      const std::string code = ErrorCodeText(*error);
      UserPrefs::Error = ErrorBO{};
      if (!code.empty()) UserPrefs::Error->ErrorNo = ParseInt(code);
      return;
    }
    const json* idValue = rr::Find(answer, "MemberId");
    const std::int32_t id = idValue && !idValue->is_null() ? rr::Int(*idValue) : 0;
    if (id <= 0) {
      // No member came with the answer: the login screen shows its "wrong data" text for it.
      UserPrefs::Error = ErrorBO{};
      return;
    }
    UserPrefs::LoggedIn = true;
    UserPrefs::SetMemberId(id);
    UserPrefs::MemberInfo.Id = id;
    if (UserPrefs::isGuest) UserPrefs::GuestUserId = id;
    UserPrefs::SaveId();
    UserPrefs::LogInApproved = 1;
  } catch (const std::exception& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  }
}

void ParseManager::SignUpDataResponse(const std::string& response) {
  UserPrefs::SignUp = SignUpBO{};
  SignUpBO& signUp = *UserPrefs::SignUp;
  GameManager::addDataToString("SignUpDataResponse : " + response, false);
  try {
    const json answer = rr::Parse(JsonConvert::XmlToJSON(response));
    if (!answer.is_object()) {
      // A created member is answered by its id alone.
      if (const std::optional<std::int32_t> id = NewMemberId(platform::TrimAsciiSpace(response))) {
        signUp.Id = *id;
        signUp.Success = true;
        UserPrefs::LogInApproved = 1;
      }
      return;
    }
    if (const json* error = rr::Find(answer, "Error")) {
      UserPrefs::LogInApproved = 0;
      signUp.Success = false;
      const json* code = rr::Find(rr::AsObject(*error, "\"Error\""), "ErrorCode");
      if (!code) throw ReplyFormatError("the sign-up error has no \"ErrorCode\"");
      const std::int32_t number = ParseInt(rr::JsonString(*code));
      if (const std::string_view key = SignUpErrorKey(number); !key.empty()) {
        signUp.ErrorMessage = platform::Localization::Get(key);
      } else if (const json* message = rr::Find(*error, "Message"); message && message->is_string()) {
        signUp.ErrorMessage = message->get<std::string>();
      }
    }
    if (const json* idValue = rr::Find(answer, "Id")) {
      const std::int32_t id = rr::Int(*idValue);
      if (id > 0) {
        UserPrefs::LogInApproved = 1;
        signUp.Id = id;
        signUp.Success = true;
      }
    }
  } catch (const std::exception& e) {
    platform::Console::Error(std::string("Exception : ") + e.what());
  }
}

void ParseManager::ForgotPasswordResponse(const std::string& response) {
  RunGuarded([&] {
    const json answer = rr::Parse(response);
    if (!answer.is_object()) return;
    // Without a status the answer is no verdict (a server error body such as {"Message": ...}),
    // and reading it as 0 would tell the player the PIN was sent or the password set.
    const json* status = rr::Find(answer, "Status");
    if (!status) return;
    ErrorBO error;
    error.ErrorNo = rr::Int(*status);
    if (const json* message = rr::Find(answer, "Message")) error.ErrorMessage = rr::Text(*message);
    UserPrefs::Error = std::move(error);
  });
}

void ParseManager::ChangePasswordResponse(const std::string& response) {
  try {
    const std::optional<StatusAnswer> answer = ReadStatusAnswer(response);
    if (!answer) return;
    if (!UserPrefs::Error) UserPrefs::Error = ErrorBO{};
    ErrorBO& error = *UserPrefs::Error;
    error.ErrorNo = answer->Status;
    if (answer->Status == -2) {
      error.ErrorMessage = platform::Localization::Get("CHANGE_PASSWORD_NOT_MATCH");
    } else if (answer->Status == 0) {
      error.ErrorMessage = platform::Localization::Get("CHANGE_PASSWORD_OK");
    }
  } catch (const std::exception& e) {
    platform::Console::Error(std::string("Exception : ") + e.what());
  }
}

void ParseManager::PhotoUploadResponse(const std::string& response) {
  // Unguarded: a reply the typed reader refuses ("Failed") ends the request without a banner.
  const std::optional<StatusAnswer> answer = ReadStatusAnswer(response);
  if (!answer) return;
  if (answer->Status != 0) {
    UserPrefs::TopHoverNotification.push_back(platform::Localization::Get("TXT_IMAGE_UPLOAD_FAILURE"));
    UserPrefs::MemberInfo.profileTexture.reset();
    return;
  }
  UserPrefs::TopHoverNotification.push_back(platform::Localization::Get("TXT_IMAGE_UPLOAD_SUCCESS"));
  UserPrefs::MemberInfo.MemberImage = answer->Data.value_or(std::string());
  // The server has the picture: a local copy that cannot be written is only logged.
  if (const std::optional<std::string> failure = GameManager::SaveProfilePicture(
          UserPrefs::MemberInfo.Id, UserPrefs::MemberInfo.profileTexture.get()))
    platform::Console::Error(*failure);
}

void ParseManager::FacebookVerify(const std::string& response) {
  RunGuarded([&] {
    const json profile = rr::Parse(response);
    if (!profile.is_object()) return;
    UserPrefs::facebook = FbBO{};
    FbBO& facebook = *UserPrefs::facebook;
    if (const json* v = rr::Find(profile, "id")) facebook.Id = rr::Long(*v);
    if (const json* v = rr::Find(profile, "name")) facebook.FirstName = rr::Text(*v);
    if (const json* v = rr::Find(profile, "email")) facebook.Email = rr::Text(*v);
    // After "name", so a profile with both keeps its first name.
    if (const json* v = rr::Find(profile, "first_name")) facebook.FirstName = rr::Text(*v);
    if (const json* v = rr::Find(profile, "last_name")) facebook.LastName = rr::Text(*v);
    if (const json* v = rr::Find(profile, "gender")) facebook.gender = rr::Text(*v) == "female" ? 1 : 0;
  });
}

void ParseManager::Success(const std::string& response) {
  // These requests answer success with an empty body; a failed one hands "Failed" or an error body.
  UserPrefs::isSuccess = response.empty();
}

void ParseManager::EmailExist(const std::string& response) {
  RunGuarded([&] {
    const json answer = rr::Parse(response);
    if (!answer.is_object()) return;
    UserPrefs::EmailExist = ExistEmailBO{};
    if (const json* v = rr::Find(answer, "MemberId")) UserPrefs::EmailExist.Id = rr::Int(*v);
    if (const json* v = rr::Find(answer, "IsExistEmail")) UserPrefs::EmailExist.isEmailExist = rr::Flag(*v);
  });
}

void ParseManager::AssociateFBid(const std::string& response) {
  RunGuarded([&] {
    // The server answers a JSON string; the Facebook flow compares the bare words.
    std::string_view text = response;
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    AssociateFbBO link;
    link.response = std::string(text);
    UserPrefs::AssocFB = std::move(link);
  });
}

void ParseManager::UpgradeUser(const std::string& response) {
  if (response.empty()) {
    UserPrefs::isSuccess = true;
    return;
  }
  RunGuarded([&] {
    const std::string converted = JsonConvert::XmlToJSON(response);
    UserPrefs::Error = ErrorBO{};
    const json answer = rr::Parse(converted);
    if (!answer.is_object()) {
      // "Failed" or an unreadable body: this request did not succeed, whatever an earlier one did.
      UserPrefs::isSuccess = false;
      return;
    }
    const json* error = rr::Find(answer, "Error");
    if (!error) return;
    if (const json* message = rr::Find(*error, "Message"))
      UserPrefs::Error->ErrorMessage = rr::Text(*message);
    UserPrefs::isSuccess = false;
  });
}
