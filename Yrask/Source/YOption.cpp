// Library options: each id is a switch or counter of the module that owns it; ids 2, 4 and 9
// belong to the archive reader and are kept here until it reads them.
#include "YOption.h"

#include "YErr.h"
#include "YFile.h"
#include "YLog.h"
#include "YMem.h"
#include "YStr.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<uint32_t> s_readBuffer;        // 2: 0 means the reader's default
std::atomic<uint32_t> s_alignReads;        // 4
std::atomic<uint32_t> s_archiveFlag{1};    // 9: on from the library's start

uint32_t Get32(const void* optval) {
  uint32_t v;
  memcpy(&v, optval, sizeof v);
  return v;
}

void Put32(void* optval, uint32_t v) { memcpy(optval, &v, sizeof v); }

size_t OptionSize(uint32_t id) { return (id == YOPTION_MEMCOUNTS || id == YOPTION_IOTHREAD) ? 8 : 4; }

}  // namespace

int YOptionGet(uint32_t id, void* optval, size_t* optlen) {
  YPARAMCHECK(optval, "optval");
  YPARAMCHECK(optlen, "optlen");
  YErrSetLastError(YERR_INVALID_PARAMETER);
  if (id < YOPTION_ERR_DEBUGOUTPUT || id > YOPTION_POSITIONALPRINTF || *optlen < OptionSize(id))
    return 0;
  switch (id) {
    case YOPTION_ERR_DEBUGOUTPUT:  Put32(optval, uint32_t(YErrGetDebugErrorOutput())); break;
    case YOPTION_READBUFFER:       Put32(optval, s_readBuffer.load()); break;
    case YOPTION_MEM_DEBUGOUTPUT:  Put32(optval, uint32_t(YMemGetDebugErrorOutput())); break;
    case YOPTION_ALIGNREADS:       Put32(optval, s_alignReads.load()); break;
    case YOPTION_LOGECHO:          Put32(optval, uint32_t(YLogGetDebugOutput())); break;
    case YOPTION_MEMCOUNTS: {
      uint64_t allocs = 0, frees = 0;
      YMemGetCallCounts(&allocs, &frees);
      Put32(optval, uint32_t(allocs));
      Put32(static_cast<uint8_t*>(optval) + 4, uint32_t(frees));
      break;
    }
    case YOPTION_NOERRORLOGS:      Put32(optval, uint32_t(YErrGetNoLogs())); break;
    case YOPTION_IOTHREAD: {
      // Thread id, then a handle word: a handle does not fit 32 bits, so the word only says
      // that the thread runs (1); YFileGetIoThread gives the handle itself.
      uint32_t threadId = 0;
      int      running  = YFileGetIoThread(&threadId, nullptr);
      Put32(optval, threadId);
      Put32(static_cast<uint8_t*>(optval) + 4, running ? 1 : 0);
      break;
    }
    case YOPTION_ARCHIVEFLAG:      Put32(optval, s_archiveFlag.load()); break;
    case YOPTION_POSITIONALPRINTF: Put32(optval, uint32_t(YStrGetPositionalPrintf())); break;
  }
  *optlen = OptionSize(id);
  YErrSetLastError(0);
  return 1;
}

int YOptionSet(uint32_t id, const void* optval, size_t optlen) {
  YPARAMCHECK(optval, "optval");
  YErrSetLastError(YERR_INVALID_PARAMETER);
  if (id < YOPTION_ERR_DEBUGOUTPUT || id > YOPTION_POSITIONALPRINTF || id == YOPTION_IOTHREAD ||
      optlen < OptionSize(id))
    return 0;
  uint32_t v = Get32(optval);
  switch (id) {
    case YOPTION_ERR_DEBUGOUTPUT:  YErrSetDebugErrorOutput(int(v)); break;
    case YOPTION_READBUFFER:
      if (!v || (v & (v - 1)))
        return 0;
      s_readBuffer = v;
      break;
    case YOPTION_MEM_DEBUGOUTPUT:  YMemSetDebugErrorOutput(int(v)); break;
    case YOPTION_ALIGNREADS:       s_alignReads = v; break;
    case YOPTION_LOGECHO:          YLogSetDebugOutput(int(v)); break;
    case YOPTION_MEMCOUNTS:
      YMemSetCallCounts(v, Get32(static_cast<const uint8_t*>(optval) + 4));
      break;
    case YOPTION_NOERRORLOGS:      YErrSetNoLogs(int(v)); break;
    case YOPTION_ARCHIVEFLAG:      s_archiveFlag = v != 0; break;
    case YOPTION_POSITIONALPRINTF: YStrSetPositionalPrintf(v != 0); break;
  }
  YErrSetLastError(0);
  return 1;
}
