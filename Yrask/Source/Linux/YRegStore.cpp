// Settings store file layer.
//
// Hive file, little-endian:
//   "QORREG\1\0"  uint32 payload bytes  uint32 FNV-1a of the payload
//   payload: uint32 keys, per key: uint32 path bytes, path, uint32 values,
//            per value: uint32 name bytes, name, uint32 type, uint32 data bytes, data.
// Writers hold the process lock and an flock on "<hive>.lock" from the read of the old file to
// the rename of the new one, so concurrent writers of any process never lose each other's
// changes. Readers need no lock: rename replaces the file in one step.
//
// A parsed hive is kept with the stamp of its file (device, inode, size, change and modification
// times) and handed to every reader until the stamp changes. A file modified within the last
// kSettleSeconds may still change without changing its stamp (timestamps have a granularity), so
// such a file is parsed again on each read until it has settled.
//
// Hostile files that pass the checksum cost linear time: counts are checked against the bytes
// left before anything is reserved, key paths are bounded by YREG_MAXPATH (which also bounds the
// depth), and the keys are sorted once rather than inserted one by one.
#include "YRegStore.h"

#include "YDir.h"
#include "YErr.h"
#include "YReg.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr char     kMagic[8]     = {'Q', 'O', 'R', 'R', 'E', 'G', 1, 0};
constexpr size_t   kHeaderBytes  = 16;
constexpr size_t   kMaxHiveBytes = 64u << 20;
constexpr size_t   kMaxDirChars  = 4096;
constexpr size_t   kMinKeyBytes  = 4 + 1 + 4;          // path size, one character, value count
constexpr size_t   kMinValueBytes = 4 + 1 + 4 + 4;     // name size, one character, type, data size
constexpr time_t   kSettleSeconds = 2;                 // FAT keeps modification times to 2 s

pthread_mutex_t s_storeLock = PTHREAD_MUTEX_INITIALIZER;   // guards the roots and all writers
char            s_userDir[kMaxDirChars];                   // empty: the default
char            s_machineDir[kMaxDirChars];
uint32_t        s_storeOptions;

class CStoreLock {
public:
  CStoreLock()  { pthread_mutex_lock(&s_storeLock); }
  ~CStoreLock() { pthread_mutex_unlock(&s_storeLock); }
};

// ---- parsed hives kept for readers -------------------------------------------------------------

struct CFileStamp {
  dev_t    device;
  ino_t    inode;
  off_t    size;
  timespec modified;
  timespec changed;
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameStamp(const CFileStamp& a, const CFileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
         SameTime(a.changed, b.changed);
}

CFileStamp StampOf(const struct stat& st) {
  return CFileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct CHiveCache {
  std::string                     path;              // empty: nothing kept
  CFileStamp                      stamp = {};
  bool                            settled = false;   // modified well before it was read
  int                             damaged = 0;
  std::shared_ptr<const CRegHive> hive;      // null when damaged
};

pthread_mutex_t       s_cacheLock = PTHREAD_MUTEX_INITIALIZER;   // taken after s_storeLock, never before
std::atomic<uint32_t> s_parses;
bool                  s_forgotten;   // after RegStoreForget: nothing is kept any more

// In static storage and never destroyed: the library may read its settings from exit handlers.
// RegStoreForget empties it before the allocator's leak report.
CHiveCache& Kept(YREGHIVE which) {
  alignas(CHiveCache) static unsigned char s_storage[2][sizeof(CHiveCache)];
  static CHiveCache* s_cache = [] {
    for (auto& slot : s_storage)
      new (slot) CHiveCache;
    return reinterpret_cast<CHiveCache*>(s_storage);
  }();
  return s_cache[which];
}

class CCacheLock {
public:
  CCacheLock()  { pthread_mutex_lock(&s_cacheLock); }
  ~CCacheLock() { pthread_mutex_unlock(&s_cacheLock); }
};

std::shared_ptr<const CRegHive> EmptyHive() { return std::make_shared<const CRegHive>(); }

// ---- errors ----------------------------------------------------------------------------------

uint32_t ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:      return YERR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:        return YERR_ACCESS_DENIED;
    case ENOMEM:       return YERR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return YREG_ERR_PATH_TOO_LONG;
    case ENOSPC:
    case EDQUOT:       return 112;   // disk full
    default:           return 31;    // device failure
  }
}

// ---- names -----------------------------------------------------------------------------------

int LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int ComparePaths(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = LowerAscii(a[i]) - LowerAscii(b[i]);
    if (d)
      return d;
  }
  return (a.size() > b.size()) - (a.size() < b.size());
}

int EqualNames(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n)
    return 0;
  for (size_t i = 0; i < n; ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i]))
      return 0;
  return 1;
}

// path + "\" is a case-insensitive prefix of candidate.
int IsBelow(const std::string& candidate, const std::string& path) {
  if (candidate.size() <= path.size() || candidate[path.size()] != '\\')
    return 0;
  for (size_t i = 0; i < path.size(); ++i)
    if (LowerAscii(candidate[i]) != LowerAscii(path[i]))
      return 0;
  return 1;
}

// ---- folders and files -----------------------------------------------------------------------

// Folder of a store of the process's own, removed at exit: for test programs, which must
// never read or change the user's settings. The caller holds the store lock.
char s_privateDir[64];

const char* PrivateDir() {
  if (s_privateDir[0])
    return s_privateDir;
  if (!YDirMakeProcessTemp("qorsettings", s_privateDir, sizeof s_privateDir))
    return "/nonexistent/qorsettings";
  atexit([] { YDirRemoveTree(s_privateDir); });
  return s_privateDir;
}

int CopyFileTo(const char* from, const char* to) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return errno == ENOENT;
  int out = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int ok = out >= 0;
  char buffer[1 << 16];
  ssize_t n;
  while (ok && (n = read(in, buffer, sizeof buffer)) != 0)
    ok = n > 0 && write(out, buffer, static_cast<size_t>(n)) == n;
  close(in);
  if (out >= 0 && close(out) != 0)
    ok = 0;
  return ok;
}

// $QOR_SETTINGS_DIR holds both hives when set; "private" gives the process a store of its own.
const char* OverrideDir() {
  const char* dir = getenv("QOR_SETTINGS_DIR");
  if (!dir || !dir[0])
    return nullptr;
  return strcmp(dir, "private") == 0 ? PrivateDir() : dir;
}

std::string DefaultUserDir() {
  if (const char* dir = OverrideDir())
    return dir;
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/')
    return std::string(xdg) + "/qorvandel";
  const char* home = getenv("HOME");
  if (!home || !home[0]) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  return std::string(home) + "/.config/qorvandel";
}

std::string DefaultMachineDir() {
  if (const char* over = OverrideDir())
    return over;
  const char* dir = getenv("QOR_MACHINE_CONFIG_DIR");
  return (dir && dir[0]) ? std::string(dir) : std::string("/etc/qorvandel");
}

// Folder of a hive; the caller holds the store lock.
std::string HiveDir(YREGHIVE hive) {
  if (hive == YREGHIVE_USER)
    return s_userDir[0] ? std::string(s_userDir) : DefaultUserDir();
  return s_machineDir[0] ? std::string(s_machineDir) : DefaultMachineDir();
}

const char* HiveFileName(YREGHIVE hive) { return hive == YREGHIVE_USER ? "/user.reg" : "/machine.reg"; }

std::string HivePath(YREGHIVE hive) {
  CStoreLock lock;
  return HiveDir(hive) + HiveFileName(hive);
}

int MakeDirs(const std::string& dir, mode_t mode) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/')
      continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), mode) == 0 || errno == EEXIST)
      continue;
    return 0;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0)
    return 0;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return 0;
  }
  return 1;
}

int WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return 0;
    data += n;
    size -= size_t(n);
  }
  return 1;
}

int ReadAll(int fd, std::vector<uint8_t>* out) {
  struct stat st;
  if (fstat(fd, &st) != 0)
    return 0;
  if (size_t(st.st_size) > kMaxHiveBytes) {
    errno = EFBIG;
    return 0;
  }
  out->clear();
  uint8_t chunk[16384];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return 0;
    if (n == 0)
      return 1;
    if (out->size() + size_t(n) > kMaxHiveBytes) {
      errno = EFBIG;
      return 0;
    }
    out->insert(out->end(), chunk, chunk + n);
  }
}

// The hive in the file at path: 1 parsed (or kept from an earlier parse), 0 missing (the empty
// hive), -1 unreadable (*error), -2 damaged (*error; *out null).
int ReadHive(YREGHIVE which, const std::string& path, std::shared_ptr<const CRegHive>* out, uint32_t* error) {
  out->reset();
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);   // before the stamp: a later change is never older
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      *error = ErrorFromErrno(errno);
      return -1;
    }
    *out = EmptyHive();
    return 0;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *error = ErrorFromErrno(errno);
    close(fd);
    return -1;
  }
  CFileStamp stamp = StampOf(st);
  {
    CCacheLock        lock;
    const CHiveCache& kept = Kept(which);
    if (kept.settled && kept.path == path && SameStamp(kept.stamp, stamp)) {
      close(fd);
      *out = kept.hive;
      if (kept.damaged)
        *error = YREG_ERR_INVALID_DATA;
      return kept.damaged ? -2 : 1;
    }
  }
  std::vector<uint8_t> bytes;
  int ok = ReadAll(fd, &bytes);
  int err = errno;
  close(fd);
  if (!ok && err != EFBIG) {
    *error = ErrorFromErrno(err);
    return -1;
  }
  auto hive = std::make_shared<CRegHive>();
  s_parses.fetch_add(1, std::memory_order_relaxed);
  int damaged = !ok || !hive->Parse(bytes.data(), bytes.size());
  if (damaged)
    hive.reset();
  if (CCacheLock lock; !s_forgotten) {
    CHiveCache& kept = Kept(which);
    kept.path    = path;
    kept.stamp   = stamp;
    kept.settled = stamp.modified.tv_sec < now.tv_sec - kSettleSeconds;
    kept.damaged = damaged;
    kept.hive    = hive;
  }
  if (damaged) {
    *error = YREG_ERR_INVALID_DATA;
    return -2;
  }
  *out = std::move(hive);
  return 1;
}

int SyncDir(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  int ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

int ReplaceFile(const std::string& dir, const std::string& path, const std::vector<uint8_t>& bytes,
                mode_t mode, int flush, uint32_t* error) {
  std::string tmp = path + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    *error = ErrorFromErrno(errno);
    return 0;
  }
  int ok = WriteAll(fd, bytes.data(), bytes.size()) && (!flush || fsync(fd) == 0);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = 0;
    err = errno;
  }
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
    ok = 0;
    err = errno;
  }
  if (!ok) {
    unlink(tmp.c_str());
    *error = ErrorFromErrno(err);
    return 0;
  }
  if (flush)
    SyncDir(dir);
  return 1;
}

// ---- little-endian fields --------------------------------------------------------------------

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(v >> (8 * i)));
}

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
  Put32(out, uint32_t(size));
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + size);
}

uint32_t Fnv1a(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i)
    h = (h ^ data[i]) * 16777619u;
  return h;
}

class CReader {
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}
  int Get32(uint32_t* v) {
    if (m_left < 4)
      return 0;
    *v = uint32_t(m_data[0]) | uint32_t(m_data[1]) << 8 | uint32_t(m_data[2]) << 16 |
         uint32_t(m_data[3]) << 24;
    m_data += 4;
    m_left -= 4;
    return 1;
  }
  int GetBytes(const uint8_t** p, uint32_t* size) {
    if (!Get32(size) || *size > m_left)
      return 0;
    *p = m_data;
    m_data += *size;
    m_left -= *size;
    return 1;
  }
  // A count of records of at least `bytes` each that the rest can hold.
  int GetCount(uint32_t* count, size_t bytes) { return Get32(count) && *count <= m_left / bytes; }
  int GetName(std::string* s) {
    const uint8_t* p;
    uint32_t       n;
    if (!GetBytes(&p, &n) || n == 0 || memchr(p, 0, n))
      return 0;
    s->assign(reinterpret_cast<const char*>(p), n);
    return 1;
  }
  size_t Left() const { return m_left; }

private:
  const uint8_t* m_data;
  size_t         m_left;
};

// Value names of one key are unique ignoring ASCII case.
int UniqueNames(const std::vector<CRegValue>& values) {
  std::vector<const std::string*> names;
  names.reserve(values.size());
  for (const CRegValue& v : values)
    names.push_back(&v.name);
  std::sort(names.begin(), names.end(),
            [](const std::string* a, const std::string* b) { return ComparePaths(*a, *b) < 0; });
  for (size_t i = 1; i < names.size(); ++i)
    if (ComparePaths(*names[i - 1], *names[i]) == 0)
      return 0;
  return 1;
}

}  // namespace

// ---- hive ------------------------------------------------------------------------------------

std::string RegNormalizePath(const char* path) {
  std::string out;
  const char* p = path;
  while (*p) {
    while (*p == '\\')
      ++p;
    const char* start = p;
    while (*p && *p != '\\')
      ++p;
    if (p == start)
      break;
    if (!out.empty())
      out += '\\';
    out.append(start, p);
  }
  return out;
}

size_t CRegHive::LowerBound(const std::string& path) const {
  auto it = std::lower_bound(m_keys.begin(), m_keys.end(), path,
                             [](const CRegKey& k, const std::string& p) { return ComparePaths(k.path, p) < 0; });
  return size_t(it - m_keys.begin());
}

const CRegKey* CRegHive::FindKey(const std::string& path) const {
  size_t i = LowerBound(path);
  if (i < m_keys.size() && ComparePaths(m_keys[i].path, path) == 0)
    return &m_keys[i];
  return nullptr;
}

CRegKey* CRegHive::FindKey(const std::string& path) {
  return const_cast<CRegKey*>(static_cast<const CRegHive*>(this)->FindKey(path));
}

CRegKey* CRegHive::CreateKey(const std::string& path) {
  if (path.empty())
    return nullptr;
  // Parents first, from the top: each prefix that ends before a "\".
  for (size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1)) {
    std::string parent = path.substr(0, cut);
    size_t      i      = LowerBound(parent);
    if (i >= m_keys.size() || ComparePaths(m_keys[i].path, parent) != 0)
      m_keys.insert(m_keys.begin() + ptrdiff_t(i), CRegKey{parent, {}});
  }
  size_t i = LowerBound(path);
  if (i < m_keys.size() && ComparePaths(m_keys[i].path, path) == 0)
    return &m_keys[i];
  m_keys.insert(m_keys.begin() + ptrdiff_t(i), CRegKey{path, {}});
  return &m_keys[i];
}

int CRegHive::HasSubKeys(const std::string& path) const {
  size_t i = LowerBound(path + '\\');
  return i < m_keys.size() && IsBelow(m_keys[i].path, path);
}

int CRegHive::DeleteKey(const std::string& path) {
  size_t i = LowerBound(path);
  if (i >= m_keys.size() || ComparePaths(m_keys[i].path, path) != 0 || HasSubKeys(path))
    return 0;
  m_keys.erase(m_keys.begin() + ptrdiff_t(i));
  return 1;
}

const CRegValue* CRegHive::FindValue(const CRegKey& key, const char* name) const {
  for (const CRegValue& v : key.values)
    if (EqualNames(v.name, name))
      return &v;
  return nullptr;
}

void CRegHive::SetValue(CRegKey& key, const char* name, uint32_t type, const void* data, size_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (CRegValue& v : key.values) {
    if (!EqualNames(v.name, name))
      continue;
    v.type = type;
    v.data.assign(p, p + bytes);
    return;
  }
  key.values.push_back(CRegValue{name, type, std::vector<uint8_t>(p, p + bytes)});
}

int CRegHive::DeleteValue(CRegKey& key, const char* name) {
  for (size_t i = 0; i < key.values.size(); ++i) {
    if (!EqualNames(key.values[i].name, name))
      continue;
    key.values.erase(key.values.begin() + ptrdiff_t(i));
    return 1;
  }
  return 0;
}

int CRegHive::IsEmpty(const std::string& path) {
  size_t i = LowerBound(path);
  if (i >= m_keys.size() || ComparePaths(m_keys[i].path, path) != 0)
    return 0;
  return m_keys[i].values.empty() && !HasSubKeys(path);
}

std::vector<std::string> CRegHive::SubKeyNames(const std::string& path) const {
  std::vector<std::string> names;
  size_t skip = path.empty() ? 0 : path.size() + 1;
  size_t i = path.empty() ? 0 : LowerBound(path + '\\');
  for (; i < m_keys.size(); ++i) {
    const std::string& k = m_keys[i].path;
    if (!path.empty() && !IsBelow(k, path))
      break;
    if (k.find('\\', skip) == std::string::npos)
      names.push_back(k.substr(skip));
  }
  return names;
}

// Keys are read into a list, sorted once and then checked: a path twice, or a key without its
// parent, is damage (the writer never leaves either), as is a path above YREG_MAXPATH.
int CRegHive::Parse(const uint8_t* data, size_t size) {
  m_keys.clear();
  if (size < kHeaderBytes || memcmp(data, kMagic, sizeof kMagic) != 0)
    return 0;
  CReader header(data + 8, 8);
  uint32_t payloadBytes, checksum;
  header.Get32(&payloadBytes);
  header.Get32(&checksum);
  if (payloadBytes != size - kHeaderBytes || Fnv1a(data + kHeaderBytes, payloadBytes) != checksum)
    return 0;

  CReader in(data + kHeaderBytes, payloadBytes);
  uint32_t keys;
  if (!in.GetCount(&keys, kMinKeyBytes))
    return 0;
  std::vector<CRegKey> parsed;
  parsed.reserve(keys);
  for (uint32_t k = 0; k < keys; ++k) {
    std::string path;
    uint32_t    values;
    if (!in.GetName(&path) || path.size() > YREG_MAXPATH || !in.GetCount(&values, kMinValueBytes))
      return 0;
    CRegKey key{RegNormalizePath(path.c_str()), {}};
    if (key.path.empty())
      return 0;
    key.values.reserve(values);
    for (uint32_t v = 0; v < values; ++v) {
      std::string    name;
      uint32_t       type, bytes;
      const uint8_t* p;
      if (!in.GetName(&name) || !in.Get32(&type) || !in.GetBytes(&p, &bytes))
        return 0;
      key.values.push_back(CRegValue{std::move(name), type, std::vector<uint8_t>(p, p + bytes)});
    }
    if (!UniqueNames(key.values))
      return 0;
    parsed.push_back(std::move(key));
  }
  if (in.Left() != 0)
    return 0;
  std::sort(parsed.begin(), parsed.end(),
            [](const CRegKey& a, const CRegKey& b) { return ComparePaths(a.path, b.path) < 0; });
  for (size_t i = 1; i < parsed.size(); ++i)
    if (ComparePaths(parsed[i - 1].path, parsed[i].path) == 0)
      return 0;
  m_keys = std::move(parsed);
  for (const CRegKey& key : m_keys) {
    size_t cut = key.path.rfind('\\');
    if (cut != std::string::npos && !FindKey(key.path.substr(0, cut))) {
      m_keys.clear();
      return 0;
    }
  }
  return 1;
}

std::vector<uint8_t> CRegHive::Serialize() const {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  out.resize(kHeaderBytes);
  Put32(out, uint32_t(m_keys.size()));
  for (const CRegKey& key : m_keys) {
    PutBytes(out, key.path.data(), key.path.size());
    Put32(out, uint32_t(key.values.size()));
    for (const CRegValue& v : key.values) {
      PutBytes(out, v.name.data(), v.name.size());
      Put32(out, v.type);
      PutBytes(out, v.data.data(), v.data.size());
    }
  }
  uint32_t payloadBytes = uint32_t(out.size() - kHeaderBytes);
  uint32_t checksum = Fnv1a(out.data() + kHeaderBytes, payloadBytes);
  for (int i = 0; i < 4; ++i) {
    out[8 + i] = uint8_t(payloadBytes >> (8 * i));
    out[12 + i] = uint8_t(checksum >> (8 * i));
  }
  return out;
}

// ---- store -----------------------------------------------------------------------------------

std::shared_ptr<const CRegHive> RegStoreRead(YREGHIVE hive, uint32_t* error) {
  std::shared_ptr<const CRegHive> out;
  ReadHive(hive, HivePath(hive), &out, error);
  return out;
}

uint32_t RegStoreParseCount() { return s_parses.load(std::memory_order_relaxed); }

void RegStoreForget() {
  CCacheLock lock;
  s_forgotten = true;
  for (YREGHIVE which : {YREGHIVE_USER, YREGHIVE_MACHINE})
    Kept(which) = CHiveCache();
}

int RegStoreUpdate(YREGHIVE hive, int flush, const std::function<int(CRegHive&, uint32_t*)>& edit,
                   uint32_t* error) {
  CStoreLock lock;
  if (hive == YREGHIVE_MACHINE && (s_storeOptions & YREG_STORE_MACHINE_READONLY)) {
    *error = YERR_ACCESS_DENIED;
    return 0;
  }
  std::string dir = HiveDir(hive);
  std::string path = dir + HiveFileName(hive);
  mode_t mode = hive == YREGHIVE_USER ? 0600 : 0644;
  if (!MakeDirs(dir, hive == YREGHIVE_USER ? 0700 : 0755)) {
    *error = ErrorFromErrno(errno);
    return 0;
  }
  int lockFd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
  if (lockFd < 0) {
    *error = ErrorFromErrno(errno);
    return 0;
  }
  while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }

  std::shared_ptr<const CRegHive> current;
  int loaded = ReadHive(hive, path, &current, error);
  if (loaded == -2) {
    // Keep the damaged file for inspection and start the hive afresh.
    std::string aside = path + ".damaged";
    rename(path.c_str(), aside.c_str());
    YErrReportErrorFmt(YERR_FILE, path.c_str(), YERR_KIND_FILE, 1, 1,
                       "settings store damaged, kept as %s", aside.c_str());
    current = EmptyHive();
    loaded  = 0;
  }
  CRegHive data = current ? *current : CRegHive();
  int result = loaded >= 0 && edit(data, error);
  if (result)
    result = ReplaceFile(dir, path, data.Serialize(), mode, flush, error);
  close(lockFd);
  return result;
}

int RegStoreRenewPrivate() {
  CStoreLock lock;
  if (!s_privateDir[0])
    return 1;
  char fresh[sizeof s_privateDir];
  if (!YDirMakeProcessTemp("qorsettings", fresh, sizeof fresh))
    return 0;
  int ok = 1;
  for (const char* name : {"/user.reg", "/machine.reg"})
    ok &= CopyFileTo((std::string(s_privateDir) + name).c_str(), (std::string(fresh) + name).c_str());
  // The exit handler the parent registered removes whichever folder this names.
  memcpy(s_privateDir, fresh, sizeof fresh);
  return ok;
}

void RegStoreSetRoot(const char* userDir, const char* machineDir, uint32_t options) {
  CStoreLock lock;
  snprintf(s_userDir, sizeof s_userDir, "%s", userDir ? userDir : "");
  snprintf(s_machineDir, sizeof s_machineDir, "%s", machineDir ? machineDir : "");
  s_storeOptions = options;
}
