// Map objects: the cache by name, reading the files (at once while the map loads, else through
// the asynchronous reader), the group reads of large files, the getters, the doodad sets and
// the area names.
#include "WorldClient/MapObjInt.h"

#include "DB/DBClient/ClientDB.h"
#include "Os/OSSystem.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "YFile2.h"
#include "YMem.h"
#include "YStr.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::CAaBox;

namespace {

// ---- the cache: slots of singly chained objects by name hash, and the list of all ----------------
struct Cache {
  // The count is 0 until the first insert, then 4 and doubled from there, so it stays a power of
  // two as SlotOf needs.
  TYGrowableArray<CMapObj*>                    slots;   // heads
  uint32_t                                     count = 0;
  // Links each cached object regardless of its slot, for walks that must not depend on the hash
  // order or on a rechaining.
  TYList<CMapObj, &CMapObj::allLink>           all;
};
Cache& TheCache() {
  static Cache s_cache;
  return s_cache;
}
CMapObj*& SlotNext(CMapObj* m) { return m->slotNext; }

// The mask picks a slot only while the count is a power of two: with 8 slots, hash 13 goes to 13 &
// 7 = 5. With no slots the mask would be all ones, so callers test for an empty table first.
uint32_t SlotOf(uint32_t hash) { return hash & (TheCache().slots.Count() - 1); }

// The hash must be set before the call, because it picks the chain. Duplicates are not looked for
// here; Create searches for the name first.
void CacheInsert(CMapObj* m) {
  Cache& c = TheCache();
  if (!c.slots.Count()) {
    c.slots.SetCount(4);
    for (uint32_t i = 0; i < 4; ++i)
      c.slots[i] = nullptr;
  }
  // Keeps the average chain at two objects or fewer: with 4 slots the ninth insert (9 > 8) doubles
  // the table to 8.
  if (c.count + 1 > 2 * c.slots.Count()) {
    // Double and rechain.
    TYGrowableArray<CMapObj*> old;
    // The old heads are kept aside because the slots are about to be cleared, and each chain can
    // only be reached through its head.
    old.Set(c.slots.Count(), c.slots.Data());
    // The new size has to be in place before the loop below, since SlotOf reads the current count.
    c.slots.SetCount(2 * old.Count());
    for (uint32_t i = 0; i < c.slots.Count(); ++i)
      c.slots[i] = nullptr;
    for (uint32_t i = 0; i < old.Count(); ++i)
      for (CMapObj* e = old[i]; e;) {
        // The next object is fetched before the link is overwritten, or the rest of the old chain
        // would be lost.
        CMapObj* next = SlotNext(e);
        SlotNext(e)   = c.slots[SlotOf(e->hash)];
        c.slots[SlotOf(e->hash)] = e;
        e = next;
      }
  }
  CMapObj*& head = c.slots[SlotOf(m->hash)];
  SlotNext(m)    = head;
  head           = m;
  ++c.count;
  c.all.Link(m);
}

// Finds the chain through the object's hash, so it has to run before MapObjResetRecord zeroes that
// field. The count drops only when the object is found in its chain.
void CacheRemove(CMapObj* m) {
  Cache& c = TheCache();
  if (!c.slots.Count())
    return;
  // p points at the link that leads to the current object, so taking out the head and taking out a
  // later object are the same assignment.
  for (CMapObj** p = &c.slots[SlotOf(m->hash)]; *p; p = &SlotNext(*p))
    if (*p == m) {
      *p = SlotNext(m);
      SlotNext(m) = nullptr;
      --c.count;
      break;
    }
  c.all.Unlink(m);
}

// Names compare ignoring case, with '/' taken as '\'.
bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // The cast to unsigned char keeps letters above 127 from reaching toupper as negative values,
    // which it does not accept.
    char x = *a == '/' ? '\\' : (char)toupper((unsigned char)*a);
    char y = *b == '/' ? '\\' : (char)toupper((unsigned char)*b);
    if (x != y)
      return false;
    // Both characters are equal at this point, so a zero ends both names together. A name that is
    // only the start of the other fails on the test above.
    if (!x)
      return true;
  }
}

// ---- reading ---------------------------------------------------------------------------------
bool ReadAll(FILE2REC* file, void* buffer, uint32_t size) {
  uint32_t got = 0;
  // A read that succeeds but delivers fewer bytes than asked for counts as a failure.
  return YFileReadFile(file, buffer, size, &got, nullptr) && got == size;
}

// Clears the member as well, so the failure paths can call it again after the file has been
// closed.
void CloseFile(CMapObj* m) {
  if (m->file)
    YFileCloseFile(m->file);
  m->file = nullptr;
}

void WrongVersion(CMapObj* m) { SysMessagePrintf(3, 0x2, "MAPWRONGVERSION|%s", m->fileName); }

// The MOMO size of a large file's header, checked against the file: 0 when it does not fit.
uint32_t RootBytes(CMapObj* m, uint32_t fileSize) {
  // Needs the file header to be read and a file no shorter than that header; Read refuses shorter
  // files, so the subtraction below cannot wrap.
  if (m->fileHeader.iffChunkHeader.token != QMO_MOMO) {
    MapObjPostBadFile(m->fileName, "fileHeader.iffChunkHeader.token=='MOMO'");
    return 0;
  }
  // The header is taken off the file size rather than added to the chunk size: a damaged size near
  // 0xFFFFFFFF would wrap in a sum and look small.
  if (m->fileHeader.iffChunkHeader.size > fileSize - sizeof(SMOFileHeader)) {
    MapObjPostBadFile(m->fileName, "MOMO size past the end");
    return 0;
  }
  return m->fileHeader.iffChunkHeader.size + (uint32_t)sizeof(SMOFileHeader);
}

bool HeaderOk(CMapObj* m) {
  if (m->fileHeader.versionChunkHeader.token != QMO_MVER || m->fileHeader.version != MAPOBJ_VERSION) {
    WrongVersion(m);
    return false;
  }
  return true;
}

// Queues one read of the object's open file. The caller stores the returned request in the
// asyncObject of the object or group, where the callback's EndRead finds it and the wait loops
// watch it. The buffer and the file must outlive the request.
CAsyncObject* StartRead(CMapObj* m, uint32_t offset, void* buffer, uint32_t size, ASYNCPOSTLOADCALLBACK done,
                        void* arg) {
  CAsyncObject* o        = AsyncFileReadCreateObject();
  o->file                 = m->file;
  o->offset               = (int32_t)offset;
  o->buffer               = buffer;
  o->size                 = size;
  o->userArg              = arg;
  o->userPostloadCallback = done;
  o->priority             = 1;
  AsyncFileReadObject(o);
  return o;
}

// Ends a request that has called back: its outcome.
bool EndRead(CAsyncObject** slot) {
  CAsyncObject* o = *slot;
  *slot           = nullptr;
  // The status is read before the request is destroyed, and a missing request counts as a failed
  // read.
  bool ok         = o && o->status == ASYNCREAD_OK;
  if (o)
    AsyncFileReadDestroyObject(o);
  return ok;
}

// Drops the data block and the file but leaves the record itself: after a synchronous failure
// Create gives it back to the pool, after an asynchronous one it stays cached.
void FailRoot(CMapObj* m) {
  MapObjFreeData(m);
  CloseFile(m);
}

void SmallFileDone(void* arg) {
  CMapObj* m = static_cast<CMapObj*>(arg);
  bool     ok = EndRead(&m->asyncObject);
  // The whole file is in memory now, groups included, so the handle is not needed whatever the
  // outcome.
  CloseFile(m);
  if (!ok) {
    MapObjPostBadFile(m->fileName, "read failed");
    FailRoot(m);
    return;
  }
  // Parsing comes before loaded is set, because the getters take that as leave to use the lists.
  if (!MapObjParseWholeFile(m)) {
    FailRoot(m);
    return;
  }
  m->loaded = 1;
}

void LargeRootDone(void* arg) {
  CMapObj* m = static_cast<CMapObj*>(arg);
  if (!EndRead(&m->asyncObject)) {
    MapObjPostBadFile(m->fileName, "read failed");
    FailRoot(m);
    return;
  }
  // The file stays open on success: LoadGroup reads the groups from it later, one at a time.
  if (!MapObjSetupRoot(m, false, YFileGetFileSize(m->file, nullptr))) {
    FailRoot(m);
    return;
  }
  m->loaded = 1;
}

// First of the two reads of a large file. The header gives the size of the root part, which the
// second read then fetches in one piece.
void LargeHeaderDone(void* arg) {
  CMapObj* m  = static_cast<CMapObj*>(arg);
  bool     ok = EndRead(&m->asyncObject);
  if (!ok) {
    MapObjPostBadFile(m->fileName, "read failed");
    CloseFile(m);
    return;
  }
  if (!HeaderOk(m)) {
    CloseFile(m);
    return;
  }
  uint32_t bytes = RootBytes(m, YFileGetFileSize(m->file, nullptr));
  // A size of 0 means RootBytes has already reported the file; the test stops there and no block
  // is allocated.
  if (!bytes || !(m->data = MapObjAllocReadBlock(bytes))) {
    CloseFile(m);
    return;
  }
  m->dataSize    = bytes;
  // Reads from offset 0 again, so the block begins with the file header just as a whole-file block
  // does. The new request goes into the slot EndRead has just cleared, which keeps WaitLoad
  // waiting until the root is in.
  m->asyncObject = StartRead(m, 0, m->data, bytes, LargeRootDone, m);
}

void GroupDone(void* arg) {
  CMapObjGroup* g  = static_cast<CMapObjGroup*>(arg);
  bool          ok = EndRead(&g->asyncObject);
  if (!ok)
    MapObjPostBadFile(g->parent->fileName, "group read failed");
  // A failed read skips the setup, so a partly filled block is never parsed.
  if (!ok || !MapObjSetupGroupData(g)) {
    g->Unload();
    // Set after the unload, this makes LoadGroup turn down later requests instead of reading the
    // bad group again.
    g->failed = 1;
  }
}

// Synchronous reads: the same steps without the reader.
int ReadNow(CMapObj* m, uint32_t size, bool large) {
  if (large) {
    if (!ReadAll(m->file, &m->fileHeader, sizeof m->fileHeader)) {
      MapObjPostBadFile(m->fileName, "read failed");
      CloseFile(m);
      return 0;
    }
    if (!HeaderOk(m)) {
      CloseFile(m);
      return 0;
    }
    uint32_t bytes = RootBytes(m, size);
    if (!bytes || !(m->data = MapObjAllocReadBlock(bytes))) {
      CloseFile(m);
      return 0;
    }
    m->dataSize = bytes;
    // The header read has moved the file position, and the block has to start with the header
    // again.
    YFileSetFilePointer(m->file, 0, nullptr, YFILE_BEGIN);
    if (!ReadAll(m->file, m->data, bytes)) {
      MapObjPostBadFile(m->fileName, "read failed");
      FailRoot(m);
      return 0;
    }
    if (!MapObjSetupRoot(m, false, size)) {
      FailRoot(m);
      return 0;
    }
    m->loaded = 1;
    return 1;
  }
  // Small files are read whole, so data covers the root and the groups, and dataSize is the file
  // size.
  m->data     = MapObjAllocReadBlock(size);
  m->dataSize = size;
  bool ok     = m->data && ReadAll(m->file, m->data, size);
  CloseFile(m);
  if (!ok) {
    MapObjPostBadFile(m->fileName, "read failed");
    FailRoot(m);
    return 0;
  }
  if (!MapObjParseWholeFile(m)) {
    FailRoot(m);
    return 0;
  }
  m->loaded = 1;
  return 1;
}

}  // namespace

bool MapObjParseWholeFile(CMapObj* m) {
  if (!m->data || m->dataSize < sizeof m->fileHeader) {
    MapObjPostBadFile(m->fileName, "shorter than its header");
    return false;
  }
  // A whole-file read fills only the data block; HeaderOk and WaitLoad look at the member, so the
  // header is copied there first.
  memcpy(&m->fileHeader, m->data, sizeof m->fileHeader);
  return HeaderOk(m) && MapObjSetupRoot(m, true, m->dataSize);
}

// ---- life ------------------------------------------------------------------------------------
CMapObj::CMapObj()
    : hash(0), slotNext(nullptr), fileName{}, header(nullptr), textureNameList(nullptr), groupNameList(nullptr), groupInfoList(nullptr),
      portalVertexList(nullptr), portalList(nullptr), portalRefList(nullptr), lightList(nullptr),
      doodadSetList(nullptr), doodadNameList(nullptr), doodadDefList(nullptr), fogList(nullptr),
      convexPlaneList(nullptr), textureNameBytes(0), groupNameBytes(0), groupCount(0), portalVertexCount(0),
      portalCount(0), portalRefCount(0), lightCount(0), doodadSetCount(0), doodadNameBytes(0), doodadDefCount(0),
      fogCount(0), convexPlaneCount(0), mapObjId(0), file(nullptr), fileHeader{}, data(nullptr), dataSize(0),
      refCount(0), timer(0.0f), asyncObject(nullptr), loaded(0), materialList(nullptr), materialCount(0) {}

CMapObj::~CMapObj() { MapObjFreeContents(this); }

// A request for 0 bytes asks for one, so an empty list still gets a block of its own.
void* MapObjAllocBlock(size_t bytes) {
  return YMemAlloc(bytes ? bytes : 1, "CMapObj data", YERR_KIND_TYPE, 0);
}

// Nothing reads such a block before its read has filled every byte (a short or failed read
// frees it unread): the new-block fill pattern would only double the memory traffic of a load.
void* MapObjAllocReadBlock(size_t bytes) {
  return YMemAlloc(bytes ? bytes : 1, "CMapObj data", YERR_KIND_TYPE, YMEM_OVERWRITTEN);
}

void MapObjFreeBlock(void* block) {
  if (block)
    YMemFree(block, "CMapObj data", YERR_KIND_TYPE, 0);
}

// The lists that point into the block are not cleared here; MapObjResetRecord does that for a full
// release.
void MapObjFreeData(CMapObj* m) {
  MapObjFreeBlock(m->data);
  m->data     = nullptr;
  m->dataSize = 0;
}

// Releases what the object owns and leaves an empty record. It does not take the object out of the
// cache: MapObjCacheRemove has to come first, while the hash is still there.
void MapObjFreeContents(CMapObj* m) {
  // The request goes first, because a pending read still uses the data block and the file released
  // further down.
  if (m->asyncObject)
    AsyncFileReadDestroyObject(m->asyncObject);
  m->asyncObject = nullptr;
  // The materials give up their textures while materialList and the texture slots are still valid.
  for (uint32_t i = 0; i < m->materialCount; ++i) {
    m->ReleaseTexture(&m->materialList[i].tex1Slot);
    m->ReleaseTexture(&m->materialList[i].tex2Slot);
  }
  for (uint32_t i = 0; i < m->groupPtrList.Count(); ++i)
    MapMemFreeMapObjGroup(m->groupPtrList[i]);
  m->groupPtrList.SetCount(0);
  // Closes the textures that no material slot referred to; the ones released above are null by
  // now.
  for (uint32_t i = 0; i < m->textures.Count(); ++i)
    if (m->textures[i])
      HandleClose(m->textures[i]);
  m->textures.SetCount(0);
  MapObjFreeData(m);
  CloseFile(m);
  MapObjResetRecord(m);   // every pointer into the data goes with it
}

// Only overwrites fields and frees nothing. Called on a record that still owns a file, a block or
// textures, it would lose them.
void MapObjResetRecord(CMapObj* m) {
  m->hash = 0;
  m->slotNext = nullptr;
  m->fileName[0] = 0;
  m->header = nullptr;
  m->textureNameList = m->groupNameList = m->doodadNameList = nullptr;
  m->groupInfoList = nullptr;
  m->portalVertexList = nullptr;
  m->portalList = nullptr;
  m->portalRefList = nullptr;
  m->lightList = nullptr;
  m->doodadSetList = nullptr;
  m->doodadDefList = nullptr;
  m->fogList = nullptr;
  m->convexPlaneList = nullptr;
  m->textureNameBytes = m->groupNameBytes = m->groupCount = m->portalVertexCount = m->portalCount = 0;
  m->portalRefCount = m->lightCount = m->doodadSetCount = m->doodadNameBytes = m->doodadDefCount = 0;
  m->fogCount = m->convexPlaneCount = 0;
  m->ambColor = NQuillan::CImVector();
  m->mapObjId = 0;
  m->bbox = CAaBox();
  m->file = nullptr;
  m->fileHeader = SMOFileHeader{};
  m->data = nullptr;
  m->dataSize = 0;
  m->refCount = 0;
  m->timer = 0.0f;
  m->asyncObject = nullptr;
  m->loaded = 0;
  m->materialList = nullptr;
  m->materialCount = 0;
  m->groupPtrList.SetCount(0);
  m->textures.SetCount(0);
}

// ---- cache -----------------------------------------------------------------------------------
CMapObj* CMapObj::Create(const char* name) {
  uint32_t hash = YStrHash(name, YSTRHASH_NORMALIZE, 0);
  Cache&   c    = TheCache();
  if (c.slots.Count())
    for (CMapObj* e = c.slots[SlotOf(hash)]; e; e = SlotNext(e))
      if (e->hash == hash && SameName(e->fileName, name)) {
        ++e->refCount;
        return e;
      }
  CMapObj* m = MapMemAllocMapObj();
  if (!m)
    return nullptr;
  if (!m->Read(name)) {
    // A missing or damaged building is reported and left out; it never ends the program.
    OsOutputDebugString("CMapObj::Create(): mapObj->Read(\"%s\") failed\n", name ? name : "");
    MapMemFreeMapObj(m);
    return nullptr;
  }
  // CacheInsert chains by this field, so it is set first.
  m->hash     = hash;
  m->refCount = 1;
  CacheInsert(m);
  return m;
}

// The last release frees nothing. It starts the timer and leaves the object in the cache, so a
// later Create for the same name takes it from refCount 0 to 1 without reading the file.
void CMapObj::Release() {
  if (--refCount <= 0)
    timer = MAPOBJ_KEEPALIVE;
}

uint32_t CMapObj::CacheCount() { return TheCache().count; }

void MapObjCacheRemove(CMapObj* m) { CacheRemove(m); }

CMapObj* MapObjCacheFirst() { return TheCache().all.Head(); }
// Needs m still linked: a walk that removes objects has to fetch the next one first.
CMapObj* MapObjCacheNext(CMapObj* m) { return TheCache().all.Next(m); }

// ---- reading ---------------------------------------------------------------------------------
int CMapObj::Read(const char* name) {
  YASSERTTEXT(file == nullptr, "file == 0");
  size_t length = name ? strlen(name) : 0;
  // Name and length are tested before the open, so an unusable name never reaches the file system.
  if (!name || length >= MAPOBJ_NAME_CHARS || !YFileOpenFile(name, &file)) {
    // A name too long for the member is not cut short: it names no file.
    OsOutputDebugString("CMapObj::Read(): Failed to open %s\n", name ? name : "");
    YStrCopy(fileName, name ? name : "", sizeof fileName);
    file   = nullptr;
    loaded = 1;
    return 0;
  }
  // The extra byte is the terminator; the length test above keeps the total within
  // MAPOBJ_NAME_CHARS.
  memcpy(fileName, name, length + 1);
  uint32_t size  = YFileGetFileSize(file, nullptr);
  bool     large = size >= MAPOBJ_LARGE_FILE;
  if (size < sizeof(SMOFileHeader)) {
    MapObjPostBadFile(fileName, "shorter than its header");
    CloseFile(this);
    return 0;
  }
  if (g_mapLoadSynchronous)
    return ReadNow(this, size, large);
  // Only the header is asked for here; LargeHeaderDone carries on with the root.
  if (large) {
    asyncObject = StartRead(this, 0, &fileHeader, sizeof fileHeader, LargeHeaderDone, this);
    return 1;
  }
  data = MapObjAllocReadBlock(size);
  if (!data) {
    CloseFile(this);
    return 0;
  }
  dataSize    = size;
  asyncObject = StartRead(this, 0, data, size, SmallFileDone, this);
  return 1;
}

void CMapObj::WaitLoad() {
  if (!asyncObject) {
    // Nothing pending: the read finished, or ended on a refused file.
    if (fileHeader.versionChunkHeader.token == QMO_MVER && fileHeader.version != MAPOBJ_VERSION)
      OsOutputDebugString("CMapObj::WaitLoad(): %s wrong version\n", fileName);
    return;
  }
  OsOutputDebugString("CMapObj::WaitLoad()\n");
  // A large file replaces its first request by a second one: both are waited for.
  while (asyncObject)
    AsyncFileReadWait(asyncObject);
}

// Only starts the read, even when the map loads synchronously; a caller that needs the group at
// once follows with WaitLoadGroup.
void CMapObj::LoadGroup(uint32_t groupIndex) {
  CMapObjGroup* group = GetGroup(groupIndex, 1);
  YASSERTTEXT(group, "group");
  if (!group)
    return;
  YASSERTTEXT(group->data == nullptr, "group->data == 0");
  YASSERTTEXT(group->asyncObject == nullptr, "group->asyncObject == 0");
  // A small file was closed after its single read, so it has no group left to fetch and ends here.
  if (group->loaded || group->failed || !file)
    return;
  const SMOGroupInfo& gi = groupInfoList[groupIndex];
  group->data = MapObjAllocReadBlock(gi.size);
  if (!group->data)
    return;
  // The callback gets the group, not the object, and reaches the object through its parent.
  group->asyncObject = StartRead(this, gi.offset, group->data, gi.size, GroupDone, group);
}

void CMapObj::WaitLoadGroup(uint32_t groupIndex) {
  CMapObjGroup* group = GetGroup(groupIndex, 1);
  if (!group || !group->asyncObject)
    return;
  OsOutputDebugString("CMapObj::WaitLoadGroup(%d)\n", (int)groupIndex);
  while (group->asyncObject)
    AsyncFileReadWait(group->asyncObject);
}

// ---- getters ---------------------------------------------------------------------------------
CMapObjGroup* CMapObj::GetGroup(uint32_t groupIndex, int acceptUnloaded) {
  if (!IsLoaded())
    return nullptr;
  if (groupIndex >= groupPtrList.Count()) {
    YREPORTINDEX("CMapObjGroup*", groupIndex, groupPtrList.Count());
    return nullptr;
  }
  CMapObjGroup* g = groupPtrList[groupIndex];
  return g->loaded || acceptUnloaded ? g : nullptr;
}

bool CMapObj::IsGroupLoaded(uint32_t groupIndex) {
  CMapObjGroup* g = GetGroup(groupIndex, 1);
  return g && g->loaded;
}

bool CMapObj::IsGroupLoading(uint32_t groupIndex) {
  CMapObjGroup* g = GetGroup(groupIndex, 1);
  return g && g->asyncObject;
}

CAaBox CMapObj::GetBounds() const { return IsLoaded() ? bbox : CAaBox(); }

// The sphere runs through the corners of the box. A box from (0,0,0) to (2,4,4) gives the centre
// (1,2,2) and the radius sqrt(1+4+4) = 3.
void CMapObj::GetSphere(C3Vector* center, float* radius) const {
  if (!IsLoaded()) {
    *center = C3Vector();
    *radius = 0.0f;
    return;
  }
  *center = (bbox.min + bbox.max) * 0.5f;
  *radius = (bbox.max - *center).Mag();
}

// The info comes with the root, so bounds, sphere and flags are available before the group itself
// is read, unlike GetGroupName.
const SMOGroupInfo* CMapObj::GetGroupInfo(uint32_t groupIndex) {
  if (!IsLoaded())
    return nullptr;
  if (groupIndex >= groupCount) {
    YREPORTINDEX("CMapObjGroup*", groupIndex, groupCount);
    return nullptr;
  }
  return &groupInfoList[groupIndex];
}

CAaBox CMapObj::GetGroupBounds(uint32_t groupIndex) {
  const SMOGroupInfo* gi = GetGroupInfo(groupIndex);
  return gi ? CAaBox(gi->bboxMin, gi->bboxMax) : CAaBox();
}

void CMapObj::GetGroupSphere(uint32_t groupIndex, C3Vector* center, float* radius) {
  const SMOGroupInfo* gi = GetGroupInfo(groupIndex);
  if (!gi) {
    *center = C3Vector();
    *radius = 0.0f;
    return;
  }
  *center = (gi->bboxMin + gi->bboxMax) * 0.5f;
  *radius = (gi->bboxMax - *center).Mag();
}

uint32_t CMapObj::GetGroupFlags(uint32_t groupIndex) {
  const SMOGroupInfo* gi = GetGroupInfo(groupIndex);
  return gi ? gi->flags : 0;
}

const char* CMapObj::GetGroupName(uint32_t groupIndex) {
  CMapObjGroup* g = GetGroup(groupIndex, 0);
  return g ? g->name : nullptr;
}

const SMOMaterial* CMapObj::GetMaterial(uint32_t index) const {
  return IsLoaded() && index < materialCount ? &materialList[index] : nullptr;
}

const SMOFog* CMapObj::GetFog(uint32_t index) const {
  YASSERTTEXT(index < fogCount, "index < fogCount");
  // Repeats the asserted test, so a bad index gives null where the assertion does not stop the
  // program.
  return index < fogCount ? &fogList[index] : nullptr;
}

// Returns the first set that holds the doodad, or -1 when there is none.
int32_t CMapObj::GetDoodadSet(uint32_t doodadIndex) const {
  if (!IsLoaded() || doodadIndex >= doodadDefCount)
    return -1;
  for (uint32_t s = 0; s < doodadSetCount; ++s) {
    const SMODoodadSet& set = doodadSetList[s];
    // Subtracting the start avoids an overflow of startIndex + count. A set with start 10 and
    // count 5 takes doodad 14 (4 < 5) but not 15.
    if (set.count && doodadIndex >= set.startIndex && doodadIndex - set.startIndex < set.count)
      return (int32_t)s;
  }
  return -1;
}

// ---- textures ----------------------------------------------------------------------------------
uint32_t CMapObj::AddTexture(HTEXTURE texture) {
  for (uint32_t i = 0; i < textures.Count(); ++i)
    if (!textures[i]) {
      textures[i] = texture;
      return i + 1;
    }
  *textures.New() = texture;
  return textures.Count();
}

HTEXTURE CMapObj::GetTexture(uint32_t slot) const {
  return slot && slot <= textures.Count() ? textures[slot - 1] : nullptr;
}

// Clears the caller's slot even when it held nothing. The entry becomes null instead of being
// removed, since moving the later ones would make their slot numbers wrong.
void CMapObj::ReleaseTexture(uint32_t* slot) {
  uint32_t s = *slot;
  *slot      = 0;
  if (!s || s > textures.Count() || !textures[s - 1])
    return;
  HandleClose(textures[s - 1]);
  textures[s - 1] = nullptr;
}

// ---- simple tests ----------------------------------------------------------------------------
namespace {
// Boxes that only touch count as overlapping: one ending at x = 5 meets one starting at x = 5.
bool BoxesOverlap(const CAaBox& a, const CAaBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}
bool BoxHolds(const CAaBox& a, const C3Vector& p) {
  return p.x >= a.min.x && p.x <= a.max.x && p.y >= a.min.y && p.y <= a.max.y && p.z >= a.min.z && p.z <= a.max.z;
}
}  // namespace

bool CMapObj::TestBox(const CAaBox& box) const { return IsLoaded() && BoxesOverlap(bbox, box); }
bool CMapObj::TestPoint(const C3Vector& p) const { return IsLoaded() && BoxHolds(bbox, p); }
bool CMapObj::TestSegment(const C3Vector& s, const C3Vector& e) const {
  return IsLoaded() && bbox.IntersectSegment(s, e);
}

// The bounds are known earlier, but this and the two tests below answer false until the group's
// data is loaded.
bool CMapObj::TestGroupBox(uint32_t groupIndex, const CAaBox& box) {
  return IsGroupLoaded(groupIndex) && BoxesOverlap(GetGroupBounds(groupIndex), box);
}
bool CMapObj::TestGroupPoint(uint32_t groupIndex, const C3Vector& p) {
  return IsGroupLoaded(groupIndex) && BoxHolds(GetGroupBounds(groupIndex), p);
}
bool CMapObj::TestGroupSegment(uint32_t groupIndex, const C3Vector& s, const C3Vector& e) {
  return IsGroupLoaded(groupIndex) && GetGroupBounds(groupIndex).IntersectSegment(s, e);
}

bool CMapObj::IsInsideConvexVolume(const C3Vector& p) const {
  if (!IsLoaded())
    return false;
  // The normals point outwards. For the normal (1,0,0) and d = -5, x = 4 gives -1 and x = 5 gives
  // 0, both inside, while x = 6 gives 1 and is outside. Without planes each point of a loaded
  // object is inside.
  for (uint32_t i = 0; i < convexPlaneCount; ++i)
    if (C3Vector::Dot(convexPlaneList[i].normal, p) + convexPlaneList[i].d > 0.0f)
      return false;
  return true;
}

// ---- area names --------------------------------------------------------------------------------
namespace {
struct AreaTableState {
  bool checked = false;
  bool sorted  = true;
};
AreaTableState s_areaTable;

// Orders by map object, then name set, then group: (5,2,0) comes after (5,1,9) because the second
// key decides. Comparing instead of subtracting avoids overflow for far apart values.
int CompareKeys(const QMOAreaTableRec& r, int32_t id, int32_t nameSet, int32_t groupId) {
  int32_t a[3] = {r.m_MapObjectID, r.m_NameSetID, r.m_GroupID}, b[3] = {id, nameSet, groupId};
  for (int i = 0; i < 3; ++i)
    if (a[i] != b[i])
      return a[i] < b[i] ? -1 : 1;
  return 0;
}

// Looks at the table once and remembers the result, since the binary search below works only on
// sorted rows.
void CheckAreaTable() {
  if (s_areaTable.checked)
    return;
  s_areaTable.checked = true;
  s_areaTable.sorted  = true;
  uint32_t n = (uint32_t)g_qmoAreaTableDB.GetNumRecords();
  for (uint32_t i = 1; i < n; ++i) {
    const QMOAreaTableRec* p = g_qmoAreaTableDB.GetRecordByIndex((int32_t)i - 1);
    const QMOAreaTableRec* q = g_qmoAreaTableDB.GetRecordByIndex((int32_t)i);
    // Comparing neighbours is enough to prove the whole order. Equal keys pass, because only a
    // step down breaks the search.
    if (p && q && CompareKeys(*p, q->m_MapObjectID, q->m_NameSetID, q->m_GroupID) > 0) {
      s_areaTable.sorted = false;
      SysMessagePrintf(2, 0x2, "QMOAreaTable.dbc is not sorted at row %u: lookups search every row", i);
      return;
    }
  }
}
}  // namespace

// Has to be called when the table's rows change, or lookups go on using the order found for the
// old ones.
void MapObjAreaTableReset() { s_areaTable = AreaTableState{}; }

// Sets the record to null before searching, so it is defined on a miss too. If several rows share
// a key, the full scan returns the first, while the binary search may return another of them.
bool MapObjGetAreaRecord(int32_t mapObjId, int32_t nameSet, int32_t groupId, const QMOAreaTableRec** record) {
  CheckAreaTable();
  *record    = nullptr;
  uint32_t n = (uint32_t)g_qmoAreaTableDB.GetNumRecords();
  if (!s_areaTable.sorted) {
    for (uint32_t i = 0; i < n; ++i) {
      const QMOAreaTableRec* r = g_qmoAreaTableDB.GetRecordByIndex((int32_t)i);
      if (r && !CompareKeys(*r, mapObjId, nameSet, groupId)) {
        *record = r;
        return true;
      }
    }
    return false;
  }
  // The row lies in lo up to but not including hi. With lo 4 and hi 7, mid is 5: a smaller key
  // there moves lo to 6, a larger one moves hi to 5. An empty table skips the loop.
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    uint32_t               mid = lo + (hi - lo) / 2;
    const QMOAreaTableRec* r   = g_qmoAreaTableDB.GetRecordByIndex((int32_t)mid);
    if (!r)
      return false;
    int c = CompareKeys(*r, mapObjId, nameSet, groupId);
    if (!c) {
      *record = r;
      return true;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return false;
}

// A missing record and a missing name both give an empty string, so callers need no null test.
const char* MapObjGetAreaName(int32_t mapObjId, int32_t nameSet, int32_t groupId) {
  const QMOAreaTableRec* r = nullptr;
  if (!MapObjGetAreaRecord(mapObjId, nameSet, groupId, &r) || !r)
    return "";
  const char* name = r->m_AreaName.Get();
  return name ? name : "";
}
