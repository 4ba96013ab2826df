/*
 * Builds the keyframe tracks of a model's shared animation data, either from chunks of a binary
 * image or from parsed MDLDATA structures. Both routes lower the interpolation type to the
 * requested quality, check the global sequence, shift key times where needed, add the keys and
 * then index the track by sequence. Section readers walk nested records with one moving pointer,
 * which each track reader returns advanced past its chunk, unchanged if the chunk is absent, or
 * null on error. The sequences, global sequences and the camera, geoset and layer arrays must be
 * set up in the shared data beforehand, since they are checked against or filled here.
 */
#include "Anim/AnimBuild.h"

#include "Anim/AnimInt.h"
#include "MDLFile/MDLCamera.h"
#include "MDLFile/MDLEvent.h"
#include "MDLFile/MDLFile.h"

#include "YErr.h"
#include "YStr.h"

#include <cstring>

using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

// ---- stored values -----------------------------------------------------------------------------
template <class T> struct STORED;
// BYTES is the size of one value in the file, and strides are computed from it rather than from
// sizeof the type in memory. Get reads the value field by field.
template <> struct STORED<float> {
  static constexpr uint32_t BYTES = 4;
  static float Get(const uint8_t* p) { return AnimGetF32(p); }
};
template <> struct STORED<C3Vector> {
  static constexpr uint32_t BYTES = 12;
  static C3Vector Get(const uint8_t* p) { return C3Vector(AnimGetF32(p), AnimGetF32(p + 4), AnimGetF32(p + 8)); }
};
template <> struct STORED<C3Color> {
  static constexpr uint32_t BYTES = 12;
  static C3Color Get(const uint8_t* p) { return C3Color(AnimGetF32(p), AnimGetF32(p + 4), AnimGetF32(p + 8)); }
};
template <> struct STORED<CPackedQuat> {
  static constexpr uint32_t BYTES = 8;
  // Unpacking and packing again gives back the stored 64 bits, so the bits are taken as they are.
  static CPackedQuat Get(const uint8_t* p) {
    CPackedQuat q;
    q.m_low  = AnimGetU32(p);
    q.m_high = AnimGetU32(p + 4);
    return q;
  }
};

// MDLDATA values into track values.
inline float       Convert(float v)                 { return v; }
inline C3Vector    Convert(const C3Vector& v)       { return v; }
inline C3Color     Convert(const C3Color& v)        { return v; }
// Parsed data holds full quaternions, so they are packed here, while the binary route copies bits
// that are already packed.
inline CPackedQuat Convert(const C4Quaternion& q)   { return CPackedQuat::Pack(q); }

// Applied after the quality limit. The result decides both the key size in memory and whether
// tangents are stored.
template <class T> uint32_t BuiltType(uint32_t type)  { return type; }
// Quaternions have no Bezier form: such a track is built linear, without tangents.
template <> uint32_t BuiltType<CPackedQuat>(uint32_t type) { return type == TRACK_BEZIER ? TRACK_LINEAR : type; }

// -1 means the track follows no global sequence. Other negative values fail before the cast, which
// would turn them into large indices.
bool CheckGlobalSeq(HANIMDATA shared, int32_t globalSeq) {
  if (globalSeq == -1 || (globalSeq >= 0 && (uint32_t)globalSeq < shared->globalSeqs.Count()))
    return true;
  return AnimLoadFail("m_globalSeq < globalSeqs.Count()");
}


// Must run after the last key is added. It indexes the keys by the model's sequences, so those
// have to be loaded before the tracks.
void FinishTrack(HANIMDATA shared, CTrackBase* track) {
  track->BuildIndices(shared->seq.Data(), shared->seq.Count());
}

// A chunk's header once its tag matched: count and its stored stride within what is left.
bool CheckChunk(size_t remaining, uint32_t count, uint64_t stride, size_t header) {
  // This test comes first because remaining - header below would wrap to a huge value if the
  // header did not fit.
  if (remaining < header)
    return AnimLoadFail("chunk header");
  // The readers take their time base from the first key, so a chunk that passes has at least one.
  if (!count)
    return AnimLoadFail("numKeys > 0");
  // The product is taken in 64 bits. With 0x20000000 keys of 8 bytes it is 2^32, which would wrap
  // to 0 in 32 bits and pass.
  if ((uint64_t)count * stride > remaining - header)
    return AnimLoadFail("dataDone >= data");
  return true;
}

// The caller passes how many bytes it needs, at least the 4 of the tag, so the tag is not read
// past the end. False means that the chunk is absent, which is not an error.
bool TagAt(const uint8_t* p, size_t remaining, size_t least, uint32_t tag) {
  return remaining >= least && AnimGetU32(p) == tag;
}

// ---- section walking -------------------------------------------------------------------------
struct SECTION {
  // Points at the count word, so the first record starts at data + 4, or later if the section has
  // more header words.
  const uint8_t* data;   // after the size field
  const uint8_t* end;
  uint32_t       count;
};

bool FindSection(const void* image, uint32_t imageSize, uint32_t tag, SECTION* section) {
  const uint8_t* size = static_cast<const uint8_t*>(MDLFileFindSection(image, imageSize, tag));
  if (!size)
    return false;
  section->data  = size + 4;
  section->end   = section->data + AnimGetU32(size);
  // A section too short for a count reads as count 0. Readers that then start at data + 4 miss the
  // section's end, and their final check fails.
  section->count = AnimBytesLeft(section->data, section->end) >= 4 ? AnimGetU32(section->data) : 0;
  return true;
}

// A record that begins with its own size: its end, within its parent; null on a bad size.
const uint8_t* RecordEnd(const uint8_t* p, const uint8_t* parentEnd, uint32_t least, const char* check) {
  // Tested before the size word is read: the bytes left must hold that word and the fixed fields
  // the caller will read.
  if (AnimBytesLeft(p, parentEnd) < 4 || AnimBytesLeft(p, parentEnd) < least) {
    AnimLoadFail(check);
    return nullptr;
  }
  uint32_t size = AnimGetU32(p);
  // The size includes its own word. The lower bound keeps the fixed fields inside the record and
  // makes the walk move forward, and the upper bound keeps a child inside its parent.
  if (size < least || size > AnimBytesLeft(p, parentEnd)) {
    AnimLoadFail(check);
    return nullptr;
  }
  return p + size;
}

}  // namespace

// ---- types ---------------------------------------------------------------------------------------

uint32_t AnimTrackQuality(uint32_t storedType, int quality) {
  // An unknown type is reported as 0xFFFFFFFF, which callers must test before using the result as
  // a type.
  if (storedType >= NUM_TRACK_TYPES) {
    AnimLoadFail("mdlTrackType < NUM_TRACK_TYPES");
    return 0xFFFFFFFF;
  }
  if (quality == 0)
    return TRACK_DONTINTERP;
  // Quality 1 allows linear at most: a stored Hermite track becomes linear, and a track without
  // interpolation stays as it is. Quality 0 removes interpolation, and other values keep the
  // stored type.
  if (quality == 1)
    return storedType < TRACK_LINEAR ? storedType : TRACK_LINEAR;
  return storedType;
}

// ---- binary chunks -------------------------------------------------------------------------------

template <class T>
const uint8_t* AnimReadTrack(const uint8_t* p, size_t remaining, HANIMDATA shared, CKeyFrameTrack<T>* track,
                             int quality, uint32_t tag) {
  YASSERT(shared);
  YASSERT(track);
  // An absent chunk gives back p itself, so callers can try optional chunks in turn. Null is kept
  // for errors.
  if (!TagAt(p, remaining, 8, tag))
    return p;
  if (remaining < ANIM_CHUNK_HEADER)
    return AnimLoadFail("chunk header"), nullptr;
  uint32_t count  = AnimGetU32(p + 4);
  uint32_t stored = AnimGetU32(p + 8);
  int32_t  global = AnimGetI32(p + 12);
  uint32_t type   = AnimTrackQuality(stored, quality);
  if (type == 0xFFFFFFFF)
    return nullptr;
  // The stride follows the stored type, not the lowered one, because the tangents are in the file
  // even when they are dropped. A Hermite C3Vector key takes 4 + 12 * 3 = 40 bytes and a linear
  // one 16.
  uint32_t stride = 4 + STORED<T>::BYTES * (stored >= TRACK_HERMITE ? 3 : 1);
  // Done before Init, so a count from the file sizes the track only once the data is known to hold
  // that many keys.
  if (!CheckChunk(remaining, count, stride, ANIM_CHUNK_HEADER) || !CheckGlobalSeq(shared, global))
    return nullptr;
  type                = BuiltType<T>(type);
  track->m_interpType = type;
  track->m_globalSeq  = global;
  const uint8_t* key  = p + ANIM_CHUNK_HEADER;
  // Keys on a global sequence are shifted so that the first is at time 0: 1000 and 1500 become 0
  // and 500. Other tracks keep their times, which refer to the model's sequences.
  int32_t base        = global == -1 ? 0 : AnimGetI32(key);
  track->Init(count, KeySizeFor<T>(type));
  bool spline = type >= TRACK_HERMITE;
  for (uint32_t i = 0; i < count; ++i, key += stride) {
    // Subtracted as unsigned, since a signed difference could overflow, which is undefined.
    int32_t time = (int32_t)((uint32_t)AnimGetI32(key) - (uint32_t)base);
    // Tests the type being built, so a spline lowered to linear keeps its values and skips the
    // tangents.
    if (spline) {
      CSplineKeyFrame<T>* k = track->AddSplineKey(time);
      k->value  = STORED<T>::Get(key + 4);
      k->inTan  = STORED<T>::Get(key + 4 + STORED<T>::BYTES);
      k->outTan = STORED<T>::Get(key + 4 + 2 * STORED<T>::BYTES);
    } else {
      track->AddKey(time)->value = STORED<T>::Get(key + 4);
    }
  }
  FinishTrack(shared, track);
  // The loop has moved key just past the chunk, where the caller looks for the next one.
  return key;
}

const uint8_t* AnimReadIntTrack(const uint8_t* p, size_t remaining, HANIMDATA shared,
                                CKeyFrameTrack<uint32_t>* track, uint32_t tag) {
  YASSERT(shared);
  YASSERT(track);
  if (!TagAt(p, remaining, 8, tag))
    return p;
  if (remaining < ANIM_CHUNK_HEADER)
    return AnimLoadFail("chunk header"), nullptr;
  // The type word at offset 8 is passed over, because integer values are not interpolated whatever
  // it says.
  uint32_t count  = AnimGetU32(p + 4);
  int32_t  global = AnimGetI32(p + 12);
  // A key is 8 bytes: a 4-byte time and a 4-byte value.
  if (!CheckChunk(remaining, count, 8, ANIM_CHUNK_HEADER) || !CheckGlobalSeq(shared, global))
    return nullptr;
  track->m_interpType = TRACK_DONTINTERP;
  track->m_globalSeq  = global;
  const uint8_t* key  = p + ANIM_CHUNK_HEADER;
  int32_t base        = global == -1 ? 0 : AnimGetI32(key);
  track->Init(count, (int32_t)sizeof(CLinearKeyFrame<uint32_t>));
  for (uint32_t i = 0; i < count; ++i, key += 8)
    track->AddKey((int32_t)((uint32_t)AnimGetI32(key) - (uint32_t)base))->value = AnimGetU32(key + 4);
  FinishTrack(shared, track);
  return key;
}

const uint8_t* AnimReadEventTrack(const uint8_t* p, size_t remaining, HANIMDATA shared, CAnimEvent* event) {
  YASSERT(shared);
  YASSERT(event);
  if (!TagAt(p, remaining, 4, MDLTag("KEVT")))
    return p;
  if (remaining < ANIM_EVENT_HEADER)
    return AnimLoadFail("dataDone >= data"), nullptr;
  uint32_t count  = AnimGetU32(p + 4);
  int32_t  global = AnimGetI32(p + 8);
  // Events do not go through CheckChunk, because a chunk with no keys is accepted here. The type
  // word is also absent, so the sequence index sits at offset 8.
  if ((uint64_t)count * 4 > remaining - ANIM_EVENT_HEADER)
    return AnimLoadFail("dataDone >= data"), nullptr;
  if (!CheckGlobalSeq(shared, global))
    return nullptr;
  CEventTrack& track = event->eventTrack;
  track.m_globalSeq  = global;
  const uint8_t* key = p + ANIM_EVENT_HEADER;
  // With no keys there may be nothing behind the header to read, so the base is then 0.
  int32_t base       = global == -1 || !count ? 0 : AnimGetI32(key);
  // An event key is only its time, hence the key size of 4 and the raw add without a value.
  track.Init(count, 4);
  for (uint32_t i = 0; i < count; ++i, key += 4)
    track.AddKeyRaw((int32_t)((uint32_t)AnimGetI32(key) - (uint32_t)base));
  FinishTrack(shared, &track);
  return key;
}

// The template body is in this source, so other sources can link only against the types
// instantiated here. A new type also needs its STORED form.
template const uint8_t* AnimReadTrack<float>(const uint8_t*, size_t, HANIMDATA, CKeyFrameTrack<float>*, int, uint32_t);
template const uint8_t* AnimReadTrack<C3Vector>(const uint8_t*, size_t, HANIMDATA, CKeyFrameTrack<C3Vector>*, int,
                                                uint32_t);
template const uint8_t* AnimReadTrack<C3Color>(const uint8_t*, size_t, HANIMDATA, CKeyFrameTrack<C3Color>*, int,
                                               uint32_t);
template const uint8_t* AnimReadTrack<CPackedQuat>(const uint8_t*, size_t, HANIMDATA, CKeyFrameTrack<CPackedQuat>*,
                                                   int, uint32_t);

// ---- MDLDATA tracks ------------------------------------------------------------------------------

template <class T, class S>
bool AnimCopyTrack(HANIMDATA shared, CKeyFrameTrack<T>* track, const MDLTRACK<MDLKEYFRAME<S>>& source, int quality) {
  YASSERT(shared);
  YASSERT(track);
  uint32_t count = source.Count();
  // An empty source is a success and leaves the track untouched, since Clear comes later.
  if (!count)
    return true;
  uint32_t type = AnimTrackQuality((uint32_t)source.interpolationType, quality);
  if (type == 0xFFFFFFFF || !CheckGlobalSeq(shared, source.globalSeqId))
    return false;
  type                = BuiltType<T>(type);
  // Clearing waits until the checks have passed, so a rejected source leaves the earlier keys in
  // place.
  track->Clear();
  track->m_interpType = type;
  track->m_globalSeq  = source.globalSeqId;
  const MDLKEYFRAME<S>* keys = source.keys.Data();
  // The same shift as in the binary reader: on a global sequence, time counts from the first key.
  // The count test above ensures that keys[0] exists.
  uint32_t base       = source.globalSeqId == -1 ? 0 : keys[0].time;
  track->Init(count, KeySizeFor<T>(type));
  for (uint32_t i = 0; i < count; ++i) {
    int32_t time = (int32_t)(keys[i].time - base);
    if (type >= TRACK_HERMITE) {
      CSplineKeyFrame<T>* k = track->AddSplineKey(time);
      k->value  = Convert(keys[i].value);
      k->inTan  = Convert(keys[i].inTan);
      k->outTan = Convert(keys[i].outTan);
    } else {
      track->AddKey(time)->value = Convert(keys[i].value);
    }
  }
  FinishTrack(shared, track);
  return true;
}

bool AnimCopyIntTrack(HANIMDATA shared, CKeyFrameTrack<uint32_t>* track, const MDLINTTRACK& source) {
  YASSERT(shared);
  YASSERT(track);
  uint32_t count = source.Count();
  // Unlike AnimCopyTrack, this also leaves the track alone when the model has no sequences, even
  // if the source names a global sequence.
  if (!count || !shared->seq.Count())
    return true;
  if (!CheckGlobalSeq(shared, source.globalSeqId))
    return false;
  track->Clear();
  track->m_interpType   = TRACK_DONTINTERP;
  track->m_globalSeq    = source.globalSeqId;
  const MDLINTKEY* keys = source.keys.Data();
  uint32_t base         = source.globalSeqId == -1 ? 0 : keys[0].time;
  track->Init(count, (int32_t)sizeof(CLinearKeyFrame<uint32_t>));
  for (uint32_t i = 0; i < count; ++i)
    track->AddKey((int32_t)(keys[i].time - base))->value = keys[i].value;
  FinishTrack(shared, track);
  return true;
}

bool AnimCopyEventTrack(HANIMDATA shared, CAnimEvent* event, const MDLEVENTTRACK& source) {
  YASSERT(shared);
  YASSERT(event);
  uint32_t count = source.Count();
  // A model without sequences gets no event keys, the same rule as for integer tracks.
  if (!count || !shared->seq.Count())
    return true;
  if (!CheckGlobalSeq(shared, source.globalSeqId))
    return false;
  CEventTrack& track      = event->eventTrack;
  track.Clear();
  track.m_globalSeq       = source.globalSeqId;
  const MDLEVENTKEY* keys = source.keys.Data();
  // An event key is a bare time, so the key itself serves as the base.
  uint32_t base           = source.globalSeqId == -1 ? 0 : keys[0];
  track.Init(count, 4);
  for (uint32_t i = 0; i < count; ++i)
    track.AddKeyRaw((int32_t)(keys[i] - base));
  FinishTrack(shared, &track);
  return true;
}

bool AnimCopyCamera(HANIMDATA shared, const MDLCAMERASECTION& source, int quality) {
  YASSERT(shared);
  // Each call takes the next free slot of an array allocated beforehand. One camera more than it
  // holds is an error, and the array does not grow.
  if (shared->numCameras >= shared->cameras.Count())
    return AnimLoadFail("numCameras");
  CAnimCamera& c = shared->cameras.Data()[shared->numCameras++];
  YStrCopy(c.name, source.name, sizeof(c.name));
  c.position = source.position;
  c.target   = source.targetPosition;
  // The chain stops at the first track that fails, so later tracks of this camera are then not
  // copied.
  return AnimCopyTrack(shared, &c.positionTrack, source.translation, quality) &&
         AnimCopyTrack(shared, &c.roll, source.roll, quality) &&
         AnimCopyTrack(shared, &c.targetTrack, source.targetTranslation, quality) &&
         AnimCopyTrack(shared, &c.visibility, source.visibility, quality);
}

// Each line pairs the track type with the MDLDATA type it is converted from. Only quaternions
// differ between the two.
template bool AnimCopyTrack<float, float>(HANIMDATA, CKeyFrameTrack<float>*, const MDLFLOATTRACK&, int);
template bool AnimCopyTrack<C3Vector, C3Vector>(HANIMDATA, CKeyFrameTrack<C3Vector>*, const MDLVECTORTRACK&, int);
template bool AnimCopyTrack<C3Color, C3Color>(HANIMDATA, CKeyFrameTrack<C3Color>*, const MDLCOLORTRACK&, int);
template bool AnimCopyTrack<CPackedQuat, C4Quaternion>(HANIMDATA, CKeyFrameTrack<CPackedQuat>*, const MDLQUATTRACK&,
                                                       int);

// ---- binary sections -----------------------------------------------------------------------------

uint32_t AnimSectionCount(const void* image, uint32_t imageSize, uint32_t tag, const uint8_t** data, uint32_t* bytes) {
  // data and bytes may be null. When the section is missing they are not written, so callers
  // should test the returned count or preset them.
  SECTION s;
  if (!FindSection(image, imageSize, tag, &s))
    return 0;
  if (data)
    *data = s.data;
  // The byte count includes the count word that data points to.
  if (bytes)
    *bytes = (uint32_t)(s.end - s.data);
  return s.count;
}

bool AnimReadCameras(const void* image, uint32_t imageSize, HANIMDATA shared, int quality) {
  SECTION s;
  if (!FindSection(image, imageSize, MDLTag("CAMS"), &s))
    return true;
  // The camera slots were allocated earlier from a count, and the section has to agree with it
  // because the loop indexes them directly.
  if (s.count != shared->cameras.Count())
    return AnimLoadFail("numCameras");
  shared->numCameras = s.count;
  const uint8_t* p   = s.data + 4;
  for (uint32_t i = 0; i < s.count; ++i) {
    // The record's size word is not used: the next record starts after the last chunk found.
    if (AnimBytesLeft(p, s.end) < 120)
      return AnimLoadFail("data == dataDone");
    CAnimCamera& c = shared->cameras.Data()[i];
    // The fixed part is 120 bytes: the name field starts at 4, the position at 84 and the target
    // at 108. The 12 bytes from 96 to 107 are not read here.
    YStrCopy(c.name, reinterpret_cast<const char*>(p + 4), sizeof(c.name));
    c.position = C3Vector(AnimGetF32(p + 84), AnimGetF32(p + 88), AnimGetF32(p + 92));
    c.target   = C3Vector(AnimGetF32(p + 108), AnimGetF32(p + 112), AnimGetF32(p + 116));
    p += 120;
    // Chunks are optional but their order is fixed. Each call resumes where the previous one
    // ended, so a chunk out of turn is not consumed.
    if (!(p = AnimReadTrack(p, AnimBytesLeft(p, s.end), shared, &c.positionTrack, quality, MDLTag("KCTR"))) ||
        !(p = AnimReadTrack(p, AnimBytesLeft(p, s.end), shared, &c.roll, quality, MDLTag("KCRL"))) ||
        !(p = AnimReadTrack(p, AnimBytesLeft(p, s.end), shared, &c.targetTrack, quality, MDLTag("KTTR"))) ||
        !(p = AnimReadTrack(p, AnimBytesLeft(p, s.end), shared, &c.visibility, quality, MDLTag("KVIS"))))
      return false;
  }
  if (p != s.end)
    return AnimLoadFail("data == dataDone");
  return true;
}

bool AnimReadTexAnims(const void* image, uint32_t imageSize, HANIM unique, HANIMDATA shared, int quality) {
  SECTION s;
  if (!FindSection(image, imageSize, MDLTag("TXAN"), &s))
    return true;
  // Each record holds at least its size word.
  if ((uint64_t)s.count * 4 > AnimBytesLeft(s.data, s.end))
    return AnimLoadFail("dataDone == data");
  // The shared tracks and the per-instance status are allocated with the same count, so one index
  // serves both.
  if (!shared->texAnims.Alloc(s.count) || !unique->texAnimStatus.Alloc(s.count))
    return AnimLoadFail("texAnims");
  const uint8_t* p = s.data + 4;
  for (uint32_t i = 0; i < s.count; ++i) {
    const uint8_t* end = RecordEnd(p, s.end, 4, "animDone == data");
    if (!end)
      return false;
    CAnimTexAnim& t = shared->texAnims.Data()[i];
    p += 4;
    if (!(p = AnimReadTrack(p, AnimBytesLeft(p, end), shared, &t.translation, quality, MDLTag("KTAT"))) ||
        !(p = AnimReadTrack(p, AnimBytesLeft(p, end), shared, &t.rotation, quality, MDLTag("KTAR"))) ||
        !(p = AnimReadTrack(p, AnimBytesLeft(p, end), shared, &t.scaling, quality, MDLTag("KTAS"))))
      return false;
    // A chunk that is unknown or out of order leaves p short of the record's end and is caught
    // here.
    if (p != end)
      return AnimLoadFail("animDone == data");
  }
  if (p != s.end)
    return AnimLoadFail("dataDone == data");
  return true;
}

bool AnimReadGeosetAnims(const void* image, uint32_t imageSize, HANIMDATA shared, int quality) {
  SECTION geos;
  // Stays 0 without a GEOS section, and the index check below then rejects each geoset animation.
  uint32_t numGeosets = 0;
  if (FindSection(image, imageSize, MDLTag("GEOS"), &geos)) {
    numGeosets = geos.count;
    // Each geoset holds at least its size word: the count cannot exceed what the section holds.
    if ((uint64_t)numGeosets * 4 > AnimBytesLeft(geos.data, geos.end))
      return AnimLoadFail("numGeosets");
  }
  SECTION s;
  if (!FindSection(image, imageSize, MDLTag("GEOA"), &s))
    return true;
  if (s.count != shared->geosetAnims.Count())
    return AnimLoadFail("numGeosetAnims");
  shared->numGeosetAnims = s.count;
  // Maps a geoset to its animation, with ANIM_NONE for a geoset that has none. If record 0 names
  // geoset 3, entry 3 becomes 0. Should two records name the same geoset, the later one wins.
  shared->geosetAnimIndex.SetCount(numGeosets);
  for (uint32_t g = 0; g < numGeosets; ++g)
    shared->geosetAnimIndex[g] = ANIM_NONE;
  const uint8_t* p = s.data + 4;
  for (uint32_t i = 0; i < s.count; ++i) {
    const uint8_t* end = RecordEnd(p, s.end, 28, "geosetDone == data");
    if (!end)
      return false;
    uint32_t geosetId = AnimGetU32(p + 4);
    // Must precede the write to geosetAnimIndex, because the id comes straight from the file.
    if (geosetId >= numGeosets)
      return AnimLoadFailf("index (0x%08X), array size (0x%08X)", geosetId, numGeosets);
    CAnimGeoset& g = shared->geosetAnims.Data()[i];
    g.geosetId     = geosetId;
    shared->geosetAnimIndex[geosetId] = i;
    p += 28;
    if (!(p = AnimReadTrack(p, AnimBytesLeft(p, end), shared, &g.alpha, quality, MDLTag("KGAO"))) ||
        !(p = AnimReadTrack(p, AnimBytesLeft(p, end), shared, &g.color, quality, MDLTag("KGAC"))))
      return false;
    if (p != end)
      return AnimLoadFail("geosetDone == data");
  }
  if (p != s.end)
    return AnimLoadFail("dataDone == data");
  return true;
}

bool AnimReadTexLayers(const void* image, uint32_t imageSize, HANIM unique, HANIMDATA shared, int quality) {
  (void)unique;
  SECTION s;
  if (!FindSection(image, imageSize, MDLTag("MTLS"), &s))
    return true;
  // This section starts with two words, the number of materials and the number of animated layers,
  // so the first material is at offset 8.
  if (AnimBytesLeft(s.data, s.end) < 8)
    return AnimLoadFail("data == dataDone");
  uint32_t counted = AnimGetU32(s.data + 4);
  if (counted != shared->texLayers.Count())
    return AnimLoadFail("numTexLayers");
  shared->numTexLayers = 0;
  // Runs through the layers of all materials without restarting. With two materials of two layers
  // each, the last layer has index 3.
  uint32_t layerIndex  = 0;
  const uint8_t* p     = s.data + 8;
  for (uint32_t m = 0; m < s.count; ++m) {
    const uint8_t* materialEnd = RecordEnd(p, s.end, 12, "data == materialDone");
    if (!materialEnd)
      return false;
    uint32_t numLayers = AnimGetU32(p + 8);
    if (!numLayers)
      return AnimLoadFail("numLayers");
    p += 12;
    // A large numLayers cannot run away, since each layer needs at least 28 bytes inside the
    // material and RecordEnd fails when they run out.
    for (uint32_t l = 0; l < numLayers; ++l, ++layerIndex) {
      const uint8_t* layerEnd = RecordEnd(p, materialEnd, 28, "data == layerDone");
      if (!layerEnd)
        return false;
      // A layer of exactly 28 bytes has no chunks and is not animated. It takes no slot, but
      // continue still advances layerIndex, so later layers keep their right index.
      if (layerEnd - p == 28) {
        p = layerEnd;
        continue;
      }
      // The array was sized for the counted layers, so one more would write past it. Fewer are
      // accepted, and numTexLayers then gives the number filled.
      if (shared->numTexLayers >= counted)
        return AnimLoadFail("animated layers <= numTexLayers");
      CAnimTexLayer& layer = shared->texLayers.Data()[shared->numTexLayers++];
      layer.layerIndex     = layerIndex;
      p += 28;
      if (!(p = AnimReadTrack(p, AnimBytesLeft(p, layerEnd), shared, &layer.alpha, quality, MDLTag("KMTA"))) ||
          !(p = AnimReadIntTrack(p, AnimBytesLeft(p, layerEnd), shared, &layer.textureId, MDLTag("KMTF"))))
        return false;
      if (p != layerEnd)
        return AnimLoadFail("data == layerDone");
    }
    if (p != materialEnd)
      return AnimLoadFail("data == materialDone");
  }
  if (p != s.end)
    return AnimLoadFail("data == dataDone");
  return true;
}
