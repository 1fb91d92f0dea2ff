#include "net/parse/ParseManager.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "net/rest/NetworkUtils.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Localization.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::int64_t ParseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
  std::string_view digits = text;
  while (!digits.empty() && IsBlank(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && IsBlank(digits.back())) digits.remove_suffix(1);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  const auto notANumber = [&] {
    return std::invalid_argument("not an integer: \"" + std::string(text) + "\"");
  };
  if (digits.empty()) throw notANumber();
  // The magnitude is read unsigned so that the most negative value still fits.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const bool tooLarge = error == std::errc::result_out_of_range;
  if ((error != std::errc() && !tooLarge) || end != digits.data() + digits.size()) throw notANumber();
  const auto limit = negative ? static_cast<std::uint64_t>(-(min + 1)) + 1 : static_cast<std::uint64_t>(max);
  if (tooLarge || magnitude > limit) {
    throw std::overflow_error("Value was either too large or too small: \"" + std::string(text) + "\"");
  }
  return static_cast<std::int64_t>(negative ? std::uint64_t{0} - magnitude : magnitude);
}

}  // namespace

void ParseManager::ParseResponse(const std::string& response, ParserType parseType) {
  OnResponse.Raise(response, parseType);
  switch (parseType) {
    case ParserType::LANG_TYPE:
      ParseLanguage(response);
      break;
    case ParserType::TIME_SYNC:
      OnTimeSync(response);
      break;
    default:
      break;
  }
}

void ParseManager::RunGuarded(const std::function<void()>& read) {
  try {
    read();
  } catch (const EngineFailure& e) {
    platform::Console::Error(std::string("Exception : ") + e.what());
  } catch (const platform::LayoutError& e) {
    platform::Console::Error(std::string("Exception : ") + e.what());
  } catch (const std::overflow_error& e) {
    GameManager::addDataToString(std::string("Exception : ") + e.what(), false);
  }
}

std::int32_t ParseManager::ParseInt(std::string_view text) {
  return static_cast<std::int32_t>(
      ParseInteger(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t ParseManager::ParseInt64(std::string_view text) {
  return ParseInteger(text, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max());
}

void ParseManager::ParseLanguage(const std::string& response) {
  // Unguarded: a stored value that is not a number ends the launch replay step, as any
  // unreadable reply does.
  const int language = ParseInt(response);
  UserPrefs::LangType = static_cast<UserPrefs::LangTypeEnum>(language);
  if (UserPrefs::LangType == UserPrefs::LangTypeEnum::EN) {
    platform::Localization::SetLanguage("English");
  } else if (UserPrefs::LangType == UserPrefs::LangTypeEnum::AR) {
    platform::Localization::SetLanguage("Arabic");
  }
}

void ParseManager::OnTimeSync(const std::string& response) {
  const nlohmann::json document = record_json::ParseDocument(response);
  // A sample missing a field would read as time 0 and be taken as a clock decades off.
  if (!document.is_object() || !record_json::FindKey(document, "t1") ||
      !record_json::FindKey(document, "t2")) {
    throw RecordReadError("TIME_SYNC reply is not a clock sample: \"" + response.substr(0, 80) + "\"");
  }
  const auto sample = RecordJson::FromNode<TimeSyncBO>(document);
  NetworkUtils::ProcessPing(sample.t1, sample.t2);
}

REGISTER_COMPONENT(ParseManager);
