/*
 * Reads integers out of received frames and finds the scene components that decode them. FrameInt
 * and FrameLong share ParseField, which turns a missing or unreadable field into a
 * FrameFormatError quoting the masked frame, while ParseFrameInt reports failure as an empty
 * result. The finders share one search and differ in the decoder type and in whether tag or name
 * goes first.
 */
#include "net/socket/FrameDecoders.h"

#include <optional>
#include <string_view>

#include "core/IntegerText.h"
#include "net/socket/FrameText.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace {

// The frame as it arrived, for the failure text; lobby passwords stay masked.
std::string FrameTextOf(const SocketFrame& frame) {
  // The fields are joined again because Loggable finds the password by its position in
  // comma-separated text.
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
Int ParseField(const SocketFrame& frame, std::size_t index) {
  // The bounds test must precede the access below. Fail does not return, so the value is present
  // at the end.
  if (index >= frame.size()) Fail(frame, index, "is missing");
  const std::string_view field = frame[index];
  const std::optional<Int> value = IntegerText::Parse<Int>(field);
  if (!value)
    Fail(frame, index, IntegerText::StartsOutOfRange<Int>(field) ? "is out of range" : "is not an integer");
  return *value;
}

// Decoders are not components themselves, so the engine's typed look-up does not apply.
template <typename Decoder>
platform::Component* DecoderOn(const platform::SceneObject* object) {
  // Accepting null lets the finders pass on a scene look-up that found nothing.
  if (!object) return nullptr;
  for (const auto& component : object->components())
    if (!component->IsMarkedForDestroy() && dynamic_cast<Decoder*>(component.get())) return component.get();
  return nullptr;
}

// The second object also gets its turn when the first exists but carries no live decoder.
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

// Must not report errors through Fail: Loggable calls this while Fail builds its message, so a bad
// field would send the two round in circles.
std::optional<int> ParseFrameInt(std::string_view field) {
  return IntegerText::Parse<int>(field);
}

int FrameInt(const SocketFrame& frame, std::size_t index) {
  return ParseField<int>(frame, index);
}

long long FrameLong(const SocketFrame& frame, std::size_t index) {
  return ParseField<long long>(frame, index);
}
