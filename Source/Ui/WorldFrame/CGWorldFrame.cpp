/*
 * Runs the frame that shows the 3D world: it picks what lies under the mouse, sets the cursor from
 * it, passes keys, buttons and clicks on to the bindings and the game UI, and keeps copies of
 * models that are fading out. OnFrameUpdate picks through HitTestPoint and stores the elapsed
 * time; RenderDrawLayer queues the paint, which reads that time, the ground cursor and the player
 * fade set here. One frame may exist at a time, held in s_currentWorldFrame, and most static
 * methods act through it.
 */
#include "Ui/CGWorldFrame.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "Frame/CSimpleTop.h"
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WorldText.h"
#include "Magic/MagicClient/SpellTargeting.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Services/Texture.h"
#include "Ui/CGCursor.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGUIBindings.h"
#include "Ui/ScreenFade.h"
#include "Ui/SmartScreenRects.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CRect;

// Written by the mouse update and read by the paint, which draws a marker for VALID and INVALID
// only. The point and radius below have a meaning just in those two states.
int32_t   CGWorldFrame::s_groundCursorState = GROUNDCURSOR_NONE;
C3Vector  CGWorldFrame::s_groundCursorPoint;
float     CGWorldFrame::s_groundCursorRadius;
// Index 0 is the texture for a valid spot and index 1 for an invalid one, the order of
// s_spellShadowFiles.
CTexture* CGWorldFrame::s_spellShadowTexture[2];

namespace {

// The mouse position is scaled by these two into interface units, so 0.5, 0.5 becomes 0.4, 0.3.
constexpr float    INTERFACE_WIDTH  = 0.8f;
constexpr float    INTERFACE_HEIGHT = 0.6f;
// While this is set, UpdateObjectCursor reports no object under the mouse, though picking goes on.
constexpr uint32_t FRAME_FLAG_NOCURSOROBJECT = 0x2;

// A snapshot of an object's look with model handles of its own, so it can be drawn without asking
// the object again. ReleaseFadeOut must run before an entry is dropped, or its handles leak.
struct FADEOUTOBJ {
  uint64_t  guid;
  HMODEL    model;
  HMODEL    secondModel;
  C34Matrix worldMatrix;
  float     scale;
  uint32_t  startTick;
  uint8_t   alpha;
};

// Keyed by the whole GUID: both halves compared.
std::unordered_map<uint64_t, FADEOUTOBJ>& FadeOuts() {
  static std::unordered_map<uint64_t, FADEOUTOBJ> s_fadeOuts;
  return s_fadeOuts;
}

void ReleaseFadeOut(FADEOUTOBJ& f) {
  if (f.model)
    HandleClose(f.model);
  if (f.secondModel)
    HandleClose(f.secondModel);
  f.model = f.secondModel = nullptr;
}

void ClearFadeOuts() {
  for (auto& entry : FadeOuts())
    ReleaseFadeOut(entry.second);
  FadeOuts().clear();
}

// Console command that prints the age of each waiting fade-out and then drops them all, before
// their time is up.
int SeeIfWorldFrameSucks(const char*, const char*) {
  uint32_t now = OsGetAsyncTimeMs(), index = 0;
  for (auto& entry : FadeOuts())
    ConsolePrintf("Model %02d: %d ms elapsed\n", 0, index++, (int)(now - entry.second.startTick));
  ConsolePrintf("Found %d models, nuking. If this improves Anim let Norl know", 0, (int)FadeOuts().size());
  ClearFadeOuts();
  return 1;
}

const char* const s_spellShadowFiles[2] = {"Interface\\SpellShadow\\Spell-Shadow-Acceptable.pxp",
                                           "Interface\\SpellShadow\\Spell-Shadow-Unacceptable.pxp"};

void LoadSpellShadows() {
  for (int i = 0; i < 2; ++i) {
    YASSERT(CGWorldFrame::s_spellShadowTexture[i] == nullptr && "s_spellShadowTexture[i] == 0");
    if (CGWorldFrame::s_spellShadowTexture[i] || !g_theGxDevicePtr)
      continue;
    CStatus status;
    CGWorldFrame::s_spellShadowTexture[i] = TextureCreate(s_spellShadowFiles[i], &status, CGxTexFlags(), 0);
  }
}

void ReleaseSpellShadows() {
  // Taken by reference so that the static slots themselves become null, which LoadSpellShadows
  // asserts when the next world frame is created.
  for (CTexture*& texture : CGWorldFrame::s_spellShadowTexture) {
    if (texture)
      HandleClose(texture);
    texture = nullptr;
  }
}

// The fallback covers a variable that is not registered; the callers pass the same numbers the
// constructor registers as defaults.
int CVarIntOr(const char* name, int fallback) {
  CVar* cvar = CVarLookup(name);
  return cvar ? cvar->m_intValue : fallback;
}

// Models are placed relative to the camera, so an object at x 1010 seen from x 1000 is drawn at
// 10. The matrix comes by value, which leaves the caller's copy in world coordinates.
C34Matrix Relative(C34Matrix m, const C3Vector& camera) {
  m.d0 -= camera.x;
  m.d1 -= camera.y;
  m.d2 -= camera.z;
  return m;
}

void FreeList(CModelRecord*& list) {
  while (CModelRecord* r = list) {
    // The head moves on before the record is deleted, so next is not read from freed memory.
    list = r->next;
    if (r->model)
      HandleClose(r->model);
    delete r;
  }
}

// The mouse in interface units.
void MouseInterface(float* x, float* y) {
  float nx = 0.0f, ny = 0.0f;
  EventGetMousePosition(&nx, &ny);
  *x = nx * INTERFACE_WIDTH;
  *y = ny * INTERFACE_HEIGHT;
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------------------
// The "WorldFrame" frame type of the interface's layouts.
CSimpleFrame* CGWorldFrame::Create(CSimpleFrame* parent) { return new CGWorldFrame(parent); }

CGWorldFrame::CGWorldFrame(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_pickList(nullptr), m_hitList(nullptr), m_freeList(nullptr), m_pickTail(nullptr),
      m_mouseoverPlayer(0),
      m_cursorObject(0), m_flags(0), m_viewProj(), m_namePlateFlags(0), m_elapsed(0.0f), m_keyBindingNames{},
      m_camera(nullptr), m_frameTick(0), m_playerFadeMode(0), m_playerFadeAlpha(255), m_playerCameraAlpha(255),
      m_playerAlphaDirty(false), m_lastInput(OsGetAsyncTimeMs()), m_inputStamp(0) {
  YASSERTTEXT(!s_currentWorldFrame, "Error, why is there more than one world frame being created?");
  s_currentWorldFrame = this;
  if (m_top) {
    SetAllPoints(m_top, true);
    // Takes over the stamp already there, so that UpdateIdle does not mistake it for new input;
    // idle time runs from this construction.
    m_inputStamp = m_top->m_lastInputTime;
  }
  EnableEvent(SIMPLE_EVENT_KEY, -1);
  EnableEvent(SIMPLE_EVENT_MOUSE, -1);
  EnableEvent(SIMPLE_EVENT_MOUSEWHEEL, -1);
  m_camera = new CGCamera();
  YASSERT(m_camera && "m_camera");
  CVarRegister("PlayerFadeMouseOver", "Controls fading of the local player when mousing over", 0, "0", nullptr,
               CATEGORY_DEFAULT, false, nullptr);
  CVarRegister("PlayerFadeInRate", "fade in rate for player mouseover", 0, "4096", nullptr, CATEGORY_DEFAULT, false,
               nullptr);
  CVarRegister("PlayerFadeOutRate", "fade out rate for player mouseover", 0, "4096", nullptr, CATEGORY_DEFAULT, false,
               nullptr);
  CVarRegister("PlayerFadeOutAlpha", "min fade out alpha for player mouseover", 0, "128", nullptr, CATEGORY_DEFAULT,
               false, nullptr);
  WorldTextCreateFonts();
  CGUnit_C::EnableNameplates(false);
  LoadSpellShadows();
  s_groundCursorState = GROUNDCURSOR_NONE;
  SmartScreenRectsRegisterCVar();
  ClearFadeOuts();
  ConsoleCommandRegister("SeeIfWorldFrameSucks", SeeIfWorldFrameSucks, CATEGORY_DEBUG, nullptr);
  // Full clear stays off while the frame lives; the destructor turns it on again.
  if (g_theGxDevicePtr)
    GxMasterEnableSet(GxMasterEnable_FullClear, 0);
}

CGWorldFrame::~CGWorldFrame() {
  ScreenFadeEnd();
  ConsoleCommandUnregister("debugobjectpathing");
  ConsoleCommandUnregister("SeeIfWorldFrameSucks");
  EventSetMouseMode(0, 0);
  s_currentWorldFrame = nullptr;
  ReleaseSpellShadows();
  ReleaseGroundCursor();
  WorldTextReleaseFonts();
  SmartScreenRectsShutdown();
  // Records on the pick and hit lists hold duplicated model handles, which FreeList closes; those
  // on the free list had theirs closed when they were recycled.
  FreeList(m_pickList);
  FreeList(m_hitList);
  FreeList(m_freeList);
  ClearFadeOuts();
  delete m_camera;
  m_camera = nullptr;
  if (g_theGxDevicePtr)
    GxMasterEnableSet(GxMasterEnable_FullClear, 1);
}

// ---- statics --------------------------------------------------------------------------------------------


void CGWorldFrame::SetCameraTarget(CGObject_C* object) {
  if (!s_currentWorldFrame)
    return;
  YASSERT(s_currentWorldFrame->m_camera && "m_camera");
  s_currentWorldFrame->m_camera->SetTarget(object);
}

// Worn models are drawn through the unit's own model; nothing is cached here.
void CGWorldFrame::OnPlayerEquipmentChanged() {}

// Bit 0 makes RenderWorldCallback both sort and lay out the name plates. UpdateWorld zeroes the
// flags near the start of each paint, so a request counts when it is raised after that point, as
// during the walk over the units.
void CGWorldFrame::InvalidateNamePlates() {
  if (s_currentWorldFrame)
    s_currentWorldFrame->m_namePlateFlags |= 1;
}

// ---- fade-out objects -------------------------------------------------------------------------------
void CGWorldFrame::AddFadeOutObject(CGObject_C* object, HMODEL secondModel, uint8_t alpha) {
  YASSERT(object && "object");
  // Without a world frame nothing would draw them.
  if (!object || !s_currentWorldFrame || !object->m_model || FadeOuts().count(object->GetGUID()))
    return;
  FADEOUTOBJ f{};
  f.guid = object->GetGUID();
  object->GetWorldMatrix(&f.worldMatrix);
  f.model       = HandleDuplicate(object->m_model);
  f.secondModel = secondModel ? HandleDuplicate(secondModel) : nullptr;
  f.scale       = object->GetScale() * object->m_scale;
  f.startTick   = OsGetAsyncTimeMs();
  f.alpha       = alpha;
  // The count test above has ruled out an entry with this GUID, so no handles are overwritten
  // here.
  FadeOuts()[f.guid] = f;
}

uint32_t CGWorldFrame::FadeOutCount() { return (uint32_t)FadeOuts().size(); }

void CGWorldFrame::RenderFadeOutObjects(const C3Vector& camera, const C3Vector&) {
  uint32_t now = OsGetAsyncTimeMs();
  for (auto it = FadeOuts().begin(); it != FadeOuts().end();) {
    FADEOUTOBJ& f   = it->second;
    // Unsigned subtraction gives the right age across a wrap of the tick counter: start 0xFFFFFFF0
    // and now 0x10 give 32.
    uint32_t    age = now - f.startTick;
    if (age > WORLDFRAME_FADEOUT_MS || !std::isfinite(f.scale)) {
      ReleaseFadeOut(f);
      it = FadeOuts().erase(it);
      continue;
    }
    // Falls in a straight line from the starting alpha to zero at 2000 ms: with alpha 255 and age
    // 500, a is 0.75 and the model gets 191. The clamp keeps a greater age from giving a negative
    // number, which the cast to uint8_t could not hold.
    double a = (1.0 - age * 0.0005) * f.alpha / 255.0;
    a        = a < 0.0 ? 0.0 : a > 1.0 ? 1.0 : a;
    ModelSetAlpha(f.model, (uint8_t)(a * 255.0), 1);
    ModelSetWorldTransform(f.model, Relative(f.worldMatrix, camera), f.scale, C3Vector(0.0f), C3Vector(0.0f));
    ModelAddToScene(f.model, 0);
    ++it;
  }
}

// ---- projection -------------------------------------------------------------------------------------
bool CGWorldFrame::GetScreenCoordinates(const C3Vector& world, C2Vector* out) {
  if (!s_currentWorldFrame) {
    *out = C2Vector(0.0f, 0.0f);
    return false;
  }
  // Uses the matrix saved by the last paint, so the answer fits the picture on screen and not a
  // camera moved since.
  return WorldToScreen(world, out, s_currentWorldFrame->m_viewProj, true, false);
}

// ---- player fade ------------------------------------------------------------------------------------
void CGWorldFrame::StartPlayerFade(bool out, bool reset) {
  if (!CVarIntOr("PlayerFadeMouseOver", 0))
    return;
  // A reset jumps to full alpha but still enters mode 2, so that the next UpdatePlayerFade runs
  // and writes the value to the model.
  if (reset) {
    m_playerFadeAlpha = 255;
    m_playerFadeMode  = 2;
    return;
  }
  m_playerFadeMode = out ? 1 : 2;
}

void CGWorldFrame::ApplyPlayerAlpha() {
  CGObject_C* target = m_camera && m_camera->GetTarget() ? ClntObjMgrGetObjectPtr(m_camera->GetTarget()) : nullptr;
  if (!target || !target->IsA(TYPE_UNIT))
    return;
  // The lower of the two alphas wins, so neither fade can undo the other: camera 200 and mouseover
  // 128 give 128.
  int alpha       = m_playerCameraAlpha < m_playerFadeAlpha ? m_playerCameraAlpha : m_playerFadeAlpha;
  target->m_alpha = (uint8_t)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

void CGWorldFrame::UpdatePlayerFade(float elapsed) {
  // At camera alpha 0 the fade stands still. Otherwise there is work while a fade runs or a new
  // camera alpha waits to be applied.
  if (m_playerCameraAlpha == 0 || (m_playerFadeMode == 0 && !m_playerAlphaDirty))
    return;
  switch (m_playerFadeMode) {
    case 0:
      m_playerAlphaDirty = false;
      break;
    case 1: {
      int floor = CVarIntOr("PlayerFadeOutAlpha", 128);
      floor     = floor > 1 ? floor : 1;
      // At 0.016 seconds and rate 4096 a step is 65: alpha goes from 255 to 190 and then to 125,
      // which is raised to the floor of 128 and ends the fade. ApplyPlayerAlpha below still writes
      // that last value.
      m_playerFadeAlpha -= (int)(elapsed * (float)CVarIntOr("PlayerFadeOutRate", 4096));
      if (m_playerFadeAlpha < floor)
        m_playerFadeAlpha = floor, m_playerFadeMode = 0;
      break;
    }
    case 2:
      m_playerFadeAlpha += (int)(elapsed * (float)CVarIntOr("PlayerFadeInRate", 4096));
      if (m_playerFadeAlpha > 255)
        m_playerFadeAlpha = 255, m_playerFadeMode = 0;
      break;
    default:
      YASSERTTEXT(false, "Error, unrecognized player fade mode!");
      return;
  }
  ApplyPlayerAlpha();
}

void CGWorldFrame::SetPlayerCameraAlpha(int alpha) {
  CGWorldFrame* frame = s_currentWorldFrame;
  if (!frame || alpha == frame->m_playerCameraAlpha)
    return;
  alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  uint64_t active = CGPlayer_C::GetActive();
  // Visibility changes only when the alpha crosses zero while the camera looks at the active
  // player, so m_playerCameraAlpha must still hold the old value here.
  if (active && frame->m_camera && frame->m_camera->GetTarget() == active &&
      (alpha == 0) != (frame->m_playerCameraAlpha == 0))
    PlayerSetVisible(alpha != 0);
  frame->m_playerCameraAlpha = alpha;
  frame->m_playerAlphaDirty  = true;
}

void CGWorldFrame::SetPlayerMouseover(uint64_t guid) {
  if (guid == m_mouseoverPlayer)
    return;
  StartPlayerFade(false, guid != 0);
  m_mouseoverPlayer = guid;
}

// ---- cursor object ----------------------------------------------------------------------------------
bool CGWorldFrame::SetCursorObject(uint64_t guid, float x, float y) {
  if (guid == m_cursorObject)
    return false;
  // UpdateMouseover is given both the new and the old GUID, so the member may change only after
  // the call.
  CGGameUI::UpdateMouseover(guid, m_cursorObject, x, y);
  m_cursorObject = guid;
  return true;
}

void CGWorldFrame::ClearMouseover() {
  if (m_mouseoverPlayer) {
    StartPlayerFade(false, true);
    m_mouseoverPlayer = 0;
  }
  if (m_cursorObject) {
    CGGameUI::UpdateMouseover(0, m_cursorObject, 0.0f, 0.0f);
    m_cursorObject = 0;
  }
}

void CGWorldFrame::SuppressCursorObject() {
  if (!s_currentWorldFrame)
    return;
  s_currentWorldFrame->m_flags |= FRAME_FLAG_NOCURSOROBJECT;
  s_currentWorldFrame->ClearMouseover();
}

void CGWorldFrame::AllowCursorObject() {
  if (s_currentWorldFrame)
    s_currentWorldFrame->m_flags &= ~FRAME_FLAG_NOCURSOROBJECT;
}

// ---- the frame's operations ------------------------------------------------------------------------------
void CGWorldFrame::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  if (m_top && m_top->m_mouseFocus == this) {
    float x, y;
    MouseInterface(&x, &y);
    CGWorldFramePick pick{0, C3Vector(0.0f), INFINITY};
    // Reset before each pick, so the marker goes as soon as the mouse is no longer over ground
    // that a spell could use.
    s_groundCursorState = GROUNDCURSOR_NONE;
    // HitTestPoint answers 0 for nothing, 1 for terrain and 2 for an object. It must run before
    // UpdatePlayerMouseover, which reads the hit list it leaves.
    switch (HitTestPoint(x, y, &pick)) {
      case 1:  UpdateTerrainCursor(pick); break;
      case 2:  UpdateObjectCursor(pick, x, y); break;
      default:
        if (Spell_C_IsTargeting())
          CGCursor::SetCursorType(CURSOR_UNABLECAST);
        else
          CGCursor::Reset(false);
        SetCursorObject(0, x, y);
        break;
    }
    UpdatePlayerMouseover(pick.distance);
  }
  CGInputControl::UpdateJoystick(elapsedSec);
  // Kept for the next paint, where UpdateWorld and RenderObject drive fades, effects and animation
  // with it.
  m_elapsed = elapsedSec;
  CGGameUI::CheckInteractRange();
}

// A spell waiting for a point shows whether this one is in range, and where its area or the
// object it places would stand.
void CGWorldFrame::UpdateTerrainCursor(const CGWorldFramePick& pick) {
  if (!Spell_C_GetTargetingSpell() || !Spell_C_NeedsLocation()) {
    CGCursor::Reset(false);
    SetCursorObject(0, 0.0f, 0.0f);
    return;
  }
  s_groundCursorPoint = pick.point;
  if (Spell_C_IsLocationInRange(pick.point, 1)) {
    float radius         = Spell_C_GetTargetingRadius();
    s_groundCursorState  = GROUNDCURSOR_VALID;
    // A radius that is zero, negative or not finite becomes 0, for which RenderGroundCursor takes
    // its default radius; larger ones are capped.
    s_groundCursorRadius = std::isfinite(radius) && radius > 0.0f ? std::fmin(radius, GROUNDCURSOR_MAX_RADIUS) : 0.0f;
    CGCursor::SetCursorType(CURSOR_CAST);
  } else {
    s_groundCursorState  = GROUNDCURSOR_INVALID;
    s_groundCursorRadius = 0.0f;
    CGCursor::SetCursorType(CURSOR_UNABLECAST);
  }
  if (CMapBaseObj* model = Spell_C_GetSpellWorldModel()) {
    CWorld::UpdateObjectDef(model, pick.point, Spell_C_GetSpellWorldModelFacing(), 0);
    CWorld::ShowObjectDef(model, 1);
  }
}

void CGWorldFrame::UpdateObjectCursor(const CGWorldFramePick& pick, float x, float y) {
  if (m_flags & FRAME_FLAG_NOCURSOROBJECT) {
    SetCursorObject(0, x, y);
    return;
  }
  if (Spell_C_IsTargeting()) {
    // An unsuitable object still becomes the cursor object while a spell is being targeted; only
    // the cursor's look differs.
    CGCursor::SetCursorType(Spell_C_CanTargetObject(pick.guid, 1) ? CURSOR_CAST : CURSOR_UNABLECAST);
  } else {
    CGObject_C* object = ClntObjMgrGetObjectPtr(pick.guid);
    if (!object || !CGPlayer_C::GetActive() || !object->CanInteract()) {
      SetCursorObject(0, x, y);
      CGCursor::Reset(false);
      return;
    }
    CGCursorSetFromObject(object);
  }
  SetCursorObject(pick.guid, x, y);
}

// When the hit filter leaves out the active player, PickObjects puts his record on the hit list if
// the ray met his sphere. He counts as moused over when he is no farther than the picked object:
// with the pick at 8, a sphere met at 5 counts and one met at 9 does not.
void CGWorldFrame::UpdatePlayerMouseover(float distance) {
  uint64_t active = CGPlayer_C::GetActive();
  for (CModelRecord* r = m_hitList; r && active; r = r->next)
    if (r->guid == active && !(r->distance > distance)) {
      SetPlayerMouseover(active);
      return;
    }
  SetPlayerMouseover(0);
}

bool CGWorldFrame::OnFrameMouseMove(const CSimpleMouseEvent& event) { return CSimpleFrame::OnFrameMouseMove(event); }

void CGWorldFrame::RenderDrawLayer(CRenderBatch* batch, uint32_t layer) {
  CSimpleFrame::RenderDrawLayer(batch, layer);
  if (layer == DRAWLAYER_BACKGROUND && batch)
    batch->AddCallback(RenderWorldCallback, this);
}

void CGWorldFrame::OnLeave() {
  CSimpleFrame::OnLeave();
  ClearMouseover();
  CGCursor::Reset(false);
  s_groundCursorState = GROUNDCURSOR_NONE;
}

bool CGWorldFrame::OnRelativeMouseMove(const CSimpleMouseEvent& event) {
  CGInputControl::OnMouseMove(event.x, event.y);
  return true;
}

int CGWorldFrame::ProcessBinding(const char* name, uint32_t time, int pressed) {
  if (!name || !*name)
    return 0;
  CGUIBindings* bindings = CGUIBindings::GetActive();
  return bindings ? bindings->ProcessKey(name, time, pressed != 0) : 0;
}

bool CGWorldFrame::OnKeyDown(const EvtKeyData& event) {
  if (CSimpleFrame::OnKeyDown(event))
    return true;
  if (event.key >= FRAME_KEY_CODES)
    return false;
  char* name = m_keyBindingNames[event.key];
  // Without a name the slot is emptied, so ProcessBinding does nothing and no name from an earlier
  // press is left for OnKeyUp.
  if (!CGUIBindings::GetKeyName(event, name, WORLDFRAME_KEYNAME_BYTES))
    name[0] = 0;
  return ProcessBinding(name, event.time, 1);
}

// The name recorded at key-down is released, whatever modifiers changed in between.
bool CGWorldFrame::OnKeyUp(const EvtKeyData& event) {
  if (CSimpleFrame::OnKeyUp(event))
    return true;
  if (event.key >= FRAME_KEY_CODES)
    return false;
  char* name = m_keyBindingNames[event.key];
  if (!name[0] && !CGUIBindings::GetKeyName(event, name, WORLDFRAME_KEYNAME_BYTES))
    name[0] = 0;
  uint32_t time = event.time;
  uint64_t moverGUID = CGUnit_C::GetActiveMover();
  if (CGObject_C* object = moverGUID ? ClntObjMgrGetObjectPtr(moverGUID) : nullptr) {
    CMovement* mover = static_cast<CGUnit_C*>(object)->GetMovement();
    // A release stamped before the mover's current movement began is moved up to that start: start
    // 1000 and release 990 send 1000. The signed difference keeps the comparison right when the
    // tick counter wraps.
    if ((mover->m_moveFlags & MOVEFLAG_TIME_VALID) && (int32_t)(mover->m_moveStartTime - time) > 0)
      time = mover->m_moveStartTime;
  }
  int answer = ProcessBinding(name, time, 0);
  // Emptied after use, so that a key-up without a key-down of its own does not release this name
  // again.
  name[0]    = 0;
  return answer;
}

bool CGWorldFrame::OnMouseDown(const CSimpleMouseEvent& event) {
  if (CSimpleFrame::OnMouseDown(event))
    return true;
  // The game UI hears of the press before the binding runs, and even when the button has no name.
  CGGameUI::OnWorldMouseDown(event.button);
  char name[WORLDFRAME_KEYNAME_BYTES];
  if (!CGUIBindings::GetMouseButtonName(EVENT_ID_MOUSEDOWN, event, name, sizeof(name)))
    return false;
  return ProcessBinding(name, event.time, 1);
}

bool CGWorldFrame::OnMouseUp(const CSimpleMouseEvent& event) {
  if (CSimpleFrame::OnMouseUp(event))
    return true;
  char name[WORLDFRAME_KEYNAME_BYTES];
  if (!CGUIBindings::GetMouseButtonName(EVENT_ID_MOUSEUP, event, name, sizeof(name)))
    return false;
  return ProcessBinding(name, event.time, 0);
}

bool CGWorldFrame::OnMouseWheel(const CSimpleMouseEvent& event) {
  if (CSimpleFrame::OnMouseWheel(event))
    return true;
  char name[WORLDFRAME_KEYNAME_BYTES];
  if (!CGUIBindings::GetMouseButtonName(EVENT_ID_MOUSEWHEEL, event, name, sizeof(name)))
    return false;
  // A wheel step has no release, so it is sent as a press only.
  return ProcessBinding(name, event.time, 1);
}

int CGWorldFrame::OnWorldClick(uint32_t button, uint32_t) {
  CGWorldFrame* frame = s_currentWorldFrame;
  YASSERT(frame && "worldFrame");
  if (!frame)
    return 0;
  float x, y;
  MouseInterface(&x, &y);
  if (!CGGameUI::IsPickEnabled())
    return CGGameUI::OnWorldClickNothing(button);
  // The click picks afresh instead of using m_cursorObject, which dates from the last update and
  // is empty while the cursor object is suppressed.
  CGWorldFramePick pick{0, C3Vector(0.0f), INFINITY};
  switch (frame->HitTestPoint(x, y, &pick)) {
    case 1: {
      const float point[3] = {pick.point.x, pick.point.y, pick.point.z};
      return CGGameUI::OnWorldClickTerrain(point, button);
    }
    case 2:  return CGGameUI::OnWorldClickObject(pick.guid, button);
    default: return CGGameUI::OnWorldClickNothing(button);
  }
}
