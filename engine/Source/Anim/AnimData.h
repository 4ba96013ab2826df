// AnimData: the animation data shared by every instance of one model file (HANIMDATA) and one
// animated instance (HANIM), both reference-counted handles. The object kinds with their tracks,
// the sequences, the status records that the evaluation fills, and the build operations:
// creation from per-kind counts, handing out objects, ids and parents, the sequence readers,
// the finishing pass, copying, resetting and the animation clock.
#pragma once

#include "Anim/AnimTrack.h"
#include "Base/Handle.h"

#include "Quillan/C3Vector.h"
#include "Quillan/C4Quaternion.h"
#include "stpl.h"

#include <cstdint>
#include <new>

struct MDLSEQUENCESSECTION;
struct MDLGLOBALSEQSECTION;

// ---- object kinds (the order of the seven counts of AnimDataCreate) --------------------------
enum : uint8_t {
  OBJ_TYPE_HELPER   = 0,
  OBJ_TYPE_LIGHT    = 1,
  OBJ_TYPE_MODEL    = 2,   // attachment point
  OBJ_TYPE_BONE     = 3,   // bones, and hit-test shapes read with them
  OBJ_TYPE_EMITTER2 = 4,
  OBJ_TYPE_RIBBON   = 5,
  OBJ_TYPE_EVENT    = 6,
  NUM_OBJ_TYPES     = 7,
};

// ---- flags -----------------------------------------------------------------------------------
// CAnimObj::flags
constexpr uint8_t ANIMOBJ_DONTINHERIT_TRANSLATION = 0x01;
constexpr uint8_t ANIMOBJ_DONTINHERIT_SCALING     = 0x02;
constexpr uint8_t ANIMOBJ_DONTINHERIT_ROTATION    = 0x04;
constexpr uint8_t ANIMOBJ_DONTINHERIT             = 0x07;
constexpr uint8_t ANIMOBJ_BILLBOARD_LOCKX         = 0x08;
constexpr uint8_t ANIMOBJ_BILLBOARD_LOCKY         = 0x10;
constexpr uint8_t ANIMOBJ_BILLBOARD_LOCKZ         = 0x20;
constexpr uint8_t ANIMOBJ_BILLBOARDED             = 0x38;
constexpr uint8_t ANIMOBJ_PROJECT                 = 0x40;
// Flags that make an object's matrix need evaluation without keys of its own: billboards follow
// the camera, projection the ground under the model, a kept don't-inherit bit an animated parent.
constexpr uint8_t ANIMOBJ_TRANSFORM_FLAGS         = ANIMOBJ_DONTINHERIT | ANIMOBJ_BILLBOARDED | ANIMOBJ_PROJECT;
// HANIMDATA flags
constexpr uint8_t ANIMDATA_BUILT                  = 0x01;
constexpr uint8_t ANIMDATA_BONES_ANIMATED         = 0x02;
constexpr uint8_t ANIMDATA_NOTHING_ANIMATED       = 0x04;
constexpr uint8_t ANIMDATA_GEOSET_ALPHA           = 0x08;
// HANIM flags
constexpr uint8_t ANIM_FLAG_RESTARTS_CONSUMED     = 0x01;   // with every bone visible
constexpr uint8_t ANIM_FLAG_RESTARTS_HIDDEN       = 0x02;   // while a bone was hidden with its geoset
constexpr uint8_t ANIM_FLAG_EVENTS_CONSUMED       = 0x04;
constexpr uint8_t ANIM_FLAG_FROZEN                = 0x08;
constexpr uint8_t ANIM_FLAG_MOTIONBLEND           = 0x10;
constexpr uint8_t ANIM_FLAG_TIMESET               = 0x20;
constexpr uint8_t ANIM_FLAG_STARTED               = 0x40;
// CAnimSeq::flags
constexpr uint32_t ANIMSEQ_NONLOOPING             = 0x1;
constexpr uint32_t ANIMSEQ_TIMESYNC               = 0x2;

constexpr uint32_t ANIM_NAME_CHARS                = 80;
constexpr uint32_t ANIM_DEFAULT_BLENDTIME         = 150;
constexpr uint32_t ANIM_NONE                      = 0xFFFFFFFF;
constexpr uint8_t  ANIM_NO_GEOSETANIM             = 0xFF;
constexpr uint32_t ANIM_MAX_SEQUENCES             = 255;   // sequence indices are bytes
constexpr uint32_t ANIM_SEQ_RECORD_SIZE           = 140;

// ---- CAnimArray: a fixed array, pointer and count, allocated whole --------------------------
template <class T>
class CAnimArray {
public:
                        CAnimArray() = default;
                        CAnimArray(const CAnimArray&) = delete;
  CAnimArray&           operator=(const CAnimArray&) = delete;
                        ~CAnimArray()                { Free(); }
  // Fresh, value-initialised elements; the old ones go. False when the allocation fails.
  bool                  Alloc(uint32_t count);
  void                  Free()                       { delete[] m_data; m_data = nullptr; m_count = 0; }
  uint32_t              Count() const                { return m_count; }
  T*                    Data() const                 { return m_data; }
  T&                    operator[](uint32_t index)       { YASSERT(index < m_count); return m_data[index]; }
  const T&              operator[](uint32_t index) const { YASSERT(index < m_count); return m_data[index]; }

  T*                    m_data  = nullptr;
  uint32_t              m_count = 0;
};

template <class T>
bool CAnimArray<T>::Alloc(uint32_t count) {
  Free();
  if (!count)
    return true;
  m_data = new (std::nothrow) T[count]();
  if (!m_data)
    return false;
  m_count = count;
  return true;
}

// ---- objects ---------------------------------------------------------------------------------
class CAnimObj {
public:
  CKeyFrameTrack<NQuillan::C3Vector> translation;   // KGTR
  CKeyFrameTrack<CPackedQuat>        rotation;      // KGRT
  CKeyFrameTrack<NQuillan::C3Vector> scaling;       // KGSC
  uint32_t              objectId   = 0;              // index in HANIMDATA::obj
  uint32_t              splitIndex = 0;              // index within its kind's array
  char                  name[ANIM_NAME_CHARS] = {};
  TYGrowableArray<CAnimObj*> children;               // file order; not owned
  uint8_t               type  = OBJ_TYPE_HELPER;
  uint8_t               flags = 0;                   // ANIMOBJ_*

  bool                  HasTransformKeys() const {
    return translation.TotalKeys() || rotation.TotalKeys() || scaling.TotalKeys();
  }
};

class CAnimBone : public CAnimObj {
public:
  uint8_t               geosetAnimId = 0;            // 0xFF without a geoset
};

class CAnimLight : public CAnimObj {
public:
  CKeyFrameTrack<float>             visibility;        // KVIS
  CKeyFrameTrack<float>             attenuationStart;  // KLAS
  CKeyFrameTrack<float>             attenuationEnd;    // KLAE
  CKeyFrameTrack<NQuillan::C3Color> color;             // KLAC
  CKeyFrameTrack<float>             intensity;         // KLAI
  CKeyFrameTrack<NQuillan::C3Color> ambColor;          // KLBC
  CKeyFrameTrack<float>             ambIntensity;      // KLBI
};

class CAnimModelObj : public CAnimObj {
public:
  CKeyFrameTrack<float> visibility;                    // KVIS
  uint8_t               geosetAnimId = ANIM_NO_GEOSETANIM;   // of the nearest bone ancestor
};

class CAnimEmitter2 : public CAnimObj {
public:
  CKeyFrameTrack<float> visibility;      // KVIS
  CKeyFrameTrack<float> speed;           // KP2S
  CKeyFrameTrack<float> emissionRate;    // KP2E
  CKeyFrameTrack<float> gravity;         // KP2G
  CKeyFrameTrack<float> variation;       // KP2R
  CKeyFrameTrack<float> latitude;        // KP2L
  CKeyFrameTrack<float> longitude;       // KPLN
  CKeyFrameTrack<float> length;          // KP2N
  CKeyFrameTrack<float> width;           // KP2W
  CKeyFrameTrack<float> zSource;         // KP2Z
  CKeyFrameTrack<float> lifeSpan;        // KLIF
  uint32_t              emitterParam = 0;   // the squirt flag
};

class CAnimRibbon : public CAnimObj {
public:
  CKeyFrameTrack<float>             visibility;    // KVIS
  CKeyFrameTrack<float>             heightAbove;   // KRHA
  CKeyFrameTrack<float>             heightBelow;   // KRHB
  CKeyFrameTrack<NQuillan::C3Color> color;         // KRCO
  CKeyFrameTrack<float>             alpha;         // KRAL
  CKeyFrameTrack<uint32_t>          textureSlot;   // KRTX, always TRACK_DONTINTERP
};

class CAnimEvent : public CAnimObj {
public:
  CEventTrack           eventTrack;      // KEVT
};

// ---- animated records that are not objects ---------------------------------------------------
struct CAnimGeoset {
  CKeyFrameTrack<float>             alpha;      // KGAO
  CKeyFrameTrack<NQuillan::C3Color> color;      // KGAC
  uint32_t              geosetId = 0;
};

struct CAnimTexLayer {
  CKeyFrameTrack<float>    alpha;               // KMTA
  CKeyFrameTrack<uint32_t> textureId;           // KMTF, always TRACK_DONTINTERP
  uint32_t              layerIndex = 0;         // over all layers of all materials
};

struct CAnimTexAnim {
  CKeyFrameTrack<NQuillan::C3Vector> translation;   // KTAT
  CKeyFrameTrack<CPackedQuat>        rotation;      // KTAR
  CKeyFrameTrack<NQuillan::C3Vector> scaling;       // KTAS
};

struct CAnimCamera {
  CKeyFrameTrack<float>              visibility;     // KVIS
  char                  name[ANIM_NAME_CHARS] = {};
  NQuillan::C3Vector    position;
  CKeyFrameTrack<NQuillan::C3Vector> positionTrack;  // KCTR
  CKeyFrameTrack<float>              roll;           // KCRL
  NQuillan::C3Vector    target;
  CKeyFrameTrack<NQuillan::C3Vector> targetTrack;    // KTTR
};

// ---- sequences -------------------------------------------------------------------------------
struct CAnimSeq {
  char                  name[ANIM_NAME_CHARS] = {};
  uint32_t              start        = 0;
  uint32_t              end          = 0;
  float                 moveSpeed    = 0.0f;
  uint32_t              flags        = 0;     // ANIMSEQ_*
  int32_t               frequency    = 0;     // out of 32767
  uint32_t              replayMin    = 0;
  uint32_t              replayMax    = 0;
  NQuillan::C3Vector    minExtent;
  NQuillan::C3Vector    maxExtent;
  float                 boundsRadius = 0.0f;
  uint32_t              blendTime    = ANIM_DEFAULT_BLENDTIME;
};

struct CSeqOrderEntry {
  uint8_t*              variations    = nullptr;   // owned
  uint32_t              numVariations = 0;
  uint8_t               primary       = 0xFF;
};

struct CSeqOrdering {
  CSeqOrderEntry*       order      = nullptr;      // owned, with each entry's variations
  uint32_t              orderCount = 0;
  const char* const*    names      = nullptr;      // the caller's table, a key by address
  void                  Free();
};

// ---- instance records ------------------------------------------------------------------------
// End callbacks: a zero result stops the update.
typedef int (*ANIMSEQCALLBACK)(void* arg);
typedef int (*ANIMDONECALLBACK)(void* arg);
// (event object's name, its world position, argument).
typedef void (*ANIMEVENTCALLBACK)(const char* name, const NQuillan::C3Vector* position, void* arg);

struct CSeqState {
  uint32_t              time      = 0;
  uint32_t              playState = 0;    // users, replays left, ended
  ANIMSEQCALLBACK       callback  = nullptr;
  void*                 callbackArg = nullptr;
  float                 speed     = 1.0f;
  int32_t               delta     = 0;
};

// The head of every object's status record.
struct CAnimStatus {
  CKeyStat              translation;
  CKeyStat              rotation;
  CKeyStat              scaling;
  uint8_t               seq         = 0;
  uint8_t               flags       = ANIM_STATUS_RESTART;
  uint8_t               lookAtIndex = 0;
  uint8_t               pad         = 0;
};

struct CAnimLightStatus : CAnimStatus   { CKeyStat tracks[7] = {}; };
struct CAnimModelStatus : CAnimStatus   { CKeyStat visibilityKey = {}; float visibility = 1.0f; };
struct CAnimEmitterStatus : CAnimStatus { CKeyStat tracks[11] = {}; float step = 0.0f; };
struct CAnimRibbonStatus : CAnimStatus  { CKeyStat tracks[6] = {}; float step = 0.0f; };
struct CAnimEventStatus : CAnimStatus   { CKeyStat eventKey = {}; NQuillan::C3Vector position; };

struct CAnimCameraStatus {
  float                 visibility = 1.0f;
  CKeyStat              tracks[4]  = {};
  uint8_t               seq        = 0;
  uint8_t               flags      = ANIM_STATUS_RESTART;
  uint8_t               pad[2]     = {};
};

struct CAnimTexAnimStatus {
  CKeyStat              tracks[3]  = {};
  uint8_t               seq        = 0;
  uint8_t               flags      = ANIM_STATUS_RESTART;
};

// Geoset animations and material layers: alpha, then colour or texture id.
struct CAnimGeosetStatus {
  CKeyStat              tracks[2]  = {};
  uint8_t               seq        = 0;
  uint8_t               flags      = ANIM_STATUS_RESTART | 0x01;   // 0x01 visible
};

struct CAnimLayerStatus {
  CKeyStat              tracks[2]  = {};
  uint8_t               seq        = 0;
  uint8_t               flags      = ANIM_STATUS_RESTART;
};

struct CAnimBlendState {
  int32_t               timeLeft = 0;
  NQuillan::C3Vector    translation;
  NQuillan::C4Quaternion rotation;
  NQuillan::C3Vector    scale = NQuillan::C3Vector(1.0f, 1.0f, 1.0f);
  NQuillan::C3Vector    fromTranslation;
  NQuillan::C4Quaternion fromRotation;
  NQuillan::C3Vector    fromScale;
};

// ---- HANIMDATA -------------------------------------------------------------------------------
class CAnimShared : public CHandleObject {
public:
                        ~CAnimShared() override;
  static void*          operator new(size_t bytes);
  static void           operator delete(void* ptr);

  TYGrowableArray<CSeqOrdering> seqOrder;          // at most 254
  CAnimArray<uint32_t>  objectOrder;                // object id per caller bone index
  const char* const*    objectOrderNames = nullptr; // the bone-name table objectOrder maps, if any
  CAnimArray<CAnimSeq>  seq;
  CAnimArray<uint32_t>  globalSeqs;                 // durations in ms
  CAnimArray<CAnimObj*> obj;                        // by object id, all kinds
  CAnimArray<CAnimGeoset>  geosetAnims;   uint32_t numGeosetAnims = 0;
  CAnimArray<CAnimTexAnim> texAnims;
  CAnimArray<CAnimObj>      helpers;      uint32_t numHelpers   = 0;
  CAnimArray<CAnimBone>     bones;        uint32_t numBones     = 0;
  CAnimArray<CAnimLight>    lights;       uint32_t numLights    = 0;
  CAnimArray<CAnimModelObj> modelObjs;    uint32_t numModelObjs = 0;
  CAnimArray<CAnimEmitter2> emitters;     uint32_t numEmitters  = 0;
  CAnimArray<CAnimRibbon>   ribbons;      uint32_t numRibbons   = 0;
  CAnimArray<CAnimCamera>   cameras;      uint32_t numCameras   = 0;
  CAnimArray<CAnimEvent>    events;       uint32_t numEvents    = 0;
  CAnimArray<CAnimTexLayer> texLayers;    uint32_t numTexLayers = 0;
  TYGrowableArray<uint32_t>  geosetAnimIndex;       // geoset animation per geoset, ANIM_NONE
  TYGrowableArray<CAnimObj*> roots;                 // objects without parent, file order
  uint8_t               flags = 0;                  // ANIMDATA_*
};

// ---- HANIM -----------------------------------------------------------------------------------
class CAnimUnique : public CHandleObject {
public:
                        ~CAnimUnique() override;
  static void*          operator new(size_t bytes);
  static void           operator delete(void* ptr);

  CAnimArray<CSeqState>          seqState;
  CAnimArray<CAnimStatus*>       status;            // per object id, into the kind arrays
  CAnimArray<CAnimStatus>        helperStatus;
  CAnimArray<CAnimStatus>        boneStatus;
  CAnimArray<CAnimGeosetStatus>  geosetStatus;
  CAnimArray<CAnimModelStatus>   modelStatus;
  CAnimArray<uint32_t>           globalSeqTime;
  CAnimArray<CAnimBlendState>    blendState;
  CAnimArray<CAnimLightStatus>   lightStatus;
  CAnimArray<CAnimTexAnimStatus> texAnimStatus;
  CAnimArray<CAnimEmitterStatus> emitterStatus;
  CAnimArray<CAnimRibbonStatus>  ribbonStatus;
  CAnimArray<CAnimCameraStatus>  cameraStatus;
  CAnimArray<CAnimEventStatus>   eventStatus;
  CAnimArray<CAnimLayerStatus>   layerStatus;
  TYGrowableArray<NQuillan::C3Vector> lookAtTarget;   // fewer than 256
  ANIMDONECALLBACK      doneCallback  = nullptr;
  void*                 doneArg       = nullptr;
  ANIMEVENTCALLBACK     eventCallback = nullptr;
  void*                 eventArg      = nullptr;
  CAnimShared*          shared        = nullptr;    // one reference held
  uint32_t              lastUpdate    = 0;
  uint8_t               flags         = 0;          // ANIM_FLAG_* and the restart markers
  uint8_t               currentSeq    = 0;
  uint8_t               seqMapIndex   = 0;
  uint8_t               overflowReported = 0;     // render data too small: said once
  uint8_t               mayHaveEnded  = 0;          // a sequence state may carry ANIM_PLAY_ENDED
};

typedef CAnimShared* HANIMDATA;
typedef CAnimUnique* HANIM;

// ---- building --------------------------------------------------------------------------------
// counts: helpers, lights, attachments, bones, emitters, ribbons, events. The instance comes
// back with reference count 0 and one reference on its new data; null when memory runs out.
HANIM          AnimDataCreate        (const uint32_t counts[NUM_OBJ_TYPES], uint32_t numGeosetAnims,
                                      uint32_t numCameras, uint32_t numTexLayers);
CAnimObj*      AnimDataNewHelper     (HANIMDATA shared);
CAnimBone*     AnimDataNewBone       (HANIMDATA shared);
CAnimLight*    AnimDataNewLight      (HANIMDATA shared);
CAnimModelObj* AnimDataNewModelObj   (HANIMDATA shared);
CAnimEmitter2* AnimDataNewEmitter    (HANIMDATA shared);
CAnimRibbon*   AnimDataNewRibbon     (HANIMDATA shared);
CAnimEvent*    AnimDataNewEvent      (HANIMDATA shared);
// False on an id beyond the objects or one already taken (a message says which).
bool           AnimDataSetObjectId   (HANIMDATA shared, CAnimObj* object, uint32_t id);
CAnimObj*      AnimDataGetObject     (HANIMDATA shared, uint32_t id);
bool           AnimDataSetParent     (HANIMDATA shared, CAnimObj* object, uint32_t parentId);
// False on a malformed section; the failed check is recorded for the creation's report.
bool           AnimReadSequencesFromImage(const void* image, uint32_t imageSize, HANIM unique, HANIMDATA shared);
bool           AnimReadSequencesFromMdl(HANIM unique, HANIMDATA shared,
                                        const TYGrowableArray<MDLSEQUENCESSECTION>& sequences,
                                        const TYGrowableArray<MDLGLOBALSEQSECTION>& globalSeqs);
void           AnimLinkStatus        (HANIM unique, HANIMDATA shared);
// False when the object tree has a cycle.
bool           AnimDataFinish        (HANIM unique, HANIMDATA shared);
bool           AnimDataHasAnimation  (HANIMDATA shared);
bool           AnimDataHasAnimatedBones(HANIMDATA shared);
// Frequency of a file (0..1) in 32767ths, rounded half away from zero; NaN gives 0.
int32_t        AnimSeqFrequency      (float frequency);

// ---- instances -------------------------------------------------------------------------------
// Keep-state bit 0: only the per-sequence callbacks are cleared, else the play state resets.
HANIM          AnimCopy              (HANIM oldUnique, uint32_t flags);
void           AnimResetInstance     (HANIM unique, int keepState);
uint8_t        AnimGetDataFlags      (HANIM unique);
// One initialised blend state per object id, and instance flag 0x10; off frees them.
void           AnimSetMotionBlend    (HANIM unique, int on);

// ---- clock -----------------------------------------------------------------------------------
uint32_t       AnimGetTime           ();   // s_clock
int32_t        AnimGetFrameTime      ();   // s_frameTime
// Tests: the millisecond source of the clock (null restores OsGetAsyncTimeMs).
typedef uint32_t (*ANIMCLOCKPROC)();
void           AnimSetClockSource    (ANIMCLOCKPROC source);

// ---- the inline key search of CTrackBase --------------------------------------------------------
// The common step: the sequence goes on and the time is at or past the kept key, short of the
// range's last key; what this answers is what the full search answers.
inline uint32_t CTrackBase::UpdateKeyStat(uint8_t seq, uint8_t statusFlags, CKeyStat* keyStat,
                                          const CAnimInfo& info) const {
  YASSERT(keyStat);
  if (!SequenceChanges())
    return UpdateGlobalKeyStat(keyStat, info);
  if (!(statusFlags & ANIM_STATUS_RESTART) && seq < m_numIndices && info.shared->seq.Count()) {
    const CKeyRange& range = m_indices[seq];
    uint32_t         hint  = keyStat->current;
    uint32_t         last  = range.first + range.count - 1;
    int32_t          time  = (int32_t)info.unique->seqState.Data()[seq].time;
    if (range.count > 1 && hint >= range.first && hint < last && time >= KeyTime(hint)) {
      while (hint < last && KeyTime(hint + 1) <= time)
        ++hint;
      keyStat->current = hint;
      keyStat->next    = hint == last ? range.first : hint + 1;
      keyStat->offset  = time - KeyTime(hint);
      return range.count;
    }
  }
  return UpdateSequenceKeyStat(seq, statusFlags, keyStat, info);
}
