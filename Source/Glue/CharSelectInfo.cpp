/*
 * Keeps the account's character records and shows the selected one as a dressed model hung on the
 * background scene. CharSelectUpdateList refills the list through AddCharacter, then
 * CharSelectSelect picks an index and Show loads, attaches and dresses that character and its pet.
 * Tabard values may come later than the model, so TabardArrived fills them in and reapplies them.
 * The list, selected index, select frame and background are file-level state shared by the script
 * functions and the exported calls. Models must be detached from the background before their
 * handles or the background's are closed.
 */
#include "Glue/CharSelectInfo.h"

#include "Glue/CGlueMgr.h"
#include "Glue/GlueScriptInt.h"

#include "Base/Status.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/CharGeoset.h"
#include "Component/ComponentItemModels.h"
#include "DB/DBClient/ClientDB.h"
#include "Frame/CSimpleModel.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript_Object.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "Services/SysMessage.h"
#include "Game/GuildTabard.h"
#include "Model/Model.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "YReg.h"
#include "YStr.h"

#include <cstring>
#include <vector>

namespace {

// Link points on the background scene: the character hangs on 0 and its pet on 1, and DetachScene
// empties both.
constexpr uint32_t LINK_CHARACTER   = 0;
constexpr uint32_t LINK_PET         = 1;
constexpr uint32_t MAX_RACES        = 32;
constexpr uint32_t MAX_INVENTORY    = 27;
constexpr uint32_t ANIM_FLAG_LOOP   = 4;
constexpr uint32_t ANIM_READY       = 15;

// Owns the model, pet and component handles inside its records. Copying a record copies the raw
// handles, so they must be closed through one copy only, as ReleaseHandles does on the stored
// records.
std::vector<CHARINFO> s_characters;
// It is -1 before the first selection and after CharSelectDestroy. It can also be 0 while the list
// is empty, so readers compare it with the list size before indexing.
int32_t               s_selected = -1;
CSimpleFrame*         s_selectFrame;
HMODEL                s_background;   // the select frame's scene

// Setting the fields to null after closing makes a second call on the same record harmless, which
// Show relies on when a character is selected again.
void ReleaseHandles(CHARINFO& c) {
  if (c.model)
    HandleClose(c.model);
  if (c.petModel)
    HandleClose(c.petModel);
  if (c.component)
    HandleClose(c.component);
  c.model     = nullptr;
  c.petModel  = nullptr;
  c.component = nullptr;
}

void DetachScene() {
  if (!s_background)
    return;
  ModelDetachLinkPoint(s_background, LINK_CHARACTER);
  ModelDetachLinkPoint(s_background, LINK_PET);
}

// ---- the guild tabard ------------------------------------------------------------------------------
void TabardArrived(uint32_t guildId, int success);

// The query returns the background last, while the record stores it first, hence v[0] as the final
// argument. When the values are not cached the record keeps what it had, which is -1 from
// AddCharacter, and TabardArrived is called once the guild record comes.
void RequestTabard(CHARINFO& c) {
  int32_t v[5];
  if (!GuildGetTabardInfo(c.data.guild, TabardArrived, &v[1], &v[2], &v[3], &v[4], &v[0]))
    return;
  memcpy(c.tabard, v, sizeof v);
}

// Needs both a component and known values. Show calls it after dressing and TabardArrived after an
// answer, so whichever happens last puts the tabard on. Testing the first value is enough because
// RequestTabard stores all five together.
void ApplyTabard(CHARINFO& c) {
  if (!c.component || c.tabard[0] < 0)
    return;
  ComponentSetTabard(c.component, c.tabard[0], c.tabard[1], c.tabard[2], c.tabard[3], c.tabard[4]);
  TexComponentUpdate(nullptr, c.component, 0);
}

void TabardArrived(uint32_t guildId, int success) {
  if (!guildId || !success)
    return;
  // Several characters may belong to the same guild, so the loop goes on after a match. The answer
  // carries no values; RequestTabard reads them from the cache, which now holds them.
  for (CHARINFO& c : s_characters) {
    if (c.data.guild != guildId)
      continue;
    RequestTabard(c);
    ApplyTabard(c);
  }
}

// Tabard data is asked for only if the tabard slot holds an item of the tabard type whose display
// record has flag bit 1 set. An unknown display id counts as no.
bool WantsTabard(const CHARACTER_INFO& data) {
  if (data.itemInventoryType[CHARSELECT_TABARD_SLOT] != CHARSELECT_TABARD_TYPE)
    return false;
  const ItemDisplayInfoRec* d = g_itemDisplayInfoDB.GetRecord((int32_t)data.itemDisplayId[CHARSELECT_TABARD_SLOT]);
  return d && (d->m_Flags & 1);
}

// ---- dressing ------------------------------------------------------------------------------------------
// Composite problems of one character are reported and leave the model undressed; they never end
// the program.
void Composite(HTEXCOMPONENT component, uint32_t race, uint32_t sex) {
  if (!component)
    return;
  CStatus status;
  TexComponentUpdate(&status, component, 1);
  if (status.IsEmpty())
    return;
  char text[200];
  status.GetText(text, sizeof text, 0);
  SysMessagePrintf(SYSMSG_ERROR, SYSMSG_GENERAL, "Race %d Sex %d: %s", (int)race, (int)sex, text);
}

// Expects a loaded model and a null component, which Show ensures by calling ReleaseHandles first.
// Skin, face, hair and facial hair come before the items, so that equipment is applied over the
// finished body. Without a base texture the component stays null, and only geosets and attached
// item models are set.
void Dress(CHARINFO& c) {
  const CHARACTER_INFO& d = c.data;
  uint32_t race = d.race, sex = d.sex;
  uint32_t skin = d.appearance[0], face = d.appearance[1], hairStyle = d.appearance[2];
  uint32_t hairColor = d.appearance[3], facialHair = d.appearance[4];
  HTEXTURE base = CharCustomizationSetBaseTextures(c.model, race, sex, skin, 0);
  c.component   = base ? TexComponentCreate(base, race, sex, skin, 0, 0) : nullptr;
  // The local texture handle is closed whether or not a component was made from it, so no path
  // keeps it.
  if (base)
    HandleClose(base);
  if (c.component) {
    CharCustomizationAddFace(c.model, c.component, race, sex, face, skin, 0);
    CharCustomizationAddFacialHair(c.model, c.component, race, sex, facialHair, hairColor);
  }
  uint32_t    facial[3] = {1, 1, 1};
  bool        hasFacial = CharCustomizationGetFacialHair(race, sex, facialHair, facial) != 0;
  HCHARGEOSET set       = CharGeosetCreate(c.model);
  if (!set)
    return;
  // The geoset set gathers choices from facial hair, hair and each item; nothing reaches the model
  // until CharGeosetApply after the loop.
  CharCustomizationSetGeosets(set, facial[0], facial[1], facial[2], 2);
  CharCustomizationSetHairGeoset(set, race, sex, hairStyle);
  if (c.component)
    CharCustomizationAddHair(c.model, c.component, race, sex, hairStyle, hairColor);
  for (uint32_t slot = 0; slot < CHARACTER_ITEM_SLOTS; ++slot) {
    // Slot 17 is not shown here, and a display id of 0 means an empty slot.
    if (slot == 17 || !d.itemDisplayId[slot])
      continue;
    const ItemDisplayInfoRec* item = g_itemDisplayInfoDB.GetRecord((int32_t)d.itemDisplayId[slot]);
    if (!item) {
      // An unknown display id costs only that one item; the other slots are still dressed.
      SysMessagePrintf(SYSMSG_WARNING, 16, "ITEMDISPLAYNOTFOUND|%d", (int)d.itemDisplayId[slot]);
      continue;
    }
    uint32_t type = d.itemInventoryType[slot];
    ComponentSetItemModels(sex, race, 0, c.model, item, type, slot == 16, nullptr, nullptr, nullptr, nullptr);
    CharSelectGripWeapon(c.model, slot, type);
    // Slots 3 to 9 and 18 also paint onto the body texture, which needs a component. The remaining
    // slots only add models and geosets, so a missing component gives no warning for them.
    if ((slot >= 3 && slot <= 9) || slot == 18) {
      if (c.component)
        TexComponentAddItem(nullptr, sex, c.component, item, type, 0);
      else
        SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "MODELHASNOCOMPONENTABLETEXTURES|%s|%d|%s|%d", "",
                         (int)race, sex ? "female" : "male", (int)sex);   // sex is 0 or 1 here
    }
    if (slot == 0) {
      uint32_t preferred[15] = {CharCustomizationGetHairGeoset(race, sex, hairStyle), facial[0], facial[1], facial[2],
                                0, 0, 0, 2};
      ComponentSetHelmGeosets(set, item, race, hasFacial ? preferred : nullptr, hasFacial ? 15 : 0);
    }
    CharCustomizationEquipItem(set, item, type, c.component, race, 1);
  }
  CharCustomizationApplyGeosets(set, 1);
  Composite(c.component, race, sex);
  CharGeosetApply(set);
  HandleClose(set);
}

// pet[0] is a creature display id, which leads to the model record and its file name; a gap in
// that chain means no pet is shown. The record owns the pet model even if attaching fails, and
// ReleaseHandles closes it later.
void ShowPet(CHARINFO& c) {
  const CreatureDisplayInfoRec* display = g_creatureDisplayInfoDB.GetRecord((int32_t)c.data.pet[0]);
  const CreatureModelDataRec*   model   = display ? g_creatureModelDataDB.GetRecord(display->m_ModelID) : nullptr;
  if (!model || !model->m_ModelName || !*model->m_ModelName)
    return;
  c.petModel = CharSelectLoadModel(model->m_ModelName, CHARSELECT_PET_TYPE);
  if (!c.petModel || !s_background)
    return;
  if (!ModelAttach(s_background, LINK_PET, c.petModel, 1.0f))
    return;
  ModelSetAnimation(c.petModel, 0, ANIM_FLAG_LOOP);
  CGUnit_C::ApplyCreatureSkins(display, c.petModel, model);
}

// The checks run before DetachScene, so a bad record leaves the scene as it was. Only this
// character's old handles are released; a character shown earlier is detached but keeps its models
// until it is shown again or the list is cleared. Dressing needs a successful attach, so without a
// background the model is loaded but stays undressed.
void Show(CHARINFO& c) {
  if (!CharSelectRecordIsValid(c.data))
    return;
  const CreatureModelDataRec* record = CGPlayer_C::GetRaceModelRecord(c.data.race, c.data.sex);
  if (!record || !record->m_ModelName || !*record->m_ModelName)
    return;
  DetachScene();
  ReleaseHandles(c);
  c.model = CharSelectLoadModel(record->m_ModelName, CHARSELECT_MODEL_TYPE);
  if (!c.model)
    return;
  ModelSetAnimation(c.model, 0, ANIM_FLAG_LOOP);
  if (s_background && ModelAttach(s_background, LINK_CHARACTER, c.model, 1.0f)) {
    Dress(c);
    ApplyTabard(c);
  }
  ShowPet(c);
}

// Counts the records offered by the enumeration, including those AddCharacter drops.
struct ENUMSTATE {
  uint32_t seen = 0;
};

void AddCharacter(const CHARACTER_INFO* record, void* param) {
  ENUMSTATE* state = (ENUMSTATE*)param;
  // The count rises before the limit check, so CharSelectUpdateList can report the true total:
  // with 12 records, 10 are stored and seen ends at 12.
  if (state->seen++ >= MAX_CHARACTERS_PER_REALM)
    return;
  CHARINFO c{};
  c.data = *record;
  for (int32_t& v : c.tabard)
    v = -1;
  if (!c.data.level)
    c.data.level = 1;
  s_characters.push_back(c);
  // The request is made on the stored element, not on the local c, because the values written to c
  // after push_back would be lost.
  if (WantsTabard(c.data))
    RequestTabard(s_characters.back());
}

// The saved index counts only if the saved account and realm both match the current ones, ignoring
// case; otherwise the first character is used. The result is not checked against the list size
// here, as CharSelectSelect does that.
int32_t LastCharacter() {
  char account[GLUE_NAME_CHARS] = "", realm[GLUE_NAME_CHARS] = "";
  YRegLoadString(GLUE_REG_KEY, "LastAccount", 0, account, sizeof account);
  YRegLoadString(GLUE_REG_KEY, "LastRealm", 0, realm, sizeof realm);
  const char* address = CGlueMgr::Services().GetRealmAddress();
  if (YStrCmpI(account, CGlueMgr::GetAccountName(), GLUE_NAME_CHARS) ||
      YStrCmpI(realm, address ? address : "", GLUE_NAME_CHARS))
    return 0;
  uint32_t last = 0;
  if (!YRegLoadValue(GLUE_REG_KEY, "LastCharacter", 0, &last))
    return 0;
  return last > (uint32_t)INT32_MAX ? 0 : (int32_t)last;
}

// ---- script functions -------------------------------------------------------------------------------
int SetCharSelectModelFrame(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SetCharSelectModelFrame(\"frameName\")");
  const char* name = lua_tostring(L, 1);
  // An empty or unknown name keeps the frame set before.
  if (CSimpleFrame* frame = *name ? SimpleFrameRegistry_GetFrame(name, 0) : nullptr)
    s_selectFrame = frame;
  return 0;
}

int SetCharSelectBackground(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SetCharSelectBackground(\"filename\")");
  const char* name = lua_tostring(L, 1);
  if (!s_selectFrame || !*name)
    return 0;
  // Detaching comes first because it needs the old background handle, which is closed next.
  DetachScene();
  if (s_background)
    HandleClose(s_background);
  CStatus status;
  s_background = ModelCreate(name, nullptr, &status);
  SysMessageAddStatus(&status, SYSMSG_GENERAL);
  if (CSimpleModel* frame = dynamic_cast<CSimpleModel*>(s_selectFrame))
    frame->SetModel(s_background);
  // The new scene has nothing on its link points, so the selected character is loaded and attached
  // again.
  if (s_selected >= 0 && (uint32_t)s_selected < s_characters.size())
    Show(s_characters[(size_t)s_selected]);
  return 0;
}

int GetCharacterListUpdate(lua_State*) {
  // Takes the current models off the scene before the list is asked for again.
  DetachScene();
  CGlueMgr::GetCharacterList();
  return 0;
}

int GetNumCharacters(lua_State* L) {
  lua_pushnumber(L, (double)s_characters.size());
  return 1;
}

const char* ClassName(uint32_t id) {
  const ChrClassesRec* r = g_chrClassesDB.GetRecord((int32_t)id);
  return r ? r->m_Name.Get() : "";
}

int GetCharacterInfo(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetCharacterInfo(index)");
  int32_t i = GlueScriptIndex(L, 1);
  // A bad index still yields six values, with 0 in the level's place, so a script can compare the
  // level without testing for nil.
  if (i < 0 || (uint32_t)i >= s_characters.size()) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    lua_pushnil(L);
    return 6;
  }
  const CHARACTER_INFO& d    = s_characters[(size_t)i].data;
  const ChrRacesRec*    race = g_chrRacesDB.GetRecord(d.race);
  const AreaTableRec*   zone = g_areaTableDB.GetRecord((int32_t)d.zone);
  lua_pushstring(L, d.name);
  lua_pushstring(L, race ? race->m_Name.Get() : "");
  lua_pushstring(L, ClassName(d.classId));
  lua_pushnumber(L, d.level);
  if (zone)
    lua_pushstring(L, zone->m_AreaName.Get());
  else
    lua_pushnil(L);
  lua_pushstring(L, race && race->m_ClientFileString ? race->m_ClientFileString : "");
  return 6;
}

// An index out of range is not an error: CharSelectSelect turns it into the first character.
// DeleteCharacter, by contrast, ignores such an index.
int SelectCharacter(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: SelectCharacter(index)");
  CharSelectSelect(GlueScriptIndex(L, 1));
  return 0;
}

int DeleteCharacter(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: DeleteCharacter(index)");
  int32_t i = GlueScriptIndex(L, 1);
  if (i >= 0 && (uint32_t)i < s_characters.size())
    CGlueMgr::DeleteCharacter(s_characters[(size_t)i].data.guid);
  return 0;
}

const GLUESCRIPTFUNCTION s_functions[] = {
  {"SetCharSelectModelFrame", SetCharSelectModelFrame},
  {"SetCharSelectBackground", SetCharSelectBackground},
  {"GetCharacterListUpdate", GetCharacterListUpdate},
  {"GetNumCharacters", GetNumCharacters},
  {"GetCharacterInfo", GetCharacterInfo},
  {"SelectCharacter", SelectCharacter},
  {"DeleteCharacter", DeleteCharacter},
};
// Adding or removing a script function means changing this count as well.
static_assert(sizeof s_functions / sizeof s_functions[0] == 7);

}  // namespace

// ---- the list ------------------------------------------------------------------------------------------
void CharSelectUpdateList() {
  for (CHARINFO& c : s_characters)
    ReleaseHandles(c);
  s_characters.clear();
  ENUMSTATE state;
  CGlueMgr::Services().EnumCharacters(AddCharacter, &state);
  if (state.seen > MAX_CHARACTERS_PER_REALM)
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "CHARLISTTOOLONG|%u|%u", state.seen, MAX_CHARACTERS_PER_REALM);
  CharSelectSelect(s_characters.empty() ? -1 : LastCharacter());
  GlueSignal(GLUEEVENT_CHARACTER_LIST_UPDATE);
}

// Anything out of range becomes 0: index 7 with three characters selects the first and signals 1,
// since scripts count from 1. With an empty list nothing is shown, but the event is still raised.
void CharSelectSelect(int32_t index) {
  if (index < 0 || (uint32_t)index >= s_characters.size())
    index = 0;
  s_selected = index;
  if ((uint32_t)index < s_characters.size())
    Show(s_characters[(size_t)index]);
  GlueSignalNumber(GLUEEVENT_UPDATE_SELECTED_CHARACTER, index + 1);
}

// The pointer goes into the vector and lasts only until the list is next rebuilt or destroyed.
CHARINFO* CharSelectGetSelected() {
  return s_selected >= 0 && (uint32_t)s_selected < s_characters.size() ? &s_characters[(size_t)s_selected] : nullptr;
}

int32_t   CharSelectGetSelectedIndex()           { return s_selected; }
uint32_t  CharSelectGetNumCharacters()           { return (uint32_t)s_characters.size(); }
CHARINFO* CharSelectGetCharacter(uint32_t index) { return index < s_characters.size() ? &s_characters[index] : nullptr; }
CSimpleFrame* CharSelectGetModelFrame()          { return s_selectFrame; }
HMODEL    CharSelectGetBackground()              { return s_background; }

void CharSelectDestroy() {
  DetachScene();
  for (CHARINFO& c : s_characters)
    ReleaseHandles(c);
  s_characters.clear();
  s_characters.shrink_to_fit();
  s_selected = -1;
  if (s_background)
    HandleClose(s_background);
  s_background  = nullptr;
  s_selectFrame = nullptr;
}

void CharSelectRegisterScriptFunctions()   { GlueScriptRegisterTable(s_functions, sizeof s_functions / sizeof s_functions[0]); }
void CharSelectUnregisterScriptFunctions() { GlueScriptUnregisterTable(s_functions, sizeof s_functions / sizeof s_functions[0]); }

// ---- shared with character creation ---------------------------------------------------------------------
HMODEL CharSelectLoadModel(const char* fileName, uint32_t typeMask) {
  if (!fileName || !*fileName)
    return nullptr;
  MODELCREATEPARAMS params{};
  params.flags         = CHARSELECT_MODEL_FLAGS | OBJECT_MODEL_OPTIONS | 0x44;
  params.sequenceNames = g_objectAnimNames;
  params.numSequences  = NUM_OBJECTANIMATIONS;
  params.boneNames     = g_objectBoneNames;
  params.numBones      = NUM_OBJECTBONES;
  params.cameraNames   = g_objectCameraNames;
  params.numCameras    = 2;
  (void)typeMask;
  CStatus status;
  HMODEL  model = ModelCreate(fileName, &params, &status);
  SysMessageAddStatus(&status, SYSMSG_MODELS);
  return model;
}

// Works on five neighbouring bones, 8 to 12 for slot 15 and 13 to 17 for slots 16 and 17. Each
// bone's status flag is cleared before its animation changes and set again only when the looping
// ready pose is used; inventory type 14 gets animation 0 and leaves the flag cleared.
void CharSelectGripWeapon(HMODEL model, uint32_t slot, uint32_t inventoryType) {
  uint32_t first;
  if (slot == 15)
    first = 8;
  else if (slot == 16 || slot == 17)
    first = 13;
  else
    return;
  for (uint32_t bone = first; bone < first + 5; ++bone) {
    ModelSetBoneStatusFlag(model, bone, 0);
    if (inventoryType == 14) {
      ModelSetBoneAnimation(model, 0, bone, 0);
      continue;
    }
    ModelSetBoneAnimation(model, ANIM_READY, bone, ANIM_FLAG_LOOP);
    ModelSetBoneStatusFlag(model, bone, 1);
  }
}

// The slot loop stops at the first bad inventory type, and a single warning covers every reason
// for refusal. Show relies on this check before it uses race and sex for lookups.
bool CharSelectRecordIsValid(const CHARACTER_INFO& d) {
  bool valid = d.race < MAX_RACES && g_chrRacesDB.GetRecord(d.race) && g_chrClassesDB.GetRecord(d.classId) &&
               d.sex < 2;
  for (uint32_t slot = 0; valid && slot < CHARACTER_ITEM_SLOTS; ++slot)
    valid = d.itemInventoryType[slot] < MAX_INVENTORY;
  if (!valid)
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "CHARINFOBADRECORD|%d|%d|%d", (int)d.race, (int)d.classId,
                     (int)d.sex);
  return valid;
}
