// The player's look assembled on the client: the model file of its display, the texture component
// and geosets of race, sex and customisation, the worn items' pieces put on and taken off, the
// reaction to a changed equipment slot, and the guild tabard.
#include "Object/ObjectClient/Player_CInt.h"

#include "Base/Status.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Component/ComponentItemModels.h"
#include "Console/ConsoleClient.h"
#include "Game/GuildTabard.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Model/Model.h"
#include "Object/ItemStats.h"
#include "Os/OSSystem.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGSpellBookFrame.h"
#include "YErr.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

constexpr uint32_t MODELDATA_CUSTOMISABLE = 0x4;
constexpr uint32_t ITEMDISPLAY_GUILD_TABARD = 0x1;
constexpr uint32_t SPELL_ATTR_RANGED      = 0x2;
constexpr uint32_t CANCEL_REASON_RANGED   = 14;

uint32_t Race(const CGUnit_C* unit) { return unit->UnitWord(UF_BYTES_0) & 0xFF; }
uint32_t Sex(const CGUnit_C* unit)  { return (unit->UnitWord(UF_BYTES_0) >> 16) & 0xFF; }
// Byte 0 is the lowest: for 0x04030201, n = 2 gives 0x03. n must stay within 0 to 3, or the shift
// is as wide as the word or wider.
uint32_t Byte(uint32_t word, uint32_t n) { return (word >> (8 * n)) & 0xFF; }

// The bound comes first because shifting by 32 or more is undefined; a slot such as 255 is simply
// not a component slot.
bool IsComponentSlot(uint32_t slot) { return slot < 32 && (PLAYER_COMPONENT_SLOTS & (1u << slot)); }
bool IsHandSlot(uint32_t slot)      { return slot < 32 && (PLAYER_HAND_SLOTS & (1u << slot)); }

// Slot 17 shows only while the ranged weapon is drawn.
bool IsSlotShown(const CGUnit_C* unit, uint32_t slot) {
  return slot != INVSLOT_RANGED || unit->GetSheathState() == 2;
}

// Sheathe type 3 and 7 go on the hip.
bool HipSheathe(const CGItem_C* item) {
  // No item counts as type 0, so callers may pass the null of an empty slot.
  uint32_t type = item ? item->GetSheathType() : 0;
  return type == 3 || type == 7;
}

// Fits the callback form that GuildGetTabardInfo takes. It only notes the guild; no player's look
// is changed from inside the callback.
void OnGuildArrived(uint32_t guildId, int) { CGPlayer_C::OnGuildRecordArrived(guildId); }

}  // namespace

// ---- the model file ----------------------------------------------------------------------------------
// A display of 0 takes the race and sex display (the construction reported it).
const char* CGPlayer_C::GetModelFileName() {
  uint32_t race = Race(this), sex = Sex(this);
  // Read as signed because the table lookups take signed ids.
  int32_t  id   = (int32_t)m_unit->words[UF_DISPLAYID];
  if (!id)
    id = GetRaceDisplayId(race, sex);
  const CreatureDisplayInfoRec* display = g_creatureDisplayInfoDB.GetRecord(id);
  if (!display) {
    PlayerWarn("INVALIDPLAYERDISPLAYID|%d|%d|%d", id, (int)race, (int)sex);
    return PLAYER_NO_MODEL_NAME;
  }
  const CreatureModelDataRec* model = g_creatureModelDataDB.GetRecord(display->m_ModelID);
  if (!model || !model->m_ModelName) {
    PlayerWarn("INVALIDPLAYERMODELRECORD|%d|%d|%d", display->m_ModelID, (int)race, (int)sex);
    return PLAYER_NO_MODEL_NAME;
  }
  return model->m_ModelName;
}

// ---- components ----------------------------------------------------------------------------------------
uint32_t CGPlayer_C::InitComponents() {
  // Needs the model data to be set already. A model without the customisable flag gets neither
  // texture component nor geosets, and the other methods here test both handles for that reason.
  if (!m_modelData || !((uint32_t)m_modelData->m_Flags & MODELDATA_CUSTOMISABLE))
    return 0;
  uint32_t start = OsGetAsyncTimeMs();
  HMODEL   model = CharModel();
  if (!model)
    return 0;
  // One word packs four choices, lowest byte first: skin, face, hair style, hair colour. The
  // facial style sits in byte 1 of the second word.
  uint32_t race = Race(this), sex = Sex(this), looks = m_plyr->words[PF_BYTES];
  uint32_t skin = Byte(looks, 0), face = Byte(looks, 1), hairStyle = Byte(looks, 2), hairColor = Byte(looks, 3);
  uint32_t facialStyle = Byte(m_plyr->words[PF_BYTES_2], 1);
  HTEXTURE base = CharCustomizationSetBaseTextures(model, race, sex, skin, 0);
  if (!base) {
    // A skin the data lacks leaves the model with its own textures.
    PlayerWarn("Error, skinID %d on character %s (race/sex is %d/%d) cannot be loaded, is it a missing file?", (int)skin,
               GetName() ? GetName() : "", (int)race, (int)sex);
  } else {
    m_texComponent = TexComponentCreate(base, race, sex, skin, 0, 0);
    // The base texture handle is only needed to create the component and is closed here, whether
    // or not the creation succeeded.
    HandleClose(base);
  }
  if (m_texComponent) {
    CharCustomizationAddFace(model, m_texComponent, race, sex, face, skin, 0);
    CharCustomizationAddHair(model, m_texComponent, race, sex, hairStyle, hairColor);
    CharCustomizationAddFacialHair(model, m_texComponent, race, sex, facialStyle, hairColor);
  }
  // The lookup's answer is not tested, so these ones are the values used when the table has no
  // entry.
  uint32_t facial[3] = {1, 1, 1};
  CharCustomizationGetFacialHair(race, sex, facialStyle, facial);
  m_geosetHandle = CharGeosetCreate(model);
  // Runs even without a geoset handle, because the words it fills are what a removed helm is
  // restored from.
  InitHairGeosets();
  if (m_geosetHandle) {
    CharCustomizationSetGeosets(m_geosetHandle, facial[0], facial[1], facial[2], 2);
    CharCustomizationSetHairGeoset(m_geosetHandle, race, sex, hairStyle);
  }
  uint32_t elapsed = OsGetAsyncTimeMs() - start;
  // A run of 12 ms returns 12; one of 40 ms is logged and returns 0, so the caller cannot tell a
  // slow run from one that did nothing.
  if (elapsed <= 15)
    return elapsed;
  OsOutputDebugString("CGPlayer_C::InitComponents(): %dms\n", (int)elapsed);
  return 0;
}

// Word 0 holds the hair, words 1 to 3 the facial hair and word 7 a fixed 2; the rest are zero.
// ShowItemComponents passes them along with a helm, and HideItemComponents puts them back. A
// failed facial lookup leaves words 1 to 3 at zero.
void CGPlayer_C::InitHairGeosets() {
  std::fill(std::begin(m_geosetWords), std::end(m_geosetWords), 0u);
  uint32_t race = Race(this), sex = Sex(this);
  m_geosetWords[0] = CharCustomizationGetHairGeoset(race, sex, Byte(m_plyr->words[PF_BYTES], 2));
  m_geosetWords[7] = 2;
  uint32_t facial[3];
  if (CharCustomizationGetFacialHair(race, sex, Byte(m_plyr->words[PF_BYTES_2], 1), facial))
    std::copy(facial, facial + 3, m_geosetWords + 1);
}

void CGPlayer_C::ShowItemComponents(uint32_t displayId, uint32_t inventoryType, uint32_t slot, int apply) {
  // Both numbers are used as an index or a table key below, so they are checked before anything is
  // stored.
  if (inventoryType >= INDEX_NUMSLOTS || slot >= NUM_EQUIP_SLOTS) {
    PlayerWarn("PLAYERBADINVENTORYTYPE|0x%016" PRIX64 "|%u|%u", GetGUID(), inventoryType, slot);
    return;
  }
  // Recorded before the table lookup: HideItemComponents works from this record and not from the
  // item.
  if (IsComponentSlot(slot))
    m_components[slot] = {displayId, inventoryType};
  const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)displayId);
  if (m_texComponent) {
    if (IsComponentSlot(slot) && display) {
      CStatus status;
      TexComponentAddItem(&status, Sex(this), m_texComponent, display, inventoryType, 1);
      if (status.GetMaxSeverity() >= SYSMSG_ERROR) {
        char text[512];
        status.GetText(text, sizeof text, SYSMSG_ERROR);
        NQuillan::C3Vector at;
        GetPosition(&at);
        PlayerWarn("player 0x%" PRIX64 "(%s)(%g,%g,%g): %s", GetGUID(), GetName() ? GetName() : "", at.x, at.y, at.z,
                   text);
        return;
      }
    }
    if (display) {
      if (slot == INVSLOT_TABARD && inventoryType == INVTYPE_TABARD)
        RefreshGuildTabard();
      if (m_geosetHandle)
        CharCustomizationEquipItem(m_geosetHandle, display, inventoryType, m_texComponent, Race(this), 1);
    }
  }
  // The geoset changes above only take effect with this call, so a caller that makes several
  // changes can pass 0 and apply them once.
  if (apply && m_geosetHandle)
    CharCustomizationApplyGeosets(m_geosetHandle, 0);
  // Follows the apply, so that the helm's hiding of hair and face is laid over the applied
  // geosets.
  if (slot == INVSLOT_HEAD && m_geosetHandle && display)
    ComponentSetHelmGeosets(m_geosetHandle, display, Race(this), m_geosetWords, PLAYER_GEOSET_WORDS);
  m_displayFlags &= ~UNITDISP_READY;
}

void CGPlayer_C::HideItemComponents(uint32_t slot, int apply, int, int) {
  if (slot >= NUM_EQUIP_SLOTS)
    return;
  // Hair and facial hair come back before the helm itself is taken off, using the words saved by
  // InitHairGeosets.
  if (slot == INVSLOT_HEAD && m_geosetHandle) {
    ComponentSetPreferredGeosets(m_geosetHandle, m_geosetWords, PLAYER_GEOSET_WORDS);
    CharCustomizationSetHairGeoset(m_geosetHandle, Race(this), Sex(this), Byte(m_plyr->words[PF_BYTES], 2));
  }
  // The record is used because the old item may no longer exist. This is a reference into the
  // array, so the entry must not be reset until the last use of it below.
  const PLAYERCOMPONENT&    worn    = m_components[slot];
  const ItemDisplayInfoRec* display = worn.displayId ? g_itemDisplayInfoDB.GetRecord((int32_t)worn.displayId) : nullptr;
  if (m_texComponent && display && worn.inventoryType) {
    if (IsComponentSlot(slot))
      TexComponentRemoveItem(m_texComponent, display, worn.inventoryType);
    if (m_geosetHandle)
      CharCustomizationUnequipItem(m_geosetHandle, display, worn.inventoryType, m_texComponent);
  }
  if (apply && m_geosetHandle)
    CharCustomizationApplyGeosets(m_geosetHandle, 0);
  m_components[slot] = {};
  DetachItemModels(slot);
  m_displayFlags &= ~UNITDISP_READY;
}

// ---- the equipment-slot change ------------------------------------------------------------------------
void CGPlayer_C::OnEquipmentSlotChanged(uint32_t slot, uint64_t oldGUID) {
  // The slot already holds the new item when this runs, which is why the old guid has to be passed
  // in.
  uint64_t newGUID = SlotGUID(slot);
  ConsolePrintf("Removed item, added item: %016" PRIX64, 0, newGUID);
  if (oldGUID == newGUID || slot >= NUM_EQUIP_SLOTS)
    return;
  CGTradeSkillFrame::UpdateTradeSkillList();
  CGCraftInfo::UpdateCraftList();
  CGQuestLog::UpdateQuestLog();
  CGItem_C* oldItem = PlayerItemByGUID(oldGUID);
  CGItem_C* newItem = PlayerItemByGUID(newGUID);
  if (oldItem)
    CGActionBarFrame::UpdateSpellButtons(oldItem->m_obj->entry);
  if (newItem)
    CGActionBarFrame::UpdateSpellButtons(newItem->m_obj->entry);
  // Pairs with EndDisplayUpdate below; no return may come between the two.
  BeginDisplayUpdate();
  if (IsSlotShown(this, slot))
    ShowSlotChange(slot, oldGUID, newGUID);
  EndDisplayUpdate();
  uint32_t sheath = GetSheathState();
  if (slot == INVSLOT_RANGED && sheath == 2) {
    // Only an emptied slot resets the mode. The ranged spell below is cancelled either way, also
    // when one weapon replaces another.
    if (!newGUID)
      m_weaponMode = 0;
    const SpellRec* spell = m_castingSpell ? g_spellDB.GetRecord((int32_t)m_castingSpell) : nullptr;
    if (spell && (spell->m_Attributes & SPELL_ATTR_RANGED))
      SpellHooks().CancelSpell(1, 1, CANCEL_REASON_RANGED);
  }
  // A change to a ranged weapon that is not drawn does not alter the ready stance, so it is left
  // out.
  if (slot == INVSLOT_MAINHAND || slot == INVSLOT_OFFHAND || (slot == INVSLOT_RANGED && sheath == 2)) {
    if (UpdateReadyAnim(0))
      PlayBaseAnim(0);
  }
  // The paper doll follows the hand slots through its own inventory watch; the spell book's
  // current spell may hang on the main hand's weapon.
  if (slot == INVSLOT_MAINHAND)
    CGSpellBookFrame::UpdateCurrentSpell();
}

void CGPlayer_C::ShowSlotChange(uint32_t slot, uint64_t oldGUID, uint64_t newGUID) {
  CGItem_C* newItem = PlayerItemByGUID(newGUID);
  bool      hand    = IsHandSlot(slot);
  // With weapons drawn, or for a slot that is not a hand, the pieces are swapped at once and no
  // sheathe animation is needed.
  if (GetSheathState() != 0 || !hand) {
    // Hiding applies the geosets only when nothing follows; otherwise the new item's call does it,
    // which avoids showing the bare state in between.
    if (oldGUID)
      HideItemComponents(slot, !newGUID, 0, 1);
    if (newItem && newItem->GetItemStats()) {
      EquipItemModel(newGUID, slot, 0, hand, -1);
      ShowItemComponents(newItem->GetDisplayID(), newItem->GetInventoryType(), slot, 1);
    }
    // Covers the case where a new guid is set but its item or stats are not there yet: the hide
    // above was told not to apply, and nothing was shown after it.
    if (m_geosetHandle)
      CharCustomizationApplyGeosets(m_geosetHandle, 0);
    return;
  }
  // Weapons sheathed: a hand change plays the sheathe animation of that hand.
  int ran = 0;
  // The old main-hand item now sits in the off hand, so it moved across; one call then sets the
  // animation of both hands.
  if (oldGUID && newGUID && slot == INVSLOT_MAINHAND && SlotGUID(INVSLOT_OFFHAND) == oldGUID) {
    m_animFlags |= 0x800;
    SetSheatheAnimFor(INVSLOT_MAINHAND, 1, 1);
    ran = 1;
  } else if (!(oldGUID && newGUID && slot == INVSLOT_OFFHAND && SlotGUID(INVSLOT_MAINHAND) == newGUID)) {
    m_animFlags |= 0x800;
    // One item of the hip kind, old or new, is enough to choose the hip animation.
    SetSheatheAnimFor(slot, HipSheathe(PlayerItemByGUID(oldGUID)) || HipSheathe(newItem), 0);
    ran = 1;
  }
  HideItemComponents(slot, !newGUID, ran, 0);
  if (newItem && newItem->GetItemStats()) {
    EquipItemModel(newGUID, slot, ran, 0, -1);
    ShowItemComponents(newItem->GetDisplayID(), newItem->GetInventoryType(), slot, 1);
  }
}

// On selects animation 90, off selects 89. With both set, the two hands get the same one whichever
// slot was named. Any slot other than the two hands is refused by the assertion.
void CGPlayer_C::SetSheatheAnimFor(uint32_t slot, int on, int both) {
  if (!YASSERTTEXT(slot == INVSLOT_MAINHAND || slot == INVSLOT_OFFHAND,
                   "(slot == INVSLOT_MAINHAND) || (slot == INVSLOT_OFFHAND)"))
    return;
  int32_t anim = on ? 90 : 89;
  if (slot == INVSLOT_MAINHAND || both)
    m_sheatheAnims[0] = anim;
  if (slot == INVSLOT_OFFHAND || both)
    m_sheatheAnims[1] = anim;
  RefreshSheathing();
}

// ---- the guild tabard --------------------------------------------------------------------------------
bool CGPlayer_C::RefreshGuildTabard() {
  // The name text and the save event are brought up to date even when no tabard is worn, since the
  // returns come after them.
  UpdateNameText();
  CGScriptEvents::SignalEvent(EVENT_TABARD_CANSAVE_CHANGED);
  // The slot count is checked before the slot is read, as the bag may not have its slots yet.
  CGItem_C* item = m_bag.SlotCount() > INVSLOT_TABARD ? SlotItem(INVSLOT_TABARD) : nullptr;
  if (!m_texComponent || !item || item->GetInventoryType() != INVTYPE_TABARD)
    return false;
  const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)item->GetDisplayID());
  if (!display || !((uint32_t)display->m_Flags & ITEMDISPLAY_GUILD_TABARD))
    return false;
  CGScriptEvents::SignalUnitEvent(GetGUID(), EVENT_PLAYER_GUILD_UPDATE);
  // Left unset on purpose of the order below: they are read only after GuildGetTabardInfo returns
  // true. Mind that it gives the background last, while ComponentSetTabard takes it first.
  int32_t emblem, emblemColor, border, borderColor, background;
  if (GuildGetTabardInfo(m_plyr->words[PF_GUILDID], OnGuildArrived, &emblem, &emblemColor, &border, &borderColor,
                         &background) &&
      ComponentSetTabard(m_texComponent, background, emblem, emblemColor, border, borderColor))
    return true;
  // Without the guild's data, or when the emblem cannot be set, the tabard's plain display is
  // worn. The answer is still true, because a tabard was put on.
  ComponentAddTabardItem(Sex(this), m_texComponent, display, INVTYPE_TABARD);
  return true;
}

void CGPlayer_C::OnGuildRecordArrived(uint32_t guildId) { PlayerState().guildArrivals.push_back(guildId); }

void CGPlayer_C::RefreshTabardIfGuildArrived() {
  uint32_t                     guild    = m_plyr->words[PF_GUILDID];
  // The search is finished before the refresh runs. That matters because the refresh may ask for
  // the guild again, and its callback adds to this same list.
  const std::vector<uint32_t>& arrivals = PlayerState().guildArrivals;
  if (guild && std::find(arrivals.rbegin(), arrivals.rend(), guild) != arrivals.rend())
    RefreshGuildTabard();
}

void PlayerClearGuildArrivals() {
  // Swapping with an empty vector also gives back the memory, which clear() does not promise.
  std::vector<uint32_t>().swap(PlayerState().guildArrivals);
  PlayerState().arrivalsSeen = 0;
}

// Acts on the active player, not on the object it is called for. The setting flips even when there
// is no player or model to draw on.
void CGPlayer_C::TogglePlayerBounds() {
  PLAYERSTATE& state = PlayerState();
  state.showBounds   = !state.showBounds;
  CGPlayer_C* player = GetActivePtr();
  if (!player || !player->m_model)
    return;
  if (state.showBounds)
    ModelShowBoundingSphere(player->m_model);
  else
    ModelHideBoundingSphere(player->m_model);
}
