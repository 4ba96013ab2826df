/*
 * Builds the character shown on the creation screen and turns the scripts' choices of race, class,
 * sex and look into a live model and, at the end, a creation request. Initialize fills the race
 * list from the client tables; selecting a race with reset picks its first class, draws random
 * looks and builds the current sex. Later changes edit the look kept for that sex, redo the
 * affected textures, items or geosets, then composite once. The shared static state ties this
 * together, so the race must be set before the class list is built, and the model must exist
 * before textures go on. Scripts load the background scene themselves, and the finished model
 * hangs on its link point.
 */
#include "Glue/CharCreateInfo.h"

#include "Glue/CGlueMgr.h"
#include "Glue/CharSelectInfo.h"
#include "Glue/GlueScriptInt.h"

#include "Base/Status.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/CharGeoset.h"
#include "Common/ComponentCore/TexComponent.h"
#include "Component/ComponentItemModels.h"
#include "DB/DBClient/ClientDB.h"
#include "Frame/CSimpleModel.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript_Object.h"
#include "Quillan/CRandom.h"
#include "QorServices/ClientConnection.h"
#include "Services/SysMessage.h"
#include "Model/Model.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "YErr.h"
#include "YStr.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t LINK_CHARACTER = 0;
constexpr uint32_t ANIM_FLAG_LOOP = 4;
constexpr double   DEGREES        = 57.29578;
constexpr double   RADIANS        = 0.017453292;

// The three handles of one built sex. All are owned here and closed by ReleaseSex; a null model
// means the sex has not been built, while geosets and component may be null beside a valid model,
// so users test each one separately.
struct SEXMODEL {
  HMODEL        model;
  HCHARGEOSET   geosets;
  HTEXCOMPONENT component;
};

// Race and class ids in the order the scripts see them. s_race and s_class are positions in these
// lists, not ids, and -1 means no selection. For example, s_race 2 names the race whose id is
// s_races[2].
std::vector<uint32_t> s_races;
std::vector<uint32_t> s_classes;
int32_t               s_race  = -1;
int32_t               s_class = -1;
uint32_t              s_sex;
// Radians; the script functions convert to and from degrees.
float                 s_facing;
// Borrowed from the frame registry, so it is never closed here, unlike s_background, whose handle
// is owned.
CSimpleFrame*         s_customizeFrame;
HMODEL                s_background;
SEXMODEL              s_models[MAX_PLAYER_SEXES];
// One look per sex, so switching sex and back brings the earlier look back. classId holds a class
// id, not an index into s_classes.
CHARCUSTOMIZE         s_custom[MAX_PLAYER_SEXES];

// Equipment slots an inventory type occupies (slot 0 head .. 18 tabard, 19-22 bags).
constexpr uint32_t s_inventorySlots[27] = {
  0,       1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,  1u << 7,
  1u << 8, 1u << 9,  3u << 10, 3u << 12, 3u << 15, 1u << 16, 1u << 17, 1u << 14, 1u << 15,
  15u << 19, 1u << 18, 1u << 4, 1u << 15, 1u << 16, 1u << 16, 0,     1u << 17, 1u << 17,
};
constexpr uint32_t TEXTURED_SLOTS = 0x403F8;   // shirt to hands, and the tabard

// Scales a 32-bit draw to 0..n-1 by taking the high half of the product, without a division. With
// n = 5 a draw of 0x80000000 gives 2. An n of zero gives 0, so an empty option list yields index
// 0.
uint32_t RandomBelow(uint32_t n) {
  return n ? (uint32_t)(((uint64_t)n * NQuillan::g_random.Next()) >> 32) : 0;
}

// Null while no race is selected or when the table lacks the id, so callers must test it.
const ChrRacesRec* RaceRec() {
  return s_race >= 0 && (size_t)s_race < s_races.size() ? g_chrRacesDB.GetRecord((int32_t)s_races[(size_t)s_race])
                                                         : nullptr;
}
uint32_t RaceId() { return s_race >= 0 && (size_t)s_race < s_races.size() ? s_races[(size_t)s_race] : 0; }

// Clearing the struct matters as much as closing the handles: BuildSex loads a model only when the
// handle is null, so a stale one would keep the former race's model in use.
void ReleaseSex(uint32_t sex) {
  SEXMODEL& m = s_models[sex];
  if (m.geosets)
    HandleClose(m.geosets);
  if (m.component)
    HandleClose(m.component);
  if (m.model)
    HandleClose(m.model);
  m = SEXMODEL{};
}

// Takes the player count and drops the npc one, so the creation screen never offers looks reserved
// for npcs.
uint32_t SkinCount(uint32_t race, uint32_t sex) {
  uint32_t player = 0, npc = 0;
  CharCustomizationGetNumSkinColors(race, sex, &player, &npc);
  return player;
}

uint32_t FaceCount(uint32_t race, uint32_t sex) {
  uint32_t player = 0, npc = 0;
  CharCustomizationGetNumFaces(race, sex, &player, &npc);
  return player;
}

uint32_t OutfitCount(uint32_t race, uint32_t classId, uint32_t sex) {
  uint32_t n = 0;
  for (int32_t i = 0; i < g_charStartOutfitDB.GetNumRecords(); ++i) {
    const CharStartOutfitRec* r = g_charStartOutfitDB.GetRecordByIndex(i);
    n += r->m_RaceID == race && r->m_ClassID == classId && r->m_SexID == sex;
  }
  return n;
}

// Matches the outfit id itself, while Cycle and the selection functions keep the value in
// 0..OutfitCount-1. The two agree as long as the ids of a race, class and sex run from 0 without
// gaps; otherwise the result is null and no items are equipped.
const CharStartOutfitRec* Outfit(uint32_t race, uint32_t classId, uint32_t sex, uint32_t outfit) {
  for (int32_t i = 0; i < g_charStartOutfitDB.GetNumRecords(); ++i) {
    const CharStartOutfitRec* r = g_charStartOutfitDB.GetRecordByIndex(i);
    if (r->m_RaceID == race && r->m_ClassID == classId && r->m_SexID == sex && r->m_OutfitID == outfit)
      return r;
  }
  return nullptr;
}

// Depends on s_race, so it must run after each change of race. The class positions change with it,
// and a race without table rows leaves the list empty.
void BuildClassList() {
  s_classes.clear();
  if (s_race < 0 || (size_t)s_race >= s_races.size())
    return;
  uint8_t race = (uint8_t)s_races[(size_t)s_race];
  for (int32_t i = 0; i < g_charBaseInfoDB.GetNumRecords(); ++i) {
    const CharBaseInfoRec* r = g_charBaseInfoDB.GetRecordByIndex(i);
    if (r->m_RaceID == race)
      s_classes.push_back(r->m_ClassID);
  }
}

// ---- building a sex ------------------------------------------------------------------------------
void Composite(uint32_t sex) {
  SEXMODEL& m = s_models[sex];
  if (m.component) {
    CStatus status;
    TexComponentUpdate(&status, m.component, 1);
    if (!status.IsEmpty()) {
      char text[200];
      status.GetText(text, sizeof text, 0);
      SysMessagePrintf(SYSMSG_ERROR, SYSMSG_GENERAL, "Race %d Sex %d: %s", (int)RaceId(), (int)sex, text);
    }
  }
  if (m.geosets)
    CharGeosetApply(m.geosets);
}

// Strips the model first, then puts on the items of the chosen outfit, so calling it again does
// not pile up items. With no matching outfit the character stays stripped. Pass defer when more
// texture layers follow, as RebuildComponent does, so that the caller composites once at the end.
void EquipOutfit(uint32_t sex, bool defer) {
  SEXMODEL& m = s_models[sex];
  if (!m.model)
    return;
  uint32_t race = RaceId();
  ModelDetachAll(m.model);
  if (m.geosets)
    CharCustomizationResetItemGeosets(m.geosets);
  if (m.component) {
    static const uint32_t sections[8] = {0, 1, 2, 5, 6, 7, 8, 9};
    static const uint32_t layers[8]   = {1, 1, 1, 1, 1, 1, 1, 1};
    TexComponentClearLayers(m.component, sections, layers, 8);
    TexComponentReleaseHolds(m.component);
  }
  const CharStartOutfitRec* outfit = Outfit(race, s_custom[sex].classId, sex, s_custom[sex].outfit);
  for (uint32_t i = 0; outfit && i < 12; ++i) {
    // Empty entries are -1, and the listed types are not shown on this screen. The upper limit of
    // 27 also keeps the type inside s_inventorySlots, which is indexed below.
    int32_t type = outfit->m_InventoryType[i];
    if (outfit->m_ItemID[i] == -1 || outfit->m_DisplayItemID[i] == -1 || type == -1 || type == 0 || type == 15 ||
        type == 25 || type == 26 || type >= 27)
      continue;
    const ItemDisplayInfoRec* item = g_itemDisplayInfoDB.GetRecord(outfit->m_DisplayItemID[i]);
    if (!item) {
      SysMessagePrintf(SYSMSG_WARNING, 16, "ITEMDISPLAYNOTFOUND|%d", (int)outfit->m_DisplayItemID[i]);
      continue;
    }
    ComponentSetItemModels(sex, race, 0, m.model, item, (uint32_t)type, 0, nullptr, nullptr, nullptr, nullptr);
    // Only types whose slots lie under TEXTURED_SLOTS paint onto the body texture. Type 5 occupies
    // slot 4, bit 0x10, and is painted; type 1 occupies slot 0, bit 0x1, and gets item models and
    // geosets alone.
    if (s_inventorySlots[type] & TEXTURED_SLOTS) {
      if (m.component)
        TexComponentAddItem(nullptr, sex, m.component, item, (uint32_t)type, 1);
      else
        SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "MODELHASNOCOMPONENTABLETEXTURES|%s|%d|%s|%d",
                         RaceRec() ? RaceRec()->m_Name.Get() : "", (int)race, sex ? "female" : "male", (int)sex);
    }
    // Type 13 may occupy slot 15 or 16 by the table above, but here it is gripped with 15 like
    // types 17 and 21.
    if (type == 13 || type == 17 || type == 21)
      CharSelectGripWeapon(m.model, 15, (uint32_t)type);
    else if (type == 14 || type == 22 || type == 23)
      CharSelectGripWeapon(m.model, 16, (uint32_t)type);
    if (m.geosets)
      CharCustomizationEquipItem(m.geosets, item, (uint32_t)type, m.component, race, 1);
  }
  if (m.geosets)
    CharCustomizationApplyGeosets(m.geosets, 1);
  if (!defer)
    Composite(sex);
}

// The face depends on the skin color, and both kinds of hair on the hair color, so a change of
// either color has to pass through here. Adds layers only; the caller composites.
void AddHeadTextures(uint32_t sex) {
  SEXMODEL&            m = s_models[sex];
  const CHARCUSTOMIZE& c = s_custom[sex];
  uint32_t             race = RaceId();
  if (!m.model || !m.component)
    return;
  CharCustomizationAddFace(m.model, m.component, race, sex, c.face, c.skinColor, 0);
  CharCustomizationAddFacialHair(m.model, m.component, race, sex, c.facialHair, c.hairColor);
  CharCustomizationAddHair(m.model, m.component, race, sex, c.hairStyle, c.hairColor);
}

// Starts the body texture afresh from the base for the current skin color and dresses it again.
// The model must already exist. The new component has no face or hair, so callers follow with
// AddHeadTextures and then Composite. Without a base texture the component stays null and the
// outfit still supplies models and geosets.
void RebuildComponent(uint32_t sex) {
  SEXMODEL& m = s_models[sex];
  if (m.component)
    HandleClose(m.component);
  m.component   = nullptr;
  HTEXTURE base = CharCustomizationSetBaseTextures(m.model, RaceId(), sex, s_custom[sex].skinColor, 0);
  if (base) {
    m.component = TexComponentCreate(base, RaceId(), sex, s_custom[sex].skinColor, 0, 0);
    // The base handle is needed just for creating the component; leaving it open would leak one
    // handle per rebuild.
    HandleClose(base);
  }
  EquipOutfit(sex, true);
}

void SetFacialGeosets(uint32_t sex) {
  SEXMODEL& m = s_models[sex];
  if (!m.geosets)
    return;
  // The variants start at 1, the values used if the lookup leaves them untouched.
  uint32_t facial[3] = {1, 1, 1};
  CharCustomizationGetFacialHair(RaceId(), sex, s_custom[sex].facialHair, facial);
  CharCustomizationSetGeosets(m.geosets, facial[0], facial[1], facial[2], CharGeosetSectionDefault(7));
}

// A missing model file for the race and sex refuses the sex instead of ending the program.
bool BuildSex(uint32_t sex) {
  SEXMODEL& m    = s_models[sex];
  uint32_t  race = RaceId();
  // The model is loaded once and kept until ReleaseSex, so a repeated call refreshes only geosets,
  // textures and items. That is why Randomize can reuse it and why a change of race has to release
  // it first.
  if (!m.model) {
    const CreatureModelDataRec* record = CGPlayer_C::GetRaceModelRecord(race, sex);
    if (!record || !record->m_ModelName || !*record->m_ModelName) {
      SysMessagePrintf(SYSMSG_ERROR, SYSMSG_GENERAL, "Error, model name for player race %d and sex %d not found!",
                       (int)race, (int)sex);
      return false;
    }
    m.model = CharSelectLoadModel(record->m_ModelName, CHARSELECT_MODEL_TYPE);
    if (!m.model)
      return false;
    m.geosets = CharGeosetCreate(m.model);
    ModelSetAnimation(m.model, 0, ANIM_FLAG_LOOP);
  }
  SetFacialGeosets(sex);
  RebuildComponent(sex);
  AddHeadTextures(sex);
  if (m.geosets)
    CharCustomizationSetHairGeoset(m.geosets, race, sex, s_custom[sex].hairStyle);
  return true;
}

// Each change keeps the idle animation's place.
uint32_t KeepTime(uint32_t sex)                   { return s_models[sex].model ? ModelGetAnimationTime(s_models[sex].model, 0) : 0; }
void     RestoreTime(uint32_t sex, uint32_t time) {
  if (s_models[sex].model)
    ModelSetAnimationTime(s_models[sex].model, time, 0);
}

void SetFacing() {
  // The scene's bone 0 turns the character; a scene without one is left as it stands.
  if (!s_background || !ModelHasBone(s_background, 0))
    return;
  // Facing 0 looks along +X and a quarter turn, about 1.5708, along +Y; Z stays 0, so the
  // character does not tilt.
  NQuillan::C3Vector direction((float)std::cos((double)s_facing), (float)std::sin((double)s_facing), 0.0f);
  ModelSetBoneLookAtDirection(s_background, 0, direction);
}

// Empties the link point before attaching, so the former sex or race does not stay in the scene
// even when the new model could not be built. The facing is applied again after a successful
// attach.
void AttachSelected() {
  if (!s_background || !ModelDetachLinkPoint(s_background, LINK_CHARACTER))
    return;
  if (s_models[s_sex].model && ModelAttach(s_background, LINK_CHARACTER, s_models[s_sex].model, 1.0f))
    SetFacing();
}

// Draws every visible feature but leaves classId and outfit alone, which the callers set. The race
// must already be selected, since the option counts depend on it.
void RandomizeSex(uint32_t sex) {
  uint32_t       race = RaceId();
  CHARCUSTOMIZE& c    = s_custom[sex];
  c.skinColor  = RandomBelow(SkinCount(race, sex));
  c.hairColor  = RandomBelow(CharCustomizationGetNumHairColors(race, sex));
  c.hairStyle  = RandomBelow(CharCustomizationGetNumHairStyles(race, sex));
  c.facialHair = RandomBelow(CharCustomizationGetNumFacialHairStyles(race, sex));
  c.face       = RandomBelow(FaceCount(race, sex));
}

// ---- script functions -----------------------------------------------------------------------------------
int SetCharCustomizeFrame(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SetCharCustomizeFrame(\"frameName\")");
  const char* name = lua_tostring(L, 1);
  // An empty or unknown name keeps the frame set before.
  if (CSimpleFrame* frame = *name ? SimpleFrameRegistry_GetFrame(name, 0) : nullptr)
    s_customizeFrame = frame;
  return 0;
}

int SetCharCustomizeBackground(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SetCharCustomizeBackground(\"filename\")");
  const char* name = lua_tostring(L, 1);
  // The frame has to be named first; without it the scene is not loaded and the old background
  // stays.
  if (!s_customizeFrame || !*name)
    return 0;
  if (s_background)
    HandleClose(s_background);
  CStatus status;
  s_background = ModelCreate(name, nullptr, &status);
  SysMessageAddStatus(&status, SYSMSG_GENERAL);
  // A frame of another type still leaves the scene in s_background, but does not display it. The
  // character is not attached here; that happens the next time AttachSelected runs, for instance
  // through UpdateCustomizationBackground.
  if (CSimpleModel* frame = dynamic_cast<CSimpleModel*>(s_customizeFrame))
    frame->SetModel(s_background);
  return 0;
}

int ResetCharCustomize(lua_State*) {
  CharCreateInfo::Reset();
  return 0;
}

int GetNameForRace(lua_State* L) {
  const ChrRacesRec* r = RaceRec();
  if (!r) {
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
  }
  lua_pushstring(L, r->m_Name.Get());
  lua_pushstring(L, r->m_ClientFileString ? r->m_ClientFileString : "");
  return 2;
}

// Returns the first named group whose mask bit is set in the race's faction template. The range
// test keeps the shift within 32 bits; a mask id of 2 tests bit value 4. Null for no race, no
// template or no match.
const FactionGroupRec* FactionOf(const ChrRacesRec* race) {
  const FactionTemplateRec* t = race ? g_factionTemplateDB.GetRecord(race->m_FactionID) : nullptr;
  for (int32_t i = 0; t && i < g_factionGroupDB.GetNumRecords(); ++i) {
    const FactionGroupRec* g = g_factionGroupDB.GetRecordByIndex(i);
    if (g->m_MaskID >= 0 && g->m_MaskID < 32 && (t->m_FactionGroup & (1 << g->m_MaskID)) && *g->m_Name.Get())
      return g;
  }
  return nullptr;
}

int GetFactionForRace(lua_State* L) {
  const FactionGroupRec* g = FactionOf(RaceRec());
  if (!g) {
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
  }
  lua_pushstring(L, g->m_Name.Get());
  lua_pushstring(L, g->m_InternalName ? g->m_InternalName : "");
  return 2;
}

// Pushes one string per race in s_races order, so a result's position is the index SetSelectedRace
// takes. A missing record pushes an empty string to keep the later positions right.
int GetAvailableRaces(lua_State* L) {
  for (uint32_t id : s_races) {
    const ChrRacesRec* r = g_chrRacesDB.GetRecord((int32_t)id);
    lua_pushstring(L, r ? r->m_Name.Get() : "");
  }
  return (int)s_races.size();
}

const char* ClassName(uint32_t id) {
  const ChrClassesRec* r = g_chrClassesDB.GetRecord((int32_t)id);
  return r ? r->m_Name.Get() : "";
}

int GetClassesForRace(lua_State* L) {
  for (uint32_t id : s_classes)
    lua_pushstring(L, ClassName(id));
  return (int)s_classes.size();
}

// Scripts count from 1, so the stored -1 comes out as 0, paired with nil for the name.
int GetSelectedRace(lua_State* L) {
  const ChrRacesRec* r = RaceRec();
  lua_pushnumber(L, s_race + 1);
  if (r)
    lua_pushstring(L, r->m_Name.Get());
  else
    lua_pushnil(L);
  return 2;
}

int GetSelectedSex(lua_State* L) {
  lua_pushnumber(L, s_sex + 1);
  return 1;
}

int GetSelectedClass(lua_State* L) {
  lua_pushnumber(L, s_class + 1);
  if (s_class >= 0 && (size_t)s_class < s_classes.size())
    lua_pushstring(L, ClassName(s_classes[(size_t)s_class]));
  else
    lua_pushnil(L);
  return 2;
}

int SetSelectedRace(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: SetSelectedRace(index)");
  int32_t i = GlueScriptIndex(L, 1);
  // Without reset only the race and its class list change; the models, looks and s_class stay
  // until UpdateCustomizationBackground runs the full selection. This lets a script read the new
  // race's name and load its background in between.
  if (i >= 0)
    CharCreateInfo::SelectRace((uint32_t)i, false);
  return 0;
}

int SetSelectedSex(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: SetSelectedSex(index)");
  int32_t i = GlueScriptIndex(L, 1);
  if (i >= 0)
    CharCreateInfo::SelectSex((uint32_t)i);
  return 0;
}

int SetSelectedClass(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: SetSelectedClass(index)");
  int32_t i = GlueScriptIndex(L, 1);
  if (i >= 0)
    CharCreateInfo::SelectClass((uint32_t)i);
  return 0;
}

// Selects the current race again with reset, which releases both models, returns to the first
// class, draws new looks and attaches the result to the present background.
int UpdateCustomizationBackground(lua_State*) {
  if (s_race >= 0)
    CharCreateInfo::SelectRace((uint32_t)s_race, true);
  return 0;
}

int HasCharCustomization(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: HasCharCustomization(index)");
  int32_t t = GlueScriptIndex(L, 1);
  // One option leaves nothing to choose, so the flag needs at least two.
  GlueScriptPushFlag(L, t >= 0 && CharCreateInfo::NumOptions((uint32_t)t) >= 2);
  return 1;
}

int CycleCharCustomization(lua_State* L) {
  if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
    FrameScript_Error("Usage: CycleCharCustomization(index, delta)");
  int32_t t = GlueScriptIndex(L, 1);
  if (t >= 0)
    CharCreateInfo::Cycle((uint32_t)t, GlueScriptNumber(L, 2));
  return 0;
}

int RandomizeCharCustomization(lua_State*) {
  CharCreateInfo::Randomize();
  return 0;
}

int GetCharacterFacing(lua_State* L) {
  lua_pushnumber(L, (double)(float)((double)s_facing * DEGREES));
  return 1;
}

int SetCharacterFacing(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: SetCharacterFacing(degrees)");
  double degrees = lua_tonumber(L, 1);
  // A NaN or infinite angle becomes 0, since it would otherwise pass through the cosine and sine
  // into the bone direction.
  s_facing       = std::isfinite(degrees) ? (float)(degrees * RADIANS) : 0.0f;
  SetFacing();
  return 0;
}

int CreateCharacter(lua_State* L) {
  // A missing or non-text argument is validated as an empty name.
  const char* name = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
  int32_t     code = CGlueMgr::Services().ValidateCharacterName(name);
  if (code != CHAR_NAME_SUCCESS) {
    // The range test guards the key table against unexpected codes. If the key has no text, the
    // dialog shows the key itself.
    const char* key  = code >= 0 && code < NUM_CLIENT_RESPONSES ? g_clientResponseKeys[code] : "CHAR_NAME_FAILURE";
    const char* text = FrameScript_GetText(key, -1, 0);
    GlueSignalTexts(GLUEEVENT_OPEN_STATUS_DIALOG, "OKAY", text ? text : key);
    return 0;
  }
  uint8_t request[CHARCREATE_REQUEST_BYTES];
  CharCreateInfo::BuildRequest(name, request);
  CGlueMgr::CreateCharacter(request);
  return 0;
}

const GLUESCRIPTFUNCTION s_functions[] = {
  {"SetCharCustomizeFrame", SetCharCustomizeFrame},
  {"SetCharCustomizeBackground", SetCharCustomizeBackground},
  {"ResetCharCustomize", ResetCharCustomize},
  {"GetNameForRace", GetNameForRace},
  {"GetFactionForRace", GetFactionForRace},
  {"GetAvailableRaces", GetAvailableRaces},
  {"GetClassesForRace", GetClassesForRace},
  {"GetSelectedRace", GetSelectedRace},
  {"GetSelectedSex", GetSelectedSex},
  {"GetSelectedClass", GetSelectedClass},
  {"SetSelectedRace", SetSelectedRace},
  {"SetSelectedSex", SetSelectedSex},
  {"SetSelectedClass", SetSelectedClass},
  {"UpdateCustomizationBackground", UpdateCustomizationBackground},
  {"HasCharCustomization", HasCharCustomization},
  {"CycleCharCustomization", CycleCharCustomization},
  {"RandomizeCharCustomization", RandomizeCharCustomization},
  {"GetCharacterFacing", GetCharacterFacing},
  {"SetCharacterFacing", SetCharacterFacing},
  {"CreateCharacter", CreateCharacter},
};
// Adding or removing a script function means changing this count too; registering and
// unregistering both take their length from the table.
static_assert(sizeof s_functions / sizeof s_functions[0] == 20);

}  // namespace

namespace CharCreateInfo {

// The client tables must be loaded before this runs. It resets the selection and looks but does
// not release models or the background, which is the work of Destroy.
void Initialize() {
  s_races.clear();
  s_classes.clear();
  s_race = s_class = -1;
  s_sex    = 0;
  s_facing = 0.0f;
  memset(s_custom, 0, sizeof s_custom);
  std::vector<const ChrRacesRec*> playable;
  for (int32_t i = 0; i < g_chrRacesDB.GetNumRecords(); ++i) {
    const ChrRacesRec* r = g_chrRacesDB.GetRecordByIndex(i);
    if (!(r->m_Flags & 1))
      playable.push_back(r);
  }
  // The outer loop runs over the groups so that races of one faction stand together, in table
  // order within it. Mask 1 tests bit value 2 and mask 2 tests bit value 4 of the race's faction
  // template.
  for (int32_t g = 0; g < g_factionGroupDB.GetNumRecords(); ++g) {
    int32_t mask = g_factionGroupDB.GetRecordByIndex(g)->m_MaskID;
    if (mask != 1 && mask != 2)
      continue;
    for (const ChrRacesRec* r : playable) {
      const FactionTemplateRec* t = g_factionTemplateDB.GetRecord(r->m_FactionID);
      if (t && (t->m_FactionGroup & (1 << mask)))
        s_races.push_back((uint32_t)r->m_ID);
    }
  }
  // A playable race outside both groups is a table fault; the list keeps the others.
  if (s_races.size() != playable.size())
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_GENERAL, "count == numRaces (%u of %u playable races in a faction group)",
                     (unsigned)s_races.size(), (unsigned)playable.size());
}

// Closes the owned handles and gives back the lists' memory. The looks, sex and facing keep their
// values until Initialize resets them.
void Destroy() {
  for (uint32_t s = 0; s < MAX_PLAYER_SEXES; ++s)
    ReleaseSex(s);
  if (s_background)
    HandleClose(s_background);
  s_background     = nullptr;
  s_customizeFrame = nullptr;
  s_races.clear();
  s_races.shrink_to_fit();
  s_classes.clear();
  s_classes.shrink_to_fit();
  s_race = s_class = -1;
}

void RegisterScriptFunctions()   { GlueScriptRegisterTable(s_functions, sizeof s_functions / sizeof s_functions[0]); }
void UnregisterScriptFunctions() { GlueScriptUnregisterTable(s_functions, sizeof s_functions / sizeof s_functions[0]); }

uint32_t             NumRaces()                { return (uint32_t)s_races.size(); }
uint32_t             Race(uint32_t index)      { return index < s_races.size() ? s_races[index] : 0; }
uint32_t             NumClasses()              { return (uint32_t)s_classes.size(); }
uint32_t             Class(uint32_t index)     { return index < s_classes.size() ? s_classes[index] : 0; }
int32_t              SelectedRace()            { return s_race; }
int32_t              SelectedClass()           { return s_class; }
uint32_t             SelectedSex()             { return s_sex; }
// An out-of-range sex falls back to entry 0 so that the reference is always valid.
const CHARCUSTOMIZE& Customize(uint32_t sex)   { return s_custom[sex < MAX_PLAYER_SEXES ? sex : 0]; }
// The handle stays owned here and goes stale once a race is selected with reset or Destroy runs.
// It is null for a sex not built yet.
HMODEL               Model(uint32_t sex)       { return sex < MAX_PLAYER_SEXES ? s_models[sex].model : nullptr; }
float                Facing()                  { return s_facing; }
HMODEL               Background()              { return s_background; }

// An index out of range changes nothing. With reset, both sexes get a random look and the first
// class, but only the current sex is built; the other waits for SelectSex. A race without classes
// ends with no models and s_class at -1.
void SelectRace(uint32_t index, bool reset) {
  if (index >= s_races.size())
    return;
  s_race = (int32_t)index;
  BuildClassList();
  if (!reset)
    return;
  for (uint32_t s = 0; s < MAX_PLAYER_SEXES; ++s)
    ReleaseSex(s);
  memset(s_custom, 0, sizeof s_custom);
  if (s_classes.empty()) {
    s_class = -1;
    return;
  }
  s_class = 0;
  for (uint32_t s = 0; s < MAX_PLAYER_SEXES; ++s) {
    s_custom[s].classId = s_classes[0];
    s_custom[s].outfit  = 0;
    RandomizeSex(s);
  }
  if (BuildSex(s_sex))
    Composite(s_sex);
  AttachSelected();
}

void SelectSex(uint32_t sex) {
  if (sex >= MAX_PLAYER_SEXES || sex == s_sex || s_race < 0)
    return;
  s_sex = sex;
  uint32_t n = OutfitCount(RaceId(), s_custom[sex].classId, sex);
  // The outfit number may come from a class with more outfits, as SelectClass adjusts only the sex
  // on display. Outfit 5 with 3 available becomes 2.
  s_custom[sex].outfit = n ? s_custom[sex].outfit % n : 0;
  // The former sex keeps its model, merely detached, so switching back needs no load. BuildSex
  // also dresses an already loaded model again, which picks up a class changed in the meantime.
  if (BuildSex(sex))
    Composite(sex);
  AttachSelected();
}

void SelectClass(uint32_t index) {
  if (index >= s_classes.size() || (int32_t)index == s_class)
    return;
  s_class = (int32_t)index;
  // Both sexes take the class so that it survives a switch of sex, though only the current one is
  // rebuilt now.
  for (CHARCUSTOMIZE& c : s_custom)
    c.classId = s_classes[index];
  uint32_t n = OutfitCount(RaceId(), s_custom[s_sex].classId, s_sex);
  s_custom[s_sex].outfit = n ? s_custom[s_sex].outfit % n : 0;
  if (!s_models[s_sex].model)
    return;
  uint32_t time = KeepTime(s_sex);
  RebuildComponent(s_sex);
  AddHeadTextures(s_sex);
  Composite(s_sex);
  RestoreTime(s_sex, time);
}

// Counts for the current sex and, for outfits, its current class. Zero without a race or for an
// unknown type.
uint32_t NumOptions(uint32_t type) {
  if (s_race < 0)
    return 0;
  uint32_t race = RaceId();
  switch (type) {
  case CUSTOM_SKIN_COLOR:  return SkinCount(race, s_sex);
  case CUSTOM_FACE:        return FaceCount(race, s_sex);
  case CUSTOM_HAIR_STYLE:  return CharCustomizationGetNumHairStyles(race, s_sex);
  case CUSTOM_HAIR_COLOR:  return CharCustomizationGetNumHairColors(race, s_sex);
  case CUSTOM_FACIAL_HAIR: return CharCustomizationGetNumFacialHairStyles(race, s_sex);
  case CUSTOM_OUTFIT:      return OutfitCount(race, s_custom[s_sex].classId, s_sex);
  default:                 return 0;
  }
}

// Moves one step whatever the size of delta, whose sign gives the direction, and wraps at both
// ends. Going back adds n - 1 instead of subtracting 1, which would underflow the unsigned value
// at 0: with n = 5, 0 becomes 4. The choice is stored even when no model exists yet.
void Cycle(uint32_t type, int32_t delta) {
  if (!delta || s_race < 0 || type >= NUM_CHAR_CUSTOMIZATIONS)
    return;
  uint32_t n = NumOptions(type);
  // A single outfit is let through, unlike a single look option, and then dresses the character
  // again in the same outfit.
  if (type == CUSTOM_OUTFIT ? n == 0 : n < 2)
    return;
  CHARCUSTOMIZE& c     = s_custom[s_sex];
  uint32_t*      value = type == CUSTOM_SKIN_COLOR ? &c.skinColor : type == CUSTOM_FACE ? &c.face
                       : type == CUSTOM_HAIR_STYLE ? &c.hairStyle : type == CUSTOM_HAIR_COLOR ? &c.hairColor
                       : type == CUSTOM_FACIAL_HAIR ? &c.facialHair : &c.outfit;
  *value = delta > 0 ? (*value + 1) % n : (*value + n - 1) % n;
  SEXMODEL& m = s_models[s_sex];
  if (!m.model)
    return;
  uint32_t time = KeepTime(s_sex);
  uint32_t race = RaceId();
  // Each case redoes only what depends on the value. Skin color changes the base texture and an
  // outfit needs the old item layers gone, so both rebuild the component and must restore the head
  // textures. Hair style and facial hair change geosets as well as textures.
  switch (type) {
  case CUSTOM_SKIN_COLOR:
  case CUSTOM_OUTFIT:
    RebuildComponent(s_sex);
    AddHeadTextures(s_sex);
    break;
  case CUSTOM_FACE:
    if (m.component)
      CharCustomizationAddFace(m.model, m.component, race, s_sex, c.face, c.skinColor, 0);
    break;
  case CUSTOM_HAIR_STYLE:
    if (m.component)
      CharCustomizationAddHair(m.model, m.component, race, s_sex, c.hairStyle, c.hairColor);
    if (m.geosets)
      CharCustomizationSetHairGeoset(m.geosets, race, s_sex, c.hairStyle);
    break;
  case CUSTOM_HAIR_COLOR:
    AddHeadTextures(s_sex);
    break;
  case CUSTOM_FACIAL_HAIR:
    if (m.component)
      CharCustomizationAddFacialHair(m.model, m.component, race, s_sex, c.facialHair, c.hairColor);
    SetFacialGeosets(s_sex);
    break;
  default:
    break;
  }
  Composite(s_sex);
  RestoreTime(s_sex, time);
}

void Randomize() {
  if (s_race < 0)
    return;
  // Returns to outfit 0 and keeps the class; only the current sex is redrawn.
  s_custom[s_sex].outfit = 0;
  RandomizeSex(s_sex);
  uint32_t time = KeepTime(s_sex);
  if (BuildSex(s_sex))
    Composite(s_sex);
  RestoreTime(s_sex, time);
}

void Reset() {
  // Needs a loaded background and at least one race. The link point is emptied here already,
  // before the new character is chosen.
  if (!s_background || !ModelDetachLinkPoint(s_background, LINK_CHARACTER) || s_races.empty())
    return;
  s_race = (int32_t)RandomBelow((uint32_t)s_races.size());
  // Built here to learn whether the drawn race has classes; if not, the return comes before
  // SelectRace would release the models.
  BuildClassList();
  if (s_classes.empty())
    return;
  s_class = 0;
  // The sex must be drawn before SelectRace, which builds whichever sex is current.
  s_sex   = RandomBelow(MAX_PLAYER_SEXES);
  SelectRace((uint32_t)s_race, true);
}

// Writes a fixed layout: the name field, then nine single bytes. The buffer must hold
// CHARCREATE_REQUEST_BYTES, and clearing it first leaves no stray stack bytes after a short name.
// Race and class go as ids, not list positions, and each value is cut to 8 bits. A null name is
// sent as an empty one.
void BuildRequest(const char* name, uint8_t* request) {
  memset(request, 0, CHARCREATE_REQUEST_BYTES);
  YStrCopy((char*)request, name ? name : "", CHARCREATE_NAME_CHARS);
  const CHARCUSTOMIZE& c = s_custom[s_sex];
  uint8_t*             v = request + CHARCREATE_NAME_CHARS;
  v[0] = (uint8_t)RaceId();
  v[1] = (uint8_t)c.classId;
  v[2] = (uint8_t)s_sex;
  v[3] = (uint8_t)c.skinColor;
  v[4] = (uint8_t)c.face;
  v[5] = (uint8_t)c.hairStyle;
  v[6] = (uint8_t)c.hairColor;
  v[7] = (uint8_t)c.facialHair;
  v[8] = (uint8_t)c.outfit;
}

}  // namespace CharCreateInfo
