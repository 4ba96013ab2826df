/*
 * Keeps whole files in memory by name: a lookup finds an entry or starts a read, a load waits for
 * the bytes and copies them out, and a prefetch returns once the read is under way. The tables,
 * the entry count and the load procedure are module statics guarded by s_lock; the helpers below
 * take no lock, so the public functions acquire it before touching that state. Entries leave when
 * the table is full, when a load finds their read failed, or on a flush or destroy.
 */
#include "Base/FileCache.h"

#include "YErr.h"
#include "YFile2.h"
#include "YLock.h"
#include "YLog.h"
#include "YMem.h"
#include "YStr.h"
#include "stpl.h"

#include <cstring>

namespace {

// One cached file. The buffer is the facade's, with one zero byte after the data.
struct PrefetchNode : TYHashObject<PrefetchNode, HASHKEY_STRI> {
  // Null until Load has succeeded, which is how Release tells a started read from one that never
  // began.
  void*          buffer     = nullptr;
  uint32_t       size       = 0;
  // A background read is given this member's address, so the node must outlive the read.
  FILEOVERLAPPED overlapped = {};
  // Above zero only while FileCacheLoadFile copies out of buffer; Release asserts that it is zero.
  int32_t        refCount   = 0;
};

struct UncachableNode : TYHashObject<UncachableNode, HASHKEY_STRI> {};

// The list of all entries runs in least-recently-used order, oldest first.
class CPrefetchTable : public TYHashTable<PrefetchNode, HASHKEY_STRI> {
public:
  // Moves the node to the tail, so that Head stays the entry unused for longest, the one
  // FindOrStart evicts.
  void MarkUsed(PrefetchNode* node) { m_allList.Link(node, STPL_LINK_BEFORE, nullptr); }
};

YLazyCritSect                                s_lock;
CPrefetchTable                               s_prefetch;
TYHashTable<UncachableNode, HASHKEY_STRI>    s_uncachable;
uint32_t                                     s_count    = 0;
FILECACHELOADPROC                            s_loadProc = nullptr;

// The 1 asks for one extra byte behind the data, which the copy in FileCacheLoadFile relies on. A
// null overlapped makes the read complete before the call returns.
int Load(const char* name, void** buffer, uint32_t* size, FILEOVERLAPPED* overlapped) {
  FILECACHELOADPROC proc = s_loadProc ? s_loadProc : YFileLoadFile;
  return proc(name, buffer, size, 1, overlapped);
}

void CheckName(const char* fileName) {
  YPARAMCHECK(fileName, "fileName");
}

bool IsUncachable(const char* name) {
  return s_uncachable.Find(YStrHashI(name), name) != nullptr;
}

// Waits before unloading, because a read still in flight would write into freed memory. Evicting
// or flushing such an entry therefore blocks with the lock held.
void Release(PrefetchNode* node) {
  YASSERT(node->refCount == 0);
  if (node->buffer) {
    YFileWaitOverlapped(&node->overlapped);
    YFileUnloadFile(node->buffer);
    node->buffer = nullptr;
  }
  YFileDestroyOverlapped(&node->overlapped);
  s_prefetch.Delete(node);
  --s_count;
}

void ReleaseAll() {
  while (PrefetchNode* node = s_prefetch.Head())
    Release(node);
}

// Finds the entry or starts its background read; null when the read cannot start. A caller
// that waits for the bytes at once (under the module lock, so nobody sees the difference)
// reads them itself: the read thread would only add two thread switches.
PrefetchNode* FindOrStart(const char* name, bool waits) {
  uint32_t      hash = YStrHashI(name);
  PrefetchNode* node = s_prefetch.Find(hash, name);
  if (node) {
    s_prefetch.MarkUsed(node);
    // The key takes the latest caller's spelling, which may differ in case or separator;
    // FileCacheDump prints it.
    node->m_key = name;
    return node;
  }
  // Evicting before the insertion keeps the count within the limit: at 128 entries the oldest
  // goes, leaving 127, and the new one makes 128 again.
  if (s_count >= FILECACHE_MAXFILES)
    Release(s_prefetch.Head());
  node = s_prefetch.New(hash, name);
  ++s_count;
  YFileCreateOverlapped(&node->overlapped);
  void*    buffer = nullptr;
  uint32_t size   = 0;
  // The node's buffer is still null here, so Release skips the wait and the unload. The failure is
  // not remembered, and the next request tries the file again.
  if (!Load(name, &buffer, &size, waits ? nullptr : &node->overlapped)) {
    Release(node);
    return nullptr;
  }
  // The direct read was given no overlapped, so its result is filled in by hand; later waits and
  // completion checks then see a finished read.
  if (waits) {
    node->overlapped.bytesRead = size;
    node->overlapped.ok        = 1;
    node->overlapped.event->Set();
  }
  node->buffer   = buffer;
  node->size     = size;
  node->refCount = 0;
  return node;
}

// A background read that failed leaves a buffer that is not the file: drop the entry.
bool WaitReadOk(PrefetchNode* node) {
  YFileWaitOverlapped(&node->overlapped);
  if (node->overlapped.ok)
    return true;
  Release(node);
  return false;
}

}  // namespace

bool FileCacheLoadFile(const char* fileName, void** fileBuffer, uint32_t* size) {
  CheckName(fileName);
  YPARAMCHECK(fileBuffer, "fileBuffer");
  *fileBuffer = nullptr;
  if (size)
    *size = 0;
  TYLockGuard<YLazyCritSect> guard(s_lock);
  if (IsUncachable(fileName))
    return Load(fileName, fileBuffer, size, nullptr) != 0;
  PrefetchNode* node = FindOrStart(fileName, true);
  if (!node || !WaitReadOk(node))
    return false;
  YASSERT(node->refCount >= 0);
  ++node->refCount;
  // Neither zeroed nor patterned: the copy writes every byte.
  void* copy = YMemAlloc((size_t)node->size + 1, __FILE__, __LINE__, YMEM_OVERWRITTEN);
  // The extra byte carries the terminating zero along; an empty file still yields a one-byte
  // block.
  memcpy(copy, node->buffer, (size_t)node->size + 1);
  *fileBuffer = copy;
  if (size)
    *size = node->size;
  YASSERT(node->refCount > 0);
  --node->refCount;
  return true;
}

// True means only that an entry exists or its read has started; a read that fails later shows up
// in FileCacheIsLoaded or the next load.
bool FileCachePrefetch(const char* fileName) {
  CheckName(fileName);
  TYLockGuard<YLazyCritSect> guard(s_lock);
  if (IsUncachable(fileName))
    return false;
  return FindOrStart(fileName, false) != nullptr;
}

// A failed read counts as not loaded, but its entry stays until a load, an eviction or a flush
// drops it. Asking does not change the entry's place in the eviction order.
bool FileCacheIsLoaded(const char* fileName) {
  CheckName(fileName);
  TYLockGuard<YLazyCritSect> guard(s_lock);
  PrefetchNode* node = s_prefetch.Find(YStrHashI(fileName), fileName);
  if (!node || !YFileIsOverlappedDone(&node->overlapped))
    return false;
  return node->overlapped.ok != 0;
}

// An entry already cached under this name is not released; loads bypass it because they test this
// table first.
void FileCacheAddUncachable(const char* fileName) {
  CheckName(fileName);
  TYLockGuard<YLazyCritSect> guard(s_lock);
  uint32_t hash = YStrHashI(fileName);
  if (!s_uncachable.Find(hash, fileName))
    s_uncachable.New(hash, fileName);
}

void FileCacheRemoveUncachable(const char* fileName) {
  CheckName(fileName);
  TYLockGuard<YLazyCritSect> guard(s_lock);
  if (UncachableNode* node = s_uncachable.Find(YStrHashI(fileName), fileName))
    s_uncachable.Delete(node);
}

void FileCacheFlush() {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  ReleaseAll();
}

void FileCacheDestroy() {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  ReleaseAll();
  while (UncachableNode* node = s_uncachable.Head())
    s_uncachable.Delete(node);
}

void FileCacheDump() {
  HYLOG log = 0;
  if (!YLogCreate(FILECACHE_DUMPNAME, YLOG_OPENNOW, &log) || !log)
    return;
  YLogSetTimeStamps(log, 0);
  {
    TYLockGuard<YLazyCritSect> guard(s_lock);
    uint64_t total = 0;
    uint32_t files = 0;
    YLogWrite(log, "-----------------------------------------------------------------");
    YLogWrite(log, "Base File Cache:");
    for (PrefetchNode* node = s_prefetch.Head(); node; node = s_prefetch.Next(node)) {
      YLogWrite(log, "%8d: %s (%d)", (int)node->size, node->m_key.GetString(), node->refCount);
      total += node->size;
      ++files;
    }
    YLogWrite(log, "TOTAL - %d bytes for %d files", (int)total, (int)files);
  }
  YLogClose(log);
}

uint32_t FileCacheGetFileCount() {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  return s_count;
}

// Affects reads started from now on; entries already cached stay as they are.
void FileCacheSetLoadProc(FILECACHELOADPROC proc) {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  s_loadProc = proc;
}
