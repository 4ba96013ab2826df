/*
 * Exercises hanging one model on another at a link point. A link id is looked up in the shared
 * part's m_linkPoints to find a slot, and the slot's list in the complex instance holds the links,
 * each with a reference on the child. The tests follow those references through attaching,
 * detaching and closing the parent. They also cover a parent that is still loading, where the call
 * is recorded and replayed later, and chains that would lead back to the parent. The fixture
 * registers the mods before each test and frees their pool after it.
 */
#include "Model/ModelPrivate.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A character with link ids 0, 1 and 3 (2 is missing) on slots 0..2.
HMODEL Character() {
  HMODEL        model  = AnimatedModelCreate(nullptr, true, 3, "Char.mdx");
  CModelShared* shared = ModelObject(model)->m_shared;
  // The table is indexed by link id and holds slot numbers, with -1 for an id the model lacks. Id
  // 3 leads to slot 2, which is why a later test looks in m_attachments[2] for models attached at
  // 3.
  shared->m_linkPoints.SetCount(4);
  shared->m_linkPoints[0] = 0, shared->m_linkPoints[1] = 1, shared->m_linkPoints[2] = -1;
  shared->m_linkPoints[3] = 2;
  return model;
}

HMODEL Weapon() { return AnimatedModelCreate(nullptr, true, 1, "Sword.mdx"); }

// Gives the model one light that is already switched on, so that a test can see it being switched
// off.
void Light(HMODEL model) {
  GxuLightInitialize();
  HGXULIGHT light = GxuLightCreate();
  GxuLightEnable(light, 1);
  ComplexOf(model)->m_lights.SetCount(1);
  ComplexOf(model)->m_lights[0] = light;
}

// Does nothing when called; only its address is compared.
void NoLighting(void*, const NQuillan::C3Vector&, float, float, float, uint32_t) {}

struct ModelAttach : ::testing::Test {
  void SetUp() override { ModelAttachRegisterMods(); ModelMiscRegisterMods(); }
  void TearDown() override { ModelFreeModPool(); }
};

}  // namespace

TEST_F(ModelAttach, MissingLinkPointsRefuseWithoutAReference) {
  HMODEL model = Character(), sword = Weapon();
  // Three ways to be missing: 2 has an entry of -1, 4 is the first id past the table, and 1000 is
  // far beyond it.
  for (uint32_t id : {2u, 4u, 1000u}) {
    // The leading :: is needed because the fixture has the function's name, and inside a test body
    // the plain name means the class.
    EXPECT_EQ(::ModelAttach(model, id, sword, 1.0f), 0) << id;
    EXPECT_EQ(ModelHasLinkPoint(model, id), 0) << id;
    EXPECT_EQ(ModelDetach(model, id, sword), 0) << id;
  }
  EXPECT_EQ(sword->m_refcount, 1);
  HMODEL simple = AnimatedModelCreate(nullptr, false);
  EXPECT_EQ(::ModelAttach(simple, 0, sword, 1.0f), 0) << "a simple model has no link points";
  EXPECT_EQ(ModelGetNumAttachmentSlots(simple), 0u);
  EXPECT_EQ(ModelGetNumAttachmentSlots(model), 3u);
  HandleClose(simple);
  HandleClose(sword);
  HandleClose(model);
}

TEST_F(ModelAttach, LinksAreCountedAndDetachedOneAtATime) {
  HMODEL model = Character(), sword = Weapon(), shield = Weapon();
  ASSERT_EQ(::ModelAttach(model, 3, sword, 1.5f), 1);
  ASSERT_EQ(::ModelAttach(model, 3, shield, 1.0f), 1);
  ASSERT_EQ(::ModelAttach(model, 3, sword, 1.0f), 1);
  uint32_t count = 0;
  EXPECT_EQ(ModelGetNumAttachedModels(model, 3, &count), 1);
  EXPECT_EQ(count, 3u);
  // One reference from its creation and one for each of its two links.
  EXPECT_EQ(sword->m_refcount, 3);

  // Capacity 2 of 3: the first two, in attach order, each a reference for the caller.
  HMODEL   list[2]  = {};
  // In: the room in the list. Out: the number of entries filled.
  uint32_t entries  = 2;
  EXPECT_EQ(ModelGetAttachedModels(model, 3, list, &entries), 1);
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(list[0], sword);
  EXPECT_EQ(list[1], shield);
  HandleClose(list[0]);
  HandleClose(list[1]);

  EXPECT_EQ(ModelDetach(model, 3, sword), 1);
  ModelGetNumAttachedModels(model, 3, &count);
  EXPECT_EQ(count, 2u) << "only the first link of the sword goes";
  // The list was sword, shield, sword. Removing the first sword leaves the shield at the head.
  EXPECT_EQ(ComplexOf(model)->m_attachments[2].Head()->m_model, shield);
  HMODEL stranger = Weapon();
  // Detaching a model that is not attached still returns 1 and changes nothing; 0 is for a link
  // point that does not exist.
  EXPECT_EQ(ModelDetach(model, 3, stranger), 1);
  ModelGetNumAttachedModels(model, 3, &count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ModelDetachLinkPoint(model, 3), 1);
  ModelGetNumAttachedModels(model, 3, &count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(sword->m_refcount, 1);
  EXPECT_EQ(ModelGetNumAttachedModels(model, 2, &count), 0);
  // Set again because the room passed in must be above zero; the refused call then has to write 0
  // over it.
  entries = 1;
  EXPECT_EQ(ModelGetAttachedModels(model, 2, list, &entries), 0);
  EXPECT_EQ(entries, 0u);
  EXPECT_DEATH(ModelGetAttachedModels(model, 3, list, &(entries = 0)), "entriesInOut > 0");
  for (HMODEL m : {stranger, shield, sword, model})
    HandleClose(m);
}

TEST_F(ModelAttach, ALoadingParentAttachesOnceLoaded) {
  HMODEL parent = PendingModelCreate("Char.mdx"), sword = Weapon();
  EXPECT_EQ(::ModelAttach(parent, 0, sword, 1.0f), 1);
  EXPECT_EQ(ModelHasLinkPoint(parent, 0), 0);
  EXPECT_EQ(sword->m_refcount, 2) << "the recorded call holds the child";
  CModel* m = ModelObject(parent);
  // Finishes the load by hand. The link table, the slots and the loaded state must all be in place
  // before the replay, which attaches for real.
  m->m_shared->m_linkPoints.SetCount(1);
  m->m_shared->m_linkPoints[0] = 0;
  auto* data = new CModelComplex;
  data->m_attachments.SetCount(1);
  data->m_attachStatus.SetCount(1);
  m->m_data  = data;
  m->m_state = CMODEL_LOADED;
  ModelReplayMods(parent);
  EXPECT_EQ(ModelHasLinkPoint(parent, 0), 1);
  uint32_t count = 0;
  ModelGetNumAttachedModels(parent, 0, &count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(sword->m_refcount, 2) << "the link's reference; the record's went";
  HandleClose(parent);
  EXPECT_EQ(sword->m_refcount, 1);
  HandleClose(sword);
}

TEST_F(ModelAttach, ADetachedWeaponIsUnlitAndKeepsTheParentsCallback) {
  HMODEL model = Character(), sword = Weapon();
  Light(sword);
  int marker = 0;
  ModelSetCallback(model, NoLighting, &marker, 0);
  ASSERT_EQ(::ModelAttach(model, 0, sword, 1.0f), 1);
  // The callback was set on the parent alone, before attaching, so the sword can only have it from
  // the attach.
  EXPECT_EQ(DataOf(sword)->m_callback, NoLighting);
  EXPECT_EQ(DataOf(sword)->m_callbackArg, &marker);
  HGXULIGHT light = ComplexOf(sword)->m_lights[0];
  EXPECT_NE(GxuLightIsEnabled(light), 0);
  ModelDetach(model, 0, sword);
  EXPECT_EQ(GxuLightIsEnabled(light), 0);
  HandleClose(model);
  HandleClose(sword);
}

TEST_F(ModelAttach, CyclesAreRefused) {
  HMODEL a = Character(), b = Character(), c = Character();
  EXPECT_EQ(::ModelAttach(a, 0, a, 1.0f), 0) << "itself";
  ASSERT_EQ(::ModelAttach(a, 0, b, 1.0f), 1);
  ASSERT_EQ(::ModelAttach(b, 1, c, 1.0f), 1);
  // a holds b and b holds c, so hanging a on c would close a loop. The refusal must leave a's
  // count at 1.
  EXPECT_EQ(::ModelAttach(c, 0, a, 1.0f), 0) << "its own grandparent";
  EXPECT_EQ(::ModelAttach(c, 0, b, 1.0f), 0);
  EXPECT_EQ(a->m_refcount, 1);
  EXPECT_EQ(::ModelAttach(a, 1, c, 1.0f), 1) << "a second path down is no cycle";
  ModelDetachAll(a);
  EXPECT_EQ(ModelGetNumAttachmentSlots(a), 3u);
  // Starts at a wrong value so that the zero below must have been written by the call.
  uint32_t count = 9;
  ModelGetNumAttachedModels(a, 0, &count);
  EXPECT_EQ(count, 0u);
  HandleClose(a);
  HandleClose(b);
  HandleClose(c);
}
