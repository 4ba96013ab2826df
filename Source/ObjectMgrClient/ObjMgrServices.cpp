#include "ObjectMgrClient/ObjMgrServices.h"

namespace {

void NoSend(CDataStore*) {}
void NoSetHandler(uint32_t, MESSAGE_HANDLER, void*) {}
void NoClearHandler(uint32_t) {}

constexpr OBJMGRSERVICES s_none = {NoSend, NoSetHandler, NoClearHandler};

const OBJMGRSERVICES* s_services = &s_none;

}  // namespace

void ClntObjMgrSetServices(const OBJMGRSERVICES* services) { s_services = services ? services : &s_none; }

const OBJMGRSERVICES& ClntObjMgrServices() { return *s_services; }
