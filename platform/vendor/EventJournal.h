// The record that local analytics-family services keep: one JSON object per line in a file of the
// data directory, {"service":..., "event":..., fields..., "time": UTC ISO text}. Only for the
// .cpp files of those services (it brings in the JSON library).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace platform {

// Appends the line and writes the call's one console line: `summary` on success, an error naming
// the file when the write fails (that event is lost, nothing else). True when the line was written.
bool JournalEvent(std::string_view file, std::string_view service, std::string_view event,
                  const nlohmann::ordered_json& fields, std::string_view summary);

// The call's one console line for a call that records nothing.
void JournalRefused(std::string_view service, std::string_view summary);

}  // namespace platform
