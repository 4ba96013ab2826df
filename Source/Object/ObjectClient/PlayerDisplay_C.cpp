// The player's display: race and sex display records, the display slots it replaces, the worn
// items' models per slot and link point, the refresh bracket that recomposes the look once per
// group of changes, and the weapons' enchantment visuals.
#include "Object/ObjectClient/Player_CInt.h"

#include "Base/Status.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Component/ComponentItemModels.h"
#include "Model/Model.h"
#include "Object/ItemStats.h"
#include "Services/SysMessage.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <cinttypes>
#include <cstring>

namespace {

constexpr uint32_t UNIT_FLAG_SHEATHING     = 0x200000;
constexpr uint32_t SUBCLASS_FLAG_DECORATE  = 0x20;
constexpr uint32_t ITEM_CLASS_WEAPON       = 2;
constexpr uint32_t REFRESH_SLOTS           = 0x7FFFD;   // 0, 2-18

uint32_t Race(const CGUnit_C* unit) { return unit->UnitWord(UF_BYTES_0) & 0xFF; }
uint32_t Sex(const CGUnit_C* unit)  { return (unit->UnitWord(UF_BYTES_0) >> 16) & 0xFF; }

struct KEEPARGS {
  CGPlayer_C* player;
  uint32_t    slot;
  int32_t     attach;
};

// Keeps a created item model in its slot and link point (or the attach point the caller names).
void KeepItemModel(void* arg1, void*, HMODEL model, uint32_t linkPoint, int) {
  KEEPARGS* args  = static_cast<KEEPARGS*>(arg1);
  uint32_t  point = args->attach >= 0 ? (uint32_t)args->attach : linkPoint;
  HMODEL    owner = args->player->CharModel();
  if (point != linkPoint && owner) {
    ModelDetach(owner, linkPoint, model);
    ModelAttach(owner, point, model, 1.0f);
  }
  if (point >= NUM_LINK_POINTS) {
    if (owner)
      ModelDetach(owner, point, model);
    HandleClose(model);
    return;
  }
  HMODEL& kept = args->player->m_itemModels[args->slot][point];
  if (kept)
    HandleClose(kept);
  kept = model;
}

}  // namespace

// ---- race records --------------------------------------------------------------------------------------
int32_t CGPlayer_C::GetRaceDisplayId(uint32_t race, uint32_t sex) {
  const ChrRacesRec* rec = g_chrRacesDB.GetRecord((int32_t)race);
  if (!rec) {
    PlayerWarn("Error, race %d not found in race table!", (int)race);
    return 0;
  }
  if (sex == UNITSEX_NONE) {
    PlayerWarn("Error, attempted to look up model for player with sex %d (UNITSEX_NONE), all players have sex! =D",
               (int)sex);
    return 0;
  }
  if (sex >= UNITSEX_LAST) {
    PlayerWarn("Error, unrecognized sex code %d!", (int)sex);
    return 0;
  }
  return sex ? rec->m_FemaleDisplayID : rec->m_MaleDisplayID;
}

const CreatureModelDataRec* CGPlayer_C::GetRaceModelRecord(uint32_t race, uint32_t sex) {
  int32_t id = GetRaceDisplayId(race, sex);
  if (!id)
    return nullptr;
  const CreatureDisplayInfoRec* display = g_creatureDisplayInfoDB.GetRecord(id);
  if (!display) {
    PlayerWarn("Error, unknown displayInfo %d specified for player race %d sex %d!", id, (int)race, (int)sex);
    return nullptr;
  }
  const CreatureModelDataRec* model = g_creatureModelDataDB.GetRecord(display->m_ModelID);
  if (!model)
    PlayerWarn("Error, unknown model record %d specified for player race %d sex %d!", display->m_ModelID, (int)race,
               (int)sex);
  return model;
}

// A race the table lacks, or a negative scale, keeps the unit's 1.0.
float CGPlayer_C::GetMountScale() {
  const ChrRacesRec* rec = g_chrRacesDB.GetRecord((int32_t)Race(this));
  if (!rec)
    return 1.0f;
  if (rec->m_MountScale < 0.0f) {
    PlayerWarn("PLAYERNEGATIVEMOUNTSCALE|%d|%g", (int)Race(this), rec->m_MountScale);
    return 1.0f;
  }
  return rec->m_MountScale;
}

// ---- display slots ------------------------------------------------------------------------------------------
int CGPlayer_C::ValidateTextureComponent() {
  if (!m_texComponent)
    return 1;
  CStatus status;
  int     result = TexComponentUpdate(&status, m_texComponent, 0);
  if (status.GetMaxSeverity() < SYSMSG_ERROR)
    return result;
  char text[512];
  status.GetText(text, sizeof text, SYSMSG_ERROR);
  NQuillan::C3Vector at;
  GetPosition(&at);
  PlayerWarn("playerguid:  0x%" PRIX64 "(%s) (%g,%g,%g): %s", GetGUID(), GetName() ? GetName() : "", at.x, at.y, at.z,
             text);
  return result;
}

void CGPlayer_C::ReleaseDisplay() { CGUnit_C::ReleaseDisplay(); }

void CGPlayer_C::BuildDisplay() {
  CGUnit_C::BuildDisplay();
  if (ShowPlaceholderModel())
    HookUnitModel(m_model);
  HMODEL model = CharModel();
  if (!model)
    return;
  for (uint32_t point = 0; point < NUM_LINK_POINTS; ++point)
    for (uint32_t slot = 0; slot < NUM_EQUIP_SLOTS; ++slot) {
      HMODEL item = m_itemModels[slot][point];
      if (!item)
        continue;
      ModelAttach(model, point, item, 1.0f);
      if (point == 5 || point == 6 || point == 11)
        CGObject_C::m_flags &= ~0x40u;   // attached through the object: re-place it
    }
  if (!m_texComponent && !m_geosetHandle)
    InitComponents();
  if (m_geosetHandle)
    CharCustomizationApplyGeosets(m_geosetHandle, 0);
}

// A display the unit could not build (its tables lack the display, model, sound or blood rows)
// leaves it without a model: the player is shown as the placeholder cube of the missing file.
bool CGPlayer_C::ShowPlaceholderModel() {
  // The cube's texture needs the graphics device; without one nothing is drawn anyway.
  if (m_model || !g_theGxDevicePtr)
    return false;
  // The object's model options carry 0x2000: the file that is not there gives the cube.
  HMODEL cube = CreateObjectModel(PLAYER_NO_MODEL_NAME, m_typeMask, ModelFlagsFor(m_typeMask));
  if (!cube)
    return false;
  SetModel(cube);
  return true;
}

void CGPlayer_C::MarkPortraitDirty() {
  CGUnit_C::MarkPortraitDirty();
  if (!m_texComponent)
    return;
  for (uint32_t slot = 0; slot < NUM_EQUIP_SLOTS; ++slot) {
    const PLAYERCOMPONENT& worn = m_components[slot];
    const ItemDisplayInfoRec* display = worn.displayId ? g_itemDisplayInfoDB.GetRecord((int32_t)worn.displayId) : nullptr;
    if (!display || !worn.inventoryType)
      continue;
    CStatus status;
    TexComponentAddItem(&status, Sex(this), m_texComponent, display, worn.inventoryType, 1);
    if (status.GetMaxSeverity() >= SYSMSG_ERROR) {
      char text[512];
      status.GetText(text, sizeof text, SYSMSG_ERROR);
      NQuillan::C3Vector at;
      GetPosition(&at);
      PlayerWarn("Player: 0x%" PRIX64 "(%s)(%g,%g,%g): %s", GetGUID(), GetName() ? GetName() : "", at.x, at.y, at.z, text);
      continue;
    }
    if (m_geosetHandle)
      CharCustomizationEquipItem(m_geosetHandle, display, worn.inventoryType, m_texComponent, Race(this), 1);
  }
  CGItem_C* head = SlotItem(INVSLOT_HEAD);
  const ItemDisplayInfoRec* helm = head ? g_itemDisplayInfoDB.GetRecord((int32_t)head->GetDisplayID()) : nullptr;
  if (helm && m_geosetHandle)
    ComponentSetHelmGeosets(m_geosetHandle, helm, Race(this), m_geosetWords, PLAYER_GEOSET_WORDS);
}

const uint32_t* CGPlayer_C::GetChestItemFields() {
  CGItem_C* item = SlotItem(INVSLOT_CHEST);
  return item ? item->GetFieldBlock() : nullptr;
}

// The worn weapons stand in for the unit's virtual slots: class, subclass, material, inventory
// type and sheathe type, as the unit's fields carry them.
const uint8_t* CGPlayer_C::GetVirtualItemInfo(uint32_t slot) {
  static uint8_t s_info[3][8];
  if (slot >= 3)
    return nullptr;
  CGItem_C* item = SlotItem(INVSLOT_MAINHAND + slot);
  if (!item)
    return nullptr;
  if (slot == 0 && item->GetClassID() == ITEM_CLASS_WEAPON && (GetUnitFlags() & UNIT_FLAG_SHEATHING))
    return nullptr;
  uint8_t* info = s_info[slot];
  memset(info, 0, 8);
  info[0] = (uint8_t)item->GetClassID();
  info[1] = (uint8_t)item->GetSubClassID();
  info[2] = (uint8_t)item->GetMaterial();
  info[3] = (uint8_t)item->GetInventoryType();
  info[4] = (uint8_t)item->GetSheathType();
  return info;
}

uint32_t CGPlayer_C::GetVirtualItemDisplay(uint32_t slot) {
  if (slot >= 3)
    return 0;
  CGItem_C* item = SlotItem(INVSLOT_MAINHAND + slot);
  if (!item)
    return 0;
  if (slot == 0 && item->GetClassID() == ITEM_CLASS_WEAPON && (GetUnitFlags() & UNIT_FLAG_SHEATHING))
    return 0;
  return item->GetDisplayID();
}

// ---- item models ---------------------------------------------------------------------------------------------
void CGPlayer_C::DetachItemModels(uint32_t slot) {
  HMODEL parent = CharModel();
  for (uint32_t point = 0; point < NUM_LINK_POINTS; ++point) {
    HMODEL& model = m_itemModels[slot][point];
    if (!model)
      continue;
    if (parent)
      ModelDetach(parent, point, model);
    HandleClose(model);
    model = nullptr;
  }
}

void CGPlayer_C::EquipItemModel(uint64_t itemGUID, uint32_t slot, int, int, int32_t attach) {
  CGItem_C* item = PlayerItemByGUID(itemGUID);
  if (!item || !(slot == 0 || slot == 2 || slot == 15 || slot == 16 || slot == 17))
    return;
  HMODEL model = CharModel();
  const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)item->GetDisplayID());
  if (!model || !display)
    return;
  const ItemSubClassRec* sub = nullptr;
  for (int32_t i = 0; i < g_itemSubClassDB.GetNumRecords() && !sub; ++i) {
    const ItemSubClassRec* row = g_itemSubClassDB.GetRecordByIndex(i);
    if (row && (uint32_t)row->m_classID == item->GetClassID() && (uint32_t)row->m_subClassID == item->GetSubClassID())
      sub = row;
  }
  int decorate = sub && ((uint32_t)sub->m_flags & SUBCLASS_FLAG_DECORATE);
  DetachItemModels(slot);
  KEEPARGS args = {this, slot, attach};
  ComponentSetItemModels(Sex(this), Race(this), decorate, model, display, item->GetInventoryType(),
                         slot == INVSLOT_OFFHAND, nullptr, KeepItemModel, &args, nullptr);
  if (IsActive())
    WorldFrameHooks().OnPlayerEquipmentChanged();
}

void CGPlayer_C::RefreshItemDisplay(CGItem_C* item) {
  for (uint32_t slot = 0; item && slot < NUM_EQUIP_SLOTS; ++slot) {
    if (!(REFRESH_SLOTS & (1u << slot)) || SlotGUID(slot) != item->GetGUID())
      continue;
    if (slot == INVSLOT_RANGED) {
      EquipItemModel(item->GetGUID(), slot, 0, 0, -1);
      RefreshSheathing();
      continue;
    }
    EquipItemModel(item->GetGUID(), slot, 0, GetSheathState() == 1, -1);
    ShowItemComponents(item->GetDisplayID(), item->GetInventoryType(), slot, 0);
  }
  EndDisplayUpdate();
}

void CGPlayer_C::BeginDisplayUpdate() { ++m_displayRefresh; }

void CGPlayer_C::EndDisplayUpdate() {
  if (--m_displayRefresh > 0)
    return;
  m_displayRefresh = 0;
  if (m_geosetHandle) {
    CharCustomizationApplyGeosets(m_geosetHandle, 0);
    if (m_texComponent) {
      CStatus status;
      TexComponentUpdate(&status, m_texComponent, 1);
    }
  }
  if (IsActive()) {
    CGScriptEvents::SignalEvent(EVENT_UNIT_INVENTORY_CHANGED, "player");
    CGGameUI::UpdatePlayerDeathState();
  }
}

// An item record that is asked for holds the update open; its arrival shows the item where it is
// worn, or closes the update when it is elsewhere or never came.
void CGPlayer_C::AddPendingItemRecord() { BeginDisplayUpdate(); }

void CGPlayer_C::OnItemRecordArrived(CGItem_C* item, int found) {
  uint32_t slot = item ? FindInventorySlot(item->GetGUID()) : 255;
  if (found && slot < NUM_EQUIP_SLOTS && (PLAYER_VISIBLE_SLOTS & (1u << slot)))
    RefreshItemDisplay(item);
  else
    EndDisplayUpdate();
}

// ---- enchantment visuals ------------------------------------------------------------------------------------
// The item's own visual wins; else the first enchantment that names a visual. The models at the
// weapon attachments are the attachments feature's: it shows the visual (SetEnchantVisual).
void CGPlayer_C::UpdateEnchantVisual(CGItem_C* item, const uint32_t* enchantments, uint32_t count) {
  if (!item)
    return;
  if (IsActive()) {
    // The windows that show the item.
    CGTradeSkillFrame::UpdateTradeSkillList();
    CGActionBarFrame::UpdateSpellButtons(item->m_obj->entry);
    CGTradeFrame::OnItemChanged(item->GetGUID());
    CGContainerFrame::OnItemChanged(item->GetGUID());
    CGPaperDollInfoFrame::OnInventoryItemChanged(item->GetGUID());
  }
  const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)item->GetDisplayID());
  uint32_t                  slot    = FindInventorySlot(item->GetGUID());
  if (!display || slot >= PLAYER_INVENTORY_SLOTS)
    return;
  if (g_itemVisualsDB.GetRecord(display->m_ItemVisual))
    return;
  for (uint32_t i = 0; enchantments && i < count; ++i) {
    const SpellItemEnchantmentRec* rec = g_spellItemEnchantmentDB.GetRecord((int32_t)enchantments[i]);
    if (rec && g_itemVisualsDB.GetRecord(rec->m_ItemVisual)) {
      CGUnit_C::OnItemEnchantmentsChanged(item, enchantments, count);
      return;
    }
  }
}
