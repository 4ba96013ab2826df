// ModelCache: one copy of every model created by file name, so that a second create of the file
// is answered with a copy instead of another read. Entries nobody else uses go after 30 seconds,
// at most four a flush.
#include "Model/ModelPrivate.h"

#include "Base/Status.h"
#include "Os/Time.h"
#include "Services/Texture.h"
#include "YStr.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t CACHE_IDLE_MS    = 29999;   // released once idle for longer than this
constexpr uint32_t CACHE_FLUSH_MAX  = 4;
constexpr uint32_t CACHE_KEY_LENGTH = 260;

// A file path compared ignoring case; a name spelt as it was cached needs no case folding.
struct CCachePath {
  CCachePath() { m_path[0] = 0; }
  CCachePath& operator=(const char* path) {
    YStrCopy(m_path, path ? path : "", sizeof m_path);
    return *this;
  }
  bool operator==(const char* path) const {
    return path && (!std::strcmp(m_path, path) || !YStrCmpI(m_path, path, YSTR_NOBOUND));
  }
  char m_path[CACHE_KEY_LENGTH];
};

struct CModelHash : TYHashObject<CModelHash, CCachePath> {
  HMODEL            m_model   = nullptr;   // the cache's own copy
  uint32_t          m_flags   = 0;         // create flags
  uint32_t          m_lastUse = 0;         // tick count
  TYLink<CModelHash> m_ageLink;
};

typedef TYList<CModelHash, &CModelHash::m_ageLink> AGELIST;

TYHashObjectChunk<CModelHash, CCachePath>* s_table;
AGELIST                                          s_ageList;   // oldest first

// The name without its extension. Only a '.' after the last separator starts one: a dot in a
// folder name ("A.v2\tree") is part of the key.
struct CCacheKey {
  char     name[CACHE_KEY_LENGTH + 8];   // the name and at least 8 zero bytes
  uint32_t hash;

  // The extension is the part after the last dot when no separator follows that dot. The hash
  // is the cache's own: of the name's bytes in upper case with '/' as '\\', eight at a time.
  explicit CCacheKey(const char* fileName) {
    size_t n = strnlen(fileName, CACHE_KEY_LENGTH - 1);
    memcpy(name, fileName, n);
    for (size_t i = n; i-- > 0;) {
      char c = name[i];
      if (c == '.') {
        n = i;
        break;
      }
      if (c == '\\' || c == '/')
        break;
    }
    memset(name + n, 0, 8);
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (size_t i = 0; i < n; i += 8) {
      uint64_t w;
      memcpy(&w, name + i, sizeof w);
      h = (h ^ FoldWord(w)) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    hash = (uint32_t)(h ^ (h >> 29));
  }

  // Eight bytes at once: 'a'..'z' to upper case, '/' to '\\', every other byte as it is.
  static uint64_t FoldWord(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull, low7 = 0x7F7F7F7F7F7F7F7Full;
    uint64_t seven = w & low7;
    uint64_t lower = ~w & (seven + (0x80 - 'a') * ones) & ~(seven + (0x7F - 'z') * ones) & high;
    uint64_t x     = w ^ ('/' * ones);
    uint64_t slash = ~(((x & low7) + low7) | x | low7);
    return w ^ (lower >> 2) ^ ((slash >> 7) * ('/' ^ '\\'));
  }
};

CModelHash* FindEntry(const CCacheKey& key) { return s_table ? s_table->Find(key.hash, key.name) : nullptr; }

bool UsedElsewhere(HMODEL model) {
  CModel* m = ModelObject(model);
  return model->m_refcount > 1 || (m->m_shared && m->m_shared->m_refcount > 1);
}

void ReleaseEntry(CModelHash* entry) {
  if (entry->m_ageLink.IsLinked())
    s_ageList.Unlink(entry);
  HMODEL model   = entry->m_model;
  entry->m_model = nullptr;
  s_table->Delete(entry);
  if (!model)
    return;
  // A copy of a model still loading is held by the source's queue and holds the source: when
  // nothing else holds it, the queued finishing goes first, or neither would ever be freed.
  CModel* copy = ModelObject(model);
  bool waiting = copy->m_state == CMODEL_COPY_WAIT || copy->m_state == CMODEL_COPY_WAIT_ANIM;
  if (waiting && copy->m_data && model->m_refcount == 2)
    ModelDropFinishCopy(static_cast<HMODEL>(copy->m_data), model);
  HandleClose(model);
}

}  // namespace

HMODEL ModelCacheFind(const char* fileName, const MODELCREATEPARAMS* params) {
  YPARAMCHECK(fileName, "sourcefile");
  CModelHash* entry = FindEntry(CCacheKey(fileName));
  if (!entry)
    return nullptr;
  HMODEL      copy = ModelCopy(entry->m_model, 0);
  CModelData* data = ModelDataOf(ModelObject(copy));
  if (params && data && data->m_anim)
    ModelApplyNameTables(data, params);
  return copy;
}

void ModelCacheAddAt(const char* fileName, HMODEL model, uint32_t createFlags, uint32_t now, CStatus* status) {
  YPARAMCHECK(fileName, "sourcefile");
  YPARAMCHECK(model, "model");
  if (ModelCacheFlush(now, status))
    TextureFlushCache(now, status);
  if (!s_table)
    s_table = new TYHashObjectChunk<CModelHash, CCachePath>;
  CCacheKey   key(fileName);
  CModelHash* entry = s_table->New(key.hash, key.name);
  entry->m_model    = ModelCopy(model, 0);
  entry->m_flags    = createFlags;
  entry->m_lastUse  = now;
  s_ageList.Link(entry, STPL_LINK_BEFORE);
}

void ModelCacheAdd(const char* fileName, HMODEL model, uint32_t createFlags, CStatus* status) {
  ModelCacheAddAt(fileName, model, createFlags, OsGetTickCount(), status);
}

int ModelCacheFlush(uint32_t now, CStatus* status) {
  uint32_t count = 0;
  while (count < CACHE_FLUSH_MAX) {
    CModelHash* oldest = s_ageList.Head();
    if (!oldest || now - oldest->m_lastUse <= CACHE_IDLE_MS)
      break;
    s_ageList.Unlink(oldest);
    if (UsedElsewhere(oldest->m_model)) {
      oldest->m_lastUse = now;
      s_ageList.Link(oldest, STPL_LINK_BEFORE);
      continue;
    }
    ReleaseEntry(oldest);
    ++count;
  }
  if (!count)
    return 0;
  if (status)
    status->Append(0, "%u model(s) flushed from model cache\n", count);
  return 1;
}

void ModelCacheRemove(const char* fileName) {
  YPARAMCHECK(fileName, "sourcefile");
  if (CModelHash* entry = FindEntry(CCacheKey(fileName)))
    ReleaseEntry(entry);
}

void ModelCacheClear() {
  while (CModelHash* entry = s_ageList.Head())
    ReleaseEntry(entry);
}

uint32_t ModelCacheCount() {
  uint32_t n = 0;
  for (CModelHash* e = s_ageList.Head(); e; e = s_ageList.Next(e))
    ++n;
  return n;
}
