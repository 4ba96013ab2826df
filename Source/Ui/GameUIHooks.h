// GameUIHooks: what the game interface asks of the modules above it (the object manager, the
// units, players and items, the client services, trade and the spell code). The object manager
// installs its answers with its shared state (ClntObjMgrInstallGameUIHooks), the client its own at
// start-up (ClientInstallGameUIHooks); a hook that is not installed answers "none": no player, no
// object, nothing sent.
// The interface modules' rows: what the root tells each window module when it starts, enters and
// leaves the world, shuts down, registers and removes its script functions, and closes the
// talk-to NPC's window. The root walks them in the orders of its steps; a module that is not
// built has an empty row. Main thread only.
#pragma once

#include <cstdint>

class CDataStore;
class CGObject_C;

// ---- types -----------------------------------------------------------------------------------
// The object manager's field hook: the watched bytes' offset inside their type block, their
// count, the object and the bytes' old contents.
typedef int (*GAMEUIMIRRORPROC)(uint32_t offset, uint32_t count, uint64_t guid, const void* oldBytes,
                                uintptr_t param);
typedef int (*GAMEUIENUMPROC)(void* param, uint64_t guid);

// ---- hooks -----------------------------------------------------------------------------------
struct GAMEUIHOOKS {
  // objects
  uint64_t    (*ActivePlayer)     ();
  CGObject_C* (*ObjectPtr)        (uint64_t guid);                  // null when not in view
  uint64_t    (*ObjectGUID)       (CGObject_C* object);
  uint32_t    (*ObjectTypeMask)   (CGObject_C* object);
  void        (*ObjectPosition)   (CGObject_C* object, float xyz[3]);   // in the world
  void        (*ObjectHighlight)  (CGObject_C* object, uint32_t type, int on);
  void        (*ObjectSelectionChanged)(CGObject_C* object);
  int         (*ObjectHasModel)   (CGObject_C* object);
  int         (*ObjectIsDisabled) (CGObject_C* object);
  int         (*ObjectCanClickTarget)(CGObject_C* object);
  void        (*ObjectClick)      (CGObject_C* object);
  void        (*ObjectInteract)   (CGObject_C* object);
  int         (*ObjectTooltipAnchor)(CGObject_C* object);
  int         (*EnumVisibleObjects)(GAMEUIENUMPROC proc, void* param);
  void        (*AddMirrorHandler) (uint32_t offset, uint32_t count, uint64_t guid, GAMEUIMIRRORPROC proc);
  void        (*RemoveMirrorHandler)(uint32_t offset, GAMEUIMIRRORPROC proc, uint64_t guid);
  // The same with the watcher's own parameter, which the handler receives.
  void        (*AddMirrorWatch)   (uint32_t offset, uint32_t count, uint64_t guid, GAMEUIMIRRORPROC proc, uintptr_t param);
  void        (*RemoveMirrorWatch)(uint32_t offset, GAMEUIMIRRORPROC proc, uint64_t guid, uintptr_t param);
  // units
  int         (*UnitIsDead)       (CGObject_C* unit);
  uint32_t    (*UnitFlags)        (CGObject_C* unit);
  uint32_t    (*UnitBytes1)       (CGObject_C* unit);
  uint64_t    (*UnitCharm)        (CGObject_C* unit);
  uint64_t    (*UnitSummon)       (CGObject_C* unit);
  int         (*UnitCanAttack)    (CGObject_C* unit, CGObject_C* other);
  int         (*UnitReaction)     (CGObject_C* unit, CGObject_C* other);   // rank 0..6
  void        (*UnitHealth)       (CGObject_C* unit, int32_t* health, int32_t* maxHealth);
  void        (*UnitAddEventWatch)(CGObject_C* unit);
  void        (*UnitReleaseEventWatch)(CGObject_C* unit);
  void        (*UnitPlayNPCSound) (CGObject_C* unit, uint32_t kind);       // 0 greeting, 1 farewell
  void        (*UnitSetTargetGUID)(CGObject_C* unit, uint64_t guid);       // the looked-at unit, 305
  void        (*EnableNameplates) (int on);
  void        (*ReleasePlatePool) ();
  void        (*GameObjectInteract)(CGObject_C* object, int start);
  // the active player
  int32_t     (*FieldBase)        (uint32_t typeId);   // byte offset of a type's block
  int         (*PlayerCombatMode) (CGObject_C* player);
  void        (*PlayerSetCombatMode)(int on);
  uint32_t    (*PlayerMapID)      (CGObject_C* player);
  uint32_t    (*PlayerInventoryCount)(CGObject_C* player);
  uint64_t    (*PlayerInventoryGUID)(CGObject_C* player, uint32_t slot);
  int         (*PlayerHasPendingItem)();
  void        (*PlayerCancelPendingItem)();
  int         (*PlayerDropCursorItem)(const float xyz[3]);
  // items
  void        (*ItemSetLocked)    (CGObject_C* item, int locked);
  int         (*ItemHasUseSpell)  (CGObject_C* item);
  uint64_t    (*ItemOwner)        (CGObject_C* item);
  const char* (*ItemName)         (CGObject_C* item);   // null while not cached
  // messages, windows and spells
  void        (*Send)             (CDataStore* msg);
  void        (*TradeSendCancel)  ();
  void        (*TradeInitiate)    (uint64_t target);
  void        (*SetCameraTarget)  (CGObject_C* object);
  int         (*WorldFrameExists) ();
  void        (*ClearControlBits) ();
  void        (*SpellCancel)      (int notify, int sendCancel, uint32_t reason);
  int         (*SpellIsTargeting) ();
  void        (*SpellTargetObject)(CGObject_C* object);
  int         (*SpellTargetLocation)(const float xyz[3]);
  void        (*SpellCancelTargeting)();
  int         (*SpellModelRotatable)();                 // the ground cursor can turn
  void        (*SpellRotateModel)();                    // a quarter turn
  // a container's slots
  uint32_t    (*ContainerSlotCount)(CGObject_C* container);
  uint64_t    (*ContainerSlotGUID)(CGObject_C* container, uint32_t slot);
  // the object's name operation; null while not known
  const char* (*ObjectName)       (CGObject_C* object);
  // the unit's overhead name text is rebuilt
  void        (*UnitRefreshName)  (CGObject_C* unit);
  // the icon texture name of an item display id (never null when installed)
  const char* (*ItemInventoryIcon)(uint32_t displayId);
  // the active player's pending loot is forgotten; with release, it waits for the release answer
  void        (*PlayerEndLoot)    (int release);
  // the colour prefix ("|cff...") of an item quality; null for none
  const char* (*ItemQualityColorCode)(uint32_t quality);
  // the player's guild id; 0 outside a guild
  uint32_t    (*PlayerGuildId)    (CGObject_C* player);
  // the loading screen goes; false when none was up
  bool        (*LoadingScreenDisable)();
};

// One per module of the root's lists.
enum GAMEUIMODULE : uint32_t {
  GAMEUIMODULE_WIDGETS,          // the widget classes' method tables
  GAMEUIMODULE_TOOLTIP,          // the method tables of the game frame types
  GAMEUIMODULE_MINIMAP,
  GAMEUIMODULE_PLAYERMODEL,
  GAMEUIMODULE_TABARDMODEL,
  GAMEUIMODULE_GAMEFUNCTIONS,    // the game script functions
  GAMEUIMODULE_PORTRAITS,
  GAMEUIMODULE_KEYBINDINGS,
  GAMEUIMODULE_INPUTCONTROL,
  GAMEUIMODULE_CAMERA,
  GAMEUIMODULE_SOUND,
  GAMEUIMODULE_SPELLCASTING,
  GAMEUIMODULE_UNITFUNCTIONS,
  GAMEUIMODULE_ACTIONBAR,
  GAMEUIMODULE_BUFFS,
  GAMEUIMODULE_PARTY,
  GAMEUIMODULE_CHAT,
  GAMEUIMODULE_SPELLBOOK,
  GAMEUIMODULE_PAPERDOLL,
  GAMEUIMODULE_LOOT,
  GAMEUIMODULE_ITEMTEXT,
  GAMEUIMODULE_NPCQUEST,
  GAMEUIMODULE_TAXIMAP,
  GAMEUIMODULE_QUESTLOG,
  GAMEUIMODULE_CLASSTRAINER,
  GAMEUIMODULE_TRADESKILLS,
  GAMEUIMODULE_MERCHANT,
  GAMEUIMODULE_TRADE,
  GAMEUIMODULE_CONTAINERS,
  GAMEUIMODULE_BANK,
  GAMEUIMODULE_FRIENDS,          // friends, ignore and who lists
  GAMEUIMODULE_PETBAR,
  GAMEUIMODULE_CRAFTS,
  GAMEUIMODULE_WORLDMAP,
  GAMEUIMODULE_REPUTATION,
  GAMEUIMODULE_VOICESOUNDS,
  GAMEUIMODULE_TABARD,           // tabard creation; registers the guild registrar's functions too
  GAMEUIMODULE_GUILDREGISTRAR,
  GAMEUIMODULE_DUEL,
  GAMEUIMODULE_TUTORIALS,
  GAMEUIMODULE_PETITIONS,
  GAMEUIMODULE_COUNT
};

// A null member does nothing.
struct GAMEUIMODULEHOOKS {
  void        (*Initialize)               ();
  void        (*EnterWorld)               ();
  void        (*LeaveWorld)               ();
  void        (*Shutdown)                 ();
  void        (*RegisterScriptFunctions)  ();
  void        (*UnregisterScriptFunctions)();
  // Closes the module's window when it talks to npc; nonzero when it did.
  int         (*CloseInteraction)         (uint64_t npc);
};

// What the interface was asked, as text ("CGGameUI::Target(0x...)"), for the tests of the modules
// that call it; nothing is recorded without a tap.
typedef void (*GAMEUICALLTAP)(const char* call);

// ---- interface -------------------------------------------------------------------------------
void               GameUISetCallTap(GAMEUICALLTAP tap);
void               GameUITapCall(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The non-null members replace the installed ones; null restores every default.
void               GameUISetHooks(const GAMEUIHOOKS* hooks);

// Replaces the module's whole row; null restores the row the interface gives it (its own modules'
// script functions, else empty).
void                     GameUISetModuleHooks(GAMEUIMODULE module, const GAMEUIMODULEHOOKS* hooks);
const GAMEUIMODULEHOOKS& GameUIModuleHooks   (GAMEUIMODULE module);

extern GAMEUIHOOKS g_gameUIHooks;
inline const GAMEUIHOOKS& GameUIHooks() { return g_gameUIHooks; }
