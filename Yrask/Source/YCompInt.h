// Internals of YComp shared by its decoders and by the test and tool encoders (tools/compwrite):
// the adaptive Huffman tree with its weight rows, the ADPCM tables and the implode code tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- adaptive Huffman --------------------------------------------------------------------------
constexpr uint32_t YCOMP_HUFF_NODES      = 515;   // 258 leaves and 257 inner nodes
constexpr uint32_t YCOMP_HUFF_SYMBOLS    = 258;
constexpr uint32_t YCOMP_HUFF_END        = 256;   // ends the stream
constexpr uint32_t YCOMP_HUFF_ESCAPE     = 257;   // a raw byte not yet in the tree follows
constexpr uint32_t YCOMP_HUFF_CACHEBITS  = 7;
constexpr uint32_t YCOMP_HUFF_CACHE      = 1u << YCOMP_HUFF_CACHEBITS;

// Initial weight of each symbol for a tree type; 0 leaves the symbol out. Null above type 8.
const uint8_t* YCompHuffmanWeights(uint32_t type);

struct CHuffmanNode {
  CHuffmanNode* m_prev;      // sibling list, ascending weight
  CHuffmanNode* m_next;
  CHuffmanNode* m_parent;
  CHuffmanNode* m_child;     // first child (bit 0); its list follower is the second (bit 1)
  uint32_t      m_weight;
  uint32_t      m_symbol;    // leaves only
};

// One decode cache entry: valid while its version is the tree's. Fewer than 8 bits: the symbol
// of a code that short; 8: the node reached after 7 bits of a longer code.
struct CHuffmanCacheEntry {
  uint32_t      m_version;
  uint32_t      m_bits;
  uint32_t      m_symbol;
  CHuffmanNode* m_node;
};

class CHuffmanTree {
public:
  int                   Build(uint32_t type);       // 0 when the type has no weight row
  // The tree Build makes, with a filled cache, copied from a template built once per type.
  int                   Start(uint32_t type);
  void                  FillCache();                // every entry, for the current version
  int                   Insert(uint32_t byte);      // 0 when the byte is present or the pool is spent
  void                  Update(CHuffmanNode* node); // one more occurrence of node's subtree

  CHuffmanNode*         Leaf(uint32_t symbol) const { return m_leaf[symbol]; }
  CHuffmanNode*         Root() const                { return m_tail; }
  uint32_t              Version() const             { return m_version; }
  CHuffmanNode*         First() const               { return m_head; }

  CHuffmanCacheEntry    m_cache[YCOMP_HUFF_CACHE];

private:
  CHuffmanNode*         NewNode(uint32_t symbol, uint32_t weight);
  void                  Unlink(CHuffmanNode* node);
  void                  LinkFront(CHuffmanNode* node);
  void                  LinkBack(CHuffmanNode* node);
  void                  LinkBefore(CHuffmanNode* node, CHuffmanNode* before);   // null: at the end
  void                  Place(CHuffmanNode* node, CHuffmanNode* from, uint32_t* largest);
  void                  CopyFrom(const CHuffmanTree& other);

  CHuffmanNode          m_pool[YCOMP_HUFF_NODES];
  uint32_t              m_used;
  CHuffmanNode*         m_head;                     // lightest
  CHuffmanNode*         m_tail;                     // heaviest: the root once built
  CHuffmanNode*         m_leaf[YCOMP_HUFF_SYMBOLS];
  uint32_t              m_version;
};

// ---- ADPCM -------------------------------------------------------------------------------------
constexpr uint32_t YCOMP_ADPCM_STEPS       = 89;
constexpr int      YCOMP_ADPCM_START_INDEX = 44;
constexpr int      YCOMP_ADPCM_MAX_INDEX   = 88;

extern const int32_t g_adpcmStepTable[YCOMP_ADPCM_STEPS];
extern const int32_t g_adpcmIndexTable[32];

// ---- implode -----------------------------------------------------------------------------------
constexpr uint32_t YCOMP_IMPLODE_BINARY    = 0;     // literal mode byte: raw 8-bit literals
constexpr uint32_t YCOMP_IMPLODE_ASCII     = 1;     // literal mode byte: coded literals
constexpr uint32_t YCOMP_IMPLODE_LITERALS  = 256;
constexpr uint32_t YCOMP_IMPLODE_LENGTHS   = 16;
constexpr uint32_t YCOMP_IMPLODE_DISTANCES = 64;
constexpr uint32_t YCOMP_IMPLODE_END       = 519;   // the match length that ends the stream
constexpr uint32_t YCOMP_IMPLODE_MAXBITS   = 13;    // longest literal code

extern const uint16_t g_implodeLengthBase[YCOMP_IMPLODE_LENGTHS];
extern const uint8_t  g_implodeLengthExtra[YCOMP_IMPLODE_LENGTHS];

// The three fixed codes: for each symbol its bit count and its bits in stream order (first bit
// in bit 0), ready for an LSB-first bit reader or writer.
struct CImplodeCode {
  uint8_t  m_bits[YCOMP_IMPLODE_LITERALS];
  uint16_t m_code[YCOMP_IMPLODE_LITERALS];
  uint32_t m_symbols;
};
const CImplodeCode& YCompImplodeLiteralCode();
const CImplodeCode& YCompImplodeLengthCode();
const CImplodeCode& YCompImplodeDistanceCode();

// ---- bit input -------------------------------------------------------------------------------
// Least significant bit first. Past the end it yields zero bits and marks the stream overrun
// once one of them is taken. The decoders add their own peek and take forms.
class CLsbBitReader {
public:
  CLsbBitReader(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}

  // At least 57 bits buffered afterwards: enough for one whole item of either decoder.
  void     Refill() {
    if (m_count > 56)
      return;
    if (m_end - m_p >= 8) {
      uint64_t w;
      memcpy(&w, m_p, 8);
      m_buf |= w << m_count;
      m_p += (63 - m_count) >> 3;
      m_count |= 56;
      return;
    }
    while (m_count <= 56) {
      uint64_t b = 0;
      if (m_p < m_end)
        b = *m_p++;
      else
        m_pad += 8;
      m_buf |= b << m_count;
      m_count += 8;
    }
  }
  void     Skip(uint32_t n)  { m_buf >>= n; m_count -= n; }
  bool     Overrun() const   { return m_count < m_pad; }
  uint32_t Count() const     { return m_count; }

protected:
  const uint8_t* m_p;
  const uint8_t* m_end;
  uint64_t       m_buf   = 0;
  uint32_t       m_count = 0;   // bits buffered, padding included
  uint32_t       m_pad   = 0;   // zero bits buffered past the end (the topmost ones)
};
