// The sound file cache. Objects are found by name (hash, then the stored name); blocks by
// {key offset, name hash, name}, the key offset being the block's file offset for a small file
// and 0 for the single window block of a large one. Blocks are reused in the order in which
// they were filled; a hit does not move a block.
//
// A block's 4096 bytes live in one pool beside the table rather than inside the block record:
// a lookup then walks compact records that stay in the processor's caches, and blocks filled
// one after another (a file read through) lie one after another in memory.
#include "Os/OsISoundCache.h"
#include "Os/Linux/OsISoundCacheInt.h"

#include "YErr.h"
#include "YFile2.h"
#include "YLock.h"
#include "YMem.h"
#include "YStr.h"
#include "stpl.h"

#include <cstring>

namespace {

constexpr uint32_t NAME_CHARS     = 260;
constexpr uint32_t BLOCK_MASK     = OSSOUNDCACHE_BLOCK_BYTES - 1;
constexpr uint32_t NO_WINDOW      = 0xFFFFFFFF;   // never a 4096-aligned offset
constexpr uint32_t INSTANCE_BITS  = 8;
constexpr uint32_t INSTANCE_MASK  = 0xFF;

// ---- names -------------------------------------------------------------------------------------
// The equivalence of YStrHashI: case and slash direction do not count. Both names are taken
// as the object stores them, cut to NAME_CHARS - 1 characters.
inline uint32_t NameByte(uint8_t c) {
  if (c >= 'a' && c <= 'z')
    return c - 32u;
  return c == '/' ? '\\' : c;
}

bool SameName(const char* a, const char* b) {
  if (!strncmp(a, b, NAME_CHARS - 1))   // the usual case: both copies of one name
    return true;
  for (uint32_t i = 0; i < NAME_CHARS - 1; ++i) {
    uint32_t ca = NameByte((uint8_t)a[i]), cb = NameByte((uint8_t)b[i]);
    if (ca != cb)
      return false;
    if (!ca)
      return true;
  }
  return true;
}

// ---- data model ----------------------------------------------------------------------------------
struct SoundFileInstance {
  uint8_t                   inUse     = 0;
  uint32_t                  position  = 0;
};

struct SoundFileObject {
  char                      name[NAME_CHARS] = {};
  uint32_t                  nameHash     = 0;
  uint64_t                  serial       = 0;   // of the name's assignment; see SOUNDBLOCKKEY
  FILE2REC*                 file         = nullptr;
  uint32_t                  index        = 0;
  uint32_t                  size         = 0;
  uint32_t                  openCount    = 0;
  uint32_t                  windowOffset = NO_WINDOW;
  SoundFileInstance         instances[MAX_FILE_INSTANCES];
  TYLink<SoundFileObject>   link;         // the free-object list
};

// Name-table key: the object's stored name, compared with the name being opened.
struct SOUNDNAMEKEY {
  const char*               m_name = nullptr;
  bool                      operator==(const char* name) const { return m_name && SameName(m_name, name); }
};

struct SoundFileObjectCacheNode : TYHashObject<SoundFileObjectCacheNode, SOUNDNAMEKEY> {
  SoundFileObject*          m_object = nullptr;
};

// What a block is looked up and filed under.
struct SOUNDBLOCKPROBE {
  uint64_t                  m_key;        // key offset (low word), name hash (high word)
  uint64_t                  m_serial;     // the object's assignment serial
  const char*               m_name;
};

// The name is compared only when the block was filed under another assignment of an object:
// serials are never reused, so an equal serial means the same name. The name's NAME_CHARS
// live in the pool beside the block's data (m_name is set once the block has its storage).
struct SOUNDBLOCKKEY {
  uint64_t                  m_key    = 0;
  uint64_t                  m_serial = 0;
  char*                     m_name   = nullptr;

  bool                      operator==(const SOUNDBLOCKPROBE& p) const {
    return m_key == p.m_key && ((m_serial && m_serial == p.m_serial) || SameName(m_name, p.m_name));
  }
  SOUNDBLOCKKEY&            operator=(const SOUNDBLOCKPROBE& p) {
    m_key    = p.m_key;
    m_serial = p.m_serial;
    if (m_name)
      YStrCopy(m_name, p.m_name, NAME_CHARS);
    return *this;
  }
};

struct SoundFileDataCacheBlock : TYHashObject<SoundFileDataCacheBlock, SOUNDBLOCKKEY> {
  TYLink<SoundFileDataCacheBlock> m_reuseLink;
  uint8_t*                  m_data = nullptr;   // OSSOUNDCACHE_BLOCK_BYTES in CacheState::data
};

// A chunk table whose slot count can be set up front.
template <class T, class KEY>
class TSoundTable : public TYHashObjectChunk<T, KEY> {
public:
  uint32_t                  SlotCount() const { return (uint32_t)(this->m_slotMask + 1); }
  void                      EnsureSlots(uint32_t count) {
    uint32_t slots = 1;
    while (slots < count)
      slots *= 2;
    if (SlotCount() < slots)
      this->SetSlotCount(slots);
  }
};

struct CacheState {
  TYFixedArray<SoundFileObject>                                   objects;
  TYList<SoundFileObject, &SoundFileObject::link>                 freeObjects;   // oldest closed first
  TSoundTable<SoundFileObjectCacheNode, SOUNDNAMEKEY>             names;
  TSoundTable<SoundFileDataCacheBlock, SOUNDBLOCKKEY>             blocks;
  TYList<SoundFileDataCacheBlock, &SoundFileDataCacheBlock::m_reuseLink> reuse;  // oldest filled first
  uint8_t*                                                        data = nullptr;  // every block's bytes, then names
  uint64_t                                                        serials = 0;     // assignments so far
  int                                                             initialised = 0;
};

CacheState& State() {
  static CacheState s_state;
  return s_state;
}

YLazyCritSect s_lock;

// ---- facade ------------------------------------------------------------------------------------
int FacadeOpen(const char* name, FILE2REC** file) { return YFileOpenFile(name, file) != 0 && *file; }
uint32_t FacadeSize(FILE2REC* file) { return YFileGetFileSize(file, nullptr); }
int FacadeSeek(FILE2REC* file, uint32_t offset) {
  return YFileSetFilePointer(file, (int32_t)offset, nullptr, YFILE_BEGIN) == offset;
}
int FacadeRead(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead) {
  return YFileReadFile(file, buffer, count, bytesRead, nullptr);
}
int FacadeClose(FILE2REC* file) { return YFileCloseFile(file); }

const OsISoundCacheFileIo  s_facadeIo = { FacadeOpen, FacadeSize, FacadeSeek, FacadeRead, FacadeClose };
const OsISoundCacheFileIo* s_io       = &s_facadeIo;

// ---- objects -----------------------------------------------------------------------------------
bool IsLarge(const SoundFileObject* object) { return object->size > OSSOUNDCACHE_LARGE_FILE; }

uint32_t MakeHandle(const SoundFileObject* object, uint32_t slot) {
  return (object->index << INSTANCE_BITS) + slot + 1;
}

// The object and instance a handle names; null (after the assertion) when it names none.
SoundFileObject* CheckHandle(uint32_t handle, SoundFileInstance** instance) {
  uint32_t baseHandle = handle;
  YASSERT(baseHandle < MAX_FILES);
  if (baseHandle >= MAX_FILES)
    return nullptr;
  uint32_t instanceNumber = (handle & INSTANCE_MASK) - 1;   // handles count instances from 1
  YASSERT(instanceNumber < MAX_FILE_INSTANCES);
  if (instanceNumber >= MAX_FILE_INSTANCES)
    return nullptr;
  // Past the array (before initialisation) this is the array's index report and a zeroed
  // dummy object, which has no instance in use.
  SoundFileObject* object = &State().objects[handle >> INSTANCE_BITS];
  YASSERT(object->instances[instanceNumber].inUse);
  if (!object->instances[instanceNumber].inUse)
    return nullptr;
  *instance = &object->instances[instanceNumber];
  return object;
}

uint32_t OpenInstance(SoundFileObject* object) {
  if (object->openCount >= MAX_FILE_INSTANCES)
    return 0;
  if (!object->openCount) {
    // A large file's handle is closed with its last instance; a small one's reopens lazily.
    if (IsLarge(object) && !object->file && !s_io->open(object->name, &object->file)) {
      object->file = nullptr;
      return 0;
    }
    State().freeObjects.Unlink(object);
  }
  uint32_t slot = 0;
  while (slot < MAX_FILE_INSTANCES && object->instances[slot].inUse)
    ++slot;
  YASSERT(slot < MAX_FILE_INSTANCES);
  if (slot >= MAX_FILE_INSTANCES)
    return 0;
  object->instances[slot].inUse    = 1;
  object->instances[slot].position = 0;
  ++object->openCount;
  return MakeHandle(object, slot);
}

void Assign(SoundFileObject* object, const char* name, uint32_t nameHash, FILE2REC* file) {
  CacheState& s = State();
  if (object->name[0])
    s.names.Delete(s.names.Find(object->nameHash, object->name));
  YStrCopy(object->name, name, sizeof object->name);
  object->nameHash     = nameHash;
  object->serial       = ++s.serials;
  object->file         = file;
  object->size         = s_io->size(file);
  object->windowOffset = NO_WINDOW;   // the window block, if found again, may hold any offset
  for (SoundFileInstance& instance : object->instances)
    instance = SoundFileInstance();
  object->instances[0].inUse = 1;
  object->openCount          = 1;
  SoundFileObjectCacheNode* node = s.names.New(nameHash, SOUNDNAMEKEY{object->name});
  node->m_object = object;
}

// ---- blocks ------------------------------------------------------------------------------------
// Blocks of one file fall into neighbouring slots; the offset alone would put them all in one.
uint32_t BlockHash(uint32_t keyOffset, uint32_t nameHash) {
  return nameHash + keyOffset / OSSOUNDCACHE_BLOCK_BYTES;
}

// The block filled longest ago, filed under the new key and moved to the end of the reuse list.
SoundFileDataCacheBlock* TakeBlock(uint32_t hash, const SOUNDBLOCKPROBE& probe) {
  CacheState&              s     = State();
  SoundFileDataCacheBlock* block = s.reuse.Head();
  if (!block)
    return nullptr;
  s.reuse.Unlink(block);
  s.blocks.Delete(block);                          // to the head of the table's free list
  SoundFileDataCacheBlock* taken = s.blocks.New(hash, probe);
  YASSERT(taken == block);
  s.reuse.Link(taken, STPL_LINK_BEFORE, nullptr);
  return taken;
}

// A block whose data cannot be trusted: out of the table, first in line for reuse.
void DropBlock(SoundFileDataCacheBlock* block) {
  CacheState& s = State();
  s.blocks.Delete(block);
  s.reuse.Link(block, STPL_LINK_AFTER, nullptr);
}

bool FillBlock(SoundFileObject* object, SoundFileDataCacheBlock* block, uint32_t aligned) {
  if (!object->file && !s_io->open(object->name, &object->file)) {
    object->file = nullptr;
    return false;
  }
  uint32_t want = object->size - aligned < OSSOUNDCACHE_BLOCK_BYTES ? object->size - aligned : OSSOUNDCACHE_BLOCK_BYTES;
  uint32_t got  = 0;
  if (!s_io->seek(object->file, aligned))
    return false;
  if (!s_io->read(object->file, block->m_data, OSSOUNDCACHE_BLOCK_BYTES, &got) || got < want)
    return false;
  object->windowOffset = aligned;
  return true;
}

// The block holding the 4096 bytes at aligned, read in when needed; null when it cannot be.
SoundFileDataCacheBlock* BlockFor(SoundFileObject* object, uint32_t aligned) {
  uint32_t        keyOffset = IsLarge(object) ? 0 : aligned;
  SOUNDBLOCKPROBE probe     = { (uint64_t)keyOffset | ((uint64_t)object->nameHash << 32), object->serial, object->name };
  uint32_t        hash      = BlockHash(keyOffset, object->nameHash);

  SoundFileDataCacheBlock* block = State().blocks.Find(hash, probe);
  if (block && (!IsLarge(object) || object->windowOffset == aligned))
    return block;
  if (!block && !(block = TakeBlock(hash, probe)))
    return nullptr;
  if (FillBlock(object, block, aligned))
    return block;
  object->windowOffset = NO_WINDOW;
  DropBlock(block);
  return nullptr;
}

// ---- module ------------------------------------------------------------------------------------
void ShutdownLocked() {
  CacheState& s = State();
  s.freeObjects.UnlinkAll();
  s.names.Clear();
  for (uint32_t i = 0; i < s.objects.Count(); ++i) {
    SoundFileObject& object = s.objects.Data()[i];
    if (object.file)
      s_io->close(object.file);
    object.file = nullptr;
  }
  s.objects.Clear();
  // The pool goes: no block may keep pointers into it in the table's free list.
  for (SoundFileDataCacheBlock* block = s.reuse.Head(); block; block = s.reuse.Next(block)) {
    block->m_data       = nullptr;
    block->m_key.m_name = nullptr;
  }
  s.reuse.UnlinkAll();
  s.blocks.Clear();
  if (s.data)
    YMEMFREE(s.data);
  s.data        = nullptr;
  s.initialised = 0;
}

}  // namespace

// ---- module ------------------------------------------------------------------------------------
void OsISoundCacheInitialize(int32_t megabytes) {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  CacheState& s = State();
  if (s.initialised)
    ShutdownLocked();

  if (megabytes < OSSOUNDCACHE_MIN_MB)
    megabytes = OSSOUNDCACHE_MIN_MB;
  if (megabytes > OSSOUNDCACHE_MAX_MB)
    megabytes = OSSOUNDCACHE_MAX_MB;
  uint32_t blocks = (uint32_t)megabytes * OSSOUNDCACHE_BLOCKS_PER_MB;
  s.data = static_cast<uint8_t*>(YMEMALLOC((size_t)blocks * (OSSOUNDCACHE_BLOCK_BYTES + NAME_CHARS)));
  char* names = reinterpret_cast<char*>(s.data + (size_t)blocks * OSSOUNDCACHE_BLOCK_BYTES);
  s.blocks.EnsureSlots(blocks);
  for (uint32_t i = 0; i < blocks; ++i) {
    SoundFileDataCacheBlock* block = s.blocks.New(i, SOUNDBLOCKPROBE{i, 0, ""});
    block->m_data       = s.data + (size_t)i * OSSOUNDCACHE_BLOCK_BYTES;
    block->m_key.m_name = names + (size_t)i * NAME_CHARS;
    block->m_key.m_name[0] = 0;
    s.reuse.Link(block, STPL_LINK_BEFORE, nullptr);
  }
  s.blocks.Clear();

  if (s.objects.Count() != OSSOUNDCACHE_MAX_OBJECTS)
    s.objects.SetCount(OSSOUNDCACHE_MAX_OBJECTS);
  for (uint32_t i = 0; i < OSSOUNDCACHE_MAX_OBJECTS; ++i) {
    SoundFileObject& object = s.objects.Data()[i];
    object.name[0] = 0;
    object.index   = i;
    s.freeObjects.Link(&object, STPL_LINK_BEFORE, nullptr);
  }

  s.names.EnsureSlots(OSSOUNDCACHE_MAX_OBJECTS);
  for (uint32_t i = 0; i < OSSOUNDCACHE_MAX_OBJECTS; ++i)
    s.names.New(i, SOUNDNAMEKEY{});
  s.names.Clear();
  s.initialised = 1;
}

void OsISoundCacheShutdown() {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  ShutdownLocked();
}

// ---- callbacks ---------------------------------------------------------------------------------
uint32_t OsISoundCacheOpen(const char* name) {
  if (!name || !name[0])
    return 0;
  uint32_t nameHash = YStrHashI(name);
  TYLockGuard<YLazyCritSect> guard(s_lock);
  CacheState& s = State();

  if (SoundFileObjectCacheNode* node = s.names.Find(nameHash, name))
    return OpenInstance(node->m_object);

  FILE2REC* file = nullptr;
  if (!s_io->open(name, &file))
    return 0;
  SoundFileObject* object = s.freeObjects.Head();
  if (!object) {
    s_io->close(file);
    return 0;
  }
  s.freeObjects.Unlink(object);
  Assign(object, name, nameHash, file);
  return MakeHandle(object, 0);
}

void OsISoundCacheClose(uint32_t handle) {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  SoundFileInstance* instance = nullptr;
  SoundFileObject*   object   = CheckHandle(handle, &instance);
  if (!object)
    return;
  instance->inUse = 0;
  if (--object->openCount)
    return;
  if (object->file)
    s_io->close(object->file);
  object->file = nullptr;
  State().freeObjects.Link(object, STPL_LINK_BEFORE, nullptr);
}

int32_t OsISoundCacheRead(void* buffer, int32_t count, uint32_t handle) {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  SoundFileInstance* instance = nullptr;
  SoundFileObject*   object   = CheckHandle(handle, &instance);
  if (!object || count <= 0 || instance->position >= object->size)
    return 0;
  YPARAMCHECK(buffer, "buffer");

  uint32_t remaining = object->size - instance->position;
  if ((uint32_t)count < remaining)
    remaining = (uint32_t)count;
  uint8_t* out    = static_cast<uint8_t*>(buffer);
  uint32_t copied = 0;
  while (remaining) {
    uint32_t                 at    = instance->position & BLOCK_MASK;
    SoundFileDataCacheBlock* block = BlockFor(object, instance->position - at);
    if (!block)
      break;
    uint32_t n = OSSOUNDCACHE_BLOCK_BYTES - at < remaining ? OSSOUNDCACHE_BLOCK_BYTES - at : remaining;
    memcpy(out + copied, block->m_data + at, n);
    instance->position += n;
    copied             += n;
    remaining          -= n;
  }
  return (int32_t)copied;
}

int32_t OsISoundCacheSeek(uint32_t handle, int32_t offset, int32_t mode) {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  SoundFileInstance* instance = nullptr;
  SoundFileObject*   object   = CheckHandle(handle, &instance);
  if (!object)
    return -1;
  switch (mode) {
    case OSSOUNDCACHE_SEEK_SET: instance->position = (uint32_t)offset; break;
    case OSSOUNDCACHE_SEEK_CUR: instance->position += (uint32_t)offset; break;
    case OSSOUNDCACHE_SEEK_END: instance->position = object->size + (uint32_t)offset; break;
    default:                    return -1;
  }
  return (int32_t)instance->position;
}

int32_t OsISoundCacheTell(uint32_t handle) {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  SoundFileInstance* instance = nullptr;
  SoundFileObject*   object   = CheckHandle(handle, &instance);
  return object ? (int32_t)instance->position : -1;
}

// ---- internals -----------------------------------------------------------------------------------
void OsISoundCacheSetFileIo(const OsISoundCacheFileIo* io) {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  s_io = io ? io : &s_facadeIo;
}

uint32_t OsISoundCacheBlockCount() {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  uint32_t count = 0;
  CacheState& s = State();
  for (SoundFileDataCacheBlock* block = s.reuse.Head(); block; block = s.reuse.Next(block))
    ++count;
  return count;
}
