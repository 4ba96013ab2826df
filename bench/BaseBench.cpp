// Byte stream, message buffer and UTF conversion against plain memcpy and glibc iconv.
#include "Base/CDataStore.h"
#include "Base/MsgBuffer.h"
#include "Base/Utf8.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstring>
#include <vector>

namespace {

// Ten million values make 40,000,000 bytes; the message buffer cases use a tenth of the values.
constexpr uint32_t kValues = 10000000;
constexpr uint32_t kBlock  = 1 << 20;

// ---- scalar Put / Get ------------------------------------------------------------------------

void Ours_PutU32(benchmark::State& state) {
  // The stream lives across iterations and is emptied by Reset, unlike in the growth cases, which
  // build a new one each time.
  CDataStore s;
  for (auto _ : state) {
    s.Reset();
    for (uint32_t i = 0; i < kValues; ++i)
      s.Put(i);
    benchmark::DoNotOptimize(s.Size());
  }
}

void Base_PutU32(benchmark::State& state) {
  std::vector<uint8_t> v;
  // Reserved once, and clear() keeps the capacity, so no reallocation falls inside the timed loop.
  v.reserve(kValues * 4);
  for (auto _ : state) {
    v.clear();
    for (uint32_t i = 0; i < kValues; ++i) {
      size_t n = v.size();
      // resize also zeroes the four new bytes before memcpy overwrites them, which is part of the
      // baseline's cost.
      v.resize(n + 4);
      memcpy(v.data() + n, &i, 4);
    }
    benchmark::DoNotOptimize(v.data());
  }
}

void Ours_GetU32(benchmark::State& state) {
  CDataStore s;
  for (uint32_t i = 0; i < kValues; ++i)
    s.Put(i);
  // Ends writing before the timed reads; each pass then goes back to the start with Seek.
  s.Finalize();
  for (auto _ : state) {
    s.Seek(0);
    uint32_t sum = 0, v = 0;
    for (uint32_t i = 0; i < kValues; ++i) {
      s.Get(v);
      // The sum wraps modulo 2^32, which is harmless: it only gives the values read a use, so the
      // reads cannot be dropped.
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void Base_GetU32(benchmark::State& state) {
  std::vector<uint8_t> data(kValues * 4);
  for (uint32_t i = 0; i < kValues; ++i)
    memcpy(data.data() + i * 4, &i, 4);
  for (auto _ : state) {
    uint32_t sum = 0, v = 0;
    size_t   pos = 0, size = data.size();
    for (uint32_t i = 0; i < kValues; ++i) {
      // The data holds exactly kValues * 4 bytes, so this does not trigger; it gives the baseline
      // a bounds check per value.
      if (pos + 4 > size)
        break;
      memcpy(&v, data.data() + pos, 4);
      pos += 4;
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// ---- 1 MiB blocks ----------------------------------------------------------------------------

void Ours_Block1MiB(benchmark::State& state) {
  std::vector<uint8_t> src(kBlock, 0x5A), dst(kBlock);
  CDataStore s;
  for (auto _ : state) {
    // The order matters: empty the stream, write the block, finalize, then read it back. The
    // baseline likewise makes two copies, through mid.
    s.Reset();
    s.PutData(src.data(), kBlock);
    s.Finalize();
    s.GetData(dst.data(), kBlock);
    benchmark::DoNotOptimize(dst.data());
  }
}

void Base_Block1MiB(benchmark::State& state) {
  std::vector<uint8_t> src(kBlock, 0x5A), mid(kBlock), dst(kBlock);
  for (auto _ : state) {
    memcpy(mid.data(), src.data(), kBlock);
    // A compiler barrier between the copies, meant to keep them from being merged into one
    // straight from src.
    benchmark::ClobberMemory();
    memcpy(dst.data(), mid.data(), kBlock);
    benchmark::DoNotOptimize(dst.data());
  }
}

// ---- message buffer --------------------------------------------------------------------------

void Ours_MsgBufferPutGet(benchmark::State& state) {
  for (auto _ : state) {
    // A new buffer each iteration, so its construction, growth and release are timed along with
    // the million puts and gets.
    CMsgBuffer b;
    for (uint32_t i = 0; i < kValues / 10; ++i)
      b.Put(i);
    uint32_t sum = 0, v = 0;
    // Get returns the value as well as storing it in v, and it follows the puts without a rewind.
    for (uint32_t i = 0; i < kValues / 10; ++i)
      sum += b.Get(v);
    benchmark::DoNotOptimize(sum);
  }
}

void Base_MsgBufferPutGet(benchmark::State& state) {
  std::vector<uint8_t> v;
  v.reserve(kValues / 10 * 4);
  for (auto _ : state) {
    v.clear();
    for (uint32_t i = 0; i < kValues / 10; ++i) {
      size_t n = v.size();
      v.resize(n + 4);
      memcpy(v.data() + n, &i, 4);
    }
    uint32_t sum = 0, x = 0;
    for (uint32_t i = 0; i < kValues / 10; ++i) {
      memcpy(&x, v.data() + i * 4, 4);
      sum += x;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// ---- growth from empty: every 256-byte step of the stream against a vector's growth -----------

constexpr uint32_t kStoreGrowBytes  = 8u << 20;
constexpr uint32_t kBufferGrowBytes = 4u << 20;

// Starts from an empty vector with nothing reserved, so each reallocation and the copying it
// causes is timed.
void VectorGrowth(benchmark::State& state, uint32_t bytes) {
  for (auto _ : state) {
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < bytes / 4; ++i) {
      size_t n = v.size();
      v.resize(n + 4);
      memcpy(v.data() + n, &i, 4);
    }
    benchmark::DoNotOptimize(v.data());
  }
  // Counts payload only, not the bytes moved while growing; the cast keeps the product in 64 bits.
  state.SetBytesProcessed((int64_t)state.iterations() * bytes);
}

void Ours_PutU32Grow8MiB(benchmark::State& state) {
  for (auto _ : state) {
    // Built inside the loop, so that every iteration grows from empty.
    CDataStore s;
    for (uint32_t i = 0; i < kStoreGrowBytes / 4; ++i)
      s.Put(i);
    benchmark::DoNotOptimize(s.Size());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kStoreGrowBytes);
}

void Base_PutU32Grow8MiB(benchmark::State& state) { VectorGrowth(state, kStoreGrowBytes); }

void Ours_MsgBufferGrow4MiB(benchmark::State& state) {
  for (auto _ : state) {
    CMsgBuffer b;
    for (uint32_t i = 0; i < kBufferGrowBytes / 4; ++i)
      b.Put(i);
    benchmark::DoNotOptimize(b.Data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kBufferGrowBytes);
}

void Base_MsgBufferGrow4MiB(benchmark::State& state) { VectorGrowth(state, kBufferGrowBytes); }

// ---- UTF conversion over 8 MiB of mixed text -------------------------------------------------

const std::u16string& MixedUtf16() {
  // Built on the first call and kept; callers fetch it before their timed loop, so building it is
  // not measured.
  static std::u16string text = [] {
    std::u16string t;
    // Covers each UTF-8 length: ASCII takes one byte, accented Latin and Cyrillic two, the CJK
    // characters three, and the surrogate pair four. The six pieces are 24 units, or 48 bytes, and
    // become 34 bytes of UTF-8.
    const char16_t pieces[][4] = {{u'T', u'h', u'e', u' '}, {0x00E9, u't', 0x00E9, u' '},
                                  {0x4E16, 0x754C, u' ', u'x'}, {0xD83D, 0xDE00, u'!', u' '},
                                  {u'w', u'o', u'r', u'd'}, {0x0416, 0x0438, u'-', u' '}};
    // The size is tested once per round of six pieces, so the text ends 16 bytes past 8 MiB and no
    // piece is cut.
    while (t.size() * 2 < (8u << 20))
      for (const auto& p : pieces)
        t.append(p, 4);
    return t;
  }();
  return text;
}

const std::vector<char>& MixedUtf8() {
  static std::vector<char> text = [] {
    const std::u16string& w = MixedUtf16();
    // Room for the worst case: a single UTF-16 unit needs at most three UTF-8 bytes and a
    // surrogate pair four for its two, plus one for a terminator.
    std::vector<char> t(w.size() * 3 + 1);
    uint32_t written = 0;
    UTF16ToUTF8(t.data(), (uint32_t)t.size(), w.c_str(), UTF_NOBOUND, &written, nullptr);
    // Trims the buffer to the count the conversion reported; this size is also the basis of the
    // UTF-8 throughput figures.
    t.resize(written);
    return t;
  }();
  return text;
}

void Ours_UTF16ToUTF8(benchmark::State& state) {
  const std::u16string& w = MixedUtf16();
  std::vector<char> out(w.size() * 3 + 1);
  for (auto _ : state) {
    uint32_t written = 0;
    UTF16ToUTF8(out.data(), (uint32_t)out.size(), w.c_str(), UTF_NOBOUND, &written, nullptr);
    benchmark::DoNotOptimize(written);
  }
  // Both sides of a pair count source bytes, so their rates can be compared directly.
  state.SetBytesProcessed(state.iterations() * w.size() * 2);
}

void Base_UTF16ToUTF8(benchmark::State& state) {
  const std::u16string& w = MixedUtf16();
  std::vector<char> out(w.size() * 3 + 1);
  // Takes the target encoding first. Naming the byte order means the input is read as
  // little-endian without a byte order mark.
  iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  for (auto _ : state) {
    // iconv advances the pointers and lowers the counts it is given, so all four are set afresh
    // for each iteration.
    char*  in = (char*)w.c_str();
    // The length is in bytes and includes the terminating zero unit.
    size_t inLeft = (w.size() + 1) * 2;
    char*  o = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    benchmark::DoNotOptimize(outLeft);
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * w.size() * 2);
}

void Ours_UTF8ToUTF16(benchmark::State& state) {
  const std::vector<char>& t = MixedUtf8();
  // One UTF-8 byte yields at most one UTF-16 unit, so the source length plus one is enough.
  std::vector<char16_t> out(t.size() + 1);
  for (auto _ : state) {
    uint32_t written = 0;
    UTF8ToUTF16(out.data(), (uint32_t)out.size(), t.data(), UTF_NOBOUND, &written, nullptr);
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(state.iterations() * t.size());
}

void Base_UTF8ToUTF16(benchmark::State& state) {
  const std::vector<char>& t = MixedUtf8();
  std::vector<char16_t> out(t.size() + 1);
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state) {
    char*  in = (char*)t.data();
    size_t inLeft = t.size();
    char*  o = (char*)out.data();
    // iconv counts the output room in bytes, two per unit.
    size_t outLeft = out.size() * 2;
    iconv(cd, &in, &inLeft, &o, &outLeft);
    benchmark::DoNotOptimize(outLeft);
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * t.size());
}

}  // namespace

BENCHMARK(Ours_PutU32)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_PutU32)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_GetU32)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_GetU32)->Unit(benchmark::kMillisecond);
// Both halves of a pair need the same unit, because the ratios printed at the end compare times
// already scaled to it. They also need the same name after Ours_ and Base_ to be matched.
BENCHMARK(Ours_Block1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_Block1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_MsgBufferPutGet)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MsgBufferPutGet)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_PutU32Grow8MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_PutU32Grow8MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_MsgBufferGrow4MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MsgBufferGrow4MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_UTF16ToUTF8)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_UTF16ToUTF8)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_UTF8ToUTF16)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_UTF8ToUTF16)->Unit(benchmark::kMillisecond);
