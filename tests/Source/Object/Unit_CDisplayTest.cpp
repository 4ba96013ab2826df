// The display of units: records with their fallbacks, the refresh when the display changes,
// skins, the mount, and the model's animation events.
#include "UnitFixture.h"
#include "FootprintTrace.h"
#include "SpellHooksDouble.h"

#include "Common/ClientTables.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/TexComponent.h"
#include "Object/ObjectClient/UnitInt.h"
#include "Ui/CGPortraitButton.h"
#include "tools/texwrite/TexWrite.h"

using namespace unittest;

namespace {

// Tests here usually write a unit's field words directly and then call the refresh themselves, so
// each check sees the effect of that one call. Display numbers refer to the records set up by the
// base fixture.
class Unit_CDisplayTest : public UnitTest {
protected:
  // A plain write to the field word runs no update code, so the unit keeps its old display until
  // RefreshDisplay is called.
  static void SetDisplay(CGUnit_C* unit, uint32_t display) { unit->m_unit->words[UF_DISPLAYID] = display; }
};

// The steps build on each other: every refresh compares the new display with the one the previous
// step left, so their order matters.
TEST_F(Unit_CDisplayTest, ADisplayChangeRebuildsOnlyForAnotherModelOrSound) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  HMODEL first = unit->m_model;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(unit->m_soundData->m_ID, 1);

  SetDisplay(unit, 7);   // the same model and sound record
  // Display 7 leads to the same model and sound as display 1, and the refresh then leaves even the
  // display record alone, which is why its ID is still 1.
  unit->RefreshDisplay();
  EXPECT_EQ(unit->m_model, first) << "nothing rebuilt";
  EXPECT_EQ(unit->m_displayInfo->m_ID, 1);

  // Emptied first so that the entry taken below must come from this refresh and not from the
  // creation of the unit.
  CGPortraitButton::FreeDirtyList();
  SetDisplay(unit, 2);   // the same model, another sound
  unit->RefreshDisplay();
  EXPECT_EQ(unit->m_displayInfo->m_ID, 2);
  EXPECT_EQ(unit->m_soundData->m_ID, 2);
  uint64_t dirty = 0;
  EXPECT_TRUE(CGPortraitButton::TakeDirty(&dirty) && dirty == 0xF130000300000001ull) << "the portrait is queued";
  CGPortraitButton::FreeDirtyList();

  // The previous step left sound record 2, so getting 1 here shows that the model's own sound was
  // looked up and the old one was not simply kept.
  SetDisplay(unit, 3);   // sound id 0: the model's
  unit->RefreshDisplay();
  EXPECT_EQ(unit->m_soundData->m_ID, 1);

  // An existing unit keeps its last good record, here 3, and the unknown number is reported once.
  // A unit created with an unknown display has no earlier record and falls back to the first one
  // instead.
  SetDisplay(unit, 99);  // unknown: kept as it is
  unit->RefreshDisplay();
  EXPECT_EQ(unit->m_displayInfo->m_ID, 3);
  EXPECT_EQ(Messages("NOUNITDISPLAYID|99|"), 1u);
}

TEST_F(Unit_CDisplayTest, MissingRecordsFallBackAndAnUnknownDisplayIsNoName) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 99);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Messages("NOUNITDISPLAYID|99|"), 1u);
  ASSERT_NE(unit->m_displayInfo, nullptr);
  EXPECT_EQ(unit->m_displayInfo->m_ID, 1) << "the first display record";
  // The fallback record keeps m_displayInfo usable, but it does not lend its model name: the name
  // is still that of an unknown display.
  EXPECT_STREQ(unit->GetModelFileName(), "NoName");
  EXPECT_GE(Messages("NOCREATUREDISPLAYIDFOUND|99"), 1u);

  CGUnit_C* zero = CreateUnit(UNIT_B, 0);
  EXPECT_EQ(Messages("Error, unit 500 has displayID 0!"), 1u);
  EXPECT_NE(zero->m_displayInfo, nullptr);

  // Here the display record exists and only the model record 77 that it points to is missing, so
  // the fallback happens one level further down. The name stays NoName in this case too.
  CGUnit_C* noModel = CreateUnit(UNIT_B + 1, 8);   // its model record is missing
  ASSERT_NE(noModel->m_modelData, nullptr);
  EXPECT_EQ(noModel->m_modelData->m_ID, 1) << "the first model record, with a warning";
  EXPECT_EQ(Messages("UNITMISSINGRECORD|CreatureModelData|77"), 1u);
  EXPECT_STREQ(noModel->GetModelFileName(), "NoName");
  EXPECT_GE(Messages("INVALIDDISPLAYMODELRECORD|77|8"), 1u);
}

TEST_F(Unit_CDisplayTest, SkinsGoToTexturesElevenToThirteenUnlessTheModelKeepsItsOwn) {
  // Each skin file gets one solid colour of its own, with a lowest byte of 40, 80 and 120 in turn,
  // so no two files hold the same picture.
  int shade = 1;
  for (const char* skin : {"SkinA", "SkinB", "SkinC"}) {
    uint32_t colour = 0xFF000000u | (uint32_t)(shade++ * 40);
    ASSERT_TRUE(tex_test::WriteFile(m_dir.File(std::string("Creature/Biped/") + skin + ".tga"),
                                    tex_test::Tga(tex_test::TgaTrueColor(4, 4, 32, [colour](uint32_t) { return colour; }))));
  }
  // The skin files were written just now, so the base directory is scanned again before any unit
  // asks for them.
  YFileRescanBaseDir();
  // This unit is the baseline: with no skin names its slots show what the model itself supplies,
  // and the other three units are compared with it slot by slot.
  CGUnit_C* none    = CreateUnit(UNIT_A, 3);       // no skin names
  CGUnit_C* skinned = CreateUnit(UNIT_B, 1);
  CGUnit_C* own     = CreateUnit(UNIT_B + 1, 6);   // model flag 0x4
  CGUnit_C* partly  = CreateUnit(UNIT_B + 2, 7);   // the second name is empty
  // The slots are read only after all model files are loaded, since the comparison needs the
  // finished textures.
  ASSERT_TRUE(ModelFilesLoadAll());
  auto base = ModelSlotTextures(none->m_model);
  auto a = ModelSlotTextures(skinned->m_model), b = ModelSlotTextures(own->m_model), c = ModelSlotTextures(partly->m_model);
  for (uint32_t id : {11u, 12u, 13u}) {
    EXPECT_NE(a[id], base[id]) << id;
    EXPECT_EQ(b[id], base[id]) << id;
  }
  EXPECT_NE(c[11], base[11]);
  // An empty name skips only its own slot. The third name still goes to slot 13 and does not move
  // up to 12.
  EXPECT_EQ(c[12], base[12]) << "left as it was";
  EXPECT_NE(c[13], base[13]);
  EXPECT_EQ(Messages("newTexture|"), 0u);
}

TEST_F(Unit_CDisplayTest, TheLoadedModelTellsWhatItCanPlay) {
  CGUnit_C* biped = CreateUnit(UNIT_A, 1);
  // What a model can play is known only from its loaded file, so the flags are checked after Load.
  // The mix of set and clear flags shows that each animation is looked up separately, for instance
  // swimming right but not left.
  Load(biped);
  EXPECT_TRUE(biped->m_displayFlags & UNITDISP_READY);
  EXPECT_FALSE(biped->m_animFlags & UNITANIM_HAS_WALKBACK);
  EXPECT_FALSE(biped->m_animFlags & UNITANIM_HAS_SWIMLEFT);
  EXPECT_FALSE(biped->m_animFlags & UNITANIM_HAS_DROWN);
  EXPECT_TRUE(biped->m_animFlags & UNITANIM_HAS_SWIMRIGHT);
  EXPECT_TRUE(biped->m_animFlags & UNITANIM_HAS_STUN);
  EXPECT_TRUE(biped->m_displayFlags & UNITDISP_NO_ATTACH29);
  // Footprints from the model record: kind 2, width 9 / 36, length 18 / 36, effect scale 2.
  EXPECT_EQ(biped->m_footprintKind, 2);
  EXPECT_FLOAT_EQ(biped->m_footprintWidth, 0.25f);
  EXPECT_FLOAT_EQ(biped->m_footprintLength, 0.5f);
  EXPECT_FLOAT_EQ(biped->m_footEffectScale, 2.0f);
}

// While mounted, m_model is the mount and m_tempCharModel keeps the rider, so code that wants the
// body has to go through CharModel or GetModel. Dismounting reverses the swap.
TEST_F(Unit_CDisplayTest, MountingPutsTheRiderOnAttachPointZeroAndDismountingTakesItBack) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1, {{UNIT_FIELD_MOUNTDISPLAYID, 5}});
  ASSERT_TRUE(ModelFilesLoadAll());
  HMODEL rider = unit->m_model;
  // Both flags are needed for a rider on a mount. With UNIT_FLAG_MOUNT_SHOWN alone the mount
  // stands by itself.
  unit->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN;
  unit->RefreshMountDisplay();
  ASSERT_TRUE(unit->m_displayFlags & UNITDISP_MOUNTED);
  EXPECT_EQ(unit->m_tempCharModel, rider);
  EXPECT_NE(unit->m_model, rider);
  EXPECT_EQ(ModelFileName(unit->m_model), "Creature\\Mount\\Mount.mdx");
  EXPECT_EQ(unit->CharModel(), rider);
  // The mount's file is loaded on its own after the refresh, so a second load is needed before its
  // children can be examined.
  ASSERT_TRUE(ModelFilesLoadAll());
  auto children = ModelChildrenAt(unit->m_model, ATTACH_MOUNTMAIN);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0].child, rider);
  EXPECT_FLOAT_EQ(children[0].scale, 1.0f) << "object scale / model scale";
  int    special = 0;
  // GetModel answers with the rider, not with m_model, and sets special to 1 in this state. The
  // handle it returns belongs to the caller, which has to close it.
  HMODEL model   = unit->GetModel(&special);
  EXPECT_EQ(model, rider);
  EXPECT_EQ(special, 1);
  HandleClose(model);
  EXPECT_EQ(unit->m_mountSoundData->m_ID, 2);
  // Rider and mount keep separate animation states: the unit's base state seats the rider while
  // m_mountState moves the mount.
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_MOUNTED) << "the rider sits";
  EXPECT_EQ(unit->m_mountState, ANIM_STATE_IDLE) << "the mount stands";

  s_journal.clear();
  unit->m_unit->words[UF_FLAGS] = 0;
  unit->RefreshMountDisplay();
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_MOUNTED);
  EXPECT_EQ(unit->m_model, rider);
  EXPECT_EQ(unit->m_tempCharModel, nullptr);
  // The mount is not dropped at once but moves to this field, where a quick remount can pick it up
  // again.
  EXPECT_NE(unit->m_fadingPureMountModel, nullptr) << "the mount fades out";
  EXPECT_EQ(unit->m_mountSoundData, nullptr);
  EXPECT_EQ(unit->m_mountState, ANIM_STATE_NONE);

  // Mounting again takes the fading mount back.
  HMODEL fading = unit->m_fadingPureMountModel;
  unit->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN;
  // Getting the same handle back shows that no second mount model was made, and the fading field
  // has to be cleared so that one model is not held in both roles.
  unit->RefreshMountDisplay();
  EXPECT_EQ(unit->m_model, fading);
  EXPECT_EQ(unit->m_fadingPureMountModel, nullptr);
}

TEST_F(Unit_CDisplayTest, ADisplayChangeWhileMountedSeatsTheNewBodyOnTheSameMount) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1, {{UNIT_FIELD_MOUNTDISPLAYID, 5}});
  ASSERT_TRUE(ModelFilesLoadAll());
  unit->m_modelScale            = 2.0f;   // mounting seats the rider at 1 / 2
  unit->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN;
  unit->RefreshMountDisplay();
  ASSERT_TRUE(unit->m_displayFlags & UNITDISP_MOUNTED);
  // Kept for comparison: the body changes below, but the mount under it must stay the very same
  // model.
  HMODEL mount = unit->m_model;

  unit->m_unit->words[UF_DISPLAYID] = 4;   // the stand-only model
  // With the unit mounted, the new body has to replace m_tempCharModel and take the seat. Putting
  // it into m_model would overwrite the mount.
  unit->RefreshDisplay();
  ASSERT_TRUE(ModelFilesLoadAll());
  EXPECT_TRUE(unit->m_displayFlags & UNITDISP_MOUNTED);
  EXPECT_EQ(unit->m_model, mount);
  EXPECT_EQ(unit->m_fadingPureMountModel, nullptr);
  EXPECT_FLOAT_EQ(unit->m_scale, 2.0f);
  ASSERT_NE(unit->m_tempCharModel, nullptr);
  EXPECT_EQ(ModelFileName(unit->m_tempCharModel), "Creature\\Stand\\Stand.mdx");
  auto children = ModelChildrenAt(mount, ATTACH_MOUNTMAIN);
  // Two children here would mean that the old body was still seated together with the new one.
  ASSERT_EQ(children.size(), 1u) << "the old rider is off";
  EXPECT_EQ(children[0].child, unit->m_tempCharModel);
  // The old body sat at 1 / 2 = 0.5. A scale of 1 shows that the seat is worked out again for the
  // new model and not taken over from the old one.
  EXPECT_FLOAT_EQ(children[0].scale, 1.0f);

  // Getting off afterwards hands the new body back as the object's model.
  unit->m_unit->words[UF_FLAGS] = 0;
  unit->RefreshMountDisplay();
  EXPECT_EQ(ModelFileName(unit->m_model), "Creature\\Stand\\Stand.mdx");
  EXPECT_FLOAT_EQ(unit->m_scale, 1.0f);
}

TEST_F(Unit_CDisplayTest, TheMountShownAloneStandsWithoutItsRider) {
  // Mount shown without mounted: from creation on, the mount is the fading mount model, riderless.
  CGUnit_C* unit = CreateUnit(UNIT_A, 1, {{UNIT_FIELD_MOUNTDISPLAYID, 5}, {UNIT_FIELD_FLAGS, UNIT_FLAG_MOUNT_SHOWN}});
  ASSERT_TRUE(ModelFilesLoadAll());
  HMODEL rider = unit->m_model, pure = unit->m_fadingPureMountModel;
  ASSERT_NE(pure, nullptr);
  EXPECT_EQ(ModelFileName(pure), "Creature\\Mount\\Mount.mdx");
  // The field is the same one a mount fades out in after dismounting, but a mount shown alone must
  // stay fully opaque.
  EXPECT_EQ(ModelGetAlpha(pure), 255);
  EXPECT_TRUE(ModelChildrenAt(pure, ATTACH_MOUNTMAIN).empty());
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_MOUNTED);
  EXPECT_EQ(unit->m_tempCharModel, nullptr);
  EXPECT_EQ(ModelFileName(rider), "Creature\\Biped\\Biped.mdx") << "the unit's own model stays the object's";
  // A repeated refresh with unchanged flags must keep the model it has, as the same handle shows.
  unit->RefreshMountDisplay();
  EXPECT_EQ(unit->m_fadingPureMountModel, pure) << "shown once";

  // Mounting takes that mount, with its sound record; the mount alone again puts the rider off it.
  unit->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN;
  unit->RefreshMountDisplay();
  ASSERT_TRUE(unit->m_displayFlags & UNITDISP_MOUNTED);
  // The mount already standing there becomes the ridden one, so the handle moves from the fading
  // field to m_model.
  EXPECT_EQ(unit->m_model, pure);
  ASSERT_NE(unit->m_mountSoundData, nullptr);
  EXPECT_EQ(unit->m_mountSoundData->m_ID, 2);
  // Only the mounted flag goes. The same mount moves back to the fading field at full alpha, and
  // the rider becomes the object's model again.
  unit->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNT_SHOWN;
  unit->RefreshMountDisplay();
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_MOUNTED);
  EXPECT_EQ(unit->m_model, rider);
  EXPECT_EQ(unit->m_fadingPureMountModel, pure);
  EXPECT_EQ(ModelGetAlpha(pure), 255);
  ASSERT_TRUE(ModelFilesLoadAll());
  EXPECT_TRUE(ModelChildrenAt(pure, ATTACH_MOUNTMAIN).empty());

  // An unknown mount display: one report, no mount.
  ReportCapture reports;
  // The flag is set from the start, so creation already tries to show the mount and the refresh
  // below tries again. The capture was opened before both, and one report must cover them.
  CGUnit_C* unknown = CreateUnit(UNIT_B, 1, {{UNIT_FIELD_MOUNTDISPLAYID, 99}, {UNIT_FIELD_FLAGS, UNIT_FLAG_MOUNT_SHOWN}});
  unknown->RefreshMountDisplay();
  EXPECT_EQ(unknown->m_fadingPureMountModel, nullptr);
  EXPECT_EQ(reports.Reports().size(), 1u);
}

TEST_F(Unit_CDisplayTest, BadMountsAreReportedOnceAndTheRiderStaysOnFoot) {
  ReportCapture reports;
  CGUnit_C* unknown = CreateUnit(UNIT_A, 1, {{UNIT_FIELD_MOUNTDISPLAYID, 99}});
  ASSERT_TRUE(ModelFilesLoadAll());
  unknown->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN;
  unknown->RefreshMountDisplay();
  // Repeated on purpose: the mount fails again, but the number of reports must stay at one.
  unknown->RefreshMountDisplay();
  EXPECT_FALSE(unknown->m_displayFlags & UNITDISP_MOUNTED);
  EXPECT_EQ(reports.Reports().size(), 1u);
  // Cleared so that the count for the next unit starts at zero.
  reports.Clear();

  CGUnit_C* pony = CreateUnit(UNIT_B, 1, {{UNIT_FIELD_MOUNTDISPLAYID, 9}});   // no attach point 0
  ASSERT_TRUE(ModelFilesLoadAll());
  pony->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN;
  pony->RefreshMountDisplay();   // the mount loads in the background: known once loaded
  ASSERT_TRUE(ModelFilesLoadAll());
  // The missing attach point can be noticed only once the mount's file is there, so this check
  // comes after the load. It is called twice to show that the report is not repeated.
  pony->UpdateModelReady();
  pony->UpdateModelReady();
  EXPECT_EQ(reports.Reports().size(), 1u);
  EXPECT_NE(reports.Reports()[0].text.find("MOUNTDISPLAYIDNOMOUNTATTACHMENT|9"), std::string::npos);
  // A loaded mount without the point is refused at once.
  pony->m_unit->words[UF_FLAGS] = 0;
  pony->RefreshMountDisplay();
  // The dismounted mount would be taken back by the next mounting. Closing it and clearing the
  // field forces a new model, made from a file that is loaded by now.
  HandleClose(pony->m_fadingPureMountModel);
  pony->m_fadingPureMountModel = nullptr;
  pony->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED | UNIT_FLAG_MOUNT_SHOWN;
  pony->RefreshMountDisplay();
  EXPECT_FALSE(pony->m_displayFlags & UNITDISP_MOUNTED);
}

TEST_F(Unit_CDisplayTest, AnimationEventsByTheirTag) {
  spelltest::RecordSpellVisualKits();
  FootprintTraceScope trace;
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  struct { const char* name; const char* journal; } const rows[] = {
    {"$CST", "SpellVisualsPlayCameraShakes(5)"}, {"$BWR", "SpellVisualsPlayCameraShakes(5)"},
    {"$FL1", "UnitFootprintLay(2, 0.25, 0.5, 0"}, {"$WR3", "UnitFootprintLay(2, 0.25, 0.5, 1"},
  };
  // The footprint sizes in the rows are those of the model record, 9 / 36 = 0.25 and 18 / 36 =
  // 0.5. Their texts end after the fourth value, which is 0 for $FL1 and 1 for $WR3, so whatever
  // follows it is left open.
  for (const auto& r : rows) {
    s_journal.clear();
    // Set again for every row, so that no row depends on what an earlier event left behind.
    unit->m_pendingKitShakes = 5;   // a release event starts the cast's pending shakes
    unit->OnModelAnimEvent(r.name, NQuillan::C3Vector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(JournalCount(r.journal), 1u) << r.name;
  }
  // A hit event lands the round that waits for the swing.
  UNITCOMBATROUND waiting = {HITINFO_NO_SWING, UNIT_A, 0, 0, 0, 0, 0};
  // The round is kept in m_currentDamageInfo until a hit event arrives, which is what the two
  // checks around the event show.
  unit->OnHitResult(&waiting);
  ASSERT_NE(unit->m_currentDamageInfo, nullptr);
  // The extra character at the end shows that a longer name is still recognised by its leading
  // tag.
  unit->OnModelAnimEvent("$AH2x", NQuillan::C3Vector(0.0f));
  EXPECT_EQ(unit->m_currentDamageInfo, nullptr) << "$AH2x";
  unit->OnModelAnimEvent("$SHL", NQuillan::C3Vector(0.0f));
  EXPECT_TRUE(unit->m_animFlags & 0x10000) << "$SHL settles the sheathing";
  s_journal.clear();
  unit->OnModelAnimEvent("$FL1", NQuillan::C3Vector(0.0f));
  EXPECT_EQ(JournalCount("UnitFootstepEffects(0, 2)"), 1u) << "object scale 1 x the model's effect scale 2";
  for (const char* obsolete : {"$XYZ", "$FL4", "$FD0", "$", ""}) {
    // Cleared for each name because one searched text can be the beginning of another: a lone $
    // would otherwise also match the message left by $XYZ. The list includes near misses such as
    // $FL4 and names too short to hold a tag.
    s_messages.clear();
    unit->OnModelAnimEvent(obsolete, NQuillan::C3Vector(0.0f));
    EXPECT_EQ(Messages(std::string("OBSOLETEANIMEVENT|") + obsolete), 1u) << obsolete;
  }
}

// A character-like creature: one race with a skin section, extra display record 1 (that race,
// no baked texture) and two items whose chest pieces fall on the same piece of its texture.
class Unit_CCharacterTest : public Unit_CDisplayTest {
protected:
  // The tables and texture files come first and the two initialisers last, so that customization
  // and component code start with their data in place.
  void SetUp() override {
    Unit_CDisplayTest::SetUp();
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    caps.m_word2          = 1;
    m_device->SetCaps(caps);
    ClientTablesInstall(ClientDBSharedTables());
    DbcWriter races = Writer("ChrRaces.dbc");
    races.AddRow().Int("ID", 1).String("ClientPrefix", "Hu");
    PutTable("ChrRaces.dbc", &g_chrRacesDB, races);
    DbcWriter sections = Writer("CharTextureVariationsV2.dbc");
    sections.AddRow().Int("ID", 1).Int("RaceID", 1).String("TextureName", "Character\\Human\\Skin00.pxp");
    PutTable("CharTextureVariationsV2.dbc", &g_charTextureVariationsV2DB, sections);
    DbcWriter extras = Writer("CreatureDisplayInfoExtra.dbc");
    extras.AddRow().Int("ID", 1).Int("RaceID", 1);
    PutTable("CreatureDisplayInfoExtra.dbc", &g_creatureDisplayInfoExtraDB, extras);
    DbcWriter items = Writer("ItemDisplayInfo.dbc");
    items.AddRow().Int("ID", 1).String("Texture", 3, "ChestA");
    items.AddRow().Int("ID", 2).String("Texture", 3, "ChestB");
    PutTable("ItemDisplayInfo.dbc", &g_itemDisplayInfoDB, items);
    // An item stores only a short name. ChestA in texture 3 becomes ChestA_U.pxp in the upper
    // torso folder, and the files are created under those full names.
    for (const char* chest : {"ChestA", "ChestB"})
      PutFile(std::string("Item\\TextureComponents\\TorsoUpperTexture\\") + chest + "_U.pxp");
    PutFile("Character\\Human\\Skin00.pxp");
    CharCustomizationInitialize();
    ComponentCoreInitialize();
  }
  // The component core and the customization data are shut down in the reverse of their start
  // order, before the base fixture goes. The installed tables are removed last so that no later
  // test finds them.
  void TearDown() override {
    ComponentCoreDestroy();
    CharCustomizationDestroy();
    UnitTest::TearDown();
    TextureGxCacheFlush();   // the composed texture's device texture, kept for reuse
    ClientTablesInstall(nullptr);
  }
  // Writes a 64 by 64 picture in one opaque grey under the given name, which may use backslashes.
  // The directory is scanned again at the end so that the new file can be found.
  void PutFile(std::string name) {
    std::vector<uint8_t> bytes =
        tex_test::Pxp(tex_test::PxpArgb8888(64, 64, false, [](uint32_t, uint32_t, uint32_t) { return 0xFF808080u; }));
    for (char& c : name)
      c = c == '\\' ? '/' : c;
    // Parent directories are made from left to right, since mkdir creates one level at a time:
    // Character first, then Character/Human. The result is not looked at, because a directory left
    // by an earlier file is fine.
    for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
      mkdir(m_dir.File(name.substr(0, at)).c_str(), 0755);
    FILE* out = fopen(m_dir.File(name).c_str(), "wb");
    ASSERT_NE(out, nullptr) << name;
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    YFileRescanBaseDir();
  }
};

TEST_F(Unit_CCharacterTest, AFailingTextureComponentIsReportedOnceAndTheUnitGoesOn) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 11);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(unit->m_texComponent, nullptr) << "the creature composes its texture from the extra record";
  EXPECT_NE(unit->m_geosetHandle, nullptr);
  ReportCapture reports;
  // Checked before anything goes wrong, so that the report counted later can only come from the
  // fault made below.
  EXPECT_EQ(unit->ValidateTextureComponent(), 1);
  EXPECT_TRUE(reports.Reports().empty()) << "nothing failed yet";
  // A second piece refused where the first lies is the component's error.
  CStatus status;
  TexComponentAddItem(&status, 0, unit->m_texComponent, g_itemDisplayInfoDB.GetRecord(1), 5, 1);
  // The first item has to be accepted, or the error below could not be put down to the second item
  // meeting it on the same piece.
  ASSERT_EQ(status.GetMaxSeverity(), 0);
  TexComponentAddItem(&status, 0, unit->m_texComponent, g_itemDisplayInfoDB.GetRecord(2), 5, 1);
  ASSERT_GE(status.GetMaxSeverity(), SYSMSG_ERROR);
  unit->ReportTextureComponentFault(status);
  // The same fault is passed in twice on purpose, to show that a unit reports only the first.
  unit->ReportTextureComponentFault(status);
  ASSERT_EQ(reports.Reports().size(), 1u) << "once per unit";
  const std::string& text = reports.Reports()[0].text;
  EXPECT_EQ(text.rfind("creatureID 500 (", 0), 0u) << text;
  EXPECT_NE(text.find("): sec"), std::string::npos) << text;
  // The report has to name the refused item, ChestB, and not the one that was already in place.
  EXPECT_NE(text.find("ChestB"), std::string::npos) << text;
  // The unit keeps its model and goes on.
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 50}});
  EXPECT_EQ(unit->GetHealth(), 50);
  EXPECT_NE(unit->m_model, nullptr);
  // Validation still gives 1 after the fault, the same as before it, so a failed piece does not
  // make the unit count as unusable.
  EXPECT_EQ(unit->ValidateTextureComponent(), 1);
}

}  // namespace
