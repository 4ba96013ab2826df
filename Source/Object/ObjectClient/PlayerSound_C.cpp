// The player's own sounds: its chances per sound type, foley and impact material from the
// chest item, the cast sound of "$TRD", and the voice macro it asks the server to play.
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitSound.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Base/CDataStore.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundCombat.h"
#include "SoundInterface/SoundInterface.h"

using NQuillan::C3Vector;

namespace {

constexpr uint32_t MSG_PLAY_VOCAL      = 468;
constexpr uint32_t VOCAL_CATEGORIES    = 12;
constexpr uint32_t ITEM_CLASS_ARMOUR   = 4;
constexpr uint32_t MATERIAL_FLAG_SOFT  = 0x2;
constexpr uint32_t MATERIAL_FLAG_HARD  = 0x4;
constexpr float    CAST_SOUND_RAISE    = 1.0f;

uint32_t PlayerChance(uint32_t soundType) {
  switch (soundType) {
  case UNITSOUND_ATTACK: return 35;
  case UNITSOUND_WOUND:  return 30;
  case UNITSOUND_FDX:    return 40;
  default:               return 100;
  }
}

// The item of inventory entry 4 when it is a known item.
CGItem_C* CGPlayerChestItem(CGPlayer_C* player) {
  CGBag* inventory = player->GetInventory();
  if (!YASSERTTEXT(inventory, "inventory"))
    return nullptr;
  uint64_t    guid   = player->SlotGUID(INVSLOT_CHEST);
  CGObject_C* object = guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr;
  return object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr;
}

}  // namespace

void CGPlayer_C::PlaySoundType(uint32_t soundType, int force) {
  PlaySoundTypeAt(soundType, force, PlayerChance(soundType));
}

void CGPlayer_C::PlayCreatureFoley() {
  CGItem_C* item = CGPlayerChestItem(this);
  if (!item || !item->GetItemStats())
    return;
  C3Vector at;
  GetPosition(&at);
  UnitSoundOutput().PlayMaterial(item->GetMaterial(), at);
}

uint32_t CGPlayer_C::GetImpactMaterial() {
  // The chest item's class and material come from its cached record; an item whose record is
  // not cached yet counts as no armour.
  CGItem_C* item = CGPlayerChestItem(this);
  if (!item || !item->GetItemStats() || item->GetClassID() != ITEM_CLASS_ARMOUR)
    return 0;
  const MaterialRec* material = g_materialDB.GetRecord((int32_t)item->GetMaterial());
  if (!material)
    return 0;
  if (material->m_Flags & MATERIAL_FLAG_SOFT)
    return 2;
  return (material->m_Flags & MATERIAL_FLAG_HARD) ? 1 : 0;
}

void CGPlayer_C::PlayCastSound() {
  if (m_torsoState == ANIM_STATE_EMOTE || !m_castingSpell)
    return;
  const SpellRec* spell = g_spellDB.GetRecord((int32_t)m_castingSpell);
  if (!spell) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "NOSPELLIDFOUND|%d", (int32_t)m_castingSpell);
    return;
  }
  const SpellVisualRec* visual = g_spellVisualDB.GetRecord(spell->m_SpellVisualID);
  if (!visual) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "SPELLVISUALIDNOTFOUND|%d", spell->m_SpellVisualID);
    return;
  }
  // The cast sound is the sound of the visual's cast kit.
  const SpellVisualKitRec* kit = g_spellVisualKitDB.GetRecord(visual->m_Kit[1]);
  if (kit && kit->m_SoundID)
    PlayRaised(kit->m_SoundID, CAST_SOUND_RAISE, -1);
}

void CGPlayer_C::PlayVocal(uint32_t category) {
  if (category >= VOCAL_CATEGORIES || GetGUID() != GetActive())
    return;
  CDataStore msg;
  msg.Put(MSG_PLAY_VOCAL).Put(category);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

void UnitRoundInfoInit(UNITROUNDINFO* info, uint64_t attacker, uint64_t victim) {
  if (!YASSERTTEXT(info, "info"))
    return;
  info->attacker    = attacker;
  info->victim      = victim;
  info->hitFlags    = 0;
  info->damage      = 0;
  info->victimState = 0;
  info->reaction    = 0;
  for (int32_t& state : info->states)
    state = -1;
}
