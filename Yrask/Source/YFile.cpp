// YFile: the archive reader: the archive set, name lookup, sector reads and the CRC-32 test.
#include "YFileInt.h"

#include "YComp.h"
#include "YErr.h"
#include "YMem.h"
#include "YOption.h"
#include "YStr.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The records carry their own links: linking allocates nothing, and a record can be unlinked
// without naming its list.
typedef TYList<ARCHIVEREC, &ARCHIVEREC::m_link> ARCHIVELIST;
typedef TYList<FILEREC, &FILEREC::m_link>       FILELIST;

// Settings (YFILECONFIG): the policy, locale and platform and the base directory.
struct YFILECONFIG {
  int      readErrorPolicy = YFILE_READERROR_FAIL;
  uint16_t locale          = 0;
  uint8_t  platform        = 0;
  char     basePath[YFILE_PATH_CHARS] = {};   // ends in "\" when set
};

// When nested, this lock comes before s_configLock: FindArchiveFile holds it while a disk search
// asks for the base path. Taking them the other way round could deadlock.
YLazyCritSect              s_archiveLock;   // the set and archive reference counts
ARCHIVELIST                s_archives;
YLazyCritSect              s_fileLock;      // the file list and file reference counts
FILELIST                   s_files;
YLazyCritSect              s_configLock;
YFILECONFIG                s_config;
// Atomic because YFileDiskRead loads it on each call without taking a lock.
std::atomic<YFILEREADHOOK> s_readHook;

// ---- names -----------------------------------------------------------------------------------
// Names keep "\" inside the library; on disk it is "/".
void ToDiskPath(const char* name, char* out, size_t size) {
  size_t i = 0;
  // The test on i + 1 keeps a byte for the terminator, so size must be at least 1. A longer name
  // is cut without any sign to the caller.
  for (; name[i] && i + 1 < size; ++i)
    out[i] = name[i] == '\\' ? '/' : name[i];
  out[i] = 0;
}

void ToInternalName(const char* name, char* out, size_t size) {
  size_t i = 0;
  for (; name[i] && i + 1 < size; ++i)
    out[i] = name[i] == '/' ? '\\' : name[i];
  out[i] = 0;
}

// Expects the internal form. "/data/a" has become "\data\a" and matches by its first character;
// "C:\a" matches by ":\".
int IsAbsolute(const char* name) {
  return name[0] == '\\' || YStrStr(name, ":\\") || YStrStr(name, "\\\\");
}

const char* LastComponent(const char* name) {
  const char* last = YStrRChr(name, '\\');
  return last ? last + 1 : name;
}

int StatPath(const char* name, struct stat* st) {
  char disk[YFILE_PATH_CHARS];
  ToDiskPath(name, disk, sizeof disk);
  return stat(disk, st) == 0;
}

// Folders and devices do not count as files, so a search passes over a folder that bears the
// wanted name.
int IsRegularFile(const char* name) {
  struct stat st;
  return StatPath(name, &st) && S_ISREG(st.st_mode);
}

void GetBasePath(char* out, size_t size) {
  TYLockGuard<YLazyCritSect> guard(s_configLock);
  // With no path set, the program's folder is worked out on first use and stored, so later calls
  // only copy it. If readlink fails the base stays empty, and the next call tries again.
  if (!s_config.basePath[0]) {
    char exe[YFILE_PATH_CHARS];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      // readlink writes no terminator, which is why one byte of the buffer was held back for it.
      exe[n] = 0;
      char* slash = strrchr(exe, '/');
      // The slash is kept because JoinBase appends the name directly: "/opt/app/prog" is stored as
      // "\opt\app\".
      if (slash)
        slash[1] = 0;
      ToInternalName(exe, s_config.basePath, sizeof s_config.basePath);
    }
  }
  YStrCopy(out, s_config.basePath, size);
}

// base + name; 0 when it does not fit.
int JoinBase(const char* name, char* out, size_t size) {
  GetBasePath(out, size);
  // The strict comparison leaves room for the terminator: a base of 10 characters and a name of 5
  // need a size of at least 16. On failure out holds the base alone.
  return YStrLen(out) + YStrLen(name) < size && (YStrAppend(out, name, size), 1);
}

int OpenDisk(const char* name) {
  char disk[YFILE_PATH_CHARS];
  ToDiskPath(name, disk, sizeof disk);
  return open(disk, O_RDONLY | O_CLOEXEC);
}

// ---- read errors -----------------------------------------------------------------------------
// Decompression failures, CRC-32 mismatches and disk errors: the read-error policy decides.
void ReadError(uint32_t code, const char* name, const char* text) {
  int fatal;
  {
    // The policy is copied out so that the report runs without the settings lock held.
    TYLockGuard<YLazyCritSect> guard(s_configLock);
    fatal = s_config.readErrorPolicy == YFILE_READERROR_FATAL;
  }
  YErrReportErrorFmt(code, name, YERR_KIND_FILE, !fatal, 1, "%s", text);
  // Set after the report, so that callers find YERR_FILE as the last error whatever code was
  // reported.
  YErrSetLastError(YERR_FILE);
}

// Marks the read as failed without going through the read-error policy: nothing is reported, only
// the last error is set.
void Corrupt(int* failed) {
  YErrSetLastError(YFILE_ERR_BADARCHIVE);
  *failed = 1;
}

// ---- archive records -------------------------------------------------------------------------
void DestroyArchive(ARCHIVEREC* archive) {
  // Each resource is tested first, so this also takes apart a record that YFileOpenArchive has
  // only half built. It ignores the reference count; callers settle that beforehand.
  if (archive->m_fd >= 0)
    close(archive->m_fd);
  if (archive->m_cacheBuffer)
    YMEMFREE(archive->m_cacheBuffer);
  if (archive->m_scratch)
    YMEMFREE(archive->m_scratch);
  if (archive->m_blocks)
    YMEMFREE(archive->m_blocks);
  if (archive->m_hashTable)
    YMEMFREE(archive->m_hashTable);
  // The record was built by placement new in YMem memory, so its destructor is called by hand
  // before the memory goes back.
  archive->~ARCHIVEREC();
  YMEMFREE(archive);
}

void ReleaseArchive(ARCHIVEREC* archive) {
  int last;
  {
    // The count drops and the record leaves the set under one hold of the lock, so AcquireArchive
    // cannot find a record that has reached 0. The closing and freeing happen after the lock is
    // released.
    TYLockGuard<YLazyCritSect> guard(s_archiveLock);
    last = --archive->m_refCount == 0;
    if (last)
      archive->m_link.Unlink();
  }
  if (last)
    DestroyArchive(archive);
}

ARCHIVEREC* AcquireArchive(ARCHIVEREC* archive) {
  TYLockGuard<YLazyCritSect> guard(s_archiveLock);
  // The handle is only compared with linked records and not followed, so a closed or made-up
  // handle ends in YERR_INVALID_HANDLE instead of a read of freed memory.
  for (ARCHIVEREC* a = s_archives.Head(); a; a = s_archives.Next(a))
    if (a == archive) {
      ++a->m_refCount;
      return a;
    }
  YErrSetLastError(YERR_INVALID_HANDLE);
  return nullptr;
}

int ReadExact(int fd, uint64_t offset, void* dest, size_t bytes) {
  // The null path keeps these header and table reads from the read hook. A short read counts as
  // failure.
  return YFileDiskRead(fd, nullptr, offset, dest, uint32_t(bytes)) == int64_t(bytes);
}

// Header at the first multiple of 512 that holds one, read through a 4096-byte window.
int FindHeader(ARCHIVEREC* archive) {
  uint8_t  window[4096];
  uint64_t windowStart = 0, windowBytes = 0;
  for (uint64_t candidate = 0; candidate + DPK_HEADER_SIZE < archive->m_fileSize;
       candidate += DPK_HEADER_ALIGN) {
    // Reads again when the candidate's header is not wholly inside the window. windowBytes starts
    // at 0, which forces the first read; a window at 0 cannot serve candidate 4096, so it moves
    // there.
    if (candidate < windowStart || candidate + DPK_HEADER_SIZE > windowStart + windowBytes) {
      int64_t got = YFileDiskRead(archive->m_fd, nullptr, candidate, window, sizeof window);
      // Covers both a disk error (-1) and too few bytes for a header; either ends the search.
      if (got < int64_t(DPK_HEADER_SIZE))
        return 0;
      windowStart = candidate;
      windowBytes = uint64_t(got);
    }
    if (DpkParseHeader(window + (candidate - windowStart), &archive->m_header)) {
      archive->m_headerOffset = candidate;
      return 1;
    }
  }
  return 0;
}

// Fields that the rest of the reader trusts: shift, counts and table extents.
int CheckHeader(const ARCHIVEREC* archive) {
  const DPKHEADER& h     = archive->m_header;
  uint64_t         avail = archive->m_fileSize - archive->m_headerOffset;
  if (h.sectorShift > DPK_MAX_SECTOR_SHIFT)
    return 0;
  // FindHashEntry wraps its slots with hashCount - 1, which works only for a power of two: 16 & 15
  // is 0 and passes, 12 & 11 is 8 and is refused.
  if (!h.hashCount || (h.hashCount & (h.hashCount - 1)))
    return 0;
  // Computed in 64 bits: 0x10000000 entries of 16 bytes would wrap to 0 in 32 bits and seem to
  // fit. Offsets count from the header, as avail does.
  if (uint64_t(h.hashTableOffset) + uint64_t(h.hashCount) * 16 > avail)
    return 0;
  return uint64_t(h.blockTableOffset) + uint64_t(h.blockCount) * 16 <= avail;
}

// On failure the tables allocated so far stay in the record, and DestroyArchive frees them.
int LoadTables(ARCHIVEREC* archive) {
  const DPKHEADER& h = archive->m_header;
  archive->m_hashCount  = h.hashCount;
  archive->m_blockCount = h.blockCount;
  archive->m_hashTable  = static_cast<DPKHASHENTRY*>(YMEMALLOC(size_t(h.hashCount) * 16));
  if (!ReadExact(archive->m_fd, archive->m_headerOffset + h.hashTableOffset, archive->m_hashTable,
                 size_t(h.hashCount) * 16))
    return 0;
  DpkDecipher(archive->m_hashTable, size_t(h.hashCount) * 16, DpkHashTableKey());

  // At least one entry is allocated, so an archive without blocks still has a valid pointer.
  archive->m_blocks = static_cast<YFILEBLOCK*>(YMEMALLOCZ(sizeof(YFILEBLOCK) * (h.blockCount ? h.blockCount : 1)));
  if (!h.blockCount)
    return 1;
  size_t         bytes  = size_t(h.blockCount) * 16;
  DPKBLOCKENTRY* stored = static_cast<DPKBLOCKENTRY*>(YMEMALLOC(bytes));
  int            ok     = ReadExact(archive->m_fd, archive->m_headerOffset + h.blockTableOffset, stored, bytes);
  if (ok) {
    DpkDecipher(stored, bytes, DpkBlockTableKey());
    uint64_t avail = archive->m_fileSize - archive->m_headerOffset;
    for (uint32_t i = 0; i < h.blockCount; ++i) {
      YFILEBLOCK& b = archive->m_blocks[i];
      b.relOffset   = stored[i].offset;
      // Made absolute by adding the header's position, while 0 stays 0. relOffset keeps the stored
      // value, which DpkFileKey takes as input.
      b.offset      = stored[i].offset ? stored[i].offset + archive->m_headerOffset : 0;
      b.storedSize  = stored[i].storedSize;
      b.fileSize    = stored[i].fileSize;
      b.flags       = stored[i].flags;
      // True when the stored bytes would run past the end of the disk file: with 1000 bytes
      // available, offset 900 and size 200 reach 1100. FindHashEntry then treats the name as
      // absent, and the rest of the archive stays usable.
      b.missing     = uint64_t(stored[i].offset) + stored[i].storedSize > avail;
    }
  }
  YMEMFREE(stored);
  return ok;
}

// Copies the attributes file's arrays into the block entries when its size matches its flags.
void LoadAttributes(ARCHIVEREC* archive) {
  FILEREC* file = nullptr;
  // Goes through the normal lookup, so the archive must already be in the set. Search flags of 0
  // keep a disk file of the same name out. On any failure the block entries keep their zeros, and
  // a crc32 of 0 turns the check off for that file.
  if (YFileOpenArchiveFile(archive, DPK_ATTRIBUTES_NAME, 0, &file) != YFILE_FOUND_ARCHIVE)
    return;
  uint32_t size     = file->m_block.fileSize;
  uint8_t  head[8]  = {};
  uint32_t got      = 0;
  uint32_t present  = 0;
  if (size >= DPK_ATTR_HEADER_SIZE && YFileReadArchiveFile(file, head, sizeof head, &got, nullptr, nullptr)) {
    memcpy(&present, head + 4, 4);
    // The size must match exactly, which keeps the array copies below within the data read.
    if (DpkAttributesSize(present, archive->m_blockCount) != size)
      present = 0;
  } else {
    present = 0;
  }
  uint32_t count = archive->m_blockCount;
  // The extra byte avoids a request for 0 bytes when the flags call for no arrays.
  uint8_t* data  = present ? static_cast<uint8_t*>(YMEMALLOC(size - DPK_ATTR_HEADER_SIZE + 1)) : nullptr;
  // Continues at the position where the header read stopped.
  if (data && YFileReadArchiveFile(file, data, size - DPK_ATTR_HEADER_SIZE, &got, nullptr, nullptr)) {
    // Arrays follow one another in the order tested here, and p moves on only past those present.
    // For 10 blocks with both CRCs and times, the digests start at 40 + 80 = 120.
    const uint8_t* p = data;
    if (present & DPK_ATTR_CRC32) {
      for (uint32_t i = 0; i < count; ++i)
        memcpy(&archive->m_blocks[i].crc32, p + 4 * size_t(i), 4);
      p += 4 * size_t(count);
    }
    if (present & DPK_ATTR_FILETIME) {
      for (uint32_t i = 0; i < count; ++i)
        memcpy(&archive->m_blocks[i].fileTime, p + 8 * size_t(i), 8);
      p += 8 * size_t(count);
    }
    if (present & DPK_ATTR_DIGEST)
      for (uint32_t i = 0; i < count; ++i)
        memcpy(archive->m_blocks[i].digest, p + 16 * size_t(i), 16);
  }
  if (data)
    YMEMFREE(data);
  YFileCloseArchiveFile(file);
}

// Set order: priority, highest first; the newest first among equals.
void LinkArchive(ARCHIVEREC* archive) {
  TYLockGuard<YLazyCritSect> guard(s_archiveLock);
  ARCHIVEREC* at = s_archives.Head();
  // Only strictly higher priorities are passed: in a set of 5, 3, 3 a new 3 stops at the first 3
  // and goes before it. FindArchiveFile walks the set in this order.
  while (at && at->m_priority > archive->m_priority)
    at = s_archives.Next(at);
  s_archives.Link(archive, STPL_LINK_BEFORE, at);
}

// ---- lookup ----------------------------------------------------------------------------------
// Block index of the name in one archive, or -1: an exact locale and platform match at once,
// else the last neutral-compatible slot met.
int64_t FindHashEntry(const ARCHIVEREC* archive, const char* name, uint16_t locale, uint8_t platform) {
  uint32_t mask  = archive->m_hashCount - 1;
  uint32_t start = DpkHashString(name, DPK_HASH_TABLEINDEX) & mask;
  // The table holds no names. One hash picks the first slot to try, and these two together stand
  // for the name itself.
  uint32_t a     = DpkHashString(name, DPK_HASH_CHECKA);
  uint32_t b     = DpkHashString(name, DPK_HASH_CHECKB);
  int64_t  found = -1;
  uint32_t slot  = start;
  do {
    const DPKHASHENTRY& e = archive->m_hashTable[slot];
    // An empty slot ends the probe. A deleted one does not, since names placed beyond it must stay
    // reachable.
    if (e.blockIndex == DPK_BLOCK_EMPTY)
      break;
    if (e.blockIndex != DPK_BLOCK_DELETED && e.hashA == a && e.hashB == b &&
        e.blockIndex < archive->m_blockCount && !archive->m_blocks[e.blockIndex].missing) {
      if (e.locale == locale && e.platform == platform)
        return e.blockIndex;
      // Remembered but not returned, because an exact match may still follow. A request for locale
      // 5 accepts a slot of locale 0 here, yet a later slot of locale 5 and the same platform
      // wins.
      if ((e.locale == 0 || e.locale == locale) && (e.platform == 0 || e.platform == platform))
        found = e.blockIndex;
    }
    // Wraps to slot 0 after the last one; coming back to the start ends the search in a table with
    // no empty slot.
    slot = (slot + 1) & mask;
  } while (slot != start);
  return found;
}

// Disk candidates of one search: the last component in the base directory, then the name.
int FindOnDisk(const char* name, uint32_t searchFlags, char* path, size_t size) {
  // With base "\opt\app\" the name "snd\a.wav" is tried as "\opt\app\a.wav" first and then, if the
  // flags allow, as "\opt\app\snd\a.wav". A base name that does not fit simply moves on to the
  // second form.
  if ((searchFlags & YFILE_SEARCH_DISKBASENAME) && JoinBase(LastComponent(name), path, size) &&
      IsRegularFile(path))
    return 1;
  if (!(searchFlags & YFILE_SEARCH_DISKNAME))
    return 0;
  if (IsAbsolute(name))
    YStrCopy(path, name, size);
  else if (!JoinBase(name, path, size))
    return 0;
  return IsRegularFile(path);
}

struct FINDRESULT {
  ARCHIVEREC* archive;          // referenced, for an archive hit
  uint32_t    block;
  char        path[YFILE_PATH_CHARS];
};

// A null only searches the whole set in order. An archive hit comes back with a reference that the
// caller must release or hand to a file record; a disk hit fills only path.
int FindArchiveFile(ARCHIVEREC* only, const char* name, uint32_t searchFlags, FINDRESULT* result) {
  uint16_t locale;
  uint8_t  platform;
  {
    TYLockGuard<YLazyCritSect> guard(s_configLock);
    locale   = s_config.locale;
    platform = s_config.platform;
  }
  uint32_t diskFlags = searchFlags & (YFILE_SEARCH_DISKNAME | YFILE_SEARCH_DISKBASENAME);
  TYLockGuard<YLazyCritSect> guard(s_archiveLock);
  // Without archives the loop below has no turns, so the disk is searched here.
  if (s_archives.IsEmpty() && diskFlags && FindOnDisk(name, diskFlags, result->path, sizeof result->path))
    return YFILE_FOUND_DISK;
  for (ARCHIVEREC* a = s_archives.Head(); a; a = s_archives.Next(a)) {
    if (only && a != only)
      continue;
    // The disk is tried just before each archive that permits it. An archive that forbids it and
    // stands earlier in the set therefore wins over a disk file, while one standing later does
    // not.
    if (diskFlags && !a->m_noDiskOverride && FindOnDisk(name, diskFlags, result->path, sizeof result->path))
      return YFILE_FOUND_DISK;
    int64_t block = FindHashEntry(a, name, locale, platform);
    if (block < 0)
      continue;
    // This entry ends the search with an error instead of passing it over, so it hides the same
    // name in archives further down the set.
    if (!(a->m_blocks[block].flags & DPK_FLAG_EXISTS)) {
      YErrSetLastError(YFILE_ERR_FILE_INVALID);
      return 0;
    }
    // Counted while the set's lock is still held; otherwise the archive could be closed and
    // destroyed before the caller uses it.
    ++a->m_refCount;
    result->archive = a;
    result->block   = uint32_t(block);
    return YFILE_FOUND_ARCHIVE;
  }
  YErrSetLastError(YERR_FILE_NOT_FOUND);
  return 0;
}

// ---- file records ----------------------------------------------------------------------------
FILEREC* NewFile(const char* name) {
  FILEREC* file = new (YMEMALLOCZ(sizeof(FILEREC))) FILEREC;
  YStrCopy(file->m_name, name, sizeof file->m_name);
  // 0 is a valid descriptor, so -1 marks "none". Reading, seeking and sizing all take m_fd >= 0 to
  // mean a loose disk file and anything else an archived one.
  file->m_fd       = -1;
  // This reference becomes the file list's once LinkFile has run; YFileCloseArchiveFile gives it
  // up.
  file->m_refCount = 1;
  file->m_crcState = YFILE_CRC_IDLE;
  return file;
}

void DestroyFile(FILEREC* file) {
  if (file->m_fd >= 0)
    close(file->m_fd);
  if (ARCHIVEREC* archive = file->m_archive) {
    archive->m_lock.Enter();
    // The archive's sector cache is keyed by the record's address. Were it kept, a new record
    // allocated at the same address could be served this file's bytes. Dropping another file's
    // sector costs no more than a second read.
    archive->m_cacheFile = nullptr;
    archive->m_lock.Leave();
    // Comes after m_lock has been left, because this may destroy the archive and the lock inside
    // it.
    ReleaseArchive(archive);
  }
  if (file->m_sectorTable)
    YMEMFREE(file->m_sectorTable);
  if (file->m_readCache)
    YMEMFREE(file->m_readCache);
  if (file->m_diskPath)
    YMEMFREE(file->m_diskPath);
  file->~FILEREC();
  YMEMFREE(file);
}

uint32_t OptionValue(uint32_t id, uint32_t fallback) {
  uint32_t value = fallback;
  size_t   size  = sizeof value;
  return YOptionGet(id, &value, &size) ? value : fallback;
}

// Archived file: key, sector count and buffers; 0 when its stated size does not fit its stored
// bytes: a stored file must hold every byte, a compressed one must be able to decode to it.
int SetUpArchivedFile(FILEREC* file, ARCHIVEREC* archive, uint32_t block) {
  // Set before any check can fail, so that DestroyFile gives the lookup's reference back on every
  // path.
  file->m_archive     = archive;
  // A copy: block entries changed later, as by LoadAttributes, do not reach files that are already
  // open.
  file->m_block       = archive->m_blocks[block];
  const YFILEBLOCK& b = file->m_block;
  file->m_key         = DpkFileKey(file->m_name, b.relOffset, b.fileSize, b.flags);
  file->m_sectorCount = DpkSectorCount(b.fileSize, archive->m_sectorSize);
  file->m_readCache   = static_cast<uint8_t*>(YMEMALLOC(YFILE_READCACHE_SIZE));
  // A stored value of 0 means there is nothing to compare with, so the test is off for that file
  // whatever the option says.
  file->m_crcEnabled  = b.crc32 != 0 && OptionValue(YOPTION_ARCHIVEFLAG, 1);
  file->m_readBuffer  = OptionValue(YOPTION_READBUFFER, 0);
  if (!file->m_readBuffer)
    file->m_readBuffer = YFILE_READBUFFER;
  file->m_alignReads  = OptionValue(YOPTION_ALIGNREADS, 0) != 0;
  if (!file->m_sectorCount)
    return 1;
  if (!(b.flags & DPK_FLAG_COMPRESSED))
    return b.storedSize >= b.fileSize;
  // One offset per sector plus one for the end of the last. A file of 10000 bytes in 4096-byte
  // sectors has 3 sectors, 4 offsets and a 16-byte table.
  uint64_t tableBytes = (uint64_t(file->m_sectorCount) + 1) * 4;
  if (tableBytes > b.storedSize)
    return 0;
  // Every later allocation follows the stated size: it must be what the stored sector data can
  // decode to, under the same caps as a compressed loose file.
  uint64_t data = b.storedSize - tableBytes;
  if (b.fileSize > YFILE_MAX_DECODED || b.fileSize > data * YFILE_MAX_RATIO)
    return 0;
  file->m_sectorTable = static_cast<uint32_t*>(YMEMALLOC(size_t(tableBytes)));
  return 1;
}

void LinkFile(FILEREC* file) {
  TYLockGuard<YLazyCritSect> guard(s_fileLock);
  s_files.Link(file, STPL_LINK_BEFORE, nullptr);
}

// ---- sectors ---------------------------------------------------------------------------------
// A disk read of the file's archive. With aligned reads each read is shortened to end on a
// multiple of the read buffer size (in the disk file), and the rest follows in further reads.
int64_t ArchiveRead(const FILEREC* file, uint64_t offset, void* dest, uint32_t bytes) {
  const ARCHIVEREC* archive = file->m_archive;
  if (!file->m_alignReads)
    return YFileDiskRead(archive->m_fd, archive->m_name, offset, dest, bytes);
  uint64_t align = file->m_readBuffer;
  uint32_t done  = 0;
  while (done < bytes) {
    uint64_t at    = offset + done;
    // Bytes up to the next multiple of align. With align 4096, a read of 5000 bytes at 1000 is
    // split into 3096 bytes, ending at 4096, and the remaining 1904.
    uint64_t piece = (at / align + 1) * align - at;
    if (piece > bytes - done)
      piece = bytes - done;
    int64_t got = YFileDiskRead(archive->m_fd, archive->m_name, at, static_cast<uint8_t*>(dest) + done,
                                uint32_t(piece));
    if (got < 0)
      return -1;
    done += uint32_t(got);
    // A short piece means the disk file has ended, so the bytes gathered so far are returned. An
    // error returns -1 instead, even after earlier pieces succeeded.
    if (uint64_t(got) < piece)
      break;
  }
  return done;
}

int LoadSectorTable(FILEREC* file, int* failed) {
  // The table is read once per file. The flag is set only after every check has passed, so a
  // failed load is repeated in full by the next read.
  if (file->m_tableLoaded)
    return 1;
  uint32_t words = file->m_sectorCount + 1;
  int64_t  got   = ArchiveRead(file, file->m_block.offset, file->m_sectorTable, words * 4);
  if (got < 0) {
    ReadError(YErrFromErrno(errno), file->m_archive->m_name, "archive read failed");
    *failed = 1;
    return 0;
  }
  if (got < int64_t(words) * 4) {
    YErrSetLastError(YERR_HANDLE_EOF);
    *failed = 1;
    return 0;
  }
  // The table uses the file key minus 1; ExpandSector uses the key plus the sector number, so
  // sector 0 has the key itself.
  if (file->m_block.flags & DPK_FLAG_ENCRYPTED)
    DpkDecipher(file->m_sectorTable, words * 4, file->m_key - 1);
  // Every entry within [table size, stored size], and every stored sector at least one byte.
  uint32_t previous = words * 4 - 1;
  for (uint32_t i = 0; i < words; ++i) {
    uint32_t entry = file->m_sectorTable[i];
    // Strictly rising offsets make every later table[s + 1] - table[s] at least 1, so no length
    // wraps and stored[0] can be read. For 3 sectors 16, 900, 1800, 2500 passes if 2500 are
    // stored; 16, 900, 900 is refused.
    if ((i == 0 ? entry < words * 4 : entry <= previous) || entry > file->m_block.storedSize) {
      Corrupt(failed);
      return 0;
    }
    previous = entry;
  }
  file->m_tableLoaded = 1;
  return 1;
}

// One stored sector expanded to its full size in dest. The room bytes at dest (at least the full
// size) may be written: those past the sector are the following sectors' of the same read.
int ExpandSector(FILEREC* file, uint32_t sector, uint8_t* stored, uint32_t length, uint8_t* dest, size_t room,
                 int* failed) {
  ARCHIVEREC* archive = file->m_archive;
  uint32_t    full    = DpkSectorFullSize(file->m_block.fileSize, archive->m_sectorSize, sector);
  // Deciphers in place, so stored must be a private copy that is expanded only once; callers pass
  // the scratch buffer.
  if (file->m_block.flags & DPK_FLAG_ENCRYPTED)
    DpkDecipher(stored, length, file->m_key + sector);
  // A sector that takes up at least its full size was stored as it is and is only copied.
  if (length >= full) {
    memcpy(dest, stored, full);
    return 1;
  }
  size_t produced = full;
  int    ok;
  if (file->m_block.flags & DPK_FLAG_IMPLODE) {
    ok = YCompExplode(dest, &produced, stored, length, archive->m_name);
  } else {
    // Lossy audio methods do not reproduce the original bytes: no CRC-32 test.
    if (stored[0] > 63 && file->m_crcState != YFILE_CRC_IDLE)
      file->m_crcState = YFILE_CRC_IDLE;
    ok = YCompDecompressRoom(dest, &produced, room > full ? room : full, stored, length, archive->m_name);
  }
  // Output shorter than the full size counts as a failure too, since the caller adds the full size
  // to its total.
  if (ok && produced == full)
    return 1;
  ReadError(YERR_FILE, archive->m_name, "sector decompression failed");
  *failed = 1;
  return 0;
}

uint8_t* ArchiveScratch(ARCHIVEREC* archive, uint32_t bytes) {
  // Grows but does not shrink, and old contents are lost when it grows. The buffer is shared by
  // all files of the archive, so its bytes hold good only until the next call.
  if (archive->m_scratchSize < bytes) {
    if (archive->m_scratch)
      YMEMFREE(archive->m_scratch);
    archive->m_scratch     = static_cast<uint8_t*>(YMEMALLOC(size_t(bytes) + 4));
    archive->m_scratchSize = bytes;
  }
  return archive->m_scratch;
}

// Sectors first .. first + count - 1 of a compressed file, read in runs of at most the read
// buffer's size of stored bytes (at least one sector) into the archive's scratch buffer; dest
// holds destBytes bytes.
uint32_t ReadCompressedSectors(FILEREC* file, uint32_t first, uint32_t count, uint8_t* dest, uint32_t destBytes,
                               int* failed) {
  if (!LoadSectorTable(file, failed))
    return 0;
  ARCHIVEREC*     archive = file->m_archive;
  const uint32_t* table   = file->m_sectorTable;
  uint32_t        done    = 0;
  // The bytes of dest these sectors fill, from its start.
  uint64_t filled = uint64_t(first + count) * archive->m_sectorSize;
  // The last sector may be short. For 10000 bytes in 4096-byte sectors, sectors 1 and 2 end at
  // 10000 and not 12288, so 5904 bytes of dest are filled.
  if (filled > file->m_block.fileSize)
    filled = file->m_block.fileSize;
  filled -= uint64_t(first) * archive->m_sectorSize;
  if (filled > destBytes)
    filled = destBytes;
  for (uint32_t s = first, end = first + count; s < end;) {
    uint32_t last = s + 1;
    // The first sector is taken without a test, so a sector larger than the read buffer still
    // makes progress. last stays below end here, so last + 1 is at most the index of the table's
    // final entry.
    while (last < end && table[last + 1] - table[s] <= file->m_readBuffer)
      ++last;
    uint32_t start   = table[s];
    uint32_t bytes   = table[last] - start;
    uint8_t* scratch = ArchiveScratch(archive, bytes);
    int64_t  got     = ArchiveRead(file, file->m_block.offset + start, scratch, bytes);
    if (got < 0) {
      ReadError(YErrFromErrno(errno), archive->m_name, "archive read failed");
      *failed = 1;
      return 0;
    }
    for (; s < last; ++s) {
      // A sector cut off by the end of the disk file cannot be expanded. The complete ones before
      // it are still delivered, with an end-of-file error but without setting failed.
      if (int64_t(table[s + 1] - start) > got) {
        YErrSetLastError(YERR_HANDLE_EOF);   // only the sectors that arrived complete
        return done;
      }
      size_t at = size_t(s - first) * archive->m_sectorSize;
      // The last argument but one lets the decoder write beyond this sector, into space that later
      // sectors of the same read overwrite. A failure returns 0, whatever was expanded before.
      if (!ExpandSector(file, s, scratch + (table[s] - start), table[s + 1] - table[s], dest + at,
                        filled > at ? size_t(filled - at) : 0, failed))
        return 0;
      done += DpkSectorFullSize(file->m_block.fileSize, archive->m_sectorSize, s);
    }
  }
  return done;
}

uint32_t ReadStoredSectors(FILEREC* file, uint32_t offset, uint32_t count, uint8_t* dest, int* failed) {
  ARCHIVEREC* archive = file->m_archive;
  // Stored data needs no scratch buffer: it is read straight into dest and deciphered there.
  int64_t     got     = ArchiveRead(file, file->m_block.offset + offset, dest, count);
  if (got < 0) {
    ReadError(YErrFromErrno(errno), archive->m_name, "archive read failed");
    *failed = 1;
    return 0;
  }
  if (got < int64_t(count))
    YErrSetLastError(YERR_HANDLE_EOF);
  if (file->m_block.flags & DPK_FLAG_ENCRYPTED) {
    uint32_t ss = archive->m_sectorSize;
    // Each sector has its own key, so deciphering goes sector by sector, with a shorter last
    // piece. With offset 8192 and 4096-byte sectors, at = 4096 is sector 3 and uses the key plus
    // 3.
    for (uint32_t at = 0; at < got; at += ss)
      DpkDecipher(dest + at, size_t(got - at < ss ? got - at : ss), file->m_key + (offset + at) / ss);
  }
  return uint32_t(got);
}

// Whole sectors from a sector-aligned offset; the byte count, up to the last sector's full size.
uint32_t ReadSectors(FILEREC* file, uint32_t offset, uint8_t* dest, uint32_t count, int* failed) {
  uint32_t ss = file->m_archive->m_sectorSize;
  YPARAMCHECK(!(offset & (ss - 1)), "!(location & (file->archive->sectorsize-1))");
  uint32_t first = offset / ss;
  if (first >= file->m_sectorCount || !count)
    return 0;
  // Rounds up: 5000 bytes in 4096-byte sectors ask for 2. For a compressed file these are written
  // whole, so dest must hold the full size of each sector.
  uint32_t n = uint32_t((uint64_t(count) + ss - 1) / ss);
  if (n > file->m_sectorCount - first)
    n = file->m_sectorCount - first;
  if (file->m_block.flags & DPK_FLAG_COMPRESSED)
    return ReadCompressedSectors(file, first, n, dest, count, failed);
  uint64_t end = uint64_t(offset) + count;
  if (end > file->m_block.fileSize)
    count = file->m_block.fileSize - offset;
  return ReadStoredSectors(file, offset, count, dest, failed);
}

// The archive's one-sector cache: the bytes the sector holds, in m_cacheBuffer.
uint32_t ReadSectorCached(FILEREC* file, uint32_t offset, int* failed) {
  ARCHIVEREC* archive = file->m_archive;
  // A hit needs both the same record and the same sector start. Callers keep other readers of the
  // archive out, as the key and the buffer belong to all its files.
  if (archive->m_cacheFile == file && archive->m_cacheOffset == offset)
    return archive->m_cacheBytes;
  // The buffer is about to be overwritten, so its key is cleared first; after a failed read
  // nothing claims to be cached.
  archive->m_cacheFile = nullptr;
  uint32_t want = archive->m_sectorSize;
  if (!(file->m_block.flags & DPK_FLAG_COMPRESSED) && file->m_block.fileSize - offset < want)
    want = file->m_block.fileSize - offset;
  uint32_t got = ReadSectors(file, offset, archive->m_cacheBuffer, want, failed);
  if (*failed)
    return 0;
  archive->m_cacheFile   = file;
  archive->m_cacheOffset = offset;
  archive->m_cacheBytes  = got;
  return got;
}

uint32_t ReadRangeBody(FILEREC* file, uint32_t offset, uint8_t* dest, uint32_t count, int* failed) {
  ARCHIVEREC* archive = file->m_archive;
  uint32_t    ss      = archive->m_sectorSize;
  uint32_t    done    = 0;
  // Splits the range into a partial first sector, whole sectors read straight into dest, and a
  // partial last one. With 4096-byte sectors, 10000 bytes from offset 1000 become 3096 + 4096 +
  // 2808.
  uint32_t    inner   = offset & (ss - 1);
  if (inner) {
    uint32_t held = ReadSectorCached(file, offset - inner, failed);
    // A short sector may end before the wanted byte; without the test the subtraction would wrap.
    uint32_t n    = held > inner ? held - inner : 0;
    if (n > count)
      n = count;
    memcpy(dest, archive->m_cacheBuffer + inner, n);
    done = n;
    // A sector holding less than its full size is the file's last or was cut short, so nothing can
    // follow it.
    if (*failed || held < ss || done == count)
      return done;
  }
  uint32_t whole = (count - done) / ss * ss;
  if (whole) {
    uint32_t got = ReadSectors(file, offset + done, dest + done, whole, failed);
    done += got < whole ? got : whole;
    if (*failed || got < whole || done == count)
      return done;
  }
  // The tail goes through the cache, so a sequential reader finds this sector there when its next
  // read begins in the middle of it. On failure held is 0 and nothing is copied.
  uint32_t held = ReadSectorCached(file, offset + done, failed);
  uint32_t n    = count - done < held ? count - done : held;
  memcpy(dest + done, archive->m_cacheBuffer, n);
  return done + n;
}

// ---- reads -----------------------------------------------------------------------------------
// A cache fill: 4096 bytes, or the rest of the current sector when that is no more.
uint32_t CacheFill(const FILEREC* file) {
  uint64_t ss        = file->m_archive->m_sectorSize;
  // With 4096-byte sectors, position 5000 gives an end of 8192 and a fill of 3192. That brings the
  // next fill onto a sector boundary.
  uint64_t sectorEnd = (file->m_position / ss + 1) * ss;
  uint64_t toEnd     = sectorEnd - file->m_position;
  return toEnd <= YFILE_READCACHE_SIZE ? uint32_t(toEnd) : YFILE_READCACHE_SIZE;
}

int ReadDiskFile(FILEREC* file, void* buffer, uint32_t count, uint32_t* bytesRead) {
  uint32_t done = 0;
  while (done < count) {
    // Uses the descriptor's own position, which YFileSetArchiveFilePointer moves with lseek;
    // m_position plays no part for disk files.
    ssize_t n = read(file->m_fd, static_cast<uint8_t*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      YErrSetLastError(YErrFromErrno(errno));
      break;
    }
    if (n == 0) {
      YErrSetLastError(YERR_HANDLE_EOF);
      break;
    }
    done += uint32_t(n);
  }
  if (bytesRead)
    *bytesRead = done;
  // Success means every requested byte arrived. A shorter read returns 0, yet bytesRead still
  // tells how much was delivered.
  return done == count;
}

// The range read itself: through the I/O thread in read-ahead mode, else under the archive lock.
uint32_t ReadTarget(FILEREC* file, void* target, uint32_t want, YFILECALLBACK* callback, int* failed) {
  if (file->m_archive->m_readAhead)
    return YFileIoRead(file, file->m_position, target, want, nullptr, callback, failed);
  // Sector cache and scratch buffer are shared by all files of the archive, so the lock covers the
  // whole range read.
  TYLockGuard<YCritSect> guard(file->m_archive->m_lock);
  uint32_t got = YFileReadRange(file, file->m_position, target, want, failed);
  YFileFinishCrc(file);
  return got;
}

int ReadArchived(FILEREC* file, uint8_t* out, uint32_t count, uint32_t* bytesRead, YFILECALLBACK* callback) {
  uint32_t done = 0;
  // Bytes left over from an earlier fill are at the current position and go out first, so the fill
  // worked out below starts from the position after them.
  if (file->m_readCachePos < file->m_readCacheBytes) {
    uint32_t n = file->m_readCacheBytes - file->m_readCachePos;
    if (n > count)
      n = count;
    memcpy(out, file->m_readCache + file->m_readCachePos, n);
    file->m_readCachePos += n;
    file->m_position     += n;
    done = n;
  }
  int failed = 0;
  if (done < count) {
    uint32_t rest    = count - done;
    uint32_t fill    = CacheFill(file);
    // Small requests read a whole fill and keep the surplus. At position 0 with 4096-byte sectors
    // a request for 100 bytes reads 4096, delivers 100 and leaves 3996 for later calls. Larger
    // requests go straight to the caller's buffer.
    int      toCache = rest < fill;
    uint8_t* target  = toCache ? file->m_readCache : out + done;
    // Emptied before the read, because the target may be the cache itself and a failed read must
    // not leave old counts over new bytes.
    file->m_readCachePos = file->m_readCacheBytes = 0;
    uint32_t got     = ReadTarget(file, target, toCache ? fill : rest, callback, &failed);
    uint32_t deliver = got < rest ? got : rest;
    if (toCache && !failed) {
      memcpy(out + done, file->m_readCache, deliver);
      file->m_readCacheBytes = got;
      file->m_readCachePos   = deliver;
    }
    // After a failure none of the newly read bytes count and the position does not pass them;
    // bytes already served from the read cache still do.
    if (failed)
      deliver = 0;
    file->m_position += deliver;
    done += deliver;
  }
  if (bytesRead)
    *bytesRead = done;
  if (failed)
    return 0;
  // Can happen only on the read that completes a straight pass over the file. Going idle first
  // makes one pass report its mismatch once.
  if (file->m_crcState == YFILE_CRC_FINISHED && file->m_crc != file->m_block.crc32) {
    file->m_crcState = YFILE_CRC_IDLE;
    ReadError(YERR_FILE, file->m_name, "CRC-32 mismatch");
    return 0;
  }
  if (done < count) {
    YErrSetLastError(YERR_HANDLE_EOF);
    return 0;
  }
  return 1;
}

void SignalCompletion(YFILECOMPLETION* completion, uint32_t bytes, int ok) {
  if (!completion)
    return;
  // The results are stored before the event is set, so a thread woken by it finds them complete.
  completion->bytesRead = bytes;
  completion->ok        = ok;
  if (completion->event)
    completion->event->Set();
}

}  // namespace

// ---- shared with the I/O thread --------------------------------------------------------------
FILEREC* YFileAcquireFile(FILEREC* file) {
  TYLockGuard<YLazyCritSect> guard(s_fileLock);
  // Finds the record by comparing pointers, as AcquireArchive does, so a stale handle is refused
  // without being read. The reference keeps the record alive until YFileReleaseFile, even if
  // another thread closes the handle.
  for (FILEREC* f = s_files.Head(); f; f = s_files.Next(f))
    if (f == file) {
      ++f->m_refCount;
      return f;
    }
  YErrSetLastError(YERR_INVALID_HANDLE);
  return nullptr;
}

void YFileReleaseFile(FILEREC* file) {
  int last;
  {
    TYLockGuard<YLazyCritSect> guard(s_fileLock);
    last = --file->m_refCount == 0;
    if (last)
      file->m_link.Unlink();
  }
  if (last)
    DestroyFile(file);
}

uint32_t YFileReadRange(FILEREC* file, uint32_t offset, void* dest, uint32_t count, int* failed) {
  uint32_t size = file->m_block.fileSize;
  if (offset >= size)
    return 0;
  // Subtracting from size instead of adding to offset avoids an overflow for large counts.
  if (count > size - offset)
    count = size - offset;
  // A read from 0 starts a new CRC run. The run goes on only while each read begins where the last
  // one ended; with 4096 bytes covered, a read at 8192 ends it.
  if (offset == 0 && file->m_crcEnabled) {
    file->m_crc        = 0;
    file->m_crcCovered = 0;
    file->m_crcState   = YFILE_CRC_RUNNING;
  } else if (offset != file->m_crcCovered) {
    file->m_crcState = YFILE_CRC_IDLE;
  }
  uint32_t done = ReadRangeBody(file, offset, static_cast<uint8_t*>(dest), count, failed);
  if (*failed)
    file->m_crcState = YFILE_CRC_IDLE;
  // Tested again after the read, since ExpandSector may have gone idle over lossy audio. Only the
  // bytes that arrived are added.
  if (file->m_crcState == YFILE_CRC_RUNNING) {
    file->m_crc         = DpkCrc32(file->m_crc, dest, done);
    file->m_crcCovered += done;
  }
  return done;
}

void YFileFinishCrc(FILEREC* file) {
  if (file->m_crcState == YFILE_CRC_RUNNING && file->m_crcCovered == file->m_block.fileSize)
    file->m_crcState = YFILE_CRC_FINISHED;
}

int64_t YFileDiskRead(int fd, const char* path, uint64_t offset, void* dest, uint32_t bytes) {
  // Called once per request, before it, however many preads follow. Calls with a null path are not
  // shown to the hook.
  if (YFILEREADHOOK hook = s_readHook.load())
    if (path)
      hook(path, offset, bytes);
  uint32_t done = 0;
  while (done < bytes) {
    // pread takes its own offset and leaves the descriptor's position alone, so files sharing one
    // archive descriptor do not disturb each other. A short result means end of file; -1 leaves
    // errno for the caller.
    ssize_t n = pread(fd, static_cast<uint8_t*>(dest) + done, bytes - done, off_t(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    done += uint32_t(n);
  }
  return done;
}

// ---- archives --------------------------------------------------------------------------------
int YFileOpenArchive(const char* path, int32_t priority, uint32_t flags, ARCHIVEREC** archive) {
  YPARAMCHECK(path, "archivename");
  YPARAMCHECK(*path, "*archivename");
  YPARAMCHECK(archive, "handle");
  *archive = nullptr;
  DpkScrambleTable();
  // Checked up front because ToInternalName would silently cut a longer path, and another file
  // might then be opened.
  if (YStrLen(path) >= YFILE_PATH_CHARS) {
    YErrSetLastError(YFILE_ERR_BAD_PATHNAME);
    return 0;
  }
  char name[YFILE_PATH_CHARS];
  ToInternalName(path, name, sizeof name);
  struct stat st;
  // A relative name is tried as given, from the current folder, and then below the base path. If
  // neither exists, OpenDisk fails and supplies the error.
  if (!StatPath(name, &st) && !IsAbsolute(name)) {
    char joined[YFILE_PATH_CHARS];
    if (JoinBase(name, joined, sizeof joined))
      YStrCopy(name, joined, sizeof name);
  }
  int fd = OpenDisk(name);
  if (fd < 0) {
    YErrSetLastError(YErrFromErrno(errno));
    return 0;
  }
  ARCHIVEREC* a = new (YMEMALLOCZ(sizeof(ARCHIVEREC))) ARCHIVEREC;
  YStrCopy(a->m_name, name, sizeof a->m_name);
  a->m_fd             = fd;
  a->m_refCount       = 1;
  a->m_priority       = priority;
  a->m_readAhead      = (flags & YFILE_ARCHIVE_READAHEAD) != 0;
  a->m_noDiskOverride = (flags & YFILE_ARCHIVE_NODISK) != 0;
  // If fstat fails the size is 0, FindHeader has no candidate, and the open ends as a bad archive.
  a->m_fileSize       = fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
  // The order matters: FindHeader fills m_header, CheckHeader proves its counts and extents, and
  // LoadTables allocates and reads by them.
  if (!FindHeader(a) || !CheckHeader(a) || !LoadTables(a)) {
    DestroyArchive(a);
    YErrSetLastError(YFILE_ERR_BADARCHIVE);
    return 0;
  }
  a->m_sectorSize  = uint32_t(DpkSectorSize(a->m_header.sectorShift));
  a->m_cacheBuffer = static_cast<uint8_t*>(YMEMALLOC(a->m_sectorSize));
  // Other threads can find the archive from here on, so the sector size and cache buffer must be
  // in place before it.
  LinkArchive(a);
  // Must come before LoadAttributes: in read-ahead mode its reads already pass through
  // YFileIoRead.
  if (a->m_readAhead)
    YFileStartIoThread();
  *archive = a;
  LoadAttributes(a);
  // An archive without an attributes file is fine, but the lookup for it has set an error; this
  // clears it.
  YErrSetLastError(0);
  return 1;
}

int YFileCloseArchive(ARCHIVEREC* archive) {
  YPARAMCHECK(archive, "handle");
  // Checks the handle and holds a temporary reference, so dropping the set's reference below
  // cannot bring the count to 0 while the record is still in use.
  ARCHIVEREC* a = AcquireArchive(archive);
  if (!a)
    return 0;
  {
    TYLockGuard<YLazyCritSect> guard(s_archiveLock);
    // New lookups no longer find the archive, and a second close is refused. Files still open have
    // references of their own, so the record lives until the last of them goes.
    a->m_link.Unlink();
    --a->m_refCount;   // the set's reference
  }
  ReleaseArchive(a);
  return 1;
}

// ---- files -----------------------------------------------------------------------------------
int YFileHasArchiveFile(ARCHIVEREC* archive, const char* name, uint32_t searchFlags) {
  YPARAMCHECK(name, "filename");
  YPARAMCHECK(*name, "*filename");
  DpkScrambleTable();
  char internal[YFILE_PATH_CHARS];
  ToInternalName(name, internal, sizeof internal);
  FINDRESULT result = {};
  int        found  = FindArchiveFile(archive, internal, searchFlags, &result);
  // Only the answer is wanted, so the reference taken by the lookup goes straight back.
  if (found == YFILE_FOUND_ARCHIVE)
    ReleaseArchive(result.archive);
  return found;
}

int YFileOpenArchiveFile(ARCHIVEREC* archive, const char* name, uint32_t searchFlags, FILEREC** file) {
  YPARAMCHECK(name, "filename");
  YPARAMCHECK(*name, "*filename");
  YPARAMCHECK(file, "handle");
  *file = nullptr;
  DpkScrambleTable();
  char internal[YFILE_PATH_CHARS];
  ToInternalName(name, internal, sizeof internal);
  FINDRESULT result = {};
  int        found  = FindArchiveFile(archive, internal, searchFlags, &result);
  if (!found)
    return 0;
  FILEREC* f = NewFile(internal);
  if (found == YFILE_FOUND_DISK) {
    f->m_fd = OpenDisk(result.path);
    if (f->m_fd < 0) {
      YErrSetLastError(YErrFromErrno(errno));
      DestroyFile(f);
      return 0;
    }
    f->m_diskPath = YStrDup(result.path, __FILE__, __LINE__);
  } else if (!SetUpArchivedFile(f, result.archive, result.block)) {
    // Also releases the archive, through m_archive. The error is set afterwards so that the
    // clean-up cannot replace it.
    DestroyFile(f);
    YErrSetLastError(YFILE_ERR_BADARCHIVE);
    return 0;
  }
  // Comes last: the handle passes YFileAcquireFile only once the record is complete.
  LinkFile(f);
  *file = f;
  return found;
}

int YFileReadArchiveFile(FILEREC* file, void* buffer, uint32_t count, uint32_t* bytesRead,
                         YFILECOMPLETION* completion, YFILECALLBACK* callback) {
  YPARAMCHECK(file, "handle");
  if (bytesRead)
    *bytesRead = 0;
  if (!count) {
    SignalCompletion(completion, 0, 1);
    return 1;
  }
  YPARAMCHECK(buffer, "buffer");
  // The extra reference keeps the record alive during the read if another thread closes the
  // handle.
  FILEREC* f = YFileAcquireFile(file);
  if (!f)
    return 0;
  int ok;
  f->m_lock.Enter();
  if (completion) {
    int failed = 0;
    // A request with a completion names its own offset, so the file's position is neither used
    // here nor moved, and bytesRead keeps its 0.
    YFileIoRead(f, completion->offset, buffer, count, completion, callback, &failed);
    ok = !failed;
  } else if (f->m_fd >= 0) {
    ok = ReadDiskFile(f, buffer, count, bytesRead);
  } else {
    ok = ReadArchived(f, static_cast<uint8_t*>(buffer), count, bytesRead, callback);
  }
  f->m_lock.Leave();
  YFileReleaseFile(f);
  return ok;
}

uint32_t YFileSetArchiveFilePointer(FILEREC* file, int32_t distance, int32_t* high, uint32_t method) {
  YPARAMCHECK(file, "handle");
  // Positions are 32 bits, so any high word other than 0 is refused, including the -1 that would
  // go with a negative distance.
  if (high && *high) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return 0xFFFFFFFF;
  }
  FILEREC* f = YFileAcquireFile(file);
  if (!f)
    return 0xFFFFFFFF;
  uint32_t result;
  f->m_lock.Enter();
  if (f->m_fd >= 0) {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t at = method < 3 ? lseek(f->m_fd, distance, whence[method]) : -1;
    result   = at < 0 ? 0xFFFFFFFF : uint32_t(at);
    if (at < 0)
      YErrSetLastError(method < 3 ? YErrFromErrno(errno) : YERR_INVALID_PARAMETER);
  } else {
    int64_t size = f->m_block.fileSize, at = f->m_position;
    // From the start the distance counts as unsigned, so -1 means 4294967295; from the position or
    // the end it is signed and stops at 0. With size 100, method 2 and distance -150 give 0. A
    // position beyond the end is accepted, and reads there report end of file.
    if (method == 0)
      at = uint32_t(distance);
    else if (method == 1)
      at = at + distance < 0 ? 0 : at + distance;
    else if (method == 2)
      at = size + distance < 0 ? 0 : size + distance;
    f->m_position     = uint32_t(at);
    // The cached bytes belong to the old position and would otherwise be served at the new one.
    f->m_readCachePos = f->m_readCacheBytes = 0;
    // A seek ends a straight read: the CRC-32 test waits for the next read from 0.
    if (f->m_crcState == YFILE_CRC_RUNNING)
      f->m_crcState = YFILE_CRC_IDLE;
    result            = f->m_position;
  }
  f->m_lock.Leave();
  YFileReleaseFile(f);
  return result;
}

uint32_t YFileGetArchiveFileSize(FILEREC* file, uint32_t* high) {
  YPARAMCHECK(file, "handle");
  FILEREC* f = YFileAcquireFile(file);
  if (!f)
    return 0xFFFFFFFF;
  uint64_t size = f->m_block.fileSize;
  struct stat st;
  // A loose file is measured at the time of the call; an archived one has the size copied from its
  // block entry.
  if (f->m_fd >= 0)
    size = fstat(f->m_fd, &st) == 0 ? uint64_t(st.st_size) : 0;
  if (high)
    *high = uint32_t(size >> 32);
  YFileReleaseFile(f);
  return uint32_t(size);
}

int YFileCloseArchiveFile(FILEREC* file) {
  YPARAMCHECK(file, "handle");
  FILEREC* f = YFileAcquireFile(file);
  if (!f)
    return 0;
  // Waits for a read or seek now running under this lock to finish before the handle is taken
  // away.
  f->m_lock.Enter();
  f->m_lock.Leave();
  {
    TYLockGuard<YLazyCritSect> guard(s_fileLock);
    // Two threads may both have acquired the handle to close it. Only the one that finds it linked
    // drops the list's reference; the other merely returns its own.
    if (f->m_link.IsLinked()) {
      f->m_link.Unlink();
      --f->m_refCount;   // the list's reference
    }
  }
  YFileReleaseFile(f);
  return 1;
}

// ---- settings --------------------------------------------------------------------------------
int YFileSetArchiveBasePath(const char* path) {
  YPARAMCHECK(path, "path");
  size_t len  = YStrLen(path);
  int    need = len && path[len - 1] != '\\' && path[len - 1] != '/';
  // Counts the added "\" and the terminator: "data" needs 6 bytes. An empty path is accepted and
  // makes GetBasePath fall back to the program's folder.
  if (len + need + 1 > YFILE_PATH_CHARS) {
    YErrSetLastError(YFILE_ERR_BAD_PATHNAME);
    return 0;
  }
  TYLockGuard<YLazyCritSect> guard(s_configLock);
  ToInternalName(path, s_config.basePath, sizeof s_config.basePath);
  if (need)
    YStrAppend(s_config.basePath, "\\", sizeof s_config.basePath);
  return 1;
}

void YFileSetArchiveLocale(uint16_t locale, uint8_t platform) {
  TYLockGuard<YLazyCritSect> guard(s_configLock);
  // Affects later lookups only; files already open keep the block they were given.
  s_config.locale   = locale;
  s_config.platform = platform;
}

void YFileSetReadErrorPolicy(int policy) {
  TYLockGuard<YLazyCritSect> guard(s_configLock);
  s_config.readErrorPolicy = policy;
}

int YFileGetReadErrorPolicy() {
  TYLockGuard<YLazyCritSect> guard(s_configLock);
  return s_config.readErrorPolicy;
}

void YFileSetArchiveReadHook(YFILEREADHOOK hook) { s_readHook = hook; }

// ---- shut-down -------------------------------------------------------------------------------
void YFileDestroyArchives() {
  // The I/O side is finished first, since its requests work on the file and archive records
  // destroyed below.
  YFileDrainRequests();
  YFileStopIoThread();
  YFileDeleteRequests();
  // Files go before archives, because DestroyFile still uses the archive and returns a reference
  // to it. Each record is unlinked under the lock but destroyed outside it, as DestroyFile takes
  // other locks.
  for (;;) {
    FILEREC* f;
    {
      TYLockGuard<YLazyCritSect> guard(s_fileLock);
      f = s_files.Head();
      if (!f)
        break;
      f->m_link.Unlink();
    }
    YErrReportLeakedHandle("HYFILE", f->m_name);
    DestroyFile(f);
  }
  for (;;) {
    ARCHIVEREC* a;
    {
      TYLockGuard<YLazyCritSect> guard(s_archiveLock);
      a = s_archives.Head();
      if (!a)
        break;
      a->m_link.Unlink();
    }
    YErrReportLeakedHandle("HYARCHIVE", a->m_name);
    // Destroyed whatever its count says: the files that held references are gone by now. Archives
    // closed earlier but kept alive by open files went with the last of those files.
    DestroyArchive(a);
  }
}
