// CGPlayer_C: the client's mirror of a character, every player near the local one and the local
// player itself (the active player: its GUID is the object manager's active player). It adds the
// player's field block (m_plyr), the inventory view, the look assembled from race, sex,
// customisation and worn items (texture component, geosets, item models), and the field
// watchers that keep the interface in step. Files: Player_C.cpp (class and life cycle),
// PlayerAppearance_C.cpp (components, slot changes, tabard), PlayerDisplay_C.cpp (display
// records and item models), PlayerWatchers_C.cpp, PlayerCommands_C.cpp (start-up, shut-down,
// console commands), PlayerFarsight_C.cpp, PlayerGM_C.cpp (the game master's watch).
//
// Operations of later features (messages, actions, combat mode, skills, loot) are declared here
// and answered by Standins/Player*Standin.cpp until they land. Main thread only.
#pragma once

#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/Unit_C.h"
#include "stpl.h"

#include <cstdint>
#include <vector>

struct CGPlayerData {
  uint32_t          words[CGPlayerData_Fields];
};
static_assert(sizeof(CGPlayerData) == CGPlayerData_Fields * 4);
static_assert(sizeof(CGPlayerData) == 1800);

struct ItemStats_C;
struct EmotesTextRec;
struct CGPetition;
class CGGameObject_C;

// ---- fields of the player section (dwords from m_plyr) -------------------------------------------
enum PLAYERFIELD : uint32_t {
  PF_INV_SLOT_1        = 0,
  PF_PACK_SLOT_1       = 46,
  PF_BANK_SLOT_1       = 78,
  PF_BANKBAG_SLOT_1    = 126,
  PF_FARSIGHT          = 140,
  PF_NUM_INV_SLOTS     = 144,
  PF_GUILDID           = 145,
  PF_GUILDRANK         = 146,
  PF_BYTES             = 147,
  PF_SKILL_INFO_1_1    = 150,
  PF_BYTES_2           = 342,
  PF_QUEST_LOG_1_1     = 343,
  PF_TRACK_CREATURES   = 441,
  PF_TRACK_RESOURCES   = 442,
  PF_DUEL_TEAM         = 444,
  PF_BLOCK_PERCENTAGE  = 445,
  PF_DODGE_PERCENTAGE  = 446,
  PF_PARRY_PERCENTAGE  = 447,
  PF_GUILD_TIMESTAMP   = 449,
};

// Inventory slots and masks (bit n = slot n).
constexpr uint32_t INVSLOT_HEAD          = 0;
constexpr uint32_t INVSLOT_CHEST         = 4;
constexpr uint32_t INVSLOT_MAINHAND      = 15;
constexpr uint32_t INVSLOT_OFFHAND       = 16;
constexpr uint32_t INVSLOT_RANGED        = 17;
constexpr uint32_t INVSLOT_TABARD        = 18;
constexpr uint32_t NUM_EQUIP_SLOTS       = 23;       // 0-18 equipment, 19-22 bags
constexpr uint32_t NUM_LINK_POINTS       = 36;
constexpr uint32_t PLAYER_VISIBLE_SLOTS  = 0x783FD;
constexpr uint32_t PLAYER_COMPONENT_SLOTS = 0x403F8;
constexpr uint32_t PLAYER_HAND_SLOTS     = 0x18000;
constexpr uint32_t PLAYER_GEOSET_WORDS   = 15;
constexpr uint32_t INVTYPE_TABARD        = 19;
constexpr uint32_t PLAYER_NUM_BUTTONS    = 120;
constexpr uint32_t PLAYER_PROFICIENCY_CLASSES = 16;
constexpr uint32_t PLAYER_POSTINIT_MS    = 500;
constexpr uint32_t MAX_LOOT_ITEMS        = 16;      // l79
constexpr uint32_t PLAYER_SKILL_ENTRIES  = 64;      // l79: 12-byte entries of PLAYER_SKILL_INFO_1_1

// PLAYER_BYTES_2 byte 0
constexpr uint32_t PLAYER_FLAG_PVP       = 0x1;
constexpr uint32_t PLAYER_FLAG_AFK       = 0x4;
constexpr uint32_t PLAYER_FLAG_DND       = 0x8;
constexpr uint32_t PLAYER_FLAG_GM        = 0x10;

// m_flags
constexpr uint32_t PLAYERFLAG_LOOT_RELEASED = 0x200;   // l79: the release of the loot was sent
constexpr uint32_t PLAYERFLAG_FARSIGHT   = 0x800;
// c80: the melee bits
constexpr uint32_t PLAYERFLAG_ATTACKING    = 0x10;    // the server confirmed the attack
constexpr uint32_t PLAYERFLAG_SWUNG        = 0x20;    // the active player swung in this attack
constexpr uint32_t PLAYERFLAG_BADFACING    = 0x40;    // error shown while combat mode stays on
constexpr uint32_t PLAYERFLAG_BADPOSITION  = 0x80;
constexpr uint32_t PLAYERFLAG_COMBATMODE   = 0x400;


// ---- the active player's craft lists and item timers ---------------------------------------------
constexpr uint32_t NUM_SPELL_CAST_UI_TYPES = 4;
constexpr uint32_t ITEM_EXPIRATION_ENCHANTMENTS = 5;

// The trade-skill recipes of one skill line, built as spells are learned.
struct PLAYERRECIPES : TYHashObject<PLAYERRECIPES, HASHKEY_DWORD> {
  uint32_t                  skillLine = 0;
  TYGrowableArray<uint32_t> spells;
};

// An item's time left and its enchantments' times left, as the server sent them.
struct ITEMEXPIRATION : TYHashObject<ITEMEXPIRATION, CHashKeyGUID> {
  uint32_t          duration = 0;
  uint32_t          enchantTimes[ITEM_EXPIRATION_ENCHANTMENTS] = {};
};

// ---- the worn item pieces on the character --------------------------------------------------------
struct PLAYERCOMPONENT {
  uint32_t          displayId;
  uint32_t          inventoryType;
};

// ---- what the player module asks of the client services above it ----------------------------------
// The client installs these at start-up (ClientWorld); without them the steps do nothing.
struct PLAYERCLIENTHOOKS {
  void (*SetCharacterLoggedIn)(int loggedIn);                 // ClientServices::SetCharacterLoggedIn
  bool (*LoadingScreenDisable)();                             // LoadingScreenDisable
  void (*SendWho)             (const char* filter);           // FriendList::SendWho
  uint32_t (*TradeGetMoney)   ();                             // TradeGetMoney
  void (*TradeSendRemoveMoney)(uint32_t amount);              // TradeSendRemoveMoney
  bool (*IsIgnored)           (uint64_t guid);                // FriendList::IsIgnored
  int  (*TaxiMapLoad)         (int32_t node, float rect[4], uint64_t reachable, uint64_t known);   // TaxiMapLoad
  int  (*IsCharacterLoggedIn) ();                             // ClientServices::IsCharacterLoggedIn
};
// Null removes them; the table must outlive its use.
void                    PlayerSetClientHooks(const PLAYERCLIENTHOOKS* hooks);

// ---- CGPlayer_C --------------------------------------------------------------------------------------
class CGPlayer_C : public CGUnit_C {
public:
                        CGPlayer_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGPlayer_C() override;
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);

  // ---- slots the player replaces (Player_C.cpp unless said) -----------------------------------------
  void                  Disable(int shutdown) override;
  void                  Reenable() override;
  void                  OnReactivated() override;                          // Reset
  const char*           GetModelFileName() override;                       // PlayerAppearance_C.cpp
  const char*           GetAFKText() override;
  const char*           GetDNDText() override;
  const char*           GetGMText() override;
  const uint32_t*       GetChestItemFields() override;                     // PlayerDisplay_C.cpp
  void                  ShakeCamera() override;
  uint32_t              GetWoundAnim() override;
  const uint8_t*        GetVirtualItemInfo(uint32_t slot) override;        // PlayerDisplay_C.cpp
  uint32_t              GetVirtualItemDisplay(uint32_t slot) override;     // PlayerDisplay_C.cpp
  int                   ValidateTextureComponent() override;               // PlayerDisplay_C.cpp
  float                 GetMountScale() override;                          // PlayerDisplay_C.cpp
  void                  ReleaseDisplay() override;                         // PlayerDisplay_C.cpp
  void                  BuildDisplay() override;                           // PlayerDisplay_C.cpp
  void                  MarkPortraitDirty() override;                      // PlayerDisplay_C.cpp
  int                   SetStandState(uint32_t state) override;
  float                 GetBlockChance() override;
  float                 GetDodgeChance() override;
  float                 GetParryChance() override;
  void                  OnWeaponModeRequested(uint32_t mode) override;
  // Sounds (PlayerSound_C.cpp): the player's own chances, and foley and impact material from the
  // chest item (inventory entry 4).
  void                  PlaySoundType(uint32_t soundType, int force = 0) override;
  void                  PlayCreatureFoley() override;
  uint32_t              GetImpactMaterial() override;
  void                  PlayCastSound() override;
  // The world frame's per-frame update (WorldUpdate) and visibility test (CullTest): zero while
  // the local player is hidden by the show-player switch (its model still runs its events at the
  // player's place).
  void                  UpdateFade(CGWorldFrame* frame) override;
  int                   UpdateVisibility(uint32_t inView) override;
  // The player's own slots behind the unit's.
  virtual CGBag*        GetInventory();
  virtual void          CheckSoulstone(const ItemStats_C* record);          // PlayerActions_C.cpp
  CGBag*                GetBag() override;

  // The unit's relation, with the active player and the party as 2 where the unit's answer is 3.
  int                   GetRelation(uint64_t guid) const override;

  // ---- the active player and the local player -------------------------------------------------------
  static uint64_t       GetActive();
  static CGPlayer_C*    GetActivePtr();
  // The object was created as the client's own player (before its construction).
  static void           OnActivePlayerCreated(uint64_t guid);
  static void           SetLocalPlayer(CGPlayer_C* player);
  static void           SetRealActivePlayer(uint64_t guid);
  static uint64_t       GetRealActivePlayer();
  // The unit the player charms while it looks through it (far sight), else null.
  CGUnit_C*             GetControlledUnit();

  // ---- fields and inventory --------------------------------------------------------------------------
  // Byte offset of a type's own fields in the block: 0, 24, 144, 24, 736; -1 for another type.
  static int32_t        GetFieldBase(uint32_t typeId);
  // 0 when the count is above the player section's 1800 bytes.
  int                   CopyPlayerFields(const void* source, uint32_t bytes);
  uint32_t              PlayerWord(uint32_t dword) const { return m_plyr->words[dword]; }
  uint8_t               PlayerFlags() const              { return (uint8_t)(m_plyr->words[PF_BYTES_2] & 0xFF); }
  // The GUID in an inventory slot, 0 at or beyond the slot count.
  uint64_t              SlotGUID(uint32_t slot) const;
  CGItem_C*             SlotItem(uint32_t slot) const;
  // Index of a container or item GUID in the inventory list, 255 when absent.
  uint32_t              FindInventorySlot(uint64_t guid);
  bool                  HasEquippedItemOfClass(uint32_t itemClass, uint32_t itemSubClass);
  static uint32_t       GetItemProficiency(uint32_t itemClass);
  void                  ShowResurrectRequest(const char* offererName);
  uint32_t              GetMapID();
  bool                  IsActive() const                 { return GetGUID() == GetActive(); }

  // ---- appearance (PlayerAppearance_C.cpp) ------------------------------------------------------------
  uint32_t              InitComponents();
  void                  InitHairGeosets();
  void                  ShowItemComponents(uint32_t displayId, uint32_t inventoryType, uint32_t slot, int apply);
  void                  HideItemComponents(uint32_t slot, int apply, int a, int b);
  void                  OnEquipmentSlotChanged(uint32_t slot, uint64_t oldGUID);
  bool                  RefreshGuildTabard();
  static void           OnGuildRecordArrived(uint32_t guildId);
  void                  RefreshTabardIfGuildArrived();
  static void           TogglePlayerBounds();
  // Sheathe animations of the hands: 90 when on, else 89.
  void                  SetSheatheAnimFor(uint32_t slot, int on, int both);

  // ---- display records and item models (PlayerDisplay_C.cpp) ---------------------------------------------
  // The race's display for sex 0 or 1; 0 (with a warning) for an unknown race or another sex.
  static int32_t        GetRaceDisplayId(uint32_t race, uint32_t sex);
  // The creature model of the race's player display for sex 0 or 1; null (with a warning) when
  // the race, display or model is unknown.
  static const CreatureModelDataRec* GetRaceModelRecord(uint32_t race, uint32_t sex);
  void                  EquipItemModel(uint64_t itemGUID, uint32_t slot, int a, int b, int32_t attach);
  void                  RefreshItemDisplay(CGItem_C* item);
  void                  BeginDisplayUpdate();
  void                  EndDisplayUpdate();
  void                  UpdateEnchantVisual(CGItem_C* item, const uint32_t* enchantments, uint32_t count);
  // An item whose record is pending holds the display update open until its record is in.
  void                  AddPendingItemRecord();
  void                  OnItemRecordArrived(CGItem_C* item, int found);

  // ---- watchers (PlayerWatchers_C.cpp) ----------------------------------------------------------------
  void                  AddPlayerWatchers();
  void                  RemovePlayerWatchers();
  void                  AddActivePlayerWatchers();
  void                  RemoveActivePlayerWatchers();
  // Who holds the active-player set, 0 when none (tests).
  static uint64_t       ActiveWatchersOwner();

  // ---- far sight (PlayerFarsight_C.cpp) ------------------------------------------------------------------
  void                  StartFarsight();
  void                  UpdateFarsight();
  void                  RefreshFarsight();
  CGUnit_C*             GetFarsightMover();

  // ---- later features (Standins/Player*Standin.cpp) ------------------------------------------------------
  void                  PlayVocal(uint32_t category);
  int                   CanUseItem(const ItemStats_C* record, uint32_t* error);
  void                  OpenItem(CGItem_C* item);
  void                  UnwrapGift(CGItem_C* item);
  void                  SetPendingItem(CGItem_C* item);
  void                  UseCharterItem(uint64_t itemGUID);
  void                  QuestGiverQueryQuest(uint64_t giverGUID, uint32_t questId);
  void                  ApplyItemTimers(CGItem_C* item);
  void                  RepopMe();
  void                  BuyItem(uint64_t vendor, uint32_t item, uint32_t count, uint32_t unknown);
  static void           SetCombatMode(int on);
  // Starts or stops attacking the current target; non-zero when an attack starts.
  int                   AttackTarget();
  // A cast of the player failed: tracking comes back, a ranged attack may end.
  void                  OnSpellCastStart(const SpellRec* spell, uint32_t reason);
  // The item the cursor holds is dropped at a world position (message 259); 0 when it was not.
  static int            DropCursorItem(const NQuillan::C3Vector& position);
  // An item waiting to be applied to another item.
  static int            HasPendingItem();
  static void           ClearPendingItem();
  // The attack-break and combat-mode timers ("PlayerAttackBreakHandler", "PlayerCombatModeHandler").
  static void           KillCombatTimers();
  // Damage this player dealt, shown by its own combat presentation (held while a swing is out).
  void                  AddDeferredDamage(int32_t amount, uint32_t flags, int own, uint64_t victim);
  // ---- w80: the spell misses held while the player's swing is out (UnitCombatPresent_C.cpp)
  void                  AddDeferredSpellMiss(uint32_t reason, uint32_t spell, uint64_t target);
  // Shows and frees the held damage and spell misses (unknown units are skipped).
  void                  FlushDeferredCombat();
  uint32_t              DeferredCombatCount() const;
  static void           LearnInitialSpells();
  static void           PlaceActionButtons(const uint32_t* buttons, uint32_t count);
  // The player's combat-mode flag: the active player stands ready while it is set.
  int                   IsInCombatMode();
  // The player's requests of an NPC (Standins/PlayerMessagesStandin.cpp; the taxi and quest-giver
  // status queries and the marked-NPC icon: PlayerActions_C.cpp).
  void                  ListInventory(uint64_t npc);
  void                  QueryTaxiNodes(uint64_t npc);
  void                  RequestTrainerList(uint64_t npc);
  void                  ActivateBinder(uint64_t npc);
  void                  ActivateBanker(uint64_t npc);
  void                  QuestGiverHello(uint64_t npc);
  void                  ActivatePetitionVendor(uint64_t npc);
  void                  RequestTabardDesigner(uint64_t npc);
  void                  RequestLoot(uint64_t unit);
  void                  QueryQuestGiverStatus(uint64_t npc);
  void                  QueryTaxiStatus(uint64_t npc);
  // The binder icon of one unit, as the marked-NPC refresh sets it.
  void                  RefreshMarkedNPCIcon(CGUnit_C* unit);
  // One of the player's quest log entries names the creature entry.
  bool                  HasQuestLogEntryFor(uint32_t entry);

  // ---- c80: combat mode and melee (PlayerCombat_C.cpp) ----------------------------------------------
  void                  AttackStart(uint64_t victim) override;
  void                  OnHitResult(const UNITCOMBATROUND* round) override;   // r80
  void                  OnAttackStopped(uint64_t victim, uint32_t face) override;
  void                  OnAttackBadFacing(uint64_t victim) override;
  void                  OnAttackCancelled(uint64_t victim) override;
  void                  OnAttackOutOfRange(uint64_t victim) override;
  void                  OnAttackNotStanding(uint64_t victim) override;
  void                  ToggleSheath(int forced);
  void                  SheatheOnMove();
  void                  ScheduleCombatModeCheck(int immediate);
  uint32_t              GetCombatModeCheckInterval();
  void                  KillCombatModeCheck();
  bool                  IsInAttackStartRange(CGUnit_C* unit);
  bool                  CheckAttackBreak();
  // The combat-mode check of the timer: range, facing and reach to the current target.
  void                  RunCombatModeCheck();
  // The timers that are armed, 0 when none (tests).
  static uint32_t       CombatModeTimer();
  static uint32_t       AttackBreakTimer();

  // ---- n79: inventory, vendor and NPC actions (PlayerInventory_C.cpp) ---------------------------------
  // Containers are GUIDs (the player's own for its inventory); slots and counts fit a byte.
  void                  NotifyInspect(uint64_t target);
  static void           ResurrectResponse(int accept);
  void                  DropItem(uint64_t container, uint32_t slot);
  void                  SwapInvSlots(uint32_t slotA, uint32_t slotB);
  void                  SwapItem(uint64_t item, uint64_t source, uint32_t cursorSlot, uint64_t destination,
                                 uint32_t slotB, int confirmed);
  void                  SplitItem(uint64_t source, uint32_t cursorSlot, uint64_t destination, uint32_t slotB,
                                  uint32_t quantity);
  void                  SwapInvItemToBag(uint64_t source, uint32_t cursorSlot, uint64_t destinationBag);
  void                  AutoEquipItem(int confirmed);
  void                  AutoEquipContainerItem(uint64_t container, uint32_t slot, int confirmed);
  void                  AutostoreLootItem(uint32_t lootSlot);
  void                  AutostoreBagItem(uint64_t container, uint32_t slot, uint32_t target);
  void                  SellItem(uint32_t count, uint64_t vendor, uint64_t item);
  void                  BuyItemInSlot(uint32_t item, uint32_t count, uint64_t vendor, uint64_t bag, uint32_t slot);
  void                  SaveTabardDesign(int32_t emblemStyle, int32_t emblemColor, int32_t borderStyle,
                                         int32_t borderColor, int32_t background, uint64_t npc);
  static void           Undress();
  // The interface's answer to EQUIP_BIND_CONFIRM or AUTOEQUIP_BIND_CONFIRM (the index it carried).
  static void           ConfirmPendingEquip(uint32_t index, int accept);
  // The equip confirmations waiting for an answer or an item record (tests).
  static uint32_t       PendingEquipCount();
  // ---- a79: player actions, item actions, charters (PlayerActions_C.cpp, PlayerPetition_C.cpp) -----------
  // Message 245 for any player object whose emote state was cut short.
  void                  SendEmoteState(uint32_t emote) override;
  void                  QuestGiverAcceptQuest(uint64_t giver, uint32_t questId);
  void                  QuestGiverSelectQuest(uint64_t giver, uint32_t questId);
  void                  QuestGiverCompleteQuest(uint64_t giver, uint32_t questId);
  void                  QuestGiverChooseReward(uint64_t giver, uint32_t questId, uint32_t reward);
  void                  RemoveQuestLogEntry(uint32_t slot);
  void                  SwapQuestLogEntries(uint32_t slotA, uint32_t slotB);
  void                  BuyTrainerService(uint64_t trainer, uint32_t service);
  void                  ReadItem(CGItem_C* item);
  void                  ActivateTaxi(uint64_t flightMaster, uint32_t sourceNode, uint32_t destinationNode);
  // The pending item goes onto the target (452); the pending item is cleared either way.
  void                  ApplyPendingItemToItem(CGItem_C* target);
  // Message 247, or error 284 for an emote that needs the player standing still on the ground.
  void                  DoEmote(const EmotesTextRec* emote, uint64_t target);
  // Every visible quest giver (flight master) is asked for its status again.
  void                  QueryAllQuestGiverStatus();
  void                  QueryAllTaxiStatus();
  // The binder icons of every visible binder, by the marked position of message 328.
  void                  RefreshMarkedNPCIcons();
  // Bag index (255: the backpack) and slot of an item of the player's; false when not found.
  bool                  GetItemLocation(CGItem_C* item, uint32_t* bag, uint32_t* slot);
  // Index of the item in the bag's slot list, 255 when absent.
  static uint32_t       GetItemSlotInBag(uint64_t bagGUID, CGItem_C* item);
  // Result 15 of message 261: true when it showed error 253 for a container item in the slot.
  bool                  ShowWrongBagTypeError(uint32_t inventorySlot);
  static uint64_t       GetPendingItem();
  // The first item whose use spell raises the player from death (effect 18 on the caster).
  CGItem_C*             FindSoulstone();
  void                  UseSoulstone();
  bool                  CanItemGoInSlot(uint32_t slot, uint64_t itemGUID);
  bool                  IsTrackedCreature(CGUnit_C* unit);
  bool                  IsTrackedResource(CGGameObject_C* object);
  // Error 115 with the kept killer's name, then the killer is forgotten (message 332, death).
  void                  ShowKillerName();
  // Guild charters: the purchase (431) at a registrar, and the turn-in (437) of the first charter
  // item found, or error 111.
  void                  BuyGuildCharter(uint64_t registrar, const CGPetition& request);
  void                  TurnInGuildCharter();
  // ---- l79: loot and money (PlayerLoot_C.cpp) ------------------------------------------------------------
  // Message 337 (take the money) while a loot window is open.
  void                  LootMoney();
  // The object whose loot answer is awaited; with playAnim the loot-begin state plays unless a
  // spell is being prepared.
  void                  SetPendingLoot(uint64_t guid, int playAnim);
  // The player may loot the unit now: in reach, alive, on the ground, nothing else being looted.
  bool                  CanLoot(CGUnit_C* unit);
  // The base state looting asks for (ANIM_STATE_LOOTBEGIN or 0), taken before the unit's choice.
  int32_t               GetLootAnimState();
  void                  ResetIdleAnim() override;
  uint64_t              GetFacingTargetGUID() override;                    // the loot GUID
  // The loot window's slot table: field 0 item id, 1 display id, 2 count.
  static uint32_t       GetLootSlotField(uint32_t slot, uint32_t field);

  // ---- party and guild (PlayerParty_C.cpp) --------------------------------------------------------------
  // A unit's name from the object manager (promotion: or the name cache); nothing when neither knows it.
  static void           InviteToParty(uint64_t unit);
  static void           InviteByName(const char* name);
  // By name when the unit is known, else by GUID.
  static void           UninviteFromParty(uint64_t unit);
  static void           UninviteByName(const char* name);
  static void           PromoteToPartyLeader(uint64_t unit);
  static void           PromoteByName(const char* name);
  static void           AcceptGroup();
  static void           DeclineGroup();
  static void           LeaveParty();
  static void           SetLootMethod(uint32_t method, uint64_t lootMaster);
  static void           AcceptGuild();
  static void           DeclineGuild();

  // ---- the rest of the unit slots the player replaces (PlayerOverrides_C.cpp) ---------------------------
  uint64_t              GetLocalTargetGUID() override;
  void                  OnSwimmingFlagChanged() override;
  void                  OnHealthZero() override;
  void                  OnDeath() override;
  void                  SetTorsoAnimState(int32_t state) override;
  void                  SetBaseAnimState(int32_t state) override;
  int                   IsNameShown(uint32_t renderMode) override;
  void                  OnMounted() override;
  void                  OnDismounted() override;
  int                   IsMountAllowed() override;
  void                  OnStandStateChanged(uint32_t oldState, uint32_t newState) override;
  void                  OnLevelChanged() override;
  int32_t               GetSpellCastTime(const SpellRec* spell) override;
  // UNIT_ATTACK, and UNIT_ATTACK with UNIT_DEFENSE, for "player" (the player's field watchers).
  static void           SignalUnitAttack();
  static void           SignalUnitDefense();

  // ---- l79: skills, languages and craft spell lists (PlayerSkills_C.cpp) ------------------------------
  // Entry 0..63 of the skill line in the skill fields, -1 when absent.
  int32_t               FindSkillIndex(uint32_t skillLine) const;
  bool                  GetSkillInfo(uint32_t skillLine, uint32_t* value, int32_t* bonus) const;
  // Value + bonus, at least 0; 0 when absent.
  uint32_t              GetSkillValue(uint32_t skillLine) const;
  // The weapon skill spell of the hand's weapon (0 main, 1 off); 0 for a non-weapon.
  uint32_t              GetWeaponSpell(uint32_t hand);
  int32_t               GetSpellLevelValue(const SpellRec* spell) override;
  int                   GetDefenseSkill(uint32_t* value, int32_t* bonus) override;
  int                   GetWeaponSkill(uint32_t hand, uint32_t* value, int32_t* bonus) override;
  // The active player's skill in a language (index into the language list).
  bool                  KnowsLanguage(uint32_t language, uint32_t* value);
  int32_t               GetDefaultLanguage();
  // a and b go to the spell book (slot hint, announce) when update is set.
  void                  OnSpellLearned(int32_t spell, int32_t a, int32_t b, int update);
  void                  OnSpellRemoved(int32_t spell);
  const TYGrowableArray<uint32_t>* GetTradeSkillLine(uint32_t skillLine);
  // The list of cast-interface type 1..3, null otherwise.
  const TYGrowableArray<uint32_t>* GetCraftList(uint32_t castUIType);
  // The spell that opens type 0..3's window, 0 otherwise.
  uint32_t              GetCraftSpell(uint32_t castUIType) const;
  // Known spells in ascending id order: the first known id above `after`, 0 past the last.
  int32_t               EnumKnownSpells(int32_t after) const;
  bool                  KnowsSpell(int32_t spell) const;
  // ---- m79: the player's notices (PlayerMessages_C.cpp) ------------------------------------------------
  // The game object a spell of the player opens (the spell-go message); the cast plays the
  // animation, so nothing is played here.
  void                  SetOpeningObject(uint64_t guid, int opening);
  uint64_t              GetOpeningObject() const         { return m_openingObject; }
  uint64_t              m_openingObject = 0;

  // ---- members ---------------------------------------------------------------------------------
  CGPlayerData*         m_plyr;
  uint32_t              m_flags        = 0;
  int32_t               m_weaponMode   = -1;
  TYHashTable<PLAYERRECIPES, HASHKEY_DWORD> m_recipeLists;                // by skill line
  TYGrowableArray<uint32_t> m_castUILists[NUM_SPELL_CAST_UI_TYPES];        // spell ids by cast-UI type
  uint32_t              m_castUISpells[NUM_SPELL_CAST_UI_TYPES] = {};
  HMODEL                m_itemModels[NUM_EQUIP_SLOTS][NUM_LINK_POINTS] = {};
  PLAYERCOMPONENT       m_components[NUM_EQUIP_SLOTS] = {};
  uint64_t              m_lootGUID     = 0;
  uint64_t              m_pendingLootGUID = 0;
  CGBag                 m_bag;             // the inventory list
  uint64_t              m_killerGUID   = 0;
  int32_t               m_displayRefresh = 0;
  // The character's own geoset choices, restored when a helmet that hid them comes off.
  uint32_t              m_geosetWords[PLAYER_GEOSET_WORDS] = {};
  uint32_t              m_zoneId    = 0;   // area ids of the zone and subzone (0 none)
  uint32_t              m_subZoneId = 0;

  std::vector<uint64_t> m_knownSpells;     // l79: one bit per spell id, sized on the first one learned

private:
  void                  PostInitActive();
  // The placeholder cube as the model of a player that has none; true when it was set.
  bool                  ShowPlaceholderModel();
  void                  DetachItemModels(uint32_t slot);
  void                  ShowSlotChange(uint32_t slot, uint64_t oldGUID, uint64_t newGUID);
};

// ---- the player module in the world (PlayerCommands_C.cpp, Player_C.cpp) ------------------------------
struct EvtIdleData;

void PlayerInitialize();
void PlayerShutdown();
void PlayerEnterWorld();
void PlayerLeaveWorld();
// Every 10th call the active player's zone is worked out again.
void PlayerIdle(const EvtIdleData* data);
// Window deactivation (flag 0) stops a player who moves itself.
void PlayerOnFocusChanged(uint32_t active);
// The show-player switch: the toggle returns the new value, the set the old one.
int  PlayerToggleVisible();
int  PlayerSetVisible(int visible);
// The world frame empties the guild-arrival list after each frame.
void PlayerClearGuildArrivals();
// The weapon-proficiency spell of a subclass and the defence spell entering the world found.
uint32_t PlayerWeaponProficiencySpell(uint32_t subClass);
uint32_t PlayerDefenseProficiencySpell();
// Module state the messages of later features fill.
void PlayerSetPendingCinematic(uint32_t cinematic);
void PlayerSetResurrectOfferer(uint64_t guid);
void PlayerSetLastVendor(uint64_t guid);
void PlayerSetBinder(uint64_t guid);                            // n79 (PlayerInventory_C.cpp)
void PlayerSetItemProficiency(uint32_t itemClass, uint32_t mask);
// The active player's item timers: one record per item GUID, replaced by a later one; gone when
// the active player goes.
void PlayerSetItemExpiration(uint64_t item, uint32_t duration, const uint32_t* enchantTimes);
const ITEMEXPIRATION* PlayerGetItemExpiration(uint64_t item);
// The post-init timer that is armed, 0 when none (tests).
uint32_t PlayerPostInitTimer();

// ---- what the player asks of features that are not built yet (Standins/Player*Standin.cpp) ---------
class CGUnit_C;
void                    CombatLogSetPlayer(CGPlayer_C* player);
void                    PlayerCheckAreaTriggers();
void                    PlayerForgetInitialSpells();
void                    PlayerForgetEquipConfirmations();
void                    PlayerUnitPlayForcedAnim(CGUnit_C* unit, const char* command);
void                    PlayerUnitClearForcedAnim(CGUnit_C* unit);
void                    PlayerUnitLogDeathHolds(CGUnit_C* unit, uint32_t log);
// ---- m79: the pet spell list of message 364 (at most PLAYER_MAX_PET_SPELLS ids) --------------------------
constexpr uint32_t      PLAYER_MAX_PET_SPELLS = 1024;
bool                    PlayerPetSpellKnown(int32_t spell);
// The script-event watch moves from the old pet to the new one (either may be null).
void                    PlayerMovePetWatch(CGUnit_C* oldPet, CGUnit_C* newPet);
// ---- r80: the combat script functions AttackTarget and ToggleSheath (PlayerCombat_C.cpp) ------------
void                    PlayerCombatRegisterScriptFunctions();
void                    PlayerCombatUnregisterScriptFunctions();
