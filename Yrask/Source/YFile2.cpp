// YFile2: the file facade's handles (open, read, seek, size, close, load) and archive opening.
#include "YFile2Int.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"
#include "YZip.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// The fill pattern of freed memory as a pointer: a name field holding it is a dead object.
char* const FREED_NAME = reinterpret_cast<char*>((uintptr_t)0xDDDDDDDDDDDDDDDDull);

// Goes up in CreateFile and down in DestroyFile, so an open that fails midway leaves the count as
// it was.
std::atomic<int32_t> s_openFiles{0};

// The block starts zeroed because DestroyFile releases only the members that are set. A record can
// therefore be destroyed at any point of a half-finished open.
FILE2REC* CreateFile(int32_t kind) {
  void*     mem  = YMEMALLOCZ(sizeof(FILE2REC));
  FILE2REC* file = new (mem) FILE2REC;
  file->m_kind = kind;
  file->m_asyncCount.store(0);
  s_openFiles.fetch_add(1);
  return file;
}

// Releases whatever the open managed to acquire, for every kind of file, so failed opens and
// normal closes share this path. No asynchronous read may still be pending, since the record
// itself is freed here.
void DestroyFile(FILE2REC* file) {
  YASSERT(!file->m_asyncCount);
  if (file->m_stream)
    fclose(file->m_stream);
  if (file->m_archiveFile)
    YFile2Archive().closeArchiveFile(file->m_archiveFile);
  if (file->m_zipFile)
    YZipCloseFile(file->m_zipFile);
  // Set only by OpenOwnArchive. The file inside was closed above, before the archive it belongs
  // to. The handle is still null if opening the archive failed.
  if (file->m_ownArchive) {
    if (file->m_ownArchive->handle)
      YFile2Archive().closeArchive(file->m_ownArchive->handle);
    YMEMFREE(file->m_ownArchive);
  }
  // inflateEnd frees what zlib allocated behind the stream; the z_stream block is ours and is
  // freed separately.
  if (file->m_zstream) {
    inflateEnd(file->m_zstream);
    YMEMFREE(file->m_zstream);
  }
  if (file->m_filename)
    YMEMFREE(file->m_filename);
  if (file->m_requestedName)
    YMEMFREE(file->m_requestedName);
  if (file->m_input)
    YMEMFREE(file->m_input);
  // The record was built with placement new in memory from YMEMALLOCZ, so the destructor is called
  // by hand and the block goes back to the same allocator.
  file->~FILE2REC();
  YMEMFREE(file);
  s_openFiles.fetch_sub(1);
}

// Returns null on failure with errno already translated into the last error.
FILE* OpenDisk(const char* path) {
  char disk[YFILE2_MAXPATH];
  YFile2ToDiskPath(path, disk, sizeof(disk));
  FILE* stream = fopen(disk, "rb");
  if (!stream)
    YErrSetLastError(YErrFromErrno(errno));
  return stream;
}

// Reads a little-endian value whatever the host's byte order: bytes 00 01 00 00 give 256. Widening
// before the shift keeps a top byte of 0x80 or more out of an int's sign bit.
uint32_t Get32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Returns 0 so a failing open can set the error and leave in one statement.
int BadFormat() {
  YErrSetLastError(YFILE_ERR_BAD_FORMAT);
  return 0;
}

// Used for the first open and for each rewind. Zeroing selects zlib's default allocators and sets
// avail_in to 0, which makes the next ReadCompressed fetch input from the file. A stream already
// in use needs inflateEnd first, or its state leaks.
int StartInflate(FILE2REC* file) {
  z_stream* stream = file->m_zstream;
  memset(stream, 0, sizeof(*stream));
  int err = inflateInit(stream);
  YASSERT(err == 0);
  return err == Z_OK;
}

// The header's size is believed only within what the stream could hold.
int OpenCompressed(FILE2REC* file, const char* path, const char* name) {
  file->m_stream = OpenDisk(path);
  if (!file->m_stream)
    return 0;
  char* filename = YStrDup(path, __FILE__, __LINE__);
  size_t len = YStrLen(filename);
  // The stored name drops the suffix: "a.txt.oq" becomes "a.txt". The length test keeps the
  // pointer from landing before the start of a short name.
  if (len >= 3 && !YStrCmpI(filename + len - 3, ".oq", YSTR_NOBOUND))
    filename[len - 3] = 0;
  file->m_filename      = filename;
  file->m_requestedName = YStrDup(name, __FILE__, __LINE__);
  uint8_t header[YFILE2_OQ_HEADER];
  struct stat st;
  if (fread(header, 1, sizeof(header), file->m_stream) != sizeof(header) ||
      memcmp(header + 4, "OQ00", 4) != 0 || fstat(fileno(file->m_stream), &st) != 0)
    return BadFormat();
  // Both values are 64 bits wide so the ratio product below cannot wrap at 32 bits. The full
  // header was read, so the file is at least that long and the subtraction stays at zero or above.
  uint64_t size       = Get32(header);
  uint64_t compressed = (uint64_t)st.st_size - YFILE2_OQ_HEADER;
  if (size > YFILE2_MAX_SIZE || size > compressed * YFILE2_MAX_RATIO)
    return BadFormat();
  file->m_size     = (uint32_t)size;
  file->m_position = 0;
  // Holds one step of compressed input at a time. The stream now stands just past the header,
  // where the first refill has to begin.
  file->m_input    = static_cast<uint8_t*>(YMEMALLOC(YFILE2_OQ_STEP));
  YASSERT(!file->m_zstream);
  file->m_zstream  = static_cast<z_stream*>(YMEMALLOCZ(sizeof(z_stream)));
  return StartInflate(file);
}

// Opens the archive at path for this one file and keeps it in the record, so closing the file
// closes the archive too. On failure the partly filled record is left for the caller to destroy.
int OpenOwnArchive(FILE2REC* file, const char* path, const char* name) {
  const YFILE2ARCHIVEAPI& reader = YFile2Archive();
  file->m_ownArchive = static_cast<ANYARCHIVE*>(YMEMALLOCZ(sizeof(ANYARCHIVE)));
  file->m_ownArchive->kind = ANYARCHIVE_DPK;
  if (!reader.openArchive(path, 0, 0, &file->m_ownArchive->handle))
    return 0;
  // Only the part after the last backslash is looked up inside the archive: "dir\pack\a.txt" is
  // searched as "a.txt".
  const char* slash = YStrRChr(name, '\\');
  file->m_filename = YStrDup(name, __FILE__, __LINE__);
  return reader.openArchiveFile(file->m_ownArchive->handle, slash ? slash + 1 : name, 0,
                                &file->m_archiveFile) != 0;
}

// The kind was settled by YFile2ResolveName before the record was made. Returns the YFILE_OPENED_
// code for that kind, or 0; members already set on failure are released by the caller's
// DestroyFile.
int OpenResolved(FILE2REC* file, const char* path, const char* name, uint32_t flags) {
  switch (file->m_kind) {
    case FILE2_DISK:
      file->m_stream   = OpenDisk(path);
      file->m_filename = YStrDup(path, __FILE__, __LINE__);
      return file->m_stream ? YFILE_OPENED_DISK : 0;
    case FILE2_COMPRESSED:
      return OpenCompressed(file, path, name) ? YFILE_OPENED_OQ : 0;
    case FILE2_ARCHIVE:
      return OpenOwnArchive(file, path, name) ? YFILE_OPENED_ARCHIVED : 0;
    case FILE2_ARCHIVESET:
      file->m_filename = YStrDup(name, __FILE__, __LINE__);
      return YFile2Archive().openArchiveFile(nullptr, name, flags & 3, &file->m_archiveFile)
                 ? YFILE_OPENED_ARCHIVED : 0;
    case FILE2_ZIP:
      file->m_filename = YStrDup(name, __FILE__, __LINE__);
      file->m_zipFile  = YZipOpenFile(name, nullptr);
      return file->m_zipFile ? YFILE_OPENED_ZIP : 0;
  }
  return 0;
}

// The record arrives marked FILE2_DISK because no name was resolved, so the real kind is set here
// before later reads and seeks switch on it. The archive stays the caller's: m_ownArchive is left
// null, and closing the file does not close the archive.
int OpenInArchive(FILE2REC* file, ANYARCHIVE* archive, const char* name) {
  file->m_filename = YStrDup(name, __FILE__, __LINE__);
  if (archive->kind == ANYARCHIVE_DPK) {
    file->m_kind = FILE2_ARCHIVESET;
    return YFile2Archive().openArchiveFile(archive->handle, name, 0, &file->m_archiveFile)
               ? YFILE_OPENED_ARCHIVED : 0;
  }
  if (archive->kind == ANYARCHIVE_ZIP) {
    file->m_kind    = FILE2_ZIP;
    file->m_zipFile = YZipOpenFile(name, static_cast<ZipFileArchive*>(archive->handle));
    return file->m_zipFile ? YFILE_OPENED_ZIP : 0;
  }
  YErrSetLastError(YERR_INVALID_PARAMETER);
  return 0;
}

// ---- the compressed reader ---------------------------------------------------------------------
int ReadCompressed(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead) {
  z_stream* stream = file->m_zstream;
  // Reads are clipped to the size from the header: with size 100 and position 90, a request for 50
  // bytes becomes 10. At the end this gives 0, which is reported as end of file.
  uint32_t  left   = file->m_position < file->m_size ? file->m_size - file->m_position : 0;
  if (count > left)
    count = left;
  if (!count) {
    YErrSetLastError(YERR_HANDLE_EOF);
    return 0;
  }
  stream->next_out  = static_cast<Bytef*>(buffer);
  stream->avail_out = count;
  int result;
  // Input is refilled only once zlib has used it all, as leftovers stay in the stream between
  // calls. The loop ends when the output is full or inflate stops returning Z_OK. That covers a
  // truncated file too: fread yields nothing and inflate reports it can make no progress.
  for (;;) {
    if (!stream->avail_in) {
      stream->next_in  = file->m_input;
      stream->avail_in = (uInt)fread(file->m_input, 1, YFILE2_OQ_STEP, file->m_stream);
    }
    result = inflate(stream, Z_SYNC_FLUSH);
    if (!stream->avail_out || result != Z_OK)
      break;
  }
  uint32_t produced = count - stream->avail_out;
  file->m_position += produced;
  *bytesRead = produced;
  // Bytes decoded before an error still count as success, so a caller may get fewer than it asked
  // for. The error is reported by the next call, which produces nothing.
  if (produced)
    return 1;
  YErrSetLastError(result == Z_STREAM_END ? YERR_HANDLE_EOF : YFILE_ERR_INVALID_DATA);
  return 0;
}

// A deflate stream can only be decoded forwards, so moving ahead costs decoding every byte
// between, and moving back costs starting over. From position 100, a seek to 40 restarts and
// decodes 40 bytes.
uint32_t SeekCompressed(FILE2REC* file, int32_t distance, uint32_t method) {
  uint32_t target = file->m_position;
  if (method == YFILE_BEGIN)
    target = (uint32_t)distance;
  else if (method == YFILE_CURRENT && distance > 0)
    target = file->m_position + (uint32_t)distance;
  if (target < file->m_position) {
    // The old zlib state must be freed before StartInflate clears the struct that points to it.
    // Leftover input is dropped along with it, which is why the file also goes back to just after
    // the header.
    inflateEnd(file->m_zstream);
    if (!StartInflate(file) || fseek(file->m_stream, YFILE2_OQ_HEADER, SEEK_SET) != 0)
      return 0;
    file->m_position = 0;
  }
  uint8_t scratch[YFILE2_OQ_STEP];
  // ReadCompressed advances m_position, and that drives this loop. A target beyond the file's size
  // runs out of data and returns 0, leaving the position at the end.
  while (file->m_position < target) {
    uint32_t step = target - file->m_position;
    uint32_t got  = 0;
    if (!ReadCompressed(file, scratch, step < sizeof(scratch) ? step : (uint32_t)sizeof(scratch), &got))
      return 0;
  }
  return file->m_position;
}

uint32_t SeekDisk(FILE2REC* file, int32_t distance, int32_t* high, uint32_t method) {
  // With high given, the two halves form one 64-bit offset and distance is its unsigned low half:
  // high 1 and distance 0 mean 4294967296. Without it, distance is signed, so -10 moves back ten
  // bytes.
  int64_t offset = high ? (int64_t)((uint64_t)(uint32_t)*high << 32 | (uint32_t)distance) : distance;
  int     whence = method == YFILE_BEGIN ? SEEK_SET : method == YFILE_CURRENT ? SEEK_CUR : SEEK_END;
  YASSERT(method <= YFILE_END);
  if (method > YFILE_END || fseeko(file->m_stream, (off_t)offset, whence) != 0) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return 0;
  }
  // The new position is split the same way: 4294967301 returns 5 and puts 1 in high.
  int64_t position = ftello(file->m_stream);
  if (high)
    *high = (int32_t)(position >> 32);
  return (uint32_t)position;
}

void CheckAlive(FILE2REC* file) {
  YASSERT(file->m_filename != FREED_NAME);
}

}  // namespace

// ---- shared with the read thread -------------------------------------------------------------
int YFile2ReadLocked(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead) {
  *bytesRead = 0;
  // The file's m_lock must be held, because each branch moves the position the next read depends
  // on.
  switch (file->m_kind) {
    case FILE2_DISK: {
      size_t got = fread(buffer, 1, count, file->m_stream);
      *bytesRead = (uint32_t)got;
      // A short read is a success; only zero bytes is a failure, and ferror tells a real error
      // from the end of the file.
      if (!got)
        YErrSetLastError(ferror(file->m_stream) ? YERR_OPEN_FAILED : YERR_HANDLE_EOF);
      // Runs after the ferror test, which needs the flags. Clearing them lets a later read try
      // again instead of meeting a sticky end-of-file state.
      clearerr(file->m_stream);
      return got > 0;
    }
    case FILE2_COMPRESSED:
      return ReadCompressed(file, buffer, count, bytesRead);
    case FILE2_ARCHIVE:
    case FILE2_ARCHIVESET:
      // A reader that reports failure but delivered some bytes is counted as success, matching the
      // disk branch.
      return YFile2Archive().readArchiveFile(file->m_archiveFile, buffer, count, bytesRead) ||
             *bytesRead > 0;
    case FILE2_ZIP:
      return YZipReadFile(file->m_zipFile, buffer, count, bytesRead) || *bytesRead > 0;
  }
  YASSERT(0);
  return 0;
}

// Needs m_lock held, like YFile2ReadLocked. Returns the low 32 bits of the new position, or 0 on
// failure, so 0 alone does not tell a failed seek from one to the start.
uint32_t YFile2SeekLocked(FILE2REC* file, int32_t distance, int32_t* high, uint32_t method) {
  switch (file->m_kind) {
    case FILE2_DISK:
      return SeekDisk(file, distance, high, method);
    case FILE2_COMPRESSED:
      if (high)
        *high = 0;
      return SeekCompressed(file, distance, method);
    case FILE2_ARCHIVE:
    case FILE2_ARCHIVESET:
      return YFile2Archive().setArchiveFilePointer(file->m_archiveFile, distance, high, method);
    case FILE2_ZIP:
      if (high)
        *high = 0;
      if (method > YFILE_END || !YZipSetFilePointer(file->m_zipFile, distance, (int)method))
        return 0;
      return YZipGetFilePointer(file->m_zipFile);
  }
  YASSERT(0);
  return 0;
}

int32_t YFile2OpenFileCount() {
  return s_openFiles.load();
}

// ---- opening and reading ---------------------------------------------------------------------
int YFileOpenFile(const char* name, FILE2REC** file) {
  return YFileOpenFileEx(nullptr, name, YFile2DefaultFlags(), file);
}

// Cleans the name, resolves it to a kind and path unless an archive is given, then builds and
// opens a record. Returns a YFILE_OPENED_ code, or 0 with *file null.
int YFileOpenFileEx(ANYARCHIVE* archive, const char* name, uint32_t flags, FILE2REC** file) {
  YPARAMCHECK(file, "file");
  YPARAMCHECK(name, "name");
  *file = nullptr;
  char    clean[YFILE2_MAXPATH];
  char    path[YFILE2_MAXPATH];
  int32_t kind = FILE2_DISK;
  size_t len = YFile2PrepareName(name, flags | (archive ? YFILE_OPEN_ANYPATH : 0), clean);
  if (!len)
    return 0;
  // With an explicit archive this lookup is skipped, so path stays unfilled and only OpenInArchive
  // may run below.
  if (!archive && !YFile2ResolveName(clean, len, flags, path, &kind))
    return 0;
  FILE2REC* created = CreateFile(kind);
  int result = archive ? OpenInArchive(created, archive, clean) : OpenResolved(created, path, clean, flags);
  if (!result) {
    // Closing the half-open parts can change the last error, so the cause of the failure is saved
    // and put back.
    uint32_t error = YErrGetLastError();
    DestroyFile(created);
    YErrSetLastError(error);
    return 0;
  }
  *file = created;
  return result;
}

int YFileReadFile(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead,
                  FILEOVERLAPPED* overlapped) {
  FILE2REC* fileptr = file;
  YASSERT(fileptr);
  if (!fileptr)
    return 0;
  if (bytesRead)
    *bytesRead = 0;
  if (!count) {
    // Nothing gets queued for an empty read, so the record is signalled here; otherwise a waiter
    // would block forever.
    if (overlapped)
      YFile2SignalOverlapped(overlapped, 0, 1);
    return 1;
  }
  YPARAMCHECK(buffer, "buffer");
  // The return value 1 means only that the read was queued. bytesRead stays 0, and the outcome
  // comes through the overlapped record, which must outlive the read along with the buffer.
  if (overlapped) {
    YFile2QueueAsyncRead(fileptr, buffer, count, overlapped);
    return 1;
  }
  uint32_t got = 0;
  TYLockGuard<YCritSect> guard(fileptr->m_lock);
  int ok = YFile2ReadLocked(fileptr, buffer, count, &got);
  if (bytesRead)
    *bytesRead = got;
  return ok;
}

// For disk files the current position is untouched; for other kinds it ends up after the bytes
// read.
int YFileReadFileAt(FILE2REC* file, uint32_t offset, void* buffer, uint32_t count, uint32_t* bytesRead) {
  YASSERT(file);
  if (!file)
    return 0;
  if (bytesRead)
    *bytesRead = 0;
  if (!count)
    return 1;
  YPARAMCHECK(buffer, "buffer");
  uint32_t got = 0;
  int      ok  = 0;
  // Held over both the seek and the read below, so another reader cannot move the position between
  // them.
  TYLockGuard<YCritSect> guard(file->m_lock);
  if (file->m_kind == FILE2_DISK) {
    // The stream is only read, so its buffer holds the file's own bytes: reading past it with
    // pread returns what a seek and fread would, and leaves the stream as it was.
    int  fd    = fileno(file->m_stream);
    bool error = false;
    // pread may return less than asked: if 60 of 100 bytes arrive, the next pass asks for 40 at
    // offset + 60. An interrupted call is repeated, and zero means the end of the file.
    while (got < count) {
      ssize_t n = pread(fd, static_cast<uint8_t*>(buffer) + got, count - got, (off_t)offset + got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        error = n < 0;
        break;
      }
      got += (uint32_t)n;
    }
    ok = got > 0;
    if (!ok)
      YErrSetLastError(error ? YERR_OPEN_FAILED : YERR_HANDLE_EOF);
  } else if (YFile2SeekLocked(file, (int32_t)offset, nullptr, YFILE_BEGIN) == offset) {
    ok = YFile2ReadLocked(file, buffer, count, &got);
  }
  if (bytesRead)
    *bytesRead = got;
  return ok;
}

int YFileLoadFile(const char* name, void** buffer, uint32_t* size, uint32_t extraBytes,
                  FILEOVERLAPPED* overlapped) {
  return YFileLoadFileEx(nullptr, name, buffer, size, extraBytes, YFile2DefaultFlags(), overlapped);
}

// Loads the whole file into one block the caller frees with YFileUnloadFile. The extra bytes are
// zeroed and not counted in size: a 10-byte text with extraBytes 1 gets an 11-byte block ending in
// a terminator, and size is 10.
int YFileLoadFileEx(ANYARCHIVE* archive, const char* name, void** buffer, uint32_t* size,
                    uint32_t extraBytes, uint32_t flags, FILEOVERLAPPED* overlapped) {
  YPARAMCHECK(buffer, "buffer");
  *buffer = nullptr;
  FILE2REC* file = nullptr;
  if (!YFileOpenFileEx(archive, name, flags, &file))
    return 0;
  uint32_t bytes = YFileGetFileSize(file, nullptr);
  size_t   total = (size_t)bytes + extraBytes;
  // A read that waits writes every byte or the block is freed unseen: no fill pattern for it.
  // An overlapped read hands the block out before its bytes have arrived, so it keeps the fill.
  uint8_t* data  = static_cast<uint8_t*>(YMemAlloc(total ? total : 1, __FILE__, __LINE__,
                                                   overlapped ? 0 : YMEM_OVERWRITTEN));
  // Done before the read starts, since an overlapped read may still be running when this function
  // returns.
  memset(data + bytes, 0, extraBytes);
  if (overlapped && bytes) {
    // Must be set before queueing, because the read may complete before YFileReadFile returns.
    // From then on the file belongs to that read and is not touched here.
    file->m_closeAfterRead = 1;
    YFileReadFile(file, data, bytes, nullptr, overlapped);
  } else {
    uint32_t got = 0;
    int      ok  = YFileReadFile(file, data, bytes, &got, nullptr);
    YFileCloseFile(file);
    // A file that yields fewer bytes than its reported size is a failed load. An empty file
    // passes, with 0 read of 0 expected.
    if (!ok || got < bytes) {
      if (ok)
        YErrSetLastError(YERR_HANDLE_EOF);
      YMEMFREE(data);
      return 0;
    }
    // Reached with a record only for an empty file, where no read was queued to signal it.
    if (overlapped)
      YFile2SignalOverlapped(overlapped, 0, 1);
  }
  *buffer = data;
  if (size)
    *size = bytes;
  return 1;
}

int YFileUnloadFile(void* buffer) {
  YPARAMCHECK(buffer, "buffer");
  YMEMFREE(buffer);
  return 1;
}

int YFileCloseFile(FILE2REC* file) {
  YASSERT(file);
  if (!file)
    return 0;
  // A queued read still uses the record, so callers must wait for it before closing.
  YASSERT(file->m_asyncCount == 0);
  DestroyFile(file);
  return 1;
}

int YFileGetFileName(FILE2REC* file, char* buffer, size_t size) {
  YASSERT(file);
  YPARAMCHECK(buffer, "buffer");
  // Compressed files report the cleaned name they were asked for, not the path on disk that
  // m_filename was made from.
  const char* name = file->m_kind == FILE2_COMPRESSED ? file->m_requestedName : file->m_filename;
  YStrCopy(buffer, name ? name : "", size);
  return 1;
}

uint32_t YFileGetFileSize(FILE2REC* file, uint32_t* high) {
  YASSERT(file);
  if (!file)
    return 0;
  CheckAlive(file);
  // Cleared up front so kinds with only 32-bit sizes leave a valid upper half. A disk file of
  // 5368709120 bytes returns 1073741824 with high 1.
  if (high)
    *high = 0;
  switch (file->m_kind) {
    case FILE2_DISK: {
      struct stat st;
      if (fstat(fileno(file->m_stream), &st) != 0)
        return 0;
      if (high)
        *high = (uint32_t)((uint64_t)st.st_size >> 32);
      return (uint32_t)st.st_size;
    }
    case FILE2_COMPRESSED:
      return file->m_size;
    case FILE2_ARCHIVE:
    case FILE2_ARCHIVESET:
      return YFile2Archive().getArchiveFileSize(file->m_archiveFile, high);
    case FILE2_ZIP:
      return YZipGetFileSize(file->m_zipFile);
  }
  return 0;
}

uint32_t YFileSetFilePointer(FILE2REC* file, int32_t distance, int32_t* high, uint32_t method) {
  YASSERT(file);
  if (!file)
    return 0;
  TYLockGuard<YCritSect> guard(file->m_lock);
  return YFile2SeekLocked(file, distance, high, method);
}

// ---- overlapped records ----------------------------------------------------------------------
int YFileCreateOverlapped(FILEOVERLAPPED* overlapped) {
  YASSERT(overlapped);
  // The record owns this event until YFileDestroyOverlapped, so creating twice without destroying
  // would leak the first one.
  overlapped->event     = new YEvent(1, 0);
  overlapped->bytesRead = 0;
  overlapped->ok        = 0;
  return 1;
}

int YFileDestroyOverlapped(FILEOVERLAPPED* overlapped) {
  YASSERT(overlapped);
  delete overlapped->event;
  overlapped->event = nullptr;
  return 1;
}

// A return of 1 says the event was signalled, not that the read succeeded.
int YFileWaitOverlapped(FILEOVERLAPPED* overlapped) {
  YASSERT(overlapped && overlapped->event);
  return overlapped->event->Wait(YWAIT_INFINITE) == YWAIT_OBJECT_0;
}

// A zero timeout makes this a poll that returns at once.
int YFileIsOverlappedDone(FILEOVERLAPPED* overlapped) {
  YASSERT(overlapped && overlapped->event);
  return overlapped->event->Wait(0) == YWAIT_OBJECT_0;
}

// ---- archives --------------------------------------------------------------------------------
int YFileOpenAnyArchive(const char* path, int32_t priority, uint32_t flags, ANYARCHIVE** archive) {
  YPARAMCHECK(path, "path");
  YPARAMCHECK(archive, "archive");
  *archive = nullptr;
  ANYARCHIVE* record = static_cast<ANYARCHIVE*>(YMEMALLOCZ(sizeof(ANYARCHIVE)));
  const char* dot    = YStrRChr(path, '.');
  int         result = 0;
  // The extension alone picks the reader, ignoring case: "data.DPK" goes to the archive reader,
  // while "data.zip" and a path without a dot go to the zip reader. Priority and flags matter only
  // to the former.
  if (!dot || YStrCmpI(dot, ".dpk", YSTR_NOBOUND)) {
    char disk[YFILE2_MAXPATH];
    YFile2ToDiskPath(path, disk, sizeof(disk));
    record->kind   = ANYARCHIVE_ZIP;
    record->handle = YZipOpenArchive(disk);
    result         = record->handle != nullptr;
  } else {
    record->kind = ANYARCHIVE_DPK;
    result       = YFile2Archive().openArchive(path, priority, flags, &record->handle);
  }
  if (!result) {
    YMEMFREE(record);
    return 0;
  }
  *archive = record;
  return result;
}

// The record is freed whatever the close returns, so the pointer is dead even after a result of 0.
int YFileCloseAnyArchive(ANYARCHIVE* archive) {
  YASSERT(archive);
  if (!archive)
    return 0;
  int result = archive->kind == ANYARCHIVE_ZIP
                   ? YZipCloseArchive(static_cast<ZipFileArchive*>(archive->handle))
                   : YFile2Archive().closeArchive(archive->handle);
  YMEMFREE(archive);
  return result;
}

void YFileDestroy() {
  // The read thread stops first, so it is no longer running when the table is cleared.
  YFile2StopReadThread();
  YFile2ClearLooseTable();
}
