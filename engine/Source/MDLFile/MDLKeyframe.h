// MDLKeyframe: keyframe tracks of model files. Keys of five types, the track (keys, interpolation
// type, global sequence), and the track's binary chunk and text block in both directions.
#pragma once

#include "Quillan/C3Color.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Quaternion.h"
#include "stpl.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;

// ---- interpolation types ---------------------------------------------------------------------
enum : int32_t {
  MDLINTERP_DONTINTERP     = 0,    // step
  MDLINTERP_LINEAR         = 1,
  MDLINTERP_HERMITE        = 2,    // keys carry tangents
  MDLINTERP_BEZIER         = 3,    // keys carry tangents
};

constexpr uint32_t MDLTRACK_HEADER_SIZE = 16;   // tag, count, interpolation type, global sequence

// ---- keys ------------------------------------------------------------------------------------
// Every key begins with its time in animation units. Tangents matter for Hermite and Bezier only.
template <class T>
struct MDLKEYFRAME {
  uint32_t              time;
  T                     value;
  T                     inTan;
  T                     outTan;
                        MDLKEYFRAME() : time(0), value(), inTan(), outTan() {}
};

struct MDLINTKEY {
  uint32_t              time;
  uint32_t              value;
                        MDLINTKEY() : time(0), value(0) {}
};

// ---- tracks ----------------------------------------------------------------------------------
template <class K>
struct MDLTRACK {
  TYGrowableArray<K>    keys;
  int32_t               interpolationType;   // MDLINTERP_*; ignored by MDLINTKEY tracks
  int32_t               globalSeqId;         // -1 none
                        MDLTRACK() : interpolationType(MDLINTERP_HERMITE), globalSeqId(-1) {}
  uint32_t              Count() const        { return keys.Count(); }
};

using MDLFLOATTRACK  = MDLTRACK<MDLKEYFRAME<float>>;
using MDLVECTORTRACK = MDLTRACK<MDLKEYFRAME<NQuillan::C3Vector>>;
using MDLCOLORTRACK  = MDLTRACK<MDLKEYFRAME<NQuillan::C3Color>>;
using MDLQUATTRACK   = MDLTRACK<MDLKEYFRAME<NQuillan::C4Quaternion>>;
using MDLINTTRACK    = MDLTRACK<MDLINTKEY>;

// ---- binary form -----------------------------------------------------------------------------
// Bytes of one key in the file for an interpolation type.
template <class K> uint32_t MDLKeySize(int32_t interpolationType);
// Reads a chunk positioned after its tag: count (not 0), interpolation type, global sequence and
// the keys. The keys are resized only once the input is known to hold them. 0 on failure.
template <class K> int      MDLFileReadTrack(CMsgBuffer& in, MDLTRACK<K>* track);
// The chunk with its tag; nothing for a track without keys.
template <class K> void     MDLFileWriteTrack(CMsgBuffer& out, uint32_t tag, const MDLTRACK<K>& track);
// Bytes MDLFileWriteTrack writes: 0 without keys, else 16 + count x key size.
template <class K> uint32_t MDLFileTrackSize(const MDLTRACK<K>& track);

// Rotation keys are 64 bits: x in bits 42-63 (scaled by 2^21), y in 21-41 and z in 0-20 (by 2^20),
// signed; w >= 0 is implied. A component of exactly +-1 wraps to the opposite extreme.
uint64_t                MDLPackQuaternion(const NQuillan::C4Quaternion& q);
NQuillan::C4Quaternion  MDLUnpackQuaternion(uint64_t packed);

// ---- text form -------------------------------------------------------------------------------
// Reads a track positioned after its keyword: an optional count, "{", the header items, the
// keys and "}". Errors go through the reader (keys out of time order among them); rotation keys
// are normalised. 1 while the reader has no error.
template <class K> int      MDLFileReadTextTrack(CMDLTextReader& reader, MDLTRACK<K>* track);
// A key read after one with a later time is an error at the key's line: evaluation walks the
// keys in time order.
void                    MDLFileCheckTextKeyTime(CMDLTextReader& reader, uint32_t index, uint32_t previous,
                                                uint32_t time);
// "%s%s %d {" ... "%s}"; nothing for a track without keys.
template <class K> void     MDLFileWriteTextTrack(CMDLTextBuffer& out, const char* indent, int32_t keyword,
                                                  const MDLTRACK<K>& track);

// Items that are either a track or a constant: "static" before the keyword sets the constant.
// Returns the item's keyword, reading past a "static" prefix (then *isStatic is set).
int32_t                 MDLFileReadTextStatic(CMDLTextReader& reader, int32_t token, const char** text,
                                              int* isStatic);
// The track when it has keys, else "%s%s %s " (indent, "static", keyword) and the constant's n
// numbers.
template <class K> void MDLFileWriteTextTrackOrStatic(CMDLTextBuffer& out, const char* indent, int32_t keyword,
                                                      const MDLTRACK<K>& track, const float* constant, uint32_t n);

// A value of n numbers: one number, or "{" numbers separated by "," "}" (no trailing ",").
void                    MDLFileReadTextFloats(CMDLTextReader& reader, float* values, uint32_t n);
// "%g,\n" for one number, else "{ %g, ... },\n".
void                    MDLFileWriteTextFloats(CMDLTextBuffer& out, const float* values, uint32_t n);
void                    MDLFileWriteTextUnsigneds(CMDLTextBuffer& out, const uint32_t* values, uint32_t n);

// ---- instantiated key types ------------------------------------------------------------------
#define MDL_TRACK_EXTERN(K)                                                                       \
  extern template uint32_t MDLKeySize<K>(int32_t);                                                \
  extern template int      MDLFileReadTrack<K>(CMsgBuffer&, MDLTRACK<K>*);                        \
  extern template void     MDLFileWriteTrack<K>(CMsgBuffer&, uint32_t, const MDLTRACK<K>&);       \
  extern template uint32_t MDLFileTrackSize<K>(const MDLTRACK<K>&);                               \
  extern template int      MDLFileReadTextTrack<K>(CMDLTextReader&, MDLTRACK<K>*);                \
  extern template void     MDLFileWriteTextTrack<K>(CMDLTextBuffer&, const char*, int32_t, const MDLTRACK<K>&); \
  extern template void     MDLFileWriteTextTrackOrStatic<K>(CMDLTextBuffer&, const char*, int32_t,      \
                                                            const MDLTRACK<K>&, const float*, uint32_t);
MDL_TRACK_EXTERN(MDLKEYFRAME<float>)
MDL_TRACK_EXTERN(MDLKEYFRAME<NQuillan::C3Vector>)
MDL_TRACK_EXTERN(MDLKEYFRAME<NQuillan::C3Color>)
MDL_TRACK_EXTERN(MDLKEYFRAME<NQuillan::C4Quaternion>)
MDL_TRACK_EXTERN(MDLINTKEY)
#undef MDL_TRACK_EXTERN
