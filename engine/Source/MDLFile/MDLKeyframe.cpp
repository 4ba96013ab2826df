/*
 * Reads, writes and measures animation tracks, a header followed by timed keys, in binary and
 * text. Two layers of templates carry the type differences: VALUE knows how one value is stored,
 * KEY adds the time and the tangents, and the track functions handle the header, the counts and
 * the checks. Rotations are packed into 64 bits in binary and get a faster reader that must agree
 * with MDLUnpackQuaternion. Size, read and write functions for a track depend on each other's
 * layout, so a change to one must be made in all. The number-list helpers at the end also serve
 * constant values.
 */
#include "MDLFile/MDLKeyframe.h"

#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLScanner.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"

#include "Base/MsgBuffer.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>

using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

// The fields of a packed rotation are 22 bits for x and 21 each for y and z, 64 together.
constexpr uint64_t PACK_MASK21 = 0x1FFFFF;
constexpr uint64_t PACK_MASK22 = 0x3FFFFF;

// Decides the size of a key in the file. A type outside the known four counts as having no
// tangents, so its keys hold a single value.
bool HasTangents(int32_t interpolationType) {
  return interpolationType == MDLINTERP_HERMITE || interpolationType == MDLINTERP_BEZIER;
}

// Component scaled and truncated toward zero; out-of-range and non-finite inputs are clamped so
// the conversion stays defined (a unit quaternion never needs it).
int64_t PackComponent(float value, double scale) {
  // Written as a negated test so that NaN, which fails every ordered comparison, enters the branch
  // too. NaN becomes 0 and minus infinity becomes -1.
  double v = (double)value;
  if (!(v >= -1.0))
    v = std::isnan(v) ? 0.0 : -1.0;
  if (v > 1.0)
    v = 1.0;
  return (int64_t)(v * scale);
}

// Expects the bits above the width to be zero. With width 21, 0x1FFFFF becomes 0x0FFFFF after the
// exclusive or, and subtracting 0x100000 gives -1.
int64_t SignExtend(uint64_t bits, uint32_t width) {
  uint64_t sign = 1ull << (width - 1);
  return (int64_t)((bits ^ sign) - sign);
}

// ---- value encodings ---------------------------------------------------------------------------
template <class T> struct VALUE;

// BYTES in each of these types must be exactly what Get consumes and Put produces, because the
// space check and the section sizes are computed from it.
template <> struct VALUE<float> {
  static constexpr uint32_t BYTES = 4;
  static void Get(CMsgBuffer& in, float& v)                { in.Get(v); }
  static void Put(CMsgBuffer& out, const float& v)         { out.Put(v); }
  static void Read(CMDLTextReader& r, float& v)            { v = r.ReadFloat(); }
  static void Write(CMDLTextBuffer& out, const float& v)   { MDLFileWriteTextFloats(out, &v, 1); }
};

template <> struct VALUE<C3Vector> {
  static constexpr uint32_t BYTES = 12;
  static void Get(CMsgBuffer& in, C3Vector& v)             { MDLGetVector(in, v); }
  static void Put(CMsgBuffer& out, const C3Vector& v)      { MDLPutVector(out, v); }
  static void Read(CMDLTextReader& r, C3Vector& v)         { MDLReadTextVector(r, v); }
  static void Write(CMDLTextBuffer& out, const C3Vector& v) { float f[3] = {v.x, v.y, v.z}; MDLFileWriteTextFloats(out, f, 3); }
};

// Colours keep the record's component order in both forms.
template <> struct VALUE<C3Color> {
  static constexpr uint32_t BYTES = 12;
  static void Get(CMsgBuffer& in, C3Color& v)              { in.Get(v.b); in.Get(v.g); in.Get(v.r); }
  static void Put(CMsgBuffer& out, const C3Color& v)       { out.Put(v.b); out.Put(v.g); out.Put(v.r); }
  static void Read(CMDLTextReader& r, C3Color& v)          { float f[3] = {}; MDLFileReadTextFloats(r, f, 3); v = C3Color(f[0], f[1], f[2]); }
  static void Write(CMDLTextBuffer& out, const C3Color& v) { float f[3] = {v.b, v.g, v.r}; MDLFileWriteTextFloats(out, f, 3); }
};

template <> struct VALUE<C4Quaternion> {
  // Four floats in memory but 8 bytes in the file, as w is not stored. The text form writes all
  // four components.
  static constexpr uint32_t BYTES = 8;
  static void Get(CMsgBuffer& in, C4Quaternion& v)         { uint64_t p = 0; in.Get(p); v = MDLUnpackQuaternion(p); }
  static void Put(CMsgBuffer& out, const C4Quaternion& v)  { out.Put(MDLPackQuaternion(v)); }
  static void Read(CMDLTextReader& r, C4Quaternion& v)     { float f[4] = {}; MDLFileReadTextFloats(r, f, 4); v.Set(f[0], f[1], f[2], f[3]); }
  static void Write(CMDLTextBuffer& out, const C4Quaternion& v) { float f[4] = {v.x, v.y, v.z, v.w}; MDLFileWriteTextFloats(out, f, 4); }
};

// A zero-length rotation has no direction: it becomes the identity rather than NaN.
void Normalize(C4Quaternion& q) {
  // Summed in double, where the square of a finite float neither overflows nor vanishes, so a very
  // short rotation still keeps its direction.
  double n = (double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z + (double)q.w * q.w;
  if (!(n > 0.0) || !std::isfinite(n)) {
    q = C4Quaternion();
    return;
  }
  double r = 1.0 / std::sqrt(n);
  q.Set((float)(q.x * r), (float)(q.y * r), (float)(q.z * r), (float)(q.w * r));
}

// Does nothing for other key types. Rotations from text need the overload below because packing
// drops w and rebuilds it on the assumption of unit length: { 0, 0, 2, 2 } becomes about { 0, 0,
// 0.707, 0.707 }.
template <class K> void NormalizeKeys(MDLTRACK<K>*) {}

template <> void NormalizeKeys(MDLQUATTRACK* track) {
  for (uint32_t i = 0; i < track->keys.Count(); ++i) {
    MDLKEYFRAME<C4Quaternion>& key = track->keys[i];
    Normalize(key.value);
    Normalize(key.inTan);
    Normalize(key.outTan);
  }
}

// ---- key encodings -----------------------------------------------------------------------------
template <class K> struct KEY;

template <class T> struct KEY<MDLKEYFRAME<T>> {
  static constexpr bool INTEGER = false;
  // A linear rotation key takes 4 + 8 = 12 bytes and a Bezier one 4 + 3 x 8 = 28; a Hermite vector
  // key takes 4 + 3 x 12 = 40.
  static uint32_t Size(int32_t type) { return 4 + VALUE<T>::BYTES * (HasTangents(type) ? 3 : 1); }
  static void Get(CMsgBuffer& in, MDLKEYFRAME<T>& key, int32_t type) {
    in.Get(key.time);
    VALUE<T>::Get(in, key.value);
    if (HasTangents(type)) {
      VALUE<T>::Get(in, key.inTan);
      VALUE<T>::Get(in, key.outTan);
    }
  }
  static void Put(CMsgBuffer& out, const MDLKEYFRAME<T>& key, int32_t type) {
    out.Put(key.time);
    VALUE<T>::Put(out, key.value);
    if (HasTangents(type)) {
      VALUE<T>::Put(out, key.inTan);
      VALUE<T>::Put(out, key.outTan);
    }
  }
  // The time and its colon have been read by MDLFileReadTextTrack. With tangents both must follow,
  // the in-tangent first.
  static void ReadText(CMDLTextReader& r, MDLKEYFRAME<T>& key, int32_t type) {
    VALUE<T>::Read(r, key.value);
    r.Expect(',');
    if (!HasTangents(type))
      return;
    r.Expect(MDLTOK_INTAN);
    VALUE<T>::Read(r, key.inTan);
    r.Expect(',');
    r.Expect(MDLTOK_OUTTAN);
    VALUE<T>::Read(r, key.outTan);
    r.Expect(',');
  }
  static void WriteText(CMDLTextBuffer& out, const char* indent, const MDLKEYFRAME<T>& key, int32_t type) {
    out.Append("%s\t%d: ", indent, (int32_t)key.time);
    // Write ends the line itself with a comma and a line feed, so none is added here.
    VALUE<T>::Write(out, key.value);
    if (!HasTangents(type))
      return;
    out.Append("%s\t\t%s ", indent, MDLTokenText(MDLTOK_INTAN));
    VALUE<T>::Write(out, key.inTan);
    out.Append("%s\t\t%s ", indent, MDLTokenText(MDLTOK_OUTTAN));
    VALUE<T>::Write(out, key.outTan);
  }
};

// Integer keys have no tangents and are not interpolated, so the type argument is ignored
// throughout.
template <> struct KEY<MDLINTKEY> {
  static constexpr bool INTEGER = true;
  static uint32_t Size(int32_t) { return 8; }
  static void Get(CMsgBuffer& in, MDLINTKEY& key, int32_t)        { in.Get(key.time); in.Get(key.value); }
  static void Put(CMsgBuffer& out, const MDLINTKEY& key, int32_t) { out.Put(key.time); out.Put(key.value); }
  static void ReadText(CMDLTextReader& r, MDLINTKEY& key, int32_t) {
    key.value = (uint32_t)r.ReadLong();
    r.Expect(',');
  }
  static void WriteText(CMDLTextBuffer& out, const char* indent, const MDLINTKEY& key, int32_t) {
    out.Append("%s\t%d: %u,\n", indent, (int32_t)key.time, key.value);
  }
};

int32_t InterpolationOf(int32_t token) {
  switch (token) {
    case MDLTOK_DONTINTERP: return MDLINTERP_DONTINTERP;
    case MDLTOK_LINEAR:     return MDLINTERP_LINEAR;
    case MDLTOK_HERMITE:    return MDLINTERP_HERMITE;
    case MDLTOK_BEZIER:     return MDLINTERP_BEZIER;
  }
  return -1;
}

// Indexed by interpolation type, the inverse of InterpolationOf. The caller must check for 0 to 3
// first, as a type read from a binary file can be anything.
const int32_t s_interpolationKeyword[4] = {MDLTOK_DONTINTERP, MDLTOK_LINEAR, MDLTOK_HERMITE, MDLTOK_BEZIER};

}  // namespace

// ---- quaternions -----------------------------------------------------------------------------

uint64_t MDLPackQuaternion(const C4Quaternion& q) {
  // q and -q are one rotation; the stored form has w >= 0.
  int64_t  s = q.w < 0.0f ? -1 : 1;
  // The sign is applied after the truncation, which is symmetric about zero, so q and -q with a
  // nonzero w pack to the same bits. With x 0.5 and a negative w, x is stored as -1048576, or
  // 0x300000 in its 22 bits. An x of exactly 1 overflows the field and reads back as -1, which is
  // the same rotation when the other components are 0.
  uint64_t x = (uint64_t)(s * PackComponent(q.x, 2097152.0));
  uint64_t y = (uint64_t)(s * PackComponent(q.y, 1048576.0));
  uint64_t z = (uint64_t)(s * PackComponent(q.z, 1048576.0));
  return (x & PACK_MASK22) << 42 | (y & PACK_MASK21) << 21 | (z & PACK_MASK21);
}

C4Quaternion MDLUnpackQuaternion(uint64_t packed) {
  // The x field reaches the top bit, so the shift alone isolates it and no mask is needed.
  double x = (double)SignExtend(packed >> 42, 22) * (1.0 / 2097152.0);
  double y = (double)SignExtend((packed >> 21) & PACK_MASK21, 21) * (1.0 / 1048576.0);
  double z = (double)SignExtend(packed & PACK_MASK21, 21) * (1.0 / 1048576.0);
  // The length is 1, so w is the root of what x, y and z leave over: x 0.5 alone gives f 0.25 and
  // w about 0.866. When f is within 2^-20 of 1, meaning w would be below 2^-10, w is taken as 0.
  double f = x * x + y * y + z * z;
  // A damaged value with f above 1 has no real w; it reads as 0 instead of a root of a negative.
  double w = (std::fabs(f - 1.0) < 1.0 / 1048576.0 || f >= 1.0) ? 0.0 : std::sqrt(1.0 - f);
  C4Quaternion result;
  result.Set((float)x, (float)y, (float)z, (float)w);
  return result;
}

// ---- binary tracks ---------------------------------------------------------------------------

template <class K> uint32_t MDLKeySize(int32_t interpolationType) {
  // Lets other code size a key without seeing KEY, which is private to these definitions.
  return KEY<K>::Size(interpolationType);
}

namespace {

// Rotations unpacked two at a time: the steps of MDLUnpackQuaternion in double precision, lane by
// lane (the same products, sums, root and roundings), so each comes out bit for bit as it would
// alone.
static_assert(sizeof(C4Quaternion) == 16 && offsetof(C4Quaternion, w) == 12, "x, y, z, w in one 16-byte run");

// A field of both packed values, sign-extended: shifted up so that its top bit is bit 63 of its
// word, then the word's high half shifted down arithmetically.
inline __m128d Component(__m128i packed, int up, int down, double scale) {
  // SSE2 has no arithmetic right shift for 64-bit words, so the field is moved to the top and only
  // the high halves are used. The shuffle puts both high halves in the low two lanes, the ones the
  // conversion reads. Shifting down by 11 leaves 21 signed bits, by 10 leaves 22.
  __m128i high = _mm_shuffle_epi32(_mm_slli_epi64(packed, up), _MM_SHUFFLE(3, 1, 3, 1));
  return _mm_mul_pd(_mm_cvtepi32_pd(_mm_srai_epi32(high, down)), _mm_set1_pd(scale));
}

// The two packed values of `packed` (low, high) into out0 and out1.
inline void UnpackPair(__m128i packed, C4Quaternion* out0, C4Quaternion* out1) {
  __m128d x = Component(packed, 0, 10, 1.0 / 2097152.0);    // bits 42-63
  __m128d y = Component(packed, 22, 11, 1.0 / 1048576.0);   // bits 21-41
  __m128d z = Component(packed, 43, 11, 1.0 / 1048576.0);   // bits 0-20
  // Keep the order of the additions: x and y first, then z, as in the single version. Another
  // grouping could round differently and break the exact match.
  __m128d f = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
  __m128d one  = _mm_set1_pd(1.0);
  // Clearing the sign bit gives the absolute value of f - 1.
  __m128d gap  = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(f, one));
  __m128d none = _mm_or_pd(_mm_cmplt_pd(gap, _mm_set1_pd(1.0 / 1048576.0)), _mm_cmpge_pd(f, one));
  // Where f is above 1 the root is NaN, but such a lane is set in the mask and is cleared to 0
  // here.
  __m128d w    = _mm_andnot_pd(none, _mm_sqrt_pd(_mm_sub_pd(one, f)));
  __m128  xy   = _mm_unpacklo_ps(_mm_cvtpd_ps(x), _mm_cvtpd_ps(y));   // x0 y0 x1 y1
  __m128  zw   = _mm_unpacklo_ps(_mm_cvtpd_ps(z), _mm_cvtpd_ps(w));   // z0 w0 z1 w1
  _mm_storeu_ps(&out0->x, _mm_movelh_ps(xy, zw));
  // The arguments are swapped on purpose: movehl takes the low half of its result from the second,
  // which gives x1 y1 z1 w1.
  _mm_storeu_ps(&out1->x, _mm_movehl_ps(zw, xy));
}

inline __m128i Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Joins two values that are not adjacent: in neighbouring keys they lie 12 or 28 bytes apart.
// Neither address needs to be aligned.
inline __m128i Load64Pair(const uint8_t* low, const uint8_t* high) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high)));
}

// The keys of a rotation track, from bytes the caller has checked are there: a key is its time and
// its value, with tangents its in- and out-tangent after it. Two keys a step; the values of both
// are one pair, the tangents of each key another.
template <bool TANGENTS>
void ReadQuatKeys(const uint8_t* p, MDLKEYFRAME<C4Quaternion>* keys, uint32_t count) {
  // Inside a key the time is at 0, the value at 4, the in-tangent at 12 and the out-tangent at 20.
  // The 16 bytes loaded from offset 12 therefore end exactly at the key's end.
  constexpr uint32_t STRIDE = TANGENTS ? 28 : 12;
  uint32_t           i      = 0;
  for (; i + 1 < count; i += 2, p += 2 * STRIDE) {
    memcpy(&keys[i].time, p, 4);
    memcpy(&keys[i + 1].time, p + STRIDE, 4);
    UnpackPair(Load64Pair(p + 4, p + STRIDE + 4), &keys[i].value, &keys[i + 1].value);
    if (TANGENTS) {
      UnpackPair(Load128(p + 12), &keys[i].inTan, &keys[i].outTan);
      UnpackPair(Load128(p + STRIDE + 12), &keys[i + 1].inTan, &keys[i + 1].outTan);
    }
  }
  // The last key of an odd count: with 5 keys the loop handles 0 to 3 and key 4 is left. Its value
  // is read alone, since a 16-byte load at offset 4 would run past the end of a 12-byte key.
  if (i < count) {
    uint64_t value;
    memcpy(&keys[i].time, p, 4);
    memcpy(&value, p + 4, 8);
    keys[i].value = MDLUnpackQuaternion(value);
    if (TANGENTS)
      UnpackPair(Load128(p + 12), &keys[i].inTan, &keys[i].outTan);
  }
}

}  // namespace

template <class K> int MDLFileReadTrack(CMsgBuffer& in, MDLTRACK<K>* track) {
  uint32_t count = 0, type = 0;
  int32_t  globalSeq = -1;
  // The caller has already taken the tag, so 12 bytes of header remain. On any failure up to the
  // space check below the track is left as it was; a count of 0 is also a failure here.
  if (in.Bytes() < 12 || !MDLGet(in, count) || !MDLGet(in, type) || !MDLGet(in, globalSeq) || !count)
    return 0;
  int32_t interpolation = KEY<K>::INTEGER ? MDLINTERP_DONTINTERP : (int32_t)type;
  // The keys must be in the input before any storage is taken for them.
  uint64_t bytes = (uint64_t)count * KEY<K>::Size(interpolation);
  // The product is kept in 64 bits: 0x20000000 linear float keys of 8 bytes are 2^32 bytes, which
  // would wrap to 0 in 32 bits and pass this test.
  if (bytes > in.Bytes())
    return 0;
  if (!KEY<K>::INTEGER)
    track->interpolationType = interpolation;
  track->globalSeqId = globalSeq;
  // A second read into the same track replaces the first: the list is emptied, then sized to the
  // count.
  track->keys.SetCount(0);
  track->keys.SetCount(count);
  if constexpr (std::is_same_v<K, MDLKEYFRAME<C4Quaternion>>) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "keys are read as the buffer reads them");
    // The keys are decoded straight from the buffer's memory. If no pointer comes back, they are
    // skipped and the buffer's state decides the result.
    if (const void* keys = in.GetDataInSitu((uint32_t)bytes))
    {
      if (HasTangents(interpolation))
        ReadQuatKeys<true>(static_cast<const uint8_t*>(keys), &track->keys[0], count);
      else
        ReadQuatKeys<false>(static_cast<const uint8_t*>(keys), &track->keys[0], count);
    }
    return in.IsValid();
  }
  for (uint32_t i = 0; i < count; ++i)
    KEY<K>::Get(in, track->keys[i], interpolation);
  return in.IsValid();
}

template <class K> void MDLFileWriteTrack(CMsgBuffer& out, uint32_t tag, const MDLTRACK<K>& track) {
  uint32_t count = track.keys.Count();
  // An empty track leaves no trace, not even its tag, in agreement with the 0 from
  // MDLFileTrackSize.
  if (!count)
    return;
  int32_t type = KEY<K>::INTEGER ? MDLINTERP_DONTINTERP : track.interpolationType;
  out.Put(tag);
  out.Put(count);
  out.Put((uint32_t)type);
  out.Put(track.globalSeqId);
  for (uint32_t i = 0; i < count; ++i)
    KEY<K>::Put(out, track.keys[i], type);
}

template <class K> uint32_t MDLFileTrackSize(const MDLTRACK<K>& track) {
  uint32_t count = track.keys.Count();
  if (!count)
    return 0;
  // The same choice of type as in MDLFileWriteTrack, or the size would differ from the bytes
  // written. Three Bezier rotation keys give the header plus 84.
  int32_t type = KEY<K>::INTEGER ? MDLINTERP_DONTINTERP : track.interpolationType;
  return MDLTRACK_HEADER_SIZE + count * KEY<K>::Size(type);
}

// ---- text tracks -----------------------------------------------------------------------------

template <class K> int MDLFileReadTextTrack(CMDLTextReader& reader, MDLTRACK<K>* track) {
  int32_t       token;
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       count = reader.ReadCount(&token, &text, &value);
  // The count in the text is only a claim, so the reservation is capped by the bytes left,
  // counting at least 2 for each key.
  if (count > 0)
    track->keys.Reserve(MDLReserveCap(count, reader.BytesLeft(), 2), 0);
  reader.ExpectToken('{', token, text);
  uint32_t read = 0;
  // Type, global sequence and keys may be mixed, but the type has to stand before the keys it
  // applies to, since each key is parsed with the type in force at that point.
  for (token = reader.NextToken(&text, &value); token; token = reader.NextToken(&text, &value)) {
    int32_t type = InterpolationOf(token);
    // An integer track accepts only the keyword for no interpolation. Another type falls through
    // to the break and is reported as a missing closing brace.
    if (type >= 0 && (!KEY<K>::INTEGER || type == MDLINTERP_DONTINTERP)) {
      if (!KEY<K>::INTEGER)
        track->interpolationType = type;
      reader.Expect(',');
    } else if (token == MDLTOK_GLOBALSEQID) {
      track->globalSeqId = reader.ReadLong();
      reader.Expect(',');
    } else if (token == MDLTOK_LONG) {
      K* key   = track->keys.New();
      key->time = (uint32_t)value.i;
      // Looks up the previous key by the number read in this call, so the track must be empty on
      // entry. The first key has nothing to compare with.
      if (read)
        MDLFileCheckTextKeyTime(reader, read, track->keys[read - 1].time, key->time);
      reader.Expect(':');
      KEY<K>::ReadText(reader, *key, track->interpolationType);
      ++read;
    } else {
      break;
    }
  }
  reader.ExpectToken('}', token, text);
  // A negative count means there is none to compare. A wrong one only warns, and the keys actually
  // read are kept.
  if (count >= 0 && (uint32_t)count != read)
    reader.WarnCount(count, "key frames", (int32_t)read);
  NormalizeKeys(track);
  return !reader.Failed();
}

template <class K> void MDLFileWriteTextTrack(CMDLTextBuffer& out, const char* indent, int32_t keyword,
                                              const MDLTRACK<K>& track) {
  uint32_t count = track.keys.Count();
  if (!count)
    return;
  if (KEY<K>::INTEGER) {
    out.Append("%s%s %u {\n", indent, MDLTokenText(keyword), count);
  } else {
    out.Append("%s%s %d {\n", indent, MDLTokenText(keyword), (int32_t)count);
    // A type outside 0 to 3 has no keyword, so the line is left out and the table is not indexed.
    if (track.interpolationType >= 0 && track.interpolationType <= 3)
      out.Append("%s\t%s,\n", indent, MDLTokenText(s_interpolationKeyword[track.interpolationType]));
  }
  // -1 stands for no global sequence.
  if (track.globalSeqId != -1)
    out.Append("%s\t%s %d,\n", indent, MDLTokenText(MDLTOK_GLOBALSEQID), track.globalSeqId);
  for (uint32_t i = 0; i < count; ++i)
    KEY<K>::WriteText(out, indent, track.keys[i], track.interpolationType);
  out.Append("%s}\n", indent);
}

void MDLFileCheckTextKeyTime(CMDLTextReader& reader, uint32_t index, uint32_t previous, uint32_t time) {
  // Equal times are accepted; only a step backwards is an error.
  if (time < previous)
    reader.Error("Key frame %u at time %u comes before the time %u of the key frame before it\n", index, time,
                 previous);
}

int32_t MDLFileReadTextStatic(CMDLTextReader& reader, int32_t token, const char** text, int* isStatic) {
  *isStatic = token == MDLTOK_STATIC;
  // The text pointer moves on only when "static" was consumed; otherwise the token and its text
  // stay the caller's.
  return *isStatic ? reader.NextToken(text) : token;
}

template <class K> void MDLFileWriteTextTrackOrStatic(CMDLTextBuffer& out, const char* indent, int32_t keyword,
                                                      const MDLTRACK<K>& track, const float* constant, uint32_t n) {
  // Keys take precedence, and the constant is written only for a track without any.
  if (track.keys.Count()) {
    MDLFileWriteTextTrack(out, indent, keyword, track);
    return;
  }
  out.Append("%s%s %s ", indent, MDLTokenText(MDLTOK_STATIC), MDLTokenText(keyword));
  MDLFileWriteTextFloats(out, constant, n);
}

// ---- number lists ----------------------------------------------------------------------------

void MDLFileReadTextFloats(CMDLTextReader& reader, float* values, uint32_t n) {
  if (n == 1) {
    values[0] = reader.ReadFloat();
    return;
  }
  // Reads the braces and the commas between the values, but not the comma behind the list, which
  // the caller must expect. The writer below does put that comma out.
  reader.Expect('{');
  for (uint32_t i = 0; i < n; ++i) {
    if (i)
      reader.Expect(',');
    values[i] = reader.ReadFloat();
  }
  reader.Expect('}');
}

// Needs at least one value, as the first is written without a test. Three values come out as "{ 1,
// 0.5, 0 },". %g keeps six significant digits, so a float may change slightly on its way through
// text.
void MDLFileWriteTextFloats(CMDLTextBuffer& out, const float* values, uint32_t n) {
  if (n == 1) {
    out.Append("%g,\n", values[0]);
    return;
  }
  out.Append("{ %g", values[0]);
  for (uint32_t i = 1; i < n; ++i)
    out.Append(", %g", values[i]);
  out.Append(" },\n");
}

// The unsigned counterpart of MDLFileWriteTextFloats, with the same layout and the same need for
// at least one value. %u keeps values of 2^31 and above from turning negative.
void MDLFileWriteTextUnsigneds(CMDLTextBuffer& out, const uint32_t* values, uint32_t n) {
  if (n == 1) {
    out.Append("%u,\n", values[0]);
    return;
  }
  out.Append("{ %u", values[0]);
  for (uint32_t i = 1; i < n; ++i)
    out.Append(", %u", values[i]);
  out.Append(" },\n");
}

// ---- instantiations --------------------------------------------------------------------------
#define MDL_TRACK_INSTANTIATE(K)                                                                  \
  template uint32_t MDLKeySize<K>(int32_t);                                                       \
  template int      MDLFileReadTrack<K>(CMsgBuffer&, MDLTRACK<K>*);                               \
  template void     MDLFileWriteTrack<K>(CMsgBuffer&, uint32_t, const MDLTRACK<K>&);              \
  template uint32_t MDLFileTrackSize<K>(const MDLTRACK<K>&);                                      \
  template int      MDLFileReadTextTrack<K>(CMDLTextReader&, MDLTRACK<K>*);                       \
  template void     MDLFileWriteTextTrack<K>(CMDLTextBuffer&, const char*, int32_t, const MDLTRACK<K>&); \
  template void     MDLFileWriteTextTrackOrStatic<K>(CMDLTextBuffer&, const char*, int32_t,               \
                                                     const MDLTRACK<K>&, const float*, uint32_t);
// The template bodies are visible only here, so a key type used elsewhere must be listed or its
// functions will be missing at link time. A new type also needs its own KEY, or a VALUE if it uses
// MDLKEYFRAME.
MDL_TRACK_INSTANTIATE(MDLKEYFRAME<float>)
MDL_TRACK_INSTANTIATE(MDLKEYFRAME<C3Vector>)
MDL_TRACK_INSTANTIATE(MDLKEYFRAME<C3Color>)
MDL_TRACK_INSTANTIATE(MDLKEYFRAME<C4Quaternion>)
MDL_TRACK_INSTANTIATE(MDLINTKEY)
