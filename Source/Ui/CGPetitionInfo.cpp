/*
 * Keeps one petition in s_petition and works out when it is complete enough to show. SetPetition
 * stores the ids and asks the petition cache for the record, while SetSigners stores the signers
 * and asks the name cache for each name. What is missing comes in through OnRecordArrived and
 * OnNameArrived, and whichever step completes the set calls Shown. The script functions read the
 * same state and send messages about its GUID. Replacing the petition or leaving the world must
 * first cancel the outstanding callbacks, or they would act on the next petition.
 */
#include "Ui/CGPetitionInfo.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Object/NameCache.h"
#include "Object/Petition.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"

#include <lua5.1/lua.hpp>

#include <vector>

namespace {

constexpr uint32_t EVENT_PETITION_SHOW   = 373;
constexpr uint32_t EVENT_PETITION_CLOSED = 374;
constexpr uint32_t INITIAL_SIGNERS       = 10;
// Index into the record's m_values of the signature count that a charter needs.
constexpr int32_t  VALUE_WANTED          = 2;

struct PetitionSignerInfo {
  uint64_t guid;
  uint32_t value;
};

struct PETITIONSTATE {
  // Zero means that no petition is open; signing, offering and late records all test this first.
  uint64_t                        guid    = 0;
  uint32_t                        id      = 0;
  CGPetition*                     record  = nullptr;
  std::vector<PetitionSignerInfo> signers;
  // Names still missing from the cache. The petition is shown only at 0, with the record present.
  uint32_t                        awaited = 0;
};
PETITIONSTATE s_petition;

void Shown() {
  CGScriptEvents::SignalEvent(EVENT_PETITION_SHOW);
  ConsoleWrite("Petition shown", CONSOLE_COLOR_DEFAULT);
}

void OnNameArrived(uint32_t, const uint64_t*, void*, bool) {
  // The test for zero comes before the decrement, so a late name cannot wrap the unsigned count.
  // With two names awaited, the first arrival leaves 1 and the second reaches 0 and shows the
  // petition.
  if (s_petition.awaited && --s_petition.awaited == 0 && s_petition.record)
    Shown();
}

void OnRecordArrived(uint32_t key, const uint64_t*, void*, bool found) {
  // A record for a petition that has since been replaced or closed is ignored.
  if (key != s_petition.id || !s_petition.guid)
    return;
  s_petition.record = found ? g_petitionCache.GetRecord((int32_t)key, nullptr, nullptr, nullptr) : nullptr;
  if (s_petition.record && !s_petition.awaited)
    Shown();
}

void ClearSigners() {
  // The GUIDs are the keys for cancelling, so this loop must run before the list is emptied. The
  // function and the null context match those given in SetSigners.
  for (const PetitionSignerInfo& s : s_petition.signers)
    g_nameCache.CancelCallback(s.guid, OnNameArrived, nullptr);
  s_petition.signers.clear();
  s_petition.awaited = 0;
}

const char* CachedName(uint64_t guid) {
  // Looks up without a callback, so a name that is not cached gives null and the script sees nil.
  const NameCache* name = guid ? g_nameCache.GetRecord(guid, nullptr, nullptr, nullptr) : nullptr;
  return name ? name->m_name : nullptr;
}

void PushName(lua_State* L, const char* name) {
  if (name)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
}

// ---- script functions ------------------------------------------------------------------------
int Script_ClosePetition(lua_State*) {
  CGPetitionInfo::SetPetition(0, 0);
  return 0;
}

int Script_GetPetitionInfo(lua_State* L) {
  const CGPetition* record = s_petition.record;
  // Without a record the script still gets six values, with 0 in the place of the wanted count.
  if (!record) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    lua_pushnil(L);
    return 6;
  }
  lua_pushstring(L, record->IsCharter() ? "charter" : "petition");
  lua_pushstring(L, record->m_title);
  lua_pushstring(L, record->m_body);
  lua_pushnumber(L, record->m_values[VALUE_WANTED]);
  PushName(L, CachedName(record->m_creator));
  // A creator of 0 is ruled out first, or it would equal an absent player's GUID of 0.
  ScriptPushBool(L, record->m_creator && record->m_creator == GameUIHooks().ActivePlayer());
  return 6;
}

int Script_GetNumPetitionNames(lua_State* L) {
  lua_pushnumber(L, (double)s_petition.signers.size());
  return 1;
}

int Script_GetPetitionNameInfo(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetPetitionNameInfo(index)");
  uint32_t index = 0;
  if (!ScriptArgIndex(L, 1, (uint32_t)s_petition.signers.size(), &index)) {
    lua_pushnil(L);
    return 1;
  }
  PushName(L, CachedName(s_petition.signers[index].guid));
  return 1;
}

int Script_CanSignPetition(lua_State* L) {
  ScriptPushBool(L, CGPetitionInfo::CanSign());
  return 1;
}

int Script_SignPetition(lua_State* L) {
  // The argument is optional and defaults to 1; only its low 8 bits are sent.
  uint8_t value = lua_isnumber(L, 1) ? (uint8_t)ScriptArgInt(L, 1) : 1;
  if (!s_petition.guid)
    return 0;
  CDataStore msg;
  msg.Put(CMSG_PETITION_SIGN).Put(s_petition.guid).Put(value);
  msg.Finalize();
  GameUIHooks().Send(&msg);
  return 0;
}

int Script_OfferPetition(lua_State*) {
  uint64_t target = CGGameUI::GetTargetGUID();
  if (!s_petition.guid || !target)
    return 0;
  CDataStore msg;
  msg.Put(CMSG_OFFER_PETITION).Put(s_petition.guid).Put(target);
  msg.Finalize();
  GameUIHooks().Send(&msg);
  return 0;
}

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};
const SCRIPTFUNCTION s_functions[] = {
    {"ClosePetition", Script_ClosePetition},
    {"GetPetitionInfo", Script_GetPetitionInfo},
    {"GetNumPetitionNames", Script_GetNumPetitionNames},
    {"GetPetitionNameInfo", Script_GetPetitionNameInfo},
    {"CanSignPetition", Script_CanSignPetition},
    {"SignPetition", Script_SignPetition},
    {"OfferPetition", Script_OfferPetition},
};

}  // namespace

void CGPetitionInfo::OnEnterWorld() {
  ClearSigners();
  // The assignment also replaces the vector, so the reserve has to follow it.
  s_petition = PETITIONSTATE();
  s_petition.signers.reserve(INITIAL_SIGNERS);
}

void CGPetitionInfo::OnLeaveWorld() {
  ClearSigners();
  if (s_petition.id)
    g_petitionCache.CancelCallback((int32_t)s_petition.id, OnRecordArrived, nullptr);
  s_petition = PETITIONSTATE();
}

void CGPetitionInfo::RegisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_functions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void CGPetitionInfo::UnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_functions)
    FrameScript_UnregisterFunction(f.name);
}

void CGPetitionInfo::SetPetition(uint32_t petitionId, uint64_t petitionGUID) {
  // An open petition is taken down before the new ids overwrite s_petition.id, which is needed to
  // cancel its record request.
  if (s_petition.guid) {
    ClearSigners();
    if (s_petition.id)
      g_petitionCache.CancelCallback((int32_t)s_petition.id, OnRecordArrived, nullptr);
    CGScriptEvents::SignalEvent(EVENT_PETITION_CLOSED);
  }
  s_petition.guid   = petitionGUID;
  s_petition.id     = petitionId;
  s_petition.record = nullptr;
  // A record returned at once raises no event here; SetSigners then shows the petition when the
  // names are in.
  if (petitionGUID)
    s_petition.record = g_petitionCache.GetRecord((int32_t)petitionId, &petitionGUID, OnRecordArrived, nullptr);
}

void CGPetitionInfo::SetSigners(uint32_t count, const uint64_t* signers, const uint32_t* values) {
  ClearSigners();
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t guid = signers[i];
    s_petition.signers.push_back({guid, values[i]});
    // A name not yet cached is counted and OnNameArrived counts it off again.
    if (!g_nameCache.GetRecord(guid, &guid, OnNameArrived, nullptr))
      ++s_petition.awaited;
  }
  if (!s_petition.awaited && s_petition.record)
    Shown();
}

uint64_t          CGPetitionInfo::GetPetitionGUID() { return s_petition.guid; }
uint32_t          CGPetitionInfo::GetNumSigners() { return (uint32_t)s_petition.signers.size(); }
uint32_t          CGPetitionInfo::GetNamesAwaited() { return s_petition.awaited; }
const CGPetition* CGPetitionInfo::GetRecord() { return s_petition.record; }

// Refuses a player who has already signed or who created the petition. Until the record is in,
// only the signer list is checked.
bool CGPetitionInfo::CanSign() {
  uint64_t player = GameUIHooks().ActivePlayer();
  for (const PetitionSignerInfo& s : s_petition.signers)
    if (s.guid == player)
      return false;
  const CGPetition* record = s_petition.record;
  if (!record)
    return true;
  if (record->IsCharter()) {
    // A charter is closed to a player who already has a guild.
    CGObject_C* object = player ? GameUIHooks().ObjectPtr(player) : nullptr;
    if (object && GameUIHooks().PlayerGuildId(object))
      return false;
    // With 9 wanted, the ninth signer makes this 9 >= 9 and no more can sign. Both sides are
    // widened to signed 64 bits so that the comparison does not mix signedness.
    if ((int64_t)s_petition.signers.size() >= (int64_t)record->m_values[VALUE_WANTED])
      return false;
  }
  return record->m_creator != player;
}
