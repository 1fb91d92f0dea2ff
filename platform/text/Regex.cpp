/*
 * Compiles a pattern once and runs it on input of bounded length, turning regex errors into log
 * lines and a no-match result. Each query passes through Accept first, which also covers a pattern
 * that did not compile.
 */
#include "platform/text/Regex.h"

// GCC 12 reports a false maybe-uninitialized inside libstdc++'s regex compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

#include "platform/engine/Console.h"

namespace platform {

// Defined here so that the header does not need <regex>. Copies of a Regex share one const
// compiled expression.
struct Regex::Impl {
  std::regex re;
};

Regex::Regex(std::string_view pattern, bool ignoreCase, std::size_t maxInput)
    : pattern_(pattern), maxInput_(maxInput) {
  auto flags = std::regex::ECMAScript;
  if (ignoreCase) flags |= std::regex::icase;
  try {
    // When compilation throws, impl_ stays null. The pattern text is kept because later log lines
    // quote it.
    impl_ = std::make_shared<const Impl>(Impl{std::regex(pattern_, flags)});
  } catch (const std::regex_error& e) {
    Console::Error("regular expression \"" + pattern_ + "\" is malformed: " + e.what());
  }
}

bool Regex::Accept(std::string_view text) const {
  // The malformed pattern was logged at construction, so queries on it are refused without another
  // line.
  if (!impl_) return false;
  // The limit is in bytes and inclusive: with the default, 4096 bytes pass and 4097 are refused.
  if (text.size() > maxInput_) {
    Console::Warning("regular expression \"" + pattern_ + "\": input of " + std::to_string(text.size()) +
                     " bytes refused (limit " + std::to_string(maxInput_) + ")");
    return false;
  }
  return true;
}

bool Regex::Matches(std::string_view text) const {
  if (!Accept(text)) return false;
  // Matching can throw as well as compiling, for example when the library gives up on complexity
  // or stack use.
  try {
    return std::regex_match(text.begin(), text.end(), impl_->re);
  } catch (const std::regex_error& e) {
    Console::Error("regular expression \"" + pattern_ + "\" failed: " + e.what());
    return false;
  }
}

bool Regex::Search(std::string_view text) const {
  if (!Accept(text)) return false;
  try {
    return std::regex_search(text.begin(), text.end(), impl_->re);
  } catch (const std::regex_error& e) {
    Console::Error("regular expression \"" + pattern_ + "\" failed: " + e.what());
    return false;
  }
}

std::optional<std::vector<std::string>> Regex::Find(std::string_view text) const {
  if (!Accept(text)) return std::nullopt;
  try {
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_search(text.begin(), text.end(), m, impl_->re)) return std::nullopt;
    std::vector<std::string> groups;
    // A group that took no part in the match gives an empty string, so group numbers still equal
    // vector positions.
    for (const auto& g : m) groups.push_back(g.str());
    return groups;
  } catch (const std::regex_error& e) {
    Console::Error("regular expression \"" + pattern_ + "\" failed: " + e.what());
    return std::nullopt;
  }
}

std::string Regex::Replace(std::string_view text, std::string_view replacement) const {
  if (!Accept(text)) return std::string(text);
  try {
    std::string out;
    std::regex_replace(std::back_inserter(out), text.begin(), text.end(), impl_->re,
                       std::string(replacement));
    return out;
  } catch (const std::regex_error& e) {
    Console::Error("regular expression \"" + pattern_ + "\" failed: " + e.what());
    // Returns the input whole, dropping whatever had been written to the output before the error.
    return std::string(text);
  }
}

}  // namespace platform
