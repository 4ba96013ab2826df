// The update messages: 169 (update), 487 (the same, compressed) and 170 (destroy).
//
// A message that breaks the protocol never ends the program: each fault is one error system
// message "OBJUPDATEERROR|<message>|<block>|<reason>", the handler answers 0, and what was
// applied before stays. Blocks whose extent is known are consumed and the message goes on; an
// unknown block type or a read past the end ends the first pass there, and the second pass then
// covers only the blocks the first pass finished, skipping those that failed.
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrClasses.h"
#include "ObjectMgrClient/ObjMgrClientInt.h"

#include "Base/CDataStore.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "Services/SysMessage.h"
#include "Ui/PartyFrame.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "YComp.h"
#include "YMem.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

enum BLOCKTYPE : uint8_t {
  UPDATETYPE_VALUES       = 0,
  UPDATETYPE_MOVEMENT     = 1,
  UPDATETYPE_CREATE       = 2,
  UPDATETYPE_OUT_OF_RANGE = 3,
  UPDATETYPE_NEAR         = 4,
};

// Bounds the block count before memory is set aside for it: with 25 bytes left, 25 / 9 admits at
// most 2 blocks.
constexpr uint32_t MIN_BLOCK_BYTES = 9;   // type byte and GUID
// Reported once per message however many creates it refuses.
constexpr char     OBJECT_LIMIT_REASON[] = "object limit reached";
constexpr uint32_t GUID_BYTES      = 8;

// BLOCK_QUIET: a values block that sent no handler's bytes when it was read.
enum OUTCOME : uint8_t { BLOCK_OK = 0, BLOCK_FAILED = 1, BLOCK_QUIET = 2 };

uint32_t s_errorCount;
char     s_lastError[SYSMSG_MAXTEXT + 1];
// Values blocks of the active player seen in the current message; HandleUpdate sets it to 0 before
// the first pass and FirstValues refuses the second one.
uint32_t s_localPlayerUpdates;

// State of one message, shared by both passes. The two vectors are indexed by block number, so the
// second pass can return to a block's start and skip it by its outcome.
struct UPDATEPASS {
  uint32_t          msgId;
  uint32_t          time;
  CDataStore*       msg;
  OBJUPDATECONTEXT  context;
  std::vector<uint32_t> starts;     // read position of each block
  std::vector<uint8_t>  outcomes;
  uint32_t          handlerAdds = 0;   // at the message's start
  // Stays 1 until a block fails; later good blocks do not raise it again.
  int               result = 1;
  bool              limitReported = false;
};

// Counts the fault and keeps its text as the last error. An unknown GUID in block 2 of message 169
// gives "OBJUPDATEERROR|169|2|unknown GUID"; snprintf cuts a longer text to the buffer.
void ReportFault(uint32_t msgId, uint32_t block, const char* reason) {
  ++s_errorCount;
  snprintf(s_lastError, sizeof s_lastError, "OBJUPDATEERROR|%u|%u|%s", msgId, block, reason);
  SysMessageAdd(s_lastError, SYSMSG_ERROR, SYSMSG_OBJECTS);
}

// Gives 0 once a read has failed, so the subtraction is not made on a position past the end, where
// it would wrap to a huge number.
uint32_t BytesLeft(CDataStore* msg) { return msg->IsValid() ? msg->Size() - msg->Tell() : 0; }

// A list count must be at least 1 and its GUIDs must fit.
bool ReadListCount(CDataStore* msg, uint32_t* count, const char** reason) {
  msg->Get(*count);
  if (!msg->IsValid()) {
    *reason = "truncated list";
    return false;
  }
  // Dividing the bytes left avoids the overflow that count * 8 could have: 0x20000001 * 8 wraps to
  // 8 in 32 bits. With 20 bytes left, 2 GUIDs fit and a count of 3 is refused.
  if (*count == 0 || *count > BytesLeft(msg) / GUID_BYTES) {
    *reason = *count ? "list count exceeds the message" : "empty list";
    // A bad count leaves the start of the next block unknown. Moving past the end makes the
    // message invalid, which FirstBlock turns into -1 to end the pass.
    msg->Seek(msg->Size() + 1);
    return false;
  }
  return true;
}

// Reads the part of a create block between its type id and its values. Both passes use it, so each
// reaches the values at the same position.
bool ReadCreateRecord(CDataStore* msg, CClientObjCreate* create) {
  MovementReadStatus(msg, &create->move);
  msg->Get(create->flags).Get(create->unused[0]).Get(create->unused[1]).Get(create->guid);
  return msg->IsValid();
}

// Compares the whole mask, not a single bit; it guards the casts to CGUnit_C in the movement
// paths.
bool IsUnitMask(uint32_t typeMask) { return typeMask == TYPEMASK_UNIT || typeMask == TYPEMASK_PLAYER; }

// ---- first pass ----------------------------------------------------------------------------------------
bool FirstValues(UPDATEPASS& pass, const char** reason) {
  ClntObjMgr* mgr  = s_curMgr;
  uint64_t    guid = 0;
  pass.msg->Get(guid);
  if (!pass.msg->IsValid()) {
    *reason = "truncated block";
    return false;
  }
  mgr->m_currentBlockGUID = guid;
  // The count rises for the active player's GUID alone, as the earlier conditions stop the
  // evaluation for other blocks.
  if (guid && guid == mgr->m_activePlayer && ++s_localPlayerUpdates > 1) {
    // The values are skipped even though the block is refused, so that the next block is read from
    // its proper start. The skip's own reason is replaced below.
    ObjMgrSkipValues(pass.msg, reason);
    *reason = "second values block of the active player";
    return false;
  }
  C_OBJECTHASH* entry = ClntObjMgrReactivate(guid);
  if (!entry) {
    // If the skip itself fails, its reason is kept, as it tells more about why the pass ends than
    // the unknown GUID does.
    bool ok = ObjMgrSkipValues(pass.msg, reason);
    *reason = ok ? "unknown GUID" : *reason;
    return false;
  }
  // A block that sent no handler's bytes took no snapshot and has nothing to notify.
  size_t snapshots = pass.context.snapshots.size();
  // The last two numbers tell the cases apart: 0, 0 for a values block, 0, 1 for a create block of
  // an existing object and 1, 1 for a new object.
  if (!ClntObjMgrReadValues(entry, pass.msg, 0, 0, reason))
    return false;
  if (pass.context.snapshots.size() == snapshots)
    pass.outcomes[pass.context.block] = BLOCK_QUIET;
  SysMessageAdd("Updating unit data", SYSMSG_INFO, SYSMSG_OBJECTS);
  return true;
}

bool FirstMovement(UPDATEPASS& pass, const char** reason) {
  ClntObjMgr*     mgr  = s_curMgr;
  uint64_t        guid = 0;
  CMovementStatus status;
  pass.msg->Get(guid);
  mgr->m_currentBlockGUID = guid;
  // The whole record is read before the GUID is judged, so a refused movement block is still
  // consumed.
  MovementReadStatus(pass.msg, &status, guid);
  if (!pass.msg->IsValid()) {
    *reason = "truncated movement";
    return false;
  }
  // The record of the active mover is not applied here, but the block counts as read, so
  // SecondMovement still handles it.
  if (guid && guid == CGUnit_C::GetActiveMover())
    return true;
  C_OBJECTHASH* entry = ClntObjMgrReactivate(guid);
  if (!entry) {
    *reason = "unknown GUID";
    return false;
  }
  // Must come before the cast below, since the GUID in the message may name an object of another
  // type.
  if (!IsUnitMask(entry->m_typeMask)) {
    *reason = "movement for an object that is not a unit";
    return false;
  }
  static_cast<CGUnit_C*>(entry->m_object)->ApplyMovementRecord(pass.time, status);
  SysMessageAdd("Updating unit movement", SYSMSG_INFO, SYSMSG_OBJECTS);
  return true;
}

// Indexed by type id, so the order must follow the ID_ values. FirstCreate refuses ids outside the
// table before it reads a text.
const char* const s_createTexts[NUM_CLIENT_OBJECT_TYPES] = {
  "Creating object", "Creating item", "Creating container", "Creating unit", "Creating player",
  "Creating game object", "Creating dynamic object", "Creating corpse"};

// Creation of an object that is active or kept: its own type holds whatever the block says.
bool UpdateExisting(UPDATEPASS& pass, C_OBJECTHASH* entry, uint32_t typeId, const char** reason) {
  SysMessageAdd("Updating unit data", SYSMSG_INFO, SYSMSG_OBJECTS);
  CClientObjCreate create{};
  if (!ReadCreateRecord(pass.msg, &create)) {
    *reason = "truncated create block";
    return false;
  }
  // A mismatch is noted here but reported after the values are read. A block of type 4 for an
  // entry of type 3 is thus applied as type 3, consumed, and then marked failed, which keeps it
  // out of the second pass.
  bool sameType = typeId == entry->m_typeId;
  if (entry->m_typeMask & TYPE_UNIT) {
    int active = entry->GUID() == s_curMgr->m_activePlayer;
    static_cast<CGUnit_C*>(entry->m_object)->ApplyCreateMovement(pass.time, create, active);
  }
  bool ok = ClntObjMgrReadValues(entry, pass.msg, 0, 1, reason);
  if (!sameType) {
    *reason = "create block with another type for an existing object";
    return false;
  }
  return ok;
}

bool FirstCreate(UPDATEPASS& pass, const char** reason) {
  ClntObjMgr* mgr    = s_curMgr;
  uint64_t    guid   = 0;
  uint8_t     typeId = 0;
  pass.msg->Get(guid).Get(typeId);
  if (!pass.msg->IsValid()) {
    *reason = "truncated create block";
    return false;
  }
  mgr->m_currentBlockGUID = guid;
  // A GUID that is already known takes no new entry or memory; its block updates the existing
  // object instead.
  if (C_OBJECTHASH* entry = ClntObjMgrReactivate(guid))
    return UpdateExisting(pass, entry, typeId, reason);

  CClientObjCreate create{};
  // The record is read before the checks below, because ObjMgrSkipValues needs the read position
  // at the values to consume a refused block.
  bool             read = ReadCreateRecord(pass.msg, &create);
  if (!read) {
    *reason = "truncated create block";
    return false;
  }
  // Checked before the id selects a heap, a field offset and a text further down.
  if (typeId == ID_OBJECT || typeId >= NUM_CLIENT_OBJECT_TYPES) {
    bool ok = ObjMgrSkipValues(pass.msg, reason);
    *reason = ok ? "unknown type id" : *reason;
    return false;
  }
  if (!guid) {
    ObjMgrSkipValues(pass.msg, reason);
    *reason = "create block for GUID 0";
    return false;
  }
  // Bit 0 of the flags marks the active player. It is accepted when there is none yet or when the
  // GUID is the same one.
  if ((create.flags & 1) && mgr->m_activePlayer && mgr->m_activePlayer != guid) {
    ObjMgrSkipValues(pass.msg, reason);
    *reason = "second active player";
    return false;
  }
  // The reason is passed on as the shared constant, because HandleUpdate recognises it by its
  // address and reports it once.
  if (ObjMgrObjectLimitReached()) {
    bool ok = ObjMgrSkipValues(pass.msg, reason);
    *reason = ok ? OBJECT_LIMIT_REASON : *reason;
    return false;
  }
  C_OBJECTHASH* entry  = ObjMgrGetEntry();
  uint32_t      handle = 0;
  // The entry is taken first, so when the memory for the object cannot be had, the entry goes back
  // to the free list and its count is corrected.
  if (!entry || !ObjectAllocNew(ClntObjMgrHeapId(typeId), &handle)) {
    if (entry)
      mgr->m_free.Link(entry), ++mgr->m_freeCount;
    ObjMgrSkipValues(pass.msg, reason);
    *reason = "OBJECTCREATIONFAILURE";
    return false;
  }
  // One allocation holds both the object and its field block; the fields begin at an offset that
  // depends on the type.
  uint8_t* record    = static_cast<uint8_t*>(ObjectAllocPtr(handle));
  entry->m_objHandle = handle;
  entry->m_typeId    = typeId;
  entry->m_typeMask  = ClntObjMgrTypeMaskOf(typeId);
  entry->m_fields    = reinterpret_cast<uint32_t*>(record + ObjMgrFieldBlockOffset(typeId));
  mgr->m_active.Insert(entry, guid);
  // Fields the block does not send must read as 0. The count is in 4-byte fields, so 10 fields
  // clear 40 bytes.
  memset(entry->m_fields, 0, ClntObjMgrTotalFields(entry->m_typeMask) * 4);
  entry->m_fields[OBJECT_FIELD_TYPE] = entry->m_typeMask;
  // The result is held back instead of returned at once: the entry is already in the active table
  // and must still get its object.
  bool valuesOk = ClntObjMgrReadValues(entry, pass.msg, 1, 1, reason);
  mgr->m_visible.Link(entry);
  ++mgr->m_visibleCount;
  // The active player is set before the object is constructed, so code run by the construction
  // already finds the new GUID there.
  if (create.flags & 1) {
    mgr->m_activePlayer = guid;
    CGPlayer_C::OnActivePlayerCreated(guid);
    CGPlayer_C::SetRealActivePlayer(guid);
  }
  // From the insertion into the active table up to this line the entry has no object of its own
  // yet, which is why lookups are off during the first pass.
  entry->m_object = ObjMgrConstructObject(typeId, record, pass.time, create);
  ++s_objTableGeneration;
  SysMessageAdd(s_createTexts[typeId], SYSMSG_INFO, SYSMSG_OBJECTS);
  // A fault in its values leaves the object standing with the fields read so far.
  return valuesOk;
}

bool FirstNearList(UPDATEPASS& pass, const char** reason) {
  uint32_t count = 0;
  if (!ReadListCount(pass.msg, &count, reason))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t guid = 0;
    pass.msg->Get(guid);
    // The active player is passed over in the list; its GUID is read all the same to keep the
    // position right.
    if (guid != s_curMgr->m_activePlayer)
      ClntObjMgrRememberObject(guid);
  }
  return true;
}

bool SkipList(CDataStore* msg, const char** reason) {
  uint32_t count = 0;
  if (!ReadListCount(msg, &count, reason))
    return false;
  // The product cannot overflow, as ReadListCount has checked that the GUIDs fit. A list of 3
  // moves on by 24 bytes.
  msg->Seek(msg->Tell() + count * GUID_BYTES);
  return true;
}

// 1 the block was read; 0 it failed but was consumed; -1 the pass cannot go on.
int FirstBlock(UPDATEPASS& pass, uint32_t block, uint8_t type, const char** reason) {
  bool ok;
  switch (type) {
    case UPDATETYPE_VALUES:   ok = FirstValues(pass, reason); break;
    case UPDATETYPE_MOVEMENT: ok = FirstMovement(pass, reason); break;
    case UPDATETYPE_CREATE:   ok = FirstCreate(pass, reason); break;
    case UPDATETYPE_NEAR:     ok = FirstNearList(pass, reason); break;
    // HandleUpdate takes such a list itself when it is block 0, so one that arrives here is out of
    // place: it is consumed and failed, not applied.
    case UPDATETYPE_OUT_OF_RANGE:
      ok      = SkipList(pass.msg, reason);
      *reason = ok ? "out-of-range list after the first block" : *reason;
      ok      = false;
      (void)block;
      break;
    default:
      *reason = "unknown block type";
      return -1;
  }
  // Tested after each known type, whatever its function returned: once a read has run past the
  // end, no further block can be found.
  if (!pass.msg->IsValid())
    return -1;
  return ok ? 1 : 0;
}

// ---- second pass ---------------------------------------------------------------------------------------
// A values block of an object without handlers has nothing to notify.
bool SecondValuesNeeded(CDataStore* msg) {
  // Looks ahead at the GUID and then puts the read position back, so that SecondValues can read
  // the block from the same place.
  uint64_t guid = 0;
  uint32_t at   = msg->Tell();
  msg->Get(guid);
  C_OBJECTHASH* entry = ClntObjMgrFindHashEntry(guid);
  msg->Seek(at);
  return entry && ObjMgrEntryHasHandlers(entry);
}

void SecondValues(UPDATEPASS& pass) {
  uint64_t guid = 0;
  pass.msg->Get(guid);
  const char* reason = nullptr;
  // The entry is looked up again, not carried over from the first pass, since handlers run for
  // earlier blocks may have changed the table. The reason is dropped, as the second pass reports
  // no faults.
  if (C_OBJECTHASH* entry = ClntObjMgrFindHashEntry(guid))
    ObjMgrNotifyEntry(entry, pass.msg, 0, &reason);
}

void SecondMovement(UPDATEPASS& pass) {
  uint64_t        guid = 0;
  CMovementStatus status;
  pass.msg->Get(guid);
  MovementReadStatus(pass.msg, &status, guid);
  if (!pass.msg->IsValid())
    return;
  C_OBJECTHASH* entry = ClntObjMgrFindHashEntry(guid);
  // Runs after the first pass has read its blocks, so the unit's movement update can rely on
  // objects created later in the same message.
  if (entry && IsUnitMask(entry->m_typeMask))
    static_cast<CGUnit_C*>(entry->m_object)->ApplyMovementUpdate(status);
}

void SecondCreate(UPDATEPASS& pass) {
  uint64_t         guid   = 0;
  uint8_t          typeId = 0;
  CClientObjCreate create{};
  pass.msg->Get(guid).Get(typeId);
  ReadCreateRecord(pass.msg, &create);
  C_OBJECTHASH* entry  = ClntObjMgrFindHashEntry(guid);
  const char*   reason = nullptr;
  if (!entry) {
    ObjMgrSkipValues(pass.msg, &reason);
    return;
  }
  CGObject_C* object = entry->m_object;
  // Tells an object that existed before from one the first pass has just built. The former gets
  // its movement again and its handlers are notified; the latter gets its post-initialisation and
  // its values are skipped.
  if (object->IsInitialised()) {
    if (IsUnitMask(entry->m_typeMask))
      static_cast<CGUnit_C*>(object)->ReapplyMovement(create);
    ObjMgrNotifyEntry(entry, pass.msg, 1, &reason);
    return;
  }
  ObjMgrPostInitObject(entry->m_typeId, object, create);
  ObjMgrSkipValues(pass.msg, &reason);
}

void SecondBlock(UPDATEPASS& pass, uint8_t type) {
  switch (type) {
    case UPDATETYPE_VALUES:   SecondValues(pass); break;
    case UPDATETYPE_MOVEMENT: SecondMovement(pass); break;
    case UPDATETYPE_CREATE:   SecondCreate(pass); break;
    default:                  break;   // lists: nothing more to do
  }
}

void DrainReactivated(ClntObjMgr* mgr) {
  // Takes the head anew each time and unlinks it before the call, so OnReactivated may change the
  // list; entries it adds are handled too.
  while (C_OBJECTHASH* entry = mgr->m_reactivated.Head()) {
    mgr->m_reactivated.Unlink(entry);
    entry->m_object->OnReactivated();
  }
}

int MessageHandler(void*, uint32_t msgId, uint32_t time, CDataStore* msg) {
  switch (msgId) {
    case SMSG_UPDATE_OBJECT:            return ClntObjMgrHandleUpdateObject(time, msg);
    case SMSG_COMPRESSED_UPDATE_OBJECT: return ClntObjMgrHandleCompressedUpdate(time, msg);
    case SMSG_DESTROY_OBJECT:           return ClntObjMgrHandleDestroyObject(msg);
    default:                            return 0;
  }
}

// Declared ahead because ClntObjMgrHandleUpdateObject calls it before its definition.
int HandleUpdate(uint32_t msgId, uint32_t time, CDataStore* msg);

}  // namespace

// ---- handlers ------------------------------------------------------------------------------------------
void ObjMgrInstallHandlers(ClntObjMgr* mgr, bool install) {
  NetClient* conn = mgr->m_connection;
  // Nothing happens without a connection or when the handlers are already in the wanted state, so
  // repeated calls are harmless.
  if (!conn || install == mgr->m_handlersInstalled)
    return;
  for (uint32_t id : {SMSG_UPDATE_OBJECT, SMSG_COMPRESSED_UPDATE_OBJECT, SMSG_DESTROY_OBJECT}) {
    if (install)
      conn->SetMessageHandler(id, MessageHandler, nullptr);
    else
      conn->ClearMessageHandler(id);
  }
  mgr->m_handlersInstalled = install;
}

int ClntObjMgrHandleUpdateObject(uint32_t time, CDataStore* msg) { return HandleUpdate(SMSG_UPDATE_OBJECT, time, msg); }

namespace {

// Works in two passes. The first stores the fields and creates objects, the second returns to the
// recorded starts and runs notifications and post-initialisation, when the objects of the blocks
// read are in place.
int HandleUpdate(uint32_t msgId, uint32_t time, CDataStore* msg) {
  ClntObjMgr* mgr = s_curMgr;
  if (!mgr)
    return 0;
  UPDATEPASS pass;
  pass.msgId         = msgId;
  pass.time          = time;
  pass.msg           = msg;
  pass.context.msgId = msgId;
  uint32_t blocks    = 0;
  msg->Get(blocks);
  // Must precede the two assign calls, which would otherwise reserve memory for whatever count the
  // message claims.
  if (!msg->IsValid() || blocks > BytesLeft(msg) / MIN_BLOCK_BYTES) {
    ReportFault(msgId, 0, msg->IsValid() ? "block count exceeds the message" : "truncated message");
    return 0;
  }
  pass.starts.assign(blocks, 0);
  pass.outcomes.assign(blocks, BLOCK_OK);
  // The blocks are read in place where they can be.
  uint32_t at   = msg->Tell();
  void*    rest = nullptr;
  msg->GetDataInSitu(rest, BytesLeft(msg));
  if (rest) {
    pass.context.msg   = msg;
    // Shifted back by the read position, so that inPlace plus a position in the message gives that
    // byte. With at = 4, rest points to byte 4 and inPlace to byte 0.
    pass.context.inPlace = static_cast<const uint8_t*>(rest) - at;
  }
  msg->Seek(at);
  // Compared again in the second pass: an unchanged number means no handler was added since, so
  // quiet blocks can be skipped.
  pass.handlerAdds = ObjMgrHandlerAdds();

  uint32_t first = 0;
  uint32_t p     = msg->Tell();
  uint8_t  type  = 0xFF;
  if (blocks)
    msg->Get(type);
  const char* reason = nullptr;
  // Objects that go out of range are forgotten before the other blocks are read and before the
  // update context is set.
  if (blocks && type == UPDATETYPE_OUT_OF_RANGE) {
    uint32_t count = 0;
    if (!ReadListCount(msg, &count, &reason)) {
      ReportFault(msgId, 0, reason);
      return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t guid = 0;
      msg->Get(guid);
      if (guid != mgr->m_activePlayer)
        ClntObjMgrForgetObject(0, guid);
    }
    // Block 0 is done, so both passes start at block 1.
    first = 1;
  } else {
    // Puts the type byte back, as the first pass reads it again.
    msg->Seek(p);
  }

  // Saved because a handler may bring in another message while this one is in progress; the outer
  // context is put back at the end.
  OBJUPDATECONTEXT* savedUpdate = mgr->m_update;
  mgr->m_update                 = &pass.context;
  mgr->m_lookupsAllowed         = 0;
  mgr->m_illegalReported        = false;
  s_localPlayerUpdates          = 0;
  uint64_t oldActive            = mgr->m_activePlayer;

  // End of the range for the second pass. If block 3 of 5 has an unknown type, this becomes 3 and
  // blocks 0 to 2 are still completed.
  uint32_t finished = blocks;
  for (uint32_t b = first; b < blocks; ++b) {
    mgr->m_currentBlockGUID = 0;
    pass.context.block      = b;
    // Taken before the type byte, which the second pass reads again from here.
    pass.starts[b]          = msg->Tell();
    msg->Get(type);
    // Set in advance for the case where the type byte itself is missing and FirstBlock is not
    // called.
    reason  = "truncated block";
    int got = msg->IsValid() ? FirstBlock(pass, b, type, &reason) : -1;
    if (got == 1)
      continue;
    pass.outcomes[b] = BLOCK_FAILED;
    pass.result      = 0;
    // Compares addresses, not texts. With 40 creates refused by the limit, the first is reported,
    // while all 40 are marked failed and the result is 0.
    bool repeat      = reason == OBJECT_LIMIT_REASON && pass.limitReported;
    pass.limitReported |= reason == OBJECT_LIMIT_REASON;
    if (!repeat)
      ReportFault(msgId, b, reason);
    if (got < 0) {
      finished = b;
      break;
    }
  }
  // Handlers run in the second pass may look objects up, as the created entries now have their
  // objects.
  mgr->m_lookupsAllowed   = 1;
  mgr->m_currentBlockGUID = 0;

  for (uint32_t b = first; b < finished; ++b) {
    // An object without handlers when its values were read has none still unless one was
    // registered since.
    if (pass.outcomes[b] == BLOCK_FAILED ||
        (pass.outcomes[b] == BLOCK_QUIET && ObjMgrHandlerAdds() == pass.handlerAdds))
      continue;
    pass.context.block = b;
    msg->Seek(pass.starts[b]);
    msg->Get(type);
    if (type == UPDATETYPE_VALUES && !SecondValuesNeeded(msg))
      continue;
    SecondBlock(pass, type);
  }
  // The message is consumed to its end whatever the blocks held.
  if (finished == blocks && msg->IsValid())
    msg->Seek(msg->Size());

  mgr->m_update = savedUpdate;
  // Called after both passes, so OnReactivated sees the object with this message's values already
  // applied.
  DrainReactivated(mgr);
  // Compared with the GUID from before the first pass, so the party frame is told once per message
  // and not when the same player is created again.
  if (mgr->m_activePlayer != oldActive)
    PartyFrameOnActivePlayerChanged(mgr->m_activePlayer);
  return pass.result;
}

}  // namespace

int ClntObjMgrHandleCompressedUpdate(uint32_t time, CDataStore* msg) {
  uint32_t size = 0;
  msg->Get(size);
  void*    stream      = nullptr;
  // Taken before GetDataInSitu, which may move the read position; the inflate call below needs
  // this length.
  uint32_t streamBytes = BytesLeft(msg);
  msg->GetDataInSitu(stream, streamBytes);
  if (!msg->IsValid() || size == 0 || size > OBJMGR_MAX_INFLATED) {
    ReportFault(SMSG_COMPRESSED_UPDATE_OBJECT, 0, !msg->IsValid() ? "truncated message"
                                                  : size ? "inflated size too large" : "inflated size 0");
    return 0;
  }
  // Rounds up to a multiple of 4: 10 becomes 12 and 12 stays 12. The cast to size_t comes before
  // the addition.
  size_t bufferBytes = ((size_t)size + 3) & ~(size_t)3;
  // The kept buffer unless a message 487 is already being handled on it (from its handlers):
  // then a block of this message's own. It belongs to no manager, so a handler may end one.
  static std::vector<uint8_t> s_inflated;
  static bool                 s_inflating = false;
  bool                        kept        = !s_inflating;
  void*                       buffer;
  if (kept) {
    if (s_inflated.size() < bufferBytes)
      s_inflated.resize(bufferBytes);
    buffer      = s_inflated.data();
    // Stays set until HandleUpdate has returned, so a nested message cannot resize the vector
    // while the outer body still reads from it.
    s_inflating = true;
  } else {
    buffer = YMemAlloc(bufferBytes, __FILE__, __LINE__, 0);
  }
  // Goes in as the room in the buffer and comes back as the number of bytes written.
  size_t destSize = bufferBytes;
  bool   inflated = YCompInflate(buffer, &destSize, stream, streamBytes) == 0;
  int    result   = 0;
  // The sizes must agree exactly. With size 10 the buffer has 12 bytes, so a stream of 11 would
  // fit but is still refused.
  if (!inflated || destSize != size) {
    ReportFault(SMSG_COMPRESSED_UPDATE_OBJECT, 0, inflated ? "inflated size differs" : "corrupt stream");
  } else {
    CDataStore body;
    // The body reads straight from the buffer, which must therefore stay in place until
    // HandleUpdate is done.
    body.SetBorrowed(buffer, size);
    result = HandleUpdate(SMSG_COMPRESSED_UPDATE_OBJECT, time, &body);
  }
  if (kept) {
    s_inflating = false;
    // A large message does not hold its memory for good. Swapping with an empty vector gives the
    // memory back, which clear would not do.
    if (s_inflated.size() > OBJMGR_KEPT_INFLATED)
      std::vector<uint8_t>().swap(s_inflated);
  } else {
    YMemFree(buffer, __FILE__, __LINE__, 0);
  }
  return result;
}

int ClntObjMgrHandleDestroyObject(CDataStore* msg) {
  uint64_t guid = 0;
  msg->Get(guid);
  if (!msg->IsValid()) {
    ReportFault(SMSG_DESTROY_OBJECT, 0, "truncated message");
    return 0;
  }
  ClntObjMgr* mgr = s_curMgr;
  // Without a manager there is nothing to destroy, so a complete message counts as handled.
  if (!mgr)
    return 1;
  if (!guid || guid == mgr->m_activePlayer) {
    ReportFault(SMSG_DESTROY_OBJECT, 0, guid ? "destroy of the active player" : "destroy of GUID 0");
    return 0;
  }
  // The object may be active or in the kept table; the GUID is unknown when neither has it.
  if (!ClntObjMgrFindHashEntry(guid) && !mgr->m_kept.Lookup(guid)) {
    ReportFault(SMSG_DESTROY_OBJECT, 0, "unknown GUID");
    return 0;
  }
  ClntObjMgrDestroyObject(guid);
  return 1;
}

uint32_t    ClntObjMgrUpdateErrorCount() { return s_errorCount; }
// Points to the shared buffer, whose text the next fault overwrites; copy it to keep it.
const char* ClntObjMgrLastUpdateError() { return s_lastError; }
