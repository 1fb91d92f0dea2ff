// Every picture something names exists: a sprite a layout, a room of the development back end's
// catalogue (as the client reads it) or an arena prize names is in its atlas, and every room's
// table has its background. A missing one draws the placeholder, so the test lists each at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/Extensions.h"
#include "core/UserPrefs.h"
#include "core/records/RewardRecords.h"
#include "devserver/Arena.h"
#include "devserver/RestReplies.h"
#include "modes/ArenaScreen.h"
#include "modes/LevelSelectorScreen.h"
#include "modes/PremiumScreenGameSelect.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "platform/widgets/Atlas.h"
#include "tests/support/TestEngine.h"

namespace {

using nlohmann::json;
using testing_support::TestEngine;

// Parsing runs with exceptions off, so a file that is missing or malformed gives a discarded value
// instead of a throw. CollectLayouts tests for that; the other callers pass the value to
// FindNamed, which finds nothing in it, and their atlas assertions then fail.
json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Searches depth first, testing a node before its children, and returns the first match or null.
// The pointer refers into `node`, so the caller must keep the parsed document alive while using
// it.
const json* FindNamed(const json& node, std::string_view name) {
  if (node.is_object()) {
    if (const auto it = node.find("name"); it != node.end() && it->is_string() && *it == name) return &node;
    for (const auto& [key, value] : node.items())
      if (const json* found = FindNamed(value, name)) return found;
  } else if (node.is_array()) {
    for (const json& value : node)
      if (const json* found = FindNamed(value, name)) return found;
  }
  return nullptr;
}

// A missing key, a value that is not a string and an `object` that is no JSON object all give an
// empty string, which the callers read as "names nothing".
std::string StringAt(const json& object, std::string_view key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The names one source gives, each with where it comes from.
class Wanted {
 public:
  // Keyed by atlas and sprite together, so a sprite named by several layouts is looked up once and
  // reported on one line with its sources joined.
  void Sprite(const std::string& atlas, const std::string& sprite, const std::string& from) {
    sprites_[{atlas, sprite}].insert(from);
  }
  // The first of `names` that loads is the picture; a table tries its room's in turn.
  void Picture(const std::vector<std::string>& names, const std::string& from) {
    // The list itself is the key, order included: rooms with the same candidates in the same order
    // share one entry.
    pictures_[names].insert(from);
  }

  // Does the loading, so it must run after the collectors. It carries on past a missing picture
  // and returns one line for each, or an empty list when everything was found.
  std::vector<std::string> Missing() const {
    std::vector<std::string> missing;
    std::map<std::string, std::shared_ptr<const platform::Atlas>> atlases;
    for (const auto& [name, from] : sprites_) {
      // A new atlas enters the map as a null pointer and is loaded on the next line. A failed load
      // stays null in the map, so the atlas is not tried again and each sprite wanted from it is
      // reported.
      const auto [it, fresh] = atlases.try_emplace(name.first);
      if (fresh) it->second = platform::Atlas::Load(name.first);
      if (!it->second || !it->second->Find(name.second))
        missing.push_back("sprite \"" + name.second + "\" of atlas \"" + name.first + "\" (" + Join(from) +
                          ")");
    }
    for (const auto& [names, from] : pictures_) {
      bool found = false;
      // Once a name has loaded, `found` short-circuits the rest, so later candidates are not
      // loaded.
      for (const std::string& name : names)
        found = found || platform::Resources::Load<platform::Image>(name) != nullptr;
      // Join takes a set, so the candidates print in text order and not in the order tried: "BG/7"
      // then "BG/12" reads "BG/12 or BG/7".
      if (!found)
        missing.push_back("picture " + Join({names.begin(), names.end()}, " or ") + " (" + Join(from) + ")");
    }
    return missing;
  }

 private:
  static std::string Join(const std::set<std::string>& parts, const std::string& between = ", ") {
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : between) + part;
    return out;
  }

  // Ordered maps keep the failure list in the same order from run to run.
  std::map<std::pair<std::string, std::string>, std::set<std::string>> sprites_;
  std::map<std::vector<std::string>, std::set<std::string>> pictures_;
};

// The paths of a layout's objects below its root ("BG", "BG/LockBg"), which its components name.
void CollectPaths(const json& node, const std::string& path, std::set<std::string>& paths) {
  // The root's own name is not part of a path; the first names added are those of its children.
  if (!node.is_object()) return;
  const auto children = node.find("children");
  if (children == node.end() || !children->is_array()) return;
  for (const json& child : *children) {
    const std::string name = StringAt(child, "name");
    const std::string here = path.empty() ? name : path + "/" + name;
    paths.insert(here);
    CollectPaths(child, here, paths);
  }
}

// Visits the whole tree, whatever the keys are called, and stops at values that are neither
// objects nor arrays. `objects` must hold the paths of this same layout.
void CollectLayout(const json& node, const std::string& from, const std::set<std::string>& objects,
                   Wanted& wanted) {
  if (node.is_object()) {
    const std::string atlas = StringAt(node, "atlas");
    const std::string sprite = StringAt(node, "spriteName");
    // Both fields have to sit on the same object; an atlas without a sprite name asks for nothing.
    if (!atlas.empty() && !sprite.empty()) wanted.Sprite(atlas, sprite, from);
    for (const auto& [key, value] : node.items()) {
      const std::string text = value.is_string() ? value.get<std::string>() : std::string();
      // Text beginning with "BG/" can be a picture or the path of an object in this layout, and
      // `objects` decides: with a child LockBg under BG, "BG/LockBg" is skipped, while "BG/20"
      // without such a child is wanted as a picture. A "texture" value counts whatever its prefix.
      if (key == "texture" || (text.starts_with("BG/") && !objects.count(text))) {
        if (!text.empty()) wanted.Picture({text}, from);
      } else {
        CollectLayout(value, from, objects, wanted);
      }
    }
  } else if (node.is_array()) {
    for (const json& value : node) CollectLayout(value, from, objects, wanted);
  }
}

void CollectLayouts(Wanted& wanted) {
  const std::filesystem::path root = TestEngine::GameResources();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".json") continue;
    // The generic form uses forward slashes on every platform, which the prefix tests below depend
    // on.
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    // The atlases' sprite tables and the texts are not layouts.
    if (relative.starts_with("atlases/") || relative.starts_with("localization/")) continue;
    const json layout = ReadJson(entry.path());
    if (layout.is_discarded()) {
      // A non-fatal failure, so the remaining layouts are still checked.
      ADD_FAILURE() << relative << " is not JSON";
      continue;
    }
    // Paths are gathered from the complete layout first, because a component may name an object
    // that comes later in the walk. The set is new for each file, so one layout's objects do not
    // excuse another's text.
    std::set<std::string> objects;
    CollectPaths(layout, "", objects);
    CollectLayout(layout, relative, objects, wanted);
  }
}

void CollectRooms(Wanted& wanted) {
  const json catalogue = json::parse(devserver::RoomCatalogue(0));
  // Fills UserPrefs::GameData one mode at a time; this has to happen before the rooms are read
  // below.
  for (const char* mode : {"FFA", "Premium", "Friendly"}) ParseManager::GameData(catalogue.at(mode), mode);
  const GameDataTypeBO& rooms = UserPrefs::GameData;

  const json card = ReadJson(TestEngine::GameResources() / "MenusPrefab" / "NewRoomPrefab.json");
  const json* background = FindNamed(card, "BG");
  std::string carouselAtlas;
  // The first component that has an atlas supplies it.
  if (background)
    for (const json& component : background->value("components", json::array()))
      if (carouselAtlas.empty()) carouselAtlas = StringAt(component, "atlas");
  // A fatal assertion returns from this function only: the test is failed, but the prizes are
  // still collected and the missing pictures listed.
  ASSERT_FALSE(carouselAtlas.empty()) << "no atlas for the room card's background";

  // A room with ThemeURLHi 20 and ThemeID 3 wants "BG/20" or, failing that, "BG/3".
  auto table = [&](const GameDataBO& room) {
    wanted.Picture({"BG/" + std::to_string(room.ThemeURLHi), "BG/" + std::to_string(room.ThemeID)},
                   "the table of room " + room.RoomType);
  };
  for (const GameDataBO& room : LevelSelectorScreen::RoomOrder(rooms)) {
    wanted.Sprite(carouselAtlas, std::to_string(room.ThemeURLHi), "the carousel's room " + room.RoomType);
    table(room);
  }
  ASSERT_TRUE(rooms.Premium.has_value());
  // A room whose ThemeURLHi is zero or less asks for no card sprite.
  for (const GameDataBO& room : *rooms.Premium)
    if (room.ThemeURLHi > 0)
      wanted.Sprite(std::string(PremiumScreenGameSelect::kCardAtlas), std::to_string(room.ThemeURLHi),
                    "the VIP screen's room " + room.RoomType);
  ASSERT_TRUE(rooms.Friendly.has_value());
  table(*rooms.Friendly);
}

void CollectPrizes(Wanted& wanted) {
  const json arena = ReadJson(TestEngine::GameResources() / "MenusPrefab" / "ArenaScreen.json");
  const json* screen = FindNamed(arena, "ArenaScreen");
  // The two atlases are searched for separately, so they may be found on different components.
  std::string rewards, sheesha;
  if (screen)
    for (const json& component : screen->value("components", json::array())) {
      if (rewards.empty()) rewards = StringAt(component, "_atlas_one");
      if (sheesha.empty()) sheesha = StringAt(component, "_atlas_two");
    }
  ASSERT_FALSE(rewards.empty() || sheesha.empty()) << "no prize atlases on the arena screen";

  using Type = RewardBO::RewardType;
  // A tier with two rewards and a coin prize asks for four pictures: the one for several rewards,
  // one per reward, and the coins.
  for (const devserver::ArenaEvent& event : devserver::ArenaEvents()) {
    for (const devserver::ArenaTier& tier : event.tiers) {
      const std::string from = "the arena's " + event.titleEn + " " + tier.tierEn;
      std::vector<std::pair<Type, int>> prizes;
      if (tier.rewards.size() > 1) prizes.emplace_back(Type::Mutliple, 0);
      for (const devserver::ArenaReward& reward : tier.rewards) {
        Type type{};
        // The unnamed first argument only selects the enum. An unknown reward name fails with its
        // tier in the message and the loop continues.
        EXPECT_TRUE(EnumExtensions::TryParse(Type{}, reward.type, type)) << from << ": " << reward.type;
        prizes.emplace_back(type, reward.productId);
      }
      // Any currency other than "coins" is taken as crystals.
      prizes.emplace_back(tier.winCurrency == "coins" ? Type::Coins : Type::Crystals, 0);
      for (const auto& [type, id] : prizes) {
        // The arena screen's own choice of picture is used, so the test follows it if it changes;
        // the result also says which of the two atlases holds the sprite.
        const ArenaScreen::RewardPicture picture = ArenaScreen::RewardPictureOf(static_cast<int>(type), id);
        wanted.Sprite(picture.sheeshaAtlas ? sheesha : rewards, picture.sprite, from);
      }
    }
  }
}

TEST(NamedPicturesTest, EverySpriteAndTableBackgroundNamedByLayoutsRoomsAndPrizesExists) {
  TestEngine engine;
  platform::Resources::SetRoot(TestEngine::GameResources());
  Wanted wanted;
  CollectLayouts(wanted);
  CollectRooms(wanted);
  CollectPrizes(wanted);
  const std::vector<std::string> missing = wanted.Missing();
  // The lines are joined into one message, so a single failure shows the count and the complete
  // list.
  std::string list;
  for (const std::string& line : missing) list += "\n  " + line;
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing:" << list;
}

}  // namespace
