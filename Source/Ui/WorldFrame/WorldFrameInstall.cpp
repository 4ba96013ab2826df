/*
 * Connects the user interface to the world frame, camera, cursor, player and map code by filling
 * tables of function pointers and handing each one to its owner. WorldFrameInstallHooks is the
 * entry point: it registers the world frame table, then the game UI, tooltip, loot, NPC dialog,
 * quest log, world map and taxi map hooks, and finally the active camera callback. The entries
 * that need the player fetch the active one on each call instead of keeping a pointer, so they can
 * be registered while no player exists and then fall back to a default result or do nothing.
 */
#include "Ui/WorldFrame/WorldFrameInstall.h"
#include "Ui/WorldFrame/CharacterWindowsInt.h"
#include "Ui/WorldFrame/Cinematic.h"

#include "Ui/CGCamera.h"
#include "Ui/CGCharacterModelBase.h"
#include "Ui/GameUIHooks.h"
#include "Ui/CGCursor.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGLootFrame.h"
#include "Ui/CGPortraitButton.h"
#include "Ui/CGTabardModelFrame.h"
#include "Ui/CGTooltip.h"
#include "Ui/CGMinimapFrame.h"
#include "Ui/CGQuestLog.h"
#include "Ui/NpcDialogHooks.h"
#include "Ui/CGTaxiMapFrame.h"
#include "Ui/CGWorldMap.h"
#include "Game/GameClient/TaxiMap.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/WorldHooks.h"
#include "Common/GameObjectDefs/GameObjectDefs.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"

namespace {
// The loot window's view of the player's loot list (item, display id, count per slot).
bool PlayerLootSlot(uint32_t slot, uint32_t* item, uint32_t* displayId, uint32_t* count) {
  // With no active player or an out-of-range slot the outputs are left unwritten, so callers must
  // test the result before reading them. Valid slots run from 0 to LOOT_ENTRIES - 1.
  if (!CGPlayer_C::GetActivePtr() || slot >= LOOT_ENTRIES)
    return false;
  *item      = CGPlayer_C::GetLootSlotField(slot, 0);
  *displayId = CGPlayer_C::GetLootSlotField(slot, 1);
  *count     = CGPlayer_C::GetLootSlotField(slot, 2);
  // An item id of 0 marks an empty slot: the three outputs have been written by then, but the
  // result is still false.
  return *item != 0;
}

void InstallLootHooks() {
  LOOTFRAMEHOOKS h{};
  h.PlayerLootSlot    = PlayerLootSlot;
  h.LootMoney         = [] {
    if (CGPlayer_C* player = CGPlayer_C::GetActivePtr())
      player->LootMoney();
  };
  h.AutostoreLootItem = [](uint32_t serverSlot) {
    if (CGPlayer_C* player = CGPlayer_C::GetActivePtr())
      player->AutostoreLootItem(serverSlot);
  };
  // The cast to CGUnit_C is unchecked, so callers must pass an object that really is a unit.
  h.RenderPortrait    = [](CSimpleTexture* texture, CGObject_C* unit) {
    CGPortraitButton::RenderUnitPortrait(texture, static_cast<CGUnit_C*>(unit));
  };
  CGLootFrame::SetHooks(&h);
}
// The item's count in the player's bags.
uint32_t PlayerItemCount(uint32_t itemId) {
  // Both a missing player and item id 0 give a count of 0, and in those cases the bags are not
  // searched.
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  return player && itemId ? player->m_bag.CountItems((int32_t)itemId, 0) : 0;
}

void InstallNpcDialogHooks() {
  NPCDIALOGHOOKS h{};
  h.ObjectEntry        = [](CGObject_C* o) { return o ? o->m_obj->entry : 0u; };
  h.GameObjectPageLanguage = [](CGObject_C* o) {
    // The type test must come before the downcast, since GetProperty exists for game objects; a
    // null or other kind of object yields 0.
    return o && o->IsA(TYPE_GAMEOBJECT) ? static_cast<CGGameObject_C*>(o)->GetProperty(GOPROP_LANGUAGE) : 0;
  };
  h.GameObjectPageMaterial = [](CGObject_C* o) {
    return o && o->IsA(TYPE_GAMEOBJECT) ? static_cast<CGGameObject_C*>(o)->GetProperty(GOPROP_PAGEMATERIAL) : 0;
  };
  h.PageTextId = [](CGObject_C* o, NPCDIALOGCACHEPROC callback) {
    // The callback travels as an untyped pointer, so the receiver has to cast it back to
    // NPCDIALOGCACHEPROC before calling it.
    return o ? o->GetPageTextId(reinterpret_cast<void*>(callback)) : 0u;
  };
  h.ItemFieldFlags = [](CGObject_C* o) {
    // ITEM_FIELD_FLAGS counts from the start of the object's fields, while words begins after the
    // common object fields, hence the subtraction. A field at CGObjectData_Fields + 3, for
    // example, is read from words[3].
    return o && o->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(o)->m_item->words[ITEM_FIELD_FLAGS - CGObjectData_Fields]
                                  : 0u;
  };
  h.ReadItem = [](CGObject_C* o) {
    CGPlayer_C* player = CGPlayer_C::GetActivePtr();
    if (player && o && o->IsA(TYPE_ITEM))
      player->ReadItem(static_cast<CGItem_C*>(o));
  };
  h.KnowsLanguage = [](uint32_t language, uint32_t* skill) {
    CGPlayer_C* player = CGPlayer_C::GetActivePtr();
    // Without a player the answer is false and skill is not written.
    return player && player->KnowsLanguage(language, skill);
  };
  h.PlayerItemCount = PlayerItemCount;
  h.CanUseItem      = [](const ItemStats_C* record) -> int {
    CGPlayer_C* player = CGPlayer_C::GetActivePtr();
    uint32_t    error  = 0;
    // Without a player the item counts as usable, giving 1. Otherwise the player's verdict is
    // returned, and the error code it fills in is dropped because the hook has no way to report
    // it.
    return !player || player->CanUseItem(record, &error);
  };
  NpcDialogSetHooks(&h);
}

void InstallWorldMapRow() {
  GAMEUIMODULEHOOKS worldMap         = {};
  worldMap.Initialize                = CGWorldMap::Initialize;
  worldMap.Shutdown                  = CGWorldMap::Shutdown;
  worldMap.RegisterScriptFunctions   = CGWorldMap::RegisterScriptFunctions;
  worldMap.UnregisterScriptFunctions = CGWorldMap::UnregisterScriptFunctions;
  GameUISetModuleHooks(GAMEUIMODULE_WORLDMAP, &worldMap);
  // This world frame table carries a single entry and leaves the others null; it is passed after
  // the full table from WorldFrameInstallHooks.
  WORLDFRAMEHOOKS h{};
  h.WorldMapSetToCurrentZone = CGWorldMap::SetMapToCurrentZone;
  WorldFrameSetHooks(&h);
}

void InstallTaxiMapHooks() {
  TAXIMAPFRAMEHOOKS h{};
  h.Texture   = TaxiMapGetTexture;
  h.TexCoords = TaxiMapGetTexCoords;
  h.NodeType  = TaxiMapGetNodeType;
  h.HasPath   = TaxiMapHasPath;
  h.PathCost  = TaxiMapGetPathCost;
  h.Route     = TaxiMapSetRoute;
  CGTaxiMapFrame::SetHooks(&h);
}
}  // namespace

void WorldFrameInstallHooks() {
  WORLDFRAMEHOOKS h{};
  h.Create                          = CGWorldFrame::Create;
  h.CreatePlayerModel               = CGCharacterModelBase::Create;
  h.CreateTabardModel               = CGTabardModelFrame::Create;
  h.SetCameraTarget                 = CGWorldFrame::SetCameraTarget;
  h.OnPlayerEquipmentChanged        = CGWorldFrame::OnPlayerEquipmentChanged;
  h.AddFadeOutObject                = CGWorldFrame::AddFadeOutObject;
  h.GetScreenCoordinates            = CGWorldFrame::GetScreenCoordinates;
  // The camera entries turn a member call into a plain function taking the camera as first
  // argument. They dereference it directly, so it must not be null.
  h.CameraSetTransport              = [](CGCamera* camera, uint64_t guid) { camera->SetTransport(guid); };
  h.CameraAddCameraShakeAt          = [](CGCamera* camera, uint32_t shakeId, const NQuillan::C3Vector& position) {
    camera->AddCameraShakeAt(shakeId, position);
  };
  h.InputUpdateMovement             = [] { CGInputControl::UpdateMovement(); };
  h.InputClearControlBit            = [](uint32_t bits) { CGInputControl::ClearControlBit(bits); };
  h.CursorInitialize                = CGCursor::Initialize;
  h.CursorDestroy                   = CGCursor::Destroy;
  h.CursorSetCursorType             = CGCursor::SetCursorType;
  h.CursorSetDefaultCursorType      = CGCursor::SetDefaultCursorType;
  h.CursorSetMoneyIcon              = CGCursor::SetMoneyIcon;
  h.CursorSetIcon                   = CGCursor::SetIcon;
  h.CursorClearMoney                = CGCursor::ClearMoney;
  h.CursorClearIcon                 = CGCursor::ClearIcon;
  h.CursorSetItem                   = CGCursor::SetItem;
  h.CursorSetItemById               = CGCursor::SetItemById;
  h.MinimapCreate                   = CGMinimapFrame::Create;
  h.MinimapInitialize               = CGMinimapFrame::Initialize;
  h.MinimapShutdown                 = CGMinimapFrame::Shutdown;
  h.MinimapPing                     = CGMinimapFrame::OnMinimapPing;
  h.ContainerItemChanged            = ContainerFrameOnItemChanged;
  h.ContainerCooldownUpdate         = ContainerFrameOnCooldownUpdate;
  h.ContainerOpenBag                = ContainerFrameOpenBag;
  h.BankOpen                        = BankFrameOpen;
  h.InventoryItemChanged            = PaperDollOnInventoryItemChanged;
  h.UpdateSkills                    = PaperDollUpdateSkills;
  h.CinematicStart                  = CinematicStart;
  h.CinematicStop                   = CinematicStop;
  h.CinematicRequestStop            = CinematicRequestStop;
  WorldFrameSetHooks(&h);
  GAMEUIHOOKS ui          = {};
  ui.ItemQualityColorCode = CGTooltip::ItemQualityColorCode;
  GameUISetHooks(&ui);
  CGTooltip::InstallHooks();
  InstallLootHooks();
  InstallNpcDialogHooks();
  CGQuestLog::InstallHooks();
  InstallWorldMapRow();
  InstallTaxiMapHooks();
  // The world frame is tested on each call, so the callback can be registered before a frame
  // exists and returns null until there is one. The explicit return type fixes the result as
  // CSimpleCamera*, whichever pointer type GetActiveCamera returns.
  WorldSetActiveCamera([]() -> CSimpleCamera* {
    return CGWorldFrame::GetWorldFrame() ? CGWorldFrame::GetActiveCamera() : nullptr;
  });
}
