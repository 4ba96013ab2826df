// CGUnit_C: the unit system between world entry and world exit. Its start installs the units'
// message handlers (movement, forced moves, the dismount fade, a one-shot animation, the AI
// reaction), the type-wide field handlers, the companion modules, the interact-icon models, the
// talk-emote slots, the hooked animation lists and "ShowBreath"; every unit adds its own field
// watchers while it is enabled. Main thread only.
#include "Object/ObjectClient/UnitInt.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "DB/DBClient/DBCaches.h"
#include "Object/PetNameCache.h"
#include "Console/ConsoleVar.h"
#include "WorldClient/Shadow.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Net/NetClient/QDataStore.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitFootprints.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "FrameScript/FrameScript_Object.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGInputControl.h"
#include "Ui/WorldFrameHooks.h"
#include "YErr.h"

#include <cinttypes>
#include <cstdlib>
#include <strings.h>

namespace {

// Handlers in the order they are installed; the shutdown clears 199 between 213 and 231.
constexpr uint32_t kMovementIds[] = {181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 194, 195, 197, 215,
                                     216, 214, 206, 208, 210, 213, 231, 232, 203, 204, 191, 192, 193, 233};
constexpr uint32_t kForcedIds[]   = {223, 225, 227, 229};
constexpr uint32_t MSG_DISMOUNT_FADE = 355;
constexpr uint32_t MSG_FORCED_ANIM   = 357;
constexpr uint32_t SMSG_AI_REACTION  = 303;
// Reactions 0 to 3 are accepted; AIReactionHandler ignores larger values.
constexpr uint32_t NUM_AI_REACTIONS  = 4;
constexpr uint32_t SOUNDTYPE_AGGRO   = 11;
constexpr uint32_t SOUNDTYPE_ALERT   = 9;
constexpr uint32_t TYPEMASK_UNITS    = 9;
constexpr uint32_t UNIT_BASE         = 24;   // byte offset of the unit section in the field block
// Field indexes count 4-byte words while the mirror handlers want byte offsets, hence the factor 4
// on top of the unit section's start.
constexpr uint32_t TARGET_OFFSET     = UNIT_BASE + UF_TARGET * 4;
constexpr uint32_t CHANNEL_OFFSET    = UNIT_BASE + UF_CHANNEL_OBJECT * 4;
constexpr uint32_t INTERACTICON_MODELS = 5;
// String lookup rows in icon order: icon 1 uses row 5, icon 2 row 9. GetInteractIconModel relies
// on this order.
constexpr int32_t  s_iconRows[INTERACTICON_MODELS] = {5, 9, 6, 7, 8};
constexpr uint32_t TALKANIM_NUMTALKANIMS = 5;
// The position in this list is the talk slot, so the order is part of what GetTalkAnim returns.
constexpr uint32_t s_talkFlags[TALKANIM_NUMTALKANIMS] = {0x8, 0x10, 0x20, 0x40, 0x100};
constexpr uint32_t ERR_SPELL_TARGET_DIED = 63;
constexpr uint32_t UNITEVENT_HEALTH      = 16;
constexpr uint32_t EVENT_PLAYER_REGEN_DISABLED = 186;
constexpr uint32_t EVENT_PLAYER_REGEN_ENABLED  = 187;
constexpr uint32_t EVENT_PET_ATTACK_START      = 312;
constexpr uint32_t EVENT_PET_ATTACK_STOP       = 313;
constexpr uint32_t EVENT_LOCALPLAYER_PET_RENAMED = 309;
constexpr uint32_t UF_PETNUMBER                = 167;
constexpr uint32_t UF_PET_NAME_TIMESTAMP       = 168;

// The handles are owned here: LoadInteractIcons creates them and ReleaseInteractIcons closes them.
// A null entry means the icon has no model.
HMODEL                  s_interactIconModels[INTERACTICON_MODELS];
const EmotesRec*        s_talkAnims[TALKANIM_NUMTALKANIMS];
TYGrowableArray<uint32_t> s_unitHookAnims;
TYGrowableArray<uint32_t> s_mountHookAnims;
// Null before Initialize and after Shutdown; IsBreathShown then answers that breath is shown.
CVar*                   s_showBreath;



CGUnit_C* UnitByGUID(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// Moves the read position to the end so the unread rest of a message is skipped, then passes the
// caller's result through.
int Drop(CDataStore* msg, int result) {
  msg->Seek(msg->Size());
  return result;
}

// ---- message handlers ---------------------------------------------------------------------------------
int UnitMovementHandler(void*, uint32_t msgId, uint32_t time, CDataStore* msg) {
  if (!YASSERTTEXT(msg, "msg"))
    return 0;
  uint64_t guid = 0;
  msg->Get(guid);
  // The GUID is checked before use because a message too short to hold it leaves the store
  // invalid.
  if (!msg->IsValid())
    return Drop(msg, 0);
  // The server echoes the local mover's own movement: it is already applied.
  if (guid && guid == CGUnit_C::GetActiveMover())
    return Drop(msg, 1);
  CGUnit_C* unit = UnitByGUID(guid);
  if (!unit) {
    MovementLogPrintf("0x%016" PRIX64 ": Skipping move (0x%X) for unknown guid\n", guid, time);
    return Drop(msg, 0);
  }
  // The GUID is already consumed; HandleUnitMovement continues reading right behind it.
  return unit->HandleUnitMovement(msgId, time, msg);
}

// Unlike the other movement messages, no GUID is read here: the message applies to the active
// mover, and the whole content goes to HandleUnitMovement.
int WorldportHandler(void*, uint32_t msgId, uint32_t time, CDataStore* msg) {
  if (!YASSERTTEXT(msg, "msg"))
    return 0;
  uint64_t  guid = CGUnit_C::GetActiveMover();
  CGUnit_C* unit = UnitByGUID(guid);
  if (!unit) {
    MovementLogPrintf("0x%016" PRIX64 ": Skipping move (0x%X) for unknown guid\n", guid, time);
    return Drop(msg, 0);
  }
  return unit->HandleUnitMovement(msgId, time, msg);
}

int SplineHandler(void*, uint32_t, uint32_t time, CDataStore* msg) {
  if (!YASSERTTEXT(msg, "msg"))
    return 0;
  uint64_t guid = 0;
  msg->Get(guid);
  // A truncated message and an unknown unit take the same way out: logged, skipped and answered
  // with 0.
  CGUnit_C* unit = msg->IsValid() ? UnitByGUID(guid) : nullptr;
  if (!unit) {
    MovementLogPrintf("0x%016" PRIX64 ": Skipping queued moves (0x%X) for invalid guid\n", guid, time);
    return Drop(msg, 0);
  }
  return unit->HandleSplineMove(time, msg);
}

int ForcedMoveHandler(void*, uint32_t msgId, uint32_t time, CDataStore* msg) {
  if (!YASSERTTEXT(msg, "msg"))
    return 0;
  // The message is handed over with nothing read yet, so HandleForcedMove has to take the GUID
  // from it itself.
  return CGUnit_C::HandleForcedMove(msgId, time, msg);
}

int DismountFadeHandler(void*, uint32_t, uint32_t, CDataStore* msg) {
  if (!YASSERTTEXT(msg, "msg"))
    return 0;
  uint64_t guid = 0;
  msg->Get(guid);
  CGUnit_C* unit = msg->IsValid() ? UnitByGUID(guid) : nullptr;
  // The fade makes sense just while the mount is shown. An unknown unit or one without the flag is
  // not an error, and the message still counts as handled.
  if (unit && (unit->GetUnitFlags() & UNIT_FLAG_MOUNT_SHOWN))
    unit->StartMountFade();
  return Drop(msg, 1);
}

int ForcedAnimHandler(void*, uint32_t, uint32_t, CDataStore* msg) {
  if (!YASSERTTEXT(msg, "msg"))
    return 0;
  uint64_t guid = 0;
  msg->Get(guid);
  if (CGUnit_C* unit = msg->IsValid() ? UnitByGUID(guid) : nullptr)
    unit->AnimationHook();
  return Drop(msg, 1);
}

int AIReactionHandler(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  if (!YASSERTTEXT(msgId == SMSG_AI_REACTION, "msgId == SMSG_AI_REACTION"))
    return 0;
  uint64_t guid     = 0;
  uint32_t reaction = 0;
  msg->Get(guid).Get(reaction);
  // The message must hold exactly a GUID and a reaction; left-over bytes reject it just as missing
  // ones do.
  if (!msg->IsValid() || !msg->IsRead())
    return Drop(msg, 0);
  CGUnit_C* unit = UnitByGUID(guid);
  // An unknown unit or a reaction of 4 or more is quietly accepted, as the message itself was well
  // formed.
  if (!unit || reaction >= NUM_AI_REACTIONS)
    return 1;
  // Reaction 0 plays sound type 11 and reaction 2 plays type 9; 1 and 3 are valid but silent.
  if (reaction == 0)
    unit->PlaySoundType(SOUNDTYPE_AGGRO);
  else if (reaction == 2)
    unit->PlaySoundType(SOUNDTYPE_ALERT);
  return 1;
}

// What is installed here has to be cleared in ClearHandlers: both walk the same id tables, but the
// single ids are listed in each, so a new one must be added in both.
void InstallHandlers() {
  const OBJMGRSERVICES& s = ClntObjMgrServices();
  for (uint32_t id : kMovementIds)
    s.SetMessageHandler(id, UnitMovementHandler, nullptr);
  s.SetMessageHandler(MSG_MOVE_WORLDPORT_ACK, WorldportHandler, nullptr);
  s.SetMessageHandler(MSG_MOVE_SPLINE, SplineHandler, nullptr);
  for (uint32_t id : kForcedIds)
    s.SetMessageHandler(id, ForcedMoveHandler, nullptr);
  s.SetMessageHandler(MSG_DISMOUNT_FADE, DismountFadeHandler, nullptr);
  s.SetMessageHandler(MSG_FORCED_ANIM, ForcedAnimHandler, nullptr);
  s.SetMessageHandler(SMSG_AI_REACTION, AIReactionHandler, nullptr);
}

void ClearHandlers() {
  const OBJMGRSERVICES& s = ClntObjMgrServices();
  for (uint32_t id : kMovementIds) {
    s.ClearMessageHandler(id);
    if (id == 213)
      s.ClearMessageHandler(MSG_MOVE_WORLDPORT_ACK);
  }
  s.ClearMessageHandler(MSG_MOVE_SPLINE);
  for (uint32_t id : kForcedIds)
    s.ClearMessageHandler(id);
  s.ClearMessageHandler(MSG_DISMOUNT_FADE);
  s.ClearMessageHandler(MSG_FORCED_ANIM);
  s.ClearMessageHandler(SMSG_AI_REACTION);
}

// ---- type-wide field handlers ---------------------------------------------------------------------------
int OnTargetField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  CGUnit_C* unit = UnitByGUID(guid);
  if (!YASSERTTEXT(unit, "unit"))
    return 1;
  // The local player is left out because SetTargetGUID already runs OnTargetChanged at the moment
  // of selection; the field coming back would repeat it.
  if (guid != ClntObjMgrGetActivePlayer())
    unit->OnTargetChanged();
  return 1;
}

// The old visual is released on each change of the channel target, whether the new GUID is zero or
// not.
int OnChannelObjectField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGUnit_C* unit = UnitByGUID(guid))
    unit->ReleaseChannelVisual();
  return 1;
}

// ---- the tables' preparation -------------------------------------------------------------------------
void LoadInteractIcons() {
  for (uint32_t i = 0; i < INTERACTICON_MODELS; ++i) {
    const StringLookupsRec* row  = g_stringLookupsDB.GetRecord(s_iconRows[i]);
    const char*             path = row ? row->m_String : nullptr;
    // Cleared before the checks, so a skipped icon leaves null rather than an old handle. A
    // missing row or model is a warning and the remaining icons still load.
    s_interactIconModels[i]      = nullptr;
    if (!path || !*path) {
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "UNITMISSINGICON|%d", s_iconRows[i]);
      continue;
    }
    MODELCREATEPARAMS params{};
    params.flags            = 0x200A;
    s_interactIconModels[i] = ModelCreate(path, &params, nullptr);
    if (!s_interactIconModels[i])
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "UNITMISSINGICONMODEL|%s", path);
  }
}

void ReleaseInteractIcons() {
  for (HMODEL& model : s_interactIconModels) {
    if (model)
      HandleClose(model);
    // Clearing the slot after closing keeps GetInteractIconModel from giving out a closed handle
    // and makes a second release do nothing.
    model = nullptr;
  }
}

// Walked from the last record to the first, so each slot keeps the first record with its flag.
void FillTalkSlots() {
  for (const EmotesRec*& slot : s_talkAnims)
    slot = nullptr;
  for (int32_t i = g_emotesDB.GetNumRecords() - 1; i >= 0; --i) {
    const EmotesRec* record = g_emotesDB.GetRecordByIndex(i);
    // A record goes to the first slot whose flag it carries: flags 0x18 fill slot 0 through 0x8
    // and leave slot 1 alone.
    for (uint32_t s = 0; s < TALKANIM_NUMTALKANIMS; ++s)
      if (record->m_Flags & s_talkFlags[s]) {
        s_talkAnims[s] = record;
        break;
      }
  }
}

void BuildAnimLists() {
  // Emptied first, so a second world entry does not append the same rows again.
  s_unitHookAnims.SetCount(0);
  s_mountHookAnims.SetCount(0);
  const ANIMROW* rows = UnitAnimRows();
  for (uint32_t i = 0; i < NUM_ANIMATIONROWS; ++i) {
    // Bit 1 puts a row in the unit list and bit 2 in the mount list, so a hook value of 3 lands in
    // both. The lists store row indexes.
    if (rows[i].hook & 1)
      *s_unitHookAnims.New() = i;
    if (rows[i].hook & 2)
      *s_mountHookAnims.New() = i;
  }
}

// Turns each emote's animation name into its index in g_objectAnimNames, ignoring case, and writes
// it into the loaded record. A missing or unmatched name keeps -1.
void ResolveEmoteAnims() {
  for (int32_t i = 0; i < g_emoteAnimsDB.GetNumRecords(); ++i) {
    EmoteAnimsRec* record = g_emoteAnimsDB.GetRecordByIndex(i);
    record->m_AnimID      = -1;
    for (uint32_t a = 0; a < NUM_OBJECTANIMATIONS && record->m_AnimName; ++a)
      if (!strcasecmp(record->m_AnimName, g_objectAnimNames[a])) {
        record->m_AnimID = (int32_t)a;
        break;
      }
  }
}

// Units cannot be shown without these tables: an empty one ends the program at world entry.
void CheckTables() {
  const struct {
    int32_t     count;
    const char* name;
  } tables[] = {
      {g_creatureDisplayInfoDB.GetNumRecords(), "creature display"},
      {g_creatureModelDataDB.GetNumRecords(), "creature model"},
      {g_creatureSoundDataDB.GetNumRecords(), "creature sound"},
      {g_unitBloodLevelsDB.GetNumRecords(), "unit blood level"},
  };
  for (const auto& table : tables)
    if (table.count <= 0) {
      // Sets the location first so that the fatal message points here; it names the first empty
      // table found.
      YErrSetFatalLocation(__FILE__, __LINE__);
      YErrFatal("Error, NO %s records found", table.name);
    }
}

bool ShowBreathChanged(CVar*, const char*, const char* value, void*) {
  // Prints the new state and nothing more; the setting itself is read from the CVar in
  // IsBreathShown. A null or non-numeric value counts as disabled, since atoi gives 0.
  ConsoleWrite(value && atoi(value) ? "Breath display enabled" : "Breath display disabled", 0);
  return true;
}

}  // namespace

// Event numbers at or beyond the count of script events are dropped, so a caller may signal an
// event the script side does not have.
void SignalGameEvent(uint32_t event) {
  if (event < FrameScript_GetNumScriptEvents())
    FrameScript_SignalEvent(event);
}

// ---- start and stop --------------------------------------------------------------------------------------
void CGUnit_C::Initialize() {
  // The tables are checked before a handler or module is set up, so nothing is installed yet when
  // an empty table ends the program.
  CheckTables();
  InstallHandlers();
  UnitSoundInitialize();
  SpellHooks().Initialize();
  UnitEffectsInitialize();
  UnitCombatInitialize();
  UnitCombatPresentInitialize();
  // Both fields hold 64-bit GUIDs, hence the 8 bytes. The mask, offset and function have to be
  // repeated exactly when Shutdown removes the handlers.
  ClntObjMgrAddTypeMirrorHandler(TYPEMASK_UNITS, TARGET_OFFSET, 8, OnTargetField, 0, 0);
  ClntObjMgrAddTypeMirrorHandler(TYPEMASK_UNITS, CHANNEL_OFFSET, 8, OnChannelObjectField, 0, 0);
  ShadowInitialize();
  UnitFootprintsInitialize();
  UnitHooks().NpcInitialize();
  LoadInteractIcons();
  FillTalkSlots();
  BuildAnimLists();
  ResolveEmoteAnims();
  // Registered with the default "1", so breath is shown until the user turns it off.
  s_showBreath = CVarRegister("ShowBreath", "Toggle display of unit/player breath", 0, "1", ShowBreathChanged, 1,
                              false, nullptr);
}

void CGUnit_C::Shutdown() {
  // The message handlers go first, so no message can reach the sound, spell or effect modules
  // while they are being shut down.
  ClearHandlers();
  UnitSoundShutdown();
  SpellHooks().Shutdown();
  UnitCombatShutdown();
  UnitEffectsShutdown();
  UnitCombatPresentShutdown();
  UnitHooks().NpcShutdown();
  ClntObjMgrRemoveTypeMirrorHandler(TYPEMASK_UNITS, TARGET_OFFSET, OnTargetField);
  ClntObjMgrRemoveTypeMirrorHandler(TYPEMASK_UNITS, CHANNEL_OFFSET, OnChannelObjectField);
  ShadowShutdown();
  UnitFootprintsShutdown();
  ReleaseInteractIcons();
  // The slots point into the emote records and own nothing, so they are just cleared.
  for (const EmotesRec*& slot : s_talkAnims)
    slot = nullptr;
  s_unitHookAnims.Clear();
  s_mountHookAnims.Clear();
  StopHeartbeat();
  ClearBowStrings();
  DestroyNamePlates();
  s_showBreath = nullptr;
}

// Not part of Shutdown: the pools are released by a separate call, covering blood splats and unit
// effects.
void CGUnit_C::FreeNodePools() {
  FreeBloodSplatPool();
  UnitEffectsFreeNodePools();
}

// Icons count from 1, so icon 5 is the last entry and 0 gives null. Null can also mean that the
// model failed to load.
HMODEL            CGUnit_C::GetInteractIconModel(uint32_t icon) {
  return icon >= 1 && icon <= INTERACTICON_MODELS ? s_interactIconModels[icon - 1] : nullptr;
}
const EmotesRec*  CGUnit_C::GetTalkAnim(uint32_t slot) { return slot < TALKANIM_NUMTALKANIMS ? s_talkAnims[slot] : nullptr; }
// The count pointer must not be null. The returned data belongs to the list and holds until the
// lists are rebuilt or cleared at shutdown.
const uint32_t*   CGUnit_C::GetHookedAnims(int mount, uint32_t* count) {
  const TYGrowableArray<uint32_t>& list = mount ? s_mountHookAnims : s_unitHookAnims;
  *count                                = list.Count();
  return list.Data();
}
int               CGUnit_C::IsBreathShown() { return !s_showBreath || s_showBreath->m_intValue != 0; }

// ---- target ------------------------------------------------------------------------------------------------
void CGUnit_C::SetTargetGUID(uint64_t guid) {
  // Setting the same target again ends here, so it neither sends a message nor runs
  // OnTargetChanged.
  if (guid == m_targetGUID)
    return;
  bool active = GetGUID() == ClntObjMgrGetActivePlayer();
  if (active)
    MovementLogPrintf("\nLocal target guid set (0x%016" PRIX64 ")\n\n", guid);
  // Stored before OnTargetChanged so that it works with the new target. A GUID of 0 takes the same
  // path, so the server also hears of a cleared selection.
  m_targetGUID = guid;
  // Only the local player tells the server what it selected.
  if (active) {
    QDataStore msg;
    msg.Put(MSG_SET_SELECTION).Put(guid).Finalize();
    ClntObjMgrServices().Send(&msg);
  }
  OnTargetChanged();
}

// ---- per-unit field watchers --------------------------------------------------------------------------------
namespace {

CGUnit_C* Watched(uint64_t guid) { return UnitByGUID(guid); }

int OnEntryField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGUnit_C* unit = Watched(guid))
    unit->OnEntryChanged();
  return 1;
}

int OnLevelField(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGUnit_C* unit = Watched(guid);
  uint32_t  was  = 0;
  if (old)
    memcpy(&was, old, 4);
  // Compared with the current word, so a write of the same level does nothing. Without an old
  // value the level counts as 0 before.
  if (unit && was != unit->UnitWord(UF_LEVEL))
    unit->OnLevelChanged();
  return 1;
}

int OnHealthField(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGUnit_C* unit = Watched(guid);
  // The old health is required here, unlike in the level handler: OnHealthChanged tells death and
  // revival from the step between old and new.
  if (!YASSERTTEXT(unit, "unitPtr") || !YASSERTTEXT(old, "oldValue"))
    return 1;
  int32_t was;
  memcpy(&was, old, 4);
  unit->OnHealthChanged(was);
  return 1;
}

int OnFlagsField(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGUnit_C* unit = Watched(guid);
  if (!YASSERTTEXT(unit, "unitPtr") || !YASSERTTEXT(old, "oldValue"))
    return 1;
  uint32_t was;
  memcpy(&was, old, 4);
  unit->OnFlagsChanged(was);
  return 1;
}

int OnDisplayField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGUnit_C* unit = Watched(guid))
    unit->RefreshDisplay();
  return 1;
}

int OnStandStateField(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGUnit_C* unit = Watched(guid);
  // The watcher covers one byte, so just one byte is read from the old value; the new state is the
  // low byte of the current word.
  if (unit && old)
    unit->OnStandStateFieldChanged(*static_cast<const uint8_t*>(old), unit->UnitWord(UF_BYTES_1) & 0xFF);
  return 1;
}

int OnEmoteStateField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGUnit_C* unit = Watched(guid))
    unit->UpdateTorsoFromKits(0);
  return 1;
}

int OnControllerField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGUnit_C* unit = Watched(guid))
    unit->RefreshName();
  return 1;
}

// A new pet name: the cached one is dropped and asked for again through the name.
int OnPetNameStampField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  CGUnit_C* unit = Watched(guid);
  if (!unit)
    return 1;
  // The stale name must leave the cache before GetName runs, or GetName would find it there and
  // ask for nothing. A pet number of 0 has no cache entry to drop.
  if (int32_t pet = (int32_t)unit->UnitWord(UF_PETNUMBER))
    g_petNameCache.Invalidate(pet);
  unit->GetName();
  // A charmer takes precedence over the summoner, so the event is raised when the local player
  // currently controls the pet.
  uint64_t controller = unit->UnitGUID(UF_CHARMEDBY) ? unit->UnitGUID(UF_CHARMEDBY) : unit->UnitGUID(UF_SUMMONEDBY);
  if (controller && controller == ClntObjMgrGetActivePlayer())
    SignalGameEvent(EVENT_LOCALPLAYER_PET_RENAMED);
  return 1;
}

int OnSheathField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGUnit_C* unit = Watched(guid))
    unit->OnSheathStateChanged();
  return 1;
}

int OnVirtualItemField(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  if (CGUnit_C* unit = Watched(guid))
    unit->RefreshWeaponAttachments();
  return 1;
}

int OnNPCFlagsField(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGUnit_C* unit = Watched(guid);
  // The old value is the single watched byte, the second of UF_BYTES_1, which IsInteractiveNPC
  // also tests.
  if (unit && old)
    unit->OnNPCFlagsChanged(*static_cast<const uint8_t*>(old));
  return 1;
}

int OnDynamicFlagsField(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGUnit_C* unit = Watched(guid);
  uint32_t  was  = 0;
  if (old)
    memcpy(&was, old, 4);
  // With no old value the previous flags count as 0, so each set bit looks newly set.
  if (unit)
    unit->OnDynamicFlagsChanged(was);
  return 1;
}

int OnChannelSpellField(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGUnit_C* unit = Watched(guid);
  uint32_t  was  = 0;
  if (old)
    memcpy(&was, old, 4);
  if (unit)
    unit->OnChannelSpellChanged(was);
  return 1;
}

// One row per watched piece of the field block: its byte offset, its length and the function to
// call.
struct UNITWATCHER {
  uint32_t      offset;
  uint32_t      bytes;
  MIRRORHANDLER handler;
};
// UF_BYTES_1 is watched byte by byte: 0 is the stand state, 1 the NPC flags, 3 the sheath. The
// entry lies in the object section and so has no UNIT_BASE. The 16 bytes from UF_CHARMEDBY span
// two GUIDs, and the weapon slots take three words of display and three 8-byte infos.
constexpr UNITWATCHER s_watchers[] = {
    {OBJECT_FIELD_ENTRY * 4, 4, OnEntryField},
    {UNIT_BASE + UF_LEVEL * 4, 4, OnLevelField},
    {UNIT_BASE + UF_HEALTH * 4, 4, OnHealthField},
    {UNIT_BASE + UF_FLAGS * 4, 4, OnFlagsField},
    {UNIT_BASE + UF_DISPLAYID * 4, 4, OnDisplayField},
    {UNIT_BASE + UF_BYTES_1 * 4, 1, OnStandStateField},
    {UNIT_BASE + UF_BYTES_1 * 4 + 1, 1, OnNPCFlagsField},
    {UNIT_BASE + UF_DYNAMIC_FLAGS * 4, 4, OnDynamicFlagsField},
    {UNIT_BASE + UF_CHANNEL_SPELL * 4, 4, OnChannelSpellField},
    {UNIT_BASE + UF_EMOTE_STATE * 4, 4, OnEmoteStateField},
    {UNIT_BASE + UF_CHARMEDBY * 4, 16, OnControllerField},
    {UNIT_BASE + UF_PET_NAME_TIMESTAMP * 4, 4, OnPetNameStampField},
    {UNIT_BASE + UF_BYTES_1 * 4 + 3, 1, OnSheathField},
    {UNIT_BASE + UF_VIRTUAL_ITEM_SLOT_DISPLAY * 4, 4, OnVirtualItemField},
    {UNIT_BASE + UF_VIRTUAL_ITEM_SLOT_DISPLAY * 4 + 4, 4, OnVirtualItemField},
    {UNIT_BASE + UF_VIRTUAL_ITEM_SLOT_DISPLAY * 4 + 8, 4, OnVirtualItemField},
    {UNIT_BASE + UF_VIRTUAL_ITEM_INFO * 4, 8, OnVirtualItemField},
    {UNIT_BASE + UF_VIRTUAL_ITEM_INFO * 4 + 8, 8, OnVirtualItemField},
    {UNIT_BASE + UF_VIRTUAL_ITEM_INFO * 4 + 16, 8, OnVirtualItemField},
};

}  // namespace

void CGUnit_C::AddWatchers() {
  // The flag makes repeated calls harmless; without it each watcher would be registered twice and
  // could fire twice for one change.
  if (m_watchersAdded)
    return;
  for (const UNITWATCHER& w : s_watchers)
    ClntObjMgrAddMirrorHandler(w.offset, w.bytes, GetGUID(), w.handler, 0, 0);
  RegisterAuraHandlers();
  m_watchersAdded = true;
}

void CGUnit_C::RemoveWatchers() {
  if (!m_watchersAdded)
    return;
  // Handlers are removed by the same offset, function and GUID they were added with, so the unit's
  // GUID must be unchanged since AddWatchers.
  for (const UNITWATCHER& w : s_watchers)
    ClntObjMgrRemoveMirrorHandler(w.offset, w.handler, GetGUID(), 0);
  UnregisterAuraHandlers();
  m_watchersAdded = false;
}

void CGUnit_C::OnEntryChanged() {
  uint64_t guid = GetGUID();
  // The cache may have no record for the entry yet. Then m_creatureStats is null, the name is not
  // refreshed, and lookups such as GetCreatureType use the race instead.
  m_creatureStats = g_creatureCache.GetRecord((int32_t)m_obj->entry, &guid, nullptr, nullptr);
  if (m_creatureStats)
    CGGameUI::UpdateUnitName(guid);
}

// ---- health and flags -------------------------------------------------------------------------------------
void CGUnit_C::OnHealthChanged(int32_t oldHealth) {
  const int32_t health = GetHealth();
  UpdateBleeding();
  // While a death is held back, m_lastHealth keeps the value from before, and the actual health
  // runs ahead of it.
  if (!m_deathHoldCount)
    m_lastHealth = health;
  const bool active = GetGUID() == GetActiveMover();
  // Death and revival are steps across zero: 40 to 0 dies, 0 to 25 revives, while 40 to 20 or 0 to
  // 0 does neither.
  if (health <= 0 && oldHealth > 0) {
    if (active)
      WorldFrameHooks().InputUpdateMovement();
    OnHealthZero();
    // Tested after OnHealthZero, so a hold that is in force by then stops the target clearing and
    // the death itself.
    if (m_deathHoldCount)
      return;
    CGGameUI::ClearTarget(true, GetGUID());
    // A unit already in the dead animation state does not die a second time.
    if (!(m_animFlags & UNITANIM_DEAD))
      OnDeath();
  } else if (health > 0 && oldHealth <= 0) {
    if (active)
      WorldFrameHooks().InputUpdateMovement();
    RestoreUnit();
  }
}

void CGUnit_C::OnFlagsChanged(uint32_t oldFlags) {
  const uint32_t now     = GetUnitFlags();
  // Exclusive or leaves the bits that differ: 0x800 becoming 0x801 gives 0x1. The blocks below
  // test this mask first and look at the new flags for the direction.
  const uint32_t changed = oldFlags ^ now;
  const bool     active  = GetGUID() == ClntObjMgrGetActivePlayer();
  if (changed & 0x2000000)
    OnSwimmingFlagChanged();
  if (GetHealth() > 0 && !active && (changed & UNIT_FLAG_LOOTING)) {
    // Looting is animated for other living units. The end is played just when the base state is
    // still the loot start, so a state entered in between is not overridden.
    if (now & UNIT_FLAG_LOOTING)
      SetBaseAnim(ANIM_STATE_LOOTBEGIN, 0);
    else if (m_baseState == ANIM_STATE_LOOTBEGIN)
      SetBaseAnim(ANIM_STATE_LOOTEND, 0);
  }
  if (active && (changed & 0xC40004) && (changed & 0xC00004)) {
    // 0x1000000 grants control outright. Otherwise the unit must be an uncharmed player without
    // 0x1, and 0x2 outweighs the blocking bits 0xC00004: flags 0x4 take control away, 0x6 leave
    // it.
    bool controls = (now & 0x1000000) ||
                    (IsA(TYPE_PLAYER) && !UnitGUID(UF_CHARMEDBY) && !(now & 0x1) && ((now & 0x2) || !(now & 0xC00004)));
    CGGameUI::SetPlayerControl(controls);
    WorldFrameHooks().InputUpdateMovement();
  }
  if (active && (changed & UNIT_FLAG_KEEPS_TARGET_OUT))
    CGActionBarFrame::SignalUpdateUsable();
  if (changed & UNIT_FLAG_MAINHAND_HIDDEN) {
    // The attachment is set before the ready animation is updated, which follows from what the
    // main hand now shows.
    SetAttachmentHidden(ATTACHSLOT_MAINHAND, (now & UNIT_FLAG_MAINHAND_HIDDEN) != 0);
    UpdateReadyAnim(0);
  }
  if (changed & 0x4000) {
    CGScriptEvents::SignalUnitEvent(GetGUID(), UNITEVENT_HEALTH);
    CGPlayer_C* player = CGPlayer_C::GetActivePtr();
    // When 0x4000 appears on the local player's current target, the player's combat mode is ended;
    // losing the bit just signals the health event.
    if ((now & 0x4000) && player && CGGameUI::GetTargetGUID() == GetGUID())
      player->SetCombatMode(0);
  }
  if (changed & UNIT_FLAGS_FADED) {
    RefreshAlpha();
    UpdateNameText();
  }
  if (active && (changed & 0x8000))
    CGActionBarFrame::SignalUpdateUsable();
  if (active && (changed & 0x80000)) {
    CGActionBarFrame::SignalUpdateUsable();
    // Entering combat raises the regen-disabled event and leaving it the enabled one, so scripts
    // can use the pair as the combat state.
    SignalGameEvent((now & 0x80000) ? EVENT_PLAYER_REGEN_DISABLED : EVENT_PLAYER_REGEN_ENABLED);
  }
  // As with pet names, the charmer comes before the summoner, so the attack events follow whoever
  // controls the unit now.
  uint64_t controller = UnitGUID(UF_CHARMEDBY) ? UnitGUID(UF_CHARMEDBY) : UnitGUID(UF_SUMMONEDBY);
  if ((changed & 0x800) && controller && controller == ClntObjMgrGetActivePlayer())
    SignalGameEvent((now & 0x800) ? EVENT_PET_ATTACK_START : EVENT_PET_ATTACK_STOP);
  if ((changed & (UNIT_FLAG_MOUNT_SHOWN | UNIT_FLAG_MOUNTED)))
    RefreshMountDisplay();
  // Tracking stops when the bit appears; its removal does not start it again.
  if (active && (changed & 0x100000) && (now & 0x100000))
    StopTracking(0);
}
