// The non-template parts of the cache template: the installed services, the callback records
// and the log line.
#include "DB/DBClient/DBCache.h"

#include "Services/SysMessage.h"

namespace {

void NoSend(CDataStore*) {}
void NoSetHandler(uint32_t, DBCACHEMSGHANDLER, void*) {}
void NoClearHandler(uint32_t) {}

constexpr DBCACHESERVICES s_none     = {NoSend, NoSetHandler, NoClearHandler};
const DBCACHESERVICES*    s_services = &s_none;

}  // namespace

void DBCacheSetServices(const DBCACHESERVICES* services) {
  s_services = services ? services : &s_none;
}

const DBCACHESERVICES& DBCacheServices() {
  return *s_services;
}

void DBCacheLog(const char* name, const char* what) {
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "DBCACHE|%s|%s", name, what);
}

DBCACHECALLBACK* DBCacheNewCallback(DBCACHECALLBACKPROC func, uint64_t guid, void* param) {
  // Built by placement new in YMem storage, so it must be released by destructor and YMemFree, as
  // DBCacheFreeCallbacks does.
  void*            mem = YMemAlloc(sizeof(DBCACHECALLBACK), "DBCACHECALLBACK", YERR_KIND_TYPE, YMEM_ZEROFILL);
  DBCACHECALLBACK* cb  = new (mem) DBCACHECALLBACK;
  cb->m_func           = func;
  cb->m_guid           = guid;
  cb->m_param          = param;
  return cb;
}

void DBCacheFreeCallbacks(DBCACHECALLBACKLIST* list) {
  // Unlinks each node before destroying it, so Head moves on to the next.
  while (DBCACHECALLBACK* cb = list->Head()) {
    list->Unlink(cb);
    cb->~DBCACHECALLBACK();
    YMemFree(cb, "DBCACHECALLBACK", YERR_KIND_TYPE, 0);
  }
}
