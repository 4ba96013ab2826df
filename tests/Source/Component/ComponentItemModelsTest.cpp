// Item component models over small model files: link points by inventory type and hand, names
// by folder and race, textures, item visual effects and the substitute cube.
#include "Common/ComponentTestSupport.h"

#include "Anim/AnimQuery.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Component/ComponentItemModels.h"
#include "ModelFiles.h"

#include <string>

using namespace component_test;

namespace {

// Row ids of the ItemDisplayInfo table that SetUp builds, running from 1 to 7. The tests pass them
// to Set as the display, and 999 serves as an id without a row.
enum { SHOULDERS = 1, SWORD, NOTHING, UNTEXTURED, MISSING_MODEL, HELM, GLOWING };

const std::string OC = "Item\\ObjectComponents\\";

class ComponentItemModels : public ComponentFixture {
protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    Races(1);
    // Each row covers one case: two models, one model, none, a texture or model file that does not
    // exist, a helmet, and a model with an item visual.
    Table(g_itemDisplayInfoDB, "ItemDisplayInfo.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", SHOULDERS).String("ModelName", 0, "PadL.mdx").String("ModelName", 1, "PadR.mdx")
                .String("ModelTexture", 0, "Pad.tga").String("ModelTexture", 1, "Pad.tga");
      w.AddRow().Int("ID", SWORD).String("ModelName", 0, "Sword.mdx").String("ModelTexture", 0, "Sword");
      w.AddRow().Int("ID", NOTHING);
      w.AddRow().Int("ID", UNTEXTURED).String("ModelName", 0, "Sword.mdx").String("ModelTexture", 0, "NoSuch");
      w.AddRow().Int("ID", MISSING_MODEL).String("ModelName", 0, "Gone.mdx");
      w.AddRow().Int("ID", HELM).String("ModelName", 0, "Helm.mdx");
      w.AddRow().Int("ID", GLOWING).String("ModelName", 0, "Sword.mdx").Int("ItemVisual", 3);
    });
    // The effect is reached in steps: display GLOWING names visual 3, slot 1 of visual 3 names
    // effect 9, and effect 9 names Glow.mdx. The slot number comes back as the link point on the
    // sword.
    Table(g_itemVisualsDB, "ItemVisuals.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 3).Int("Slot", 1, 9); });
    Table(g_itemVisualEffectsDB, "ItemVisualEffects.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 9).String("Model", "Spells\\Glow.mdx");
    });
    CharCustomizationInitialize();
    ModelInitialize();
    // The character has link points 0 to 15; the item models are small files of their own.
    MDLGENDESC character;
    for (uint32_t id = 0; id < 16; ++id)
      character.attachments.push_back({id, ""});
    MDLGENDESC item;
    item.sequences    = {"Stand"};
    // The replaceable slot is where the display's texture goes, so without it the texture checks
    // would have nothing to look at.
    item.replaceables = {ITEMMODEL_REPLACEABLE};
    // Link point 1 on the item model is where the effect of visual slot 1 hangs.
    item.attachments  = {{1, ""}};
    // Gone.mdx is left unwritten on purpose for MISSING_MODEL, and the helmet exists only under
    // its decorated name, so a lookup of plain Helm.mdx would miss.
    for (const std::string& name : {OC + "Shoulder\\PadL.mdx", OC + "Shoulder\\PadR.mdx", OC + "Weapon\\Sword.mdx",
                                    OC + "Head\\Helm_R1U.mdx", std::string("Spells\\Glow.mdx")})
      ASSERT_TRUE(ModelFileWrite(m_dir.Path(), name, item));
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Char.mdx", character));
    // The files end in .pxp although the row says Pad.tga, because the extension is replaced when
    // the texture name is built.
    Image(OC + "Shoulder\\Pad.pxp", 8, 8, 0xFF00FF00);
    Image(OC + "Weapon\\Sword.pxp", 8, 8, 0xFF00FF00);
    m_char = ModelCreate("Char.mdx", nullptr, nullptr);
    ASSERT_NE(m_char, nullptr);
    // The character is loaded before any test runs, so the only models still reading in a test are
    // those the test itself created.
    ASSERT_TRUE(ModelFilesLoadAll() && ModelIsLoaded(m_char, 0));
  }
  void TearDown() override {
    // The character handle is closed while the model system still exists; the rest is taken down
    // in the reverse order of SetUp.
    HandleClose(m_char);
    ModelDestroy();
    CharCustomizationDestroy();
    ComponentFixture::TearDown();
  }
  // Attaches a display to the character as race 1. Nothing is detached first, so repeated calls in
  // one test add up.
  int Set(int display, uint32_t type, int offHand = 0, int decorate = 0) {
    return ComponentSetItemModels(0, 1, decorate, m_char, g_itemDisplayInfoDB.GetRecord(display), type, offHand,
                                  nullptr, nullptr, nullptr, nullptr);
  }
  std::vector<ModelChild> Children() const { return ModelChildren(m_char); }
  // The link ids of the character's children, ascending.
  std::vector<uint32_t> Links() const {
    // An id appears once for each child, so two children on one link point give it twice.
    std::vector<uint32_t> links;
    for (const ModelChild& c : Children())
      links.push_back(c.linkPoint);
    return links;
  }
  // Returns null when the link point has no child and also when it has several, so a doubled
  // attachment is not mistaken for a single one.
  HMODEL At(uint32_t link) const {
    std::vector<ModelChild> at = ModelChildrenAt(m_char, link);
    return at.size() == 1 ? at[0].child : nullptr;
  }
  // Reads the bone or the sequence names out of creation parameters. The loop tests the table
  // pointer first, so a null table gives an empty list.
  static std::vector<std::string> Names(const MODELCREATEPARAMS* params, bool bones) {
    std::vector<std::string> names;
    const char* const* table = bones ? params->boneNames : params->sequenceNames;
    for (uint32_t i = 0; table && i < (bones ? params->numBones : params->numSequences); ++i)
      names.push_back(table[i]);
    return names;
  }

  HMODEL m_char = nullptr;
};

}  // namespace

TEST_F(ComponentItemModels, ShouldersHangAtLinksSixAndFive) {
  EXPECT_EQ(Set(SHOULDERS, 3), 1);
  // The first model, PadL, goes to link 6 and the second, PadR, to link 5.
  ASSERT_EQ(Links(), (std::vector<uint32_t>{5, 6}));
  EXPECT_EQ(ModelFileName(At(6)), OC + "Shoulder\\PadL.mdx");
  EXPECT_EQ(ModelChildrenAt(m_char, 5)[0].scale, 1.0f);
  HMODEL pad = At(5);
  ASSERT_TRUE(pad);
  EXPECT_EQ(ModelFileName(pad), OC + "Shoulder\\PadR.mdx");
  // Still reading: the parameters it was created with.
  const MODELCREATEPARAMS* params = ModelWaitingParams(pad);
  ASSERT_TRUE(params);
  EXPECT_EQ(params->flags, ITEMMODEL_CREATE_FLAGS);
  // Four sequence names are asked for although the file holds only Stand; the list belongs to the
  // request, not to the file.
  EXPECT_EQ(Names(params, false), (std::vector<std::string>{"Stand", "InFlight", "BowPull", "BowRelease"}));
  EXPECT_EQ(Names(params, true), (std::vector<std::string>{"$WTB", "$WTT", "$CCH"}));
  // Loading has to follow the parameter checks, which look at a model still waiting for its file.
  // The animation and texture checks below need it loaded.
  ASSERT_TRUE(ModelFilesLoadAll());
  EXPECT_EQ(pad->m_refcount, 1);   // the attachment's own reference
  // Starts at 1 so that the expected 0 can only come from the call.
  uint32_t sequence = 1;
  HANIM    anim     = ModelDataOf(ModelObject(pad))->m_anim;
  ASSERT_TRUE(anim && AnimGetCurrentSequence(anim, &sequence));
  EXPECT_EQ(sequence, 0u);
  ASSERT_EQ(ModelSlotTextures(pad).count(ITEMMODEL_REPLACEABLE), 1u);
  // Compared without regard to case, since the built name ends in .PXP and the file in .pxp.
  EXPECT_EQ(strcasecmp(TextureGetName(ModelSlotTextures(pad).at(ITEMMODEL_REPLACEABLE)), (OC + "Shoulder\\Pad.pxp").c_str()), 0);
}

TEST_F(ComponentItemModels, OneHandedWeaponsByHand) {
  // Type 13 follows the hand: link 2 for the off hand, link 1 for the main hand. The lists grow
  // because earlier swords stay attached.
  Set(SWORD, 13, 1);
  EXPECT_EQ(Links(), (std::vector<uint32_t>{2}));
  Set(SWORD, 13, 0);
  EXPECT_EQ(Links(), (std::vector<uint32_t>{1, 2}));
  Set(SWORD, 17, 1);   // two-handed: no off-hand variant
  EXPECT_EQ(Links(), (std::vector<uint32_t>{1, 1, 2}));
  // A type without component models still returns 1, so the result alone does not tell whether
  // anything was attached.
  EXPECT_EQ(Set(SWORD, 5), 1);   // a chest has no component models
  EXPECT_EQ(Children().size(), 3u);
}

TEST_F(ComponentItemModels, ADisplayWithoutModelsAttachesNothing) {
  EXPECT_EQ(Set(NOTHING, 13), 1);
  EXPECT_TRUE(Children().empty());
  ITEMMODELNAMES names[2];
  EXPECT_EQ(ComponentGetItemModelNames(g_itemDisplayInfoDB.GetRecord(NOTHING), 3, names, 2, 0), 0u);
  // The return value counts the names filled in: two for the pads, none for the empty row above.
  EXPECT_EQ(ComponentGetItemModelNames(g_itemDisplayInfoDB.GetRecord(SHOULDERS), 3, names, 2, 0), 2u);
  EXPECT_STREQ(names[1].textureName, "Pad.PXP");
  EXPECT_EQ(names[1].linkPoint, 5u);
}

TEST_F(ComponentItemModels, AMissingTextureLeavesTheModelsOwn) {
  Set(UNTEXTURED, 13);
  ASSERT_EQ(Children().size(), 1u);
  ASSERT_TRUE(ModelFilesLoadAll());
  HMODEL sword = Children()[0].child;
  ASSERT_EQ(ModelSlotTextures(sword).count(ITEMMODEL_REPLACEABLE), 1u);
  // Passes when the texture has no name or when its name lacks NoSuch; the first operand also
  // keeps strstr from getting a null.
  EXPECT_FALSE(TextureGetName(ModelSlotTextures(sword).at(ITEMMODEL_REPLACEABLE)) &&
               strstr(TextureGetName(ModelSlotTextures(sword).at(ITEMMODEL_REPLACEABLE)), "NoSuch"));
  EXPECT_TRUE(Caught("TEXCOMPONENTNOTEXTURE|4:" + OC + "Weapon\\NoSuch!"));
}

TEST_F(ComponentItemModels, AMissingModelFileGivesTheSubstituteCube) {
  Set(MISSING_MODEL, 13);
  ASSERT_EQ(Children().size(), 1u);
  // No load step is needed: the cube is already in place when Set returns.
  EXPECT_TRUE(ModelIsPlaceholder(Children()[0].child));
}

TEST_F(ComponentItemModels, HelmetsAreDecoratedForRaceAndSex) {
  // The last argument turns decoration on, which makes Helm.mdx into Helm_R1U.mdx for race 1.
  Set(HELM, 1, 0, 1);
  ASSERT_EQ(Links(), (std::vector<uint32_t>{11}));
  EXPECT_EQ(ModelFileName(At(11)), OC + "Head\\Helm_R1U.mdx");
  // Emptied so that the message found below can only come from the next call.
  s_messages.clear();
  EXPECT_EQ(ComponentSetItemModels(0, 7, 1, m_char, g_itemDisplayInfoDB.GetRecord(HELM), 1, 0, nullptr, nullptr,
                                   nullptr, nullptr), 1);
  EXPECT_TRUE(Caught("CHARCOMPONENTBADPARAM|raceID <= (uint)g_chrRacesDB.GetMaxID()"));
  // The one child is the helmet from the first call. The rejected race reports a message and
  // returns 1, but attaches nothing.
  EXPECT_EQ(Children().size(), 1u);
}

TEST_F(ComponentItemModels, ItemVisualEffectsHangAtTheirLinkPoints) {
  Set(GLOWING, 21);
  ASSERT_EQ(Children().size(), 1u);
  HMODEL sword = Children()[0].child;
  ASSERT_TRUE(ModelFilesLoadAll());   // the effect is attached once the sword has loaded
  std::vector<ModelChild> effects = ModelChildren(sword);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].linkPoint, 1u);
  EXPECT_EQ(ModelFileName(effects[0].child), "Spells\\Glow.mdx");
  EXPECT_TRUE(ModelIsLoaded(effects[0].child, 0));
  // The effect is created with a sequence list of its own, not with the four names used for item
  // models.
  EXPECT_EQ(ModelSequenceNameTable(effects[0].child), (std::vector<std::string>{"stand"}));
}

TEST_F(ComponentItemModels, CreatedModelsAreReturnedNotAttached) {
  HMODEL   models[2] = {};
  uint32_t links[2]  = {};
  EXPECT_EQ(ComponentCreateItemModels(1, 0, SHOULDERS, 0, 3, 0, models, links), 2u);
  EXPECT_EQ(links[0], 6u);
  EXPECT_EQ(links[1], 5u);
  EXPECT_TRUE(Children().empty());
  ASSERT_TRUE(ModelFilesLoadAll());   // the next create of a pad is answered by the cache, loaded
  // The created models belong to the caller, who has to close each handle.
  for (HMODEL m : models)
    HandleClose(m);
  EXPECT_EQ(ComponentCreateItemModels(1, 0, 999, 0, 3, 0, models, links), 0u);
  uint32_t time = 7;
  // The single-model call takes the display's second model, which is why the pads give PadR and
  // the sword, having only a first model, gives null below.
  HMODEL   pad  = ComponentCreateItemModel(g_itemDisplayInfoDB.GetRecord(SHOULDERS), 3, &time);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(ModelFileName(pad), OC + "Shoulder\\PadR.mdx");
  EXPECT_EQ(time, 1000u) << "the duration of the sequence it plays";
  HandleClose(pad);
  EXPECT_EQ(ComponentCreateItemModel(g_itemDisplayInfoDB.GetRecord(SWORD), 13, &time), nullptr);   // no component 1
}
