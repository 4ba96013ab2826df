// YFile2Resolve: the facade's paths and flags, the loose-file table and name resolution.
#include "YFile2Int.h"

#include "YDir.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"
#include "YZip.h"
#include "stpl.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// The node is allocated with a copy of its key behind it, so that a lookup compares the key
// without a further load from elsewhere.
struct FILEMAP : TYHashObject<FILEMAP, HASHKEY_STRI> {
  char*       m_path   = nullptr;    // full path, internal form, extension kept
  int32_t     m_kind   = FILE2_DISK;
  uint32_t    m_keyLen = 0;
  ~FILEMAP() {
    if (m_path)
      YMEMFREE(m_path);
  }
  char*       InlineKey()       { return reinterpret_cast<char*>(this + 1); }
  const char* InlineKey() const { return reinterpret_cast<const char*>(this + 1); }
};

// Built once and then only read: after the scan it gets two slots per entry, so that a lookup
// rarely walks past one node.
class FILEMAPTABLE : public TYHashTable<FILEMAP, HASHKEY_STRI> {
public:
  void Spread(uint32_t entries) {
    uint32_t slots = STPL_HASH_FIRSTSLOTS;
    while (slots < 2 * entries && slots < (uint32_t)STPL_HASH_MAXSLOTS)
      slots *= 2;
    if (m_slotMask != -1 && slots > (uint32_t)m_slotMask + 1)
      SetSlotCount(slots);
  }
  // Find with the key's length compared first; names mostly come in the case they were
  // scanned in, so an exact comparison is tried before the one that ignores case.
  FILEMAP* FindKey(uint32_t hash, const char* key, uint32_t len) const {
    if (m_slotMask == -1)
      return nullptr;
    const TYExplicitList<FILEMAP>& slot = m_slots.Data()[hash & (uint32_t)m_slotMask];
    for (FILEMAP* e = slot.Head(); e; e = slot.Next(e)) {
      if (e->m_hash != hash || e->m_keyLen != len)
        continue;
      const char* stored = e->InlineKey();
      if (!memcmp(stored, key, len) || !YStrCmpI(stored, key, len))
        return e;
    }
    return nullptr;
  }
};

struct RESOLVESTATE {
  char          basePath[YFILE2_MAXPATH] = "";   // ends in "\" when not empty
  char          dataPath[YFILE2_MAXPATH] = "";   // relative to the base, ends in "\"
  uint32_t      openFlags = 0;
  int           diskCheck = 1;
  YLazyCritSect tableLock;                        // the table is built lazily by any thread
  FILEMAPTABLE  table;
  uint32_t      entries = 0;
  uint64_t      rootBloom[16] = {};               // LeafBloomBit of every key without "\\"
  int           scanned = 0;
};

RESOLVESTATE& State() {
  static RESOLVESTATE s_state;
  return s_state;
}

enum { STAT_NONE, STAT_REGULAR, STAT_OTHER };

int StatPath(const char* path) {
  char disk[YFILE2_MAXPATH];
  YFile2ToDiskPath(path, disk, sizeof(disk));
  struct stat st;
  if (stat(disk, &st) != 0)
    return STAT_NONE;
  return S_ISREG(st.st_mode) ? STAT_REGULAR : STAT_OTHER;
}

// Joins up to three parts; 0 when the result would not fit.
int Join(char* out, const char* a, const char* b, const char* c = "", const char* d = "") {
  size_t len = YStrLen(a) + YStrLen(b) + YStrLen(c) + YStrLen(d);
  if (len >= YFILE2_MAXPATH)
    return 0;
  YStrCopy(out, a, YFILE2_MAXPATH);
  YStrAppend(out, b, YFILE2_MAXPATH);
  YStrAppend(out, c, YFILE2_MAXPATH);
  YStrAppend(out, d, YFILE2_MAXPATH);
  return 1;
}

const char* LastComponent(const char* name) {
  const char* slash = YStrRChr(name, '\\');
  return slash ? slash + 1 : name;
}

const char* LastComponent(const char* name, size_t len) {
  const char* slash = static_cast<const char*>(memrchr(name, '\\', len));
  return slash ? slash + 1 : name;
}

int SetDirectory(char* dest, const char* path) {
  size_t len = YStrLen(path);
  if (len + 2 > YFILE2_MAXPATH) {
    YErrSetLastError(YFILE_ERR_BAD_PATHNAME);
    return 0;
  }
  YStrCopy(dest, path, YFILE2_MAXPATH);
  for (char* p = dest; *p; ++p)
    if (*p == '/')
      *p = '\\';
  if (len && dest[len - 1] != '\\')
    YStrAppend(dest, "\\", YFILE2_MAXPATH);
  return 1;
}

// ---- the loose-file table --------------------------------------------------------------------
// The table's hash: eight bytes a step with bit 0x20 set in each, so that names equal ignoring
// case hash alike (other pairs that fold together only share a slot; keys compare exactly).
uint32_t HashName(const char* name, size_t len) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ len;
  size_t   i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t word;
    memcpy(&word, name + i, 8);
    h  = (h ^ (word | 0x2020202020202020ull)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  if (i < len && len >= 8) {
    // The last 8 bytes, overlapping the words before; only the new ones enter the hash.
    uint64_t word;
    memcpy(&word, name + len - 8, 8);
    word >>= 8 * (8 - (len - i));
    h  = (h ^ (word | 0x2020202020202020ull >> 8 * (8 - (len - i)))) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  } else {
    for (; i < len; ++i)
      h = (h ^ ((uint8_t)name[i] | 0x20u)) * 0x100000001B3ull;
  }
  h ^= h >> 32;
  return (uint32_t)h;
}

// Root files are few: a bit per (length, first and last byte) tells whether a last component
// may be one of them before it is hashed and looked up.
uint32_t LeafBloomBit(const char* leaf, size_t len) {
  if (!len)
    return 0;
  return (uint32_t)(len * 31 + ((uint8_t)leaf[0] | 0x20u) * 7 + ((uint8_t)leaf[len - 1] | 0x20u)) & 1023;
}

FILEMAP* FindLoose(const RESOLVESTATE& s, const char* key, size_t len) {
  return s.table.FindKey(HashName(key, len), key, (uint32_t)len);
}

void AddLoose(const char* key, const char* path, int32_t kind) {
  RESOLVESTATE& s   = State();
  size_t        len = YStrLen(key);
  if (FindLoose(s, key, len))
    return;
  if (!YStrChr(key, '\\')) {
    uint32_t bit = LeafBloomBit(key, len);
    s.rootBloom[bit >> 6] |= 1ull << (bit & 63);
  }
  FILEMAP* entry = s.table.New(HashName(key, len), key, (uint32_t)len + 1);
  memcpy(entry->InlineKey(), key, len + 1);
  ++s.entries;
  entry->m_path   = YStrDup(path, __FILE__, __LINE__);
  entry->m_kind   = kind;
  entry->m_keyLen = (uint32_t)len;
}

// The relative path names the data directory or one of its parents: that tree is its own root.
int IsDataTree(const char* rel) {
  const char* data = State().dataPath;
  size_t      len  = YStrLen(rel);
  return *data && !YStrCmp(data, rel, len) && data[len] == '\\';
}

void AddFile(const char* rel, const char* name, const char* full) {
  char        key[YFILE2_MAXPATH];
  const char* dot  = YStrRChr(name, '.');
  int32_t     kind = FILE2_DISK;
  YStrCopy(key, rel, sizeof(key));
  if (dot && (!YStrCmpI(dot, ".oq", YSTR_NOBOUND) || !YStrCmpI(dot, ".DPK", YSTR_NOBOUND))) {
    kind = (dot[1] == 'o' || dot[1] == 'O') ? FILE2_COMPRESSED : FILE2_ARCHIVE;
    key[YStrLen(rel) - YStrLen(dot)] = 0;
  }
  AddLoose(key, full, kind);
}

// The real paths of the scanned roots: a link may lead only to a file below one of them.
struct SCANROOTS {
  char base[PATH_MAX] = "";
  char data[PATH_MAX] = "";
};

int IsBelow(const char* real, const char* root) {
  size_t len = strlen(root);
  if (!len)
    return 0;
  return !strncmp(real, root, len) && (real[len] == '/' || root[len - 1] == '/');
}

// Directory links are not followed, so the scan stays inside the tree and ends; a file link is
// taken only when its target lies inside the game's tree.
int EntryKind(const char* full, const SCANROOTS& roots) {
  char disk[YFILE2_MAXPATH];
  YFile2ToDiskPath(full, disk, sizeof(disk));
  struct stat st;
  if (lstat(disk, &st) != 0)
    return STAT_NONE;
  if (S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (stat(disk, &st) != 0 || S_ISDIR(st.st_mode) || !realpath(disk, real))
      return STAT_NONE;
    if (!IsBelow(real, roots.base) && !IsBelow(real, roots.data))
      return STAT_NONE;
  }
  if (S_ISDIR(st.st_mode))
    return STAT_OTHER;
  return S_ISREG(st.st_mode) ? STAT_REGULAR : STAT_NONE;
}

void RealRoot(const char* root, char* out) {
  char disk[YFILE2_MAXPATH];
  YFile2ToDiskPath(root, disk, sizeof(disk));
  if (!realpath(disk, out))
    out[0] = 0;
}

void ScanDir(const char* root, const char* sub, int baseRoot, const SCANROOTS& roots) {
  char dir[YFILE2_MAXPATH];
  if (!(*sub ? Join(dir, root, "\\", sub) : Join(dir, root, "")))
    return;
  YDIRREC* enumeration = YDirOpen(dir);
  if (!enumeration)
    return;
  while (const char* name = YDirNext(enumeration)) {
    if (!YStrCmp(name, ".", YSTR_NOBOUND) || !YStrCmp(name, "..", YSTR_NOBOUND) || YStrChr(name, '\\'))
      continue;
    char rel[YFILE2_MAXPATH];
    char full[YFILE2_MAXPATH];
    if (!(*sub ? Join(rel, sub, "\\", name) : Join(rel, name, "")) || !Join(full, root, "\\", rel))
      continue;
    int kind = EntryKind(full, roots);
    if (kind == STAT_OTHER && !(baseRoot && IsDataTree(rel)))
      ScanDir(root, rel, baseRoot, roots);
    else if (kind == STAT_REGULAR)
      AddFile(rel, name, full);
  }
  YDirClose(enumeration);
}

void BuildLooseTable() {
  RESOLVESTATE& s = State();
  char root[YFILE2_MAXPATH];
  YStrCopy(root, s.basePath, sizeof(root));
  size_t len = YStrLen(root);
  if (len > 1 && root[len - 1] == '\\')
    root[len - 1] = 0;
  YDIRREC* probe = *root ? YDirOpen(root) : nullptr;
  if (!probe)
    YStrCopy(root, ".", sizeof(root));
  YDirClose(probe);
  YDIRREC* basedir = YDirOpen(root);
  YASSERT(basedir);
  YDirClose(basedir);
  SCANROOTS roots;
  RealRoot(root, roots.base);
  ScanDir(root, "", 1, roots);
  char dataRoot[YFILE2_MAXPATH];
  if (*s.dataPath && Join(dataRoot, root, "\\", s.dataPath)) {
    RealRoot(dataRoot, roots.data);
    ScanDir(dataRoot, "", 0, roots);
  }
  s.table.Spread(s.entries);
  s.scanned = 1;
}

// ---- resolution ------------------------------------------------------------------------------
uint32_t ArchiveSearchFlags(uint32_t flags) {
  return State().diskCheck ? (flags & 3) : 0;
}

int InArchiveSet(const char* name, uint32_t flags) {
  return YFile2Archive().hasArchiveFile(nullptr, name, ArchiveSearchFlags(flags)) != 0;
}

// path may be null when only the answer is wanted.
int Resolved(char* path, int32_t* kind, const char* found, int32_t foundKind) {
  if (path)
    YStrCopy(path, found, YFILE2_MAXPATH);
  *kind = foundKind;
  return 1;
}

int CandidateRegular(char* path, int32_t* kind, int32_t foundKind, const char* a, const char* b,
                     const char* c = "", const char* d = "") {
  char candidate[YFILE2_MAXPATH];
  return Join(candidate, a, b, c, d) && StatPath(candidate) == STAT_REGULAR &&
         Resolved(path, kind, candidate, foundKind);
}

// A candidate that must be a regular file if it exists at all: 1 resolved, -1 refused, 0 absent.
int CandidateStrict(char* path, int32_t* kind, int32_t foundKind, const char* a, const char* b,
                    const char* c, const char* d = "") {
  char candidate[YFILE2_MAXPATH];
  if (!Join(candidate, a, b, c, d))
    return 0;
  int st = StatPath(candidate);
  if (st == STAT_NONE)
    return 0;
  if (st != STAT_REGULAR)
    return -1;
  return Resolved(path, kind, candidate, foundKind);
}

// An absolute name (a single leading "\") is tried as it stands before the base is put in front.
int ResolveOnDisk(const char* name, uint32_t flags, char* path, int32_t* kind) {
  RESOLVESTATE& s    = State();
  const char*   base = s.basePath;
  const char*   data = s.dataPath;
  const char*   leaf = LastComponent(name);
  int absolute = name[0] == '\\' && name[1] != '\\';
  if (absolute ? CandidateRegular(path, kind, FILE2_DISK, name, "")
               : CandidateRegular(path, kind, FILE2_DISK, base, name))
    return 1;
  if (leaf != name && CandidateRegular(path, kind, FILE2_DISK, base, leaf))
    return 1;
  int r = CandidateStrict(path, kind, FILE2_DISK, base, data, name);
  if (!r)
    r = CandidateStrict(path, kind, FILE2_COMPRESSED, base, data, name, ".oq");
  if (r)
    return r > 0;
  if (*base && (CandidateRegular(path, kind, FILE2_DISK, data, name) ||
                CandidateRegular(path, kind, FILE2_COMPRESSED, data, name, ".oq")))
    return 1;
  r = CandidateStrict(path, kind, FILE2_ARCHIVE, base, data, name, ".DPK");
  if (r)
    return r > 0;
  if (YZipFileExists(name))
    return Resolved(path, kind, name, FILE2_ZIP);
  if (InArchiveSet(name, flags))
    return Resolved(path, kind, name, FILE2_ARCHIVESET);
  return 0;
}

int LookupLoose(const char* name, size_t len, char* path, int32_t* kind) {
  RESOLVESTATE& s = State();
  TYLockGuard<YLazyCritSect> guard(s.tableLock);
  if (!s.scanned)
    BuildLooseTable();
  const char* leaf    = LastComponent(name, len);
  size_t      leafLen = len - (size_t)(leaf - name);
  uint32_t    bit     = LeafBloomBit(leaf, leafLen);
  FILEMAP*    hit     = nullptr;
  if (s.rootBloom[bit >> 6] & (1ull << (bit & 63)))
    hit = FindLoose(s, leaf, leafLen);
  if (!hit && leaf != name)
    hit = FindLoose(s, name, len);
  return hit && Resolved(path, kind, hit->m_path, hit->m_kind);
}

}  // namespace

// ---- shared ----------------------------------------------------------------------------------
void YFile2ToDiskPath(const char* name, char* out, size_t size) {
  YStrCopy(out, name, size);
  for (char* p = out; *p; ++p)
    if (*p == '\\')
      *p = '/';
}

// Bytes of the name equal to c, as the top bit of each byte of the word (bytes beyond the name
// are zero and never match).
inline uint64_t BytesEqual(uint64_t word, char c) {
  uint64_t v = word ^ (0x0101010101010101ull * (uint8_t)c);
  return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}

// A whole ".." component: at the start or after a "\", and followed by the end or a "\".
int HasDotDotComponent(const char* name) {
  for (const char* p = name; (p = strstr(p, "..")) != nullptr; ++p)
    if ((p == name || p[-1] == '\\') && (p[2] == '\\' || !p[2]))
      return 1;
  return 0;
}

// The name is copied 8 bytes a step, and the same pass tells whether it holds a "/" to turn
// into "\" or two dots in a row that may form a ".." component, which most names do not.
size_t YFile2PrepareName(const char* name, uint32_t flags, char* out) {
  size_t len = strnlen(name, YFILE2_MAXPATH);
  if (!len || len >= YFILE2_MAXPATH) {
    YErrSetLastError(len ? YFILE_ERR_BAD_PATHNAME : YERR_FILE_NOT_FOUND);
    return 0;
  }
  uint64_t slashes = 0, dotPairs = 0, previous = 0;
  size_t   i       = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t word;
    memcpy(&word, name + i, 8);
    memcpy(out + i, &word, 8);
    slashes |= BytesEqual(word, '/');
    uint64_t dots = BytesEqual(word, '.');
    dotPairs |= dots & (dots << 8 | previous >> 56);
    previous = dots;
  }
  if (i < len && len >= 8) {
    // The last 8 bytes, overlapping the words before; only the new ones are looked at.
    uint64_t word;
    memcpy(&word, name + len - 8, 8);
    memcpy(out + len - 8, &word, 8);
    word >>= 8 * (8 - (len - i));
    slashes |= BytesEqual(word, '/');
    uint64_t dots = BytesEqual(word, '.');
    dotPairs |= dots & (dots << 8 | previous >> 56);
  } else {
    for (; i < len; ++i) {
      out[i]    = name[i];
      slashes  |= out[i] == '/';
      dotPairs |= out[i] == '.' && i && out[i - 1] == '.';
    }
  }
  out[len] = 0;
  if (slashes)
    for (char* p = out; (p = static_cast<char*>(memchr(p, '/', (size_t)(out + len - p)))) != nullptr; ++p)
      *p = '\\';
  if (flags & YFILE_OPEN_ANYPATH)
    return len;
  if (out[0] == '\\' || out[1] == ':' || (dotPairs && HasDotDotComponent(out))) {
    YErrSetLastError(YFILE_ERR_BAD_PATHNAME);
    return 0;
  }
  return len;
}

int YFile2ResolveName(const char* name, size_t len, uint32_t flags, char* path, int32_t* kind) {
  int diskName = name[0] == '\\' || (name[0] && name[1] == ':');
  if (diskName) {
    if (ResolveOnDisk(name, flags, path, kind))
      return 1;
  } else {
    if (LookupLoose(name, len, path, kind))
      return 1;
    if (InArchiveSet(name, flags))
      return Resolved(path, kind, name, FILE2_ARCHIVESET);
  }
  YErrSetLastError(YERR_FILE_NOT_FOUND);
  return 0;
}

void YFile2ClearLooseTable() {
  RESOLVESTATE& s = State();
  TYLockGuard<YLazyCritSect> guard(s.tableLock);
  s.table.Clear();
  s.table.Destroy();
  memset(s.rootBloom, 0, sizeof(s.rootBloom));
  s.entries = 0;
  s.scanned = 0;
}

uint32_t YFile2DefaultFlags() {
  uint32_t flags = State().openFlags & 3;
  return flags ? flags : 1;
}

// ---- settings --------------------------------------------------------------------------------
int YFileGetBasePath(char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YStrCopy(buffer, State().basePath, size);
  return 1;
}

int YFileSetBasePath(const char* path) {
  YPARAMCHECK(path, "path");
  RESOLVESTATE& s = State();
  if (!SetDirectory(s.basePath, path))
    return 0;
  YFile2Archive().setArchiveBasePath(s.basePath);
  return 1;
}

int YFileSetDataPath(const char* path) {
  YPARAMCHECK(path, "path");
  return SetDirectory(State().dataPath, path);
}

int YFileSetOpenFlags(uint32_t flags) {
  State().openFlags = flags;
  return 1;
}

void YFileDisableArchiveDiskCheck() {
  State().diskCheck = 0;
}

void YFileRescanBaseDir() {
  YFile2ClearLooseTable();
}

int YFileExists(const char* name) {
  YPARAMCHECK(name, "name");
  uint32_t flags = YFile2DefaultFlags();
  char     clean[YFILE2_MAXPATH];
  int32_t  kind;
  size_t   len = YFile2PrepareName(name, flags, clean);
  return len && YFile2ResolveName(clean, len, flags, nullptr, &kind);
}
