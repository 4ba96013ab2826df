/*
 * Prepares the values that describe a particle during one segment of its life. The setters turn
 * start and end values into a start and a difference, cell ranges into base and span, and times
 * into a start and a reciprocal length, so that evaluation needs no division for them. GetTerms
 * hands these out as floats, and Evaluate passes them on with an age. SetTimeRange has to come
 * before SetLifeSpan, which scales the fractions stored at that moment.
 */
#include "Services/ParticleMisc.h"

#include "Quillan/CMath.h"
#include "YErr.h"

#include <cmath>


using NQuillan::CMath;

namespace {

// Shared by AcceptsLifeSpan and SetLifeSpan, so the silent test and the reporting one have the
// same lower limit.
constexpr float kMinLifeSpan = 1.192092896e-07F * 2.0f;

// The math library's range report with a fixed expression text: "expression", name = value.
bool CheckValue(bool ok, int line, const char* expression, const char* name, float value) {
  // The line comes from the caller, so the report points at the check that failed and not at this
  // helper.
  if (!ok)
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, line, 0, 1, "\"%s\", %s = %f", expression, name, (double)value);
  return ok;
}

// Signed, so that a difference of two channels can be negative: 0x10 - 0xFF is -239.
int32_t Channel(uint32_t color, int shift) { return (int32_t)((color >> shift) & 0xFF); }

// base and span of a cell range, so that base + t * span visits first .. last for t in (0, 1).
void CellRange(int32_t first, int32_t last, int32_t* base, int32_t* span) {
  // With truncation, 2 .. 5 gives base 2 and span 4, so t = 0.5 lands on cell 4. Backwards, 5 .. 2
  // gives base 6 and span -4: a small t lies just under 6 and yields 5, a t near 1 lies just over
  // 2 and yields 2.
  if (last < first) {
    *base = first + 1;
    *span = last - first - 1;
  } else {
    *base = first;
    *span = last - first + 1;
  }
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------------
CParticleKey::CParticleKey()
    : m_startColor(0xFFFFFFFF), m_alphaDelta(0), m_redDelta(0), m_greenDelta(0), m_blueDelta(0), m_cellBase(0),
      m_cellSpan(0), m_tailCellBase(0), m_tailCellSpan(0), m_startScale(1.0f), m_scaleDelta(0.0f),
      m_segStartTime(0.0f), m_ooSegLength(1.0f), m_segEndTime(1.0f), m_endColor(0xFFFFFFFF), m_firstCell(0),
      m_lastCell(0), m_firstTailCell(0), m_lastTailCell(0), m_endScale(1.0f), m_repeat(1.0f),
      m_normStartTime(0.0f), m_normEndTime(1.0f), m_lifeSpan(1.0f) {}

void CParticleKey::SetTimeRange(float normStartTime, float normEndTime) {
  if (!YASSERTTEXT(normStartTime >= 0.0f, "normStartTime >= 0.0f") ||
      !YASSERTTEXT(normStartTime < normEndTime, "normStartTime < normEndTime") ||
      !YASSERTTEXT(CMath::fnotequal_(normStartTime, normEndTime), "CMath::fnotequal_(normStartTime, normEndTime)"))
    return;
  // The segment times are not recomputed here; they change at the next SetLifeSpan.
  m_normStartTime = normStartTime;
  m_normEndTime   = normEndTime;
}

// Makes the tests of SetLifeSpan without reporting or storing, so a caller can ask first.
bool CParticleKey::AcceptsLifeSpan(float lifeSpan) const {
  if (!(lifeSpan > kMinLifeSpan))
    return false;
  float timeDelta = lifeSpan * m_normEndTime - lifeSpan * m_normStartTime;
  return CMath::fnotequal_(timeDelta, 0.0f) && CMath::fnotequal_(1.0f / timeDelta, 0.0f);
}

void CParticleKey::SetLifeSpan(float lifeSpan) {
  if (!CheckValue(lifeSpan > kMinLifeSpan, __LINE__, "lifeSpan > (real(1.192092896e-07F * 2.0f))", "lifeSpan",
                  lifeSpan))
    return;
  // A life span of 4 with the range 0.25 .. 0.75 gives start 1, end 3, timeDelta 2 and ooSegLength
  // 0.5.
  float start     = lifeSpan * m_normStartTime;
  float end       = lifeSpan * m_normEndTime;
  float timeDelta = end - start;
  if (!CheckValue(CMath::fnotequal_(timeDelta, 0.0f), __LINE__, "CMath::fnotequal_(timeDelta,0.0f)", "timeDelta",
                  timeDelta))
    return;
  float ooSegLength = 1.0f / timeDelta;
  if (!CheckValue(CMath::fnotequal_(ooSegLength, 0.0f), __LINE__, "CMath::fnotequal_(m_ooSegLength,0.0f)",
                  "m_ooSegLength", ooSegLength))
    return;
  // Stored only after all checks, so a refused life span leaves the previous four values
  // consistent.
  m_lifeSpan     = lifeSpan;
  m_segStartTime = start;
  m_segEndTime   = end;
  m_ooSegLength  = ooSegLength;
}

void CParticleKey::SetRepeat(float repeat) {
  if (YASSERTTEXT(repeat >= 1.0f, "repeat >= 1.0f"))
    m_repeat = repeat;
}

void CParticleKey::SetColors(uint32_t start, uint32_t end) {
  m_startColor = start;
  m_endColor   = end;
  // Alpha is the top byte, then red, green and blue; each difference lies in -255 .. 255.
  m_alphaDelta = Channel(end, 24) - Channel(start, 24);
  m_redDelta   = Channel(end, 16) - Channel(start, 16);
  m_greenDelta = Channel(end, 8) - Channel(start, 8);
  m_blueDelta  = Channel(end, 0) - Channel(start, 0);
}

void CParticleKey::SetCellRange(int32_t first, int32_t last) {
  m_firstCell = first;
  m_lastCell  = last;
  CellRange(first, last, &m_cellBase, &m_cellSpan);
}

void CParticleKey::SetTailCellRange(int32_t first, int32_t last) {
  m_firstTailCell = first;
  m_lastTailCell  = last;
  CellRange(first, last, &m_tailCellBase, &m_tailCellSpan);
}

void CParticleKey::SetScales(float start, float end) {
  m_startScale = start;
  m_endScale   = end;
  m_scaleDelta = end - start;
}

// ---- evaluation --------------------------------------------------------------------------------
void CParticleKey::GetTerms(CParticleKeyTerms* k) const {
  // Lowest byte first: shifts and deltas must keep the same channel order, or a start would be
  // paired with another channel's difference.
  const int     shifts[4] = {0, 8, 16, 24};
  const int32_t deltas[4] = {m_blueDelta, m_greenDelta, m_redDelta, m_alphaDelta};
  for (int i = 0; i < 4; ++i) {
    k->start[i] = (float)Channel(m_startColor, shifts[i]);
    k->delta[i] = (float)deltas[i];
  }
  k->cellBase     = (float)m_cellBase;
  k->cellSpan     = (float)m_cellSpan;
  k->tailCellBase = (float)m_tailCellBase;
  k->tailCellSpan = (float)m_tailCellSpan;
  k->startScale   = m_startScale;
  k->scaleDelta   = m_scaleDelta;
  k->segStartTime = m_segStartTime;
  k->ooSegLength  = m_ooSegLength;
  k->repeat       = m_repeat;
}

// Rebuilds the terms on each call; for many ages of one key, GetTerms once and the overload taking
// terms avoid that.
void CParticleKey::Evaluate(float age, uint32_t* color, uint32_t* headCell, uint32_t* tailCell, float* scale) const {
  CParticleKeyTerms terms;
  GetTerms(&terms);
  Evaluate(terms, age, color, headCell, tailCell, scale);
}

