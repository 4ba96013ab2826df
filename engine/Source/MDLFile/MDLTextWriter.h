// MDLTextWriter: the output buffer of text model files and the writing helpers every text
// section writer shares. Lines end with "\n" here; the file gets "\r\n".
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct CMdlBounds;

// ---- constants -------------------------------------------------------------------------------
constexpr size_t MDLTEXT_GROWTH  = 1u << 20;       // the buffer grows in steps of 1 MB
constexpr size_t MDLTEXT_RESERVE = 4u << 20;       // and starts with 4 MB
constexpr size_t MDLTEXT_APPEND  = 1024;           // one append is cut to 1023 characters
constexpr float  MDLTEXT_ZERO    = 2.3841858e-7f;  // 2^-22: values this close to 0 are left out

// ---- CMDLTextBuffer --------------------------------------------------------------------------
class CMDLTextBuffer {
public:
                        CMDLTextBuffer();
                        ~CMDLTextBuffer();
                        CMDLTextBuffer(const CMDLTextBuffer&) = delete;
  CMDLTextBuffer&       operator=(const CMDLTextBuffer&) = delete;

  // printf-style append. An argument that would not read back refuses the whole text: a string
  // holding '"' (it would end the quoted text early), a quoted string longer than the scanner's
  // token limit, or a float that is not finite.
  void                  Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void                  VAppend(const char* format, va_list args);

  // Refuses the whole text for content that has no text form; the first reason is kept.
  void                  Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const char*           Data() const        { return m_data; }
  size_t                Size() const        { return m_size; }
  bool                  Refused() const     { return m_refused; }
  // The first reason given to Refuse, else the line of the first refused value without its
  // indent and line end.
  const char*           RefusedText() const;

private:
  void                  Grow(size_t more);

  char*                 m_data;
  size_t                m_size;
  size_t                m_capacity;
  bool                  m_refused;
  size_t                m_refusedAt;     // offset of the refused append
  bool                  m_refusedReason;  // m_refusedText holds a reason given to Refuse
  mutable char          m_refusedText[MDLTEXT_APPEND];
};

// ---- helpers ---------------------------------------------------------------------------------
bool                    MDLTextIsZero(float value);
// "%s%s { %g, %g, %g },\n" (indent, keyword, values) unless every component is within 2^-22 of 0.
void                    MDLWriteTextVector(CMDLTextBuffer& out, const char* indent, int32_t keyword,
                                           const NQuillan::C3Vector& value);
// "%s%s %g,\n" unless the value is within 2^-22 of 0.
void                    MDLWriteTextFloat(CMDLTextBuffer& out, const char* indent, int32_t keyword, float value);
// MinimumExtent, MaximumExtent and BoundsRadius, each as above.
void                    MDLWriteTextBounds(CMDLTextBuffer& out, const char* indent, const CMdlBounds& bounds);
