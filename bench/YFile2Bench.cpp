// File facade and zip reader against the plain system calls and zlib on the same bytes, warm
// page cache: whole-file loads, small sequential reads, a deflated zip entry, name lookups.
#include "BenchTemp.h"
#include "YFile2.h"
#include "YMem.h"
#include "YZip.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Writes a temporary tree of loose files, small named files and a hand-built zip, then times the
// file facade and the zip reader against direct ways of getting the same result. All benchmarks
// share the tree that GetTree() makes on first use; its constructor writes the files before it
// points the facade at them and opens the archive. The facade runs work from names relative to the
// tree, the plain ones from full disk paths or offsets recorded during the build. A failed facade
// load or a missed lookup aborts the process, so no time is reported for work that was not done.
constexpr size_t READ_FILE_SIZE = 8 << 20;
constexpr size_t ZIP_ENTRY_SIZE = 8 << 20;
constexpr int    EXISTS_NAMES   = 1000;
constexpr int    EXISTS_CALLS   = 100000;

// Mixes a repeated phrase with runs of 32 random bytes, chosen by one random bit per round, so the
// data compresses only in part. The random bytes stay below 64, which leaves them slightly
// compressible too. The same size and seed give the same bytes.
std::string MixedBytes(size_t size, uint32_t seed) {
  std::string s;
  s.reserve(size);
  std::mt19937 rng(seed);
  while (s.size() < size) {
    if (rng() & 1)
      s += "interface\\framexml\\texture coordinates and some text that repeats ";
    else
      for (int i = 0; i < 32; ++i)
        s += (char)(rng() & 0x3F);
  }
  s.resize(size);
  return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before anything reads it.
  std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}

// Low byte first, as zip fields are stored: Put32 of 0x04034B50 appends 50 4B 03 04.
void Put16(std::string& s, uint32_t v) { s += (char)(v & 0xFF); s += (char)(v >> 8 & 0xFF); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF); Put16(s, v >> 16); }

std::string RawDeflate(const std::string& data) {
  z_stream zs{};
  // Negative window bits give a bare deflate stream without the zlib header and checksum, which is
  // the form a zip entry holds. Base_ZipInflate must pass the same negative value to read it.
  deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case, so the single Z_FINISH call below can complete; the string is then
  // cut to the bytes written.
  std::string out(deflateBound(&zs, data.size()), '\0');
  zs.next_in   = (Bytef*)data.data();
  zs.avail_in  = (uInt)data.size();
  zs.next_out  = (Bytef*)out.data();
  zs.avail_out = (uInt)out.size();
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// One deflated entry "big.bin"; the compressed bytes start at dataOffset.
std::string OneEntryZip(const std::string& packed, uint32_t size, uint32_t* dataOffset) {
  std::string zip, central;
  const std::string name = "big.bin";
  // The local header takes 30 bytes and the name 7, so the packed data starts at offset 37. Method
  // 8 is deflate.
  Put32(zip, 0x04034B50); Put16(zip, 20); Put16(zip, 0); Put16(zip, 8); Put32(zip, 0); Put32(zip, 0);
  Put32(zip, (uint32_t)packed.size()); Put32(zip, size); Put16(zip, (uint32_t)name.size()); Put16(zip, 0);
  zip += name;
  *dataOffset = (uint32_t)zip.size();
  zip += packed;
  Put32(central, 0x02014B50); Put16(central, 20); Put16(central, 20); Put16(central, 0); Put16(central, 8);
  Put32(central, 0); Put32(central, 0); Put32(central, (uint32_t)packed.size()); Put32(central, size);
  Put16(central, (uint32_t)name.size()); Put16(central, 0); Put16(central, 0); Put16(central, 0);
  // The last field is the offset of the local header, 0 because the entry opens the archive.
  Put16(central, 0); Put32(central, 0); Put32(central, 0);
  central += name;
  // Taken before the directory is appended, since the end record must point at the directory's
  // first byte.
  uint32_t centralAt = (uint32_t)zip.size();
  zip += central;
  // The end record: one entry on this disk and one in total, then the directory's size and offset,
  // and no archive comment.
  Put32(zip, 0x06054B50); Put16(zip, 0); Put16(zip, 0); Put16(zip, 1); Put16(zip, 1);
  Put32(zip, (uint32_t)central.size()); Put32(zip, centralAt); Put16(zip, 0);
  return zip;
}

// The game tree: 64 MB of loose files of mixed sizes, one big file, a zip, many small names.
struct Tree {
  std::string                          root;
  // Runs parallel to loadPaths: the same index means the same file.
  std::vector<std::string>             loadNames;     // facade names
  std::vector<std::string>             loadPaths;     // disk paths of the same files
  // Entry i here, in loweredKeys and in existsPaths stands for the same file, and lowered maps its
  // folded name to i.
  std::vector<std::string>             existsNames;
  std::unordered_map<std::string, int> lowered;
  std::vector<std::string>             loweredKeys;
  std::vector<std::string>             existsPaths;   // the same files on disk
  std::string                          zipPath;
  uint32_t                             zipDataOffset = 0;
  uint32_t                             zipPacked     = 0;
  ZipFileArchive*                      zip           = nullptr;

  Tree() {
    root = BenchTempDir("qorbench");
    std::mt19937 rng(99);
    size_t total = 0;
    // Sizes run from 1024 to 525311 bytes, and the loop stops once the total reaches 64 MiB, so
    // the last file may carry it a little over.
    for (int i = 0; total < (64u << 20); ++i) {
      size_t size = 1024 + rng() % (512 * 1024);
      std::string rel = "Data/World/Tile" + std::to_string(i) + ".adt";
      WriteFile(root + "/" + rel, MixedBytes(size, i));
      // The facade name leaves out the leading Data, which is set as the data path below;
      // Data/World/Tile0.adt on disk is asked for as World\Tile0.adt.
      loadNames.push_back("World\\Tile" + std::to_string(i) + ".adt");
      loadPaths.push_back(root + "/" + rel);
      total += size;
    }
    WriteFile(root + "/big.bin", MixedBytes(READ_FILE_SIZE, 7));
    for (int i = 0; i < EXISTS_NAMES; ++i) {
      // The modulo spreads the 1000 files over 37 directories, 27 or 28 in each; file 38, for
      // example, lands in Dir1.
      std::string rel = "Interface/AddOns/Dir" + std::to_string(i % 37) + "/Name" + std::to_string(i) + ".lua";
      WriteFile(root + "/" + rel, "x");
      existsPaths.push_back(root + "/" + rel);
      std::string name = "Interface\\AddOns\\Dir" + std::to_string(i % 37) + "\\Name" + std::to_string(i) + ".lua";
      existsNames.push_back(name);
      std::string low = name;
      for (char& c : low)
        c = (char)tolower((unsigned char)c);
      lowered[low] = i;
      loweredKeys.push_back(low);
    }
    std::string data   = MixedBytes(ZIP_ENTRY_SIZE, 5);
    std::string packed = RawDeflate(data);
    zipPacked = (uint32_t)packed.size();
    zipPath   = root + "/bench.zip";
    WriteFile(zipPath, OneEntryZip(packed, (uint32_t)data.size(), &zipDataOffset));

    // Comes after all the writes, so the rescan below runs over a complete tree.
    YFileSetBasePath(root.c_str());
    YFileSetDataPath("Data");
    YFileSetOpenFlags(3);
    YFileRescanBaseDir();
    // Kept open for the life of the tree; Ours_ZipInflate opens its entry by name alone and relies
    // on this archive being open.
    zip = YZipOpenArchive(zipPath.c_str());
  }
  ~Tree() {
    if (zip)
      YZipCloseArchive(zip);
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// The first benchmark to run pays for building the tree. Callers fetch it before their timed loop,
// so that cost is not measured.
Tree& GetTree() {
  static Tree s_tree;
  return s_tree;
}

// ---- whole-file loads --------------------------------------------------------------------------
void Ours_LoadLoose(benchmark::State& state) {
  Tree& tree = GetTree();
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& name : tree.loadNames) {
      void*    buffer = nullptr;
      uint32_t size   = 0;
      if (!YFileLoadFile(name.c_str(), &buffer, &size, 1, nullptr))
        abort();
      benchmark::DoNotOptimize(buffer);
      bytes += size;
      // Released inside the timed loop, as the baseline frees its buffer, so both sides pay for a
      // full allocate, read and release cycle.
      YFileUnloadFile(buffer);
    }
  }
  state.SetBytesProcessed((int64_t)bytes);
}

void Base_LoadLoose(benchmark::State& state) {
  Tree& tree = GetTree();
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& path : tree.loadPaths) {
      int fd = open(path.c_str(), O_RDONLY);
      struct stat st;
      fstat(fd, &st);
      // One spare byte for the terminating zero stored after the read.
      char* buffer = static_cast<char*>(malloc((size_t)st.st_size + 1));
      if (read(fd, buffer, (size_t)st.st_size) != st.st_size)
        abort();
      buffer[st.st_size] = 0;
      close(fd);
      benchmark::DoNotOptimize(buffer);
      bytes += (size_t)st.st_size;
      free(buffer);
    }
  }
  state.SetBytesProcessed((int64_t)bytes);
}

// The same with the allocator's fill pattern off: what the loads cost without the debug fill.
void Ours_LoadLooseNoFill(benchmark::State& state) {
  // The second argument limits the change to the fill flag. The flag is set again after the run,
  // so later benchmarks run with the fill on.
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  Ours_LoadLoose(state);
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
}

void Base_LoadLooseNoFill(benchmark::State& state) {
  // This loop uses malloc and free directly, so the flag has no part in it; it is repeated to give
  // the pair its baseline.
  Base_LoadLoose(state);
}

// ---- 256-byte sequential reads -----------------------------------------------------------------
void Ours_Read256(benchmark::State& state) {
  // Called only for its side effect: the base path must be set before big.bin can be opened by its
  // short name.
  GetTree();
  char buffer[256];
  for (auto _ : state) {
    FILE2REC* file = nullptr;
    if (!YFileOpenFile("big.bin", &file))
      abort();
    uint32_t got = 0;
    // A successful read of zero bytes marks the end of the file. The 8 MiB file takes 32768 full
    // reads.
    while (YFileReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got)
      benchmark::DoNotOptimize(buffer);
    YFileCloseFile(file);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)READ_FILE_SIZE);
}

void Base_Read256(benchmark::State& state) {
  Tree& tree = GetTree();
  std::string path = tree.root + "/big.bin";
  char buffer[256];
  for (auto _ : state) {
    FILE* file = fopen(path.c_str(), "rb");
    // stdio buffers these reads, so most calls copy from memory without a system call.
    while (fread(buffer, 1, sizeof(buffer), file) > 0)
      benchmark::DoNotOptimize(buffer);
    fclose(file);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)READ_FILE_SIZE);
}

// ---- a deflated zip entry ----------------------------------------------------------------------
void Ours_ZipInflate(benchmark::State& state) {
  GetTree();
  std::vector<char> out(ZIP_ENTRY_SIZE);
  for (auto _ : state) {
    // The entry is opened and closed on every pass, so the name lookup and the decoder's setup are
    // part of the time.
    ZIPFILE* fcb = YZipOpenFile("big.bin", nullptr);
    uint32_t got = 0;
    if (!fcb || !YZipReadFile(fcb, out.data(), (uint32_t)out.size(), &got) || got != out.size())
      abort();
    YZipCloseFile(fcb);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)ZIP_ENTRY_SIZE);
}

void Base_ZipInflate(benchmark::State& state) {
  Tree& tree = GetTree();
  std::vector<char> in(tree.zipPacked), out(ZIP_ENTRY_SIZE);
  for (auto _ : state) {
    int fd = open(tree.zipPath.c_str(), O_RDONLY);
    // Reads the packed bytes straight from the recorded offset, so the baseline parses no zip
    // headers at all.
    if (pread(fd, in.data(), in.size(), tree.zipDataOffset) != (ssize_t)in.size())
      abort();
    close(fd);
    z_stream zs{};
    inflateInit2(&zs, -MAX_WBITS);
    zs.next_in   = (Bytef*)in.data();
    zs.avail_in  = (uInt)in.size();
    zs.next_out  = (Bytef*)out.data();
    zs.avail_out = (uInt)out.size();
    // The output buffer has exactly the entry's size, so one call must reach the end of the
    // stream; any other result aborts.
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END)
      abort();
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)ZIP_ENTRY_SIZE);
}

// ---- 100k name lookups -------------------------------------------------------------------------
void Ours_Exists100k(benchmark::State& state) {
  Tree& tree = GetTree();
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < EXISTS_CALLS; ++i)
      found += YFileExists(tree.existsNames[i % EXISTS_NAMES].c_str());
    if (found != EXISTS_CALLS)
      abort();
  }
}

// The question a caller would otherwise ask the system: one stat per name.
void Base_Exists100k(benchmark::State& state) {
  Tree& tree = GetTree();
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < EXISTS_CALLS; ++i) {
      struct stat st;
      found += stat(tree.existsPaths[i % EXISTS_NAMES].c_str(), &st) == 0;
    }
    if (found != EXISTS_CALLS)
      abort();
  }
}

// A stricter yardstick: the same lookups in a hash map of names folded in advance.
void Ours_Exists100kMap(benchmark::State& state) { Ours_Exists100k(state); }

// Both the keys and the table were folded while the tree was built, so only the hashing and the
// comparison are timed, with no case folding or path handling.
void Base_Exists100kMap(benchmark::State& state) {
  Tree& tree = GetTree();
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < EXISTS_CALLS; ++i)
      found += tree.lowered.find(tree.loweredKeys[i % EXISTS_NAMES]) != tree.lowered.end();
    if (found != EXISTS_CALLS)
      abort();
  }
}

}  // namespace

BENCHMARK(Ours_LoadLoose)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_LoadLoose)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_LoadLooseNoFill)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_LoadLooseNoFill)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Read256)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_Read256)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ZipInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_ZipInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Exists100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_Exists100k)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Exists100kMap)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_Exists100kMap)->Unit(benchmark::kMillisecond);
