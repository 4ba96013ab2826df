// CGPlayer_C: the class itself. Construction from the create block, post-initialisation, disable
// and re-enable, destruction, the local and the real active player, the slots answered from the
// player's fields, and the inventory queries.
#include "Object/ObjectClient/Player_CInt.h"

#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "FrameScript/FrameScript.h"
#include "Object/Movement/Movement.h"
#include "Os/OSSystem.h"
#include "Os/Time.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundSpeech.h"
#include "Ui/CGGameUI.h"
#include "YErr.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Set through SetRealActivePlayer and kept apart from the manager's active GUID. It must be
// non-zero whenever the manager has an active player, which GetRealActivePlayer asserts.
uint64_t                 s_realActivePlayer;
// Borrowed, not copied: the table given to PlayerSetClientHooks must stay alive while it is set.
// Both the table and the single entry may be null, so each use tests the two before calling.
const PLAYERCLIENTHOOKS* s_clientHooks;
// One buffer per tag (0 AFK, 1 DND, 2 GM), so the three texts can be held side by side. All
// players share them: asking another player for the same tag overwrites the text returned before.
char                     s_chatTag[3][64];

// The post-init timer carries the manager it was armed for: a manager that is no longer the
// world's is never made current again (the timer is killed before it goes).
void PostInitTimer(const EvtIdleData*, void* param) {
  PLAYERSTATE& state = PlayerState();
  // The handle is dropped before anything else runs, so a PlayerKillPostInitTimer reached from the
  // calls below finds nothing to kill.
  state.postInitTimer = 0;
  ClntObjMgrSetCurrent(static_cast<ClntObjMgr*>(param));
  if (s_clientHooks && s_clientHooks->SetCharacterLoggedIn)
    s_clientHooks->SetCharacterLoggedIn(1);
  // Outstanding reads are waited for before the cinematic starts or the loading screen is lifted.
  AsyncFileReadWaitAll();
  if (state.pendingCinematic) {
    // The id is copied and cleared before the call, so one request starts one cinematic even if
    // StartCinematic comes back here. On this path the loading screen hook is not called.
    uint32_t cinematic     = state.pendingCinematic;
    state.pendingCinematic = 0;
    CGGameUI::StartCinematic(cinematic);
  } else if (s_clientHooks && s_clientHooks->LoadingScreenDisable) {
    s_clientHooks->LoadingScreenDisable();
  }
}

// The result is never null: a tag that is off, or a token without text, gives an empty string. A
// text of more than 63 bytes is cut.
const char* ChatTag(uint32_t index, bool on, const char* token) {
  s_chatTag[index][0] = '\0';
  if (!on)
    return s_chatTag[index];
  const char* text = FrameScript_GetText(token, -1, 0);
  snprintf(s_chatTag[index], sizeof s_chatTag[index], "%s", text ? text : "");
  return s_chatTag[index];
}

// Reinterprets the bits of the field word rather than converting its number: 0x3F800000 reads as
// 1.0, not 1065353216. The memcpy does this without breaking the aliasing rules.
float PlayerFloat(const CGPlayerData* plyr, uint32_t word) {
  float value;
  memcpy(&value, &plyr->words[word], sizeof value);
  return value;
}

}  // namespace

// ---- module state and look-ups --------------------------------------------------------------------
PLAYERSTATE& PlayerState() {
  // Built on the first call, so code running during static initialisation can use the state
  // whatever the order of the files.
  static PLAYERSTATE s_state;
  return s_state;
}

CGPlayer_C* PlayerByGUID(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  // static_cast checks nothing at run time, so the IsA test has to come first. The unit and item
  // look-ups below follow the same pattern.
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

CGUnit_C* PlayerUnitByGUID(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

CGItem_C* PlayerItemByGUID(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr;
}

void PlayerWarn(const char* format, ...) {
  char    text[SYSMSG_MAXTEXT + 1];
  va_list args;
  va_start(args, format);
  // The text is formatted here and handed on as a "%s" argument, so a percent sign inside it is
  // not taken for a conversion. Longer text is cut at SYSMSG_MAXTEXT characters.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SysMessagePrintf(SYSMSG_WARNING, PLAYER_WARNING_CATEGORY, "%s", text);
}

bool PlayerMovesItself(const CGUnit_C* unit) {
  uint32_t flags = unit->GetUnitFlags();
  // This bit decides alone, before the type and charm tests, so it also holds for units that are
  // not players.
  if (flags & 0x1000000)
    return true;
  if (!unit->IsA(TYPE_PLAYER) || unit->UnitGUID(UF_CHARMEDBY))
    return false;
  // Bit 0x1 always forbids, and bit 0x2 overrides the 0xC00004 group. Flags 0 give true, 0x4
  // false, 0x6 true and 0x7 false.
  return ((flags & 0x2) || !(flags & 0xC00004)) && !(flags & 0x1);
}

// May be called at any time and repeatedly, since a zero handle means that no timer is armed. The
// callback passed here must be the one given to EventSetTimer in PostInitActive.
void PlayerKillPostInitTimer() {
  PLAYERSTATE& state = PlayerState();
  if (state.postInitTimer)
    EventKillTimer(state.postInitTimer, reinterpret_cast<const void*>(PostInitTimer), "PlayerPostInitTimer");
  state.postInitTimer = 0;
}

uint32_t PlayerPostInitTimer() { return PlayerState().postInitTimer; }

namespace {
// Folds both halves so that GUIDs differing only in the high word still spread: 0x0000000500000007
// gives 7 ^ 5 = 2. Find and New must use the same hash, or a stored record is not found again.
uint32_t GUIDHash(uint64_t guid) { return (uint32_t)guid ^ (uint32_t)(guid >> 32); }
}  // namespace

ITEMEXPIRATION* PlayerFindItemExpiration(uint64_t item, bool create) {
  TYHashTable<ITEMEXPIRATION, CHashKeyGUID>& table = PlayerState().itemExpirations;
  ITEMEXPIRATION* record = table.Find(GUIDHash(item), CHashKeyGUID(item));
  if (record || !create)
    return record;
  // The server names items the client may never see: the store keeps the newest records only.
  uint32_t count = 0;
  // Counted by walking the table, which happens only when a new record is about to be made.
  for (ITEMEXPIRATION* r = table.Head(); r; r = table.Next(r))
    ++count;
  if (count >= PLAYER_MAX_ITEM_EXPIRATIONS) {
    // Taking the head as the oldest relies on the table being walked in insertion order. With 1024
    // records held, one goes and the new one brings the count back to 1024. A record pointer kept
    // from an earlier call may be the one freed here.
    ITEMEXPIRATION* oldest = table.Head();
    PlayerWarn("ITEMEXPIRATIONFULL|0x%016" PRIX64, oldest->m_key.m_guid);
    table.Delete(oldest);
  }
  return table.New(GUIDHash(item), CHashKeyGUID(item));
}

void PlayerDeleteItemExpiration(ITEMEXPIRATION* record) {
  if (record)
    PlayerState().itemExpirations.Delete(record);
}

// Overwrites the whole record, making it if needed. A null enchantTimes zeroes the enchantment
// times; otherwise it must hold ITEM_EXPIRATION_ENCHANTMENTS entries.
void PlayerSetItemExpiration(uint64_t item, uint32_t duration, const uint32_t* enchantTimes) {
  ITEMEXPIRATION* record = PlayerFindItemExpiration(item, true);
  record->duration = duration;
  for (uint32_t i = 0; i < ITEM_EXPIRATION_ENCHANTMENTS; ++i)
    record->enchantTimes[i] = enchantTimes ? enchantTimes[i] : 0;
}

// Never creates a record, so asking about an unknown item cannot push out another. The pointer is
// good only until the record is deleted, evicted or cleared.
const ITEMEXPIRATION* PlayerGetItemExpiration(uint64_t item) {
  return PlayerState().itemExpirations.Find(GUIDHash(item), CHashKeyGUID(item));
}

void PlayerClearItemExpirations() { PlayerState().itemExpirations.Clear(); }

void PlayerSetClientHooks(const PLAYERCLIENTHOOKS* hooks) { s_clientHooks = hooks; }

void PlayerSendWho(const char* filter) {
  if (s_clientHooks && s_clientHooks->SendWho)
    s_clientHooks->SendWho(filter);
}

int PlayerIsCharacterLoggedIn() {
  return s_clientHooks && s_clientHooks->IsCharacterLoggedIn ? s_clientHooks->IsCharacterLoggedIn() : 0;
}

uint32_t PlayerTradeGetMoney() {
  return s_clientHooks && s_clientHooks->TradeGetMoney ? s_clientHooks->TradeGetMoney() : 0;
}

void PlayerTradeRemoveMoney(uint32_t amount) {
  if (s_clientHooks && s_clientHooks->TradeSendRemoveMoney)
    s_clientHooks->TradeSendRemoveMoney(amount);
}

bool PlayerIsIgnored(uint64_t guid) { return s_clientHooks && s_clientHooks->IsIgnored && s_clientHooks->IsIgnored(guid); }

int PlayerTaxiMapLoad(uint32_t node, float rect[4], uint64_t reachable, uint64_t known) {
  if (!s_clientHooks || !s_clientHooks->TaxiMapLoad)
    return 0;
  return s_clientHooks->TaxiMapLoad((int32_t)node, rect, reachable, known);
}

// ---- construction ------------------------------------------------------------------------------------
CGPlayer_C::CGPlayer_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGUnit_C(fieldBlock, time, create), m_plyr(nullptr) {
  // While the unit's constructor runs the object is not yet a player, so a virtual call there
  // cannot reach this override. m_plyr and m_bag therefore have to be set here, before anything
  // below uses them.
  CGPlayer_C::SetFieldPointers(fieldBlock);
  // A display of 0 is the server's fault: the race and sex display stands in for it.
  if (!m_unit->words[UF_DISPLAYID]) {
    PlayerWarn("PLAYERDISPLAYIDZERO|0x%016" PRIX64, GetGUID());
    // Race is the lowest byte and sex the third: 0x00010204 gives race 4 and sex 1.
    uint32_t race = m_unit->words[UF_BYTES_0] & 0xFF, sex = (m_unit->words[UF_BYTES_0] >> 16) & 0xFF;
    if (const CreatureDisplayInfoRec* display = g_creatureDisplayInfoDB.GetRecord(GetRaceDisplayId(race, sex))) {
      const CreatureModelDataRec* model = g_creatureModelDataDB.GetRecord(display->m_ModelID);
      // Both records must be found before the old display is let go; otherwise the unit keeps what
      // its own constructor left. ReleaseDisplay runs while the old record pointers are still in
      // place, BuildDisplay after they are replaced.
      if (model) {
        CGUnit_C::ReleaseDisplay();
        m_displayInfo = display;
        m_modelData   = model;
        CGUnit_C::BuildDisplay();
      }
    }
  }
  ShowPlaceholderModel();
  MovementLogPrintf("Creating player guid (0x%016" PRIX64 ")\n", GetGUID());
  InitComponents();
  // Done last, so the combat log receives a player whose fields, display and components are
  // already set up.
  if (IsActive())
    SetLocalPlayer(this);
}

CGPlayer_C::~CGPlayer_C() {
  for (auto& slot : m_itemModels)
    for (HMODEL& model : slot) {
      if (model)
        HandleClose(model);
      model = nullptr;
    }
  m_recipeLists.Clear();
  for (TYGrowableArray<uint32_t>& list : m_castUILists)
    list.Clear();
  if (IsActive()) {
    // The item timers are the active player's: another player leaving keeps them.
    PlayerClearItemExpirations();
    if (ClntObjMgrGetMode() != 1)
      KillCombatTimers();
    PlayerKillPostInitTimer();
    // A player can have itself as target, and the interface must not keep the GUID of an object
    // that is going.
    if (CGGameUI::GetTargetGUID() == GetGUID())
      CGGameUI::ClearTarget();
    // Makes the combat log drop its pointer to this object and resets the active mover to 0,
    // except in manager mode 1.
    SetLocalPlayer(nullptr);
  }
  // Compares the recorded holder rather than asking IsActive, so a player that has stopped being
  // the active one still gives up the watchers it holds.
  if (PlayerState().activeWatchers == GetGUID())
    RemoveActivePlayerWatchers();
}

void CGPlayer_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGUnit_C::SetFieldPointers(fieldBlock);
  // The player's fields start 736 bytes, or 184 words, into the block, after those of the base
  // classes. GetFieldBase answers the same 736 for ID_PLAYER, so the two must change together.
  m_plyr = reinterpret_cast<CGPlayerData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 736);
  // These indices count words from the start of the whole block, not from m_plyr. The bag is given
  // pointers into the block, so it has to be initialised again whenever the block moves.
  m_bag.Init(fieldBlock + PLAYER_FIELD_NUM_INV_SLOTS, fieldBlock + PLAYER_FIELD_INV_SLOT_1, GetGUID(), 1,
             PLAYER_INVENTORY_SLOTS);
}

// ---- post-initialisation ----------------------------------------------------------------------------
void CGPlayer_C::PostInit(const CClientObjCreate& create) {
  CGUnit_C::PostInit(create);
  m_modelScale = GetMountScale();
  GetName();
  AddPlayerWatchers();
  uint32_t start = OsGetAsyncTimeMs();
  // Every equipment change down to EndDisplayUpdate belongs to one display update; the loop must
  // not return early, or the update would stay open.
  BeginDisplayUpdate();
  uint32_t count = m_bag.SlotCount();
  for (uint32_t slot = 0; slot < NUM_EQUIP_SLOTS && slot < count; ++slot) {
    // The ranged slot is left to the block after the loop, which attaches only a model and sets
    // its sheathe reason. Slots outside the visible mask and empty slots are passed over.
    if (slot == INVSLOT_RANGED || !(PLAYER_VISIBLE_SLOTS & (1u << slot)) || !SlotGUID(slot))
      continue;
    CGItem_C* item = SlotItem(slot);
    // The slot names an item whose object is not there. That is reported and the slot stays
    // undressed, while the others go on.
    if (!item) {
      PlayerWarn("PLAYERITEMMISSING|0x%016" PRIX64 "|%u|0x%016" PRIX64, GetGUID(), slot, SlotGUID(slot));
      continue;
    }
    if (!item->GetItemStats())
      continue;   // shown by RefreshItemDisplay when the record arrives
    // Only the two hand slots look at the sheath state, where 1 sets the flag. The ranged slot
    // below tests for 2 instead.
    bool hand = slot == INVSLOT_MAINHAND || slot == INVSLOT_OFFHAND;
    EquipItemModel(item->GetGUID(), slot, 0, hand && GetSheathState() == 1, -1);
    ShowItemComponents(item->GetDisplayID(), item->GetInventoryType(), slot, 0);
  }
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x00000010 is 32 ms.
  uint32_t elapsed = OsGetAsyncTimeMs() - start;
  if (elapsed > 15)
    OsOutputDebugString("CGPlayer_C::PostInit Setup Components(): %dms\n", (int)elapsed);
  if (count > INVSLOT_RANGED && SlotGUID(INVSLOT_RANGED)) {
    EquipItemModel(SlotGUID(INVSLOT_RANGED), INVSLOT_RANGED, 0, 0, -1);
    SetSheatheReason(5, GetSheathState() == 2, 1);
  }
  if (m_geosetHandle)
    CharCustomizationApplyGeosets(m_geosetHandle, 0);
  RefreshGuildTabard();
  EndDisplayUpdate();
  if (IsActive())
    PostInitActive();
  CGGameUI::SetPartyMemberEnabled(1, GetGUID());
}

void CGPlayer_C::PostInitActive() {
  AddActivePlayerWatchers();
  SoundInterfaceSetupErrorSpeech(m_unit->words[UF_BYTES_0] & 0xFF, (m_unit->words[UF_BYTES_0] >> 16) & 0xFF);
  // Kills a timer still armed from an earlier run before the handle is overwritten; otherwise that
  // timer could no longer be killed.
  PlayerKillPostInitTimer();
  PlayerState().postInitTimer = EventSetTimer(PLAYER_POSTINIT_MS, PostInitTimer, ClntObjMgrGetCurrent());
  m_knownSpells.clear();   // known again from the initial spells, as the spell book's reset
  LearnInitialSpells();
  // Other manager modes get the watchers, timer and spells above but no interface. The buttons are
  // placed before EnterWorld, so the interface enters with them in place.
  if (ClntObjMgrGetMode() == 0) {
    PlaceActionButtons(PlayerState().actionButtons, PLAYER_NUM_BUTTONS);
    CGGameUI::EnterWorld();
    CGGameUI::UpdatePlayerDeathState();
  }
}

// ---- disable, re-enable, reset ---------------------------------------------------------------------------
void CGPlayer_C::Disable(int shutdown) {
  // Takes the player's own parts down before the unit's, the reverse of Reenable, which restores
  // the unit first.
  CGGameUI::SetPartyMemberEnabled(0, GetGUID());
  RemovePlayerWatchers();
  if (IsActive()) {
    RemoveActivePlayerWatchers();
    CGGameUI::LeaveWorld();
  }
  CGUnit_C::Disable(shutdown);
}

void CGPlayer_C::Reenable() {
  // Restores watchers and interface only: models, spells and the post-init timer are not set up
  // again. The party member is enabled again by OnReactivated.
  CGUnit_C::Reenable();
  AddPlayerWatchers();
  if (IsActive()) {
    AddActivePlayerWatchers();
    CGGameUI::EnterWorld();
  }
}

void CGPlayer_C::OnReactivated() {
  CGUnit_C::OnReactivated();
  CGGameUI::SetPartyMemberEnabled(1, GetGUID());
}

// ---- the active, local and real players ---------------------------------------------------------------
uint64_t CGPlayer_C::GetActive() { return ClntObjMgrGetActivePlayer(); }

// Null also while the manager already names an active player whose object cannot be found.
CGPlayer_C* CGPlayer_C::GetActivePtr() { return PlayerByGUID(GetActive()); }

// The manager calls this with the GUID before it constructs the object: the unit's mover starts
// as the active one; the construction makes the player the local player (SetLocalPlayer).
void CGPlayer_C::OnActivePlayerCreated(uint64_t guid) {
  if (ClntObjMgrGetMode() != 1)
    CGUnit_C::SetActiveMover(guid);
}

void CGPlayer_C::SetLocalPlayer(CGPlayer_C* player) {
  // In mode 1 neither the combat log nor the mover is touched, only the log line is written. That
  // line prints the manager's active GUID, not the argument.
  if (ClntObjMgrGetMode() != 1) {
    CombatLogSetPlayer(player);
    CGUnit_C::SetActiveMover(player ? player->GetGUID() : 0);
  }
  MovementLogPrintf("Local player guid (0x%016" PRIX64 ")\n", GetActive());
}

void CGPlayer_C::SetRealActivePlayer(uint64_t guid) { s_realActivePlayer = guid; }

uint64_t CGPlayer_C::GetRealActivePlayer() {
  YASSERTTEXT(!GetActive() || s_realActivePlayer, "!GetActive() || s_realActivePlayer");
  return s_realActivePlayer;
}

CGUnit_C* CGPlayer_C::GetControlledUnit() {
  // Without the far-sight flag a charmed unit is not reported. With it the answer can still be
  // null, when there is no charm or its object is not found.
  if (!(m_flags & PLAYERFLAG_FARSIGHT))
    return nullptr;
  return PlayerUnitByGUID(UnitGUID(UF_CHARM));
}

int CGPlayer_C::GetRelation(uint64_t guid) const {
  int relation = CGUnit_C::GetRelation(guid);
  // Only relation 3 is changed, to 2, and only for the active player or a party member. Other
  // values and GUID 0 keep the unit's answer.
  if (relation == 3 && guid && (guid == GetActive() || CGGameUI::IsPlayerOrPartyMember(guid)))
    return 2;
  return relation;
}

// ---- fields and inventory -------------------------------------------------------------------------------
int32_t CGPlayer_C::GetFieldBase(uint32_t typeId) {
  return typeId == ID_PLAYER ? 736 : CGUnit_C::GetFieldBase(typeId);
}

int CGPlayer_C::CopyPlayerFields(const void* source, uint32_t bytes) {
  // A shorter copy is allowed and leaves the remaining fields as they were. A longer one is
  // refused before anything is written.
  if (!YASSERTTEXT(bytes <= sizeof(*m_plyr), "bytes <= sizeof(*m_plyr)"))
    return 0;
  memcpy(m_plyr, source, bytes);
  return 1;
}

// An index past the bag gives 0, which SlotItem turns into null, so callers need not check the
// range first.
uint64_t CGPlayer_C::SlotGUID(uint32_t slot) const { return slot < m_bag.SlotCount() ? m_bag.SlotGUID(slot) : 0; }

CGItem_C* CGPlayer_C::SlotItem(uint32_t slot) const { return PlayerItemByGUID(SlotGUID(slot)); }

uint32_t CGPlayer_C::FindInventorySlot(uint64_t guid) {
  uint32_t count = m_bag.SlotCount();
  // GUID 0 skips the loop, since it would otherwise match the first empty slot. The answer 255
  // means not held.
  for (uint32_t i = 0; guid && i < count; ++i)
    if (m_bag.SlotGUID(i) == guid)
      return i;
  return 255;
}

bool CGPlayer_C::HasEquippedItemOfClass(uint32_t itemClass, uint32_t itemSubClass) {
  for (uint32_t slot = 0; slot < NUM_EQUIP_SLOTS; ++slot) {
    CGItem_C* item = SlotItem(slot);
    if (item && item->GetClassID() == itemClass && item->GetSubClassID() == itemSubClass)
      return true;
  }
  return false;
}

uint32_t CGPlayer_C::GetItemProficiency(uint32_t itemClass) {
  return itemClass < PLAYER_PROFICIENCY_CLASSES ? PlayerState().itemProficiency[itemClass] : 0;
}

void CGPlayer_C::ShowResurrectRequest(const char* offererName) {
  if (offererName && offererName[0] && IsDead())
    CGGameUI::OnResurrectRequest(offererName);
}

uint32_t CGPlayer_C::GetMapID() { return ClntObjMgrGetMapID(); }

CGBag* CGPlayer_C::GetBag() { return &m_bag; }
CGBag* CGPlayer_C::GetInventory() { return &m_bag; }

// ---- slots answered from the fields ------------------------------------------------------------------
const char* CGPlayer_C::GetAFKText() { return ChatTag(0, PlayerFlags() & PLAYER_FLAG_AFK, "CHAT_FLAG_AFK"); }
const char* CGPlayer_C::GetDNDText() { return ChatTag(1, PlayerFlags() & PLAYER_FLAG_DND, "CHAT_FLAG_DND"); }
const char* CGPlayer_C::GetGMText()  { return ChatTag(2, PlayerFlags() & PLAYER_FLAG_GM, "CHAT_FLAG_GM"); }

void CGPlayer_C::ShakeCamera() {}

// Prefers the combat wound, then the standing wound, then the ready sequence. With no ready
// sequence it falls back on ANIM_STANDWOUND, even though the model lacks it.
uint32_t CGPlayer_C::GetWoundAnim() {
  if (!(GetUnitFlags() & UNIT_FLAG_KEEPS_TARGET_OUT) && m_facingTarget && ModelHas(ANIM_COMBATWOUND))
    return ANIM_COMBATWOUND;
  if (ModelHas(ANIM_STANDWOUND))
    return ANIM_STANDWOUND;
  YASSERTTEXT(m_readySequence >= 0, "m_readySequence != -1");
  return m_readySequence >= 0 ? (uint32_t)m_readySequence : ANIM_STANDWOUND;
}

int CGPlayer_C::SetStandState(uint32_t state) { return IsActive() ? CGUnit_C::SetStandState(state) : 0; }

float CGPlayer_C::GetBlockChance() { return PlayerFloat(m_plyr, PF_BLOCK_PERCENTAGE); }
float CGPlayer_C::GetDodgeChance() { return PlayerFloat(m_plyr, PF_DODGE_PERCENTAGE); }
float CGPlayer_C::GetParryChance() { return PlayerFloat(m_plyr, PF_PARRY_PERCENTAGE); }

void CGPlayer_C::OnWeaponModeRequested(uint32_t mode) {
  if (IsActive())
    m_weaponMode = (int32_t)mode;
}

// ---- the world frame's slots ------------------------------------------------------------------------
void CGPlayer_C::UpdateFade(CGWorldFrame* frame) {
  // This slot also serves as the poll for guild records, which the tabard may be waiting for.
  if (!PlayerState().guildArrivals.empty())
    RefreshTabardIfGuildArrived();
  CGUnit_C::UpdateFade(frame);
}

int CGPlayer_C::UpdateVisibility(uint32_t inView) {
  // The switch hides only the active player; other players always take the unit's path.
  if (PlayerState().visible || !IsActive())
    return CGUnit_C::UpdateVisibility(inView);
  NQuillan::C3Vector position;
  GetPosition(&position);
  // The hidden model still has its events updated at the player's current position and facing,
  // although the player leaves the view.
  if (m_model)
    ModelUpdateEventsAt(m_model, position, GetFacing(), NQuillan::C3Vector(0.0f, 0.0f, 1.0f), 1.0f);
  ClearInView();
  return 0;
}

// ---- the show-player switch -----------------------------------------------------------------------------
int PlayerToggleVisible() { return PlayerState().visible = !PlayerState().visible; }

// Returns the previous value, so a caller can put it back later; PlayerToggleVisible returns the
// new one.
int PlayerSetVisible(int visible) {
  int old                = PlayerState().visible;
  PlayerState().visible = visible;
  return old;
}
