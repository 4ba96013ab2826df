// Thread and context records. Registration, context records, binding and the dump hold the
// module's lock; a thread's stack and its context's rings are written only by that thread.
#include "Os/OsCall.h"

#include "Os/OsFile.h"
#include "Os/Tls.h"

#include "YErr.h"
#include "YLock.h"
#include "YMem.h"
#include "YStr.h"
#include "YThread.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// ---- state -----------------------------------------------------------------------------------
typedef TYList<OsCallThreadData, &OsCallThreadData::m_link>   THREADLIST;
// Both lists link records through a member inside the record itself, so a record must be unlinked
// before its memory is freed.
typedef TYList<OsCallContextData, &OsCallContextData::m_link> CONTEXTLIST;

YLazyCritSect          s_lock;
// Counts registrations, not distinct threads. The first one allocates the TLS slot and the last
// unregistration frees it, so the calls must be paired.
std::atomic<uint32_t>  s_threadCount{0};
std::atomic<uint32_t>  s_tlsIndex{OS_TLS_INVALID};
// Process-wide switch; a thread also needs its own m_trace flag and a bound context before
// anything is recorded.
std::atomic<int>       s_traceEnabled{1};

constexpr size_t       s_dumpBufferBytes = 32767;

// Function-local statics are built on first use, so registration works even during static
// initialisation.
THREADLIST&  Threads()  { static THREADLIST s_threads;   return s_threads; }
CONTEXTLIST& Contexts() { static CONTEXTLIST s_contexts; return s_contexts; }

// ---- CRC-32 (reflected, polynomial 0xEDB88320) ---------------------------------------------
struct CRCTABLE {
  uint32_t entries[256];
  constexpr CRCTABLE() : entries() {
    // Each entry is the effect of shifting one byte through the polynomial. For 128, seven shifts
    // bring the set bit down to 1 and the eighth yields 0xEDB88320.
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
  }
};
constexpr CRCTABLE s_crc;

uint32_t CrcWord(uint32_t crc, uint32_t word) {
  // Feeds the low byte first by shifting, so the result does not depend on the machine's byte
  // order.
  for (int i = 0; i < 4; ++i)
    crc = s_crc.entries[(crc ^ (word >> (8 * i))) & 0xFF] ^ (crc >> 8);
  return crc;
}

// ---- records ---------------------------------------------------------------------------------
OsCallThreadData* CurrentThread() {
  // With no thread registered there is no slot to query. Null therefore means that the caller is
  // unregistered or that no slot could be allocated.
  if (!s_threadCount.load(std::memory_order_relaxed))
    return nullptr;
  uint32_t index = s_tlsIndex.load(std::memory_order_relaxed);
  if (index == OS_TLS_INVALID)
    return nullptr;
  return static_cast<OsCallThreadData*>(OsTlsGetValue(index));
}

// The caller holds the lock and has already unlinked the record. The context outlives its thread,
// so only its back pointer is cleared.
void FreeThread(OsCallThreadData* thread) {
  if (thread->m_contextData)
    thread->m_contextData->m_threadData = nullptr;
  thread->~OsCallThreadData();
  YMEMFREE(thread);
}

// Null means record nothing: no thread record, no bound context, or tracing off for the thread or
// the process.
OsCallContextData* TracingContext(OsCallThreadData* thread) {
  if (!thread || !thread->m_contextData || !thread->m_trace || !s_traceEnabled.load(std::memory_order_relaxed))
    return nullptr;
  return thread->m_contextData;
}

void AppendData(OsCallContextData* context, uint64_t word, uint8_t tag) {
  // The write and oldest counters run freely and are reduced only when indexing, so their
  // difference is the number of entries held.
  OsCallDataEntry& entry = context->m_data[context->m_dataWrite % OSCALL_DATARING];
  entry.word = word;
  entry.tag  = tag;
  // Once the ring is full, each new entry overwrites the oldest, and m_dataOldest moves up by one
  // to match.
  if (++context->m_dataWrite - context->m_dataOldest > OSCALL_DATARING)
    ++context->m_dataOldest;
}

void AppendTurn(OsCallContextData* context, uint32_t turnId) {
  OsCallTurnEntry& entry = context->m_turns[context->m_turnWrite % OSCALL_TURNRING];
  entry.turnId    = turnId;
  // The mark stores the index the next data entry will get, which lets DumpContext place the turn
  // heading in front of it.
  entry.dataStart = context->m_dataWrite;
  if (++context->m_turnWrite - context->m_turnOldest > OSCALL_TURNRING)
    ++context->m_turnOldest;
}

// ---- dump ------------------------------------------------------------------------------------
void DumpEntry(FILE* file, const OsCallDataEntry& entry) {
  // The low seven bits of the tag are the call depth, used as the indent; the data flag is tested
  // separately.
  int indent = entry.tag & 0x7F;
  if (entry.tag & OSCALL_DATATAG) {
    uint32_t word = (uint32_t)entry.word;
    float    value;
    // Copies the bits to view the traced word as a float as well, without breaking the aliasing
    // rules.
    memcpy(&value, &word, sizeof(value));
    fprintf(file, "%*s;data = 0x%08x = %f\r\n", indent, "", word, (double)value);
    return;
  }
  // OsCallPushCall stored the marker bits along with the address; they are removed before
  // printing.
  fprintf(file, "%*s%016llx\r\n", indent, "", (unsigned long long)(entry.word & ~OSCALL_CALLENTRY));
}

void DumpContext(FILE* file, const OsCallContextData* context) {
  fprintf(file, "; Context: %s\r\n", context->m_name);
  uint32_t turn = context->m_turnOldest;
  for (uint32_t i = context->m_dataOldest; i != context->m_dataWrite; ++i) {
    // Walks marks and data together. With data starting at 40 and marks at 30, 40 and 55, the
    // first is passed over because its opening entry is gone, the second prints ahead of entry 40,
    // and the third waits. Several marks at one index all print.
    for (; turn != context->m_turnWrite; ++turn) {
      const OsCallTurnEntry& mark = context->m_turns[turn % OSCALL_TURNRING];
      // The signed difference keeps the comparison right after the 32-bit counters wrap.
      if ((int32_t)(mark.dataStart - i) > 0)
        break;
      if (mark.dataStart == i)
        fprintf(file, ";[TURN %05u]\r\n", mark.turnId);
    }
    DumpEntry(file, context->m_data[i % OSCALL_DATARING]);
  }
  fputs("\r\n", file);
}

}  // namespace

// ---- threads ---------------------------------------------------------------------------------

void OsCallRegisterThread(const char* name) {
  YPARAMCHECK(name, "name");
  TYLockGuard<YLazyCritSect> guard(s_lock);
  // The count and slot change together under the lock, so two first registrations cannot both
  // allocate a slot.
  if (s_threadCount.fetch_add(1) == 0)
    s_tlsIndex.store(OsTlsAlloc());
  uint32_t index = s_tlsIndex.load();
  if (index == OS_TLS_INVALID)
    return;
  // Registering again replaces the thread's record: the new one starts with an empty call stack
  // and no bound context.
  if (OsCallThreadData* old = static_cast<OsCallThreadData*>(OsTlsGetValue(index))) {
    Threads().Unlink(old);
    FreeThread(old);
  }
  void* memory = YMemAlloc(sizeof(OsCallThreadData), __FILE__, __LINE__, YMEM_ZEROFILL);
  OsCallThreadData* thread = new (memory) OsCallThreadData();
  thread->m_threadId = YThreadGetCurrentId();
  YStrPrintf(thread->m_name, sizeof(thread->m_name), "%s [%u]", name, thread->m_threadId);
  OsTlsSetValue(index, thread);
  Threads().Link(thread);
}

void OsCallUnregisterThread() {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  if (!s_threadCount.load())
    return;
  uint32_t index = s_tlsIndex.load();
  if (index != OS_TLS_INVALID) {
    if (OsCallThreadData* thread = static_cast<OsCallThreadData*>(OsTlsGetValue(index))) {
      // The slot is cleared before the record is freed, so CurrentThread cannot return a dangling
      // pointer on this thread.
      OsTlsSetValue(index, nullptr);
      Threads().Unlink(thread);
      FreeThread(thread);
    }
  }
  // The count drops even when this thread had no record left, which balances a repeated
  // registration.
  if (s_threadCount.fetch_sub(1) == 1 && index != OS_TLS_INVALID) {
    s_tlsIndex.store(OS_TLS_INVALID);
    OsTlsFree(index);
  }
}

// ---- contexts --------------------------------------------------------------------------------

OsCallContextData* OsCallCreateContextData(const char* name) {
  YPARAMCHECK(name, "name");
  void* memory = YMemAlloc(sizeof(OsCallContextData), __FILE__, __LINE__, YMEM_ZEROFILL);
  OsCallContextData* context = new (memory) OsCallContextData();
  YStrCopy(context->m_name, name, sizeof(context->m_name));
  // This is the CRC start value; OsCallGetTurnChecksum inverts it, so a context without data
  // reports 0.
  context->m_checksum = 0xFFFFFFFF;
  // The record is filled in before the lock is taken, since no other thread can reach it until it
  // is linked.
  TYLockGuard<YLazyCritSect> guard(s_lock);
  Contexts().Link(context);
  return context;
}

void OsCallDestroyContextData(OsCallContextData* contextData) {
  if (!contextData)
    return;
  TYLockGuard<YLazyCritSect> guard(s_lock);
  // A thread still bound to this context is released first; otherwise its next traced call would
  // write to freed memory.
  if (contextData->m_threadData)
    contextData->m_threadData->m_contextData = nullptr;
  Contexts().Unlink(contextData);
  contextData->~OsCallContextData();
  YMEMFREE(contextData);
}

void OsCallEnterContext(OsCallContextData* contextData) {
  OsCallThreadData* threadData = CurrentThread();
  if (!contextData || !threadData)
    return;
  // Binding is one to one: both sides must be free, so a thread leaves its current context before
  // entering another.
  YASSERT(contextData->m_threadData == 0);
  YASSERT(threadData->m_contextData == 0);
  TYLockGuard<YLazyCritSect> guard(s_lock);
  contextData->m_threadData = threadData;
  threadData->m_contextData = contextData;
}

void OsCallLeaveContext(OsCallContextData* contextData) {
  OsCallThreadData* threadData = CurrentThread();
  if (!contextData || !threadData)
    return;
  // Already unbound on both sides, for example after the thread registered again, so leaving is
  // harmless.
  if (!contextData->m_threadData && !threadData->m_contextData)
    return;
  YASSERT(threadData->m_contextData == contextData);
  YASSERT(contextData->m_threadData == threadData);
  TYLockGuard<YLazyCritSect> guard(s_lock);
  // The partners' back pointers are cleared while the two links can still be followed. Even if the
  // pair does not match, neither partner keeps a stale pointer.
  if (threadData->m_contextData)
    threadData->m_contextData->m_threadData = nullptr;
  if (contextData->m_threadData)
    contextData->m_threadData->m_contextData = nullptr;
  threadData->m_contextData = nullptr;
  contextData->m_threadData = nullptr;
}

// ---- tracing ---------------------------------------------------------------------------------

void OsCallSetTraceEnabled(int enabled) { s_traceEnabled.store(enabled); }

// Acts on the calling thread only and returns its record, or null if it is not registered.
OsCallThreadData* OsCallSetThreadTrace(int enabled) {
  OsCallThreadData* thread = CurrentThread();
  if (thread)
    thread->m_trace = enabled ? 1 : 0;
  return thread;
}

void OsCallBeginTurn() {
  OsCallThreadData* thread = CurrentThread();
  if (!thread || !thread->m_contextData)
    return;
  OsCallContextData* contextData = thread->m_contextData;
  // Turn ids start at 1 because the zero-filled counter is incremented before use.
  AppendTurn(contextData, ++contextData->m_turnId);
  // Each turn has its own checksum, so the previous turn's value must be read before this call.
  contextData->m_checksum = 0xFFFFFFFF;
}

void OsCallEndTurn() {
  OsCallThreadData* thread = CurrentThread();
  if (!thread || !thread->m_contextData)
    return;
  OsCallContextData* contextData = thread->m_contextData;
  // Counts completed turns in step with m_turnId; the assertion catches an end without a matching
  // begin.
  ++contextData->m_turnIdComplete;
  YASSERT((int)(contextData->m_turnIdComplete - contextData->m_turnId) <= 0);
  if (contextData->m_turnOldest == contextData->m_turnWrite)
    return;
  const OsCallTurnEntry& oldest = contextData->m_turns[contextData->m_turnOldest % OSCALL_TURNRING];
  // The oldest mark may belong to another turn if the ring has already overwritten this one's;
  // then there is nothing to drop.
  if (oldest.turnId != contextData->m_turnIdComplete)
    return;
  ++contextData->m_turnOldest;
  // Discards data from before the finished turn, while its own entries stay. If turn 1 starts at 0
  // and turn 2 at 10, ending turn 2 moves the oldest index to 10. The test prevents moving
  // backwards when the ring has already overwritten past that point.
  if ((int32_t)(oldest.dataStart - contextData->m_dataOldest) > 0)
    contextData->m_dataOldest = oldest.dataStart;
}

uint32_t OsCallGetTurnChecksum() {
  OsCallThreadData* thread = CurrentThread();
  // 0 stands for no context as well as for a turn without traced data.
  if (!thread || !thread->m_contextData)
    return 0;
  return ~thread->m_contextData->m_checksum;
}

void OsCallTraceData(uint32_t word) {
  OsCallThreadData*  thread  = CurrentThread();
  OsCallContextData* context = TracingContext(thread);
  if (!context)
    return;
  // Only data words enter the checksum, not call entries, so function addresses do not affect it.
  // Words passed while tracing is off are left out.
  context->m_checksum = CrcWord(context->m_checksum, word);
  AppendData(context, word, (uint8_t)((thread->m_depth & 0x7F) | OSCALL_DATATAG));
}

// ---- instrumented calls ----------------------------------------------------------------------

int OsCallPushCall(uintptr_t function, uintptr_t returnAddress) {
  OsCallThreadData* thread = CurrentThread();
  // A 0 result means nothing was pushed, so the caller must not pop for this call.
  if (!thread || thread->m_depth >= OSCALL_STACKDEPTH)
    return 0;
  OsCallContextData* context = TracingContext(thread);
  OsCallStackEntry& entry = thread->m_stack[thread->m_depth];
  entry.returnAddress = returnAddress;
  entry.function      = function;
  entry.traced        = context ? 1 : 0;
  // The entry is written before the depth rises, so an outermost call is recorded at depth 0.
  if (context)
    AppendData(context, (uint64_t)function | OSCALL_CALLENTRY, (uint8_t)(thread->m_depth & 0x7F));
  ++thread->m_depth;
  return 1;
}

uintptr_t OsCallPopCall() {
  OsCallThreadData* thread = CurrentThread();
  if (!thread || !thread->m_depth)
    return 0;
  // Popping ignores the trace state, so switching tracing on or off between push and pop does not
  // upset the stack.
  return thread->m_stack[--thread->m_depth].returnAddress;
}

// ---- dump ------------------------------------------------------------------------------------

void OsCallDump(const char* path) {
  char native[OS_MAX_PATH];
  if (!OsPathToNative(path ? path : "calldump.log", native, sizeof(native)))
    return;
  // Holding the lock keeps contexts from being created, destroyed or rebound during the walk.
  TYLockGuard<YLazyCritSect> guard(s_lock);
  // Binary mode leaves the explicit \r\n line ends as written.
  FILE* file = fopen(native, "wb");
  if (!file)
    return;
  // The buffer must be set before the first output to the stream.
  setvbuf(file, nullptr, _IOFBF, s_dumpBufferBytes);
  // These macros give the time this source was compiled, not the time of the dump.
  fprintf(file, ";Call Trace Log %s, %s\r\n", __DATE__, __TIME__);
  OsCallThreadData* self = CurrentThread();
  for (OsCallContextData* context = Contexts().Head(); context; context = Contexts().Next(context)) {
    // Another thread's rings are written without the lock and it cannot be suspended here.
    if (context->m_threadData && context->m_threadData != self) {
      fprintf(file, ";Couldn't dump thread: %s\r\n", context->m_threadData->m_name);
      continue;
    }
    // Reached for the caller's own context and for contexts bound to no thread.
    DumpContext(file, context);
  }
  fclose(file);
}
