/*
 * Looks up translated terms in per-language tables that are read from JSON files on first use.
 * SetLanguage and GetIn go through Load, which fills the table cache, while Get and HasKey read
 * only the current language's cached table. All state is static and has no lock of its own, so
 * calls from several threads need outside ordering.
 */
#include "platform/text/Localization.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"

namespace platform {

namespace {

// Only ASCII letters pass, because the name becomes part of a file path; "en-US" and "../x" are
// both refused.
bool IsLanguageName(std::string_view language) {
  if (language.empty()) return false;
  for (char c : language) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

bool Localization::Load(std::string_view language) {
  // Only a successful read adds a table, so a language that failed is read again, and logged
  // again, on the next call.
  if (tables_.find(language) == tables_.end()) {
    if (!IsLanguageName(language)) {
      Console::Error("Localization: not a language name: '" + std::string(language) + "'");
      return false;
    }
    auto file = Resources::Root() / "localization" / (std::string(language) + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      Console::Error("Localization: no table for " + std::string(language) + " at " + file.string());
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off; bad JSON then comes back as a discarded value,
    // tested below.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
      Console::Error("Localization: " + file.string() + " is not a JSON object of terms");
      return false;
    }
    std::map<std::string, std::string, std::less<>> terms;
    for (auto& [key, value] : json.items()) {
      if (!value.is_string()) {
        Console::Warning("Localization: " + std::string(language) + " term '" + key +
                         "' is not text; skipped");
        continue;
      }
      terms[key] = value.get<std::string>();
    }
    tables_[std::string(language)] = std::move(terms);
  }
  return true;
}

bool Localization::SetLanguage(std::string_view language) {
  if (!Load(language)) return false;
  current_ = std::string(language);
  // Counts up even when the same language is set again, so texts refresh then too.
  ++version_;
  return true;
}

std::string Localization::GetIn(std::string_view language, std::string_view key) {
  if (Load(language)) {
    // Load has just returned true, so the table exists and find needs no check.
    const auto& terms = tables_.find(language)->second;
    if (auto term = terms.find(key); term != terms.end()) return term->second;
  }
  return std::string(key);
}

const std::string& Localization::CurrentLanguage() {
  return current_;
}

bool Localization::HasKey(std::string_view key) {
  auto table = tables_.find(current_);
  return table != tables_.end() && table->second.find(key) != table->second.end();
}

std::string Localization::Get(std::string_view key) {
  auto table = tables_.find(current_);
  if (table != tables_.end()) {
    auto term = table->second.find(key);
    if (term != table->second.end()) return term->second;
  }
  std::string marker = current_ + "/" + std::string(key);
  // The marker joins language and key, so a key missing in two languages is logged once for each.
  if (reported_.insert(marker).second) {
    Console::Warning("Localization: no term '" + std::string(key) + "' in " +
                     (current_.empty() ? std::string("(no language)") : current_));
  }
  return std::string(key);
}

void Localization::Reset() {
  current_.clear();
  // The counter goes on rather than back to zero; otherwise a text holding an old number could
  // match a later one and look fresh.
  ++version_;
  tables_.clear();
  reported_.clear();
}

}  // namespace platform
