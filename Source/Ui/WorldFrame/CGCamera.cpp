/*
 * Places the player's camera each frame: Update follows a target object or plays a model's own
 * camera, and SetupProjection later turns the result into projection and view matrices. Script
 * functions and console variables feed it through views, timed motions and mouse look. Those set
 * goals and bits that the next Update turns into distance, yaw offset and pitch. The third-person
 * path then orients the camera, shortens the distance at walls and fades the player, and shakes
 * are added last. Zoom, pitch and yaw each keep a transition whose goal outlives the easing and
 * whose start of 0 means idle.
 */
#include "Ui/CGCamera.h"

#include "Base/Status.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "Gxu/Gxu.h"
#include "Model/Model.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Services/AsyncFileRead.h"
#include "Services/Camera.h"
#include "Services/DataMgr.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundReverb.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGWorldFrame.h"
#include "WorldClient/CWFrustum.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "gx/GxApi.h"

#include <cmath>
#include <cstdlib>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CRect;

// Node of the singly linked list headed by m_shakes. AddShake fills it by position, so the order
// of the fields must match the initialiser there.
struct CameraShake {
  CameraShake*            next;
  uint32_t                type;        // 1 decays
  uint32_t                direction;   // 0 along the target's facing, 1 sideways, 2 vertical
  float                   amplitude;
  float                   frequency;   // Hz
  // Compared with phase plus elapsed time, so a phase shortens the visible run: phase 0.25 and
  // endTime 1.0 last 0.75 s.
  float                   endTime;     // s
  float                   phase;       // s
  float                   decay;
  uint32_t                start;       // ms
};

// Zero makes ClipDistance skip both wall tests. The cameraClip console command changes it for
// every camera, as it is static.
int CGCamera::s_cameraClip = 1;

namespace {

constexpr float    PI            = 3.14159265f;
constexpr float    TWO_PI        = 6.2831855f;
constexpr float    DEG           = 0.017453292f;
constexpr float    EPS22         = 2.3841858e-7f;    // 2^-22
constexpr float    EPS20         = 9.5367432e-7f;    // 2^-20
constexpr float    DISTANCE_MAX  = 27.777779f;
constexpr uint32_t CLIP_FLAGS    = 0x151;
constexpr uint32_t FACET_FLAGS   = 0x121;
constexpr uint32_t MAX_RANGES    = 4;
constexpr uint32_t MAX_POLYGON   = 31;
// Radians that SmoothFacing may turn in one call, so the speed of the catch-up follows the frame
// rate.
constexpr float    SMOOTH_STEP   = 0.09f;
constexpr float    SMOOTH_LAG    = 0.2617994f;       // 15 degrees
constexpr uint32_t HEAD_LINK     = 21;               // a unit model's head link point
constexpr float    EYE_OVER_HEAD = 0.1388889f;       // the eye above that point

const char* const s_viewNames[MAX_CAMERA_VIEWS] = {"FIRST_PERSON", "THIRD_PERSON_A", "THIRD_PERSON_B",
                                                   "THIRD_PERSON_C", "THIRD_PERSON_D"};

// ---- console variables ---------------------------------------------------------------------------
struct CAMERACVAR {
  const char* name;
  const char* value;
  float       min, max;     // min > max: no check
  bool        distance;     // the minimum is nearclip + 0.8888889
};

const CAMERACVAR s_cvars[] = {
    {"mouseInvertYaw", "0", 1, 0, false},       {"mouseInvertPitch", "0", 1, 0, false},
    {"camerasmooth", "1", 1, 0, false},         {"cameraSmoothingRate", "0.5", 1, 0, false},
    {"cameraLinearSpeed", "8.33", 1, 0, false}, {"cameraAngularSpeed", "180.0", 1, 0, false},
    {"cameraAngleA", "0", -90, 90, false},      {"cameraDistanceA", "5.55", 0, DISTANCE_MAX, true},
    {"cameraAngleB", "20", -90, 90, false},     {"cameraDistanceB", "5.55", 0, DISTANCE_MAX, true},
    {"cameraAngleC", "30", -90, 90, false},     {"cameraDistanceC", "13.88", 0, DISTANCE_MAX, true},
    {"cameraAngleD", "0", -90, 90, false},      {"cameraDistanceD", "13.88", 0, DISTANCE_MAX, true},
};

// The fallback covers a variable that is not registered. The callers' fallbacks repeat the
// defaults in s_cvars, so change both together.
float CVarFloat(const char* name, float fallback) {
  CVar* cvar = CVarLookup(name);
  return cvar ? cvar->m_floatValue : fallback;
}

int CVarInt(const char* name, int fallback) {
  CVar* cvar = CVarLookup(name);
  return cvar ? cvar->m_intValue : fallback;
}

float NearClip() { return CVarFloat("nearclip", SIMPLECAMERA_NEARCLIP); }
float FarClip()  { return CVarFloat("farclip", SIMPLECAMERA_FARCLIP); }
// Converts the console value from degrees to the radians that m_fov holds.
float Fov()      { return CVarFloat("fov", 90.0f) * DEG; }

// Returning false refuses the new value. Text that is no number reads as 0 through atof, which an
// angle accepts and a distance refuses, because its minimum lies above 0.8888889 for a positive
// near clip.
bool CheckRange(CVar*, const char*, const char* value, void* arg) {
  const CAMERACVAR* row = static_cast<const CAMERACVAR*>(arg);
  // Looked up on each change, so the lower limit follows the current nearclip: at 0.2 the smallest
  // distance is about 1.09.
  float min = row->distance ? NearClip() + 0.8888889f : row->min;
  float v   = (float)atof(value);
  if (v >= min && v <= row->max)
    return true;
  ConsolePrintf("Value out of range (%f - %f)\n", 0, (double)min, (double)row->max);
  return false;
}

// Brings an angle into one positive turn. std::fmod keeps the sign of its argument, hence the
// added turn for negatives: -1 becomes about 5.283. Infinite or NaN input yields 0.
float WrapAngle(float a) {
  if (!std::isfinite(a))
    return 0.0f;
  a = std::fmod(a, TWO_PI);
  return a < 0.0f ? a + TWO_PI : a;
}

// Gives the short way round, from -PI to PI. A facing of 0.1 against 6.2 differs by -6.1, which
// becomes about 0.183 rather than almost a full turn back.
float WrapSigned(float a) {
  a = WrapAngle(a);
  return a > PI ? a - TWO_PI : a;
}

// Cosine easing of a transition; true when it has reached its goal.
bool StepTransition(CGCamera::TRANSITION& t, float* value, uint32_t now) {
  // Finishes at once when the value is already there or the duration is zero, negative, infinite
  // or NaN, which also keeps the division below valid.
  if (std::fabs(t.goal - *value) < EPS22 || !(t.duration > 0.0f) || !std::isfinite(t.duration)) {
    *value  = t.goal;
    t.start = 0;
    return true;
  }
  // The signed difference survives the wrap of the millisecond clock and is negative while a
  // delayed transition has not begun, so the value holds still until then.
  if ((int32_t)(now - t.start) < 0)
    return false;
  // Fraction of the duration that has passed. Going from 5.55 to 13.88 in 0.5 s, 250 ms give s =
  // 0.5, the cosine term gives one half, and the value is 9.715.
  float s = (float)(now - t.start) * 0.001f / t.duration;
  if (s >= 1.0f) {
    *value  = t.goal;
    t.start = 0;
    return true;
  }
  *value = t.from + (t.goal - t.from) * (1.0f - std::cos(PI * s)) * 0.5f;
  return false;
}

CGWorldFrame* WorldFrame() {
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  YASSERT(frame && "worldFrame");
  return frame;
}

// Returns null when there is no world frame, so each script function tests the result before using
// it.
CGCamera* ScriptCamera() {
  CGWorldFrame* frame = WorldFrame();
  if (!frame)
    return nullptr;
  YASSERT(frame->m_camera && "m_camera");
  return frame->m_camera;
}

// The optional first argument: an event time in ms (default now), saturated to 32 bits.
uint32_t ScriptTime(lua_State* L, int index) {
  if (!lua_isnumber(L, index))
    return OsGetAsyncTimeMs();
  double t = lua_tonumber(L, index);
  // Written as a negated comparison so that NaN enters this branch too: negative numbers give 0
  // and NaN gives the current time. Converting either straight to uint32_t would be undefined.
  if (!(t >= 0.0))
    return t < 0.0 ? 0u : OsGetAsyncTimeMs();
  return t >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)t;
}

// Scripts count views from 1 and the camera from 0, so callers subtract 1. A fraction is cut off,
// 2.7 giving 2, while 5.5, NaN and non-numbers give -1, which the callers ignore.
int ScriptViewNumber(lua_State* L, int index) {
  if (!lua_isnumber(L, index))
    return -1;
  double v = lua_tonumber(L, index);
  return v >= 1.0 && v <= 5.0 ? (int)v : -1;
}

float ScriptAmount(lua_State* L, int index) {
  if (!lua_isnumber(L, index))
    return 1.0f;
  double v = lua_tonumber(L, index);
  return std::isfinite(v) ? (float)v : 1.0f;
}

int Zoom(lua_State* L, bool in) {
  CGCamera* camera = ScriptCamera();
  if (!camera)
    return 0;
  YASSERT(CGInputControl::GetActive() && "CGInputControl::GetActive()");
  uint32_t time   = ScriptTime(L, 1);
  float    amount = ScriptAmount(L, 2);
  in ? camera->ZoomIn(amount, time) : camera->ZoomOut(amount, time);
  return 0;
}

int Motion(lua_State* L, uint32_t motion, bool start) {
  CGCamera* camera = ScriptCamera();
  if (!camera)
    return 0;
  YASSERT(CGInputControl::GetActive() && "CGInputControl::GetActive()");
  uint32_t time = ScriptTime(L, 1);
  // Duration 0 means the motion has no end of its own and runs until the matching stop function is
  // called.
  start ? camera->StartMotion(motion, time, 0) : camera->StopMotion(motion, time);
  return 0;
}

int Script_CameraZoomIn(lua_State* L)        { return Zoom(L, true); }
int Script_CameraZoomOut(lua_State* L)       { return Zoom(L, false); }
int Script_MoveViewInStart(lua_State* L)     { return Motion(L, CAMERA_MOTION_IN, true); }
int Script_MoveViewInStop(lua_State* L)      { return Motion(L, CAMERA_MOTION_IN, false); }
int Script_MoveViewOutStart(lua_State* L)    { return Motion(L, CAMERA_MOTION_OUT, true); }
int Script_MoveViewOutStop(lua_State* L)     { return Motion(L, CAMERA_MOTION_OUT, false); }
int Script_MoveViewLeftStart(lua_State* L)   { return Motion(L, CAMERA_MOTION_LEFT, true); }
int Script_MoveViewLeftStop(lua_State* L)    { return Motion(L, CAMERA_MOTION_LEFT, false); }
int Script_MoveViewRightStart(lua_State* L)  { return Motion(L, CAMERA_MOTION_RIGHT, true); }
int Script_MoveViewRightStop(lua_State* L)   { return Motion(L, CAMERA_MOTION_RIGHT, false); }
int Script_MoveViewUpStart(lua_State* L)     { return Motion(L, CAMERA_MOTION_UP, true); }
int Script_MoveViewUpStop(lua_State* L)      { return Motion(L, CAMERA_MOTION_UP, false); }
int Script_MoveViewDownStart(lua_State* L)   { return Motion(L, CAMERA_MOTION_DOWN, true); }
int Script_MoveViewDownStop(lua_State* L)    { return Motion(L, CAMERA_MOTION_DOWN, false); }

int Script_ToggleMouseMove(lua_State*) {
  if (CGCamera* camera = ScriptCamera())
    camera->ToggleFreeLook();
  return 0;
}

int Script_SetView(lua_State* L) {
  CGCamera* camera = ScriptCamera();
  int       view   = ScriptViewNumber(L, 1);
  if (camera && view > 0)
    camera->SetView((uint32_t)view - 1);
  return 0;
}

int Script_SaveView(lua_State* L) {
  CGCamera* camera = ScriptCamera();
  int       view   = ScriptViewNumber(L, 1);
  // The lower bound is 2, not 1, because view 0 has fixed values and CGCamera::SaveView refuses
  // it.
  if (camera && view > 1)
    camera->SaveView((uint32_t)view - 1);
  return 0;
}

int Script_ResetView(lua_State* L) {
  CGCamera* camera = ScriptCamera();
  int       view   = ScriptViewNumber(L, 1);
  if (camera && view > 0)
    camera->ResetView(view - 1);
  return 0;
}

int Script_NextView(lua_State*) {
  if (CGCamera* camera = ScriptCamera())
    camera->NextView();
  return 0;
}

int Script_PrevView(lua_State*) {
  if (CGCamera* camera = ScriptCamera())
    camera->PrevView();
  return 0;
}

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};

const SCRIPTFUNCTION s_scriptFunctions[] = {
    {"CameraZoomIn", Script_CameraZoomIn},           {"CameraZoomOut", Script_CameraZoomOut},
    {"MoveViewInStart", Script_MoveViewInStart},     {"MoveViewInStop", Script_MoveViewInStop},
    {"MoveViewOutStart", Script_MoveViewOutStart},   {"MoveViewOutStop", Script_MoveViewOutStop},
    {"MoveViewLeftStart", Script_MoveViewLeftStart}, {"MoveViewLeftStop", Script_MoveViewLeftStop},
    {"MoveViewRightStart", Script_MoveViewRightStart}, {"MoveViewRightStop", Script_MoveViewRightStop},
    {"MoveViewUpStart", Script_MoveViewUpStart},     {"MoveViewUpStop", Script_MoveViewUpStop},
    {"MoveViewDownStart", Script_MoveViewDownStart}, {"MoveViewDownStop", Script_MoveViewDownStop},
    {"ToggleMouseMove", Script_ToggleMouseMove},     {"SetView", Script_SetView},
    {"SaveView", Script_SaveView},                   {"ResetView", Script_ResetView},
    {"NextView", Script_NextView},                   {"PrevView", Script_PrevView},
};
// Catches a row lost or added by accident; a deliberate change to the table must change the 20 as
// well.
static_assert(sizeof(s_scriptFunctions) / sizeof(s_scriptFunctions[0]) == 20);

int CameraClipCommand(const char*, const char* arguments) {
  // With an argument the switch takes that number, and text that is no number counts as 0, which
  // turns clipping off. Without one it flips between 0 and 1.
  if (arguments && *arguments)
    CGCamera::s_cameraClip = atoi(arguments);
  else
    CGCamera::s_cameraClip = !CGCamera::s_cameraClip;
  return 1;
}

float Dot(const C3Vector& a, const C3Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---- the wall slice --------------------------------------------------------------------------------
struct SLICE {
  C3Vector origin;     // centre of the near plane
  C3Vector right, up, forward;
  float    halfWidth, halfHeight, depth;

  // Maps the box to the unit cube, so that clipping needs only comparisons with 0 and 1. The
  // origin becomes (0.5, 0.5, 0), a point halfWidth to the right gets x = 1, and z grows from the
  // camera side (0) to the target (1). All three extents must be nonzero.
  C3Vector ToCube(const C3Vector& q) const {
    C3Vector v = q - origin;
    return C3Vector((Dot(v, right) / halfWidth + 1.0f) * 0.5f, (Dot(v, up) / halfHeight + 1.0f) * 0.5f,
                    Dot(v, forward) / depth);
  }
};

// Sutherland-Hodgman against one face of the unit cube: axis value >= 0 (low) or <= 1.
uint32_t ClipPolygon(const C3Vector* in, uint32_t n, C3Vector* out, int axis, bool low) {
  auto value  = [axis](const C3Vector& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  auto inside = [&](const C3Vector& v) { return low ? value(v) >= 0.0f : value(v) <= 1.0f; };
  uint32_t count = 0;
  for (uint32_t i = 0; i < n && count < MAX_POLYGON; ++i) {
    const C3Vector& a = in[i];
    const C3Vector& b = in[(i + 1) % n];
    bool ia = inside(a), ib = inside(b);
    if (ia)
      out[count++] = a;
    if (ia != ib && count < MAX_POLYGON) {
      float edge = low ? 0.0f : 1.0f;
      // The ends lie on different sides of the face, so the divisor cannot be zero. For the low
      // face, values -0.5 and 1.5 give t = 0.25.
      float t    = (edge - value(a)) / (value(b) - value(a));
      out[count++] = a + (b - a) * t;
    }
  }
  return count;
}

// The parts of the slice's depth, from 0 to 1, that no facet covers. The intervals stay disjoint
// and in ascending order, which ClipToViewVolume relies on when it takes the first one that is
// long enough.
struct RANGES {
  float    lo[MAX_RANGES], hi[MAX_RANGES];
  uint32_t count = 1;
  bool     changed = false;

  RANGES() { lo[0] = 0.0f, hi[0] = 1.0f; }
  // Cuts a to b out of each interval it overlaps, by dropping, trimming or splitting it. A facet
  // parallel to the near plane has a == b and still splits: 0.4 to 0.4 turns 0..1 into 0..0.4 and
  // 0.4..1.
  void Remove(float a, float b) {
    for (uint32_t i = 0; i < count; ++i) {
      if (b <= lo[i] || a >= hi[i])
        continue;
      changed = true;
      if (a <= lo[i] && b >= hi[i]) {
        for (uint32_t j = i + 1; j < count; ++j)
          lo[j - 1] = lo[j], hi[j - 1] = hi[j];
        // The next interval has moved into slot i, so the index steps back to visit it. At i = 0
        // the unsigned index wraps and the loop's increment brings it back to 0.
        --count, --i;
      } else if (a <= lo[i]) {
        lo[i] = b;
      } else if (b >= hi[i]) {
        hi[i] = a;
      } else if (count < MAX_RANGES) {
        for (uint32_t j = count; j > i + 1; --j)
          lo[j] = lo[j - 1], hi[j] = hi[j - 1];
        // hi[i] must be copied to the new upper interval before it is overwritten with a. The
        // extra increment of i then skips that interval, which starts at b and cannot overlap the
        // cut.
        lo[i + 1] = b, hi[i + 1] = hi[i], hi[i] = a;
        ++count, ++i;
      } else {
        hi[i] = a;   // full: the upper part is lost
      }
    }
  }
};

}  // namespace

// ---- construction ------------------------------------------------------------------------------------
CGCamera::CGCamera()
    : CSimpleCamera(NearClip(), FarClip(), Fov()), m_target(0), m_eyeHeight(0.0f), m_flags(CAMERA_FLAG_PITCHDONE | 1),
      m_transport(0), m_views{}, m_distance(CVarFloat("cameraDistanceA", 5.55f)), m_yaw(0.0f), m_pitch(0.0f),
      m_roll(0.0f), m_yawOffset(0.0f), m_freeLookYaw(0.0f), m_motionBits(0), m_motionStart{}, m_motionStop{},
      m_motionEnd{}, m_lastTargetPos(0.0f), m_followedFacing(0.0f), m_zoom{}, m_pitchTransition{}, m_yawTransition{},
      m_soundEnvironment(0), m_shakes(nullptr), m_cinematicModel(nullptr), m_cinematicCamera(nullptr) {
  // Has to come before ResetView. View 1 is already current through the 1 in m_flags, so ResetView
  // starts its transitions, and StartZoomTo does nothing only when its goal already matches.
  m_zoom.goal = m_distance;
  ResetView(-1);
  ConsoleCommandRegister("cameraClip", CameraClipCommand, CATEGORY_DEFAULT, nullptr);
}

CGCamera::~CGCamera() {
  // A null target also frees the list of shakes, and the next call closes the model and camera
  // handles, so the destructor needs no other cleanup.
  SetTarget(nullptr);
  ClearCinematicModel();
  ConsoleCommandUnregister("cameraClip");
}

void CGCamera::RegisterCVars() {
  // Rows whose min exceeds their max get no callback and so take whatever value they are given.
  for (const CAMERACVAR& row : s_cvars)
    CVarRegister(row.name, nullptr, 0, row.value, row.min <= row.max ? CheckRange : nullptr, CATEGORY_DEFAULT, false,
                 const_cast<CAMERACVAR*>(&row));
}

void CGCamera::RegisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void CGCamera::UnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_UnregisterFunction(f.name);
}

// ---- rows ---------------------------------------------------------------------------------------------
C3Vector CGCamera::Relative(const C3Vector& row) const {
  CGObject_C* transport = m_transport ? ClntObjMgrGetObjectPtr(m_transport) : nullptr;
  if (!transport)
    return row;
  float f = transport->GetFacing(), c = std::cos(f), s = std::sin(f);
  return C3Vector(row.x * c - row.y * s, row.x * s + row.y * c, row.z);
}

// These three hide the base class versions. SetupProjection uses them for the final view, while
// the follow and wall code name CSimpleCamera explicitly to get the unturned rows.
C3Vector CGCamera::GetForward() const { return Relative(CSimpleCamera::GetForward()); }
C3Vector CGCamera::GetLeft() const    { return Relative(CSimpleCamera::GetLeft()); }
C3Vector CGCamera::GetUp() const      { return Relative(CSimpleCamera::GetUp()); }

// ---- target -------------------------------------------------------------------------------------------
void CGCamera::FreeShakes() {
  while (CameraShake* s = m_shakes) {
    m_shakes = s->next;
    delete s;
  }
}

// Units are read from their movement data and other objects through GetFacing. Everything that
// compares or follows facings should go through here, so that both sides come from the same
// source.
float CGCamera::TargetFacing(CGObject_C* target) {
  if (target->IsA(TYPE_UNIT))
    return static_cast<CGUnit_C*>(target)->GetMovement()->m_facing;
  return target->GetFacing();
}

void CGCamera::SetTarget(CGObject_C* object) {
  if (!object) {
    m_target = 0;
    FreeShakes();
    return;
  }
  m_target         = object->GetGUID();
  // Starting from the new target's own facing keeps SmoothFacing from swinging round from the
  // previous target's.
  m_followedFacing = TargetFacing(object);
  // The old eye height belongs to another model. If the new model is not ready yet, the flag stays
  // clear and the follow methods try again each frame.
  m_flags &= ~CAMERA_FLAG_EYEHEIGHT;
  if (ComputeEyeHeight(object))
    Update();
}

// Sets m_eyeHeight, the height of the eye above the target's position, and the flag that says it
// is valid. Returns false and changes nothing while the model is not ready.
bool CGCamera::ComputeEyeHeight(CGObject_C* target) {
  if (!target->IsModelReady() || !target->m_model)
    return false;
  m_flags |= CAMERA_FLAG_EYEHEIGHT;
  if (target->IsA(TYPE_UNIT)) {
    // Tall models (a raised weapon, wings) put the eye at the head point when that is lower.
    m_eyeHeight = 0.99f * target->m_modelHeight;
    C3Vector head;
    if (ModelGetLinkPointPosition(target->m_model, HEAD_LINK, &head) && head.z + EYE_OVER_HEAD < m_eyeHeight)
      m_eyeHeight = head.z + EYE_OVER_HEAD;
    return true;
  }
  NQuillan::CAaBox box;
  ModelGetBoundingBox(target->m_model, &box);
  float height = box.max.z - box.min.z;
  // Both conditions must hold for the box to be used: a height of 2.5 gives 2.475. An object of
  // another type, or a box almost without height, gets the fixed 2.0.
  m_eyeHeight  = target->IsA(0x40) && height > 0.01f ? 0.99f * height : 2.0f;
  return true;
}

// ---- per frame ------------------------------------------------------------------------------------------
void CGCamera::Update() {
  uint32_t now = OsGetAsyncTimeMs();
  m_fov        = Fov();
  m_nearClip   = NearClip();
  m_farClip    = FarClip();
  if (m_cinematicModel) {
    UpdateCinematic();
    UpdateSoundEnvironment();
    return;
  }
  CGObject_C* target = m_target ? ClntObjMgrGetObjectPtr(m_target) : nullptr;
  if (!target)
    return;
  if (GetView() != 0 || m_distance > CAMERA_FIRSTPERSON) {
    UpdateThirdPerson(target, now);
    // Choosing view 0 from a distance keeps the third-person path running while the zoom closes
    // in. On the frame it arrives, the player is hidden and first person takes over, so no frame
    // is drawn from inside the model.
    if (GetView() == 0 && m_distance <= CAMERA_FIRSTPERSON) {
      CGWorldFrame::SetPlayerCameraAlpha(0);
      m_distance = 0.0f;
      UpdateFirstPerson(target);
    }
  } else {
    UpdateFirstPerson(target);
  }
  // Has to follow the placement above, which sets m_position; the shake is only an offset added to
  // it.
  ApplyShakes(now);
  UpdateSoundEnvironment();
}

void CGCamera::UpdateSoundEnvironment() {
  int32_t liquid = (int32_t)CWorld::GetCameraLiquid();
  // The sound call is made only when the liquid changes. The flag is needed for the first pass,
  // when m_soundEnvironment still holds its initial 0 and could match by chance.
  if ((m_flags & CAMERA_FLAG_SOUNDENV) && liquid == m_soundEnvironment)
    return;
  SoundInterfaceSetEnvironmentMode(liquid != (int32_t)WORLD_LIQUID_NONE);
  m_flags |= CAMERA_FLAG_SOUNDENV;
  m_soundEnvironment = liquid;
}

// Works in a fixed order: follow the facing, apply held motions, advance transitions, orient the
// camera, then shorten the distance along the new direction. The wall test reads the forward
// vector, so SetFacing has to come before it.
void CGCamera::UpdateThirdPerson(CGObject_C* target, uint32_t now) {
  if (!(m_flags & CAMERA_FLAG_EYEHEIGHT) && !ComputeEyeHeight(target))
    return;
  C3Vector p;
  target->GetPosition(&p);
  bool moved = !(p == m_lastTargetPos);
  // Stored before the eye height is added, so that the next frame compares plain positions with
  // plain positions.
  m_lastTargetPos = p;
  p.z += m_eyeHeight;
  float facing = TargetFacing(target);
  if (target->IsA(TYPE_UNIT) && CGInputControl::IsControllable(static_cast<CGUnit_C*>(target), false))
    facing = SmoothFacing(facing, moved);
  if (m_motionBits)
    ApplyMotions(now);
  if (m_zoom.start || std::fabs(m_zoom.goal - m_distance) < EPS22)
    StepTransition(m_zoom, &m_distance, now);
  // During free look the mouse owns yaw and pitch, so neither transitions nor the target's facing
  // may write them. Zoom carries on.
  if (!IsFreeLook()) {
    if (m_pitchTransition.start && StepTransition(m_pitchTransition, &m_pitch, now))
      m_flags |= CAMERA_FLAG_PITCHDONE;
    if (m_yawTransition.start)
      StepTransition(m_yawTransition, &m_yawOffset, now);
    m_yaw = facing + m_yawOffset;
  }
  NormalizeAngles();
  SetFacing(m_yaw, m_pitch, m_roll);
  float d = ClipDistance(p);
  YASSERT(d >= 0.0f && "cameraDist >= 0.0f");
  C3Vector forward = CSimpleCamera::GetForward();
  m_position       = p - forward * d;
  // Something blocks the view: the distance drops at once to just beyond the clipped one, while
  // the goal stays. Once the way is clear, the zoom transition eases back out over 2 s. Being
  // blocked further restarts it from the new spot.
  if (m_distance - d > CAMERA_WALL_GAP) {
    float from     = d + CAMERA_WALL_GAP + EPS20;
    m_zoom.start    = now ? now : 1;
    m_zoom.duration = 2.0f;
    m_zoom.from     = from;
    m_distance      = from;
  }
  float fade = CVarFloat("cameraDistanceA", 5.55f) * 0.33f;
  // Below about -68 degrees the fade range grows with the inverse square of g, which falls as the
  // pitch nears its limit. At g = 0.5 the range is four times as long. At g = 0 it is left alone
  // to avoid dividing by zero.
  if (m_pitch < -1.1868238f) {
    float g = (m_pitch + CAMERA_PITCH_LIMIT) / 0.3665192f;
    fade    = g > 0.0f ? fade / (g * g) : fade;
  }
  // Space between the near plane and the target point. The player's alpha rises over it along a
  // cosine from 0 to 255: half of the fade range gives 127.
  float w = d - m_nearClip;
  int alpha;
  if (w >= fade) {
    alpha = 255;
  } else if (w > 0.0027777778f) {
    alpha = (int)(255.0f * (1.0f - std::cos(PI * w / fade)) * 0.5f);
  } else {
    alpha     = 0;
    // With the player invisible the heading is taken from yaw alone, while z keeps its value. The
    // position was computed above from the old forward, so only the direction changes.
    forward.x = std::cos(m_yaw);
    forward.y = std::sin(m_yaw);
  }
  CGWorldFrame::SetPlayerCameraAlpha(alpha);
  SetDirection(forward);
}

// Puts the eye at the target itself and takes its yaw, unless free look is steering. Pitch is left
// as it is, and running transitions are dropped so that they cannot move the camera later.
void CGCamera::UpdateFirstPerson(CGObject_C* target) {
  if (!(m_flags & CAMERA_FLAG_EYEHEIGHT) && !ComputeEyeHeight(target))
    return;
  C3Vector p;
  target->GetPosition(&p);
  p.z += m_eyeHeight;
  m_position = p;
  if (!IsFreeLook()) {
    m_yaw  = TargetFacing(target);
    m_roll = 0.0f;
  }
  SetFacing(m_yaw, m_pitch, m_roll);
  CancelTransitions();
}

float CGCamera::SmoothFacing(float facing, bool moved) {
  if (!CVarInt("camerasmooth", 1) || !moved) {
    m_followedFacing = facing;
    return facing;
  }
  float diff = WrapSigned(facing - m_followedFacing);
  if (std::fabs(diff) > SMOOTH_STEP) {
    if (std::fabs(diff) > SMOOTH_LAG)
      m_followedFacing = facing - (diff > 0.0f ? SMOOTH_LAG : -SMOOTH_LAG);
    else
      m_followedFacing += diff > 0.0f ? SMOOTH_STEP : -SMOOTH_STEP;
  } else {
    m_followedFacing = facing;
  }
  m_followedFacing = WrapAngle(m_followedFacing);
  return m_followedFacing;
}

void CGCamera::NormalizeAngles() {
  if (!std::isfinite(m_pitch))
    m_pitch = 0.0f;
  // Clamped, not wrapped: pitch stops at the limit in both directions, while yaw may go round.
  m_pitch = m_pitch > CAMERA_PITCH_LIMIT ? CAMERA_PITCH_LIMIT : m_pitch < -CAMERA_PITCH_LIMIT ? -CAMERA_PITCH_LIMIT : m_pitch;
  m_yaw   = WrapAngle(m_yaw);
}

// ---- walls --------------------------------------------------------------------------------------------
float CGCamera::ClipDistance(const C3Vector& p) {
  float d = m_distance > m_zoom.goal ? m_distance : m_zoom.goal;
  if (!s_cameraClip)
    return d;
  float unclipped = d;
  C3Vector forward = CSimpleCamera::GetForward();
  if (d - m_nearClip > EPS20) {
    C3Vector hit;
    float    fraction = 1.0f;
    // The ray runs from the target outwards, so fraction is the share of the distance that is
    // free: a hit at 0.25 of 8 leaves 2.
    if (CWorld::Intersect(p, p - forward * d, &hit, &fraction, CLIP_FLAGS) && fraction >= 0.0f && fraction <= 1.0f)
      d *= fraction;
  }
  if (d > EPS20) {
    // Either clip keeps the camera its gap in front of what it met.
    d = ClipToViewVolume(d, p);
    if (std::fabs(d - unclipped) >= EPS22)
      d = d - CAMERA_WALL_GAP > 0.0f ? d - CAMERA_WALL_GAP : 0.0f;
  }
  return d < m_distance ? d : m_distance;
}

// Searches the box between the near plane and the target for world facets and returns a distance
// with room for the camera. Called after the ray test, with d already shortened.
float CGCamera::ClipToViewVolume(float d, const C3Vector& p) {
  float depth = d - m_nearClip;
  // The slice maps depth to 1 by division, so a distance at or inside the near clip is returned
  // unchanged.
  if (depth <= EPS20)
    return d;
  SLICE slice;
  slice.forward    = CSimpleCamera::GetForward();
  slice.up         = CSimpleCamera::GetUp();
  slice.right      = CSimpleCamera::GetLeft() * -1.0f;
  C3Vector eye     = p - slice.forward * d;
  slice.origin     = eye + slice.forward * m_nearClip;
  // m_fov is the vertical angle here. The width uses m_aspect, which SetupProjection stores, so
  // the box matches the last rectangle that was set up.
  slice.halfHeight = m_nearClip * std::tan(m_fov * 0.5f);
  slice.halfWidth  = slice.halfHeight * m_aspect;
  slice.depth      = depth;
  C3Vector corners[8];
  const float sx[4] = {-1, -1, 1, 1}, sy[4] = {-1, 1, 1, -1};
  for (int i = 0; i < 4; ++i) {
    // The first four corners are the camera side, going round from lower left, and the last four
    // are the same points moved along forward to the target.
    corners[i]     = slice.origin + slice.right * (sx[i] * slice.halfWidth) + slice.up * (sy[i] * slice.halfHeight);
    corners[i + 4] = corners[i] + slice.forward * depth;
  }
  CWFrustum frustum;
  frustum.FromCorners(corners);
  CWorldFacetList facets;
  CWorld::GetFacetsInFrustum(frustum, &facets, FACET_FLAGS);
  RANGES free;
  for (uint32_t i = 0; i < facets.facets.Count(); ++i) {
    C3Vector a[MAX_POLYGON], b[MAX_POLYGON];
    uint32_t n = 3;
    for (uint32_t k = 0; k < 3; ++k)
      a[k] = slice.ToCube(facets.facets[i].vertex[k]);
    // Each axis clips from a into b and back, so the result is always in a. Six planes add at most
    // six vertices to a triangle, well under MAX_POLYGON.
    for (int axis = 0; axis < 3 && n; ++axis) {
      n = ClipPolygon(a, n, b, axis, true);
      n = ClipPolygon(b, n, a, axis, false);
    }
    if (!n)
      continue;
    // The z extent is taken after clipping. The raw triangle may reach far outside the box and
    // would block depth that is really free.
    float lo = a[0].z, hi = a[0].z;
    for (uint32_t k = 1; k < n; ++k)
      lo = a[k].z < lo ? a[k].z : lo, hi = a[k].z > hi ? a[k].z : hi;
    free.Remove(lo, hi);
  }
  if (!free.changed)
    return d;
  // The gap as a fraction of depth. With t left at 1, when no interval is long enough, the return
  // value below becomes d - depth, which is the near clip distance.
  float step = CAMERA_WALL_GAP / depth, t = 1.0f;
  for (uint32_t i = 0; i < free.count; ++i)
    if (free.hi[i] - free.lo[i] > step) {
      // The first interval is the one farthest from the target, so the camera keeps as much
      // distance as it can. With depth 5 and an interval starting at 0.4, d shrinks by 2 plus the
      // wall gap.
      t = free.lo[i] + step;
      break;
    }
  t = t > 1.0f ? 1.0f : t;
  return d - depth * t;
}

// ---- motions ------------------------------------------------------------------------------------------
void CGCamera::StartMotion(uint32_t motion, uint32_t time, uint32_t duration) {
  YASSERT(motion < NUM_CAMERA_MOTIONS && "move < NUM_CAMERA_MOTIONS");
  if (motion >= NUM_CAMERA_MOTIONS || GetView() == 0)
    return;
  m_motionBits |= 1u << (2 * motion);
  m_motionBits &= ~(1u << (2 * motion + 1));
  m_motionStart[motion] = time;
  m_motionEnd[motion]   = duration ? time + duration : 0;
}

// Only records the time. ApplyMotions still has to apply the stretch up to it and clears both bits
// afterwards. A motion that is not running is ignored.
void CGCamera::StopMotion(uint32_t motion, uint32_t time) {
  if (motion >= NUM_CAMERA_MOTIONS || !(m_motionBits & (1u << (2 * motion))))
    return;
  m_motionStop[motion] = time;
  m_motionBits |= 1u << (2 * motion + 1);
}

void CGCamera::ZoomIn(float amount, uint32_t time) {
  // Time needed to cover the amount at the linear speed: 1 at 8.33 units per second gives 120 ms.
  uint32_t duration = (uint32_t)(amount / CVarFloat("cameraLinearSpeed", 8.33f) * 1000.0f);
  StopMotion(CAMERA_MOTION_OUT, time);
  // A timed zoom still under way is prolonged, so quick repeats add up instead of restarting. The
  // literals 1 and 2 are the run and stop bits of motion 0, so the test depends on
  // CAMERA_MOTION_IN being 0.
  if ((m_motionBits & 1u) && !(m_motionBits & 2u) && m_motionEnd[CAMERA_MOTION_IN])
    m_motionEnd[CAMERA_MOTION_IN] += duration;
  else
    StartMotion(CAMERA_MOTION_IN, time, duration);
}

void CGCamera::ZoomOut(float amount, uint32_t time) {
  uint32_t duration = (uint32_t)(amount / CVarFloat("cameraLinearSpeed", 8.33f) * 1000.0f);
  StopMotion(CAMERA_MOTION_IN, time);
  // 4 and 8 are the run and stop bits of motion 1 and have to match CAMERA_MOTION_OUT.
  if ((m_motionBits & 4u) && !(m_motionBits & 8u) && m_motionEnd[CAMERA_MOTION_OUT])
    m_motionEnd[CAMERA_MOTION_OUT] += duration;
  else
    StartMotion(CAMERA_MOTION_OUT, time, duration);
}

// Converts the time each motion has run since the last frame into movement. Values and goals are
// set together, so no easing follows. While a transition is running on the same quantity, the
// motion's time is used up without effect.
void CGCamera::ApplyMotions(uint32_t now) {
  float linear = CVarFloat("cameraLinearSpeed", 8.33f), angular = CVarFloat("cameraAngularSpeed", 180.0f);
  for (uint32_t m = 0; m < NUM_CAMERA_MOTIONS; ++m) {
    uint32_t run = 1u << (2 * m), stop = run << 1;
    if (!(m_motionBits & run))
      continue;
    // Stops the motion at its planned end, not at the current time, so that a slow frame does not
    // overshoot.
    if (m_motionEnd[m] && (int32_t)(now - m_motionEnd[m]) >= 0)
      StopMotion(m, m_motionEnd[m]);
    float e;
    if (m_motionBits & stop) {
      // Last stretch, up to the event's own time. A motion last applied at 1016 and stopped at
      // 1020 adds 4 ms, even if this frame comes at 1032.
      int32_t span = (int32_t)(m_motionStop[m] - m_motionStart[m]);
      e = span > 0 ? (float)span : 0.0f;
      m_motionBits &= ~(run | stop);
    } else {
      int32_t span = (int32_t)(now - m_motionStart[m]);
      // The start time came from an event and may lie after this frame's time; the motion then
      // waits for a later frame.
      if (span < 0)
        continue;
      e = (float)span;
      m_motionStart[m] = now;
    }
    float lin = e * linear * 0.001f, ang = e * angular * 0.001f * DEG;
    switch (m) {
      case CAMERA_MOTION_IN:
        if (m_zoom.start)
          break;
        m_zoom.goal = m_zoom.goal - lin < m_nearClip ? m_nearClip : m_zoom.goal - lin;
        m_distance  = m_zoom.goal;
        break;
      case CAMERA_MOTION_OUT:
        if (m_zoom.start)
          break;
        m_zoom.goal = m_zoom.goal + lin > CAMERA_MAX_ZOOM ? CAMERA_MAX_ZOOM : m_zoom.goal + lin;
        m_distance  = m_zoom.goal;
        break;
      case CAMERA_MOTION_RIGHT:
      case CAMERA_MOTION_LEFT:
        if (m_yawTransition.start)
          break;
        m_yawTransition.goal = WrapAngle(m_yawTransition.goal + (m == CAMERA_MOTION_RIGHT ? ang : -ang));
        m_yawOffset          = m_yawTransition.goal;
        break;
      default: {
        if (m_pitchTransition.start)
          break;
        // Pitch moves at a quarter of the yaw speed: 180 degrees per second become 45.
        float step = e * angular * 0.00025f * DEG;
        // Outside view 0, held motions cannot take the pitch below -20 degrees, although the mouse
        // can reach the full limit.
        float low  = GetView() == 0 ? -CAMERA_PITCH_LIMIT : -0.34906584f;
        float goal = m_pitchTransition.goal + (m == CAMERA_MOTION_UP ? step : -step);
        m_pitchTransition.goal = goal > CAMERA_PITCH_LIMIT ? CAMERA_PITCH_LIMIT : goal < low ? low : goal;
        m_pitch                = m_pitchTransition.goal;
        break;
      }
    }
  }
}

// ---- views --------------------------------------------------------------------------------------------
void CGCamera::CancelTransitions() {
  m_zoom.start = m_yawTransition.start = 0;
  if (!(m_flags & CAMERA_FLAG_PITCHDONE))
    m_pitchTransition.start = 0;
  m_flags |= CAMERA_FLAG_PITCHDONE;
}

void CGCamera::SetView(uint32_t view) {
  YASSERT(view < MAX_CAMERA_VIEWS && "newView < MAX_CAMERA_VIEWS");
  if (view >= MAX_CAMERA_VIEWS)
    return;
  // Choosing the current view again only stops what is easing; it does not go back to the view's
  // stored values. ResetView does that.
  if (view == GetView()) {
    m_zoom.start = m_yawTransition.start = 0;
    if (!(m_flags & CAMERA_FLAG_PITCHDONE))
      m_pitchTransition.start = 0;
    return;
  }
  SysMessagePrintf(SYSMSG_INFO, SYSMSG_UI, "Camera view %s", s_viewNames[view]);
  m_flags = (m_flags & ~CAMERA_FLAG_VIEWMASK) | view;
  uint32_t now = OsGetAsyncTimeMs();
  StartZoomTo(m_views[view].distance, now);
  StartPitchTo(m_views[view].pitch, 0.0f, now);
  StartYawTo(m_views[view].yawOffset, 0.0f, now);
}

void CGCamera::StartZoomTo(float goal, uint32_t now) {
  if (std::fabs(goal - m_zoom.goal) < EPS22)
    return;
  // Scales the time by the share of the way still to go. From rest the share is 1. Turning back
  // halfway from 5.55 to 13.88 gives 4.165 / 8.33 = 0.5, so with a rate of 0.5 the return takes
  // 0.25 s. The early return above keeps the divisor from being zero.
  m_zoom.duration = std::fabs((goal - m_distance) / (goal - m_zoom.goal)) * CVarFloat("cameraSmoothingRate", 0.5f);
  // A clock reading of 0 is replaced with 1, because 0 in start means that no transition is
  // running.
  m_zoom.start    = now ? now : 1;
  m_zoom.from     = m_distance;
  m_zoom.goal     = goal;
}

void CGCamera::StartPitchTo(float goal, float delay, uint32_t now) {
  if (std::fabs(goal - m_pitchTransition.goal) < EPS22)
    return;
  // Marks the pitch as on its way; the flag returns when StepTransition reaches the goal or
  // CancelTransitions ends it.
  m_flags &= ~CAMERA_FLAG_PITCHDONE;
  m_pitchTransition.duration =
      std::fabs((goal - m_pitch) / (goal - m_pitchTransition.goal)) * CVarFloat("cameraSmoothingRate", 0.5f);
  // The delay is in seconds, the clock in milliseconds. StepTransition leaves the value alone
  // until this time comes.
  uint32_t start            = now + (uint32_t)(delay * 1000.0f);
  m_pitchTransition.start = start ? start : 1;
  m_pitchTransition.from  = m_pitch;
  m_pitchTransition.goal  = goal;
}

void CGCamera::StartYawTo(float goal, float delay, uint32_t now) {
  if (std::fabs(goal - m_yawOffset) > PI)
    goal = TWO_PI - goal;
  if (std::fabs(goal - m_yawTransition.goal) < EPS22)
    return;
  m_yawTransition.duration =
      std::fabs((goal - m_yawOffset) / (goal - m_yawTransition.goal)) * CVarFloat("cameraSmoothingRate", 0.5f);
  uint32_t start          = now + (uint32_t)(delay * 1000.0f);
  m_yawTransition.start = start ? start : 1;
  m_yawTransition.from  = m_yawOffset;
  m_yawTransition.goal  = goal;
}

void CGCamera::NextView() {
  if (GetView() < MAX_CAMERA_VIEWS - 1)
    SetView(GetView() + 1);
}

void CGCamera::PrevView() {
  if (GetView() > 0)
    SetView(GetView() - 1);
}

// Reloads a view from the console variables, discarding what SaveView stored. A negative number
// resets all views; one that is too large is ignored.
void CGCamera::ResetView(int32_t view) {
  if (view < 0) {
    for (uint32_t v = 0; v < MAX_CAMERA_VIEWS; ++v)
      ResetView((int32_t)v);
    return;
  }
  if ((uint32_t)view >= MAX_CAMERA_VIEWS)
    return;
  static const char* const distances[4] = {"cameraDistanceA", "cameraDistanceB", "cameraDistanceC", "cameraDistanceD"};
  static const char* const angles[4]    = {"cameraAngleA", "cameraAngleB", "cameraAngleC", "cameraAngleD"};
  // Distance and angle in degrees for views 1 to 4, used when a variable is not registered. They
  // repeat the defaults in s_cvars.
  static const float       defaults[4][2] = {{5.55f, 0}, {5.55f, 20}, {13.88f, 30}, {13.88f, 0}};
  VIEW& v = m_views[view];
  if (view == 0) {
    v.distance = 0.0f;
    v.pitch    = 0.0f;
  } else {
    v.distance = CVarFloat(distances[view - 1], defaults[view - 1][0]);
    v.pitch    = CVarFloat(angles[view - 1], defaults[view - 1][1]) * DEG;
  }
  v.yawOffset = 0.0f;
  if ((uint32_t)view == GetView()) {
    // Applied again: the transitions run from the current values to the view's.
    uint32_t now = OsGetAsyncTimeMs();
    StartZoomTo(v.distance, now);
    StartPitchTo(v.pitch, 0.0f, now);
    StartYawTo(v.yawOffset, 0.0f, now);
  }
}

void CGCamera::SaveView(uint32_t view) {
  YASSERT(view > 0 && view < MAX_CAMERA_VIEWS && "(view > 0) && (view < MAX_CAMERA_VIEWS)");
  if (view == 0 || view >= MAX_CAMERA_VIEWS)
    return;
  // Saves the goals, not the current values, so a save made during easing keeps the place the
  // camera is heading for.
  m_views[view].distance  = m_zoom.goal;
  m_views[view].pitch     = m_pitchTransition.goal;
  m_views[view].yawOffset = m_yawTransition.goal;
}

// ---- free look ----------------------------------------------------------------------------------------
void CGCamera::StartFreeLook() {
  // Entering twice would hide the cursor twice for a single ShowCursor in EndFreeLook, so the
  // state is checked first in both.
  if (IsFreeLook())
    return;
  m_flags |= CAMERA_FLAG_FREELOOK;
  CGGameUI::HideCursor();
  EventSetMouseMode(1, 0);
  CGWorldFrame::SuppressCursorObject();
  SysMessagePrintf(SYSMSG_INFO, SYSMSG_UI, "Camera FREELOOK");
  m_pitchTransition.from = m_pitch;
  if (GetView() == 0)
    if (CGObject_C* target = m_target ? ClntObjMgrGetObjectPtr(m_target) : nullptr)
      m_yaw = TargetFacing(target);
  // Reference for measuring how far the mouse has turned the camera, used when free look ends.
  m_freeLookYaw = m_yaw;
}

// With keep set, the turn made by the mouse becomes part of the yaw offset and the camera stays
// put. Otherwise the yaw eases back to the offset of the current view.
void CGCamera::EndFreeLook(bool keep) {
  if (!IsFreeLook())
    return;
  m_flags &= ~CAMERA_FLAG_FREELOOK;
  CGGameUI::ShowCursor();
  EventSetMouseMode(0, 0);
  CGWorldFrame::AllowCursorObject();
  SysMessagePrintf(SYSMSG_INFO, SYSMSG_UI, "Camera NORMAL");
  m_distance = m_zoom.goal;
  if (GetView() == 0) {
    CGWorldFrame::SetPlayerCameraAlpha(0);
    return;
  }
  m_pitchTransition.goal = m_pitch;
  if (keep) {
    // Adds only the turn made since free look began: starting at yaw 1.0 and ending at 1.5 raises
    // the offset by 0.5.
    m_yawTransition.goal = WrapAngle(m_yawTransition.goal + (m_yaw - m_freeLookYaw));
    m_yawOffset          = m_yawTransition.goal;
    return;
  }
  CGObject_C* target = m_target ? ClntObjMgrGetObjectPtr(m_target) : nullptr;
  float s = WrapAngle(m_yaw - (target ? TargetFacing(target) : 0.0f));
  float d = m_views[GetView()].yawOffset;
  if (std::fabs(d - s) > PI)
    d = TWO_PI - d;
  m_yawOffset              = s;
  m_yawTransition.from     = s;
  m_yawTransition.goal     = d;
  // The time grows with the angle, a half turn taking the full smoothing rate: at 0.5 a quarter
  // turn takes 0.25 s.
  m_yawTransition.duration = std::fabs(s - d) / PI * CVarFloat("cameraSmoothingRate", 0.5f);
  uint32_t now             = OsGetAsyncTimeMs();
  m_yawTransition.start    = now ? now : 1;
}

void CGCamera::ToggleFreeLook() {
  if (IsFreeLook())
    EndFreeLook(false);
  else
    StartFreeLook();
}

void CGCamera::OnMouseLook(float dx, float dy) {
  // A NaN would pass through the sums below and end up in the facing sent to the input control.
  if (!std::isfinite(dx) || !std::isfinite(dy))
    return;
  // Works out to about 0.00245 radians per unit, so dx = 100 turns roughly 14 degrees. The pitch
  // factor below gives a quarter of a degree per unit.
  float yawDelta   = dx * 1.25f * 0.00125f * 1.5707964f;
  float pitchDelta = dy / 0.6f * 0.0016666667f * 1.5707964f;
  m_pitch += CVarInt("mouseInvertPitch", 0) ? -pitchDelta : pitchDelta;
  if (GetView() != 0 && CVarInt("mouseInvertYaw", 0))
    yawDelta = -yawDelta;
  m_yaw -= yawDelta;
  NormalizeAngles();
  // Undoes the sum in UpdateThirdPerson, where yaw is the facing plus the offset, so the character
  // gets its own facing and not the camera's.
  float facing = m_yaw - m_yawOffset;
  facing = facing < 0.0f ? facing + TWO_PI : facing;
  CGInputControl::SetFacingFromCamera(OsGetAsyncTimeMs(), facing, m_pitch, false);
}

void CGCamera::ReleaseMouseSteer() {
  float facing = m_yaw - m_freeLookYaw;
  facing = facing < 0.0f ? facing + TWO_PI : facing;
  CGInputControl::SetFacingFromCamera(OsGetAsyncTimeMs(), facing, m_pitch, true);
}

// ---- shakes -------------------------------------------------------------------------------------------
void CGCamera::AddCameraShakeAt(uint32_t shakeId, const C3Vector& position) {
  if (g_cameraShakesDB.GetNumRecords() <= 0)
    return;
  const CameraShakesRec* row = g_cameraShakesDB.GetRecord((int32_t)shakeId);
  if (!row)
    return;
  C3Vector v  = position - m_position;
  float    d2 = Dot(v, v);
  // Beyond 80 units nothing is added. The comparison is negated so that a NaN distance is refused
  // as well.
  if (!(d2 <= 6400.0f))
    return;
  float amplitude = row->m_Amplitude * 0.027777778f;
  // Full strength up to 9 units, then a factor of 0.7 for each further 9: 0.7 at 18 and 0.49 at
  // 27.
  if (d2 > 81.0f)
    amplitude *= (float)std::pow(0.7, (std::sqrt((double)d2) - 9.0) / 9.0);
  AddShake((uint32_t)row->m_ShakeType, (uint32_t)row->m_Direction, amplitude, row->m_Frequency, row->m_Duration,
           row->m_Phase, row->m_Coefficient, OsGetAsyncTimeMs());
}

void CGCamera::AddShake(uint32_t type, uint32_t direction, float amplitude, float frequency, float endTime, float phase,
                        float decay, uint32_t start) {
  // Put at the head, so index 0 in ShakeAmplitude is the newest. The list owns the node until
  // ApplyShakes finds it expired or FreeShakes clears the list.
  CameraShake* s = new CameraShake{m_shakes, type, direction, amplitude, frequency, endTime, phase, decay, start};
  m_shakes       = s;
}

uint32_t CGCamera::ShakeCount() const {
  uint32_t n = 0;
  for (CameraShake* s = m_shakes; s; s = s->next)
    ++n;
  return n;
}

float CGCamera::ShakeAmplitude(uint32_t index) const {
  CameraShake* s = m_shakes;
  while (s && index--)
    s = s->next;
  return s ? s->amplitude : 0.0f;
}

void CGCamera::ApplyShakes(uint32_t now) {
  if (!m_shakes)
    return;
  CGObject_C* target = m_target ? ClntObjMgrGetObjectPtr(m_target) : nullptr;
  float    f = target ? TargetFacing(target) : 0.0f;
  C3Vector sum(0.0f);
  // link points at the pointer that leads to s, either the head or a previous node's next, so an
  // expired node can be unlinked without a special case for the first. It moves on only past nodes
  // that stay.
  for (CameraShake **link = &m_shakes, *s; (s = *link);) {
    float h = s->phase + (float)(now - s->start) * 0.001f;
    if (h >= s->endTime) {
      *link = s->next;
      delete s;
      continue;
    }
    float l = s->amplitude * std::sin(s->frequency * h * TWO_PI);
    // Type 1 fades exponentially with the same phase-shifted time that drives the sine, so a phase
    // also lowers its first swing.
    if (s->type == 1)
      l *= std::exp(-h * s->decay);
    if (s->direction == 0)
      sum += C3Vector(std::cos(f), std::sin(f), 0.0f) * l;
    else if (s->direction == 1)
      sum += C3Vector(std::cos(f + PI * 0.5f), std::sin(f + PI * 0.5f), 0.0f) * l;
    else
      sum.z += l;
    link = &s->next;
  }
  m_position += sum;
}

// ---- transports and orientation -------------------------------------------------------------------------
void CGCamera::SetTransport(uint64_t transportGUID) {
  if (transportGUID == m_transport)
    return;
  CGObject_C* leaving  = m_transport ? ClntObjMgrGetObjectPtr(m_transport) : nullptr;
  CGObject_C* entering = transportGUID ? ClntObjMgrGetObjectPtr(transportGUID) : nullptr;
  auto isTransport = [](CGObject_C* o) {
    return o && o->IsA(TYPE_GAMEOBJECT) && static_cast<CGGameObject_C*>(o)->IsTransport();
  };
  // The GUID comes from the server's movement record: a wrong one is not worth an assertion.
  if ((m_transport && !isTransport(leaving)) || (transportGUID && !isTransport(entering))) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "Camera transport 0x%016llx is no transport",
                     (unsigned long long)(transportGUID ? transportGUID : m_transport));
    return;
  }
  // Leaving adds the transport's facing and entering subtracts it; a direct change does both.
  // Entering one with facing 0.5 at yaw 2.0 stores 1.5, and Relative turns the rows by 0.5 again.
  if (leaving)
    m_yaw = WrapAngle(m_yaw + leaving->GetFacing());
  if (entering)
    m_yaw = WrapAngle(m_yaw - entering->GetFacing());
  m_transport = transportGUID;
  SetFacing(m_yaw, m_pitch, m_roll);
}

void CGCamera::SetOrientation(float yaw, float pitch, float roll) {
  m_yaw   = yaw;
  m_pitch = pitch;
  // NormalizeAngles deals with yaw and pitch that are not finite but does not look at roll, so
  // roll is checked here.
  m_roll  = std::isfinite(roll) ? roll : 0.0f;
  NormalizeAngles();
  SetFacing(m_yaw, m_pitch, m_roll);
}

// ---- cinematics ----------------------------------------------------------------------------------------
bool CGCamera::SetCinematicModel(const char* file, const C3Vector& position, float facing, int (*callback)(void*),
                                 void* arg) {
  ClearCinematicModel();
  if (!file || !*file)
    return false;
  CStatus status;
  HMODEL  model = ModelCreate(file, nullptr, &status);
  SysMessageAddStatus(&status, SYSMSG_MODELS);
  if (!model)
    return false;
  ModelSetAnimDoneCallback(model, callback, arg);
  m_cinematicTransform = NQuillan::C34Matrix();
  m_cinematicTransform.Translate(position);
  m_cinematicTransform.Rotate(std::isfinite(facing) ? facing : 0.0f, C3Vector(0.0f, 0.0f, 1.0f), true);
  // The model is built by the reader's poll, which also queues models waiting for buffer room:
  // wait until it is loaded or the reader has nothing left to do (the read failed).
  for (int round = 0; round < 1000 && !ModelIsLoaded(model, 0); ++round) {
    AsyncFileReadPoll(nullptr, nullptr);
    if (!AsyncFileReadIsBusy())
      break;
    AsyncFileReadWaitAll();
  }
  HCAMERA camera = ModelIsLoaded(model, 0) ? ModelGetCamera(model, 0) : nullptr;
  if (!camera) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "Cinematic model %s has no camera", file);
    // The handle is not in a member yet, so ClearCinematicModel would not release it.
    HandleClose(model);
    return false;
  }
  m_cinematicModel  = model;
  m_cinematicCamera = camera;
  ModelSetAnimation(model, 0, 8);
  return true;
}

void CGCamera::ClearCinematicModel() {
  if (m_cinematicCamera)
    HandleClose(m_cinematicCamera);
  if (m_cinematicModel)
    HandleClose(m_cinematicModel);
  m_cinematicCamera = nullptr;
  m_cinematicModel  = nullptr;
}

void CGCamera::UpdateCinematic() {
  if (!m_cinematicCamera) {
    if (!ModelIsLoaded(m_cinematicModel, 0) || !(m_cinematicCamera = ModelGetCamera(m_cinematicModel, 0)))
      return;
  }
  if (!ModelAnimate(m_cinematicModel))
    return;
  // Has to run after ModelAnimate and before the reads below, so that they return this frame's
  // camera placed by m_cinematicTransform.
  ModelUpdateCameras(m_cinematicModel, m_cinematicTransform);
  C3Vector position, target;
  DataMgrGetVector(m_cinematicCamera, CAMERA_POSITION, &position);
  DataMgrGetVector(m_cinematicCamera, CAMERA_TARGET, &target);
  SetFromPositionTarget(position, target, DataMgrGetFloat(m_cinematicCamera, CAMERA_ROLL));
}

void CGCamera::SetFromPositionTarget(const C3Vector& position, const C3Vector& target, float roll) {
  m_position       = position;
  C3Vector forward = target - position;
  float    length  = std::sqrt(Dot(forward, forward));
  // Nearly coincident points have no usable direction, and dividing by their distance would blow
  // up.
  if (length >= EPS22)
    forward = forward * (1.0f / length);
  // The up vector leans sideways by the roll in radians: 0 gives (0, 0, 1).
  SetDirectionUp(forward, C3Vector(0.0f, std::sin(roll), std::cos(roll)));
}

// ---- projection ---------------------------------------------------------------------------------------
void CGCamera::SetupProjection(const CRect& rect) {
  float height = rect.b - rect.t;
  // An empty or inverted rectangle gives 1 instead of a division by zero. The value is kept for
  // the wall test in ClipToViewVolume.
  m_aspect     = height > 0.0f ? (rect.r - rect.l) / height : 1.0f;
  C44Matrix projection, view;
  GxuXformCreateProjection(&projection, m_fov, m_aspect, m_nearClip, m_farClip);
  GxXformSetProjection(projection);
  // The eye sits at the origin, so the view matrix carries the rotation alone and m_position is
  // not part of it. For the same reason the look-at point is simply the forward vector.
  C3Vector eye(0.0f), at = GetForward(), up = GetUp();
  GxuXformCreateLookAt(&eye, &at, &up, &view);
  GxXformSetView(view);
}
