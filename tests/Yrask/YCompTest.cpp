#include "YComp.h"
#include "Yrask/Source/YCompInt.h"

#include "CompWrite.h"
#include "YErr.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- data ------------------------------------------------------------------------------------
Bytes RandomData(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes        b(n);
  for (auto& x : b)
    x = uint8_t(rng());
  return b;
}

Bytes TextData(size_t n, uint32_t seed) {
  static const char* words[] = {"the", "archive", "sector", "of", "a", "file", "Orc", "and",
                                "is", "compressed", "\t", "data", "42", "with", "Zyx!", "\r\n"};
  std::mt19937 rng(seed);
  Bytes        b;
  while (b.size() < n) {
    const char* w = words[rng() % 16];
    b.insert(b.end(), w, w + strlen(w));
    b.push_back(rng() % 7 ? ' ' : '\n');
  }
  b.resize(n);
  return b;
}

// Little-endian 16-bit samples: two tones and some noise, loud enough to reach the clamps.
Bytes SampleData(size_t samples, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes        b;
  for (size_t i = 0; i < samples; ++i) {
    double  v = 20000 * sin(i * 0.05) + 9000 * sin(i * 0.31) + int(rng() % 2001) - 1000;
    int32_t s = int32_t(v);
    s         = s > 32767 ? 32767 : s < -32768 ? -32768 : s;
    b.push_back(uint8_t(s));
    b.push_back(uint8_t(uint32_t(s) >> 8));
  }
  return b;
}

struct DataCase {
  const char* name;
  Bytes       data;
};

const std::vector<DataCase>& Corpus() {
  static const std::vector<DataCase> s_corpus = {
    {"empty", {}},
    {"one", {0x41}},
    {"random", RandomData(5000, 1)},
    {"text", TextData(12000, 2)},
    {"samples", SampleData(3000, 3)},
    {"zeros", Bytes(4096, 0)},
    {"runs", [] { Bytes b; for (int i = 0; i < 3000; ++i) b.push_back(uint8_t(i / 97)); return b; }()},
  };
  return s_corpus;
}

// Decodes into a buffer of exactly `capacity` bytes, so the sanitizer sees any overrun.
typedef std::function<int(void*, size_t*, const void*, size_t)> DECODE;

bool Decode(const DECODE& decode, const Bytes& stream, size_t capacity, Bytes* out) {
  std::unique_ptr<uint8_t[]> buf(new uint8_t[capacity ? capacity : 1]);
  Bytes                      src(stream);   // an exact-size copy of the input too
  size_t                     size = capacity;
  int                        ok   = decode(buf.get(), &size, src.data(), src.size());
  EXPECT_LE(size, capacity);
  out->assign(buf.get(), buf.get() + (size <= capacity ? size : 0));
  return ok != 0;
}

const DECODE s_huffman = [](void* d, size_t* ds, const void* s, size_t ss) {
  return YCompHuffmanDecode(d, ds, s, ss, "test");
};
const DECODE s_explode = [](void* d, size_t* ds, const void* s, size_t ss) {
  return YCompExplode(d, ds, s, ss, "test");
};
DECODE Adpcm(int channels) {
  return [channels](void* d, size_t* ds, const void* s, size_t ss) {
    return YCompAdpcmDecode(d, ds, s, ss, channels, "test");
  };
}
const DECODE s_decompress = [](void* d, size_t* ds, const void* s, size_t ss) {
  return YCompDecompress(d, ds, s, ss, "test");
};

// ---- Huffman -----------------------------------------------------------------------------------
TEST(YCompHuffman, EveryTypeRoundTripsEveryCorpus) {
  for (uint32_t type = 0; type < YCOMP_HUFFMAN_TYPES; ++type) {
    for (const DataCase& c : Corpus()) {
      SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
      Bytes stream = CompWriteHuffman(c.data.data(), c.data.size(), type);
      Bytes out;
      ASSERT_TRUE(Decode(s_huffman, stream, c.data.size() + 16, &out));
      EXPECT_EQ(out, c.data);
    }
  }
}

TEST(YCompHuffman, TextRowsCompressText) {
  Bytes text = TextData(20000, 5);
  EXPECT_LT(CompWriteHuffman(text.data(), text.size(), 2).size(), text.size() * 3 / 4);
  EXPECT_LT(CompWriteHuffman(text.data(), text.size(), 0).size(), text.size() * 3 / 4);
}

TEST(YCompHuffman, EscapeThenEndOfTypeZeroIsOneByte) {
  // Type 0, escape 257 (000), raw 'A', then 256, which the insertion moved to 0110.
  const Bytes stream = {0x00, 0x08, 0x32};
  Bytes       out;
  ASSERT_TRUE(Decode(s_huffman, stream, 16, &out));
  EXPECT_EQ(out, Bytes{'A'});
  EXPECT_EQ(CompWriteHuffman("A", 1, 0), stream);
}

// Streams worked out by hand from the tree rules (bits taken least significant first; a 0 bit
// goes to a node's first child). Type 0 starts as root{B, 0}, B{A, 255}, A{257, 256}: codes
// 0 "1", 255 "01", 257 "000", 256 "001". Type 4 (weights 32 - 2s for s = 0..15) pairs
// 257 and 256 first and ends with 257 at "111111000", 256 at "111111001", 15 at "11111101".
TEST(YCompHuffman, HandDerivedStreams) {
  struct Row {
    const char* what;
    Bytes       stream;
    Bytes       expect;
  } rows[] = {
      // 257, 'A', then 'A' again at "010": inserting 'A' under 257's old leaf p swaps p with 256
      // and A with 255; writing it moves 'A' in front of p. The second 'A' swaps it with 255
      // across parents, so 256 ends as "0110".
      {"type 0: escape, then updates that swap leaves and inner nodes", {0x00, 0x08, 0x92, 0x01, 0, 0, 0, 0}, {'A', 'A'}},
      // Not adaptive: the escape's insertion and the one extra update walk up the tree, swapping
      // the inner nodes over 256, 15, 14, 12 (of another parent) and 7; the byte then codes as
      // "10110110" and 256 as "101101110". The plain symbol changes nothing.
      {"type 4: escape of 200, the byte again, end", {0x04, 0x3F, 0x90, 0xDB, 0xDA, 0x01, 0, 0, 0, 0}, {200, 200}},
      {"type 4: a symbol of the initial tree, end", {0x04, 0xBF, 0x3F, 0x01, 0, 0, 0, 0}, {15}},
  };
  for (const Row& row : rows) {
    Bytes out;
    ASSERT_TRUE(Decode(s_huffman, row.stream, 16, &out)) << row.what;
    EXPECT_EQ(out, row.expect) << row.what;
  }
}

TEST(YCompHuffman, CapacityStopsTheOutput) {
  Bytes text   = TextData(1000, 6);
  Bytes stream = CompWriteHuffman(text.data(), text.size(), 0);
  Bytes out;
  ASSERT_TRUE(Decode(s_huffman, stream, 300, &out));
  EXPECT_EQ(out, Bytes(text.begin(), text.begin() + 300));
  ASSERT_TRUE(Decode(s_huffman, stream, 0, &out));
  EXPECT_TRUE(out.empty());
}

TEST(YCompHuffman, BadStreamsFail) {
  struct Row {
    const char* name;
    Bytes       stream;
  } rows[] = {
    {"type above 8", {0x09, 0x00, 0x00}},
    {"no type byte", {}},
    {"escape of a byte already present", {0x00, 0x00, 0x00}},   // 257 then byte 0
    {"escape with its byte cut", {0x00, 0x00}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes out;
    YErrSetLastError(0);
    EXPECT_FALSE(Decode(s_huffman, r.stream, 64, &out));
    EXPECT_EQ(YErrGetLastError(), YERR_FILE);
  }
}

TEST(YCompHuffman, EveryTruncationFails) {
  for (uint32_t type : {0u, 2u, 8u}) {
    Bytes text   = TextData(600, 7);
    Bytes stream = CompWriteHuffman(text.data(), text.size(), type);
    for (size_t cut = 0; cut < stream.size(); ++cut) {
      Bytes out;
      ASSERT_FALSE(Decode(s_huffman, Bytes(stream.begin(), stream.begin() + cut), 1000, &out))
        << "type " << type << " cut " << cut;
    }
  }
}

// ---- ADPCM -------------------------------------------------------------------------------------
Bytes Samples(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(uint32_t(v) >> 8));
  }
  return b;
}

TEST(YCompAdpcm, DecodesTheEncodersReconstruction) {
  for (int channels : {1, 2}) {
    for (uint32_t shift : {0u, 1u, 2u, 4u, 40u}) {
      SCOPED_TRACE("channels " + std::to_string(channels) + " shift " + std::to_string(shift));
      Bytes in = SampleData(4000, 11 + shift);
      Bytes expected;
      Bytes stream = CompWriteAdpcm(in.data(), in.size(), channels, shift, &expected);
      ASSERT_EQ(expected.size(), in.size());
      Bytes out;
      ASSERT_TRUE(Decode(Adpcm(channels), stream, in.size(), &out));
      EXPECT_EQ(out, expected);
      // The coder follows the signal: mean error well below its 30000 amplitude.
      double err = 0;
      for (size_t i = 0; i < in.size(); i += 2)
        err += fabs(double(int16_t(in[i] | in[i + 1] << 8)) -
                    double(int16_t(expected[i] | expected[i + 1] << 8)));
      EXPECT_LT(err / double(in.size() / 2), 1500.0);
    }
  }
}

TEST(YCompAdpcm, HandMadeStreams) {
  struct Row {
    const char* name;
    int         channels;
    Bytes       stream;
    Bytes       expected;
  } rows[] = {
    // Repeats alternate L, R; control 1 raises channel 0's index (43 + 8 = 51, step 963) and
    // keeps the channel, so the next code is channel 0's again and the one after channel 1's.
    {"stereo alternates, controls 1 and 2 do not switch", 2,
     {0, 0, 0x00, 0x00, 0xE8, 0x03, 0x80, 0x80, 0x81, 0x01, 0x01},
     Samples({0, 1000, 0, 1000, 1926, 1898})},
    // 0x82 sets channel 0 to index 36 (step 230) and keeps it; 0x83 is skipped but uses
    // channel 1's turn, so both codes 0x01 go to channel 0.
    {"control 2 lowers by 8, other controls keep the switch", 2,
     {0, 0, 0x00, 0x00, 0x00, 0x00, 0x82, 0x01, 0x83, 0x01},
     Samples({0, 0, 460, 920})},
    {"clamped at 32767", 1, {0, 0, 0x00, 0x7D, 0x3F}, Samples({32000, 32767})},
    {"clamped at -32768", 1, {0, 0, 0x00, 0x83, 0x7F}, Samples({-32000, -32768})},
    {"shift 0: base step plus bits", 1, {0, 0, 0x00, 0x00, 0x02}, Samples({0, 494 + 247})},
    {"huge shift drops the base step", 1, {0, 200, 0x00, 0x00, 0x41}, Samples({0, -494})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes out;
    ASSERT_TRUE(Decode(Adpcm(r.channels), r.stream, 64, &out));
    EXPECT_EQ(out, r.expected);
  }
}

TEST(YCompAdpcm, NeedsHeaderAndInitialSamplesAndStopsAtCapacity) {
  Bytes out;
  EXPECT_FALSE(Decode(Adpcm(1), {0, 0, 0}, 16, &out));
  EXPECT_FALSE(Decode(Adpcm(2), {0, 0, 1, 2, 3}, 16, &out));
  EXPECT_FALSE(Decode(Adpcm(3), {0, 0, 1, 2, 3, 4, 5, 6}, 16, &out));
  const Bytes stream = {0, 0, 0x10, 0x00, 0x80, 0x80, 0x80};
  for (size_t cap : {0, 1, 2, 3, 5, 7}) {
    ASSERT_TRUE(Decode(Adpcm(1), stream, cap, &out));
    EXPECT_EQ(out.size(), cap & ~size_t(1));
  }
}

// ---- explode -----------------------------------------------------------------------------------
TEST(YCompExplode, CodesAreCompletePrefixCodes) {
  const CImplodeCode* codes[] = {&YCompImplodeLiteralCode(), &YCompImplodeLengthCode(),
                                 &YCompImplodeDistanceCode()};
  const uint32_t symbols[] = {256, 16, 64};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(codes[i]->m_symbols, symbols[i]);
    double kraft = 0;
    for (uint32_t s = 0; s < codes[i]->m_symbols; ++s)
      kraft += ldexp(1.0, -codes[i]->m_bits[s]);
    EXPECT_DOUBLE_EQ(kraft, 1.0) << i;
  }
}

TEST(YCompExplode, PublishedSample) {
  const Bytes stream = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
  Bytes       out;
  ASSERT_TRUE(Decode(s_explode, stream, 64, &out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "AIAIAIAIAIAIA");
}

// A match that overlaps its own output (distance 2, length 3) right after two literals, found by
// the fuzzer: the copy reads each byte back from the output and never forms a pointer before it.
// The stream has no end code, so it fails after what it wrote.
TEST(YCompExplode, OverlappingMatchRepeatsTheLastBytes) {
  const Bytes stream = {0x00, 0x05, 0x00, 0x04, 0xFF, 0x00, 0xFF};
  Bytes       out;
  EXPECT_FALSE(Decode(s_explode, stream, 98, &out));
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{0x00, 0xC1, 0x00, 0xC1, 0x00}));
}

TEST(YCompExplode, EveryModeRoundTripsEveryCorpus) {
  for (uint32_t literals : {0u, 1u}) {
    for (uint32_t dict : {4u, 5u, 6u}) {
      for (const DataCase& c : Corpus()) {
        SCOPED_TRACE(std::string(c.name) + " literals " + std::to_string(literals) + " dict " +
                     std::to_string(dict));
        Bytes stream = CompWriteImplode(c.data.data(), c.data.size(), literals, dict);
        Bytes out;
        ASSERT_TRUE(Decode(s_explode, stream, c.data.size() + 16, &out));
        EXPECT_EQ(out, c.data);
      }
    }
  }
  Bytes zeros(4096, 0);
  EXPECT_LT(CompWriteImplode(zeros.data(), zeros.size(), 0, 6).size(), 64u);
}

TEST(YCompExplode, NeverWritesPastTheCapacity) {
  Bytes text   = TextData(5000, 8);
  Bytes stream = CompWriteImplode(text.data(), text.size(), 1, 6);
  for (size_t cap : {0, 1, 2, 100, 4095, 4999}) {
    Bytes out;
    ASSERT_TRUE(Decode(s_explode, stream, cap, &out));
    EXPECT_EQ(out, Bytes(text.begin(), text.begin() + cap));
  }
}

TEST(YCompExplode, BadStreamsFail) {
  struct Row {
    const char* name;
    Bytes       stream;
  } rows[] = {
    {"empty", {}},
    {"no dictionary byte", {0x00}},
    {"literal mode 2", {0x02, 0x04, 0x00}},
    {"dictionary 3", {0x00, 0x03, 0x00}},
    {"dictionary 7", {0x00, 0x07, 0x00}},
    // A match of length 11 at distance 2 with nothing written yet.
    {"distance before the start", {0x00, 0x04, 0xC9, 0x01}},
    {"no end code", {0x00, 0x04, 0x82, 0x24}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes out;
    EXPECT_FALSE(Decode(s_explode, r.stream, 64, &out));
  }
  Bytes text   = TextData(700, 9);
  Bytes stream = CompWriteImplode(text.data(), text.size(), 1, 5);
  for (size_t cut = 0; cut < stream.size(); ++cut) {
    Bytes out;
    ASSERT_FALSE(Decode(s_explode, Bytes(stream.begin(), stream.begin() + cut), 1000, &out)) << cut;
  }
}

// ---- YCompInflate ------------------------------------------------------------------------------
TEST(YCompInflate, Results) {
  Bytes  text   = TextData(100000, 10);
  Bytes  stream = CompWriteZlib(text.data(), text.size(), 9);
  Bytes  out(text.size());
  size_t size = out.size();
  EXPECT_EQ(YCompInflate(out.data(), &size, stream.data(), stream.size()), Z_OK);
  EXPECT_EQ(size, text.size());
  EXPECT_EQ(out, text);
  size = text.size() - 1;
  EXPECT_EQ(YCompInflate(out.data(), &size, stream.data(), stream.size()), Z_BUF_ERROR);
  size = out.size();
  EXPECT_EQ(YCompInflate(out.data(), &size, stream.data(), stream.size() / 2), Z_BUF_ERROR);
  Bytes garbage = RandomData(100, 12);
  garbage[0] = 0x78, garbage[1] = 0x9C;
  EXPECT_NE(YCompInflate(out.data(), &size, garbage.data(), garbage.size()), Z_OK);
  EXPECT_EQ(YCompInflate(out.data(), &size, "xx", 2), Z_DATA_ERROR);   // bad header check
}

// ---- YCompDecompress ---------------------------------------------------------------------------
// The output a mask gives: the data itself, or for ADPCM masks the coder's reconstruction.
Bytes Expected(uint32_t mask, const Bytes& data, const COMPWRITEOPTIONS& o) {
  Bytes cur = data;
  if (mask & YCOMP_ADPCM_MONO)
    CompWriteAdpcm(cur.data(), cur.size(), 1, o.adpcmShift, &cur);
  if (mask & YCOMP_ADPCM_STEREO)
    CompWriteAdpcm(cur.data(), cur.size(), 2, o.adpcmShift, &cur);
  return cur;
}

TEST(YCompDecompress, EveryMaskRoundTrips) {
  const uint32_t masks[] = {0x00, 0x01, 0x02, 0x08, 0x40, 0x80, 0x03, 0x09, 0x0A,
                            0x0B, 0x41, 0x81, 0x42, 0x48, 0x82, 0x4B, 0x8B};
  const Bytes    inputs[] = {TextData(4096, 20), SampleData(2048, 21), RandomData(4096, 22)};
  int            decoded  = 0;
  for (uint32_t mask : masks) {
    for (uint32_t type : {0u, 2u, 7u}) {
      for (size_t k = 0; k < 3; ++k) {
        COMPWRITEOPTIONS o;
        o.huffmanType     = type;
        o.implodeLiterals = type & 1;
        o.implodeDictBits = 4 + type % 3;
        Bytes stream      = CompWriteCompress(mask, inputs[k].data(), inputs[k].size(), o);
        if (stream.empty() || stream.size() >= inputs[k].size())
          continue;   // stored raw by a writer
        SCOPED_TRACE("mask " + std::to_string(mask) + " type " + std::to_string(type) +
                     " input " + std::to_string(k));
        Bytes out;
        ASSERT_TRUE(Decode(s_decompress, stream, inputs[k].size(), &out));
        EXPECT_EQ(out, Expected(mask, inputs[k], o));
        // In place: the destination holds the source. Two methods go through the scratch
        // buffer; one method decodes into it and is copied back.
        Bytes inplace(inputs[k].size());
        memcpy(inplace.data(), stream.data(), stream.size());
        size_t size = inplace.size();
        ASSERT_TRUE(YCompDecompress(inplace.data(), &size, inplace.data(), stream.size(), "t"));
        inplace.resize(size);
        EXPECT_EQ(inplace, out);
        ++decoded;
      }
    }
  }
  EXPECT_GT(decoded, 80);    // random data is mostly stored raw; the rest must be covered
}

TEST(YCompDecompress, SourceAsLargeAsCapacityIsStored) {
  Bytes  data = {0x02, 0x78, 0x9C, 0x01, 0x08, 0x41};   // looks like a zlib mask
  Bytes  out(data.size(), 0xEE);
  size_t size = out.size();
  ASSERT_TRUE(YCompDecompress(out.data(), &size, data.data(), data.size(), "t"));
  EXPECT_EQ(size, data.size());
  EXPECT_EQ(out, data);
  size = data.size();
  ASSERT_TRUE(YCompDecompress(data.data(), &size, data.data(), data.size(), "t"));
  EXPECT_EQ(out, data);
}

TEST(YCompDecompress, FailuresReturnZeroAndLeaveTheScratchFree) {
  Bytes text = TextData(3000, 23);
  Bytes good = CompWriteCompress(0x03, text.data(), text.size());
  struct Row {
    const char* name;
    Bytes       stream;
  } rows[] = {
    {"unknown bit 0x04", {0x04, 1, 2, 3}},
    {"unknown bit 0x10", {0x12, 1, 2, 3}},
    {"unknown bit 0x20", {0x20, 1, 2, 3}},
    {"zlib stream cut", Bytes(good.begin(), good.begin() + good.size() / 2)},
    {"corrupt zlib in a two-method mask", [&] { Bytes b = good; b[b.size() / 2] ^= 0x55; return b; }()},
    {"corrupt implode", {0x08, 0x00, 0x09}},
    {"short ADPCM", {0x40, 0x00}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes out;
    YErrSetLastError(0);
    EXPECT_FALSE(Decode(s_decompress, r.stream, text.size(), &out));
    EXPECT_EQ(YErrGetLastError(), YERR_FILE);
    ASSERT_TRUE(Decode(s_decompress, good, text.size(), &out));
    EXPECT_EQ(out, text);
  }
}

// Decoding with room past the capacity gives what YCompDecompress gives: the same verdict,
// size, bytes and last error, also for streams that expand past the capacity but fit the room.
TEST(YCompDecompress, RoomPastTheCapacityChangesNoResult) {
  Bytes text = TextData(5000, 25), noise = RandomData(600, 26);
  auto  zlib = [](const Bytes& data, size_t cut = 0) {
    Bytes s = CompWriteZlib(data.data(), data.size(), 6);
    s.insert(s.begin(), uint8_t(YCOMP_ZLIB));
    s.resize(s.size() - cut);
    return s;
  };
  Bytes flipped = zlib(text);
  flipped[flipped.size() / 2] ^= 0x10;
  Bytes badCheck = zlib(text);
  badCheck.back() ^= 1;   // adler-32
  Bytes tail = zlib(text);
  tail.insert(tail.end(), {1, 2, 3});   // bytes after the stream's end
  struct Row {
    const char* name;
    Bytes       stream;
    size_t      capacity;
  } rows[] = {
    {"exact", zlib(text), text.size()},
    {"shorter than the capacity", zlib(text), text.size() + 7},
    {"one byte past the capacity", zlib(text), text.size() - 1},
    {"far past the capacity", zlib(text), 3000},
    {"one byte", zlib(Bytes{0x41}), 16},
    {"empty stream", zlib(Bytes{}), 16},
    {"random, nearly stored", zlib(noise), noise.size() + 20},
    {"cut", zlib(text, 9), text.size()},
    {"cut to the mask", zlib(text, zlib(text).size() - 1), text.size()},
    {"flipped bit", flipped, text.size()},
    {"bad check", badCheck, text.size()},
    {"trailing bytes", tail, text.size()},
    {"two methods", CompWriteCompress(0x03, text.data(), text.size()), text.size()},
    {"stored", Bytes(text.begin(), text.begin() + 64), 64},
    {"unknown method", {0x04, 1, 2, 3}, 100},
  };
  for (const Row& r : rows) {
    ASSERT_GE(r.capacity, r.stream.size()) << r.name;
    for (size_t extra : {size_t(0), size_t(1), size_t(258), size_t(4096), size_t(20000)}) {
      SCOPED_TRACE(std::string(r.name) + ", room +" + std::to_string(extra));
      Bytes  plain(r.capacity, 0xAB);
      size_t plainSize = r.capacity;
      YErrSetLastError(0);
      int    plainOk  = YCompDecompress(plain.data(), &plainSize, r.stream.data(), r.stream.size(), "t");
      uint32_t plainError = YErrGetLastError();
      // Exactly room bytes, so the sanitizer sees a write past them.
      std::unique_ptr<uint8_t[]> room(new uint8_t[r.capacity + extra]);
      memset(room.get(), 0xAB, r.capacity + extra);
      Bytes  src(r.stream);
      size_t size = r.capacity;
      YErrSetLastError(0);
      int ok = YCompDecompressRoom(room.get(), &size, r.capacity + extra, src.data(), src.size(), "t");
      EXPECT_EQ(ok, plainOk);
      EXPECT_EQ(YErrGetLastError(), plainError);
      if (!plainOk)
        continue;
      ASSERT_EQ(size, plainSize);
      EXPECT_EQ(Bytes(room.get(), room.get() + size), Bytes(plain.begin(), plain.begin() + size));
    }
  }
}

TEST(YCompDecompress, ThreadsShareTheScratchOrTakeTheirOwn) {
  Bytes text = TextData(30000, 24);
  Bytes good = CompWriteCompress(0x0B, text.data(), text.size(), {2, 0, 6, 2, 6});
  ASSERT_FALSE(good.empty());
  std::vector<std::thread> threads;
  std::vector<int>         right(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        Bytes out(text.size());
        size_t size = out.size();
        right[t] += YCompDecompress(out.data(), &size, good.data(), good.size(), "t") &&
                    size == text.size() && out == text;
      }
    });
  }
  for (auto& th : threads)
    th.join();
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(right[t], 40);
  // The shared buffer is freed and made again on the next need.
  YCompDestroy();
  Bytes out;
  ASSERT_TRUE(Decode(s_decompress, good, text.size(), &out));
  EXPECT_EQ(out, text);
}

int PrintFatalHandler(uint32_t code, const char*, const char*, int, const char* text) {
  fprintf(stderr, "fatal 0x%08X [%s]\n", code, text ? text : "");
  return 0;
}

TEST(YCompDeath, ImpossibleArgumentsAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  uint8_t buf[8] = {1, 2, 3};
  struct Row {
    const char*           text;
    std::function<void()> call;
  } rows[] = {
    {"dest", [&] { size_t n = 8; YCompDecompress(nullptr, &n, buf, 3, "t"); }},
    {"destbuffersize >= sourcesize", [&] { size_t n = 2; YCompDecompress(buf, &n, buf, 3, "t"); }},
    {"source", [&] { size_t n = 8; YCompDecompress(buf, &n, nullptr, 3, "t"); }},
    {"sourcesize >= sizeof\\(BYTE\\)", [&] { size_t n = 8; YCompDecompress(buf, &n, buf, 0, "t"); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EXIT(
      {
        YErrRegisterHandler(PrintFatalHandler);
        r.call();
      },
      testing::ExitedWithCode(1), std::string("fatal 0x85100084 \\[") + r.text + "\\]");
  }
}

// ---- hostile input -----------------------------------------------------------------------------
// Arbitrary bytes, and valid streams with flipped bits, into exact-size buffers: every decoder
// returns, in bounds, whatever it says.
TEST(YCompHostile, GarbageAndDamagedStreams) {
  std::mt19937 rng(99);
  Bytes        text = TextData(2000, 25);
  const Bytes  valid[] = {CompWriteHuffman(text.data(), text.size(), 0),
                          CompWriteHuffman(text.data(), text.size(), 2),
                          CompWriteImplode(text.data(), text.size(), 1, 6),
                          CompWriteImplode(text.data(), text.size(), 0, 4),
                          CompWriteCompress(0x41, text.data(), text.size())};
  const DECODE decoders[] = {s_huffman, s_explode, Adpcm(1), Adpcm(2), s_decompress};
  for (int round = 0; round < 3000; ++round) {
    Bytes in;
    if (round % 2) {
      in = RandomData(1 + rng() % 300, uint32_t(round));
      if (round % 4 == 1)
        in[0] = uint8_t(rng() % 9);   // a plausible type, mode or mask byte
      if (round % 8 == 3 && in.size() > 1)
        in[1] = uint8_t(4 + rng() % 3);
    } else {
      in = valid[(round / 2) % 5];
      for (int f = 0; f < 3; ++f)
        in[rng() % in.size()] ^= uint8_t(1u << (rng() % 8));
    }
    size_t cap = rng() % 3 ? text.size() : rng() % 64;
    if (cap < in.size())
      cap = in.size() + 1;
    for (const DECODE& d : decoders) {
      Bytes out;
      Decode(d, in, cap, &out);
    }
  }
}

}  // namespace
