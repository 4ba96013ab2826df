// YComp: the library's adaptive Huffman coder (tree, weight rows and decoder).
#include "YComp.h"
#include "YCompInt.h"

#include "YErr.h"

#include <array>
#include <cstring>

namespace {

using WeightRow = std::array<uint8_t, YCOMP_HUFF_SYMBOLS>;

// ---- weight rows -------------------------------------------------------------------------------
// Rows by number of symbols present: 2, 256, 98, 256, 16, 64, 18, 34, 66. Types 6 to 8 suit the
// ADPCM coder's output (magnitude, sign bit 6, control codes 0x80 and 0x81) at 3, 4 and 5
// magnitude bits; types 4 and 5 small values of 4 and 6 bits.
constexpr WeightRow RowSparse() {
  // Bytes of weight 0 get no leaf in Build and can enter the tree only through an escape, so this
  // row starts with just two.
  WeightRow w{};
  w[0]   = 10;
  w[255] = 2;
  return w;
}

constexpr WeightRow RowBinary() {
  WeightRow w{};
  for (uint32_t s = 0; s < 256; ++s)
    w[s] = s < 32 ? 24 : s < 128 ? 12 : 6;
  w[0]   = 255;
  w[255] = 96;
  return w;
}

constexpr WeightRow RowText() {
  // a..z scaled to English letter frequencies against space at 255.
  constexpr uint8_t lower[26] = {95, 17, 32, 50, 147, 26, 23, 71, 81, 2, 9, 46, 28,
                                 78, 87, 22, 1, 70, 73, 105, 32, 12, 28, 2, 23, 1};
  WeightRow w{};
  for (uint32_t s = 33; s < 127; ++s)
    w[s] = 2;
  for (uint32_t i = 0; i < 26; ++i) {
    w['a' + i] = lower[i];
    // The floor of 1 keeps rare capitals in the tree: 'E' gets 147 / 8 = 18, 'Z' gets 1.
    w['A' + i] = lower[i] / 8 > 1 ? lower[i] / 8 : 1;
  }
  for (uint32_t s = '0'; s <= '9'; ++s)
    w[s] = 6;
  w[','] = 12;
  w['.'] = 12;
  w['\t'] = 3;
  w['\n'] = 39;
  w['\r'] = 35;
  w[' '] = 255;
  return w;
}

constexpr WeightRow RowFlat() {
  WeightRow w{};
  for (uint32_t s = 0; s < 256; ++s)
    w[s] = 1;
  return w;
}

// Weights fall linearly from count * scale, which must stay below 256: (16, 2) gives 32, 30 and so
// on down to 2.
constexpr WeightRow RowSmall(uint32_t count, uint32_t scale) {
  WeightRow w{};
  for (uint32_t s = 0; s < count; ++s)
    w[s] = uint8_t((count - s) * scale);
  return w;
}

constexpr WeightRow RowAdpcm(uint32_t magnitudes, uint32_t scale) {
  WeightRow w{};
  for (uint32_t m = 0; m < magnitudes; ++m) {
    w[m]        = uint8_t((magnitudes - m) * scale);
    w[0x40 + m] = uint8_t((magnitudes - m) * scale);
  }
  w[0x80] = 8;
  w[0x81] = 2;
  return w;
}

constexpr std::array<WeightRow, YCOMP_HUFFMAN_TYPES> s_weights = {
  RowSparse(), RowBinary(), RowText(), RowFlat(), RowSmall(16, 2),
  RowSmall(64, 1), RowAdpcm(8, 8), RowAdpcm(16, 4), RowAdpcm(32, 2),
};

constexpr uint32_t Present(const WeightRow& w) {
  uint32_t n = 0;
  for (uint32_t s = 0; s < 256; ++s)
    n += w[s] != 0;
  return n;
}
static_assert(Present(s_weights[0]) == 2 && Present(s_weights[1]) == 256 &&
              Present(s_weights[2]) == 98 && Present(s_weights[3]) == 256 &&
              Present(s_weights[4]) == 16 && Present(s_weights[5]) == 64 &&
              Present(s_weights[6]) == 18 && Present(s_weights[7]) == 34 &&
              Present(s_weights[8]) == 66);

// ---- bit reader ----------------------------------------------------------------------------
class CBitReader : public CLsbBitReader {
public:
  using CLsbBitReader::CLsbBitReader;
  uint32_t Peek7() const    { return uint32_t(m_buf) & (YCOMP_HUFF_CACHE - 1); }
  uint32_t TakeBit() {
    if (!m_count)
      Refill();
    uint32_t v = uint32_t(m_buf) & 1;
    Skip(1);
    return v;
  }
  // Refilling only when short keeps the refill's load off most symbols' dependency chain.
  void     Ensure(uint32_t n) {
    if (m_count < n)
      Refill();
  }
  uint32_t Take(uint32_t n) {
    Ensure(n);
    uint32_t v = uint32_t(m_buf) & ((1u << n) - 1);
    Skip(n);
    return v;
  }
};

// Decodes one symbol, by the cache if possible and else by walking the tree. An entry counts only
// when its version equals the tree's, so raising that one number invalidates the whole cache.
uint32_t DecodeSymbol(CHuffmanTree& tree, CBitReader& in) {
  in.Ensure(YCOMP_HUFF_CACHEBITS);
  uint32_t            peek = in.Peek7();
  CHuffmanCacheEntry& e    = tree.m_cache[peek];
  CHuffmanNode*       node = tree.Root();
  bool                fill = true;
  if (e.m_version == tree.Version()) {
    // Up to 7 bits, the entry holds the symbol itself. The value 8 marks a longer code: 7 bits are
    // consumed and the walk goes on from the stored node.
    if (e.m_bits < 8) {
      in.Skip(e.m_bits);
      return e.m_symbol;
    }
    in.Skip(YCOMP_HUFF_CACHEBITS);
    node = e.m_node;
    fill = false;
  }
  uint32_t      code = 0, steps = 0;
  CHuffmanNode* seventh = nullptr;
  while (node->m_child) {
    uint32_t bit = in.TakeBit();
    // Siblings are neighbours in the weight list: bit 0 takes the first child, bit 1 the node
    // after it.
    node         = bit ? node->m_child->m_next : node->m_child;
    if (steps < 32)
      code |= bit << steps;
    if (++steps == YCOMP_HUFF_CACHEBITS)
      seventh = node;
  }
  if (!fill)
    return node->m_symbol;
  if (steps <= YCOMP_HUFF_CACHEBITS) {
    // A code shorter than 7 bits matches whatever follows it, so a 3-bit code fills 16 entries.
    for (uint32_t hi = 0; hi < (1u << (YCOMP_HUFF_CACHEBITS - steps)); ++hi) {
      CHuffmanCacheEntry& f = tree.m_cache[code | (hi << steps)];
      f                     = {tree.Version(), steps, node->m_symbol, nullptr};
    }
  } else {
    tree.m_cache[code & (YCOMP_HUFF_CACHE - 1)] = {tree.Version(), 8, 0, seventh};
  }
  return node->m_symbol;
}

int Fail() {
  YErrSetLastError(YERR_FILE);
  return 0;
}

}  // namespace

const uint8_t* YCompHuffmanWeights(uint32_t type) {
  return type < YCOMP_HUFFMAN_TYPES ? s_weights[type].data() : nullptr;
}

// ---- CHuffmanTree ----------------------------------------------------------------------------
CHuffmanNode* CHuffmanTree::NewNode(uint32_t symbol, uint32_t weight) {
  CHuffmanNode* n = &m_pool[m_used++];
  *n              = {nullptr, nullptr, nullptr, nullptr, weight, symbol};
  return n;
}

// The head and tail pointers stand in for missing neighbours. The node's own links are cleared, so
// a caller that needs the old neighbour must read it first.
void CHuffmanTree::Unlink(CHuffmanNode* node) {
  (node->m_prev ? node->m_prev->m_next : m_head) = node->m_next;
  (node->m_next ? node->m_next->m_prev : m_tail) = node->m_prev;
  node->m_prev = node->m_next = nullptr;
}

void CHuffmanTree::LinkFront(CHuffmanNode* node) {
  node->m_prev = nullptr;
  node->m_next = m_head;
  (m_head ? m_head->m_prev : m_tail) = node;
  m_head = node;
}

void CHuffmanTree::LinkBack(CHuffmanNode* node) {
  node->m_next = nullptr;
  node->m_prev = m_tail;
  (m_tail ? m_tail->m_next : m_head) = node;
  m_tail = node;
}

void CHuffmanTree::LinkBefore(CHuffmanNode* node, CHuffmanNode* before) {
  if (!before)
    return LinkBack(node);
  node->m_next = before;
  node->m_prev = before->m_prev;
  (before->m_prev ? before->m_prev->m_next : m_head) = node;
  before->m_prev = node;
}

// A new node goes to the end, or in front of the first node from `from` on that is not lighter.
void CHuffmanTree::Place(CHuffmanNode* node, CHuffmanNode* from, uint32_t* largest) {
  if (node->m_weight >= *largest) {
    *largest = node->m_weight;
    return LinkBack(node);
  }
  CHuffmanNode* at = from;
  while (at && at->m_weight < node->m_weight)
    at = at->m_next;
  LinkBefore(node, at);
}

int CHuffmanTree::Build(uint32_t type) {
  const uint8_t* row = YCompHuffmanWeights(type);
  if (!row)
    return 0;
  m_used = 0;
  m_head = m_tail = nullptr;
  memset(m_leaf, 0, sizeof(m_leaf));
  // Each leaf goes to the end when it is the heaviest so far, else in front of the first
  // node not lighter: the front of its weight's run. Runs per weight give that order at once.
  CHuffmanNode* runFirst[256] = {};
  CHuffmanNode* runLast[256]  = {};
  uint32_t      largest       = 0;
  // Four symbols weighing 5, 3, 5, 3 in that order give the run first, third for weight 5 and
  // fourth, second for weight 3.
  for (uint32_t s = 0; s < 256; ++s) {
    uint32_t w = row[s];
    if (!w)
      continue;
    CHuffmanNode* n = m_leaf[s] = NewNode(s, w);
    if (!runFirst[w]) {
      runFirst[w] = runLast[w] = n;
    } else if (w >= largest) {
      runLast[w]->m_next = n;
      n->m_prev          = runLast[w];
      runLast[w]         = n;
    } else {
      n->m_next           = runFirst[w];
      runFirst[w]->m_prev = n;
      runFirst[w]         = n;
    }
    largest = w > largest ? w : largest;
  }
  for (uint32_t w = 1; w < 256; ++w) {
    if (!runFirst[w])
      continue;
    runFirst[w]->m_prev = m_tail;
    (m_tail ? m_tail->m_next : m_head) = runFirst[w];
    m_tail = runLast[w];
  }
  // These two are in no row. Weight 1 is the least a leaf has at this point, so putting them in
  // front keeps the list sorted.
  for (uint32_t s = YCOMP_HUFF_END; s <= YCOMP_HUFF_ESCAPE; ++s) {
    m_leaf[s] = NewNode(s, 1);
    LinkFront(m_leaf[s]);
  }
  // Pairs the two lightest unpaired nodes until one remains, the root. For type 0, byte 0 weighs
  // 10 against 4 for the other three leaves together, so its code is the single bit 1.
  for (CHuffmanNode* q = m_head; q;) {
    CHuffmanNode* r = q->m_next;
    if (!r)
      break;
    CHuffmanNode* inner = NewNode(0, q->m_weight + r->m_weight);
    inner->m_child      = q;
    q->m_parent = r->m_parent = inner;
    Place(inner, r->m_next, &largest);
    // Read after Place, because the new node may have landed directly behind r.
    q = r->m_next;
  }
  // Entries at version 0 cannot match, so none is used before it has been filled.
  m_version = 1;
  for (CHuffmanCacheEntry& e : m_cache)
    e.m_version = 0;
  return 1;
}

void CHuffmanTree::FillCache() {
  for (uint32_t code = 0; code < YCOMP_HUFF_CACHE; ++code) {
    CHuffmanNode* node  = Root();
    uint32_t      steps = 0;
    while (node->m_child && steps < YCOMP_HUFF_CACHEBITS) {
      node = (code >> steps) & 1 ? node->m_child->m_next : node->m_child;
      ++steps;
    }
    if (node->m_child)
      m_cache[code] = {m_version, 8, 0, node};
    else
      m_cache[code] = {m_version, steps, node->m_symbol, nullptr};
  }
}

void CHuffmanTree::CopyFrom(const CHuffmanTree& other) {
  // Pointers in the other tree refer to its own pool, so each is moved to the same index in this
  // one.
  auto move = [&](CHuffmanNode* p) { return p ? m_pool + (p - other.m_pool) : nullptr; };
  m_used    = other.m_used;
  m_version = other.m_version;
  m_head    = move(other.m_head);
  m_tail    = move(other.m_tail);
  for (uint32_t i = 0; i < m_used; ++i) {
    const CHuffmanNode& o = other.m_pool[i];
    m_pool[i] = {move(o.m_prev), move(o.m_next), move(o.m_parent), move(o.m_child), o.m_weight,
                 o.m_symbol};
  }
  for (uint32_t s = 0; s < YCOMP_HUFF_SYMBOLS; ++s)
    m_leaf[s] = move(other.m_leaf[s]);
  for (uint32_t c = 0; c < YCOMP_HUFF_CACHE; ++c) {
    m_cache[c]        = other.m_cache[c];
    m_cache[c].m_node = move(other.m_cache[c].m_node);
  }
}

int CHuffmanTree::Start(uint32_t type) {
  struct TEMPLATES {
    CHuffmanTree tree[YCOMP_HUFFMAN_TYPES];
    TEMPLATES() {
      for (uint32_t t = 0; t < YCOMP_HUFFMAN_TYPES; ++t) {
        tree[t].Build(t);
        tree[t].FillCache();
      }
    }
  };
  // Built once, on the first call; later calls only copy a finished tree with a full cache.
  static const TEMPLATES s_templates;
  if (type >= YCOMP_HUFFMAN_TYPES)
    return 0;
  CopyFrom(s_templates.tree[type]);
  return 1;
}

// Adds one to the weight of p and of each ancestor while keeping the list sorted. A node that
// outgrows its successors trades places with the last lighter one: if p goes from 4 to 5 in front
// of nodes weighing 4, 4, 5, it swaps with the second 4.
void CHuffmanTree::Update(CHuffmanNode* p) {
  for (; p; p = p->m_parent) {
    uint32_t      w = ++p->m_weight;
    CHuffmanNode* q = nullptr;
    for (CHuffmanNode* n = p->m_next; n && n->m_weight < w; n = n->m_next)
      q = n;
    if (!q || !q->m_parent || !p->m_parent)
      continue;
    CHuffmanNode* next = q->m_next;
    Unlink(q);
    LinkBefore(q, p);
    Unlink(p);
    LinkBefore(p, next);
    // Must be read before the first-child pointers change: when p and q share a parent, the test
    // would otherwise find q already first and undo the swap.
    bool qFirst = q->m_parent->m_child == q;
    if (p->m_parent->m_child == p)
      p->m_parent->m_child = q;
    if (qFirst)
      q->m_parent->m_child = p;
    CHuffmanNode* parent = p->m_parent;
    // Subtrees move along with their nodes, and the loop then continues through the ancestors of
    // p's new position.
    p->m_parent          = q->m_parent;
    q->m_parent          = parent;
    ++m_version;
  }
}

// Adds a byte by splitting the leaf at the light end of the list into an inner node with two
// children. Fails for a byte already present, a full pool or a head that is not a leaf.
int CHuffmanTree::Insert(uint32_t byte) {
  CHuffmanNode* p = m_head;
  if (byte > 255 || m_leaf[byte] || m_used + 2 > YCOMP_HUFF_NODES || !p || p->m_child)
    return 0;
  // p stays where it is as the inner node, with its weight unchanged. Its symbol moves to old, and
  // the new leaf starts at 0, so the children still add up to p until Update runs.
  CHuffmanNode* old = NewNode(p->m_symbol, p->m_weight);
  old->m_parent     = p;
  LinkFront(old);
  m_leaf[p->m_symbol] = old;
  CHuffmanNode* leaf  = NewNode(byte, 0);
  leaf->m_parent      = p;
  LinkFront(leaf);
  m_leaf[byte] = leaf;
  p->m_child   = leaf;
  // The old leaf's code grew by one bit: cached codes must not survive even without a swap.
  ++m_version;
  Update(leaf);
  return 1;
}

// ---- decoder ---------------------------------------------------------------------------------
int YCompHuffmanDecode(void* dest, size_t* destSize, const void* source, size_t sourceSize,
                       const char*) {
  size_t capacity = *destSize;
  *destSize       = 0;
  if (!capacity)
    return 1;
  CBitReader in(static_cast<const uint8_t*>(source), sourceSize);
  uint32_t   type = in.Take(8);
  CHuffmanTree tree;
  if (in.Overrun() || !tree.Start(type))
    return Fail();
  // Only type 0 counts the bytes as they are decoded; for the others the tree changes just at
  // escapes.
  bool     adaptive = type == 0;
  uint8_t* out      = static_cast<uint8_t*>(dest);
  size_t   n        = 0;
  for (;;) {
    uint32_t sym = DecodeSymbol(tree, in);
    if (in.Overrun())
      return Fail();
    if (sym == YCOMP_HUFF_ESCAPE) {
      sym = in.Take(8);
      if (in.Overrun() || !tree.Insert(sym))
        return Fail();
      // Insert has already counted the byte once. This adds the second count, which adaptive
      // streams get from the Update at the end of the loop.
      if (!adaptive)
        tree.Update(tree.Leaf(sym));
    } else if (sym == YCOMP_HUFF_END) {
      break;
    }
    out[n++] = uint8_t(sym);
    // A full buffer ends decoding with success even if no end symbol has been read.
    if (n == capacity)
      break;
    if (adaptive)
      tree.Update(tree.Leaf(sym));
  }
  *destSize = n;
  return 1;
}
