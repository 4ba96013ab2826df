/*
 * Turns script key bindings, mouse and joystick input into movement of the active unit. One word,
 * m_flags, holds both the controls being held and the "started" bits for motions already begun.
 * SetControl changes a held bit and, if it really changed, Apply compares the two sets and sends
 * the start or stop calls. Mouse button bits also run camera free look, and a short press without
 * a drag ends in a world click. Create must run before the script functions are used, since they
 * work on the single shared instance.
 */
#include "Ui/CGInputControl.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/OsJoystick.h"
#include "Os/Time.h"
#include "Ui/CGWorldFrame.h"
#include "YErr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

CGInputControl* s_inputControl;
// Handle of the open device, or -1 for none. JoystickChanged opens and closes it, and Destroy
// closes it too.
int32_t         s_joystick = -1;

constexpr float    TWO_PI    = 6.2831855f;
constexpr float    PI        = 3.14159265f;
constexpr uint32_t UNIT_FLAG_PLAYERCONTROLLED = 0x1000000;
constexpr uint32_t UNIT_FLAG_NOCONTROL        = 0x1;
constexpr uint32_t UNIT_FLAG_CONTROLOVERRIDE  = 0x2;
// Three separate bits; one of them is enough to take control away, unless
// UNIT_FLAG_CONTROLOVERRIDE is set.
constexpr uint32_t UNIT_FLAG_LOSTCONTROL      = 0xC00004;
constexpr uint32_t UNIT_FLAG_NOTURN           = 0x40000;

// Returns null when no mover is set, its object isn't found, or the object isn't a unit.
CGUnit_C* ActiveMover() {
  uint64_t    guid   = CGUnit_C::GetActiveMover();
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// Requires all bits of the mask, not just one. Passing both mouse buttons therefore gives 1 only
// while both are held, which is how UpdateMove makes the pair count as forward.
int Count(uint32_t flags, uint32_t bit) { return (flags & bit) == bit ? 1 : 0; }

bool JoystickChanged(CVar*, const char*, const char* value, void*) {
  bool on = value && value[0] == '1';
  // Opens the first device only, and only if none is open yet, so setting the variable to 1 twice
  // doesn't open it again.
  if (on && s_joystick < 0 && OsJoystickEnumerate() > 0)
    s_joystick = OsJoystickOpen(0);
  if (!on && s_joystick >= 0) {
    OsJoystickClose(s_joystick);
    s_joystick = -1;
  }
  return true;
}

// ---- script functions -------------------------------------------------------------------------------
uint32_t ScriptTime(lua_State* L) {
  // The optional first argument is the event time in milliseconds; without a number the current
  // time is used.
  if (!lua_isnumber(L, 1))
    return OsGetAsyncTimeMs();
  double t = lua_tonumber(L, 1);
  // NaN is the one value unequal to itself. It must be caught here because it would slip past both
  // range tests below into the cast.
  if (!(t == t))
    return OsGetAsyncTimeMs();
  // Clamped because casting an out-of-range double to uint32_t is undefined: -5 gives 0 and 5e9
  // gives 0xFFFFFFFF.
  return t <= 0.0 ? 0u : t >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)t;
}

CGInputControl* Control() {
  YASSERT(s_inputControl && "control");
  return s_inputControl;
}

int Set(lua_State* L, uint32_t bit, bool on) {
  if (CGInputControl* c = Control())
    c->SetControl(bit, on, ScriptTime(L), false);
  return 0;
}

int Script_ToggleAutoRun(lua_State* L) {
  if (CGInputControl* c = Control())
    c->SetControl(CONTROL_AUTORUN, !(c->m_flags & CONTROL_AUTORUN), ScriptTime(L), false);
  return 0;
}
int Script_MoveForwardStart(lua_State* L)  { return Set(L, CONTROL_FORWARD, true); }
int Script_MoveForwardStop(lua_State* L)   { return Set(L, CONTROL_FORWARD, false); }
int Script_MoveBackwardStart(lua_State* L) { return Set(L, CONTROL_BACKWARD, true); }
int Script_MoveBackwardStop(lua_State* L)  { return Set(L, CONTROL_BACKWARD, false); }
int Script_TurnLeftStart(lua_State* L)     { return Set(L, CONTROL_TURNLEFT, true); }
int Script_TurnLeftStop(lua_State* L)      { return Set(L, CONTROL_TURNLEFT, false); }
int Script_TurnRightStart(lua_State* L)    { return Set(L, CONTROL_TURNRIGHT, true); }
int Script_TurnRightStop(lua_State* L)     { return Set(L, CONTROL_TURNRIGHT, false); }
int Script_StrafeLeftStart(lua_State* L)   { return Set(L, CONTROL_STRAFELEFT, true); }
int Script_StrafeLeftStop(lua_State* L)    { return Set(L, CONTROL_STRAFELEFT, false); }
int Script_StrafeRightStart(lua_State* L)  { return Set(L, CONTROL_STRAFERIGHT, true); }
int Script_StrafeRightStop(lua_State* L)   { return Set(L, CONTROL_STRAFERIGHT, false); }
int Script_PitchUpStart(lua_State* L)      { return Set(L, CONTROL_PITCHUP, true); }
int Script_PitchUpStop(lua_State* L)       { return Set(L, CONTROL_PITCHUP, false); }
int Script_PitchDownStart(lua_State* L)    { return Set(L, CONTROL_PITCHDOWN, true); }
int Script_PitchDownStop(lua_State* L)     { return Set(L, CONTROL_PITCHDOWN, false); }
int Script_TurnOrActionStart(lua_State* L) {
  if (CGInputControl* c = Control()) {
    // Must come before SetControl: SetClickAction is ignored once a mouse button bit is set.
    // Action 2 becomes world click 4 on release.
    c->SetClickAction(2);
    c->SetControl(CONTROL_TURNORACTION, true, ScriptTime(L), false);
  }
  return 0;
}
int Script_TurnOrActionStop(lua_State* L) { return Set(L, CONTROL_TURNORACTION, false); }
int Script_CameraOrSelectOrMoveStart(lua_State* L) {
  if (CGInputControl* c = Control()) {
    // Set before the button bit for the same reason as in Script_TurnOrActionStart. Action 1
    // becomes world click 1.
    c->SetClickAction(1);
    c->SetControl(CONTROL_CAMERAORSELECT, true, ScriptTime(L), false);
  }
  return 0;
}
int Script_CameraOrSelectOrMoveStop(lua_State* L) {
  CGInputControl* c = Control();
  if (!c)
    return 0;
  // The optional second argument is handed on to the camera's EndFreeLook. A nonzero number,
  // "true" in any case, or a numeric string such as "1" turns it on.
  bool keep = false;
  if (lua_type(L, 2) == LUA_TNUMBER)
    keep = lua_tonumber(L, 2) != 0.0;
  else if (lua_type(L, 2) == LUA_TSTRING)
    keep = !strcasecmp(lua_tostring(L, 2), "true") || atof(lua_tostring(L, 2)) != 0.0;
  c->SetControl(CONTROL_CAMERAORSELECT, false, ScriptTime(L), keep);
  return 0;
}

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};

const SCRIPTFUNCTION s_scriptFunctions[] = {
    {"ToggleAutoRun", Script_ToggleAutoRun},
    {"MoveForwardStart", Script_MoveForwardStart},   {"MoveForwardStop", Script_MoveForwardStop},
    {"MoveBackwardStart", Script_MoveBackwardStart}, {"MoveBackwardStop", Script_MoveBackwardStop},
    {"TurnLeftStart", Script_TurnLeftStart},         {"TurnLeftStop", Script_TurnLeftStop},
    {"TurnRightStart", Script_TurnRightStart},       {"TurnRightStop", Script_TurnRightStop},
    {"StrafeLeftStart", Script_StrafeLeftStart},     {"StrafeLeftStop", Script_StrafeLeftStop},
    {"StrafeRightStart", Script_StrafeRightStart},   {"StrafeRightStop", Script_StrafeRightStop},
    {"PitchUpStart", Script_PitchUpStart},           {"PitchUpStop", Script_PitchUpStop},
    {"PitchDownStart", Script_PitchDownStart},       {"PitchDownStop", Script_PitchDownStop},
    {"TurnOrActionStart", Script_TurnOrActionStart}, {"TurnOrActionStop", Script_TurnOrActionStop},
    {"CameraOrSelectOrMoveStart", Script_CameraOrSelectOrMoveStart},
    {"CameraOrSelectOrMoveStop", Script_CameraOrSelectOrMoveStop},
};
// Catches a row dropped or added by accident; update the count together with the table.
static_assert(sizeof(s_scriptFunctions) / sizeof(s_scriptFunctions[0]) == 21);

CGCamera* Camera() {
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  return frame ? frame->m_camera : nullptr;
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------------
void CGInputControl::Create() {
  CVarRegister("Joystick", "enable joystick control", 0, "0", JoystickChanged, CATEGORY_DEFAULT, false, nullptr);
  YASSERT(!s_inputControl && "!s_inputControl");
  // A second call keeps the existing instance along with its held controls.
  if (s_inputControl)
    return;
  s_inputControl = new CGInputControl();
}

void CGInputControl::Destroy() {
  YASSERT(s_inputControl && "s_inputControl");
  delete s_inputControl;
  s_inputControl = nullptr;
  if (s_joystick >= 0)
    OsJoystickClose(s_joystick);
  // Back to -1 so that JoystickChanged can open a device again later.
  s_joystick = -1;
}

CGInputControl* CGInputControl::GetActive() { return s_inputControl; }

void CGInputControl::RegisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void CGInputControl::UnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_UnregisterFunction(f.name);
}

// ---- bits ---------------------------------------------------------------------------------------------
void CGInputControl::SetControl(uint32_t bit, bool on, uint32_t time, bool keep) {
  // Repeated presses or releases that change nothing never reach Apply.
  bool changed = on ? SetControlBit(bit, time) : ClearControlBit(bit, time, keep);
  if (changed)
    Apply(time);
}

bool CGInputControl::SetControlBit(uint32_t bit, uint32_t) {
  if (m_flags & bit)
    return false;
  bool mouseHeld = m_flags & CONTROL_MOUSEMASK;
  // Only the first mouse button starts a new drag measurement and free look. A second button
  // pressed meanwhile continues the one in progress.
  if (!mouseHeld && (bit & CONTROL_MOUSEMASK)) {
    m_dragX = m_dragY = 0.0f;
    m_pressTick       = OsGetAsyncTimeMs();
    if (CGCamera* camera = Camera())
      camera->StartFreeLook();
  }
  m_flags |= bit;
  // Pressing forward or backward takes over from autorun.
  if (bit & (CONTROL_FORWARD | CONTROL_BACKWARD))
    m_flags &= ~CONTROL_AUTORUN;
  // Tests all held bits, not just the new one, so autorun switched on while both buttons are down
  // is cleared again at once.
  if ((m_flags & (CONTROL_TURNORACTION | CONTROL_CAMERAORSELECT)) == (CONTROL_TURNORACTION | CONTROL_CAMERAORSELECT))
    m_flags &= ~CONTROL_AUTORUN;
  // Pressing a second mouse button makes this a chord, so the later release must not count as a
  // click.
  if (mouseHeld && (bit & CONTROL_MOUSEMASK))
    m_clickAction = 0;
  return true;
}

bool CGInputControl::ClearControlBit(uint32_t bits, uint32_t, bool keep) {
  if (!(m_flags & bits))
    return false;
  bool mouseHeld    = m_flags & CONTROL_MOUSEMASK;
  // True only if this call leaves no mouse button held. With both down, releasing one gives false
  // and releasing the other gives true; clearing a key bit while a button is held gives false.
  bool lastReleased = mouseHeld && !(m_flags & CONTROL_MOUSEMASK & ~bits);
  if (lastReleased)
    if (CGCamera* camera = Camera()) {
      camera->ReleaseMouseSteer();
      camera->EndFreeLook(keep);
    }
  // Cleared before the click is sent, so code reached from OnWorldClick sees the button as
  // released.
  m_flags &= ~bits;
  if (!lastReleased)
    return true;
  uint32_t now = OsGetAsyncTimeMs();
  // The click is decided on release, since only then are the hold time and the travel known.
  if (IsDrag(now))
    m_clickAction = 0;
  else if (m_clickAction == 1)
    CGWorldFrame::OnWorldClick(1, now);
  else if (m_clickAction == 2)
    CGWorldFrame::OnWorldClick(4, now);
  return true;
}

// Unlike SetControl this doesn't call Apply, so the unit's motion catches up only at the next
// Apply.
void CGInputControl::ClearControlBit(uint32_t bits) {
  if (s_inputControl)
    s_inputControl->ClearControlBit(bits, OsGetAsyncTimeMs(), false);
}

void CGInputControl::SetClickAction(int32_t action) {
  // The action belongs to the first button of a press; a second one can't replace it.
  if (!(m_flags & CONTROL_MOUSEMASK))
    m_clickAction = action;
}

bool CGInputControl::IsDrag(uint32_t now) const {
  // Unsigned subtraction keeps the hold time right even when the millisecond clock wraps past zero
  // between press and release.
  uint32_t held = now - m_pressTick;
  if (held >= INPUTCONTROL_DRAG_MS)
    return true;
  // A press shorter than INPUTCONTROL_DRAG_MS needs enough travel on at least one axis, and must
  // also have lasted INPUTCONTROL_DRAGMOVE_MS. This keeps a quick click with a small jerk a click.
  if (m_dragX < INPUTCONTROL_DRAG_UNITS && m_dragY < INPUTCONTROL_DRAG_UNITS)
    return false;
  return held >= INPUTCONTROL_DRAGMOVE_MS;
}

bool CGInputControl::IsDragging(uint32_t now) const {
  uint32_t frame = CGWorldFrame::s_paintCount;
  // Also requires mouse motion in the current or the previous painted frame, so a button held
  // still stops counting as dragging.
  return IsDrag(now) && frame - m_moveFrame <= 1;
}

// ---- movement -----------------------------------------------------------------------------------------
bool CGInputControl::IsControllable(CGUnit_C* unit, bool ignoreHealth) {
  // Apply passes ignoreHealth to learn whether a dead unit may still be sent stop calls.
  if (!unit || (!ignoreHealth && unit->GetHealth() <= 0))
    return false;
  uint32_t flags = unit->GetUnitFlags();
  // This flag settles the matter before the player, charm and loss-of-control tests below.
  if (flags & UNIT_FLAG_PLAYERCONTROLLED)
    return true;
  if (!unit->IsA(TYPE_PLAYER) || unit->UnitGUID(UF_CHARMEDBY) || (flags & UNIT_FLAG_NOCONTROL))
    return false;
  // Flags 0x4 give false, and 0x6 gives true through the override. 0x7 is false already, because
  // UNIT_FLAG_NOCONTROL was tested above.
  return !(flags & UNIT_FLAG_LOSTCONTROL) || (flags & UNIT_FLAG_CONTROLOVERRIDE);
}

void CGInputControl::UpdateMovement() { UpdateMovement(OsGetAsyncTimeMs()); }

void CGInputControl::UpdateMovement(uint32_t time) {
  if (s_inputControl)
    s_inputControl->Apply(time);
}

void CGInputControl::Apply(uint32_t time) {
  CGUnit_C* mover = ActiveMover();
  if (!mover)
    return;
  CMovement* movement = mover->GetMovement();
  // Never acts earlier than the start time of the movement in progress: with a start of 1000 and a
  // time of 990, 1000 is used. The signed difference keeps the comparison valid across a clock
  // wrap.
  if ((movement->m_moveFlags & MOVEFLAG_TIME_VALID) && (int32_t)(movement->m_moveStartTime - time) > 0)
    time = movement->m_moveStartTime;
  bool controllable = IsControllable(mover, false) && !mover->IsImmobileAnimState();
  bool mayMove = controllable && !(movement->m_moveFlags & (MOVEFLAG_IMMOBILIZED | MOVEFLAG_ROOTED));
  bool mayTurn = controllable && !(mover->GetUnitFlags() & UNIT_FLAG_NOTURN);
  // Ignores health so that a unit that died while moving still gets its stop calls. A unit no
  // longer under control gets none, but its started bits are cleared all the same.
  bool steer   = IsControllable(mover, true);
  if (mayMove) {
    UpdateMove(mover, time);
    UpdateStrafe(mover, time);
  } else {
    if ((m_flags & CONTROL_MOVESTARTED) && steer)
      mover->MoveStop(time);
    if ((m_flags & CONTROL_STRAFESTARTED) && steer)
      mover->StrafeStop(time);
    // Only the started bits go; the held keys stay set, so motion begins again by itself once a
    // later Apply finds it allowed.
    m_flags &= ~(CONTROL_MOVESTARTED | CONTROL_STRAFESTARTED);
  }
  if (mayTurn) {
    UpdateTurn(mover, time);
    if (movement->m_moveFlags & MOVEFLAG_SWIMMING)
      UpdatePitch(mover, time);
  } else {
    if ((m_flags & CONTROL_TURNSTARTED) && steer)
      mover->TurnStop(time);
    if ((m_flags & CONTROL_PITCHSTARTED) && steer)
      mover->PitchStop(time);
    m_flags &= ~(CONTROL_TURNSTARTED | CONTROL_PITCHSTARTED);
  }
}

void CGInputControl::UpdateMove(CGUnit_C* mover, uint32_t time) {
  // Opposing inputs cancel: forward with backward gives 0 and stops. Inputs that agree add up, so
  // forward plus both mouse buttons gives 2, which is still simply forward.
  int b = Count(m_flags, CONTROL_FORWARD) + Count(m_flags, CONTROL_TURNORACTION | CONTROL_CAMERAORSELECT) -
          Count(m_flags, CONTROL_BACKWARD) + Count(m_flags, CONTROL_AUTORUN);
  if (b == 0) {
    if (m_flags & CONTROL_MOVESTARTED)
      mover->MoveStop(time);
    m_flags &= ~CONTROL_MOVESTARTED;
    return;
  }
  // A unit that isn't standing is only told to stand up. The started bit stays clear, so a later
  // Apply sends the actual start.
  if (mover->GetStandState() != 0) {
    mover->SetStandState(0);
    return;
  }
  // Already under way, so a sum going from 1 to 2 sends nothing more.
  if (m_flags & CONTROL_MOVESTARTED)
    return;
  mover->MoveStart(time, b > 0);
  m_flags |= CONTROL_MOVESTARTED;
}

void CGInputControl::UpdateStrafe(CGUnit_C* mover, uint32_t time) {
  int b = Count(m_flags, CONTROL_STRAFELEFT) - Count(m_flags, CONTROL_STRAFERIGHT);
  // While this button is held the mouse does the turning, and the turn keys strafe instead. Strafe
  // left with turn right gives 1 - 1 = 0 and stops. A positive sum means left.
  if (m_flags & CONTROL_TURNORACTION)
    b += Count(m_flags, CONTROL_TURNLEFT) - Count(m_flags, CONTROL_TURNRIGHT);
  if (b == 0) {
    if (m_flags & CONTROL_STRAFESTARTED)
      mover->StrafeStop(time);
    m_flags &= ~CONTROL_STRAFESTARTED;
    return;
  }
  if (mover->GetStandState() != 0) {
    mover->SetStandState(0);
    return;
  }
  if (m_flags & CONTROL_STRAFESTARTED)
    return;
  mover->StrafeStart(time, b > 0);
  m_flags |= CONTROL_STRAFESTARTED;
}

void CGInputControl::UpdateTurn(CGUnit_C* mover, uint32_t time) {
  // The turn keys are counted in UpdateStrafe during this time. SetFacingFromCamera clears the
  // started bit when it sets the facing.
  if (m_flags & CONTROL_TURNORACTION)
    return;
  int b = Count(m_flags, CONTROL_TURNLEFT) - Count(m_flags, CONTROL_TURNRIGHT);
  if (b == 0) {
    if (m_flags & CONTROL_TURNSTARTED)
      mover->TurnStop(time);
    m_flags &= ~CONTROL_TURNSTARTED;
    return;
  }
  if (mover->GetStandState() != 0) {
    mover->SetStandState(0);
    return;
  }
  if (m_flags & CONTROL_TURNSTARTED)
    return;
  mover->TurnStart(time, b > 0);
  m_flags |= CONTROL_TURNSTARTED;
}

void CGInputControl::UpdatePitch(CGUnit_C* mover, uint32_t time) {
  // Pitch follows the camera while this button is held, through SetFacingFromCamera.
  if (m_flags & CONTROL_TURNORACTION)
    return;
  int b = Count(m_flags, CONTROL_PITCHUP) - Count(m_flags, CONTROL_PITCHDOWN);
  if (b == 0) {
    if (m_flags & CONTROL_PITCHSTARTED)
      mover->PitchStop(time);
    m_flags &= ~CONTROL_PITCHSTARTED;
    return;
  }
  // There is no stand state test here, unlike in the other three; Apply calls this only for a
  // swimming unit.
  if (m_flags & CONTROL_PITCHSTARTED)
    return;
  mover->PitchStart(time, b > 0);
  m_flags |= CONTROL_PITCHSTARTED;
}

// ---- mouse ----------------------------------------------------------------------------------------------
void CGInputControl::OnMouseMove(float dx, float dy) {
  // Motion counts only while some control bit is set. Non-finite values are dropped because a NaN
  // would stay in the sums until the next press and upset the threshold test in IsDrag.
  if (!s_inputControl || !s_inputControl->m_flags || !std::isfinite(dx) || !std::isfinite(dy))
    return;
  // Sums distances, not net displacement: 5 right and then 5 left adds 10, so shaking the mouse
  // also counts as a drag.
  s_inputControl->m_dragX += std::fabs(dx);
  s_inputControl->m_dragY += std::fabs(dy);
  s_inputControl->m_moveFrame = CGWorldFrame::s_paintCount;
  if (CGCamera* camera = Camera())
    camera->OnMouseLook(dx, dy);
}

bool CGInputControl::CanMouseSteer() {
  CGUnit_C* mover  = ActiveMover();
  CGCamera* camera = Camera();
  if (!s_inputControl || !mover || !camera || !IsControllable(mover, false))
    return false;
  if ((mover->GetUnitFlags() & UNIT_FLAG_NOTURN) || mover->IsImmobileAnimState() || mover->GetStandState() != 0)
    return false;
  // The camera must be following the very unit being moved; otherwise its angle says nothing about
  // that unit's facing.
  if (camera->GetTarget() != mover->GetGUID() || !camera->IsFreeLook())
    return false;
  return s_inputControl->m_flags & CONTROL_TURNORACTION;
}

void CGInputControl::SetFacingFromCamera(uint32_t time, float facing, float pitch, bool direct) {
  if (!CanMouseSteer())
    return;
  CGUnit_C* mover = ActiveMover();
  // fmod keeps the sign, so the next line lifts negative results into the range from 0 to two pi:
  // -1 becomes about 5.28.
  facing = std::fmod(facing, TWO_PI);
  facing = facing < 0.0f ? facing + TWO_PI : facing;
  // The direct form changes the local facing only and leaves pitch and the started bits alone.
  if (direct) {
    mover->SetFacingLocal(facing);
    return;
  }
  mover->SetFacing(time, facing);
  // The camera's pitch runs opposite to the unit's, so it is mirrored within a full circle: 0.5
  // becomes about 5.78.
  if (mover->GetMovement()->m_moveFlags & MOVEFLAG_SWIMMING)
    mover->SetPitch(time, TWO_PI - pitch);
  // Forgets any keyboard turn or pitch, so a key still held when the button is released gets a
  // fresh start call from UpdateTurn or UpdatePitch.
  s_inputControl->m_flags &= ~(CONTROL_TURNSTARTED | CONTROL_PITCHSTARTED);
}

// ---- joystick -------------------------------------------------------------------------------------------
void CGInputControl::UpdateJoystick(float elapsed) {
  if (s_inputControl && s_joystick >= 0 && CGPlayer_C::GetActive())
    s_inputControl->PollJoystick(elapsed);
}

namespace {

// The response table: 16 rows at 0 and 2048k - 1; rows below the dead zone give nothing.
float AxisSpeed(float axis, float top) {
  float a = std::fabs(axis);
  int   row = -1;
  // Searches from the top for the highest row reached. Row 4, at 8191, is the first to give speed,
  // with 1/12 of top; row 15, at 30719, gives all of it. An axis of 16383 is row 8, so a top of
  // 512 yields 512 * 5 / 12, about 213. The sign is lost here and the caller restores it.
  for (int k = 15; k >= 1; --k)
    if (a >= 2048.0f * k - 1.0f) {
      row = k;
      break;
    }
  if (row < 4)
    return 0.0f;
  return top * (float)(row - 3) / 12.0f;
}

// Moves current towards wanted by at most step, without overshooting: from 0 with step 1, a target
// of 5 gives 1 and a target of 0.4 gives 0.4.
float Approach(float current, float wanted, float step) {
  if (wanted > current + step)
    return current + step;
  if (wanted < current - step)
    return current - step;
  return wanted;
}

}  // namespace

void CGInputControl::PollJoystick(float elapsed) {
  uint32_t now     = OsGetAsyncTimeMs();
  uint32_t buttons = OsJoystickGetButtons(s_joystick);
  // Acts only when the buttons change, so an idle joystick doesn't release controls held by
  // keyboard or mouse at every poll.
  if (buttons != m_joyButtons) {
    SetControl(CONTROL_TURNORACTION, buttons & 1, now, false);
    SetControl(CONTROL_FORWARD, buttons & 2, now, false);
    m_joyButtons = buttons;
  }
  float x = OsJoystickGetAxis(s_joystick, 0), y = OsJoystickGetAxis(s_joystick, 1);
  CGUnit_C* mover = CGPlayer_C::GetActivePtr();
  if (buttons & 1) {
    // Speed times elapsed time gives the look distance for this poll. Approach then limits its
    // change to 1 per poll, which smooths sudden stick movements.
    float wx = AxisSpeed(x, 512.0f) * elapsed * (x < 0 ? -1.0f : 1.0f);
    float wy = AxisSpeed(y, 192.0f) * elapsed * (y < 0 ? -1.0f : 1.0f);
    m_joyAxis[0] = Approach(m_joyAxis[0], wx, 1.0f);
    m_joyAxis[1] = Approach(m_joyAxis[1], wy, 1.0f);
    if (CGCamera* camera = Camera())
      camera->OnMouseLook(m_joyAxis[0], -m_joyAxis[1]);
  } else if (std::fabs(x) > 8191.0f) {
    // Maps the deflection beyond the dead zone linearly onto 0 to pi: 20479 is halfway and gives
    // pi / 2. The rate moves by a tenth of pi per poll, so full speed takes about ten polls from
    // rest.
    float wanted = (std::fabs(x) - 8191.0f) / (32767.0f - 8191.0f) * PI;
    float rate   = Approach(m_joyTurnRate, wanted, 0.31415927f);
    if (rate != m_joyTurnRate && mover)
      mover->SetTurnRate(now, rate);
    m_joyTurnRate = rate;
    // When the stick swings across, these two calls pass through a state where the directions
    // cancel or neither is held. UpdateTurn thus sends a stop before the start in the new
    // direction, which it wouldn't do on a direct switch.
    SetControl(CONTROL_TURNRIGHT, x > 0.0f, now, false);
    SetControl(CONTROL_TURNLEFT, x <= 0.0f, now, false);
  } else if (m_joyTurnRate != 0.0f) {
    // A nonzero rate shows that the stick was turning the unit. Zeroing it makes this release
    // happen once, so keyboard turns aren't cleared at every later poll.
    m_joyTurnRate = 0.0f;
    if (mover)
      mover->SetTurnRate(now, PI);
    SetControl(CONTROL_TURNRIGHT, false, now, false);
    SetControl(CONTROL_TURNLEFT, false, now, false);
  }
  // Without a third axis there is no speed control; the speeds are set to 7.5 once and
  // m_joySpeedReset prevents a repeat.
  if (OsJoystickGetNumAxes(s_joystick) < 3) {
    if (!m_joySpeedReset && mover)
      mover->SetAllSpeeds(now, 7.5f);
    m_joySpeedReset = true;
    return;
  }
  // The axis is inverted: -32767 asks for 30, the centre for 0 and 32767 for -30. At 0.5 per poll,
  // going from 0 to 30 takes 60 polls.
  float wanted = -OsJoystickGetAxis(s_joystick, 2) / 32767.0f * 30.0f;
  float speed  = Approach(m_joySpeed, wanted, 0.5f);
  if (speed != m_joySpeed && mover)
    mover->SetAllSpeeds(now, speed);
  m_joySpeed = speed;
}
