/*
 * Tests what client objects do with their models: the fade after creation, animations by id and by
 * name, highlight colours and lighting by the world entity, with the selection ring's texture as a
 * separate check. Units are created through the object manager, and their models load only when
 * ModelFilesLoadAll() runs, so a test can look at an object before and after its model arrives.
 * LoadedUnit() does both steps for the tests that need a finished model. Time moves only through
 * AdvanceMs(), which makes the fade values exact enough to check.
 */
#include "UnitFixture.h"

#include "Object/ObjectClient/CGObject_C.h"
#include "Anim/AnimQuery.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/World.h"
#include "ModelFiles.h"
#include "Services/AsyncFileRead.h"
#include "TestSupport.h"
#include "gx/Test/CGxDeviceTest.h"

using namespace objtest;

namespace {

constexpr uint64_t UNIT = 0xF130000200000001ull;

// Units take their model from the display tables of the unit fixture.
class CGObject_CTest : public unittest::UnitTest {
protected:
  // A unit whose model (one sequence per animation name, in order) has loaded.
  CGObject_C* LoadedUnit() {
    CGObject_C* unit = Create(UNIT, ID_UNIT, {{UNIT_FIELD_DISPLAYID, 5}});
    // The order matters: the files are loaded only once the unit is known to have a model, and the
    // loaded state is asked last. A failure here doesn't stop the test, because the fatal
    // assertions can't be used in a function that returns a value.
    EXPECT_TRUE(unit && unit->m_model && ModelFilesLoadAll() && ModelIsLoaded(unit->m_model, 0));
    return unit;
  }
};

TEST_F(CGObject_CTest, FadesInOverTwoSecondsAfterPostInit) {
  ObjUpdateBuilder b;
  // The message is built by hand so that the test sees the unit right after the update was
  // handled, while its model is still waiting to be read.
  b.Create(UNIT, ID_UNIT, ObjUpdateBuilder::CreateFields(UNIT, ID_UNIT, {{UNIT_FIELD_DISPLAYID, 1}}));
  CDataStore msg;
  testpeer::Bytes body = b.Body();
  msg.PutData(body.data(), (uint32_t)body.size());
  msg.Finalize();
  ASSERT_EQ(ClntObjMgrHandleUpdateObject(1, &msg), 1);
  CGObject_C* unit = ClntObjMgrGetObjectPtr(UNIT);
  ASSERT_TRUE(unit && unit->m_model);
  EXPECT_EQ(unit->m_alpha, 0u) << "created invisible";
  // The creation parameters can be read here because the model file hasn't been loaded yet; this
  // must come before ModelFilesLoadAll().
  const MODELCREATEPARAMS* params = ModelWaitingParams(unit->m_model);
  ASSERT_TRUE(params) << "the model is read in the background";
  EXPECT_EQ(params->flags, 0x100800u | 0x202a | 0x44);
  EXPECT_EQ(params->numSequences, NUM_OBJECTANIMATIONS);
  EXPECT_EQ(params->numBones, 26u);
  EXPECT_EQ(params->numCameras, 2u);
  ASSERT_TRUE(ModelFilesLoadAll());
  // No time has passed since creation, so loading the model alone must not make the unit visible.
  unit->UpdateFade(nullptr);
  EXPECT_EQ(unit->m_alpha, 0u);
  // Half of the two seconds: 255 * 1000 / 2000 is 127.5, hence 127 give or take 1.
  AdvanceMs(1000);
  unit->UpdateFade(nullptr);
  EXPECT_NEAR(unit->m_alpha, 127, 1);
  // The same target again does not restart the fade.
  unit->SetAlphaTarget(255, OBJECT_FADE_MS);
  // 2001 ms in all, just past the end of the first fade. Had the call above restarted it, the new
  // fade would be only about half done and alpha would still be short of 255.
  AdvanceMs(1001);
  unit->UpdateFade(nullptr);
  EXPECT_EQ(unit->m_alpha, 255u);
  // A duration of 0 holds at once.
  unit->SetAlphaTarget(40, 0);
  EXPECT_EQ(unit->m_alpha, 40u);
  unit->UpdateFade(nullptr);
  // The update after a held value must leave it alone and not pick up the old fade.
  EXPECT_EQ(unit->m_alpha, 40u);
}

TEST_F(CGObject_CTest, AnimationsByIdAndByName) {
  CGObject_C* unit = LoadedUnit();
  ASSERT_TRUE(unit && unit->m_model);
  HANIM anim = static_cast<CModelData*>(ModelObject(unit->m_model)->m_data)->m_anim;
  ASSERT_TRUE(anim);
  EXPECT_EQ(unit->SetAnimation(unit->m_model, 134, 0, "m"), 1);
  EXPECT_STREQ(g_objectAnimNames[134], "FishingLoop");
  uint32_t sequence = 0;
  ASSERT_TRUE(AnimGetCurrentSequence(anim, &sequence));
  // The test model has its sequences in the order of the names, so the sequence number equals the
  // animation id.
  EXPECT_EQ(sequence, 134u) << "the model plays the sequence of that name";
  EXPECT_EQ(unit->SetAnimation(unit->m_model, 135, 0, "m"), 0);
  // Matching ignores case, as "stand" and "FISHINGLOOP" show. An empty, null or unknown name gives
  // -1, so a caller has to check before using the result as an index.
  struct {
    const char* name;
    int32_t     id;
  } names[] = {{"Closed", 136}, {"stand", 0}, {"FISHINGLOOP", 134}, {"Decay", 149}, {"BowRelease", 153},
               {"", -1}, {nullptr, -1}, {"Nope", -1}};
  for (const auto& n : names)
    EXPECT_EQ(AnimationIdByName(n.name), n.id) << (n.name ? n.name : "null");
}

TEST_F(CGObject_CTest, HighlightColourStaysUntilTheLastTypeClears) {
  CGObject_C* unit  = LoadedUnit();
  HMODEL      model = unit->m_model;
  EXPECT_EQ(ModelMaterialColor(model).Packed(), 0u);
  // Two types are set and cleared one at a time. The colour may go back to 0 only with the second
  // clear, so the object has to keep track of each type and not just of a single on or off.
  unit->SetHighlight(0);
  unit->SetHighlight(1);
  unit->ClearHighlight(0);
  EXPECT_EQ(ModelMaterialColor(model).Packed(), DayNightGetInfo()->ambient.Packed()) << "one type still shows";
  unit->ClearHighlight(1);
  EXPECT_EQ(ModelMaterialColor(model).Packed(), 0u);
  // The statement runs in a child process, so the failed assertion doesn't end the test program or
  // touch this unit.
  EXPECT_DEATH(unit->SetHighlight(NUM_HIGHLIGHTTYPES), "type < NUM_HIGHLIGHTTYPES");
}

TEST(ObjectSelection, RingFadesInAndOutAtItsEdges) {
  uint32_t texels[OBJECTSELECTION_RING_WIDTH * OBJECTSELECTION_RING_HEIGHT];
  ObjectSelectionFillRing(texels, OBJECTSELECTION_RING_WIDTH, OBJECTSELECTION_RING_HEIGHT);
  const uint32_t w = OBJECTSELECTION_RING_WIDTH;
  for (uint32_t row = 0; row < OBJECTSELECTION_RING_HEIGHT; ++row) {
    // Alpha is the top byte. The first and last column must be fully transparent in each row, so
    // the texture has no visible edge.
    EXPECT_EQ(texels[row * w] >> 24, 0u);
    EXPECT_EQ(texels[row * w + w - 1] >> 24, 0u);
    for (uint32_t j = 0; j < w; ++j) {
      // Spreads the columns over 0 to 12, whatever the width. With a width of 13, column j lies at
      // x = j, and columns 2 to 9 would have to be opaque. The columns of the two ramps are
      // checked for white alone, as their alpha varies.
      double x = 12.0 * j / (w - 1);
      EXPECT_EQ(texels[row * w + j] & 0xFFFFFF, 0xFFFFFFu);
      if (x >= 2.0 && x < 10.0) {
        EXPECT_EQ(texels[row * w + j] >> 24, 255u) << j;
      }
    }
  }
}

}  // namespace

TEST_F(CGObject_CTest, TheModelIsLitByItsWorldEntity) {
  CGObject_C* unit = LoadedUnit();
  ASSERT_TRUE(unit->m_model && unit->m_entity);
  CModelData* data = static_cast<CModelData*>(ModelObject(unit->m_model)->m_data);
  ASSERT_TRUE(data && data->m_callback);
  // The fog distance is global, so it is saved here and put back at the end.
  const float fogEnd   = CWorld::fogEnd;
  // One unit further than the entity, which puts it inside the fog.
  CWorld::fogEnd       = unit->m_entity->distance + 1.0f;
  CWorld::litObject    = nullptr;
  // Calls the callback as the model would, with the argument stored beside it; the effect shows in
  // CWorld::litObject.
  data->m_callback(data->m_callbackArg, NQuillan::C3Vector(), 0.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(CWorld::litObject, unit->m_entity) << "within the fog: the entity's lights";
  // The fog now ends exactly at the entity's distance. That already counts as beyond it, so the
  // comparison is strict.
  CWorld::fogEnd    = unit->m_entity->distance;
  // Cleared again, or the result of the first call would still be standing here.
  CWorld::litObject = nullptr;
  data->m_callback(data->m_callbackArg, NQuillan::C3Vector(), 0.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(CWorld::litObject, nullptr) << "beyond it: left unlit";
  CWorld::fogEnd = fogEnd;
}
