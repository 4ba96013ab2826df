/*
 * Registers one handler for two server messages; when a message names a unit whose second-lowest
 * byte of UNIT_FIELD_BYTES_1 is zero, the handler reports an error with the unit's entry and GUID.
 */
#include "Game/GameClient/ZoneDebug.h"

#include "Base/CDataStore.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "QorServices/ClientServices.h"
#include "Services/SysMessage.h"

#include <cinttypes>

void NpcInitialize() {
  ClientServices::SetMessageHandler(SMSG_NPC_CHECK_1, NpcHandleMessage, nullptr);
  ClientServices::SetMessageHandler(SMSG_NPC_CHECK_2, NpcHandleMessage, nullptr);
}

void NpcShutdown() {
  ClientServices::ClearMessageHandler(SMSG_NPC_CHECK_1);
  ClientServices::ClearMessageHandler(SMSG_NPC_CHECK_2);
}

int NpcHandleMessage(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t guid = 0;
  msg->Get(guid);
  // A zero GUID counts as handled; an unknown object or a non-unit returns 0.
  if (!guid)
    return 1;
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  if (!object || !object->IsA(TYPE_UNIT))
    return 0;
  if (((object->m_data[UNIT_FIELD_BYTES_1] >> 8) & 0xFF) == 0)
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_WORLD, "UNITNOTNPC|%d|0x%016" PRIX64, (int32_t)object->m_obj->entry, guid);
  return 1;
}
