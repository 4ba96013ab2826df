// dpk: the archive tool of modders and testers.
//   dpk pack ARCHIVE DIR [--sector-shift N] [--compress none|zlib|huffman|implode|adpcm]
//            [--encrypt] [--fix-key] [--attributes] [--junk-prefix BYTES]
//   dpk list ARCHIVE [NAME...]
//   dpk extract ARCHIVE NAME [OUT]
// Extraction reads through the client's own archive reader, so it shows what the client reads.
#include "DpkWrite.h"

#include "YErr.h"
#include "YFile.h"
#include "YLib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// format goes to fprintf as it stands and must hold exactly one %s. File names and other outside
// text belong in what, where a percent sign is printed and not read as a conversion. The result is
// the exit code 1, so a command can end with return Fail(...); Extract and OpenArchive drop it and
// signal failure in their own way.
int Fail(const char* format, const std::string& what) {
  fprintf(stderr, "dpk: ");
  fprintf(stderr, format, what.c_str());
  fprintf(stderr, "\n");
  return 1;
}

// Exit code 2 sets wrong arguments apart from a command that ran and failed, which gives 1.
int Usage() {
  fprintf(stderr,
          "usage: dpk pack ARCHIVE DIR [--sector-shift N] [--compress none|zlib|huffman|implode|adpcm]\n"
          "                [--encrypt] [--fix-key] [--attributes] [--junk-prefix BYTES]\n"
          "       dpk list ARCHIVE [NAME...]\n"
          "       dpk extract ARCHIVE NAME [OUT]\n");
  return 2;
}

bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Takes a decimal number only if the whole text is used: "12" passes, while "" and "12x" are
// refused. *value is written only on success, so a refused text leaves the caller's default in
// place.
bool ParseNumber(const char* text, uint32_t max, uint32_t* value) {
  char*         end = nullptr;
  unsigned long v   = strtoul(text, &end, 10);
  if (!*text || *end || v > max)
    return false;
  *value = uint32_t(v);
  return true;
}

int Pack(int argc, char** argv) {
  if (argc < 4)
    return Usage();
  DPKWRITEOPTIONS options;
  uint32_t        flags = DPK_FLAG_EXISTS;
  uint8_t         mask  = 0;
  // An option that takes a value matches only when another argument follows. As the last argument
  // it falls through to the unknown option message. The ++i steps onto the value, so the error
  // texts that use argv[i] show the value and not the option.
  for (int i = 4; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--sector-shift" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], DPK_MAX_SECTOR_SHIFT, &options.sectorShift))
        return Fail("bad sector shift %s", argv[i]);
    } else if (arg == "--junk-prefix" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 1u << 30, &options.junkPrefix))
        return Fail("bad junk prefix %s", argv[i]);
    } else if (arg == "--compress" && i + 1 < argc) {
      std::string method = argv[++i];
      if (method == "none")
        mask = 0;
      else if (method == "zlib")
        mask = 0x02;
      else if (method == "huffman")
        mask = 0x01;
      else if (method == "adpcm")
        mask = 0x40;
      else if (method == "implode")
        flags |= DPK_FLAG_IMPLODE;
      else
        return Fail("unknown compression %s", method);
      if (mask)
        flags |= DPK_FLAG_COMPRESS;
    } else if (arg == "--encrypt") {
      flags |= DPK_FLAG_ENCRYPTED;
    } else if (arg == "--fix-key") {
      flags |= DPK_FLAG_FIXKEY;
    } else if (arg == "--attributes") {
      options.attributes = DPK_ATTR_CRC32;
    } else {
      return Fail("unknown option %s", arg);
    }
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path        root = argv[3];
  if (!fs::is_directory(root, ec))
    return Fail("%s is not a directory", root.string());
  std::vector<fs::path> paths;
  // The error_code forms report through ec instead of throwing. An error on opening or stepping
  // ends the loop just as reaching the end does, so ec is tested afterwards to tell a partial walk
  // from a complete one.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec))
      paths.push_back(it->path());
  if (ec)
    return Fail("cannot read %s", root.string());
  // Directory iteration has no fixed order; sorting makes the same tree reach the writer in the
  // same order each time.
  std::sort(paths.begin(), paths.end());
  CDpkWriter writer(options);
  for (const auto& p : paths) {
    std::string name = fs::relative(p, root, ec).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    std::vector<uint8_t> data;
    if (ec || !ReadWhole(p, data))
      return Fail("cannot read %s", p.string());
    // Without --compress the mask is still 0 here, so 0x02 is passed while flags carries no
    // DPK_FLAG_COMPRESS.
    writer.Add(name, data, flags, mask ? mask : 0x02);
  }
  std::string error;
  if (!writer.Write(argv[2], &error))
    return Fail("%s", error);
  printf("%s: %zu files\n", argv[2], paths.size());
  return 0;
}

// ---- list: the tables read with the format module --------------------------------------------
struct DIRECTORY {
  DPKHEADER                  header;
  // Deciphered entries. Their number is a power of two once ReadDirectory has returned true, and
  // Lookup's masking depends on that.
  std::vector<DPKHASHENTRY>  hash;
  std::vector<DPKBLOCKENTRY> blocks;
};

// Tries each multiple of DPK_HEADER_ALIGN until a header parses, so an archive behind leading junk
// is found too. That first header decides: if its tables do not fit, the result is false and the
// search does not go on.
bool ReadDirectory(const std::vector<uint8_t>& file, DIRECTORY& dir) {
  for (size_t at = 0; at + DPK_HEADER_SIZE < file.size(); at += DPK_HEADER_ALIGN) {
    if (!DpkParseHeader(file.data() + at, &dir.header))
      continue;
    const DPKHEADER& h     = dir.header;
    // Table offsets count from the header, not from the start of the file, so the room left is
    // measured from there as well.
    uint64_t         avail = file.size() - at;
    // A hash count of 12 is refused (12 & 11 is 8) and 16 passes (16 & 15 is 0). The sizes are
    // computed in 64 bits because a count of 0x10000000 times 16 would wrap to 0 in 32 bits and
    // seem to fit.
    if (!h.hashCount || (h.hashCount & (h.hashCount - 1)) ||
        h.hashTableOffset + uint64_t(h.hashCount) * 16 > avail ||
        h.blockTableOffset + uint64_t(h.blockCount) * 16 > avail)
      return false;
    dir.hash.resize(h.hashCount);
    dir.blocks.resize(h.blockCount);
    memcpy(dir.hash.data(), file.data() + at + h.hashTableOffset, size_t(h.hashCount) * 16);
    DpkDecipher(dir.hash.data(), size_t(h.hashCount) * 16, DpkHashTableKey());
    // With no blocks the vector's data() may be null, which memcpy must not be given even for zero
    // bytes.
    if (h.blockCount)
      memcpy(dir.blocks.data(), file.data() + at + h.blockTableOffset, size_t(h.blockCount) * 16);
    DpkDecipher(dir.blocks.data(), size_t(h.blockCount) * 16, DpkBlockTableKey());
    return true;
  }
  return false;
}

// Starts at the slot given by the name's table hash and probes forward, wrapping by mask: with 16
// slots, slot 15 is followed by 0. Two further hashes decide the match, as no name text is
// compared. The result points into dir and is null when nothing matches.
const DPKBLOCKENTRY* Lookup(const DIRECTORY& dir, const std::string& name) {
  uint32_t mask = dir.header.hashCount - 1;
  uint32_t slot = DpkHashString(name.c_str(), DPK_HASH_TABLEINDEX) & mask;
  uint32_t a = DpkHashString(name.c_str(), DPK_HASH_CHECKA), b = DpkHashString(name.c_str(), DPK_HASH_CHECKB);
  // An empty slot ends the chain. An entry whose block index is out of range is passed over and
  // the probing goes on. The count on n stops the loop after one full round when the table has no
  // empty slot.
  for (uint32_t n = 0; n <= mask; ++n, slot = (slot + 1) & mask) {
    const DPKHASHENTRY& e = dir.hash[slot];
    if (e.blockIndex == DPK_BLOCK_EMPTY)
      break;
    if (e.blockIndex < dir.blocks.size() && e.hashA == a && e.hashB == b)
      return &dir.blocks[e.blockIndex];
  }
  return nullptr;
}

// The whole file read through the client's reader; false with a message on failure.
bool Extract(ARCHIVEREC* archive, const char* name, std::vector<uint8_t>& data) {
  FILEREC* file = nullptr;
  if (YFileOpenArchiveFile(archive, name, 0, &file) != YFILE_FOUND_ARCHIVE) {
    uint32_t err = YErrGetLastError();
    if (err == YERR_FILE_NOT_FOUND) {
      Fail("%s: not in the archive", name);
    } else {
      char text[64];
      snprintf(text, sizeof text, ": cannot be opened (error 0x%08X)", err);
      Fail("%s", std::string(name) + text);
    }
    return false;
  }
  uint32_t size = YFileGetArchiveFileSize(file, nullptr);
  data.resize(size);
  uint32_t got = 0;
  // An empty file counts as read without calling the reader.
  bool     ok  = !size || YFileReadArchiveFile(file, data.data(), size, &got, nullptr, nullptr);
  // Taken before the close, which could replace the last error.
  uint32_t err = YErrGetLastError();
  YFileCloseArchiveFile(file);
  if (!ok) {
    char text[64];
    snprintf(text, sizeof text, "read failed (error 0x%08X)", err);
    Fail("%s", std::string(name) + ": " + text);
  }
  return ok;
}

// Null means failure, with the message already printed, so callers just return 1.
ARCHIVEREC* OpenArchive(const char* path) {
  ARCHIVEREC* archive = nullptr;
  std::string full    = std::filesystem::absolute(path).string();
  if (!YFileOpenArchive(full.c_str(), 0, YFILE_ARCHIVE_NODISK, &archive)) {
    char text[64];
    snprintf(text, sizeof text, " cannot be opened (error 0x%08X)", YErrGetLastError());
    Fail("%s", std::string(path) + text);
  }
  return archive;
}

int List(int argc, char** argv) {
  if (argc < 3)
    return Usage();
  std::vector<uint8_t> bytes;
  DIRECTORY            dir;
  if (!ReadWhole(argv[2], bytes))
    return Fail("cannot read %s", argv[2]);
  if (!ReadDirectory(bytes, dir))
    return Fail("%s: not an archive, or a corrupt one", argv[2]);
  std::vector<std::string> names;
  for (int i = 3; i < argc; ++i)
    names.push_back(argv[i]);
  // Without names on the command line, the archive's own list file supplies them, and it is read
  // through the client's reader.
  if (names.empty()) {
    ARCHIVEREC* archive = OpenArchive(argv[2]);
    if (!archive)
      return 1;
    std::vector<uint8_t> list;
    bool                 ok = Extract(archive, DPK_LISTFILE_NAME, list);
    YFileCloseArchive(archive);
    if (!ok)
      return 1;
    std::string text(list.begin(), list.end()), line;
    // Either CR or LF ends a name and empty lines are dropped, so CRLF gives no blank entry. The
    // added newline flushes a last line that has none: "a\r\nb" gives a and b.
    for (char c : text + "\n") {
      if (c == '\r' || c == '\n') {
        if (!line.empty())
          names.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
  }
  int missing = 0;
  for (const auto& name : names) {
    const DPKBLOCKENTRY* b = Lookup(dir, name);
    if (!b) {
      fprintf(stderr, "dpk: %s: not in the archive\n", name.c_str());
      // A missing name does not stop the listing; the remaining names are still printed and the
      // exit code becomes 1.
      missing = 1;
      continue;
    }
    printf("%10u %10u %08X %s\n", b->fileSize, b->storedSize, b->flags, name.c_str());
  }
  return missing;
}

int ExtractCommand(int argc, char** argv) {
  if (argc < 4 || argc > 5)
    return Usage();
  ARCHIVEREC* archive = OpenArchive(argv[2]);
  if (!archive)
    return 1;
  std::vector<uint8_t> data;
  bool                 ok = Extract(archive, argv[3], data);
  // data holds its own copy of the contents, so the archive can be closed before the result is
  // looked at, on success and failure alike.
  YFileCloseArchive(archive);
  if (!ok)
    return 1;
  FILE* out = argc == 5 ? fopen(argv[4], "wb") : stdout;
  if (!out)
    return Fail("cannot create %s", argv[4]);
  ok = data.empty() || fwrite(data.data(), 1, data.size(), out) == data.size();
  // Buffered bytes may fail to reach the disk only at the flush or close, so that result counts
  // too. It stands left of && ok so that the file is closed even after a short write.
  ok = (out == stdout ? fflush(out) : fclose(out)) == 0 && ok;
  return ok ? 0 : Fail("cannot write %s", argc == 5 ? argv[4] : "standard output");
}

}  // namespace

int main(int argc, char** argv) {
  YLibInitialize();
  // Read errors are answered with a message and an exit code, never with the error dialog.
  YFileSetReadErrorPolicy(YFILE_READERROR_FAIL);
  YErrMuteReports(1);
  // Commands hand their exit code to rc instead of leaving main directly, so YLibDestroy runs on
  // every path. The argc test comes first because argv[1] is null without arguments and strcmp
  // cannot take that.
  int rc;
  if (argc < 2)
    rc = Usage();
  else if (!strcmp(argv[1], "pack"))
    rc = Pack(argc, argv);
  else if (!strcmp(argv[1], "list"))
    rc = List(argc, argv);
  else if (!strcmp(argv[1], "extract"))
    rc = ExtractCommand(argc, argv);
  else
    rc = Usage();
  YLibDestroy();
  return rc;
}
