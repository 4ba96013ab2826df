// CompWrite: the encoders mirror the decoders' state step for step (the Huffman tree is the
// decoder's own class), so their streams expand exactly.
#include "CompWrite.h"

#include "YComp.h"
#include "Yrask/Source/YCompInt.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// LSB-first bit writer.
class CBitWriter {
public:
  // Appends to a vector the caller owns, which must outlive the writer. The last partial byte
  // arrives at destruction, so the encoders close the writer's scope before they return the
  // vector.
  explicit CBitWriter(std::vector<uint8_t>* out) : m_out(out) {}
  ~CBitWriter() { Flush(); }

  // Sends the lowest bit of value first and fills each byte from its low end: on an empty writer,
  // Put(0, 1) then Put(5, 3) leaves 0x0A in m_acc with four bits pending.
  void Put(uint32_t value, uint32_t bits) {
    for (uint32_t b = 0; b < bits; ++b) {
      m_acc |= ((value >> b) & 1u) << m_count;
      if (++m_count == 8) {
        m_out->push_back(uint8_t(m_acc));
        m_acc   = 0;
        m_count = 0;
      }
    }
  }
  void Flush() {
    if (m_count)
      m_out->push_back(uint8_t(m_acc));
    m_acc = m_count = 0;
  }

private:
  std::vector<uint8_t>* m_out;
  uint32_t              m_acc   = 0;
  uint32_t              m_count = 0;
};

// ---- Huffman -----------------------------------------------------------------------------------
// A leaf's code, root first: 1 where the path takes a second child.
void PutHuffmanCode(CBitWriter& w, const CHuffmanNode* leaf) {
  // Parent links lead from the leaf up, but the code goes out from the root down, so the turns are
  // gathered here and written in reverse.
  uint8_t  path[YCOMP_HUFF_NODES];
  uint32_t depth = 0;
  for (const CHuffmanNode* n = leaf; n->m_parent; n = n->m_parent)
    path[depth++] = n->m_parent->m_child != n;
  while (depth)
    w.Put(path[--depth], 1);
}

// ---- ADPCM ---------------------------------------------------------------------------------------
int ClampIndex(int i) { return i < 0 ? 0 : i > YCOMP_ADPCM_MAX_INDEX ? YCOMP_ADPCM_MAX_INDEX : i; }

// Bit b of code adds step >> b for b from 0 to 5, bit 6 turns the move downward, and the result is
// clamped to 16 bits. With a step of 16 and shift 2, code 0x41 moves down by 4 + 16 = 20.
int32_t Predict(int32_t predictor, int index, uint32_t shift, uint32_t code) {
  int32_t s = g_adpcmStepTable[index];
  // Shifting a 32-bit value by 32 or more is undefined, so such a shift means no base move.
  int32_t d = shift < 32 ? s >> shift : 0;
  for (uint32_t b = 0; b < 6; ++b)
    if (code & (1u << b))
      d += s >> b;
  int32_t v = code & 0x40 ? predictor - d : predictor + d;
  return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

void PutSample(std::vector<uint8_t>* out, int32_t v) {
  if (!out)
    return;
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(uint32_t(v) >> 8));
}

// ---- implode -------------------------------------------------------------------------------------
constexpr uint32_t s_maxMatch = YCOMP_IMPLODE_END - 1;

void PutCode(CBitWriter& w, const CImplodeCode& c, uint32_t sym) { w.Put(c.m_code[sym], c.m_bits[sym]); }

void PutMatch(CBitWriter& w, uint32_t len, size_t dist, uint32_t dictBits) {
  // Lengths 2 and 3 have symbols 1 and 0, the reverse of their order. From symbol 2 on, the loop
  // climbs to the last base not above len.
  uint32_t sym = len == 2 ? 1 : len == 3 ? 0 : 2;
  while (sym >= 2 && sym < YCOMP_IMPLODE_LENGTHS - 1 && g_implodeLengthBase[sym + 1] <= len)
    ++sym;
  w.Put(1, 1);
  PutCode(w, YCompImplodeLengthCode(), sym);
  w.Put(len - g_implodeLengthBase[sym], g_implodeLengthExtra[sym]);
  if (len == YCOMP_IMPLODE_END)
    return;
  // The distance less one is split into a coded high part and raw low bits: distance 100 with 6
  // low bits gives d = 99, high part 1 and low bits 35. A two-byte match has 2 low bits whatever
  // the window.
  uint32_t low = len == 2 ? 2 : dictBits;
  uint32_t d   = uint32_t(dist - 1);
  PutCode(w, YCompImplodeDistanceCode(), d >> low);
  w.Put(d & ((1u << low) - 1), low);
}

}  // namespace

std::vector<uint8_t> CompWriteHuffman(const void* data, size_t size, uint32_t type) {
  std::vector<uint8_t> out;
  auto                 tree = std::make_unique<CHuffmanTree>();
  if (!tree->Build(type))
    return out;
  const uint8_t* src      = static_cast<const uint8_t*>(data);
  bool           adaptive = type == 0;
  {
    CBitWriter w(&out);
    w.Put(type, 8);
    for (size_t i = 0; i < size; ++i) {
      uint32_t b = src[i];
      if (!tree->Leaf(b)) {
        // The escape goes out before Insert changes the tree, because a decoder reads it with the
        // tree as it stood. The byte itself then follows in 8 plain bits.
        PutHuffmanCode(w, tree->Leaf(YCOMP_HUFF_ESCAPE));
        w.Put(b, 8);
        tree->Insert(b);
        // A new byte gets one Update in either mode: here for a fixed weight row, at the end of
        // the loop body when adaptive.
        if (!adaptive)
          tree->Update(tree->Leaf(b));
      } else {
        PutHuffmanCode(w, tree->Leaf(b));
      }
      if (adaptive)
        tree->Update(tree->Leaf(b));
    }
    PutHuffmanCode(w, tree->Leaf(YCOMP_HUFF_END));
  }
  return out;
}

// The stream is a 0 byte, the shift, one raw 16-bit start sample per channel, then one code byte
// per sample with step changes in between. channels must be 1 or 2, as the state arrays hold two
// entries.
std::vector<uint8_t> CompWriteAdpcm(const void* data, size_t size, int channels, uint32_t shift,
                                    std::vector<uint8_t>* decoded) {
  const uint8_t* src   = static_cast<const uint8_t*>(data);
  size_t         count = size / 2;
  auto sample = [&](size_t i) { return int32_t(int16_t(src[2 * i] | (src[2 * i + 1] << 8))); };
  std::vector<uint8_t> out = {0, uint8_t(shift)};
  if (decoded)
    decoded->clear();
  int32_t predictor[2] = {0, 0};
  int     index[2]     = {YCOMP_ADPCM_START_INDEX, YCOMP_ADPCM_START_INDEX};
  for (int c = 0; c < channels; ++c) {
    // With fewer samples than channels the start value is 0 and is still written, so decoded can
    // come out longer than the input.
    predictor[c] = size_t(c) < count ? sample(size_t(c)) : 0;
    out.push_back(uint8_t(predictor[c]));
    out.push_back(uint8_t(uint32_t(predictor[c]) >> 8));
    PutSample(decoded, predictor[c]);
  }
  for (size_t i = size_t(channels); i < count; ++i) {
    int     ch     = int(i % size_t(channels));
    int32_t target = sample(i);
    if (target == predictor[ch]) {
      out.push_back(0x80);
      index[ch] = ClampIndex(index[ch] - 1);
      PutSample(decoded, predictor[ch]);
      continue;
    }
    // Steer the step: up by 8 while the target is out of reach, down by 8 while even the
    // smallest move overshoots it twice over.
    int32_t want = abs(target - predictor[ch]);
    for (;;) {
      int32_t s     = g_adpcmStepTable[index[ch]];
      // The largest move Predict can make, with the low six code bits set. For a step of 64 and
      // shift 2 it is 16 + 64 + 32 + 16 + 8 + 4 + 2 = 142.
      int32_t reach = (shift < 32 ? s >> shift : 0) + s + s / 2 + s / 4 + s / 8 + s / 16 + s / 32;
      if (want > reach && index[ch] + 8 <= YCOMP_ADPCM_MAX_INDEX) {
        out.push_back(0x81);
        index[ch] += 8;
      } else if (shift < 32 && (s >> shift) > 2 * want + 16 && index[ch] >= 8) {
        out.push_back(0x82);
        index[ch] -= 8;
      } else {
        break;
      }
    }
    uint32_t best = 0;
    int32_t  err  = INT32_MAX;
    for (uint32_t code = 0; code < 0x80; ++code) {
      int32_t e = abs(Predict(predictor[ch], index[ch], shift, code) - target);
      if (e < err) {
        err  = e;
        best = code;
      }
    }
    out.push_back(uint8_t(best));
    // Follows the value a decoder rebuilds rather than the target, so rounding errors do not add
    // up from sample to sample.
    predictor[ch] = Predict(predictor[ch], index[ch], shift, best);
    index[ch]     = ClampIndex(index[ch] + g_adpcmIndexTable[best & 0x1F]);
    PutSample(decoded, predictor[ch]);
  }
  return out;
}

std::vector<uint8_t> CompWriteImplode(const void* data, size_t size, uint32_t literals,
                                      uint32_t dictBits) {
  std::vector<uint8_t> out = {uint8_t(literals), uint8_t(dictBits)};
  if (literals > 1 || dictBits < 4 || dictBits > 6)
    return {};
  const uint8_t*       src    = static_cast<const uint8_t*>(data);
  size_t               window = size_t(1) << (dictBits + 6);
  // head holds the latest position of a two-byte pair and prev links it to the one before; -1 ends
  // the chain.
  std::vector<int64_t> head(65536, -1), prev(size, -1);
  auto key = [&](size_t i) { return uint32_t(src[i] | (src[i + 1] << 8)); };
  // The last byte starts no pair, and key would read past the end for it, so it is left out.
  auto insert = [&](size_t i) {
    if (i + 1 < size) {
      prev[i]     = head[key(i)];
      head[key(i)] = int64_t(i);
    }
  };
  {
    CBitWriter w(&out);
    size_t     i = 0;
    while (i < size) {
      uint32_t bestLen = 0;
      size_t   bestDist = 0;
      if (i + 1 < size) {
        int chain = 128;
        for (int64_t c = head[key(i)]; c >= 0 && i - size_t(c) <= window && chain--; c = prev[c]) {
          size_t   limit = size - i < s_maxMatch ? size - i : s_maxMatch;
          // The match may run on into the bytes being encoded: "aaaaaa" becomes the literal a and
          // then length 5 at distance 1.
          uint32_t len   = 0;
          while (len < limit && src[size_t(c) + len] == src[i + len])
            ++len;
          size_t dist = i - size_t(c);
          // Candidates come nearest first, so the strict comparison keeps the nearest of equal
          // length. A two-byte match has just 2 low bits; the limit of 256 keeps its high part
          // below 64, as the window does for longer matches.
          if (len > bestLen && (len > 2 || dist <= 256)) {
            bestLen  = len;
            bestDist = dist;
          }
        }
      }
      if (bestLen >= 2) {
        PutMatch(w, bestLen, bestDist, dictBits);
        // Positions inside the match are entered too, so later matches can start from them.
        for (uint32_t k = 0; k < bestLen; ++k)
          insert(i + k);
        i += bestLen;
        continue;
      }
      w.Put(0, 1);
      if (literals)
        PutCode(w, YCompImplodeLiteralCode(), src[i]);
      else
        w.Put(src[i], 8);
      insert(i++);
    }
    PutMatch(w, YCOMP_IMPLODE_END, 0, dictBits);
  }
  return out;
}

std::vector<uint8_t> CompWriteZlib(const void* data, size_t size, int level) {
  // compressBound gives the worst-case length for the buffer; compress2 then overwrites bound with
  // the length it used.
  uLongf               bound = compressBound(uLong(size));
  std::vector<uint8_t> out(bound);
  if (compress2(out.data(), &bound, static_cast<const Bytef*>(data), uLong(size), level) != Z_OK)
    return {};
  out.resize(bound);
  return out;
}

std::vector<uint8_t> CompWriteCompress(uint32_t mask, const void* data, size_t size,
                                       const COMPWRITEOPTIONS& options) {
  const uint8_t*       src = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> cur(src, src + size);
  if (mask & ~YCOMP_METHODS)
    return {};
  const uint32_t order[] = {YCOMP_ADPCM_MONO, YCOMP_ADPCM_STEREO, YCOMP_HUFFMAN, YCOMP_ZLIB,
                            YCOMP_IMPLODE};
  for (uint32_t bit : order) {
    if (!(mask & bit))
      continue;
    // Every stream but the last is an intermediate that must fit the final capacity.
    if (cur.size() > size)
      return {};
    switch (bit) {
    case YCOMP_ADPCM_MONO:   cur = CompWriteAdpcm(cur.data(), cur.size(), 1, options.adpcmShift); break;
    case YCOMP_ADPCM_STEREO: cur = CompWriteAdpcm(cur.data(), cur.size(), 2, options.adpcmShift); break;
    case YCOMP_HUFFMAN:      cur = CompWriteHuffman(cur.data(), cur.size(), options.huffmanType); break;
    case YCOMP_ZLIB:         cur = CompWriteZlib(cur.data(), cur.size(), options.zlibLevel); break;
    case YCOMP_IMPLODE:
      cur = CompWriteImplode(cur.data(), cur.size(), options.implodeLiterals, options.implodeDictBits);
      break;
    }
  }
  // The mask goes in front after the loop, so no method encodes it. A mask of 0 yields a 0 byte
  // followed by the data unchanged.
  cur.insert(cur.begin(), uint8_t(mask));
  return cur;
}
