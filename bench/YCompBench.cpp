// Decoders against zlib's inflate producing the same output: 64 text sectors of 4096 bytes,
// each compressed on its own as an archive's sectors are.
#include "YComp.h"

#include "CompWrite.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Generates one fixed text, compresses it sector by sector into zlib, Huffman and implode streams,
// and times how fast each decoder restores all of it. The streams sit in one static object that
// Data() builds on first use, before the timed loop starts. Each run decodes into a single reused
// sector buffer and reports plain bytes, so rates compare directly even though the compressed
// sizes differ.
constexpr size_t s_sector  = 4096;
constexpr size_t s_sectors = 64;

using Bytes = std::vector<uint8_t>;

// Words of assorted lengths, numbers and punctuation: text a game's data files hold.
Bytes Text(size_t n) {
  static const char* words[] = {"the", "quest", "giver", "of", "a", "sword", "Orcish", "and",
                                "is", "rewarded", "with", "gold", "12", "silver", "coins.",
                                "\r\n", "Return", "to", "Thalgrim,", "when", "you", "have"};
  // The fixed seed and the plain modulo below give the same text on every run.
  std::mt19937 rng(77);
  Bytes        b;
  while (b.size() < n) {
    // The modulus must match the number of entries in words; a larger one would read past the
    // array.
    const char* w = words[rng() % 22];
    b.insert(b.end(), w, w + strlen(w));
    b.push_back(' ');
  }
  // The last word usually overshoots, so the text is cut to exactly n bytes.
  b.resize(n);
  return b;
}

struct Sectors {
  Bytes              plain;
  // Entry i of each list holds plain sector i, compressed by that method.
  std::vector<Bytes> zlib, huffman, implode;

  Sectors() : plain(Text(s_sector * s_sectors)) {
    for (size_t i = 0; i < s_sectors; ++i) {
      const uint8_t* p = plain.data() + i * s_sector;
      zlib.push_back(CompWriteZlib(p, s_sector, 9));
      huffman.push_back(CompWriteHuffman(p, s_sector, 2));
      implode.push_back(CompWriteImplode(p, s_sector, 1, 6));
    }
  }
};

const Sectors& Data() {
  static const Sectors s_data;
  return s_data;
}

typedef int (*DECODER)(void*, size_t*, const void*, size_t, const char*);

void RunOurs(benchmark::State& state, const std::vector<Bytes>& streams, DECODER decode) {
  Bytes out(s_sector);
  for (auto _ : state) {
    for (const Bytes& s : streams) {
      // The decoder gets this by pointer and the check below reads it back, so it is set again for
      // each stream.
      size_t size = s_sector;
      decode(out.data(), &size, s.data(), s.size(), "bench");
      if (size != s_sector)
        state.SkipWithError("short sector");
    }
    benchmark::DoNotOptimize(out.data());
  }
  // One iteration yields 64 * 4096 = 262144 plain bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_sector * s_sectors));
}

void Base_Inflate(benchmark::State& state) {
  const Sectors& d = Data();
  Bytes          out(s_sector);
  for (auto _ : state) {
    for (const Bytes& s : d.zlib) {
      uLongf size = s_sector;
      uncompress(out.data(), &size, s.data(), uLong(s.size()));
      if (size != s_sector)
        state.SkipWithError("short sector");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_sector * s_sectors));
}

void Ours_Huffman(benchmark::State& state) { RunOurs(state, Data().huffman, YCompHuffmanDecode); }
// The same inflate loop is registered under each name so that every Ours_ result has a Base_
// partner.
void Base_Huffman(benchmark::State& state) { Base_Inflate(state); }
void Ours_Explode(benchmark::State& state) { RunOurs(state, Data().implode, YCompExplode); }
void Base_Explode(benchmark::State& state) { Base_Inflate(state); }
// The zlib path through the mask decoder and its stack arena.
void Ours_ZlibMask(benchmark::State& state) {
  static std::vector<Bytes> s_masked = [] {
    std::vector<Bytes> v;
    for (const Bytes& z : Data().zlib) {
      v.push_back(z);
      // The mask byte goes in front of a copy; the shared streams stay bare because uncompress in
      // Base_Inflate takes them without it.
      v.back().insert(v.back().begin(), uint8_t(YCOMP_ZLIB));
    }
    return v;
  }();
  RunOurs(state, s_masked, YCompDecompress);
}
void Base_ZlibMask(benchmark::State& state) { Base_Inflate(state); }

}  // namespace

BENCHMARK(Ours_Huffman);
BENCHMARK(Base_Huffman);
BENCHMARK(Ours_Explode);
BENCHMARK(Base_Explode);
BENCHMARK(Ours_ZlibMask);
BENCHMARK(Base_ZlibMask);
