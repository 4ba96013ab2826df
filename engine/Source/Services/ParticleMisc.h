// ParticleMisc: the particle key, which describes how a particle's colour, size and texture
// cells change over one segment of its life. An emitter holds two: key 0 for the first part of
// the life, key 1 for the rest. A plain value record: copied member by member, owns nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

// ---- CParticleKeyTerms -------------------------------------------------------------------------
// A key as its evaluation uses it, in floats: made once, it evaluates many particles.
struct CParticleKeyTerms {
  float             start[4];         // colour channels: blue, green, red, alpha
  float             delta[4];
  float             cellBase, cellSpan, tailCellBase, tailCellSpan;
  float             startScale, scaleDelta;
  float             segStartTime, ooSegLength;
  float             repeat;
};

// ---- CParticleKey ------------------------------------------------------------------------------
class CParticleKey {
public:
                    CParticleKey();

  // ---- set-up; invalid arguments are assertions ---------------------------------------------------
  // Fractions of the life span; the absolute times follow with SetLifeSpan.
  void              SetTimeRange    (float normStartTime, float normEndTime);
  void              SetLifeSpan     (float lifeSpan);
  // Whether SetLifeSpan accepts the value (it checks the same three conditions).
  bool              AcceptsLifeSpan (float lifeSpan) const;
  void              SetRepeat       (float repeat);
  // Packed colours: alpha in the top byte, then red, green, blue.
  void              SetColors       (uint32_t start, uint32_t end);
  // Cells from first to last, in either direction.
  void              SetCellRange    (int32_t first, int32_t last);
  void              SetTailCellRange(int32_t first, int32_t last);
  void              SetScales       (float start, float end);

  // ---- evaluation -----------------------------------------------------------------------------------
  // The packed colour, head and tail cells (0 to 255) and scale at an age in seconds.
  void              Evaluate        (float age, uint32_t* color, uint32_t* headCell, uint32_t* tailCell,
                                     float* scale) const;
  void              GetTerms        (CParticleKeyTerms* terms) const;
  // The same evaluation from a key's terms; a null tailCell skips the tail cell.
  static void       Evaluate        (const CParticleKeyTerms& terms, float age, uint32_t* color, uint32_t* headCell,
                                     uint32_t* tailCell, float* scale);

  // ---- queries ----------------------------------------------------------------------------------------
  void              GetTimes        (float* start, float* end) const { *start = m_segStartTime; *end = m_segEndTime; }
  float             GetRepeat       () const                         { return m_repeat; }
  float             GetLifeSpan     () const                         { return m_lifeSpan; }
  void              GetColors       (uint32_t* start, uint32_t* end) const { *start = m_startColor; *end = m_endColor; }
  void              GetCellRange    (int32_t* first, int32_t* last) const  { *first = m_firstCell; *last = m_lastCell; }
  void              GetTailCellRange(int32_t* first, int32_t* last) const  { *first = m_firstTailCell; *last = m_lastTailCell; }
  void              GetScales       (float* start, float* end) const { *start = m_startScale; *end = m_endScale; }
  float             SegmentEnd      () const                         { return m_segEndTime; }

  // ---- members, in order -----------------------------------------------------------------------------
  uint32_t          m_startColor;
  int32_t           m_alphaDelta;
  int32_t           m_redDelta;
  int32_t           m_greenDelta;
  int32_t           m_blueDelta;
  int32_t           m_cellBase;
  int32_t           m_cellSpan;
  int32_t           m_tailCellBase;
  int32_t           m_tailCellSpan;
  float             m_startScale;
  float             m_scaleDelta;
  float             m_segStartTime;   // seconds of particle age
  float             m_ooSegLength;
  float             m_segEndTime;
  uint32_t          m_endColor;
  int32_t           m_firstCell;
  int32_t           m_lastCell;
  int32_t           m_firstTailCell;
  int32_t           m_lastTailCell;
  float             m_endScale;
  float             m_repeat;         // runs of the head cells through the segment
  float             m_normStartTime;
  float             m_normEndTime;
  float             m_lifeSpan;
};

static_assert(sizeof(CParticleKey) == 24 * 4);

// ---- inline definitions ------------------------------------------------------------------------
// A colour channel or cell as a byte. Inside the segment every value lies in 0 to 255; an age
// outside it (a particle dropped onto the ground at emission, past a very short key 0) is held
// at the nearer end instead of reaching the conversion's range report. The conversion is the
// math library's float-to-byte (add 512, take mantissa bits 14 to 21), whose range checks the
// clamp makes redundant: it runs six times for every particle drawn.
inline uint32_t ParticleKeyByte(float x) {
  if (!(x >= 0.0f))
    x = 0.0f;
  else if (x > 255.9999f)
    x = 255.9999f;
  float    sum = x + 512.0f;
  uint32_t bits;
  std::memcpy(&bits, &sum, sizeof bits);
  return (bits >> 14) & 0xFF;
}

// t runs from 0.005 to 0.995 across the segment, away from the exact cell and channel boundaries.
// The four channels are converted side by side, blue lowest.
inline void CParticleKey::Evaluate(const CParticleKeyTerms& k, float age, uint32_t* color, uint32_t* headCell,
                                   uint32_t* tailCell, float* scale) {
  float   t = (age - k.segStartTime) * k.ooSegLength * 0.99f + 0.005f;
  __m128  v = _mm_add_ps(_mm_loadu_ps(k.start), _mm_mul_ps(_mm_set1_ps(t), _mm_loadu_ps(k.delta)));
  v         = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.9999f));   // NaN gives 0
  __m128i b = _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(_mm_add_ps(v, _mm_set1_ps(512.0f))), 14),
                            _mm_set1_epi32(0xFF));
  b         = _mm_packs_epi32(b, b);
  *color    = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(b, b));
  *scale    = k.startScale + t * k.scaleDelta;
  float headT = k.repeat == 1.0f ? t : std::fmod(t * k.repeat, 1.0f);
  *headCell = ParticleKeyByte(k.cellBase + headT * k.cellSpan);
  if (tailCell)
    *tailCell = ParticleKeyByte(k.tailCellBase + t * k.tailCellSpan);
}
