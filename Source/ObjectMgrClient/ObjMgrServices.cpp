/*
 * Keeps the current table of service calls for the object classes and falls back to do-nothing
 * functions when given null.
 */
#include "ObjectMgrClient/ObjMgrServices.h"

namespace {

void NoSend(CDataStore*) {}
void NoSetHandler(uint32_t, MESSAGE_HANDLER, void*) {}
void NoClearHandler(uint32_t) {}

constexpr OBJMGRSERVICES s_none = {NoSend, NoSetHandler, NoClearHandler};

}  // namespace

const OBJMGRSERVICES* g_objMgrServices = &s_none;

void ClntObjMgrSetServices(const OBJMGRSERVICES* services) {
  g_objMgrServices = services ? services : &s_none;
}
