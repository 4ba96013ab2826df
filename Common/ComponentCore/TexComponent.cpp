/*
 * Composes a character's skin texture in main memory from a base skin, underwear, face, item and
 * tabard images, and sends changed rectangles to the device texture. Each component keeps its
 * images in slots addressed by section, layer and priority; the functions that dress it mostly
 * just fill or empty slots and set a dirty bit per section. TexComponentUpdate, or a lock arriving
 * through TexComponentTexelSource, then loads what is missing, composes the dirty sections and
 * clears the bits. Components share one destination image, so its pixels belong to whichever was
 * composed last. ComponentCoreInitialize has to run first: without the cache slots get names but
 * no images, and without the destination nothing is composed.
 */
#include "Common/ComponentCore/TexComponent.h"

#include "Base/Status.h"
#include "Common/ClientTables.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "Services/SysMessage.h"
#include "YErr.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <algorithm>
#include <cstring>

#include "Os/OsCpu.h"
#include <immintrin.h>

// Filled in when ComponentCoreInitialize creates the shared destination image.
TEXTUREINFO CTexturePiece::m_destTextureInfo;

namespace {

// ---- tables ----------------------------------------------------------------------------------
constexpr TEXCOMPONENTRECT s_sectionRects[NUM_TEXCOMPONENT_SECTIONS] = {
  {0, 0, 128, 64},   {0, 64, 128, 64},  {0, 128, 128, 32}, {0, 160, 128, 32},  {0, 192, 128, 64},
  {128, 0, 128, 64}, {128, 64, 128, 32}, {128, 96, 128, 64}, {128, 160, 128, 64}, {128, 224, 128, 32},
};

// The item texture column of each section; -1: none.
constexpr int32_t s_textureColumn[NUM_TEXCOMPONENT_SECTIONS] = {0, 1, 2, -1, -1, 3, 4, 5, 6, 7};

// Address of one slot, used as m_pieces[section][layer][priority]. Higher layers are drawn over
// lower ones; within a layer just one piece is drawn, the drawable one of highest priority.
struct ITEMPIECE { uint32_t section, layer, priority; };
struct ITEMRULE  { uint32_t count; ITEMPIECE pieces[6]; uint32_t underwear; };   // underwear: counter bits

// Indexed by inventory type; an empty row means the type draws nothing on the skin. In section 1,
// wrist, body, chest and robe share layer 1 with priorities 0, 1, 2 and 3, so a chest piece covers
// the shirt's and taking it off brings the shirt's back. The hand piece lies in layer 2 and is
// drawn over whichever of them wins. Two types must not share a slot, or removing one item would
// clear the other's piece.
const ITEMRULE s_itemRules[INDEX_NUMSLOTS] = {
  {}, {}, {}, {},
  /* 4 body  */ {5, {{0, 1, 0}, {1, 1, 1}, {5, 1, 0}, {6, 1, 0}, {7, 2, 0}}, 1},
  /* 5 chest */ {5, {{0, 2, 0}, {1, 1, 2}, {5, 2, 0}, {6, 2, 0}, {7, 2, 1}}, 3},
  /* 6 waist */ {1, {{7, 2, 3}}, 2},
  /* 7 legs  */ {2, {{7, 1, 0}, {8, 1, 0}}, 2},
  /* 8 feet  */ {2, {{8, 2, 0}, {9, 2, 0}}, 2},
  /* 9 wrist */ {1, {{1, 1, 0}}, 0},
  /* 10 hand */ {2, {{1, 2, 2}, {2, 2, 0}}, 0},
  {}, {}, {}, {}, {}, {}, {}, {},
  /* 19 tabard */ {3, {{5, 2, 2}, {6, 2, 2}, {7, 2, 2}}, 3},
  /* 20 robe   */ {6, {{0, 2, 1}, {1, 1, 3}, {5, 2, 1}, {6, 2, 1}, {7, 1, 1}, {8, 2, 2}}, 3},
  {}, {}, {}, {}, {}, {},
};

// Underwear pieces by underwear section: (section, layer 0, priority 1).
constexpr uint32_t s_underwearSection[2] = {5, 7};

// Null until ComponentCoreInitialize has run and again after ComponentCoreDestroy; code that needs
// an image tests it and does without.
HTEXTURECACHE  s_cache;
// The one image that components are composed into. Nothing in it can be taken as left over from
// the same component's last composition.
HMIPPEDTEXTURE s_dest;

#define TC_CHECK(expr, text) YPARAMCHECK(expr, text)

CTexturePiece& Piece(HTEXCOMPONENT c, uint32_t s, uint32_t l, uint32_t p) { return c->m_pieces[s][l][p]; }

// Finds the slot an inventory type uses in a section, or null if it has none there. A type has at
// most one piece per section, so the first match is the only one.
const ITEMPIECE* RulePiece(uint32_t inventoryType, uint32_t section) {
  const ITEMRULE& rule = s_itemRules[inventoryType];
  for (uint32_t i = 0; i < rule.count; ++i)
    if (rule.pieces[i].section == section)
      return &rule.pieces[i];
  return nullptr;
}

// ---- pieces ----------------------------------------------------------------------------------
void ClearPiece(CTexturePiece& piece) {
  if (piece.m_image)
    HandleClose(piece.m_image);
  // m_flags is left alone: holds and the underwear bit belong to the slot, not to the image, and
  // have to outlast a change of item.
  piece.m_image   = nullptr;
  piece.m_info    = {0, 0, 0, 0, 1, 0};
  piece.m_name[0] = 0;
}

// Every change of a slot's image by name goes through here. A null or empty name empties the slot.
// The name must not point into this slot's own m_name, because ClearPiece cuts that to an empty
// string before the copy.
void SetPiece(HTEXCOMPONENT c, uint32_t s, uint32_t l, uint32_t p, const char* name, CStatus* status,
              int refuseOccupied) {
  CTexturePiece& piece = Piece(c, s, l, p);
  if (!name || !*name) {
    // Emptying a slot that was already empty changes nothing visible, so the section isn't
    // composed again for it.
    if (piece.m_image || piece.m_name[0])
      c->m_dirty |= 1u << s;
    ClearPiece(piece);
    return;
  }
  // A refusal needs all three: the caller asks for it, the component doesn't replace silently, and
  // an image is present. A slot with just a name, whose image failed to load, can be taken over.
  if (refuseOccupied && !(c->m_options & TEXCOMPONENT_REPLACE_SILENTLY) && piece.m_image) {
    if (status)
      status->Add(2, "sec%d layer%d pri%d file\"%s\"", (int)s, (int)l, (int)p, name);
    return;
  }
  ClearPiece(piece);
  YStrCopy(piece.m_name, name, sizeof piece.m_name);
  // The image may still be loading at this point. A width of 0 in m_info marks that, and
  // LoadPieces asks for the size later.
  TEXTUREINFO info;
  if (s_cache && (piece.m_image = TextureCacheGetTexture(s_cache, name, &info)) != nullptr)
    piece.m_info = info;
  c->m_dirty |= 1u << s;
}

// False while an image of the dirty sections is still loading; failed images leave their piece.
bool LoadPieces(HTEXCOMPONENT c, int wait) {
  for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s) {
    // Clean sections are skipped, so a component with no dirty bits counts as loaded at once.
    if (!(c->m_dirty & 1u << s))
      continue;
    for (uint32_t l = 0; l < NUM_TEXLAYERS; ++l) {
      for (uint32_t p = 0; p < NUM_LAYERPRIORITIES; ++p) {
        CTexturePiece& piece = Piece(c, s, l, p);
        // A known width means that an earlier pass finished this piece, which makes repeated
        // polling cheap.
        if (!piece.m_image || piece.m_info.width)
          continue;
        if (TextureCacheGetInfo(piece.m_image, &piece.m_info, wait))
          continue;
        // The order matters: only after the size request has failed and the image is no longer
        // pending is it a real failure. Giving up earlier would throw away images that are merely
        // slow.
        if (TextureCacheIsPending(piece.m_image))
          return false;
        // The name stays in the slot after a failure, so SetPiece still sees something to clear
        // there later.
        HandleClose(piece.m_image);
        piece.m_image = nullptr;
        piece.m_info  = {0, 0, 0, 0, 1, 0};
      }
    }
  }
  return true;
}

// Derives the underwear bit from the counters anew each time, so calling it again without a change
// of counters does nothing. It must follow each CountUnderwear, which touches the counters alone.
void SetUnderwearFlags(HTEXCOMPONENT c) {
  for (uint32_t u = 0; u < 2; ++u) {
    CTexturePiece& piece = Piece(c, s_underwearSection[u], 0, 1);
    uint32_t       flags = c->m_underwearHideCounts[u] ? piece.m_flags & ~PIECE_UNDERWEAR_HIDDEN
                                                       : piece.m_flags | PIECE_UNDERWEAR_HIDDEN;
    // Without an image in the slot the flag has no effect on the picture, so the section stays
    // clean.
    if (flags != piece.m_flags && piece.m_image)
      c->m_dirty |= 1u << s_underwearSection[u];
    piece.m_flags = flags;
  }
}

bool Covers(const ITEMRULE& rule, uint32_t section) {
  for (uint32_t i = 0; i < rule.count; ++i)
    if (rule.pieces[i].section == section)
      return true;
  return false;
}

// Adds delta to the underwear counters an item affects; wearing passes 1 and taking off passes -1.
// Counters rather than flags are needed because several worn items can affect the same underwear,
// and removing one must not undo the others.
void CountUnderwear(HTEXCOMPONENT c, const CLIENTITEMDISPLAYROW& rec, uint32_t inventoryType, int delta) {
  if (!(rec.m_Flags & 2))
    return;
  const ITEMRULE& rule = s_itemRules[inventoryType];
  for (uint32_t u = 0; u < 2; ++u) {
    // Both the rule's bit and a piece in the underwear's own section are required. Feet carry bit
    // 1 but have pieces in sections 8 and 9 only, not 7, so they count nothing; a robe has bits 0
    // and 1 and pieces in 5 and 7, so it counts for both.
    if (!(rule.underwear & 1u << u) || !Covers(rule, s_underwearSection[u]))
      continue;
    if (delta < 0) {
      YASSERT(c->m_underwearHideCounts[u]);
      // A removal without a matching add leaves the counter at 0 instead of going below it.
      if (!c->m_underwearHideCounts[u])
        continue;
    }
    c->m_underwearHideCounts[u] += delta;
  }
}

// A value of -1 means not chosen yet. The emblem is drawn only once all values are known, since
// they go straight into texture names.
bool TabardComplete(HTEXCOMPONENT c) {
  for (int32_t v : c->m_tabard)
    if (v == -1)
      return false;
  return true;
}

// ---- drawing ---------------------------------------------------------------------------------
enum { DRAW_COPY, DRAW_ONEBIT, DRAW_BLEND };

// Alpha mode 1 is a plain on or off mask; higher modes need real blending. The opaque flag wins
// over the alpha mode.
int DrawMode(const TEXTUREINFO& info) {
  if (info.opaque || info.alphaMode == 0)
    return DRAW_COPY;
  return info.alphaMode == 1 ? DRAW_ONEBIT : DRAW_BLEND;
}

inline uint32_t Blend(uint32_t d, uint32_t s) {
  int32_t a = (int32_t)(s >> 24);
  if (a == 0)
    return d;
  // Full alpha needs its own case because the division is by 256: with d = 0 and s = 255 the
  // formula gives 255 * 255 >> 8 = 254, not 255.
  if (a == 255)
    return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
  uint32_t out = d & 0xFF000000u;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    int32_t dc = (int32_t)(d >> shift & 0xFF), sc = (int32_t)(s >> shift & 0xFF);
    // The shift rounds down for negative differences too. With d = 200, s = 100, a = 128 the step
    // is -12800 >> 8 = -50, giving 150; with d = 10, s = 9, a = 1 it is -1 >> 8 = -1, giving 9.
    // The vector versions must round the same way, or pixels would differ with their place in the
    // row.
    out |= (uint32_t)((dc + (((sc - dc) * a) >> 8)) & 0xFF) << shift;
  }
  return out;
}

// Eight pixels at a time, where the processor has AVX2 (the unpacks and the pack work
// within 128-bit lanes, so pixels stay in place). Alpha 255 is weighted as 256, which gives the
// source colour exactly, so the product is taken as the high half of (4 (s - d)) * (a << 6).
__attribute__((target("avx2"))) uint32_t BlendRowAvx2(uint32_t* dst, const uint32_t* src, uint32_t count) {
  // May be called only after OsCpuHasAvx2 has said yes. Handles whole groups of eight and returns
  // how many pixels it did; the caller finishes the rest.
  const __m256i zero      = _mm256_setzero_si256();
  const __m256i alphaMask = _mm256_set1_epi32((int)0xFF000000);
  const __m256i full      = _mm256_set1_epi32(255);
  // The low word of pixels 0, 1 (and 2, 3) of each lane into the four words of each channel.
  const __m256i spreadLo  = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,
                                             0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
  const __m256i spreadHi  = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,
                                             8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
  uint32_t      i         = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i s   = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i d   = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i a   = _mm256_srli_epi32(s, 24);
    // The comparison yields -1 for alpha 255, so subtracting it gives 256. The shift is 6, not 7,
    // because 256 << 7 = 32768 no longer fits a signed 16-bit word, while 256 << 6 = 16384 does.
    a           = _mm256_slli_epi32(_mm256_sub_epi32(a, _mm256_cmpeq_epi32(a, full)), 6);
    __m256i aLo = _mm256_shuffle_epi8(a, spreadLo), aHi = _mm256_shuffle_epi8(a, spreadHi);
    __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
    __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
    // With s - d = 100 and a = 128 this is 400 * 8192 = 3276800, whose high half is 50, the same
    // as 100 * 128 >> 8.
    __m256i rLo = _mm256_add_epi16(dLo, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(sLo, dLo), 2), aLo));
    __m256i rHi = _mm256_add_epi16(dHi, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(sHi, dHi), 2), aHi));
    // The arithmetic ran over the alpha channel as well; the mask puts the destination's alpha
    // back.
    __m256i r   = _mm256_blendv_epi8(_mm256_packus_epi16(rLo, rHi), d, alphaMask);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), r);
  }
  return i;
}

// Four pixels at a time: (s - d) * a >> 8 as the high half of (2 (s - d)) * (a << 7), which is
// the same floor; alpha 255 takes the source colour, the destination alpha stays.
void BlendRow(uint32_t* dst, const uint32_t* src, uint32_t count) {
  // The AVX2 part leaves at most seven pixels; the loops below then take four and finally one at a
  // time.
  if (count >= 8 && OsCpuHasAvx2()) {
    uint32_t done = BlendRowAvx2(dst, src, count);
    dst += done, src += done, count -= done;
  }
  const __m128i zero      = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32((int)0xFF000000);
  uint32_t      i         = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i s  = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i d  = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i a  = _mm_srli_epi32(s, 24);
    __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));                    // a in both 16-bit halves
    // Here 255 << 7 = 32640 still fits a signed word, so alpha 255 is not raised to 256 and is
    // handled by the opaque mask below instead.
    __m128i aLo = _mm_slli_epi16(_mm_unpacklo_epi32(a2, a2), 7);
    __m128i aHi = _mm_slli_epi16(_mm_unpackhi_epi32(a2, a2), 7);
    __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    __m128i rLo = _mm_add_epi16(dLo, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(sLo, dLo), 1), aLo));
    __m128i rHi = _mm_add_epi16(dHi, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(sHi, dHi), 1), aHi));
    __m128i r   = _mm_packus_epi16(rLo, rHi);
    __m128i opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
    r = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, r));
    // Has to come after the opaque step, which brings in the source pixel with its alpha; this
    // line restores the destination's.
    r = _mm_or_si128(_mm_and_si128(d, alphaMask), _mm_andnot_si128(alphaMask, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), r);
  }
  for (; i < count; ++i)
    dst[i] = Blend(dst[i], src[i]);
}

// Draws count pixels, not bytes. Copy mode replaces the destination's alpha too, whereas the other
// two modes keep it.
void DrawRow(uint32_t* dst, const uint32_t* src, uint32_t count, int mode) {
  switch (mode) {
    case DRAW_COPY:
      memcpy(dst, src, count * 4);
      break;
    case DRAW_ONEBIT:
      // Any alpha other than 0 takes the source colour in full.
      for (uint32_t i = 0; i < count; ++i)
        if (src[i] >> 24)
          dst[i] = (dst[i] & 0xFF000000u) | (src[i] & 0x00FFFFFFu);
      break;
    default:
      BlendRow(dst, src, count);
      break;
  }
}

// A rectangle of opaque pixels. The sections give short rows (128 pixels at the top level, a
// few below), where a call of memcpy per row costs as much as the copy; with AVX2 the rows are
// moved in one loop of 32-byte stores, each row first brought to a 32-byte boundary of the
// destination so that no store splits a cache line. The images never overlap.
__attribute__((target("avx2"))) void CopyRectAvx2(uint32_t* to, uint32_t toStride, const uint32_t* from,
                                                  uint32_t fromStride, uint32_t cols, uint32_t rows) {
  for (uint32_t r = 0; r < rows; ++r, to += toStride, from += fromStride) {
    uint32_t i    = 0;
    // Recomputed for each row, since a stride that is not a multiple of eight pixels shifts the
    // alignment from row to row. A destination 8 bytes past a boundary has 24 bytes to go, so head
    // is 6: four pixels, then two. If cols cuts head short, the row is finished here and the
    // aligned stores below, which would fault on an unaligned address, are not reached.
    uint32_t head = std::min<uint32_t>((uint32_t)(-(uintptr_t)to & 31) / 4, cols);   // pixels to the boundary
    if (head & 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
      i += 4;
    }
    if (head & 2) {
      memcpy(to + i, from + i, 8);
      i += 2;
    }
    if (head & 1)
      to[i] = from[i], i += 1;
    // Two cache lines a step, loaded before they are stored.
    for (; i + 32 <= cols; i += 32) {
      const __m256i* in = reinterpret_cast<const __m256i*>(from + i);
      __m256i        a = _mm256_loadu_si256(in), b = _mm256_loadu_si256(in + 1);
      __m256i        c = _mm256_loadu_si256(in + 2), d = _mm256_loadu_si256(in + 3);
      __m256i*       out = reinterpret_cast<__m256i*>(to + i);
      _mm256_store_si256(out, a);
      _mm256_store_si256(out + 1, b);
      _mm256_store_si256(out + 2, c);
      _mm256_store_si256(out + 3, d);
    }
    for (; i + 8 <= cols; i += 8)
      _mm256_store_si256(reinterpret_cast<__m256i*>(to + i),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    // At most seven pixels remain, taken as four, two and one. Nothing is written past cols, which
    // matters because neighbouring sections lie right beside the row.
    if (i + 4 <= cols) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
      i += 4;
    }
    if (i + 2 <= cols) {
      memcpy(to + i, from + i, 8);
      i += 2;
    }
    if (i < cols)
      to[i] = from[i];
  }
}

// Strides and cols are in pixels. Both paths give the same result.
void CopyRect(uint32_t* to, uint32_t toStride, const uint32_t* from, uint32_t fromStride, uint32_t cols,
              uint32_t rows) {
  if (OsCpuHasAvx2())
    return CopyRectAvx2(to, toStride, from, fromStride, cols, rows);
  for (uint32_t r = 0; r < rows; ++r, to += toStride, from += fromStride)
    memcpy(to, from, cols * 4);
}

// A size at a mip level, never below 1: 32 at level 6 would shift to 0 but still has one pixel.
uint32_t Half(uint32_t v, uint32_t level) { return std::max<uint32_t>(v >> level, 1); }

// Draws the region (sx, sy, w, h) of level 0 of the image at (dx, dy) of the destination, at every
// level both have, clipped to the destination and to the image.
void DrawRegion(const TEXTUREINFO& info, void* const* levels, uint32_t sx, uint32_t sy, uint32_t w, uint32_t h,
                uint32_t dx, uint32_t dy) {
  void* const* dest      = TexComponentDestination();
  // The level array may also end early with a null entry, which stops the loop.
  uint32_t     numLevels = std::min(info.mipCount, TEXCOMPONENT_LEVELS);
  int          mode      = DrawMode(info);
  for (uint32_t l = 0; l < numLevels && levels[l]; ++l) {
    uint32_t destSide = TEXCOMPONENT_SIZE >> l;
    uint32_t srcW = Half(info.width, l), srcH = Half(info.height, l);
    // Positions and sizes shrink together. The rectangle at (128, 224) of 128 by 32 becomes (16,
    // 28) of 16 by 4 at level 3.
    uint32_t x = dx >> l, y = dy >> l, fromX = sx >> l, fromY = sy >> l;
    // The subtractions below are unsigned and would wrap to huge sizes if a start lay outside, so
    // such levels are skipped first.
    if (x >= destSide || y >= destSide || fromX >= srcW || fromY >= srcH)
      continue;
    uint32_t cols = std::min({Half(w, l), destSide - x, srcW - fromX});
    uint32_t rows = std::min({Half(h, l), destSide - y, srcH - fromY});
    // Rows are taken as 32-bit pixels packed without padding, in the source as in the destination,
    // so the level's width is also its stride.
    uint32_t*       to   = static_cast<uint32_t*>(dest[l]) + y * destSide + x;
    const uint32_t* from = static_cast<const uint32_t*>(levels[l]) + fromY * srcW + fromX;
    if (mode == DRAW_COPY) {
      CopyRect(to, destSide, from, srcW, cols, rows);
      continue;
    }
    for (uint32_t r = 0; r < rows; ++r, to += destSide, from += srcW)
      DrawRow(to, from, cols, mode);
  }
}

// Only logs; the clipping itself is done by DrawRegion. A whole skin is expected to match the
// destination's size exactly, while other images may be smaller.
void ReportClipped(const CTexturePiece& piece, bool base) {
  if (base ? piece.m_info.width == TEXCOMPONENT_SIZE && piece.m_info.height == TEXCOMPONENT_SIZE
           : piece.m_info.width <= TEXCOMPONENT_SIZE && piece.m_info.height <= TEXCOMPONENT_SIZE)
    return;
  SysMessagePrintf(2, COMPONENT_MSG_CATEGORY, "Texture component image \"%s\" is %ux%u, clipped", piece.m_name,
                   piece.m_info.width, piece.m_info.height);
}

void DrawPiece(const CTexturePiece& piece, uint32_t section, bool base) {
  void* const* levels = static_cast<void* const*>(TextureCacheGetImage(piece.m_image));
  if (!levels)
    return;
  const TEXCOMPONENTRECT& r = s_sectionRects[section];
  ReportClipped(piece, base);
  // A whole skin is laid out like the destination, so the section is read from the same place it
  // is written to. Other images are read from their own top left corner, and their own size, not
  // the section's, sets the extent.
  if (base)
    DrawRegion(piece.m_info, levels, r.x, r.y, r.width, r.height, r.x, r.y);
  else
    DrawRegion(piece.m_info, levels, 0, 0, piece.m_info.width, piece.m_info.height, r.x, r.y);
}

// Draws a guild design into section 5 or 6. Background 3 in section 6, for example, gives
// "Textures\GuildEmblems\Background_03_TL_U". EmblemApplies has to be true first, so that no value
// is still -1.
void DrawEmblem(HTEXCOMPONENT c, uint32_t section) {
  if (!s_cache)
    return;
  const char* suffix = section == 5 ? "_TU" : "_TL";
  char        names[3][TEXTURE_NAME_CHARS];
  YStrPrintf(names[0], sizeof names[0], "Textures\\GuildEmblems\\Background_%02d%s_U", c->m_tabard[TABARD_BACKGROUND],
             suffix);
  YStrPrintf(names[1], sizeof names[1], "Textures\\GuildEmblems\\Emblem_%02d_%02d%s_U",
             c->m_tabard[TABARD_EMBLEM_STYLE], c->m_tabard[TABARD_EMBLEM_COLOR], suffix);
  YStrPrintf(names[2], sizeof names[2], "Textures\\GuildEmblems\\Border_%02d_%02d%s_U",
             c->m_tabard[TABARD_BORDER_STYLE], c->m_tabard[TABARD_BORDER_COLOR], suffix);
  // The order is the stacking order: the emblem goes over the background and the border over both.
  // A missing image is skipped and the others are still drawn.
  for (const char* name : names) {
    CTexturePiece piece;
    TEXTUREINFO   info;
    piece.m_image = TextureCacheGetTexture(s_cache, name, &info);
    if (!piece.m_image)
      continue;
    YStrCopy(piece.m_name, name, sizeof piece.m_name);
    // Waits for the image, as LoadPieces knows nothing of emblem textures; they sit in no slot.
    if (TextureCacheGetInfo(piece.m_image, &piece.m_info, 1))
      DrawPiece(piece, section, false);
    HandleClose(piece.m_image);
  }
}

// In the upper-leg section the chest's piece hides the shirt's and the tabard's.
bool HiddenByChest(HTEXCOMPONENT c, uint32_t s, uint32_t l, uint32_t p) {
  // Priority 0 here is the shirt's, 1 the chest's and 2 the tabard's. Without this the tabard,
  // having the higher priority, would win over the chest. The waist's piece at priority 3 is not
  // affected.
  return s == 7 && l == 2 && (p == 2 || p == 0) && Piece(c, 7, 2, 1).m_image;
}

// Finds the highest layer whose winning piece is opaque. Whatever lies below would be painted
// over, so composing can begin there. Returns -1 if no layer has one.
int32_t StartLayer(HTEXCOMPONENT c, uint32_t s) {
  for (int32_t l = NUM_TEXLAYERS - 1; l >= 0; --l) {
    for (int32_t p = NUM_LAYERPRIORITIES - 1; p >= 0; --p) {
      const CTexturePiece& piece = Piece(c, s, (uint32_t)l, (uint32_t)p);
      if (!piece.Drawable() || HiddenByChest(c, s, (uint32_t)l, (uint32_t)p))
        continue;
      if (piece.Opaque())
        return l;
      // Only the winning piece of a layer is drawn, so an opaque piece of lower priority in the
      // same layer doesn't count.
      break;
    }
  }
  return -1;
}

// Normally the emblem takes the place of a drawable tabard piece at layer 2, priority 2. With
// TEXCOMPONENT_TABARD_ONLY it takes the place of the pieces in every layer drawn in sections 5 and
// 6.
bool EmblemApplies(HTEXCOMPONENT c, uint32_t s, uint32_t l, uint32_t p) {
  if ((s != 5 && s != 6) || !TabardComplete(c))
    return false;
  return (c->m_options & TEXCOMPONENT_TABARD_ONLY) || (l == 2 && p == 2 && Piece(c, s, 2, 2).Drawable());
}

}  // namespace

// ---- module life -----------------------------------------------------------------------------
void ComponentCoreInitialize() {
  // Further calls do nothing, so the cache and destination are created once.
  if (s_cache)
    return;
  s_cache = TextureCacheCreateBySize(TEXCOMPONENT_CACHE_BUDGET);
  s_dest  = MippedTextureCreate(GxTex_Argb8888, TEXCOMPONENT_SIZE, TEXCOMPONENT_SIZE, &CTexturePiece::m_destTextureInfo);
}

void ComponentCoreDestroy() {
  if (s_dest)
    HandleClose(s_dest);
  if (s_cache)
    HandleClose(s_cache);
  // Cleared so that later calls see the module as shut down and ComponentCoreInitialize can start
  // it again.
  s_dest  = nullptr;
  s_cache = nullptr;
}

HTEXTURECACHE ComponentCoreGetCache() { return s_cache; }

const TEXCOMPONENTRECT& TexComponentSectionRect(uint32_t section) {
  TC_CHECK(section < NUM_TEXCOMPONENT_SECTIONS, "section < NUM_TEXCOMPONENT_SECTIONS");
  return s_sectionRects[section];
}

void* const* TexComponentDestination() {
  YASSERT(s_dest);
  return static_cast<void* const*>(TextureCacheGetImage(s_dest));
}

// ---- components ------------------------------------------------------------------------------
CTexComponent::~CTexComponent() {
  for (auto& section : m_pieces)
    for (auto& layer : section)
      for (CTexturePiece& piece : layer)
        ClearPiece(piece);
  if (!m_base)
    return;
  // The base texture can outlive the component through other handles, so its callback must not
  // keep pointing here. If another component has since taken over the texture, its callback is
  // left in place. m_base is closed last because gxTex is reached through it.
  if (m_base->gxTex && m_base->gxTex->m_userArg == this && g_theGxDevicePtr)
    GxTexSetUserFunc(m_base->gxTex, TextureEmptyTexelSource, nullptr);
  HandleClose(m_base);
}

HTEXCOMPONENT TexComponentCreate(HTEXTURE baseTexture, uint32_t race, uint32_t sex, uint32_t skinColor, int npc,
                                 int replaceSilently) {
  TC_CHECK(baseTexture, "baseTexture");
  uint32_t holds[NUM_TEXLAYERS] = {};
  // An unknown race or sex still gives a working component, but without holds and underwear.
  bool     known = CharComponentCheckRace(race) && sex < UNITSEX_LAST;
  if (known)
    CharCustomizationGetTextureLayerHolds(race, sex, holds, NUM_TEXLAYERS);
  CTexComponent* c = new CTexComponent;
  c->m_options     = replaceSilently ? TEXCOMPONENT_REPLACE_SILENTLY : 0;
  if (baseTexture->gxTex)
    GxTexSetUserFunc(baseTexture->gxTex, TexComponentTexelSource, c);
  // The component holds its own reference to the base texture, which its destructor closes.
  c->m_base = static_cast<HTEXTURE>(HandleDuplicate(baseTexture));
  for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s)
    SetPiece(c, s, 0, 0, TextureGetName(baseTexture), nullptr, 0);
  // Bit s of holds[l] marks a section that the race keeps free in that layer; all priorities of
  // the slot group get the flag.
  for (uint32_t l = 0; l < NUM_TEXLAYERS; ++l)
    for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s)
      if (holds[l] & 1u << s)
        for (uint32_t p = 0; p < NUM_LAYERPRIORITIES; ++p)
          Piece(c, s, l, p).m_flags |= PIECE_HELD_BY_RACE;
  char name[TEXTURE_NAME_CHARS];
  for (uint32_t u = 0; known && u < 2; ++u) {
    if (!CharCustomizationGetUnderwearTexture(race, sex, skinColor, u, npc, name, sizeof name))
      continue;
    SetPiece(c, s_underwearSection[u], 0, 1, name, nullptr, 0);
    Piece(c, s_underwearSection[u], 0, 1).m_flags |= PIECE_UNDERWEAR_HIDDEN;
  }
  // Nothing has been composed yet, so the first update or lock must draw every section.
  c->m_dirty = TEXCOMPONENT_ALL_SECTIONS;
  return static_cast<HTEXCOMPONENT>(HandleCreate(c));
}

void TexComponentAddItem(CStatus* status, uint32_t sex, HTEXCOMPONENT component, const ItemDisplayInfoRec* displayRec,
                         uint32_t inventoryType, int refuseOccupied) {
  TC_CHECK(component, "componentptr");
  TC_CHECK(displayRec, "displayInfoRec");
  if (inventoryType >= INDEX_NUMSLOTS)
    return CharComponentBadParam("inventoryType < INDEX_NUMSLOTS");
  if (sex >= UNITSEX_LAST)
    return CharComponentBadParam("playerSex < UNITSEX_LAST");
  const ITEMRULE&      rule = s_itemRules[inventoryType];
  CLIENTITEMDISPLAYROW item;
  ClientTables().ItemDisplay(displayRec, &item);
  char                 name[TEXTURE_NAME_CHARS];
  for (uint32_t i = 0; i < rule.count; ++i) {
    const ITEMPIECE& at     = rule.pieces[i];
    // Section 7, for example, reads column 5. No rule uses sections 3 or 4, whose column is -1, so
    // the index is valid. An item without a texture for a section leaves the slot as it was.
    const char*      base   = item.m_Texture[s_textureColumn[at.section]];
    if (!base || !*base)
      continue;
    if (*CompDecorateTextureComponentName(base, at.section, name, sizeof name, sex, 1))
      SetPiece(component, at.section, at.layer, at.priority, name, status, refuseOccupied);
  }
  // Counted even when a piece was refused or had no texture, so TexComponentRemoveItem must be
  // given the same record and type to balance it.
  CountUnderwear(component, item, inventoryType, 1);
  SetUnderwearFlags(component);
}

void TexComponentRemoveItem(HTEXCOMPONENT component, const ItemDisplayInfoRec* displayRec, uint32_t inventoryType) {
  TC_CHECK(component, "componentptr");
  TC_CHECK(displayRec, "displayInfoRec");
  if (inventoryType >= INDEX_NUMSLOTS)
    return CharComponentBadParam("inventoryType < INDEX_NUMSLOTS");
  const ITEMRULE& rule = s_itemRules[inventoryType];
  // Slots are cleared by inventory type alone, whatever item filled them; the display record
  // serves just the underwear counters.
  for (uint32_t i = 0; i < rule.count; ++i)
    SetPiece(component, rule.pieces[i].section, rule.pieces[i].layer, rule.pieces[i].priority, nullptr, nullptr, 0);
  CLIENTITEMDISPLAYROW item;
  ClientTables().ItemDisplay(displayRec, &item);
  CountUnderwear(component, item, inventoryType, -1);
  SetUnderwearFlags(component);
}

void TexComponentSetHeadTextures(HTEXCOMPONENT component, const char* upper, const char* lower, uint32_t layer) {
  TC_CHECK(component, "componentptr");
  TC_CHECK(layer < 3, "layer < 3");
  upper = upper ? upper : "";
  lower = lower ? lower : "";
  if (layer == 0) {
    // Layer 0 is the bare face. Its names are kept because a later call for layer 1 or 2 with an
    // empty name puts the face back into section 3 or 4.
    YStrCopy(component->m_faceUpper, upper, sizeof component->m_faceUpper);
    YStrCopy(component->m_faceLower, lower, sizeof component->m_faceLower);
  } else {
    if (!*upper)
      SetPiece(component, 3, 0, 0, component->m_faceUpper, nullptr, 0);
    if (!*lower)
      SetPiece(component, 4, 0, 0, component->m_faceLower, nullptr, 0);
  }
  SetPiece(component, 3, layer, 3, upper, nullptr, 0);
  SetPiece(component, 4, layer, 3, lower, nullptr, 0);
}

void TexComponentClearLayers(HTEXCOMPONENT component, const uint32_t* sections, const uint32_t* startLayers,
                             uint32_t count) {
  TC_CHECK(component, "componentptr");
  for (uint32_t i = 0; i < count; ++i) {
    TC_CHECK(sections[i] < NUM_TEXCOMPONENT_SECTIONS, "section < NUM_TEXCOMPONENT_SECTIONS");
    // A start at or beyond NUM_TEXLAYERS clears nothing. Flags of the cleared slots stay.
    for (uint32_t l = startLayers[i]; l < NUM_TEXLAYERS; ++l)
      for (uint32_t p = 0; p < NUM_LAYERPRIORITIES; ++p)
        ClearPiece(Piece(component, sections[i], l, p));
  }
}

void TexComponentReleaseHolds(HTEXCOMPONENT component) {
  TC_CHECK(component, "componentptr");
  for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s)
    for (auto& layer : component->m_pieces[s])
      for (CTexturePiece& piece : layer) {
        // Marked dirty only where the item hold is the sole flag; a piece that keeps another flag
        // doesn't cause a new composition.
        if (piece.m_flags == PIECE_HELD_BY_ITEM)
          component->m_dirty |= 1u << s;
        piece.m_flags &= ~PIECE_HELD_BY_ITEM;
      }
}

static void SetItemHold(HTEXCOMPONENT component, uint32_t inventoryType, uint32_t section, bool hold) {
  TC_CHECK(component, "componentptr");
  TC_CHECK(section < NUM_TEXCOMPONENT_SECTIONS, "section < NUM_TEXCOMPONENT_SECTIONS");
  TC_CHECK(inventoryType < INDEX_NUMSLOTS, "inventoryType < INDEX_NUMSLOTS");
  const ITEMPIECE* at = RulePiece(inventoryType, section);
  // The type has no piece in this section, so there is nothing to hold.
  if (!at)
    return;
  CTexturePiece& piece = Piece(component, section, at->layer, at->priority);
  uint32_t       flags = hold ? piece.m_flags | PIECE_HELD_BY_ITEM : piece.m_flags & ~PIECE_HELD_BY_ITEM;
  // Repeating a hold or release that is already in force costs no new composition.
  if (flags != piece.m_flags)
    component->m_dirty |= 1u << section;
  piece.m_flags = flags;
}

void TexComponentHoldPiece(HTEXCOMPONENT component, uint32_t inventoryType, uint32_t section) {
  SetItemHold(component, inventoryType, section, true);
}

void TexComponentReleasePiece(HTEXCOMPONENT component, uint32_t inventoryType, uint32_t section) {
  SetItemHold(component, inventoryType, section, false);
}

int TexComponentUpdate(CStatus*, HTEXCOMPONENT component, int load) {
  if (!component)
    return 0;
  // With load 0 nothing is waited for, yet the dirty bits are cleared all the same. Callers that
  // don't want to block should poll TexComponentIsLoaded until it returns 1 and then update.
  if (load)
    LoadPieces(component, 1);
  for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s)
    if (component->m_dirty & 1u << s)
      TexComponentComposite(component, s, 1);
  component->m_dirty = 0;
  return 1;
}

// Not a pure query: it also fills in image sizes and drops failed images of the dirty sections.
int TexComponentIsLoaded(HTEXCOMPONENT component, int wait) {
  TC_CHECK(component, "componentptr");
  return LoadPieces(component, wait) ? 1 : 0;
}

// ---- tabards ---------------------------------------------------------------------------------
int ComponentSetTabard(HTEXCOMPONENT component, int32_t background, int32_t emblemStyle, int32_t emblemColor,
                       int32_t borderStyle, int32_t borderColor) {
  TC_CHECK(component, "componentptr");
  const int32_t design[NUM_TABARD_VALUES] = {background, emblemStyle, emblemColor, borderStyle, borderColor};
  if (memcmp(design, component->m_tabard, sizeof design))
    memcpy(component->m_tabard, design, sizeof design);
  // An incomplete design is stored but not drawn, and 0 tells the caller so.
  if (!TabardComplete(component))
    return 0;
  component->m_dirty |= 1u << 5 | 1u << 6;
  return 1;
}

void ComponentSetTabardOnly(HTEXCOMPONENT component) {
  TC_CHECK(component, "componentptr");
  component->m_options |= TEXCOMPONENT_TABARD_ONLY;
  component->m_dirty |= 1u << 5 | 1u << 6;
}

void ComponentAddTabardItem(uint32_t sex, HTEXCOMPONENT component, const ItemDisplayInfoRec* displayRec,
                            uint32_t inventoryType) {
  TexComponentAddItem(nullptr, sex, component, displayRec, inventoryType, 0);
  // A new tabard item starts without a design, so the previous one isn't drawn on it.
  // ComponentSetTabard therefore has to be called after this, not before.
  for (int32_t& v : component->m_tabard)
    v = -1;
}

HTEXCOMPONENT ComponentCopy(HTEXCOMPONENT destination, HTEXCOMPONENT source) {
  TC_CHECK(destination, "componentptr");
  TC_CHECK(source, "componentptr");
  // Copying onto itself would close each image in ClearPiece before it could be duplicated.
  if (destination == source)
    return destination;
  memcpy(destination->m_tabard, source->m_tabard, sizeof source->m_tabard);
  memcpy(destination->m_faceUpper, source->m_faceUpper, sizeof source->m_faceUpper);
  memcpy(destination->m_faceLower, source->m_faceLower, sizeof source->m_faceLower);
  memcpy(destination->m_underwearHideCounts, source->m_underwearHideCounts, sizeof source->m_underwearHideCounts);
  for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s)
    for (uint32_t l = 0; l < NUM_TEXLAYERS; ++l)
      for (uint32_t p = 0; p < NUM_LAYERPRIORITIES; ++p) {
        CTexturePiece&       to   = Piece(destination, s, l, p);
        const CTexturePiece& from = Piece(source, s, l, p);
        ClearPiece(to);
        to.m_info  = from.m_info;
        to.m_flags = from.m_flags;
        // Each component closes its own references, so the handle has to be duplicated rather than
        // shared. m_base is not copied: the destination goes on drawing into its own texture.
        to.m_image = from.m_image ? static_cast<HMIPPEDTEXTURE>(HandleDuplicate(from.m_image)) : nullptr;
        memcpy(to.m_name, from.m_name, sizeof to.m_name);
      }
  destination->m_options = source->m_options;
  destination->m_dirty   = TEXCOMPONENT_ALL_SECTIONS;
  return destination;
}

// ---- compositing -----------------------------------------------------------------------------
void TexComponentDrawImage(const TEXTUREINFO& info, void* const* levels, int32_t x, int32_t y) {
  // A negative position would turn into a huge unsigned one.
  if (!levels || x < 0 || y < 0)
    return;
  DrawRegion(info, levels, 0, 0, info.width, info.height, (uint32_t)x, (uint32_t)y);
}

void TexComponentComposite(HTEXCOMPONENT c, uint32_t s, int deviceUpdate) {
  TC_CHECK(c, "componentptr");
  TC_CHECK(s < NUM_TEXCOMPONENT_SECTIONS, "section < NUM_TEXCOMPONENT_SECTIONS");
  if (!s_dest)
    return;
  // With no opaque piece to start from, blending would mix in pixels another component left in the
  // shared destination, so the section is neither composed nor uploaded.
  int32_t start = StartLayer(c, s);
  if (start < 0)
    return;
  for (uint32_t l = (uint32_t)start; l < NUM_TEXLAYERS; ++l) {
    for (int32_t p = NUM_LAYERPRIORITIES - 1; p >= 0; --p) {
      if (EmblemApplies(c, s, l, (uint32_t)p)) {
        DrawEmblem(c, s);
        break;
      }
      const CTexturePiece& piece = Piece(c, s, l, (uint32_t)p);
      if (!piece.Drawable() || HiddenByChest(c, s, l, (uint32_t)p))
        continue;
      // The bottom piece is the whole skin: only the section's part of it is copied.
      bool base = l == 0 && p == 0 && piece.m_info.width >= TEXCOMPONENT_SIZE && piece.m_info.height >= TEXCOMPONENT_SIZE;
      // Layer 0, priority 0 can also hold a face image, which TexComponentSetHeadTextures puts
      // there. Being smaller than the whole texture, it is drawn from its own corner.
      DrawPiece(piece, s, base);
      break;
    }
  }
  // The texel source passes 0, since the device is already fetching the texture at that moment.
  if (!deviceUpdate || !c->m_base || !c->m_base->gxTex)
    return;
  const TEXCOMPONENTRECT& r = s_sectionRects[s];
  // While this is set, a lock returns at once. Otherwise it would compose the dirty sections and
  // zero m_dirty in the middle of TexComponentUpdate's loop, which would then pass over the
  // sections still to be sent.
  c->m_uploading = 1;
  // The far edges are inclusive: section 9 is sent as 128, 224 to 255, 255.
  GxTexUpdate(c->m_base->gxTex, (int32_t)r.x, (int32_t)r.y, (int32_t)(r.x + r.width - 1), (int32_t)(r.y + r.height - 1),
              1);
  c->m_uploading = 0;
}

void TexComponentTexelSource(EGxTexCommand command, uint32_t, uint32_t, uint32_t, uint32_t level, void* userArg,
                             uint32_t* texelStrideInBytes, const void** texels) {
  HTEXCOMPONENT c = static_cast<HTEXCOMPONENT>(userArg);
  if (!c)
    return;
  if (command == GxTex_Lock) {
    if (c->m_uploading)
      return;
    // A lock on a clean component wants the whole picture, and the shared destination may hold
    // another component's pixels by now, so all sections are composed again.
    if (!c->m_dirty)
      c->m_dirty = TEXCOMPONENT_ALL_SECTIONS;
    LoadPieces(c, 1);
    for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s)
      if (c->m_dirty & 1u << s)
        TexComponentComposite(c, s, 0);
    c->m_dirty = 0;
    return;
  }
  if (command != GxTex_Latch || !s_dest)
    return;
  level = std::min(level, TEXCOMPONENT_LEVELS - 1);
  // Bytes per row of the level: a side of 64 pixels gives 256.
  if (texelStrideInBytes)
    *texelStrideInBytes = (TEXCOMPONENT_SIZE >> level) * 4;
  if (texels)
    *texels = TexComponentDestination()[level];
}
