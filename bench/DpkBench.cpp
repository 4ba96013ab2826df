// Archive reads against plain reads of loose files: 64 MB in 16 files, warm page cache.
//   StoredRead:         whole read of stored archived files (4 KB sectors) vs read() of loose copies
//   StoredReadCrc:      the same with the CRC-32 test of the attributes file vs read() of the
//                       loose copies and zlib's crc32() over their bytes
//   ZlibRead:           zlib-compressed sectors vs read() of one zlib stream + uncompress()
//   ZlibEncipheredRead: the same sectors also enciphered (same baseline)
#include "BenchTemp.h"
#include "DpkWrite.h"

#include "YFile.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each benchmark reads the same 16 generated files whole, either from an archive or as loose
// copies on disk. Get builds the loose files, their zlib streams and four archives once, on first
// use, and keeps them in one shared Fixture. ReadArchived serves the four Ours_ cases, which
// differ only in the archive they pass, while BaseRead, BaseReadCrc and BaseZlib serve the Base_
// cases. The reads share the fixture's buffers, so the cases must not run in parallel.
constexpr int    kFiles    = 16;
// 4 << 20 is 4,194,304 bytes, so one pass over 16 files covers 64 MB.
constexpr size_t kFileSize = 4 << 20;

// Four archives with the same contents and different flags, plus two scratch buffers: buffer takes
// one whole plain file, packed one whole zlib stream.
struct Fixture {
  std::string          dir;
  ARCHIVEREC*          stored    = nullptr;
  ARCHIVEREC*          storedCrc = nullptr;
  ARCHIVEREC*          zlib      = nullptr;
  ARCHIVEREC*          zlibEnc   = nullptr;
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> packed;
};

// Mixed contents: text-like runs and random bytes, as game data mixes tables and textures.
std::vector<uint8_t> Contents(uint32_t seed) {
  static const char* words[] = {"Creature", "Texture", " ", "\r\n", "Interface", "0.5", "Spell", "\t"};
  // The generator's sequence is fixed by its seed, so Contents(i) gives the same bytes for the
  // loose file and for each archive.
  std::mt19937         rng(seed);
  std::vector<uint8_t> out;
  out.reserve(kFileSize);
  while (out.size() < kFileSize) {
    // One draw in eight adds 64 random bytes, the others one word of 4.5 bytes on average. Per
    // draw that is 64 / 8 = 8 random bytes against about 3.9 of text, so roughly two thirds of a
    // file hardly compresses. Both loops test the size for each byte, so a file ends at exactly
    // kFileSize even in the middle of a word.
    if (rng() % 8 == 0)
      for (int i = 0; i < 64 && out.size() < kFileSize; ++i)
        out.push_back(uint8_t(rng()));
    else
      for (const char* p = words[rng() % 8]; *p && out.size() < kFileSize; ++p)
        out.push_back(uint8_t(*p));
  }
  return out;
}

// Writes the 16 files into one archive and opens it for reading. A failed write ends the process,
// since no case could be measured without the archive.
ARCHIVEREC* Pack(Fixture& f, const char* name, uint32_t flags, uint32_t attributes) {
  DPKWRITEOPTIONS options;
  options.attributes = attributes;
  CDpkWriter writer(options);
  for (int i = 0; i < kFiles; ++i)
    writer.Add("Data\\f" + std::to_string(i), Contents(uint32_t(i)), DPK_FLAG_EXISTS | flags, 0x02);
  std::string path = f.dir + "/" + name;
  std::string error;
  if (!writer.Write(path, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    exit(1);
  }
  ARCHIVEREC* archive = nullptr;
  YFileOpenArchive(path.c_str(), 0, YFILE_ARCHIVE_NODISK, &archive);
  return archive;
}

void WriteLoose(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* out = fopen(path.c_str(), "wb");
  fwrite(data.data(), 1, data.size(), out);
  fclose(out);
}

Fixture& Get() {
  // The initializer of a local static runs once, so the cases share one set of files whichever of
  // them runs first.
  static Fixture* fixture = [] {
    Fixture* f = new Fixture;
    f->dir          = BenchTempDir("dpkbench");
    for (int i = 0; i < kFiles; ++i) {
      std::vector<uint8_t> data = Contents(uint32_t(i));
      WriteLoose(f->dir + "/f" + std::to_string(i), data);
      // compress2 takes the room available in bound and replaces it with the bytes written, hence
      // the resize before the stream goes to disk.
      uLongf               bound = compressBound(uLong(data.size()));
      std::vector<uint8_t> z(bound);
      compress2(z.data(), &bound, data.data(), uLong(data.size()), 6);
      z.resize(bound);
      WriteLoose(f->dir + "/f" + std::to_string(i) + ".z", z);
    }
    f->stored    = Pack(*f, "stored.dpk", 0, 0);
    f->storedCrc = Pack(*f, "crc.dpk", 0, DPK_ATTR_CRC32);
    f->zlib      = Pack(*f, "zlib.dpk", DPK_FLAG_COMPRESS, 0);
    f->zlibEnc   = Pack(*f, "zlibenc.dpk", DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED | DPK_FLAG_FIXKEY, 0);
    f->buffer.resize(kFileSize);
    // compressBound is the worst case for one file, so any of the .z streams fits.
    f->packed.resize(compressBound(kFileSize));
    return f;
  }();
  return *fixture;
}

// One iteration opens, reads and closes all 16 files, so the name lookup is timed along with the
// data.
void ReadArchived(benchmark::State& state, ARCHIVEREC* archive) {
  Fixture& f = Get();
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      FILEREC*    file = nullptr;
      std::string name = "Data\\f" + std::to_string(i);
      YFileOpenArchiveFile(archive, name.c_str(), 0, &file);
      uint32_t got = 0;
      if (!YFileReadArchiveFile(file, f.buffer.data(), uint32_t(kFileSize), &got, nullptr, nullptr))
        state.SkipWithError("archive read failed");
      YFileCloseArchiveFile(file);
    }
    benchmark::DoNotOptimize(f.buffer.data());
  }
  // Counts plain bytes, also for compressed archives, so the rates compare directly with the
  // baselines.
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * kFileSize);
}

size_t ReadLoose(const std::string& path, uint8_t* dest, size_t size) {
  int    fd   = open(path.c_str(), O_RDONLY);
  size_t done = 0;
  // read may return fewer bytes than asked for, so the loop goes on from done until the file is
  // whole. End of file or an error stops it, and the caller gets the count so far.
  for (ssize_t n; done < size && (n = read(fd, dest + done, size - done)) > 0;)
    done += size_t(n);
  close(fd);
  return done;
}

// Get runs while the argument is evaluated, before the timed loop starts, so building the fixture
// is not measured.
void Ours_StoredRead(benchmark::State& state)    { ReadArchived(state, Get().stored); }
void Ours_StoredReadCrc(benchmark::State& state) { ReadArchived(state, Get().storedCrc); }
void Ours_ZlibRead(benchmark::State& state)      { ReadArchived(state, Get().zlib); }
void Ours_ZlibEncipheredRead(benchmark::State& state) { ReadArchived(state, Get().zlibEnc); }

void BaseRead(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i)
      ReadLoose(f.dir + "/f" + std::to_string(i), f.buffer.data(), kFileSize);
    benchmark::DoNotOptimize(f.buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * kFileSize);
}

void BaseReadCrc(benchmark::State& state) {
  Fixture& f   = Get();
  uLong    crc = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      size_t n = ReadLoose(f.dir + "/f" + std::to_string(i), f.buffer.data(), kFileSize);
      // Folding each checksum into one value that is used after the loop keeps the compiler from
      // dropping the work.
      crc ^= crc32(0, f.buffer.data(), uInt(n));
    }
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * kFileSize);
}

void BaseZlib(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      size_t n    = ReadLoose(f.dir + "/f" + std::to_string(i) + ".z", f.packed.data(), f.packed.size());
      // uncompress reads the room from size and writes the real length back, so it is set afresh
      // for each file.
      uLongf size = kFileSize;
      if (uncompress(f.buffer.data(), &size, f.packed.data(), uLong(n)) != Z_OK)
        state.SkipWithError("uncompress failed");
    }
    benchmark::DoNotOptimize(f.buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * kFileSize);
}

void Base_StoredRead(benchmark::State& state)         { BaseRead(state); }
void Base_StoredReadCrc(benchmark::State& state)      { BaseReadCrc(state); }
void Base_ZlibRead(benchmark::State& state)           { BaseZlib(state); }
// Shares the plain zlib baseline, so the cost of deciphering shows up as the gap between the two
// Ours_ zlib cases.
void Base_ZlibEncipheredRead(benchmark::State& state) { BaseZlib(state); }

}  // namespace

BENCHMARK(Ours_StoredRead)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_StoredRead)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_StoredReadCrc)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_StoredReadCrc)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ZlibRead)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_ZlibRead)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ZlibEncipheredRead)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_ZlibEncipheredRead)->Unit(benchmark::kMillisecond);
