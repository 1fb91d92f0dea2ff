// Materials and renderers: shared materials against each renderer's own copy, render queues and
// the draw order they give, bounds, and materials in layouts and resource files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Color;
using platform::ConsoleCapture;
using platform::LogLevel;
using platform::Material;
using platform::MeshRenderer;
using platform::Renderer;
using platform::SceneObject;
using platform::Vector3;
using testing_support::TestEngine;

// These tests drive materials and renderers through their public calls and check pointer identity
// as much as values, since sharing is what most of them are about. Those that create scene objects
// construct a TestEngine first, and those that expect log lines keep a ConsoleCapture open while
// the call under test runs. The earlier tests build their materials in code. The later ones also
// load layouts, pictures and material resources by path and check what is logged when one is
// missing or malformed.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGrey{0.6f, 0.6f, 0.6f, 1};

// Fills a single slot. The pointer is taken by value and moved on, so a caller that passes a named
// material keeps its own reference and can hand the same one to several renderers. The returned
// renderer belongs to the newly created object, not to the caller.
MeshRenderer& MakeRenderer(const char* name, std::shared_ptr<Material> material) {
  auto& r = SceneObject::Create(name).AddComponent<MeshRenderer>();
  r.SetSharedMaterial(std::move(material));
  return r;
}

// material() is a read with a side effect: the first call puts a copy into the renderer's slot.
// The order of calls therefore matters here. Only A is read that way; B and C go through
// sharedMaterial() and so keep pointing at face.
TEST(Material, ReadingARenderersMaterialMakesItsOwnCopyAndSharedMaterialDoesNot) {
  TestEngine engine;
  auto face = std::make_shared<Material>("CardFace");
  face->SetColor(kGrey);
  // The name is stored apart from the texture, so a null texture can still carry "2H", and the
  // copy can be checked for it without loading a picture.
  face->SetMainTexture(nullptr, "2H");
  auto& a = MakeRenderer("A", face);
  auto& b = MakeRenderer("B", face);
  auto& c = MakeRenderer("C", face);

  Material& own = a.material();
  EXPECT_NE(&own, face.get());
  EXPECT_EQ(own.name(), "CardFace (Instance)");
  EXPECT_EQ(own.color(), kGrey);
  EXPECT_EQ(own.mainTextureName(), "2H");
  EXPECT_EQ(&a.material(), &own) << "the copy is made once";
  EXPECT_EQ(a.sharedMaterial(), &own) << "from then on the renderer's shared material is its copy";

  own.SetColor(kRed);
  EXPECT_EQ(face->color(), kGrey);
  EXPECT_EQ(b.sharedMaterial()->color(), kGrey);

  // Changing the shared one changes it for everyone who still shares it.
  b.sharedMaterial()->SetColor(Color::Black());
  EXPECT_EQ(c.sharedMaterial()->color(), Color::Black());
  // A left the shared material before it turned black, so it still has the red set on its own
  // copy.
  EXPECT_EQ(a.material().color(), kRed);

  // Given a shared material again, the renderer shares it again.
  a.SetSharedMaterial(face);
  EXPECT_EQ(a.sharedMaterial(), face.get());
  // The slot points at face again, so this read has to make a new copy; handing out face itself
  // would let A's changes leak to B and C.
  EXPECT_NE(&a.material(), face.get());
}

// The plural form of the same rule: one call to materials() replaces the material in both slots by
// copies, and a later call finds the copies already there.
TEST(Material, MaterialsCopiesEverySlotOnce) {
  TestEngine engine;
  auto front = std::make_shared<Material>("Front");
  auto back = std::make_shared<Material>("Back");
  auto& r = SceneObject::Create("Card").AddComponent<MeshRenderer>();
  r.SetSharedMaterials({front, back});
  std::vector<Material*> own = r.materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], front.get());
  EXPECT_NE(own[1], back.get());
  // The vectors hold raw pointers, so equality means the same two objects, not merely materials
  // with equal values.
  EXPECT_EQ(r.materials(), own);
  EXPECT_EQ(r.sharedMaterials()[1].get(), own[1]);
}

TEST(Material, RenderQueueFollowsTheKindUntilSetAndClampsOutOfRange) {
  struct Case {
    bool transparent;
    int set;
    int reads;
    bool warns;
  };
  // The accepted range is 0 to 5000, both ends included. Above it the value is clamped, so 7000
  // reads 5000; below it the queue goes back to the default of the kind, so -20 on a transparent
  // material reads 3000, not 0. Both warn, whereas kDefaultQueue returns to the same default
  // silently.
  const Case cases[] = {
      {false, Material::kDefaultQueue, 2000, false},
      {true, Material::kDefaultQueue, 3000, false},
      {true, 3005, 3005, false},
      {false, 0, 0, false},
      {false, 5000, 5000, false},
      {false, 7000, 5000, true},
      {true, -20, 3000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.transparent ? "transparent" : "opaque") << ", set " << c.set);
    // A new capture for each case keeps a warning from one case from answering for the next.
    ConsoleCapture console;
    Material m("Queue", c.transparent);
    // Starts from an explicit queue, so that the kDefaultQueue cases prove a reset; on a new
    // material they would pass even if the second call did nothing.
    m.SetRenderQueue(3500);
    m.SetRenderQueue(c.set);
    EXPECT_EQ(m.renderQueue(), c.reads);
    EXPECT_EQ(console.Contains(LogLevel::Warning, "render queue"), c.warns);
  }
}

TEST(Material, DrawOrderFollowsRenderQueuesAsTheyChange) {
  TestEngine engine;
  auto& a = MakeRenderer("A", std::make_shared<Material>("A", true));
  auto& b = MakeRenderer("B", std::make_shared<Material>("B", true));
  auto& opaque = MakeRenderer("Opaque", std::make_shared<Material>("O"));
  auto& hidden = MakeRenderer("Hidden", std::make_shared<Material>("H"));
  hidden.SetEnabled(false);
  auto order = [] {
    std::vector<std::string> names;
    // Collects the names of the objects, not of the materials: the opaque renderer shows up as
    // "Opaque" although its material is "O".
    for (const Renderer::DrawItem& item : Renderer::DrawOrder()) names.push_back(item.renderer->name());
    return names;
  };
  // The opaque material has queue 2000 and comes first. A and B tie at 3000 and come out in the
  // order they were created. The disabled renderer is left out altogether.
  EXPECT_EQ(order(), (std::vector<std::string>{"Opaque", "A", "B"}));
  // Later cards raised over earlier ones, as the hand does.
  a.material().SetRenderQueue(3001);
  EXPECT_EQ(order(), (std::vector<std::string>{"Opaque", "B", "A"}));
  // Once both queues are 3001 the queue no longer separates the two, and B, with sortingOrder 5,
  // is drawn after A, whose order was never set.
  b.sortingOrder = 5;
  b.material().SetRenderQueue(3001);
  EXPECT_EQ(order(), (std::vector<std::string>{"Opaque", "A", "B"}));
  // Deactivating the object takes its renderer out of the order just as disabling the renderer
  // does.
  opaque.object().SetActive(false);
  EXPECT_EQ(order(), (std::vector<std::string>{"A", "B"}));
}

TEST(Material, BoundsEncloseTheTransformedMeshBox) {
  TestEngine engine;
  auto& r = SceneObject::Create("Card").AddComponent<MeshRenderer>();
  r.boundsSize = {1, 2, 0.5f};
  r.transform().SetPosition({3, 0, 0});
  r.transform().SetLocalScale({2, 2, 2});
  r.transform().SetEulerAngles({0, 0, 90});
  // Scaling by 2 makes the box 2 by 4 by 1, and the quarter turn about z swaps x and y, giving 4
  // by 2 by 1 around x = 3. It therefore spans 1 to 5 in x and -1 to 1 in y: the point at x 4.9 is
  // inside only because the rotation counts, and y 1.1 is just outside.
  platform::Bounds b = r.bounds();
  EXPECT_NEAR(b.center.x, 3, 1e-5f);
  EXPECT_NEAR(b.size.x, 4, 1e-4f);
  EXPECT_NEAR(b.size.y, 2, 1e-4f);
  EXPECT_NEAR(b.size.z, 1, 1e-4f);
  EXPECT_TRUE(b.Contains({4.9f, 0.9f, 0}));
  EXPECT_FALSE(b.Contains({3, 1.1f, 0}));
}

TEST(Material, LayoutRenderersShareResourceMaterialsAndOwnInlineOnes) {
  TestEngine engine;
  ConsoleCapture console;
  SceneObject* card = platform::Resources::Instantiate("Scene3D/Card");
  ASSERT_NE(card, nullptr);
  auto* front = card->Find("CardMesh_Front")->GetComponent<MeshRenderer>();
  auto* back = card->Find("CardMesh_Back")->GetComponent<MeshRenderer>();
  auto* shadow = card->Find("Shadow")->GetComponent<MeshRenderer>();

  // A card's code is the name of its face's picture.
  EXPECT_EQ(front->sharedMaterial()->mainTextureName(), "Checker");
  ASSERT_NE(front->sharedMaterial()->mainTexture(), nullptr);
  EXPECT_EQ(front->sharedMaterial()->color(), (Color{154 / 255.0f, 154 / 255.0f, 154 / 255.0f, 1}));
  EXPECT_EQ(front->sharedMaterial()->renderQueue(), 2000);

  // Kept as a plain pointer for identity checks; the renderers hold the material. It is read
  // through sharedMaterial(), because material() would give back a copy and break the comparisons
  // below.
  Material* cardBack = back->sharedMaterial();
  EXPECT_EQ(cardBack->name(), "CardBack");
  EXPECT_EQ(shadow->sharedMaterials()[0].get(), cardBack) << "one resource, one material";
  EXPECT_EQ(cardBack->renderQueue(), 3100);
  EXPECT_EQ(cardBack->color(), kRed);
  EXPECT_EQ(back->sortingOrder, 2);
  // The back's picture is missing: the name stays for the game's logic, without pixels.
  EXPECT_EQ(cardBack->mainTextureName(), "00");
  EXPECT_EQ(cardBack->mainTexture(), nullptr);
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "picture \"Cards/00\" not found"));

  // A missing material resource leaves its slot empty; asking for it gives a default one.
  EXPECT_TRUE(console.Contains(LogLevel::Error, "material \"Scene3D/Materials/Nowhere\" not found"));
  // The missing material still counts as a slot, so the positions of the others do not shift.
  ASSERT_EQ(shadow->materialCount(), 2);
  EXPECT_EQ(shadow->sharedMaterials()[1], nullptr);
  // This call fills the empty slot, so the null check has to come before it and the check for its
  // warning after it. It also swaps slot 0 of the shadow for a copy, so from here on only the back
  // still holds the resource material.
  EXPECT_EQ(shadow->materials()[1]->name(), "Default-Material");
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "material 1 is missing"));

  // Instantiating again shares the same resource material.
  SceneObject* second = platform::Resources::Instantiate("Scene3D/Card");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Find("CardMesh_Back")->GetComponent<MeshRenderer>()->sharedMaterial(), cardBack);
}

TEST(Material, AMissingPictureIsReportedOnceWhateverTheCardsDealt) {
  TestEngine engine;
  ConsoleCapture console;
  Material m("Face");
  // Every pass asks for the same missing picture, so a report per call would count 13.
  for (int i = 0; i < 13; ++i) m.SetMainTexture("Cards/KS");
  EXPECT_EQ(console.Count("picture \"Cards/KS\" not found"), 1);
  // The name is the last part of the path, and it is kept although no texture was found.
  EXPECT_EQ(m.mainTextureName(), "KS");
  m.SetMainTexture("Pictures/Checker");
  EXPECT_NE(m.mainTexture(), nullptr);
  m.ClearMainTexture();
  EXPECT_EQ(m.mainTextureName(), "");
  // Clearing removes the property itself, not just the texture in it.
  EXPECT_FALSE(m.HasProperty("_MainTex"));
}

TEST(Material, MalformedMaterialsFailWithAClearLine) {
  struct Case {
    const char* layout;
    const char* says;
  };
  const Case cases[] = {
      {"Scene3D/Errors/MaterialQueueOutOfRange", "\"renderQueue\": number 9000"},
      {"Scene3D/Errors/MaterialUnknownKey", "a material has no key \"shine\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // Declared inside the loop so that each engine is gone before the next one, or the one after
    // the loop, is constructed.
    TestEngine engine;
    ConsoleCapture console;
    // A malformed inline material fails the whole layout, unlike a missing resource, which only
    // leaves its slot empty. A queue of 9000 is an error here, whereas SetRenderQueue clamps such
    // a value and warns.
    EXPECT_EQ(platform::Resources::Instantiate(c.layout), nullptr);
    EXPECT_TRUE(console.Contains(LogLevel::Error, "MeshRenderer.materials: item 0"));
    EXPECT_TRUE(console.Contains(LogLevel::Error, c.says));
  }
  TestEngine engine;
  ConsoleCapture console;
  EXPECT_EQ(Material::Load("Scene3D/Materials/Broken"), nullptr);
  EXPECT_TRUE(console.Contains(LogLevel::Error, "material \"Scene3D/Materials/Broken\": \"color\""));
}

}  // namespace
