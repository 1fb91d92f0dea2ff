// 3D renderers kept in order with the UI: they take the queue of a widget's draw call, follow
// it when depths move it, and show only while the draw call does.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/DrawCall.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "tests/support/TestEngine.h"
#include "ui/widgets/DrawInFrontOfUI.h"
#include "ui/widgets/RenderQueueModifier.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

struct RenderOrderTest : ::testing::Test {
  TestEngine engine;
  SceneObject* panelObject = nullptr;
  platform::Sprite* back = nullptr;
  platform::Sprite* target = nullptr;
  SceneObject* effect = nullptr;
  platform::MeshRenderer* mesh = nullptr;

  // A panel with two widgets of different materials, so each has a draw call of its own: the
  // back one first (queue 3000), the target after it (3001). The effect stands outside the panel.
  void SetUp() override {
    panelObject = &SceneObject::Create("UI");
    panelObject->AddComponent<platform::Panel>();
    back = &Sprite(*panelObject, "Back", "Render", 0);
    target = &Sprite(*panelObject, "Target", "Widgets", 1);
    effect = &SceneObject::Create("Effect");
    mesh = &Mesh(*effect, "Mesh");
  }

  static platform::Sprite& Sprite(SceneObject& parent, const char* name, const char* atlas, int depth) {
    auto& s = SceneObject::Create(name, &parent).AddComponent<platform::Sprite>();
    s.SetAtlas(atlas);
    s.SetSpriteName("Dot");
    s.SetDimensions(10, 10);
    s.SetDepth(depth);
    return s;
  }

  static platform::MeshRenderer& Mesh(SceneObject& parent, const char* name) {
    auto& r = SceneObject::Create(name, &parent).AddComponent<platform::MeshRenderer>();
    r.SetSharedMaterial(std::make_shared<platform::Material>("Effect", true));
    return r;
  }

  static int Queue(const platform::Renderer& r) { return r.sharedMaterial()->renderQueue(); }
  int TargetQueue() const {
    const platform::DrawCall* dc = target->drawCall();
    return dc ? dc->renderQueue : -1;
  }
};

TEST_F(RenderOrderTest, DrawInFrontOfUITakesTheDrawCallQueueInFrontOrBehind) {
  struct Case {
    bool inFront;
    int offset;
  };
  for (const Case& c : {Case{true, 2}, Case{false, -3}}) {
    SCOPED_TRACE(testing::Message() << "inFront " << c.inFront);
    SceneObject& fx = SceneObject::Create("Fx");
    auto& follower = fx.AddComponent<DrawInFrontOfUI>();
    follower.widget = target;
    follower.inFront = c.inFront;
    platform::MeshRenderer& shown = Mesh(fx, "Shown");
    platform::MeshRenderer& hidden = Mesh(fx, "Hidden");
    hidden.object().SetActive(false);
    engine.RunFrames(3);
    ASSERT_EQ(TargetQueue(), 3001);
    EXPECT_EQ(Queue(shown), 3001 + c.offset);
    EXPECT_EQ(follower.renderQueue, 3001);
    // Only renderers active when it started are collected.
    EXPECT_EQ(follower.allRenders.size(), 1u);
    EXPECT_EQ(Queue(hidden), platform::Material::kTransparentQueue);
    EXPECT_FALSE(hidden.sharedMaterial()->hasCustomRenderQueue());
    platform::Destroy(&fx);
    engine.RunFrames(1);
  }
}

TEST_F(RenderOrderTest, DrawInFrontOfUIKeepsRenderersOffWhileThePanelIsHidden) {
  auto& follower = effect->AddComponent<DrawInFrontOfUI>();
  follower.widget = target;
  engine.RunFrames(3);
  ASSERT_TRUE(mesh->enabled());

  panelObject->SetActive(false);
  engine.RunFrames(1);  // the draw-call pass marks the panel's calls inactive
  for (int frame = 0; frame < 10; ++frame) {
    engine.RunFrames(1);
    ASSERT_NE(target->drawCall(), nullptr);
    EXPECT_FALSE(mesh->enabled()) << "frame " << frame;
    EXPECT_FALSE(mesh->isDrawn());
  }

  panelObject->SetActive(true);
  engine.RunFrames(2);
  EXPECT_TRUE(mesh->enabled());

  // A widget gone from every draw call switches them off too.
  target->object().SetActive(false);
  engine.RunFrames(2);
  EXPECT_EQ(target->drawCall(), nullptr);
  EXPECT_FALSE(mesh->enabled());
}

TEST_F(RenderOrderTest, DrawInFrontOfUIFollowsADepthChangeInTheFrameItSeesIt) {
  auto& follower = effect->AddComponent<DrawInFrontOfUI>();
  follower.widget = target;
  engine.RunFrames(3);
  ASSERT_EQ(Queue(*mesh), 3003);

  // The target now draws before the back widget.
  target->SetDepth(-1);
  platform::Panel::UpdateAllDrawCalls();
  ASSERT_EQ(TargetQueue(), 3000);
  engine.RunFrames(1);
  EXPECT_EQ(Queue(*mesh), 3002);
  EXPECT_EQ(follower.renderQueue, 3000);

  // And back, through the end-of-frame pass alone.
  target->SetDepth(5);
  engine.RunFrames(2);
  EXPECT_EQ(TargetQueue(), 3001);
  EXPECT_EQ(Queue(*mesh), 3003);
}

TEST_F(RenderOrderTest, DrawInFrontOfUIWaitsForTheWidgetsFirstDrawCall) {
  target->object().SetActive(false);
  auto& follower = effect->AddComponent<DrawInFrontOfUI>();
  follower.widget = target;
  engine.RunFrames(5);
  EXPECT_TRUE(follower.allRenders.empty());
  EXPECT_FALSE(mesh->sharedMaterial()->hasCustomRenderQueue());
  target->object().SetActive(true);
  engine.RunFrames(3);
  EXPECT_EQ(follower.allRenders.size(), 1u);
  EXPECT_EQ(Queue(*mesh), 3003);
}

TEST_F(RenderOrderTest, RenderQueueModifierSetsOneInFrontOrBehindAtTheFixedStep) {
  struct Case {
    RenderQueueModifier::RenderType type;
    int offset;
  };
  for (const Case& c :
       {Case{RenderQueueModifier::RenderType::FRONT, 1}, Case{RenderQueueModifier::RenderType::BACK, -1}}) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type));
    target->SetDepth(1);
    SceneObject& fx = SceneObject::Create("Fx");
    auto& modifier = fx.AddComponent<RenderQueueModifier>();
    modifier.m_target = target;
    modifier.m_type = c.type;
    platform::MeshRenderer& r = Mesh(fx, "Mesh");
    engine.RunFrames(3);
    EXPECT_EQ(Queue(r), 3001 + c.offset);
    EXPECT_EQ(modifier._lastQueue, 3001 + c.offset);

    // Without fixed steps (time stopped) nothing follows; the next fixed step catches up.
    platform::Time::SetTimeScale(0);
    target->SetDepth(-1);
    engine.RunFrames(3);
    ASSERT_EQ(TargetQueue(), 3000);
    EXPECT_EQ(Queue(r), 3001 + c.offset);
    platform::Time::SetTimeScale(1);
    engine.RunFrames(1);
    EXPECT_EQ(Queue(r), 3000 + c.offset);
    platform::Destroy(&fx);
    engine.RunFrames(1);
  }
}

TEST_F(RenderOrderTest, RenderQueueModifierWithoutATargetLeavesTheRenderers) {
  auto& modifier = effect->AddComponent<RenderQueueModifier>();
  engine.RunFrames(3);
  EXPECT_FALSE(mesh->sharedMaterial()->hasCustomRenderQueue());
  target->object().SetActive(false);
  engine.RunFrames(1);  // the end-of-frame pass drops the widget from its draw call
  modifier.m_target = target;
  engine.RunFrames(3);
  EXPECT_FALSE(mesh->sharedMaterial()->hasCustomRenderQueue());
}

}  // namespace
