#include "net/socket/FrameDecoders.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "net/socket/FrameText.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace {

// The frame as it arrived, for the failure text; lobby passwords stay masked.
std::string FrameTextOf(const SocketFrame& frame) {
  std::string text;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (i > 0) text += ',';
    text += frame[i];
  }
  return FrameText::Loggable(text);
}

[[noreturn]] void Fail(const SocketFrame& frame, std::size_t index, std::string_view what) {
  throw FrameFormatError("field " + std::to_string(index) + " " + std::string(what) + " in frame \"" +
                         FrameTextOf(frame) + "\"");
}

template <typename Int>
std::errc ReadInteger(std::string_view field, Int& value) {
  // from_chars takes an optional '-' and digits only: no '+', no spaces.
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  return ec == std::errc() && ptr != end ? std::errc::invalid_argument : ec;
}

template <typename Int>
Int ParseField(const SocketFrame& frame, std::size_t index) {
  if (index >= frame.size()) Fail(frame, index, "is missing");
  Int value{};
  const std::errc ec = ReadInteger(std::string_view(frame[index]), value);
  if (ec == std::errc::result_out_of_range) Fail(frame, index, "is out of range");
  if (ec != std::errc()) Fail(frame, index, "is not an integer");
  return value;
}

// Decoders are not components themselves, so the engine's typed look-up does not apply.
template <typename Decoder>
platform::Component* DecoderOn(const platform::SceneObject* object) {
  if (!object) return nullptr;
  for (const auto& component : object->components())
    if (!component->IsMarkedForDestroy() && dynamic_cast<Decoder*>(component.get())) return component.get();
  return nullptr;
}

template <typename Decoder>
platform::Component* FirstDecoderOn(const platform::SceneObject* first, const platform::SceneObject* second) {
  if (platform::Component* found = DecoderOn<Decoder>(first)) return found;
  return DecoderOn<Decoder>(second);
}

}  // namespace

platform::Component* FindTableDecoder(std::string_view tag, std::string_view name) {
  return FirstDecoderOn<TableFrameDecoder>(platform::Scene::FindWithTag(tag), platform::Scene::Find(name));
}

platform::Component* FindLobbyDecoder(std::string_view tag, std::string_view name) {
  return FirstDecoderOn<LobbyFrameDecoder>(platform::Scene::FindWithTag(tag), platform::Scene::Find(name));
}

platform::Component* FindLobbyDecoderByName(std::string_view name, std::string_view tag) {
  return FirstDecoderOn<LobbyFrameDecoder>(platform::Scene::Find(name), platform::Scene::FindWithTag(tag));
}

std::optional<int> ParseFrameInt(std::string_view field) {
  int value = 0;
  if (ReadInteger(field, value) != std::errc()) return std::nullopt;
  return value;
}

int FrameInt(const SocketFrame& frame, std::size_t index) {
  return ParseField<int>(frame, index);
}

long long FrameLong(const SocketFrame& frame, std::size_t index) {
  return ParseField<long long>(frame, index);
}
