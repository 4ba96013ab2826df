// Model files against their baselines on the same bytes, warm page cache: a 4 MB binary file
// loaded whole against a plain YFileReadFile of it, and the text scanner over 4 MB of numbers
// against strtof over the same numbers split beforehand. A 4 MB geometry-heavy model (many
// large geosets): read whole with MDLFileRead against a plain read of its file into fresh pages
// (and, with no floor, into one buffer reused, see ReadGeometryFile), written to
// binary and to a file against fwrite of the same bytes, and written as text against
// snprintf("%g") of its numbers into a buffer. A 4 MB track-heavy model (the effects with bones
// of packed rotation keys and lights of float keys): read whole against a plain read of its file
// into fresh pages. The writes leave out the durable replace of
// MDLFileWrite (its fsync measures the disk). The allocator runs as in the client, without its
// debug fill pattern.
#include "BenchTemp.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLScanner.h"
#include "MDLFile/MDLTextWriter.h"

#include "MDLGen.h"
#include "Base/Status.h"
#include "YFile2.h"
#include "YMem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

// 4,194,304 bytes, the size asked of the generators. The geometry and track models keep their real
// sizes separately, and their rates are worked out from those.
constexpr size_t FILE_SIZE = 4 << 20;

// Holds the inputs of all the benchmarks here, built once and then read through const references.
// The geometry model is kept in three forms, as a model in memory, as its binary image and as a
// plain list of numbers, so that each writer and its baseline start from the same content.
struct FIXTURE {
  std::string              dir;
  std::string              binary;
  std::string              text;
  // The numbers of `text`, already split, so the strtof baseline has no scanning to do.
  std::vector<std::string> numbers;
  MDLDATA                  geometry;
  std::string              geometryFile;
  std::string              writtenFile;
  std::vector<uint8_t>     geometryBytes;
  // double holds both the float coordinates and the integer indices without loss.
  std::vector<double>      geometryNumbers;   // every number its text holds
  std::string              tracksFile;
  size_t                   tracksBytes = 0;

  FIXTURE() {
    dir         = BenchTempDir("mdlbench");
    binary      = dir + "/large.mdx";
    MDLBytes file = MDLGenLargeBinary(FILE_SIZE);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before anything reads it.
    std::ofstream(binary, std::ios::binary).write((const char*)file.Data(), (std::streamsize)file.Size());
    text = MDLGenNumberText(FILE_SIZE, &numbers);
    // The model file layer is set up before BuildGeometry and BuildTracks use its writer. The open
    // flags are the ones that the plain reads below pass to YFileOpenFileEx, so both sides open a
    // file the same way.
    MDLFileInitialize();
    MDLFileSetOpenFlags(YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME);
    BuildGeometry();
    BuildTracks();
  }

  // Only the file and its length survive this method; the model and its buffer are dropped, as
  // nothing writes the tracks again.
  void BuildTracks() {
    MDLDATA    tracks;
    CMDLBuffer out;
    CStatus    status;
    MDLGenTracks(&tracks, FILE_SIZE);
    MDLFileWriteBinaryTo(&tracks, out, &status);
    tracksBytes = out.WritePos();
    tracksFile  = dir + "/tracks.mdx";
    std::ofstream(tracksFile, std::ios::binary).write((const char*)out.Data(), (std::streamsize)tracksBytes);
  }

  void BuildGeometry() {
    MDLGenGeometry(&geometry, FILE_SIZE);
    CMDLBuffer out;
    CStatus    status;
    MDLFileWriteBinaryTo(&geometry, out, &status);
    // Copied out because the buffer ends with this method, while the fwrite baseline needs the
    // bytes later.
    geometryBytes.assign(out.Data(), out.Data() + out.WritePos());
    geometryFile = dir + "/geometry.mdx";
    writtenFile  = dir + "/written.mdx";
    std::ofstream(geometryFile, std::ios::binary)
        .write((const char*)geometryBytes.data(), (std::streamsize)geometryBytes.size());
    // Gathers eight floats a vertex, then the indices, then the vertex groups. A geoset of 100
    // vertices, 300 indices and 100 groups would add 800 + 300 + 100 = 1,200 numbers. Normals and
    // texture coordinates are read with the vertex's index, so the generated lists must be at
    // least as long as the vertex list.
    for (uint32_t g = 0; g < geometry.geosets.Count(); ++g) {
      const MDLGEOSETSECTION& geoset = geometry.geosets[g];
      for (uint32_t i = 0; i < geoset.vertices.Count(); ++i)
        for (float v : {geoset.vertices[i].x, geoset.vertices[i].y, geoset.vertices[i].z, geoset.normals[i].x,
                        geoset.normals[i].y, geoset.normals[i].z, geoset.texCoords[0][i].x, geoset.texCoords[0][i].y})
          geometryNumbers.push_back(v);
      for (uint32_t i = 0; i < geoset.primitives.vertices.Count(); ++i)
        geometryNumbers.push_back(geoset.primitives.vertices[i]);
      for (uint32_t i = 0; i < geoset.vertexGroups.Count(); ++i)
        geometryNumbers.push_back(geoset.vertexGroups[i]);
    }
  }
  ~FIXTURE() {
    std::error_code ec;
    // The removal is recursive, so it is skipped if the directory is /tmp itself, which others
    // share. The error code form reports a failure without throwing from the destructor.
    if (dir != "/tmp")
      std::filesystem::remove_all(dir, ec);
  }
};

// Built on the first call and destroyed at exit. Each benchmark calls it ahead of its loop, so the
// cost of generating the models is not measured.
FIXTURE& Fixture() {
  static FIXTURE s_fixture;
  return s_fixture;
}

void Ours_MDLFileLoadBinary_4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  // Switches the fill off for this loop only; it is set again afterwards because the benchmarks
  // share one process.
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    uint32_t size  = 0;
    void*    image = MDLFileLoadBinary(f.binary.c_str(), &size, nullptr);
    if (!image) {
      state.SkipWithError("load failed");
      // Leaves the loop, not the function, so that the fill is still switched back on below.
      break;
    }
    benchmark::DoNotOptimize(image);
    // Freed inside the loop: the time covers the release, and memory does not grow with the
    // iterations.
    MDLFileFreeBinary(image);
  }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)FILE_SIZE);
}

void Base_MDLFileLoadBinary_4MB(benchmark::State& state) {
  const FIXTURE&       f = Fixture();
  // Allocated and zeroed once before the loop, so its pages are already resident and the loop
  // times only the open, the read and the close.
  std::vector<uint8_t> buffer(FILE_SIZE + 1);
  for (auto _ : state) {
    FILE2REC* file = nullptr;
    uint32_t  got  = 0;
    if (!YFileOpenFileEx(nullptr, f.binary.c_str(), YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME, &file) ||
        !YFileReadFile(file, buffer.data(), YFileGetFileSize(file, nullptr), &got, nullptr)) {
      state.SkipWithError("read failed");
      break;
    }
    YFileCloseFile(file);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)FILE_SIZE);
}

void Ours_MDLScan_4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  for (auto _ : state) {
    // A scan uses up its text, so each iteration starts a new scanner at the beginning.
    CMDLScanner scanner(f.text.c_str(), MDLSCAN_TOKEN_LIMIT);
    float       sum = 0;
    // Token 0 ends the text. The value belongs to the token just scanned and has to be taken
    // before the next Scan.
    for (int32_t token = scanner.Scan(); token; token = scanner.Scan())
      if (token == MDLTOK_FLOAT)
        sum += scanner.GetValue().f;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.text.size());
}

void Base_MDLScan_4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  for (auto _ : state) {
    float sum = 0;
    for (const std::string& number : f.numbers)
      sum += strtof(number.c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
  // Counts the bytes of the full text, though only the split numbers are parsed, so that the rate
  // compares directly with Ours_MDLScan_4MB.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.text.size());
}

void Ours_MDLFileRead_Geometry4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    // Declared inside the loop, so building the lists and destroying them are both part of the
    // measured time.
    MDLDATA data;
    if (!MDLFileRead(f.geometryFile.c_str(), &data, nullptr)) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(data.geosets.Count());
  }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.geometryBytes.size());
}

// A plain read of the model's file into a buffer: fresh pages of a mapping of its own, as a
// model's lists are fresh pages each time they are loaded; or, as a second yardstick, one
// buffer read into again and again, its pages resident and in the cache.
void ReadPlainFile(benchmark::State& state, const std::string& path, size_t fileBytes, bool recycled) {
  size_t         bytes = fileBytes + 1;
  // A null `kept` selects the fresh mapping, so this pointer is also the mode for the rest of the
  // function.
  void*          kept  = recycled ? malloc(bytes) : nullptr;
  for (auto _ : state) {
    // An anonymous mapping gets its pages on first touch, so the read pays for a page fault on
    // each: about 1,024 of them for 4 MB in 4 KB pages.
    void* buffer = kept ? kept : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    FILE2REC* file = nullptr;
    uint32_t  got  = 0;
    // mmap reports failure as MAP_FAILED, not null, and that is tested first so that nothing is
    // read into it. The file is opened before its size is asked for.
    if (buffer == MAP_FAILED || !YFileOpenFileEx(nullptr, path.c_str(), YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME, &file) ||
        !YFileReadFile(file, buffer, YFileGetFileSize(file, nullptr), &got, nullptr)) {
      state.SkipWithError("read failed");
      break;
    }
    YFileCloseFile(file);
    benchmark::DoNotOptimize(buffer);
    // Only a mapping made in this iteration is given back; the reused buffer has to last until the
    // loop is over.
    if (!kept)
      munmap(buffer, bytes);
  }
  // With fresh mappings `kept` is null, and free does nothing.
  free(kept);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fileBytes);
}

void ReadGeometryFile(benchmark::State& state, bool recycled) {
  const FIXTURE& f = Fixture();
  ReadPlainFile(state, f.geometryFile, f.geometryBytes.size(), recycled);
}

void Base_MDLFileRead_Geometry4MB(benchmark::State& state)         { ReadGeometryFile(state, false); }

// The same steps as for the geometry, but the load is many keys in bones and lights instead of a
// few long vertex lists.
void Ours_MDLFileRead_Tracks4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    MDLDATA data;
    if (!MDLFileRead(f.tracksFile.c_str(), &data, nullptr)) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(data.bones.Count());
  }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.tracksBytes);
}

void Base_MDLFileRead_Tracks4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  ReadPlainFile(state, f.tracksFile, f.tracksBytes, false);
}
// Repeats the plain geometry read under a second name, so that it can be set beside the reused
// buffer. Only the baseline of this pair differs from the first one.
void Ours_MDLFileRead_Geometry4MB_Recycled(benchmark::State& state) { Ours_MDLFileRead_Geometry4MB(state); }
void Base_MDLFileRead_Geometry4MB_Recycled(benchmark::State& state) { ReadGeometryFile(state, true); }

bool WriteWithFwrite(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  bool  ok   = file && fwrite(data, 1, size, file) == size;
  // fclose comes first in the condition, so an opened file is closed even after a short write. It
  // also flushes what is still buffered, so its failure counts as a failed write.
  return (file && fclose(file) == 0) && ok;
}

void Ours_MDLFileWriteBinary_Geometry4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    // A new buffer each time, so the time includes its growth as well as the conversion and the
    // write to the file.
    CMDLBuffer out;
    CStatus    status;
    if (!MDLFileWriteBinaryTo(&f.geometry, out, &status) ||
        !WriteWithFwrite(f.writtenFile, out.Data(), out.WritePos())) {
      state.SkipWithError("write failed");
      break;
    }
  }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.geometryBytes.size());
}

void Base_MDLFileWriteBinary_Geometry4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  for (auto _ : state)
    if (!WriteWithFwrite(f.writtenFile, f.geometryBytes.data(), f.geometryBytes.size())) {
      state.SkipWithError("write failed");
      break;
    }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.geometryBytes.size());
}

// The text stays in memory, as it does in the baseline, so no file time enters. The rate is in
// numbers, not bytes, since the two sides produce texts of different length.
void Ours_MDLFileWriteText_Geometry4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    CMDLTextBuffer out;
    CStatus        status;
    if (!MDLFileWriteTextTo(&f.geometry, out, &status)) {
      state.SkipWithError("write failed");
      break;
    }
    benchmark::DoNotOptimize(out.Data());
  }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)f.geometryNumbers.size());
}

void Base_MDLFileWriteText_Geometry4MB(benchmark::State& state) {
  const FIXTURE&    f = Fixture();
  // 16 characters a number is enough: the longest that "%g" makes of a float has 12, such as
  // -1.17549e-38, plus the terminator. The extra 16 keep the limit passed to snprintf inside the
  // buffer even for the last number.
  std::vector<char> buffer(f.geometryNumbers.size() * 16 + 16);
  for (auto _ : state) {
    size_t used = 0;
    for (double v : f.geometryNumbers)
      used += (size_t)snprintf(buffer.data() + used, 16, "%g", v);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::DoNotOptimize(used);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)f.geometryNumbers.size());
}

}  // namespace

// The unit changes only how the times are shown. The whole-file load is quoted in microseconds,
// the others in milliseconds.
BENCHMARK(Ours_MDLFileRead_Geometry4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MDLFileRead_Geometry4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_MDLFileRead_Tracks4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MDLFileRead_Tracks4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_MDLFileRead_Geometry4MB_Recycled)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MDLFileRead_Geometry4MB_Recycled)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_MDLFileWriteBinary_Geometry4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MDLFileWriteBinary_Geometry4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_MDLFileWriteText_Geometry4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MDLFileWriteText_Geometry4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_MDLFileLoadBinary_4MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_MDLFileLoadBinary_4MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_MDLScan_4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MDLScan_4MB)->Unit(benchmark::kMillisecond);
