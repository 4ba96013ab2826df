/*
 * Builds a corpse's look from its field block and poses it in the world. Construction stores
 * position and facing in the fields, loads the model and prepares skin textures and geosets.
 * PostInit then dresses it, applies the geosets, creates the world entity and picks the pose, in
 * that order. The model and the two handles stay null when the appearance could not be built, so
 * the later steps test them first. The skin is composited when the corpse comes into view.
 */
#include "Object/ObjectClient/CGCorpse_C.h"

#include "Base/CDataAllocator.h"
#include "Base/CDataStore.h"
#include "Base/Status.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Component/ComponentItemModels.h"
#include "DB/DBClient/ClientDB.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Services/SysMessage.h"
#include "Game/GuildTabard.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/World.h"

#include <cinttypes>
#include <cstring>

namespace {

constexpr uint32_t SLOT_HEAD     = 0;
constexpr uint32_t SLOT_RANGED   = 17;
constexpr uint32_t SLOT_TABARD   = 18;
// Compared with the type byte of an item word, while the SLOT_ constants index the item words
// themselves.
constexpr uint32_t TYPE_TABARD   = 19;
constexpr uint32_t LIQUID_NONE   = 15;
constexpr uint32_t WARN_CATEGORY = 16;
constexpr char     NO_NAME[]     = "NoName";

// Built on first use and shared by all corpses; a record taken in PlayDeathPose goes back in the
// destructor.
CDataAllocator& AnimRecords() {
  static CDataAllocator s_records(sizeof(CORPSEANIMDATA), 20);
  return s_records;
}

// Copies the bits, since reading the word through a float pointer would break the aliasing rules.
float FieldFloat(const uint32_t* fields, uint32_t index) {
  float f;
  memcpy(&f, &fields[index], sizeof f);
  return f;
}

void SetFieldFloat(uint32_t* fields, uint32_t index, float value) { memcpy(&fields[index], &value, sizeof value); }

// Each time "Drowned" ends it is played again, as long as the corpse is still there.
int OnDrownedDone(void* arg) {
  const CORPSEANIMDATA* record = static_cast<const CORPSEANIMDATA*>(arg);
  // The record holds a GUID and not a pointer, so the corpse is looked up afresh each time; when
  // it is not found, nothing is replayed.
  CGObject_C*           object = record ? ClntObjMgrObjectPtr(__FILE__, __LINE__, record->guid) : nullptr;
  if (object && object->IsA(TYPE_CORPSE) && object->m_model)
    ModelSetAnimation(object->m_model, CORPSE_ANIM_DROWNED, 0);
  return 1;
}

}  // namespace

// ---- life -------------------------------------------------------------------------------------------------
CGCorpse_C::CGCorpse_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGObject_C(fieldBlock, time, create), m_corpse(nullptr), m_geosetHandle(nullptr), m_texComponent(nullptr),
      m_geosetChoice(), m_drowned(nullptr) {
  CGCorpse_C::SetFieldPointers(fieldBlock);
  // Position and facing come from the create data's movement part and are kept in the field block,
  // where GetPosition and GetFacing read them.
  SetFieldFloat(m_data, CORPSE_FIELD_POS_X + 0, create.move.position.x);
  SetFieldFloat(m_data, CORPSE_FIELD_POS_X + 1, create.move.position.y);
  SetFieldFloat(m_data, CORPSE_FIELD_POS_X + 2, create.move.position.z);
  SetFieldFloat(m_data, CORPSE_FIELD_FACING, create.move.facing);
  BuildAppearance();
}

CGCorpse_C::~CGCorpse_C() {
  if (m_geosetHandle)
    HandleClose(m_geosetHandle);
  if (m_texComponent)
    HandleClose(m_texComponent);
  m_geosetHandle = nullptr;
  m_texComponent = nullptr;
  if (m_drowned)
    AnimRecords().PutData(m_drowned);
  m_drowned = nullptr;
}

void CGCorpse_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGObject_C::SetFieldPointers(fieldBlock);
  // The corpse's own part starts 24 bytes, or six words, into the block; the CORPSE_FIELD_ indexes
  // are applied to m_data instead.
  m_corpse = reinterpret_cast<CGCorpseData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
}

// The race, sex and skin come from the server: outside the tables they give no appearance.
bool CGCorpse_C::AppearanceIsValid() const {
  uint32_t race = Race(), sex = Sex();
  // The range tests on race and sex guard the skin count lookup below, which runs only when they
  // pass.
  bool     valid = race < 64 && g_chrRacesDB.GetRecord((int32_t)race) && sex < 2;
  uint32_t players = 0, npcs = 0;
  if (valid)
    CharCustomizationGetNumSkinColors(race, sex, &players, &npcs);
  // Skin is an index, so with 10 player skins 9 passes and 10 fails. A race or sex refused above
  // leaves the count at 0. The second count is not used.
  if (valid && Skin() < players)
    return true;
  SysMessagePrintf(SYSMSG_WARNING, WARN_CATEGORY, "INVALIDPLAYERDISPLAYID|%d|%d|%d", (int32_t)m_data[CORPSE_FIELD_DISPLAY_ID],
                   (int32_t)race, (int32_t)sex);
  return false;
}

// Each early return leaves the members not yet built at null, and the corpse goes on without them.
void CGCorpse_C::BuildAppearance() {
  const char* name = GetModelFileName();
  if (strcmp(name, NO_NAME) == 0 || !AppearanceIsValid())
    return;
  LoadModel(name, m_typeMask, ModelFlagsFor(m_typeMask));
  uint32_t race = Race(), sex = Sex(), skin = Skin();
  uint32_t bytes2 = m_data[CORPSE_FIELD_BYTES_2];
  // One byte each from the lowest up: 0x04030201 gives face 1, hair style 2, hair color 3 and
  // facial hair 4.
  uint32_t face = bytes2 & 0xFF, hairStyle = (bytes2 >> 8) & 0xFF, hairColor = (bytes2 >> 16) & 0xFF;
  uint32_t facialHair = bytes2 >> 24;
  HTEXTURE base = CharCustomizationSetBaseTextures(m_model, race, sex, skin, 0);
  if (!base) {
    SysMessagePrintf(SYSMSG_WARNING, WARN_CATEGORY, "INVALIDPLAYERDISPLAYID|%d|%d|%d",
                     (int32_t)m_data[CORPSE_FIELD_DISPLAY_ID], (int32_t)race, (int32_t)sex);
    return;
  }
  m_texComponent = TexComponentCreate(base, race, sex, skin, 0, 0);
  // The local handle is closed whether or not a component came of it.
  HandleClose(base);
  if (m_texComponent) {
    CharCustomizationAddFace(m_model, m_texComponent, race, sex, face, skin, 0);
    CharCustomizationAddHair(m_model, m_texComponent, race, sex, hairStyle, hairColor);
    CharCustomizationAddFacialHair(m_model, m_texComponent, race, sex, facialHair, hairColor);
  }
  // Any of the three values the lookup leaves unwritten stays 1.
  uint32_t facial[3] = {1, 1, 1};
  CharCustomizationGetFacialHair(race, sex, facialHair, facial);
  m_geosetHandle = CharGeosetCreate(m_model);
  if (!m_geosetHandle)
    return;
  memset(m_geosetChoice, 0, sizeof m_geosetChoice);
  // Keeps the choices given to the geoset handle below, because Dress passes them on when it
  // applies the helmet's rules: hair in 0, facial hair in 1 to 3, and the fixed 2 in 7.
  m_geosetChoice[0] = CharCustomizationGetHairGeoset(race, sex, hairStyle);
  m_geosetChoice[1] = facial[0], m_geosetChoice[2] = facial[1], m_geosetChoice[3] = facial[2];
  m_geosetChoice[7] = 2;
  CharCustomizationSetGeosets(m_geosetHandle, facial[0], facial[1], facial[2], 2);
  CharCustomizationSetHairGeoset(m_geosetHandle, race, sex, hairStyle);
}

void CGCorpse_C::PostInit(const CClientObjCreate& create) {
  CGObject_C::PostInit(create);
  ClntObjMgrShowObject(GetGUID());
  Dress();
  // Applied only after Dress, whose items still change the geosets held by the handle.
  if (m_geosetHandle) {
    CharCustomizationApplyGeosets(m_geosetHandle, 1);
    CharGeosetApply(m_geosetHandle);
  }
  // Must come before the pose: without an entity PlayDeathPose finds no liquid and never chooses
  // the drowned animation.
  CreateWorldEntity();
  PlayDeathPose();
}

// The worn items: texture pieces, tabard emblem, geosets, helmet rules and item models.
void CGCorpse_C::Dress() {
  uint32_t race = Race(), sex = Sex();
  for (uint32_t slot = 0; slot < CORPSE_ITEM_SLOTS; ++slot) {
    uint32_t word = m_data[CORPSE_FIELD_ITEM + slot];
    if (!word || slot == SLOT_RANGED)
      continue;
    // The low 24 bits are the display id and the top byte the type: 0x13001234 gives display
    // 0x1234 and type 19.
    uint32_t displayId = word & 0xFFFFFF, type = word >> 24;
    // The type is tested before any component call receives it; a bad one costs only this slot,
    // and the rest are still dressed.
    if (type >= INDEX_NUMSLOTS) {
      SysMessagePrintf(SYSMSG_WARNING, WARN_CATEGORY, "CORPSEITEMBADTYPE|%u|%u|0x%016" PRIX64, slot, type, GetGUID());
      continue;
    }
    if (!m_model)
      continue;
    const ItemDisplayInfoRec* item = g_itemDisplayInfoDB.GetRecord((int32_t)displayId);
    if (!item) {
      SysMessagePrintf(SYSMSG_WARNING, WARN_CATEGORY, "ITEMDISPLAYNOTFOUND|%d", (int32_t)displayId);
      continue;
    }
    // Only slots 3 to 9 and the tabard add texture pieces; the others still reach the geoset and
    // model steps below.
    if (m_texComponent && ((slot >= 3 && slot <= 9) || slot == SLOT_TABARD)) {
      TexComponentAddItem(nullptr, sex, m_texComponent, item, type, 0);
      // The emblem needs a tabard in the tabard slot, bit 0 of its display flags and known guild
      // data; otherwise the tabard's plain texture stays. The fifth value fetched is passed first,
      // ahead of the other four.
      if (slot == SLOT_TABARD && type == TYPE_TABARD && (item->m_Flags & 1)) {
        int32_t v[5];
        if (GuildGetTabardInfo(m_data[CORPSE_FIELD_GUILD], nullptr, &v[0], &v[1], &v[2], &v[3], &v[4]))
          ComponentSetTabard(m_texComponent, v[4], v[0], v[1], v[2], v[3]);
      }
    }
    if (m_geosetHandle) {
      CharCustomizationEquipItem(m_geosetHandle, item, type, m_texComponent, race, 1);
      if (slot == SLOT_HEAD)
        ComponentSetHelmGeosets(m_geosetHandle, item, race, m_geosetChoice, 15);
    }
    ComponentSetItemModels(sex, race, 0, m_model, item, type, slot == 16, nullptr, nullptr, nullptr, nullptr);
  }
}

void CGCorpse_C::PlayDeathPose() {
  if (!m_model)
    return;
  float              level = 0.0f;
  NQuillan::C3Vector flow;
  uint32_t           kind = LIQUID_NONE;
  bool               submerged = false;
  NQuillan::C3Vector at;
  GetPosition(&at);
  // Dry unless the entity exists, the query succeeds and a liquid kind was reported.
  bool liquid = m_entity && CWorld::GetEntityLiquidStatus(m_entity, &level, &flow, &kind, &submerged) &&
                kind != LIQUID_NONE;
  // Depth is the surface height minus the corpse's own: a level of 12 over a z of 10 gives 2, and
  // the drowned pose needs more than CORPSE_DROWN_DEPTH.
  if (liquid && level - at.z > CORPSE_DROWN_DEPTH) {
    // A record already held is reused, so a corpse never owns more than one.
    if (!m_drowned)
      m_drowned = static_cast<CORPSEANIMDATA*>(AnimRecords().GetData(1));
    m_drowned->guid = GetGUID();
    ModelSetSequenceCallback(m_model, CORPSE_ANIM_DROWNED, OnDrownedDone, m_drowned);
    ModelSetAnimation(m_model, CORPSE_ANIM_DROWNED, 0);
    return;
  }
  ModelSetAnimation(m_model, CORPSE_ANIM_DEATH, 0);
  // Moves to the largest signed 32-bit time, so that the corpse does not act out its fall from the
  // start.
  ModelSetAnimationTime(m_model, 0x7fffffff, 0);
}

// The fade-out is given the current alpha before the world entity is removed and the base is
// disabled.
void CGCorpse_C::Disable(int shutdown) {
  WorldFrameHooks().AddFadeOutObject(this, nullptr, m_alpha);
  RemoveWorldEntity();
  CGObject_C::Disable(shutdown);
}

// Restores the base first, then the entity, and sets the alpha target to 255. Model, clothing and
// handles are not rebuilt, as Disable does not close them here.
void CGCorpse_C::Reenable() {
  CGObject_C::Reenable();
  CreateWorldEntity();
  SetAlphaTarget(255, 0);
}

// ---- slots ----------------------------------------------------------------------------------------------------
void CGCorpse_C::GetPosition(NQuillan::C3Vector* out) {
  *out = NQuillan::C3Vector(FieldFloat(m_data, CORPSE_FIELD_POS_X), FieldFloat(m_data, CORPSE_FIELD_POS_X + 1),
                            FieldFloat(m_data, CORPSE_FIELD_POS_X + 2));
}

NQuillan::C3Vector* CGCorpse_C::CopyPosition(NQuillan::C3Vector* out) {
  GetPosition(out);
  return out;
}

float CGCorpse_C::GetFacing() { return FieldFloat(m_data, CORPSE_FIELD_FACING); }

// Goes from display id to display record to model record. Failure is reported and gives NO_NAME,
// not null, so BuildAppearance can compare the result directly.
const char* CGCorpse_C::GetModelFileName() {
  int32_t                       displayId = (int32_t)m_data[CORPSE_FIELD_DISPLAY_ID];
  const CreatureDisplayInfoRec* display   = g_creatureDisplayInfoDB.GetRecord(displayId);
  if (!display) {
    SysMessagePrintf(SYSMSG_WARNING, WARN_CATEGORY, "INVALIDPLAYERDISPLAYID|%d|%d|%d", displayId, (int32_t)Race(),
                     (int32_t)Sex());
    return NO_NAME;
  }
  const CreatureModelDataRec* model = g_creatureModelDataDB.GetRecord(display->m_ModelID);
  if (!model || !model->m_ModelName || !model->m_ModelName[0]) {
    SysMessagePrintf(SYSMSG_WARNING, WARN_CATEGORY, "INVALIDPLAYERMODELRECORD|%d|%d|%d", display->m_ModelID,
                     (int32_t)Race(), (int32_t)Sex());
    return NO_NAME;
  }
  return model->m_ModelName;
}

// Not in view while the skin's pieces load; once in view the skin is composited.
int CGCorpse_C::UpdateVisibility(uint32_t inView) {
  if (m_texComponent && !TexComponentIsLoaded(m_texComponent, 0)) {
    ClearInView();
    return 0;
  }
  int result = CGObject_C::UpdateVisibility(inView);
  // Other results leave the skin uncomposited.
  if (result == 1)
    Composite();
  return result;
}

// Problems of the skin are reported; the corpse stays.
void CGCorpse_C::Composite() {
  if (!m_texComponent)
    return;
  CStatus status;
  TexComponentUpdate(&status, m_texComponent, 1);
  if (status.IsEmpty())
    return;
  char text[200];
  status.GetText(text, sizeof text, 0);
  SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "corpse GUID 0x%016" PRIX64 ": %s", GetGUID(), text);
}

void CGCorpse_C::OnRightClick() {
  uint64_t owner  = (uint64_t)m_data[CORPSE_FIELD_OWNER + 1] << 32 | m_data[CORPSE_FIELD_OWNER];
  // Only the active player's own corpse responds. The zero test matters because an owner of 0
  // would otherwise equal an absent player's 0.
  uint64_t active = ClntObjMgrGetActivePlayer();
  if (!active || owner != active)
    return;
  CDataStore msg;
  msg.Put(MSG_CORPSE_RIGHT_CLICK).Put(GetGUID());
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}
