/*
 * Builds marked-up strings by putting text between an opening colour tag and its closing tag;
 * HighlightEach does so for chosen terms in one left-to-right pass.
 */
#include "ui/dialogs/BannerText.h"

namespace banner_text {

namespace {

constexpr std::string_view kOpen = "[fcc472]";
constexpr std::string_view kClose = "[-]";

}  // namespace

std::string Highlight(std::string_view text) {
  std::string out;
  out.reserve(kOpen.size() + text.size() + kClose.size());
  out.append(kOpen).append(text).append(kClose);
  return out;
}

std::string HighlightEach(std::string_view text, std::initializer_list<std::string_view> terms) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    bool wrapped = false;
    for (std::string_view term : terms) {
      // An empty term would match without moving `at`, so the loop would never end. Near the end
      // of the text substr returns a shorter piece, which cannot equal a longer term.
      if (term.empty() || text.substr(at, term.size()) != term) continue;
      out.append(kOpen).append(term).append(kClose);
      at += term.size();
      wrapped = true;
      break;
    }
    if (!wrapped) out += text[at++];
  }
  return out;
}

}  // namespace banner_text
