// The shared interface state: target, mouseover, talk-to NPC, the nearest-enemy cycle, the world
// clicks, the player's control and death state.
#include "Ui/CGGameUI.h"

#include "Base/CDataStore.h"
#include "Os/Time.h"
#include "SoundInterface/SoundInterface.h"
#include "stpl.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTooltip.h"
#include "Ui/GameUIHooks.h"
#include "YErr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t MSG_SET_SELECTION      = 304;
constexpr uint32_t TYPEBIT_ITEM           = 0x02;
constexpr uint32_t TYPEBIT_UNIT           = 0x08;
constexpr uint32_t TYPEBIT_PLAYER         = 0x10;
// The TYPEBIT values are tested with &, while the TYPEMASK values are compared with the whole mask
// in equality tests. A player's 0x19 is 0x01 + 0x08 + 0x10, so it contains the unit bit and passes
// IsUnit as well as IsPlayer.
constexpr uint32_t TYPEMASK_ITEM          = 0x03;
constexpr uint32_t TYPEMASK_UNIT          = 0x09;
constexpr uint32_t TYPEMASK_PLAYER        = 0x19;
constexpr uint32_t TYPEMASK_GAMEOBJECT    = 0x21;
constexpr uint32_t TYPEMASK_CORPSE        = 0x81;
constexpr uint32_t UNIT_FLAG_NOT_SELF_ATTACK = 0x2000;   // the player's: cannot attack
constexpr uint32_t UNIT_FLAG_NOT_CANDIDATE   = 0x4000;
constexpr uint32_t HIGHLIGHT_TARGET       = 0;
constexpr uint32_t HIGHLIGHT_MOUSEOVER    = 1;
constexpr uint32_t SPELL_CANCEL_NO_CONTROL = 14;
constexpr uint32_t BUTTON_LEFT            = 1;
constexpr uint32_t BUTTON_RIGHT           = 4;

// The windows that talk to an NPC, in the order CloseInteraction asks them.
const GAMEUIMODULE s_talkWindows[] = {
    GAMEUIMODULE_NPCQUEST, GAMEUIMODULE_ITEMTEXT, GAMEUIMODULE_TAXIMAP, GAMEUIMODULE_CLASSTRAINER,
    GAMEUIMODULE_MERCHANT, GAMEUIMODULE_TRADE,    GAMEUIMODULE_BANK,    GAMEUIMODULE_TABARD,
    GAMEUIMODULE_GUILDREGISTRAR,
};

struct NEARESTENTRY {
  uint64_t guid;
  float    distance;   // squared
};

// What the functions of CGGameUI share. A zero GUID means none. cycleStart is the tick at which
// s_nearest was built, with 0 for no cycle under way; cycleStep is the tick of the last step, and
// cyclePosition is an index into s_nearest that means something while that list has entries.
struct TARGETSTATE {
  uint64_t target;
  uint64_t lastEnemy;
  uint64_t mouseover;
  uint64_t interactNPC;
  float    interactRange;
  int      playerControl;
  uint32_t cycleStart;
  uint32_t cycleStep;
  uint32_t cyclePosition;
};

TARGETSTATE                   s_state;
TYGrowableArray<NEARESTENTRY> s_nearest;

const GAMEUIHOOKS& H() { return GameUIHooks(); }

// A zero GUID gives null without asking the hook, so callers can pass an empty target or NPC
// straight in and test the result.
CGObject_C* Object(uint64_t guid) { return guid ? H().ObjectPtr(guid) : nullptr; }
CGObject_C* Player() { return Object(H().ActivePlayer()); }
bool IsUnit(CGObject_C* o) { return o && (H().ObjectTypeMask(o) & TYPEBIT_UNIT); }
bool IsPlayer(CGObject_C* o) { return o && (H().ObjectTypeMask(o) & TYPEBIT_PLAYER); }

uint32_t Now() { return OsGetAsyncTimeMs(); }

void SendSelection(uint64_t guid) {
  CDataStore msg;
  msg.Put(MSG_SET_SELECTION).Put(guid);
  msg.Finalize();
  H().Send(&msg);
}

// Whether the player can fight other: alive, allowed to attack and other alive and attackable.
bool CanFight(CGObject_C* player, CGObject_C* other) {
  return player && IsUnit(other) && !H().UnitIsDead(player) && !(H().UnitFlags(player) & UNIT_FLAG_NOT_SELF_ATTACK) &&
         !H().UnitIsDead(other) && H().UnitCanAttack(player, other);
}

// True when the second lowest byte of the unit's bytes is not zero: 0x0300 gives 3 and so true,
// 0x0003 gives 0 and so false.
bool IsNPCName(CGObject_C* unit) { return (H().UnitBytes1(unit) >> 8) & 0xFF; }

// The NPC byte is asked before the player bit, so a player with that byte set gets the NPC sounds.
// For other units, with a player present, a reaction of 1 or less sounds hostile and 2 or more
// neutral, on select and deselect alike.
void PlaySelectSound(CGObject_C* unit, CGObject_C* player, bool select) {
  const char* sound;
  if (IsNPCName(unit))
    sound = select ? "igCharacterNPCSelect" : "igCharacterNPCDeselect";
  else if (IsPlayer(unit))
    sound = select ? "igCharacterSelect" : "igCharacterDeselect";
  else if (select)
    sound = player && H().UnitReaction(unit, player) > 1 ? "igCreatureNeutralSelect" : "igCreatureAggroSelect";
  else
    sound = player && H().UnitReaction(unit, player) < 2 ? "igCreatureAggroDeselect" : "igCreatureNeutralDeselect";
  SoundInterfacePlayUISound(sound);
}

// Target must ask this before it calls ClearTarget, which switches combat mode off and would make
// the answer false.
bool PlayerIsAttacking(CGObject_C* player, CGObject_C* old) {
  return player && H().PlayerCombatMode(player) && CanFight(player, old);
}

// No root is taken, so limits compared with the result are squares too: points 3 and 4 units apart
// on two axes give 25, not 5.
float SquaredDistance(CGObject_C* a, CGObject_C* b) {
  float pa[3], pb[3];
  H().ObjectPosition(a, pa);
  H().ObjectPosition(b, pb);
  double dx = pa[0] - pb[0], dy = pa[1] - pb[1], dz = pa[2] - pb[2];
  return (float)(dx * dx + dy * dy + dz * dz);
}

struct ENUMCONTEXT {
  CGObject_C* player;
};

// Callback of EnumVisibleObjects that adds one enemy to s_nearest. It returns 1 for units it takes
// and units it skips alike. The list holds GUIDs rather than pointers, because a unit may be gone
// by the time a later key press reaches its entry.
int AddCandidate(void* param, uint64_t guid) {
  CGObject_C* player = static_cast<ENUMCONTEXT*>(param)->player;
  CGObject_C* unit   = Object(guid);
  if (!IsUnit(unit) || unit == player || !CanFight(player, unit) || (H().UnitFlags(unit) & UNIT_FLAG_NOT_CANDIDATE))
    return 1;
  float distance = SquaredDistance(player, unit);
  // Non-finite positions never enter the sort.
  if (!std::isfinite(distance) || distance > GAMEUI_NEAREST_RANGE)
    return 1;
  *s_nearest.New() = NEARESTENTRY{guid, distance};
  return 1;
}

// Builds the cycle afresh. The old cycle is wiped first, so a failure leaves no list and no start
// tick behind. True promises at least one entry and position 0, which lets TargetNearestEnemy
// index the list without a further check.
bool Rebuild(uint32_t now) {
  s_state.cyclePosition = 0;
  s_state.cycleStart    = 0;
  s_state.cycleStep     = 0;
  s_nearest.Clear();
  CGObject_C* player = Player();
  if (!player)
    return false;
  ENUMCONTEXT context{player};
  H().EnumVisibleObjects(AddCandidate, &context);
  if (!s_nearest.Count())
    return false;
  // std::sort needs a consistent order, and a NaN distance compares false with everything;
  // AddCandidate's finite test is what keeps this comparison valid.
  std::sort(s_nearest.Data(), s_nearest.Data() + s_nearest.Count(),
            [](const NEARESTENTRY& a, const NEARESTENTRY& b) { return a.distance < b.distance; });
  // Tick 0 is stored as 1, since a cycleStart of 0 means that no cycle is under way.
  s_state.cycleStart = now ? now : 1;
  return true;
}

// The name search: prefix mode scores the leading characters in common (upper case), exact mode
// only names equal without regard to case; the longest score wins, then the nearer object, a tie
// keeping the earlier.
struct NAMESEARCH {
  const char* name;
  // One bit in common with the object's mask is enough; a mask of 0 matches nothing.
  uint32_t    typeMask;
  bool        exact;
  CGObject_C* player;
  uint64_t    best;
  size_t      bestLength;
  float       bestDistance;
};

// Counts matching characters and stops before either terminator: "Hogger" and "hogs" give 3. The
// casts matter because toupper is undefined for negative char values.
size_t CommonPrefix(const char* a, const char* b) {
  size_t n = 0;
  while (a[n] && b[n] && toupper((unsigned char)a[n]) == toupper((unsigned char)b[n]))
    ++n;
  return n;
}

// Scores one object for SearchByName. Searching "wol" in prefix mode, "Wolf" at squared distance
// 100 scores 3 and becomes the best; "Wolverine" at 25 also scores 3 and replaces it as the nearer
// one.
int ScoreByName(void* param, uint64_t guid) {
  NAMESEARCH* search = static_cast<NAMESEARCH*>(param);
  CGObject_C* object = Object(guid);
  if (!object || !(H().ObjectTypeMask(object) & search->typeMask))
    return 1;
  const char* name = H().ObjectName(object);
  if (!name)
    return 1;
  size_t length = CommonPrefix(name, search->name);
  // The common prefix ends at length, so the names are equal when both strings end there too.
  // "Wolf" against "Wolf Cub" shares 4 characters but the second goes on, and is rejected.
  if (search->exact && (name[length] || search->name[length]))
    return 1;
  // A name with no leading character in common is dropped, so a search that matches nothing
  // returns GUID 0.
  if (length == 0 || length < search->bestLength)
    return 1;
  // Without a player each distance is 0, and among equal lengths the first object found stays. A
  // distance that is not finite becomes INFINITY: such an object can still win by a longer match
  // but loses a tie.
  float distance = search->player ? SquaredDistance(search->player, object) : 0.0f;
  if (!std::isfinite(distance))
    distance = INFINITY;
  if (length == search->bestLength && !(distance < search->bestDistance))
    return 1;
  search->best         = guid;
  search->bestLength   = length;
  search->bestDistance = distance;
  return 1;
}

uint64_t SearchByName(const char* name, uint32_t typeMask, bool exact) {
  if (!name || !*name)
    return 0;
  NAMESEARCH search{name, typeMask, exact, Player(), 0, 0, INFINITY};
  H().EnumVisibleObjects(ScoreByName, &search);
  return search.best;
}

// Measures from the building of the list, not from the last step. The unsigned subtraction
// survives the tick counter's wrap: now 5 and start 0xFFFFFFFB give 10.
bool Young(uint32_t now) { return now - s_state.cycleStart < GAMEUI_NEAREST_CYCLE_MS; }

// Asks again just for presence and life. Range and hostility are those of the moment the list was
// built.
bool Usable(const NEARESTENTRY& entry) {
  CGObject_C* unit = Object(entry.guid);
  return unit && !H().UnitIsDead(unit);
}

}  // namespace

namespace CGGameUI {

uint64_t GetTargetGUID()    { return s_state.target; }
uint64_t GetLastEnemy()     { return s_state.lastEnemy; }
uint64_t GetMouseoverGUID() { return s_state.mouseover; }
uint64_t GetInteractNPC()   { return s_state.interactNPC; }
int      GetPlayerControl() { return s_state.playerControl; }

// Makes guid the target, 0 for none. The old target is torn down first, then the selection is
// sent, then the new one is set up. A switch from one target to another signals
// PLAYER_TARGET_CHANGED twice, once from ClearTarget and once here.
void Target(uint64_t guid, bool keepCycle) {
  GameUITapCall("CGGameUI::Target(%llu)", (unsigned long long)guid);
  // This comes before the test for an unchanged target, so picking the same unit by a click also
  // ends the cycle and the next nearest-enemy press starts again from the closest.
  if (!keepCycle)
    s_state.cycleStart = 0;
  if (guid == s_state.target)
    return;
  CGObject_C* player    = Player();
  bool        attacking = PlayerIsAttacking(player, Object(s_state.target));
  // Passing false keeps ClearTarget from sending a zero selection; the line below sends the new
  // GUID, so a change costs one message.
  ClearTarget(false, s_state.target);
  SendSelection(guid);
  if (!guid)
    return;
  s_state.target     = guid;
  CGObject_C* object = Object(guid);
  // A GUID whose object is not present still becomes the target; it gets the plain select sound
  // but no highlight and no event watch.
  if (!object) {
    SoundInterfacePlayUISound("igCharacterSelect");
  } else {
    H().ObjectHighlight(object, HIGHLIGHT_TARGET, 1);
    H().ObjectSelectionChanged(object);
    if (IsUnit(object)) {
      H().UnitAddEventWatch(object);
      if (CanFight(player, object))
        s_state.lastEnemy = guid;
      PlaySelectSound(object, player, true);
    }
  }
  CGScriptEvents::SignalEvent(GAMEUIEVENT_PLAYER_TARGET_CHANGED);
  // ClearTarget has switched combat mode off, so a player who was attacking the old target has it
  // switched on again for the new one, unless the new target is the player.
  if (attacking && guid != H().ActivePlayer())
    H().PlayerSetCombatMode(1);
}

// Drops the target. A guid of 0 means whatever the target is; another GUID acts when it matches,
// so a late call about an earlier target changes nothing. With send false the caller must send the
// selection itself.
void ClearTarget(bool send, uint64_t guid) {
  if (!s_state.target || (guid && guid != s_state.target))
    return;
  // Has to run while the target is still stored, since it compares the loot GUID with it.
  if (s_state.target == GetLootGUID())
    CloseLoot(1, 0);
  CGObject_C* object = Object(s_state.target);
  if (object) {
    H().ObjectHighlight(object, HIGHLIGHT_TARGET, 0);
    H().ObjectSelectionChanged(object);
    if (IsUnit(object)) {
      H().UnitReleaseEventWatch(object);
      PlaySelectSound(object, Player(), false);
    }
  }
  // Cleared before the event is signalled, so a handler that reads GetTargetGUID gets 0.
  s_state.target = 0;
  H().PlayerSetCombatMode(0);
  if (send)
    SendSelection(0);
  CGScriptEvents::SignalEvent(GAMEUIEVENT_PLAYER_TARGET_CHANGED);
}

// Steps through s_nearest, or rebuilds it when the last step is too long ago. With 3 entries,
// forward presses go 0, 1, 2 and then back to 0 while the list is young; an old list is rebuilt at
// its end instead. Reverse from 0 goes to 2. If no enemy is found the present target stays.
void TargetNearestEnemy(bool reverse) {
  uint32_t now = Now();
  bool     cont = s_state.cycleStart && now - s_state.cycleStep < GAMEUI_NEAREST_CYCLE_MS && s_nearest.Count();
  if (cont) {
    uint32_t count = s_nearest.Count();
    if (reverse) {
      s_state.cyclePosition = s_state.cyclePosition ? s_state.cyclePosition - 1 : count - 1;
    } else if (s_state.cyclePosition + 1 < count) {
      ++s_state.cyclePosition;
    } else if (Young(now)) {
      s_state.cyclePosition = 0;
    } else {
      cont = false;
    }
  }
  // Rebuild runs when there is nothing to continue, and leaves position 0, the nearest enemy.
  if (!cont && !Rebuild(now))
    return;
  // Set after Rebuild, which resets cycleStep to 0; the next press measures its pause from here.
  s_state.cycleStep = now;
  uint32_t start = s_state.cyclePosition;
  uint32_t at    = start;
  // Skips units that died or vanished, going forward in both directions. From position 1 of 3 it
  // tries 1, 2 and 0; back at 1 nothing is usable, and the list is cleared so that the next press
  // rebuilds it.
  while (!Usable(s_nearest.Data()[at])) {
    ++at;
    if (at >= s_nearest.Count()) {
      if (!Young(now)) {
        if (!Rebuild(now))
          return;
        // The continue is needed: at and start are both 0 now, and the full-lap test below would
        // end the search before the new first entry was tried.
        start = at = 0;
        s_state.cycleStep = now;
        continue;
      }
      at = 0;
    }
    if (at == start) {
      s_nearest.Clear();
      return;
    }
  }
  s_state.cyclePosition = at;
  // true keeps cycleStart. Without it Target would end the cycle, and each press would rebuild the
  // list and return to the nearest enemy.
  Target(s_nearest.Data()[at].guid, true);
}

// Moves the mouseover from the old object to guid. A previous of 0 stands for the stored
// mouseover, and a guid of 0 just clears. Units get an event and a sound by reaction; items, game
// objects and corpses get a tooltip through the hooks.
void SetMouseover(uint64_t guid, uint64_t previous, float x, float y) {
  (void)x;
  (void)y;
  CGObject_C* player = Player();
  if (!player)
    return;
  uint64_t old = previous ? previous : s_state.mouseover;
  if (old) {
    H().UnitSetTargetGUID(player, 0);
    s_state.mouseover = 0;
    if (TooltipHooks().FadeOut)
      TooltipHooks().FadeOut();
    if (CGObject_C* o = Object(old))
      H().ObjectHighlight(o, HIGHLIGHT_MOUSEOVER, 0);
  }
  // Stored before the object is looked up, so GetMouseoverGUID reports the GUID even when no
  // object is found.
  s_state.mouseover  = guid;
  CGObject_C* object = Object(guid);
  if (!object)
    return;
  if (H().ObjectHasModel(object))
    H().ObjectHighlight(object, HIGHLIGHT_MOUSEOVER, 1);
  uint32_t mask = H().ObjectTypeMask(object);
  if (mask == TYPEMASK_UNIT || mask == TYPEMASK_PLAYER) {
    H().UnitSetTargetGUID(player, guid);
    CGScriptEvents::SignalEvent(GAMEUIEVENT_UPDATE_MOUSEOVER_UNIT);
    int reaction = H().UnitReaction(object, player);
    // Reactions up to 1 sound hostile, 2 and 3 neutral, 4 and above friendly.
    SoundInterfacePlayUISound(reaction <= 1   ? "GAMEHIGHLIGHTHOSTILEUNIT"
                              : reaction >= 4 ? "GAMEHIGHLIGHTFRIENDLYUNIT"
                                              : "GAMEHIGHLIGHTNEUTRALUNIT");
    return;
  }
  CSimpleFrame* parent = GetUIParent();
  const TOOLTIPHOOKS& tip = TooltipHooks();
  if (mask == TYPEMASK_ITEM) {
    if (tip.SetOwner)
      tip.SetOwner(parent, TOOLTIP_ANCHOR_FIXED);
    if (tip.SetItemObject)
      tip.SetItemObject(guid);
  } else if (mask == TYPEMASK_GAMEOBJECT) {
    if (tip.SetOwner)
      tip.SetOwner(parent, H().ObjectTooltipAnchor(object) ? TOOLTIP_ANCHOR_CURSOR : TOOLTIP_ANCHOR_FIXED);
    if (tip.SetGameObject)
      tip.SetGameObject(guid);
  } else if (mask == TYPEMASK_CORPSE) {
    if (tip.SetOwner)
      tip.SetOwner(parent, TOOLTIP_ANCHOR_FIXED);
    if (tip.SetCorpse)
      tip.SetCorpse(guid);
  } else {
    return;
  }
  SoundInterfacePlayUISound("GAMEHIGHLIGHTNEUTRALUNIT");
}

// Starts talking to guid and ends any earlier conversation. Calling it again with the same GUID
// returns at once, so a different squaredRange is not taken over.
void SetInteractNPC(uint64_t guid, float squaredRange) {
  if (guid == s_state.interactNPC)
    return;
  // The old one must end before the new GUID is stored, because CloseInteraction zeroes
  // interactNPC and interactRange.
  if (s_state.interactNPC)
    ClearInteractNPC(s_state.interactNPC);
  s_state.interactNPC   = guid;
  s_state.interactRange = squaredRange;
  CGObject_C* object = Object(guid);
  if (!object)
    return;
  if (IsUnit(object))
    H().UnitPlayNPCSound(object, 0);
  else if (H().ObjectTypeMask(object) == TYPEMASK_GAMEOBJECT)
    H().GameObjectInteract(object, 1);
}

// A GUID other than the current one is ignored, so a window that closes late cannot end a newer
// conversation.
void ClearInteractNPC(uint64_t guid) {
  if (guid && guid == s_state.interactNPC)
    CloseInteraction();
}

// Ends the interaction when the NPC or the player is gone or they are too far apart. A range of 0
// or less switches the check off. With a range of 30.86, 5 units apart gives 25 and stays open; 6
// gives 36 and closes.
void CheckInteractRange() {
  if (!s_state.interactNPC || s_state.interactRange <= 0.0f)
    return;
  CGObject_C* npc    = Object(s_state.interactNPC);
  CGObject_C* player = Player();
  // An item that is not disabled is exempt from the distance test.
  if (npc && player && !H().ObjectIsDisabled(npc) && (H().ObjectTypeMask(npc) & TYPEBIT_ITEM))
    return;
  if (npc && player && SquaredDistance(npc, player) <= s_state.interactRange)
    return;
  CloseInteraction();
}

// The first window whose NPC it was closes.
void CloseInteraction() {
  uint64_t guid = s_state.interactNPC;
  if (!guid)
    return;
  // Cleared before the windows are asked. A window that calls ClearInteractNPC while closing, as
  // CGItemTextFrame::OpenItemText does, then finds no match and does not enter this function
  // again.
  s_state.interactNPC   = 0;
  s_state.interactRange = 0.0f;
  for (GAMEUIMODULE window : s_talkWindows) {
    // A window without the hook is skipped; a nonzero answer means that it was the one talking,
    // and the rest are not asked.
    int (*close)(uint64_t) = GameUIModuleHooks(window).CloseInteraction;
    if (close && close(guid))
      break;
  }
  CGObject_C* object = Object(guid);
  if (!object)
    return;
  if (IsUnit(object))
    H().UnitPlayNPCSound(object, 1);
  else if (H().ObjectTypeMask(object) == TYPEMASK_GAMEOBJECT)
    H().GameObjectInteract(object, 0);
}

int OnWorldClickTerrain(const float xyz[3], uint32_t button) {
  int32_t state = GetCursorState();
  if (button == BUTTON_RIGHT || state == CURSOR_ACTIONBAR_ITEM || state == CURSOR_MERCHANT_ITEM)
    ClearCursor(true);
  bool handled = false;
  // A waiting spell gets the location first, then an item on the cursor may be dropped there. If
  // neither takes the click, or the button is not the left one, the target is dropped.
  if (button == BUTTON_LEFT && Player()) {
    handled = H().SpellTargetLocation(xyz);
    if (!handled)
      handled = H().PlayerDropCursorItem(xyz);
  }
  if (!handled)
    Target(0);
  return 1;
}

int OnLeftClickObject(uint64_t guid) {
  CGObject_C* player = Player();
  CGObject_C* object = Object(guid);
  if (!player || !object)
    return 1;
  // A spell that waits for its target takes the click, and the player's own target does not
  // change.
  if (H().SpellIsTargeting()) {
    H().SpellTargetObject(object);
    return 1;
  }
  if (H().ObjectCanClickTarget(object))
    Target(guid);
  H().ObjectClick(object);
  uint64_t item, container;
  uint32_t slot;
  GetCursorItemInfo(&item, &container, &slot);
  // An item on the cursor that came from a container, released on a player, opens a trade.
  if (IsPlayer(object) && GetCursorItem() && container)
    H().TradeInitiate(guid);
  return 1;
}

int OnRightClickObject(uint64_t guid) {
  CGObject_C* object = Object(guid);
  if (!Player() || !object)
    return 1;
  if (H().ObjectCanClickTarget(object))
    Target(guid);
  H().ObjectInteract(object);
  return 1;
}

int OnWorldClickObject(uint64_t guid, uint32_t button) {
  int32_t state = GetCursorState();
  if (state == CURSOR_ACTIONBAR_ITEM || state == CURSOR_MERCHANT_ITEM)
    ClearCursor(true);
  return button == BUTTON_LEFT ? OnLeftClickObject(guid) : OnRightClickObject(guid);
}

int OnWorldClickNothing(uint32_t button) {
  uint64_t item, container;
  uint32_t slot;
  GetCursorItemInfo(&item, &container, &slot);
  // Both answers are taken before ClearCursor, which would change them.
  bool fromBag   = GetCursorItem() && container;
  bool wasEmpty  = GetCursorState() == CURSOR_EMPTY;
  if (button == BUTTON_RIGHT || !fromBag)
    ClearCursor(true);
  if (button != BUTTON_LEFT)
    return 1;
  // A left click with a bag item asks whether to delete it and leaves it on the cursor. With an
  // empty cursor it drops the target; with anything else it just clears the cursor.
  if (fromBag)
    ConfirmDeleteCursorItem();
  else if (wasEmpty)
    Target(0);
  return 1;
}

// Takes 1 for left and 4 for right and ignores other kinds, whereas OnWorldClickObject treats each
// button but the left as the right one.
void OnClickObject(int kind, uint64_t guid) {
  if (!YASSERTTEXT(guid, "unit") || !Player())
    return;
  if (kind == 1)
    OnLeftClickObject(guid);
  else if (kind == 4)
    OnRightClickObject(guid);
}

// Signals on each call, without remembering the last state, so the caller decides when a change
// has happened.
void UpdatePlayerDeathState() {
  GameUITapCall("CGGameUI::UpdatePlayerDeathState");
  CGObject_C* player = Player();
  if (!YASSERTTEXT(player, "player"))
    return;
  if (!H().UnitIsDead(player)) {
    CGScriptEvents::SignalEvent(GAMEUIEVENT_PLAYER_ALIVE);
    return;
  }
  CGScriptEvents::SignalEvent(GAMEUIEVENT_PLAYER_DEAD);
  ClearCursor(true);
}

// Acts on a change of value. The state starts at 0, so a first call with 0 does nothing. On loss
// the new value is stored first; the cursor, target and spell are dropped before
// PLAYER_CONTROL_LOST is signalled.
void SetPlayerControl(int controls) {
  if (controls == s_state.playerControl)
    return;
  s_state.playerControl = controls;
  if (controls) {
    CGScriptEvents::SignalEvent(GAMEUIEVENT_PLAYER_CONTROL_GAINED);
    return;
  }
  ClearCursor(true);
  Target(0);
  H().SpellCancel(1, 1, SPELL_CANCEL_NO_CONTROL);
  CGScriptEvents::SignalEvent(GAMEUIEVENT_PLAYER_CONTROL_LOST);
}

// While a spell waits for a target the right button turns its ground cursor, or leaves targeting
// when it cannot turn; an item waiting to be applied leaves the cursor.
int OnWorldRightButtonUp(uint32_t button) {
  if (button != BUTTON_RIGHT)
    return 0;
  if (H().SpellIsTargeting()) {
    if (H().SpellModelRotatable())
      H().SpellRotateModel();
    else
      H().SpellCancelTargeting();
  }
  // Independent of the spell branch: one click can cancel targeting and clear a pending item.
  if (H().PlayerHasPendingItem())
    ClearCursor(true);
  return 0;
}

void OnWorldMouseDown(uint32_t button) { OnWorldRightButtonUp(button); }

void UpdateMouseover(uint64_t newGUID, uint64_t oldGUID, float x, float y) { SetMouseover(newGUID, oldGUID, x, y); }

int IsPickEnabled() { return GetPlayerControl(); }

}  // namespace CGGameUI

// Prefix mode accepts a partial match: a search for "Hogger" can return "Harpy", with one letter
// in common, when nothing scores better.
uint64_t CGGameUI::FindObjectByName(const char* name, uint32_t typeMask) { return SearchByName(name, typeMask, false); }

uint64_t GameUIFindUnitByName(const char* name, uint32_t typeMask) { return SearchByName(name, typeMask, true); }
