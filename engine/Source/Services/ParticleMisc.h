// ParticleMisc: the particle key, which describes how a particle's colour, size and texture
// cells change over one segment of its life. An emitter holds two: key 0 for the first part of
// the life, key 1 for the rest. A plain value record: copied member by member, owns nothing.
#pragma once

#include <cstdint>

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
