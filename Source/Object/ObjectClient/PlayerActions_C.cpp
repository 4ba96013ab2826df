// The player's actions and their answers: the small requests the interface sends (quest givers,
// trainers, taxis, emotes, item use), the pending item that waits to be applied to another item,
// the soulstone, the item checks the interface asks, the quest-giver, taxi and binder status of
// the NPCs in view, and the handlers of the item-text, mount, taxi, killer and speech messages.
#include "Object/ObjectClient/Player_CInt.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript_Object.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGContainer_C.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundSpeech.h"
#include "Ui/CGCursor.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGItemTextFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTaxiMapFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/WorldFrameHooks.h"

#include <cmath>
#include <cstring>

namespace {

// ---- messages -------------------------------------------------------------------------------------
constexpr uint32_t CMSG_OPEN_ITEM              = 172;
constexpr uint32_t CMSG_READ_ITEM              = 173;
constexpr uint32_t SMSG_READ_ITEM_OK           = 174;
constexpr uint32_t SMSG_READ_ITEM_FAILED       = 175;
constexpr uint32_t CMSG_EMOTE_STATE            = 245;
constexpr uint32_t CMSG_TEXT_EMOTE             = 247;
constexpr uint32_t SMSG_MARKED_POSITION        = 328;
constexpr uint32_t SMSG_KILLED_BY              = 332;
constexpr uint32_t SMSG_MOUNT_RESULT           = 353;
constexpr uint32_t SMSG_DISMOUNT_RESULT        = 354;
constexpr uint32_t CMSG_QUESTGIVER_STATUS      = 382;
constexpr uint32_t CMSG_QUESTGIVER_QUERY_QUEST = 386;
constexpr uint32_t CMSG_QUESTGIVER_ACCEPT      = 389;
constexpr uint32_t CMSG_QUESTGIVER_SELECT      = 390;
constexpr uint32_t CMSG_QUESTGIVER_COMPLETE    = 392;
constexpr uint32_t CMSG_QUESTGIVER_REWARD      = 394;
constexpr uint32_t CMSG_QUESTLOG_SWAP          = 399;
constexpr uint32_t CMSG_QUESTLOG_REMOVE        = 400;
constexpr uint32_t SMSG_TAXI_NODES             = 411;
constexpr uint32_t CMSG_TAXI_STATUS            = 412;
constexpr uint32_t SMSG_TAXI_STATUS            = 413;
constexpr uint32_t CMSG_TAXI_QUERY_NODES       = 414;
constexpr uint32_t CMSG_ACTIVATE_TAXI          = 415;
constexpr uint32_t SMSG_TAXI_RESULT            = 416;
constexpr uint32_t SMSG_NEW_TAXI_PATH          = 417;
constexpr uint32_t CMSG_TRAINER_BUY            = 420;
constexpr uint32_t CMSG_APPLY_ITEM             = 452;
constexpr uint32_t SMSG_VOCAL_SPEECH           = 469;

// ---- game errors ----------------------------------------------------------------------------------
constexpr uint32_t ERR_NONE                    = GERR_NUM_TYPES;
constexpr uint32_t ERR_ITEM_NOT_FOUND          = 17;
constexpr uint32_t ERR_CANT_EQUIP_LEVEL_I      = 1;
constexpr uint32_t ERR_CANT_EQUIP_SKILL        = 2;
constexpr uint32_t ERR_CANT_EQUIP_EVER  = 3;
constexpr uint32_t ERR_PROFICIENCY_NEEDED      = 4;
constexpr uint32_t ERR_KILLED_BY_S             = 115;
constexpr uint32_t ERR_TAXINOPATHS             = 166;
constexpr uint32_t ERR_NEWTAXIPATH             = 216;
constexpr uint32_t ERR_WRONG_BAG_TYPE_SUBCLASS = 253;
constexpr uint32_t ERR_NOEMOTEWHILERUNNING     = 284;

// The result number of the message is the index: 0 shows error 178, 9 shows 266, and 10 holds
// ERR_NONE, which ShowResultError takes as nothing to show.
constexpr uint32_t s_mountErrors[]    = {178, 179, 180, 181, 182, 183, 184, 185, 186, 266, ERR_NONE};
// Indexed in the same way: 0 to 2 show errors 187 to 189, and 3 stays silent.
constexpr uint32_t s_dismountErrors[] = {187, 188, 189, ERR_NONE};
// Taxi results 1..11.
constexpr uint32_t s_taxiErrors[]     = {157, 156, 158, 159, 160, 161, 162, 163, 164, 165, 155};

// ---- script events --------------------------------------------------------------------------------
constexpr uint32_t EVENT_ITEM_TEXT_TRANSLATION = 274;
constexpr uint32_t EVENT_SOULSTONE_RECEIVED    = 308;

// ---- rules ----------------------------------------------------------------------------------------
constexpr uint32_t ITEM_CLASS_QUIVER           = 11;
constexpr uint32_t ITEM_CLASS_PROJECTILE       = 6;
constexpr int32_t  SPELL_EFFECT_RESURRECT_SELF = 18;
constexpr int32_t  TARGET_SELF                 = 1;
constexpr uint32_t EMOTE_FLAG_STANDING_STILL   = 0x4000;
constexpr uint32_t MOVEFLAG_AIR                = 0x4000;
constexpr uint32_t MOVEFLAG_MOVING             = 0x33;
constexpr uint32_t NUM_VOCAL_CATEGORIES        = 12;
constexpr uint32_t TALK_GESTURE_VOCAL          = 3;
constexpr uint32_t INTERACTICON_TAXI           = 4;
constexpr uint32_t INTERACTICON_BINDER         = 5;
constexpr float    MARKED_NPC_RANGE_SQUARED    = 225.0f;   // 15 yards
// Both ends belong to the range, so there are four bag slots here and six in the bank range below;
// CanItemGoInSlot tests them with >= and <=.
constexpr uint32_t BAG_FIRST = 19, BAG_LAST = 22;
constexpr uint32_t BANKBAG_FIRST = 63, BANKBAG_LAST = 68;
// Sent as the bag number when an item lies directly in the player's own slots. The same 255 is
// what the slot searches return for "not found", so a slot of 255 means failure while a bag of 255
// can be valid.
constexpr uint32_t BACKPACK    = 255;
constexpr uint32_t TAXI_NODE_BITS = 64;

// The position of message 328 (PLAYERSTATE holds its set flag, cleared on entering the world).
struct MARKEDPOSITION {
  NQuillan::C3Vector position;
  uint32_t           map = 0;
};
MARKEDPOSITION s_marked;

// The message must be complete when it comes here, because it is finalized before it is sent;
// nothing may be put into it afterwards.
void Send(CDataStore& msg) {
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

void SendGUID(uint32_t id, uint64_t guid) {
  CDataStore msg;
  msg.Put(id).Put(guid);
  Send(msg);
}

void SendGUIDAndValue(uint32_t id, uint64_t guid, uint32_t value) {
  CDataStore msg;
  msg.Put(id).Put(guid).Put(value);
  Send(msg);
}

// Both numbers are cut to one byte. Callers go through GetItemLocation first, so a failed search
// is not sent as slot 255.
void SendLocation(uint32_t id, uint32_t bag, uint32_t slot) {
  CDataStore msg;
  msg.Put(id).Put((uint8_t)bag).Put((uint8_t)slot);
  Send(msg);
}

// A variable that is not registered counts as off.
bool CVarOn(const char* name) {
  CVar* cvar = CVarLookup(name);
  return cvar && cvar->m_intValue;
}

// Bit (value - 1) of a mask for a 1-based value; none outside 1..32.
uint32_t OneBasedBit(int64_t value) { return value >= 1 && value <= 32 ? 1u << (value - 1) : 0; }

// A use spell (trigger 0) that raises its user from death: effect 18 aimed at the caster.
bool IsSoulstone(const ItemStats_C* record) {
  if (!record)
    return false;
  // An empty spell entry, one with another trigger, or one the spell table lacks leaves the
  // pointer null, and the effect loop then ends before its first step.
  for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i) {
    const SpellRec* spell = record->m_spellId[i] && record->m_spellTrigger[i] == 0
                                ? g_spellDB.GetRecord(record->m_spellId[i]) : nullptr;
    for (uint32_t e = 0; spell && e < 3; ++e)
      if (spell->m_Effect[e] == SPELL_EFFECT_RESURRECT_SELF &&
          (spell->m_ImplicitTargetA[e] == TARGET_SELF || spell->m_ImplicitTargetB[e] == TARGET_SELF))
        return true;
  }
  return false;
}

// Gives IsSoulstone the form that the bag search in FindSoulstone expects; the second argument is
// not needed. An item whose stats are null is simply no match.
int SoulstoneTest(CGItem_C* item, uintptr_t) { return IsSoulstone(item->GetItemStats()); }

// The unit's reaction to the player, 0 without a player.
int ReactionToPlayer(CGUnit_C* unit, CGPlayer_C* player) { return player ? CGUnit_C::GetReaction(unit, player) : 0; }

// Carries the player and the function to run through the single void pointer that the enumeration
// passes on. It lives on the stack of ForEachVisible, so no visitor may keep a pointer to it.
struct VISIBLEWALK {
  CGPlayer_C* player;
  void (*visit)(CGPlayer_C* player, CGObject_C* object);
};

// The enumeration gives guids, not objects. One that no longer resolves is skipped, and the answer
// is 1 either way, so a missing object does not change what the enumeration is told.
int VisitVisible(void* param, uint64_t guid) {
  VISIBLEWALK* walk   = static_cast<VISIBLEWALK*>(param);
  CGObject_C*  object = ClntObjMgrGetObjectPtr(guid);
  if (object)
    walk->visit(walk->player, object);
  return 1;
}

void ForEachVisible(CGPlayer_C* player, void (*visit)(CGPlayer_C*, CGObject_C*)) {
  VISIBLEWALK walk = {player, visit};
  ClntObjMgrEnumVisibleObjects(VisitVisible, &walk);
}

// Units and game objects follow different rules: a unit needs the quest-giver flag and a reaction
// above 1, a game object needs the interact flag and any reaction but 1. A reaction of 0 therefore
// stops a unit but not a game object.
void AskQuestGiverStatus(CGPlayer_C* player, CGObject_C* object) {
  if (object->IsA(TYPE_UNIT)) {
    CGUnit_C* unit = static_cast<CGUnit_C*>(object);
    if (!unit->IsA(TYPE_PLAYER) && (unit->GetNPCFlags() & NPCFLAG_QUESTGIVER) && ReactionToPlayer(unit, player) > 1)
      player->QueryQuestGiverStatus(unit->GetGUID());
    // A unit ends here whether or not it was asked, so it never reaches the game-object casts
    // below.
    return;
  }
  if (!object->IsA(TYPE_GAMEOBJECT))
    return;
  CGGameObject_C* gameObject = static_cast<CGGameObject_C*>(object);
  if (!(gameObject->GetField(GAMEOBJECT_FLAGS) & GO_FLAG_INTERACT))
    return;
  uint32_t faction  = gameObject->GetField(GAMEOBJECT_FACTION);
  // A game object without a faction is given reaction 3, which passes the test below, so it is
  // asked without any faction lookup.
  int      reaction = faction ? CGUnit_C::GetReactionByTemplate(faction, player) : 3;
  if (reaction != 1)
    player->QueryQuestGiverStatus(gameObject->GetGUID());
}

// Only the flag is tested here. The reaction is checked in QueryTaxiStatus, so the rule also holds
// for callers that ask about a single NPC.
void AskTaxiStatus(CGPlayer_C* player, CGObject_C* object) {
  if (object->IsA(TYPE_UNIT) && (static_cast<CGUnit_C*>(object)->GetNPCFlags() & NPCFLAG_FLIGHTMASTER))
    player->QueryTaxiStatus(object->GetGUID());
}

// The reaction and the distance are left to RefreshMarkedNPCIcon; this visitor only picks out the
// binders.
void RefreshBinderIcon(CGPlayer_C* player, CGObject_C* object) {
  if (object->IsA(TYPE_UNIT) && (static_cast<CGUnit_C*>(object)->GetNPCFlags() & NPCFLAG_BINDER))
    player->RefreshMarkedNPCIcon(static_cast<CGUnit_C*>(object));
}

// ---- handlers ----------------------------------------------------------------------------------------
// The item's text arrived: it is marked read and its page shown.
int OnReadItemOk(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t guid = 0;
  msg->Get(guid);
  // The handlers that carry data keep this order: read every field, refuse a short message, and
  // only then look for the player. A malformed message is thus refused even when no player is
  // active.
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  CGItem_C* item = PlayerItemByGUID(guid);
  // The item may be gone by the time the answer comes; then nothing is marked and no page opens.
  if (!item)
    return 1;
  item->m_itemFlags |= ITEM_READ;
  CGItemTextFrame::ShowPage(guid, 1);
  return 1;
}

// Result 0 shows the page, 1 shows it untranslated while the translation runs, any other closes
// the window when it shows this text.
int OnReadItemFailed(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t guid   = 0;
  uint8_t  result = 0;
  uint32_t delay  = 0;
  msg->Get(guid).Get(result);
  // The delay is present only with result 1. Reading it for another result would run past the end
  // and make a good message look short.
  if (result == 1)
    msg->Get(delay);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  if (result == 0) {
    CGItemTextFrame::ShowPage(guid, 1);
  } else if (result == 1) {
    CGItemTextFrame::ShowPage(guid, 0);
    // The delay is scaled by 0.001, so a value of 2500 is signalled as 2.5.
    GameUITapCall("CGScriptEvents::SignalEvent(%u, %f)", EVENT_ITEM_TEXT_TRANSLATION, delay * 0.001);
    if (CGScriptEvents::IsActive())
      FrameScript_SignalEventArgs(EVENT_ITEM_TEXT_TRANSLATION, "%f", delay * 0.001);
  } else if (guid && guid == CGItemTextFrame::GetItemTextGUID()) {
    // The guid was tested for zero first, since a text frame that holds no item could otherwise
    // match a message with guid 0. A window that shows another item's text stays open.
    CGItemTextFrame::OpenItemText(0, 0);
  }
  return 1;
}

int OnMarkedPosition(void*, uint32_t id, uint32_t, CDataStore* msg) {
  float    x = 0.0f, y = 0.0f, z = 0.0f;
  uint32_t map = 0;
  msg->Get(x).Get(y).Get(z).Get(map);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  // A NaN or infinite coordinate would make the distance test in RefreshMarkedNPCIcon fail for
  // each binder, wherever it stood, so such a position is refused before it is stored.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    return PlayerRefuseMessage(id, msg, "position not finite");
  CGPlayer_C* player = PlayerActiveOrDrop(msg);
  if (!player)
    return 1;
  s_marked.position              = NQuillan::C3Vector(x, y, z);
  s_marked.map                   = map;
  PlayerState().markedPositionSet = 1;
  // This comes last because the refresh reads the position, the map and the set flag stored just
  // above.
  player->RefreshMarkedNPCIcons();
  return 1;
}

// The killer is shown once the death shows: now, or when the player's death starts.
int OnKilledBy(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t killer = 0;
  msg->Get(killer);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  CGPlayer_C* player = PlayerActiveOrDrop(msg);
  if (!player)
    return 1;
  // The guid is stored before the test because ShowKillerName takes it from this field and clears
  // it. If the death does not show yet, it stays here for the later call; a second message before
  // that replaces it.
  player->m_killerGUID = killer;
  if (player->IsDead() && !player->m_deathHoldCount)
    player->ShowKillerName();
  return 1;
}

// The table's length comes from its type, so the bound below follows the table when entries are
// added. With the dismount table, result 1 shows error 188, result 3 meets ERR_NONE, and 4 or more
// is out of range; the last two show nothing.
template <size_t N>
int ShowResultError(uint32_t id, CDataStore* msg, const uint32_t (&errors)[N]) {
  uint32_t result = 0;
  int      answer = 1;
  // On false the message has been dealt with, and the answer it filled in must be returned as it
  // is.
  if (!PlayerReadResult(id, msg, &result, &answer))
    return answer;
  if (result < N && errors[result] != ERR_NONE)
    CGGameUI::DisplayError(errors[result]);
  return 1;
}

int OnMountResult(void*, uint32_t id, uint32_t, CDataStore* msg)    { return ShowResultError(id, msg, s_mountErrors); }
int OnDismountResult(void*, uint32_t id, uint32_t, CDataStore* msg) { return ShowResultError(id, msg, s_dismountErrors); }

// The flight master's map (window flag set), or the nodes the console asked for.
int OnTaxiNodes(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t window = 0, node = 0;
  uint64_t master = 0, reachable = 0, known = 0;
  msg->Get(window);
  // The flight master and the current node are in the message only when the window flag is set;
  // the two masks follow in both forms. The reads must keep this order.
  if (window)
    msg->Get(master).Get(node);
  msg->Get(reachable).Get(known);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  // An empty mask is reported where the request came from: as a game error for the window, as a
  // console line otherwise.
  if (!reachable) {
    if (window)
      CGGameUI::DisplayError(ERR_TAXINOPATHS);
    else
      ConsoleWrite("No taxi nodes for you!", 0);
    return 1;
  }
  if (window) {
    // PlayerTaxiMapLoad gets the rectangle to fill before the frame receives it. When the load
    // fails, the window does not open.
    float rect[4] = {};
    if (PlayerTaxiMapLoad(node, rect, reachable, known))
      CGTaxiMapFrame::Open(master, node, reachable, known, rect);
    return 1;
  }
  // Bit n stands for node n + 1, so bit 0 is record 1 and bit 63 is record 64. The one that is
  // shifted must be 64 bits wide, because shifting a 32-bit value by 32 or more is undefined.
  for (uint32_t bit = 0; bit < TAXI_NODE_BITS; ++bit) {
    if (!(reachable & (1ull << bit)))
      continue;
    // A node the table lacks has no line.
    if (const TaxiNodesRec* row = g_taxiNodesDB.GetRecord((int32_t)bit + 1))
      ConsolePrintf("[%02d]: %s", 0, row->m_ID, row->m_Name.Get() ? row->m_Name.Get() : "");
  }
  return 1;
}

int OnTaxiStatus(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t guid  = 0;
  uint8_t  known = 0;
  msg->Get(guid).Get(known);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  // The NPC can leave view between question and answer, so the unit is looked up again and its
  // flight-master flag tested once more before its icon changes.
  CGUnit_C* unit = PlayerUnitByGUID(guid);
  if (unit && (unit->GetNPCFlags() & NPCFLAG_FLIGHTMASTER))
    unit->ShowInteractIcon(known ? INTERACTICON_TAXI : 0);
  return 1;
}

int OnTaxiResult(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t result = 0;
  int      answer = 1;
  if (!PlayerReadResult(id, msg, &result, &answer))
    return answer;
  // Zero closes the map, and testing it first keeps the index result - 1 from wrapping. Result 1
  // shows error 157 and result 11 shows 155; anything larger is ignored and leaves the map open.
  if (result == 0)
    CGTaxiMapFrame::Close();
  else if (result <= sizeof s_taxiErrors / sizeof s_taxiErrors[0])
    CGGameUI::DisplayError(s_taxiErrors[result - 1]);
  return 1;
}

int OnNewTaxiPath(void*, uint32_t, uint32_t, CDataStore* msg) {
  CGPlayer_C* player = PlayerActiveOrDrop(msg);
  // No field is read from this message, so its whole content is skipped, with or without a player.
  msg->Seek(msg->Size());
  if (!player)
    return 1;
  CGGameUI::DisplayError(ERR_NEWTAXIPATH);
  // A new path can change what each flight master's icon should show, so they are all asked again;
  // the answers come in through OnTaxiStatus.
  player->QueryAllTaxiStatus();
  return 1;
}

// A player's voice line: the speaker gestures; the line is heard from oneself and the party.
int OnVocalSpeech(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t speakerGUID = 0;
  uint32_t category    = 0;
  msg->Get(speakerGUID).Get(category);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  CGPlayer_C* player = PlayerActiveOrDrop(msg);
  if (!player)
    return 1;
  CGUnit_C* speaker = PlayerUnitByGUID(speakerGUID);
  // Either sound setting being off stops the gesture as well as the voice. The category is checked
  // here because it comes straight from the message.
  if (!speaker || category >= NUM_VOCAL_CATEGORIES || !CVarOn("MasterSoundEffects") || !CVarOn("EnableGroupSpeech"))
    return 1;
  speaker->PlayTalkAnim(TALK_GESTURE_VOCAL);
  // The gesture has already been played for any speaker in view; the relation decides only whether
  // the line is also heard.
  int relation = player->GetRelation(speakerGUID);
  if (relation == 0 || relation == 2)
    SoundInterfacePlayVoiceMacro(speaker, category);
  return 1;
}

// A new handler takes effect only once it has a row here, since this table is what
// PlayerActionHandlers gives out.
constexpr PLAYERHANDLER s_rows[] = {
  {SMSG_READ_ITEM_OK, OnReadItemOk},         {SMSG_READ_ITEM_FAILED, OnReadItemFailed},
  {SMSG_MARKED_POSITION, OnMarkedPosition},  {SMSG_KILLED_BY, OnKilledBy},
  {SMSG_MOUNT_RESULT, OnMountResult},        {SMSG_DISMOUNT_RESULT, OnDismountResult},
  {SMSG_TAXI_NODES, OnTaxiNodes},            {SMSG_TAXI_STATUS, OnTaxiStatus},
  {SMSG_TAXI_RESULT, OnTaxiResult},          {SMSG_NEW_TAXI_PATH, OnNewTaxiPath},
  {SMSG_VOCAL_SPEECH, OnVocalSpeech},
};

}  // namespace

PLAYERHANDLERS PlayerActionHandlers() { return PlayerHandlerTable(s_rows); }

// Without an active player the rest of the message is skipped so that no unread bytes stay behind.
// Callers that get null only have to return 1.
CGPlayer_C* PlayerActiveOrDrop(CDataStore* msg) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player)
    msg->Seek(msg->Size());
  return player;
}

// False means the caller must stop and return *answer: the refusal's value for a short message, or
// 1 when there is no active player. *result is usable only when this returns true.
bool PlayerReadResult(uint32_t msgId, CDataStore* msg, uint32_t* result, int* answer) {
  msg->Get(*result);
  if (!msg->IsValid()) {
    *answer = PlayerRefuseMessage(msgId, msg, "short");
    return false;
  }
  *answer = 1;
  return PlayerActiveOrDrop(msg) != nullptr;
}

// ---- senders -------------------------------------------------------------------------------------------
void CGPlayer_C::QuestGiverQueryQuest(uint64_t giver, uint32_t quest) { SendGUIDAndValue(CMSG_QUESTGIVER_QUERY_QUEST, giver, quest); }
void CGPlayer_C::QuestGiverAcceptQuest(uint64_t giver, uint32_t quest) { SendGUIDAndValue(CMSG_QUESTGIVER_ACCEPT, giver, quest); }
void CGPlayer_C::QuestGiverSelectQuest(uint64_t giver, uint32_t quest) { SendGUIDAndValue(CMSG_QUESTGIVER_SELECT, giver, quest); }
void CGPlayer_C::QuestGiverCompleteQuest(uint64_t giver, uint32_t quest) {
  SendGUIDAndValue(CMSG_QUESTGIVER_COMPLETE, giver, quest);
}

// The order of the puts is the layout of the message: giver, quest, then the chosen reward, each
// quest and reward number in 32 bits.
void CGPlayer_C::QuestGiverChooseReward(uint64_t giver, uint32_t quest, uint32_t reward) {
  CDataStore msg;
  msg.Put(CMSG_QUESTGIVER_REWARD).Put(giver).Put(quest).Put(reward);
  Send(msg);
}

// The slot goes out as one byte, so a number above 255 would be cut: 256 would arrive as slot 0.
void CGPlayer_C::RemoveQuestLogEntry(uint32_t slot) {
  CDataStore msg;
  msg.Put(CMSG_QUESTLOG_REMOVE).Put((uint8_t)slot);
  Send(msg);
}

void CGPlayer_C::SwapQuestLogEntries(uint32_t slotA, uint32_t slotB) {
  CDataStore msg;
  msg.Put(CMSG_QUESTLOG_SWAP).Put((uint8_t)slotA).Put((uint8_t)slotB);
  Send(msg);
}

void CGPlayer_C::BuyTrainerService(uint64_t trainer, uint32_t service) { SendGUIDAndValue(CMSG_TRAINER_BUY, trainer, service); }
void CGPlayer_C::QueryQuestGiverStatus(uint64_t object) { SendGUID(CMSG_QUESTGIVER_STATUS, object); }
void CGPlayer_C::QueryTaxiNodes(uint64_t flightMaster)  { SendGUID(CMSG_TAXI_QUERY_NODES, flightMaster); }

// Only an NPC that is not hostile to the player is asked.
void CGPlayer_C::QueryTaxiStatus(uint64_t npc) {
  // A guid that does not resolve to a unit sends nothing. The limit of 2 is the one
  // RefreshMarkedNPCIcon uses for binders.
  CGUnit_C* unit = PlayerUnitByGUID(npc);
  if (unit && ReactionToPlayer(unit, this) >= 2)
    SendGUID(CMSG_TAXI_STATUS, npc);
}

void CGPlayer_C::ActivateTaxi(uint64_t flightMaster, uint32_t sourceNode, uint32_t destinationNode) {
  CDataStore msg;
  msg.Put(CMSG_ACTIVATE_TAXI).Put(flightMaster).Put(sourceNode).Put(destinationNode);
  Send(msg);
}

// Sends the emote number without the checks of DoEmote, so a moving player is not stopped here.
void CGPlayer_C::SendEmoteState(uint32_t emote) {
  CDataStore msg;
  msg.Put(CMSG_EMOTE_STATE).Put(emote);
  Send(msg);
}

// Asks by place, not by guid. The answer comes to OnReadItemOk or OnReadItemFailed, which open the
// page; nothing is shown here. The two locals hold values only after GetItemLocation succeeds.
void CGPlayer_C::ReadItem(CGItem_C* item) {
  uint32_t bag, slot;
  if (GetItemLocation(item, &bag, &slot))
    SendLocation(CMSG_READ_ITEM, bag, slot);
}

// The server's loot answer for the opened item is awaited like a corpse's.
void CGPlayer_C::OpenItem(CGItem_C* item) {
  uint32_t bag, slot;
  if (!GetItemLocation(item, &bag, &slot))
    return;
  SendLocation(CMSG_OPEN_ITEM, bag, slot);
  // Set only when a request went out; an item without a location leaves the earlier value
  // untouched.
  m_pendingLootGUID = item->GetGUID();
}

// Uses the same message as OpenItem but does not set the pending loot guid, so no loot answer is
// awaited. The sound plays at once, before any answer, though not for an item that has no
// location.
void CGPlayer_C::UnwrapGift(CGItem_C* item) {
  uint32_t bag, slot;
  if (!GetItemLocation(item, &bag, &slot))
    return;
  SoundInterfacePlayUISound("UnwrapGift");
  SendLocation(CMSG_OPEN_ITEM, bag, slot);
}

// Sends the places of both items, pending item first, then target. Nothing happens when no item is
// pending.
void CGPlayer_C::ApplyPendingItemToItem(CGItem_C* target) {
  CGItem_C* pending = PlayerItemByGUID(PlayerState().pendingItem);
  if (!PlayerState().pendingItem)
    return;
  uint32_t fromBag, fromSlot, toBag, toSlot;
  // Both items must still exist and both places must be found. The four locals are set only by
  // these calls, which is why they stand in the condition ahead of the message.
  if (pending && target && GetItemLocation(pending, &fromBag, &fromSlot) && GetItemLocation(target, &toBag, &toSlot)) {
    CDataStore msg;
    msg.Put(CMSG_APPLY_ITEM).Put((uint8_t)fromBag).Put((uint8_t)fromSlot).Put((uint8_t)toBag).Put((uint8_t)toSlot);
    Send(msg);
  }
  // Runs whether or not the message was sent. Without it, a target that vanished would leave the
  // pending item locked and the cursor in its apply form.
  ClearPendingItem();
}

void CGPlayer_C::DoEmote(const EmotesTextRec* emote, uint64_t target) {
  if (!emote)
    return;
  // An emote whose row is missing is not held back; the standing-still rule applies only where the
  // row carries the flag.
  const EmotesRec* row = g_emotesDB.GetRecord(emote->m_EmoteID);
  // The two masks join to 0x4033, and any one of these bits is enough to refuse.
  uint32_t         moving = m_movement.m_moveFlags & (MOVEFLAG_AIR | MOVEFLAG_MOVING);
  if (row && (row->m_Flags & EMOTE_FLAG_STANDING_STILL) && moving) {
    CGGameUI::DisplayError(ERR_NOEMOTEWHILERUNNING);
    return;
  }
  CDataStore msg;
  // The id of the text emote is sent, not the emote id used for the lookup above.
  msg.Put(CMSG_TEXT_EMOTE).Put((uint32_t)emote->m_ID).Put(target);
  Send(msg);
}

// ---- NPCs in view --------------------------------------------------------------------------------------
void CGPlayer_C::QueryAllQuestGiverStatus() { ForEachVisible(this, AskQuestGiverStatus); }
// Each answer changes one icon in OnTaxiStatus, so the icons do not change during this call.
void CGPlayer_C::QueryAllTaxiStatus()       { ForEachVisible(this, AskTaxiStatus); }
// Unlike the two queries above, this sends nothing: each icon is worked out from the stored
// position.
void CGPlayer_C::RefreshMarkedNPCIcons()    { ForEachVisible(this, RefreshBinderIcon); }

// A binder that is not hostile shows its icon, unless it stands at the marked position.
void CGPlayer_C::RefreshMarkedNPCIcon(CGUnit_C* unit) {
  // A hostile binder is left as it is; its icon is not cleared here.
  if (ReactionToPlayer(unit, this) < 2)
    return;
  uint32_t icon = INTERACTICON_BINDER;
  // Coordinates mean something only within one map, so a mark on another map does not hide the
  // icon.
  if (PlayerState().markedPositionSet && s_marked.map == GetMapID()) {
    NQuillan::C3Vector position;
    unit->GetPosition(&position);
    // The squared distance is compared with 225, which saves the root. A binder 9 yards off on x
    // and 12 on y gives 81 + 144 = 225, just inside, and gets icon 0.
    double dx = (double)position.x - s_marked.position.x, dy = (double)position.y - s_marked.position.y;
    double dz = (double)position.z - s_marked.position.z;
    if (dx * dx + dy * dy + dz * dz <= MARKED_NPC_RANGE_SQUARED)
      icon = 0;
  }
  unit->ShowInteractIcon(icon);
}

// ---- items ---------------------------------------------------------------------------------------------
bool CGPlayer_C::GetItemLocation(CGItem_C* item, uint32_t* bag, uint32_t* slot) {
  if (!item)
    return false;
  // The holder decides the form of the answer. An item held by the player gives bag 255 and its
  // inventory slot; an item at index 4 of the bag worn in slot 21 gives bag 21 and slot 4.
  uint64_t container = item->GetContainedIn();
  if (container == GetGUID()) {
    *bag  = BACKPACK;
    *slot = FindInventorySlot(item->GetGUID());
    return *slot != 255;
  }
  *bag  = FindInventorySlot(container);
  *slot = GetItemSlotInBag(container, item);
  // Both parts must be found. The outputs have been written even when this is false, so callers
  // may use them only on true.
  return *bag != 255 && *slot != 255;
}

// Gives the zero-based index inside the bag. A zero guid, an object not in view, one that is no
// container and a null item all give 255.
uint32_t CGPlayer_C::GetItemSlotInBag(uint64_t bagGUID, CGItem_C* item) {
  CGObject_C* object = bagGUID ? ClntObjMgrGetObjectPtr(bagGUID) : nullptr;
  CGBag*      bag    = object && object->IsA(TYPE_CONTAINER) ? object->GetBag() : nullptr;
  if (!bag || !item)
    return 255;
  uint32_t count = bag->SlotCount();
  for (uint32_t i = 0; i < count; ++i)
    if (bag->SlotGUID(i) == item->GetGUID())
      return i;
  return 255;
}

bool CGPlayer_C::ShowWrongBagTypeError(uint32_t inventorySlot) {
  // 255 is the "no slot" value and must not reach the slot lookup.
  CGItem_C* item = inventorySlot == 255 ? nullptr : SlotItem(inventorySlot);
  if (!item || item->GetClassID() != ITEM_CLASS_QUIVER)
    return false;
  // The quiver's subclass number is looked up under the projectile class, so the message names the
  // kind of projectile and not the kind of bag. Without a row the name is empty, but the error
  // still shows.
  const ItemSubClassRec* row  = ClientDBGetItemSubClass(ITEM_CLASS_PROJECTILE, item->GetSubClassID());
  const char*            name = row ? row->m_displayName.Get() : nullptr;
  CGGameUI::DisplayError(ERR_WRONG_BAG_TYPE_SUBCLASS, name ? name : "");
  return true;
}

// The item is locked and the resting cursor becomes the apply cursor until it is used or dropped.
void CGPlayer_C::SetPendingItem(CGItem_C* item) {
  if (!item)
    return;
  // The earlier item must be released first; once its guid is overwritten, nothing here could
  // unlock it. Setting the same item again unlocks and relocks it.
  ClearPendingItem();
  PlayerState().pendingItem = item->GetGUID();
  CGGameUI::LockItem(item->GetGUID());
  WorldFrameHooks().CursorSetDefaultCursorType(CURSOR_CAST);
}

void CGPlayer_C::ClearPendingItem() {
  PLAYERSTATE& state = PlayerState();
  if (!state.pendingItem)
    return;
  // The unlock needs the guid, so the field is zeroed last. With nothing pending this is never
  // reached, and the cursor is not touched.
  CGGameUI::UnlockItem(state.pendingItem);
  WorldFrameHooks().CursorSetDefaultCursorType(CURSOR_POINT);
  state.pendingItem = 0;
}

int      CGPlayer_C::HasPendingItem() { return PlayerState().pendingItem != 0; }
uint64_t CGPlayer_C::GetPendingItem() { return PlayerState().pendingItem; }

// Searches through the player's own bag object; the caller must expect null when nothing matches,
// as UseSoulstone does.
CGItem_C* CGPlayer_C::FindSoulstone() { return m_bag.FindItemIf(SoulstoneTest, 0, 0); }

void CGPlayer_C::UseSoulstone() {
  if (CGItem_C* item = FindSoulstone())
    item->Use();
}

// Only the active player raises the event; the same record on another player's object does
// nothing.
void CGPlayer_C::CheckSoulstone(const ItemStats_C* record) {
  if (IsActive() && IsSoulstone(record))
    CGScriptEvents::SignalEvent(EVENT_SOULSTONE_RECEIVED);
}

// The first rule that refuses gives the game error; 297 (none) when the item can be used.
int CGPlayer_C::CanUseItem(const ItemStats_C* record, uint32_t* error) {
  // Starts as "no error", and the first matching branch replaces it, so level comes before class
  // and race, then proficiency, then skill. An item that fails both level and skill reports the
  // level. A proficiency mask of 0 refuses nothing; otherwise the subclass is raised by one
  // because OneBasedBit counts from 1, so subclass 0 tests bit 0.
  uint32_t code = ERR_NONE;
  // Byte 0 is the race and byte 1 the class, both counted from 1. Class 8 tests bit 7, mask 0x80;
  // a class or race of 0 gives no bit and is refused.
  uint32_t bytes = UnitWord(UF_BYTES_0);
  if (!record)
    code = ERR_ITEM_NOT_FOUND;
  else if ((int32_t)UnitWord(UF_LEVEL) < record->m_requiredLevel)
    code = ERR_CANT_EQUIP_LEVEL_I;
  else if (!(record->m_allowedClasses & OneBasedBit((bytes >> 8) & 0xFF)) ||
           !(record->m_allowedRaces & OneBasedBit(bytes & 0xFF)))
    code = ERR_CANT_EQUIP_EVER;
  else if (uint32_t mask = GetItemProficiency((uint32_t)record->m_class);
           mask && !(mask & OneBasedBit((int64_t)record->m_subClass + 1)))
    code = ERR_PROFICIENCY_NEEDED;
  else if (record->m_requiredSkill && (int64_t)GetSkillValue((uint32_t)record->m_requiredSkill) < record->m_requiredSkillRank)
    code = ERR_CANT_EQUIP_SKILL;
  // Written on success too, so a caller never sees an old value. The pointer may be null.
  if (error)
    *error = code;
  return code == ERR_NONE;
}

// A bag that still holds items stays in a bag slot.
bool CGPlayer_C::CanItemGoInSlot(uint32_t slot, uint64_t itemGUID) {
  CGItem_C* item = PlayerItemByGUID(itemGUID);
  if (!item)
    return false;
  if (item->IsA(TYPE_CONTAINER)) {
    CGBag*   bag   = item->GetBag();
    uint32_t count = bag ? bag->SlotCount() : 0;
    bool     full  = false;
    // Stops at the first filled slot. A container without a bag object has a count of 0 and so
    // passes as empty.
    for (uint32_t i = 0; i < count && !full; ++i)
      full = bag->SlotGUID(i) != 0;
    bool bagSlot = (slot >= BAG_FIRST && slot <= BAG_LAST) || (slot >= BANKBAG_FIRST && slot <= BANKBAG_LAST);
    if (full && !bagSlot)
      return false;
  }
  // The bag rule can only refuse. A filled bag bound for slot 23 was turned away above, while one
  // bound for slot 20 still has to satisfy the item's own rule here.
  return item->CanGoInSlot(slot);
}

bool CGPlayer_C::IsTrackedCreature(CGUnit_C* unit) {
  if (!unit)
    return false;
  // This flag on the unit itself shows it whatever creature types the player tracks.
  if (unit->UnitWord(UF_DYNAMIC_FLAGS) & 0x2)
    return true;
  // Types count from 1, so type 7 tests bit 6. A type of 0 gives no bit and is not tracked.
  return (PlayerWord(PF_TRACK_CREATURES) & OneBasedBit(unit->GetCreatureType())) != 0;
}

// One matching lock entry out of four is enough. Only entries of the skill kind count, and their
// index is a 1-based bit number in the tracking word. An object without a lock is never tracked.
bool CGPlayer_C::IsTrackedResource(CGGameObject_C* object) {
  const LockRec* lock = object ? object->GetLock() : nullptr;
  if (!lock)
    return false;
  uint32_t tracked = PlayerWord(PF_TRACK_RESOURCES);
  for (uint32_t i = 0; i < 4; ++i)
    if (lock->m_Type[i] == LOCK_KEY_SKILL && (tracked & OneBasedBit(lock->m_Index[i])))
      return true;
  return false;
}

// ---- the killer ----------------------------------------------------------------------------------------
// The name comes from the killer's object or the name cache; without one the line is not shown.
void CGPlayer_C::ShowKillerName() {
  uint64_t killer = m_killerGUID;
  // Cleared before the name is looked up, so one death shows at most one line. A name that cannot
  // be found now is not tried again.
  m_killerGUID    = 0;
  if (!killer)
    return;
  const char* name = nullptr;
  // An object in view settles the source: if it has no name, the cache is not asked.
  if (CGObject_C* object = ClntObjMgrGetObjectPtr(killer))
    name = object->GetName();
  else if (const NameCache* record = g_nameCache.GetRecord(killer, nullptr, nullptr, nullptr))
    name = record->m_name;
  if (name && name[0])
    CGGameUI::DisplayError(ERR_KILLED_BY_S, name);
}
