// YZip: zip archives through stdio, entries inflated with zlib as raw deflate data.
#include "YZip.h"

#include "YErr.h"
#include "YLock.h"
#include "YMem.h"
#include "YStr.h"
#include "stpl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

// Linked into State().archives while it exists. Each open ZIPFILE reaches it through its directory
// entry, so m_openFileCount must be back at 0 before it is destroyed.
struct ZipFileArchive {
  TYLink<ZipFileArchive> m_link;
  FILE*                  m_file;
  char                   m_path[ZIPFILE_MAX_PATH];
  int32_t                m_openFileCount;
};

// Lives in the one table shared by all open archives, where a name may occur only once.
struct ZipFileDirEntry : TYHashObject<ZipFileDirEntry, HASHKEY_STRI> {
  ZipFileArchive*        m_archive;
  char                   m_name[ZIPFILE_MAX_PATH];   // "/" replaced by "\"
  uint64_t               m_dataOffset;               // file position of the first data byte
  uint32_t               m_compressedSize;
  uint32_t               m_uncompressedSize;
  uint16_t               m_method;
};

// One open entry. For deflated data m_position is where the caller reads and m_uncompressedRead is
// where the inflater stands; the second never passes the first, and the next read closes the gap.
// m_stream points into m_input, so the struct must stay at its address.
struct ZIPFILE {
  ZipFileDirEntry*       m_dirEntry;
  uint32_t               m_flags;
  uint32_t               m_position;                 // uncompressed offset of the next read
  uint32_t               m_compressedRead;
  uint32_t               m_uncompressedRead;         // bytes produced by the inflater so far
  z_stream               m_stream;
  uint8_t                m_input[4096];
};

namespace {

constexpr uint32_t SIG_END     = 0x06054B50;
constexpr uint32_t SIG_CENTRAL = 0x02014B50;
constexpr uint32_t SIG_LOCAL   = 0x04034B50;
constexpr size_t   END_SIZE     = 22;
constexpr size_t   CENTRAL_SIZE = 46;
constexpr size_t   LOCAL_SIZE   = 30;
constexpr long     END_SEARCH   = 65558;             // end record plus the longest comment
constexpr uint64_t MAX_ENTRY    = 1u << 30;          // uncompressed size accepted at most
constexpr uint64_t MAX_RATIO    = 1032;              // deflate's best ratio

typedef TYList<ZipFileArchive, &ZipFileArchive::m_link> ARCHIVELIST;
typedef TYHashTable<ZipFileDirEntry, HASHKEY_STRI>       ENTRYTABLE;

struct ZIPSTATE {
  YLazyCritSect lock;      // the list, the table and the open-file counts
  ARCHIVELIST   archives;
  ENTRYTABLE    entries;
};

// Built on first use, so it is ready even for a call made during static initialisation.
ZIPSTATE& State() {
  static ZIPSTATE s_state;
  return s_state;
}

uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
// Assembled byte by byte, so host byte order and alignment do not matter: 50 4B 05 06 gives
// 0x06054B50. The casts keep the top byte from being shifted into the sign of an int.
uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

voidpf ZAlloc(voidpf, uInt items, uInt size) {
  // Widening before the multiplication keeps the product of two 32-bit counts from wrapping where
  // size_t is 64 bits.
  return YMemAlloc((size_t)items * size, __FILE__, __LINE__, YMEM_ZEROFILL);
}

void ZFree(voidpf, voidpf address) {
  YMemFree(address, __FILE__, __LINE__, 0);
}

int ReadExact(FILE* file, void* buffer, size_t size) {
  return fread(buffer, 1, size, file) == size;
}

// fseek accepts a position past the end of the file, so a skip that goes too far shows up only in
// a later read or range check.
int Skip(FILE* file, long bytes) {
  return fseek(file, bytes, SEEK_CUR) == 0;
}

void SlashesToBackslashes(char* name) {
  for (; *name; ++name)
    if (*name == '/')
      *name = '\\';
}

// The length test leaves room for the terminator. An entry "a/b.txt" is kept as "a\b.txt", and
// lookups must use that form because FindEntry does not convert the name it is given.
int ReadName(FILE* file, uint16_t length, char* name) {
  if (length >= ZIPFILE_MAX_PATH || !ReadExact(file, name, length))
    return 0;
  name[length] = 0;
  SlashesToBackslashes(name);
  return 1;
}

// The end record lies in the last END_SEARCH bytes; the first signature found there is taken.
int FindEndRecord(FILE* file, uint8_t* record) {
  if (fseek(file, 0, SEEK_END) != 0)
    return 0;
  long size  = ftell(file);
  long start = size > END_SEARCH ? size - END_SEARCH : 0;
  // The size test also catches the -1 of a failed ftell.
  if (size < (long)END_SIZE || fseek(file, start, SEEK_SET) != 0)
    return 0;
  size_t   length = (size_t)(size - start);
  uint8_t* window = static_cast<uint8_t*>(YMEMALLOC(length));
  int      found  = 0;
  if (ReadExact(file, window, length)) {
    // The loop bound keeps the copied record inside the window: in a 100-byte file the last offset
    // tried is 78.
    for (size_t i = 0; i + END_SIZE <= length && !found; ++i) {
      if (Get32(window + i) == SIG_END) {
        memcpy(record, window + i, END_SIZE);
        found = 1;
      }
    }
  }
  YMEMFREE(window);
  return found;
}

// The caller holds State().lock, since the table may change under any other open or close.
ZipFileDirEntry* FindEntry(const char* name) {
  ENTRYTABLE& table = State().entries;
  if (table.SlotMask() == -1)
    return nullptr;
  return table.Find(YStrHashI(name), name);
}

void RemoveEntries(ZipFileArchive* archive) {
  ENTRYTABLE& table = State().entries;
  for (ZipFileDirEntry* entry = table.Head(); entry;) {
    // The successor is fetched first because the entry is gone after Delete.
    ZipFileDirEntry* next = table.Next(entry);
    if (entry->m_archive == archive)
      table.Delete(entry);
    entry = next;
  }
  if (!table.Head())
    table.Destroy();
}

// Also cleans up after a failed open, when m_file may be null and only some of the entries were
// added. The archive comes from placement new, so its destructor is run by hand before the memory
// is released. The caller holds the lock.
void DestroyArchive(ZipFileArchive* archive) {
  YASSERT(archive->m_openFileCount == 0);
  if (archive->m_file)
    fclose(archive->m_file);
  RemoveEntries(archive);
  archive->m_link.Unlink();
  archive->~ZipFileArchive();
  YMEMFREE(archive);
}

// One central directory entry and its local header; leaves the file at the next central entry.
int ReadEntry(ZipFileArchive* archive, long fileSize) {
  FILE*   file = archive->m_file;
  uint8_t central[CENTRAL_SIZE];
  char    name[ZIPFILE_MAX_PATH];
  if (!ReadExact(file, central, sizeof(central)) || Get32(central) != SIG_CENTRAL)
    return 0;
  uint16_t method     = Get16(central + 10);
  uint32_t compSize   = Get32(central + 20);
  uint32_t uncompSize = Get32(central + 24);
  uint16_t nameLength = Get16(central + 28);
  uint32_t localAt    = Get32(central + 42);
  if (!ReadName(file, nameLength, name))
    return 0;
  // Passes over the extra field and the file comment, which brings the file to the next central
  // entry.
  if (!Skip(file, (long)Get16(central + 30) + Get16(central + 32)))
    return 0;
  // One entry with another method makes the whole archive fail to open, as does every other 0
  // returned here.
  if (method != ZIPFILE_STORED && method != ZIPFILE_DEFLATED)
    return 0;
  // The table spans all open archives, so a name already provided by another archive is refused
  // too.
  if (FindEntry(name))
    return 0;
  long next = ftell(file);

  uint8_t local[LOCAL_SIZE];
  char    localName[ZIPFILE_MAX_PATH];
  if (fseek(file, (long)localAt, SEEK_SET) != 0 || !ReadExact(file, local, sizeof(local)) ||
      Get32(local) != SIG_LOCAL)
    return 0;
  // Both names have had their slashes converted by ReadName, so they compare alike.
  if (!ReadName(file, Get16(local + 26), localName) || strcmp(name, localName) != 0)
    return 0;
  // The local header has its own extra length, which may differ from the central one, so only here
  // is the start of the data known. With the header at 0, a 5-byte name and no extra field, it is
  // 35.
  if (!Skip(file, Get16(local + 28)))
    return 0;
  long dataOffset = ftell(file);
  // The sum is taken in 64 bits so that a large compSize cannot wrap past the test.
  if (dataOffset < 0 || (uint64_t)dataOffset + compSize > (uint64_t)fileSize)
    return 0;

  // Added only after every check on the headers, so a refused entry leaves nothing in the table.
  ZipFileDirEntry* entry = State().entries.New(YStrHashI(name), name);
  entry->m_archive          = archive;
  YStrCopy(entry->m_name, name, sizeof(entry->m_name));
  entry->m_dataOffset       = (uint64_t)dataOffset;
  entry->m_compressedSize   = compSize;
  entry->m_uncompressedSize = uncompSize;
  entry->m_method           = method;
  return fseek(file, next, SEEK_SET) == 0;
}

int ReadDirectory(ZipFileArchive* archive) {
  FILE*   file = archive->m_file;
  uint8_t end[END_SIZE];
  if (!FindEndRecord(file, end))
    return 0;
  // FindEndRecord read up to the end of the file and left it there, so the position is the file
  // size. No seek may come between the two.
  long fileSize = ftell(file);
  // The disk numbers must match, and so must the entry counts for this disk and in total: archives
  // split over several volumes are refused.
  if (Get16(end + 4) != Get16(end + 6) || Get16(end + 8) != Get16(end + 10))
    return 0;
  uint16_t total = Get16(end + 10);
  if (fseek(file, (long)Get32(end + 16), SEEK_SET) != 0)
    return 0;
  for (uint16_t i = 0; i < total; ++i)
    if (!ReadEntry(archive, fileSize))
      return 0;
  return 1;
}

// Stored entries too: what a stored entry claims beyond its bytes is never read, and a whole
// load would allocate it first.
int SizeAcceptable(const ZipFileDirEntry* entry) {
  // Checked when an entry is opened, not when the directory is read, so YZipFileExists can report
  // an entry that YZipOpenFile refuses. 1000 compressed bytes may claim up to 1,032,000, and 0
  // compressed bytes only 0.
  if (entry->m_uncompressedSize > MAX_ENTRY)
    return 0;
  return (uint64_t)entry->m_uncompressedSize <= (uint64_t)entry->m_compressedSize * MAX_RATIO;
}

int StartInflater(ZIPFILE* fcb) {
  fcb->m_compressedRead   = 0;
  fcb->m_uncompressedRead = 0;
  memset(&fcb->m_stream, 0, sizeof(fcb->m_stream));
  fcb->m_stream.next_in  = fcb->m_input;
  // Empty input makes the first InflateStep fetch a chunk.
  fcb->m_stream.avail_in = 0;
  fcb->m_stream.zalloc   = ZAlloc;
  fcb->m_stream.zfree    = ZFree;
  fcb->m_flags |= ZIPFILE_FLAG_WANTINPUT;
  // Negative window bits select raw deflate data, without the zlib header and trailer.
  if (inflateInit2(&fcb->m_stream, -MAX_WBITS) != Z_OK)
    return 0;
  // Set only after success, so EndInflater calls inflateEnd only on a stream that was set up and
  // may itself be called repeatedly.
  fcb->m_flags |= ZIPFILE_FLAG_LIVE;
  return 1;
}

void EndInflater(ZIPFILE* fcb) {
  if (fcb->m_flags & ZIPFILE_FLAG_LIVE)
    inflateEnd(&fcb->m_stream);
  fcb->m_flags &= ~(ZIPFILE_FLAG_LIVE | ZIPFILE_FLAG_WANTINPUT);
}

// The error flag is never cleared: later reads and seeks on the handle return 0, and it can only
// be closed. The 0 lets callers return the call directly.
int Fail(ZIPFILE* fcb) {
  fcb->m_flags |= ZIPFILE_FLAG_ERROR;
  EndInflater(fcb);
  return 0;
}

// Entry data is read with pread, so reads of entries of one zip on several threads never share
// a file position. Returns the bytes read (fewer at the end of the file), or -1 on an error.
int64_t ReadAt(const ZIPFILE* fcb, uint64_t offset, void* dest, uint32_t bytes) {
  int      fd   = fileno(fcb->m_dirEntry->m_archive->m_file);
  uint32_t done = 0;
  // pread may deliver less than asked, so the loop goes on until all bytes are in or the file
  // ends.
  while (done < bytes) {
    ssize_t n = pread(fd, static_cast<uint8_t*>(dest) + done, bytes - done, (off_t)(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    done += (uint32_t)n;
  }
  return done;
}

// A stored entry ends at the smaller of its two sizes, so a read never runs into the next entry.
int ReadStored(ZIPFILE* fcb, void* buffer, uint32_t length, uint32_t* bytesRead) {
  const ZipFileDirEntry* entry = fcb->m_dirEntry;
  uint32_t end = entry->m_uncompressedSize < entry->m_compressedSize ? entry->m_uncompressedSize
                                                                     : entry->m_compressedSize;
  // With 100 bytes in the entry, position 90 and length 50, want is 10. At or past the end it is
  // 0, and the read returns 0 without setting the error flag.
  uint32_t want = fcb->m_position < end ? end - fcb->m_position : 0;
  if (want > length)
    want = length;
  if (!want)
    return 0;
  int64_t got = ReadAt(fcb, entry->m_dataOffset + fcb->m_position, buffer, want);
  if (got < 0)
    return Fail(fcb);
  fcb->m_position += (uint32_t)got;
  *bytesRead = (uint32_t)got;
  return got > 0;
}

int RefillInput(ZIPFILE* fcb) {
  const ZipFileDirEntry* entry = fcb->m_dirEntry;
  uint32_t left = entry->m_compressedSize - fcb->m_compressedRead;
  uint32_t take = left < sizeof(fcb->m_input) ? left : (uint32_t)sizeof(fcb->m_input);
  // A short read is as much a failure as -1. An entry of 10000 compressed bytes comes in as 4096,
  // 4096 and 1808.
  if (ReadAt(fcb, entry->m_dataOffset + fcb->m_compressedRead, fcb->m_input, take) != take)
    return 0;
  fcb->m_compressedRead   += take;
  fcb->m_stream.next_in    = fcb->m_input;
  fcb->m_stream.avail_in   = take;
  return 1;
}

// One inflate call into dest, fed with the next compressed chunk when its input is empty. The
// bytes produced, or -1 on an error. *end: the stream ended, or its compressed data is used up
// and zlib holds no more output. Output that zlib keeps back while the input runs dry comes out
// in later calls, so the end is only reached when a call makes no progress at all.
int64_t InflateStep(ZIPFILE* fcb, uint8_t* dest, uint32_t room, bool* end) {
  z_stream& stream = fcb->m_stream;
  if (!stream.avail_in && fcb->m_compressedRead < fcb->m_dirEntry->m_compressedSize && !RefillInput(fcb))
    return -1;
  uInt inBefore    = stream.avail_in;
  stream.next_out  = dest;
  stream.avail_out = room;
  int      result   = inflate(&stream, Z_SYNC_FLUSH);
  uint32_t produced = room - stream.avail_out;
  fcb->m_uncompressedRead += produced;
  if (result == Z_STREAM_END) {
    // This clears the live flag, so a later read returns 0 at once until a seek backwards starts a
    // new inflater.
    EndInflater(fcb);
    *end = true;
    return produced;
  }
  if (result == Z_BUF_ERROR && !produced && stream.avail_in == inBefore) {
    *end = true;   // a truncated stream: nothing more to come
    return 0;
  }
  return result == Z_OK ? (int64_t)produced : -1;
}

// Bytes between what the inflater produced and the position are inflated into the caller's
// buffer and dropped; output is cut at the entry's size.
int ReadDeflated(ZIPFILE* fcb, void* buffer, uint32_t length, uint32_t* bytesRead) {
  YASSERT(fcb->m_dirEntry->m_method == ZIPFILE_DEFLATED);
  // The stream has already ended; this is the end of the data, not an error.
  if (!(fcb->m_flags & ZIPFILE_FLAG_LIVE))
    return 0;
  uint32_t size = fcb->m_dirEntry->m_uncompressedSize;
  uint32_t want = fcb->m_position < size ? size - fcb->m_position : 0;
  if (want > length)
    want = length;
  if (!want)
    return 0;
  uint8_t* out  = static_cast<uint8_t*>(buffer);
  // Cannot go negative, because YZipSetFilePointer restarts the inflater for a target behind it.
  // With 100 bytes produced, position 5000 and length 1000, 4900 bytes are dropped in steps of at
  // most 1000, so the buffer can be overwritten even if nothing is delivered.
  uint32_t skip = fcb->m_position - fcb->m_uncompressedRead;
  bool     end  = false;
  while (skip && !end) {
    int64_t n = InflateStep(fcb, out, skip < length ? skip : length, &end);
    if (n < 0)
      return Fail(fcb);
    skip -= (uint32_t)n;
  }
  uint32_t delivered = 0;
  // A step may produce nothing and still not be at the end, so only the end flag, an error or
  // enough output stops the loop.
  while (!skip && !end && delivered < want) {
    int64_t n = InflateStep(fcb, out + delivered, want - delivered, &end);
    if (n < 0)
      return Fail(fcb);
    delivered += (uint32_t)n;
  }
  fcb->m_position += delivered;
  *bytesRead = delivered;
  return delivered > 0;
}

int InflateWhole(const uint8_t* source, uint32_t sourceSize, uint8_t* dest, uint32_t destSize) {
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  stream.zalloc = ZAlloc;
  stream.zfree  = ZFree;
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    return 0;
  stream.next_in   = const_cast<uint8_t*>(source);
  stream.avail_in  = sourceSize;
  stream.next_out  = dest;
  stream.avail_out = destSize;
  // Input and output are both complete, so one call must reach the end of the stream. Data longer
  // than destSize never gets to Z_STREAM_END, and shorter data fails the total_out test.
  int result = inflate(&stream, Z_FINISH);
  int ended  = inflateEnd(&stream) == Z_OK;
  return result == Z_STREAM_END && ended && stream.total_out == destSize;
}

}  // namespace

// ---- archives --------------------------------------------------------------------------------
ZipFileArchive* YZipOpenArchive(const char* path) {
  YPARAMCHECK(path, "archivename");
  ZIPSTATE& s = State();
  // Held while the directory is read, so no other thread sees an archive with only part of its
  // entries.
  TYLockGuard<YLazyCritSect> guard(s.lock);
  void*           mem     = YMEMALLOCZ(sizeof(ZipFileArchive));
  ZipFileArchive* archive = new (mem) ZipFileArchive;
  // Linked before anything can fail, since DestroyArchive unlinks on the failure path as well.
  s.archives.Link(archive);
  YStrCopy(archive->m_path, path, sizeof(archive->m_path));
  archive->m_file = fopen(path, "rb");
  if (!archive->m_file || !ReadDirectory(archive)) {
    DestroyArchive(archive);
    return nullptr;
  }
  return archive;
}

int YZipCloseArchive(ZipFileArchive* archive) {
  YPARAMCHECK(archive, "archive");
  ZIPSTATE& s = State();
  TYLockGuard<YLazyCritSect> guard(s.lock);
  // Files must be closed first: their handles point at entries that are deleted here.
  YASSERT(archive->m_openFileCount == 0);
  DestroyArchive(archive);
  return 1;
}

int YZipFileExists(const char* name) {
  YPARAMCHECK(name, "filename");
  ZIPSTATE& s = State();
  TYLockGuard<YLazyCritSect> guard(s.lock);
  return FindEntry(name) != nullptr;
}

// The lock stays held while proc runs, so opens and closes on other threads wait for it. A 0 from
// proc stops the walk, and the result is 1 either way. The current entry must survive the call, as
// Next is taken from it afterwards.
int YZipEnumFiles(ZipFileArchive* archive, ZIPENUMPROC proc, void* param) {
  YPARAMCHECK(archive, "archive");
  YPARAMCHECK(proc, "proc");
  ZIPSTATE& s = State();
  TYLockGuard<YLazyCritSect> guard(s.lock);
  for (ZipFileDirEntry* entry = s.entries.Head(); entry; entry = s.entries.Next(entry))
    if (entry->m_archive == archive && !proc(entry->m_name, param))
      break;
  return 1;
}

// ---- entries ---------------------------------------------------------------------------------
ZIPFILE* YZipOpenFile(const char* name, ZipFileArchive* archive) {
  YPARAMCHECK(name, "filename");
  ZIPSTATE& s = State();
  TYLockGuard<YLazyCritSect> guard(s.lock);
  ZipFileDirEntry* entry = FindEntry(name);
  // A null archive accepts the entry from whichever open archive has it.
  if (!entry || (archive && entry->m_archive != archive)) {
    YErrSetLastError(YERR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!SizeAcceptable(entry)) {
    YErrSetLastError(YERR_FILE);
    return nullptr;
  }
  ZIPFILE* fcb = static_cast<ZIPFILE*>(YMEMALLOCZ(sizeof(ZIPFILE)));
  YPARAMCHECK(fcb, "fcb");
  fcb->m_dirEntry = entry;
  if (entry->m_method == ZIPFILE_DEFLATED && !StartInflater(fcb)) {
    YMEMFREE(fcb);
    YErrSetLastError(YERR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Counted last, so the failures above have nothing to undo.
  ++entry->m_archive->m_openFileCount;
  return fcb;
}

int YZipCloseFile(ZIPFILE* fcb) {
  YPARAMCHECK(fcb, "fcb");
  ZIPSTATE& s = State();
  {
    TYLockGuard<YLazyCritSect> guard(s.lock);
    // Once the count drops another thread may close the archive and delete the entry, so nothing
    // after this block may use m_dirEntry.
    --fcb->m_dirEntry->m_archive->m_openFileCount;
  }
  EndInflater(fcb);
  YMEMFREE(fcb);
  return 1;
}

int YZipSetFilePointer(ZIPFILE* fcb, int32_t offset, int origin) {
  YPARAMCHECK(fcb, "fcb");
  YPARAMCHECK(origin >= 0 && origin <= 2, "origin >= 0 && origin <= 2");
  if (fcb->m_flags & ZIPFILE_FLAG_ERROR)
    return 0;
  uint32_t size   = fcb->m_dirEntry->m_uncompressedSize;
  int64_t  base   = origin == 0 ? 0 : origin == 1 ? (int64_t)fcb->m_position : (int64_t)size;
  int64_t  target = base + offset;
  // The end itself is a valid target. Anything outside the entry puts the handle into the error
  // state for good rather than just refusing the seek.
  if (target < 0 || target > (int64_t)size)
    return Fail(fcb);
  // Inflating only goes forwards, so a target behind the output restarts from the first byte. The
  // test is against the inflater and not m_position: seeking ahead and back with no read between
  // costs nothing.
  if (fcb->m_dirEntry->m_method == ZIPFILE_DEFLATED && (uint32_t)target < fcb->m_uncompressedRead) {
    EndInflater(fcb);
    if (!StartInflater(fcb))
      return Fail(fcb);
  }
  fcb->m_position = (uint32_t)target;
  return 1;
}

uint32_t YZipGetFilePointer(ZIPFILE* fcb) {
  YPARAMCHECK(fcb, "fcb");
  return fcb->m_position;
}

uint32_t YZipGetFileSize(ZIPFILE* fcb) {
  YPARAMCHECK(fcb, "fcb");
  return fcb->m_dirEntry->m_uncompressedSize;
}

// Returns 1 if any bytes were delivered; at the end of the entry it returns 0 with a count of 0. A
// zero length succeeds anywhere. The handle's fields change without the lock, so one handle
// belongs to one thread at a time.
int YZipReadFile(ZIPFILE* fcb, void* buffer, uint32_t length, uint32_t* bytesRead) {
  YPARAMCHECK(fcb, "fcb");
  YPARAMCHECK(buffer, "buffer");
  uint32_t dummy;
  uint32_t* read = bytesRead ? bytesRead : &dummy;
  *read = 0;
  if (fcb->m_flags & ZIPFILE_FLAG_ERROR)
    return 0;
  if (!length)
    return 1;
  if (fcb->m_dirEntry->m_method == ZIPFILE_STORED)
    return ReadStored(fcb, buffer, length, read);
  return ReadDeflated(fcb, buffer, length, read);
}

int YZipLoadFile(const char* name, void** buffer, uint32_t* size) {
  YPARAMCHECK(name, "filename");
  YPARAMCHECK(buffer, "buffer");
  *buffer = nullptr;
  ZIPFILE* fcb = YZipOpenFile(name, nullptr);
  if (!fcb)
    return 0;
  const ZipFileDirEntry* entry = fcb->m_dirEntry;
  uint32_t compSize   = entry->m_compressedSize;
  uint32_t uncompSize = entry->m_uncompressedSize;
  // Refused before either buffer is allocated.
  if (entry->m_method == ZIPFILE_STORED && compSize != uncompSize) {
    YZipCloseFile(fcb);
    YErrSetLastError(YERR_FILE);
    return 0;
  }
  // At least one byte is requested, so an empty entry is loaded like any other and still yields a
  // buffer.
  uint8_t* compressed = static_cast<uint8_t*>(YMEMALLOC(compSize ? compSize : 1));
  uint8_t* data       = static_cast<uint8_t*>(YMEMALLOC(uncompSize ? uncompSize : 1));
  int      ok         = ReadAt(fcb, entry->m_dataOffset, compressed, compSize) == compSize;
  if (ok && entry->m_method == ZIPFILE_DEFLATED)
    ok = InflateWhole(compressed, compSize, data, uncompSize);
  else if (ok)
    ok = compSize == uncompSize && (memcpy(data, compressed, compSize), 1);
  YMEMFREE(compressed);
  // Closed only after the last use of entry, which the open handle keeps alive.
  YZipCloseFile(fcb);
  if (!ok) {
    YMEMFREE(data);
    YErrSetLastError(YERR_FILE);
    return 0;
  }
  *buffer = data;
  // On success the buffer passes to the caller, who releases it with YMEMFREE; on failure it stays
  // null.
  if (size)
    *size = uncompSize;
  return 1;
}
