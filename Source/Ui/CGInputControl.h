// CGInputControl: turns the player's movement commands into movement of the unit he controls (the
// active mover). Key bindings call its 21 script functions with a key's down and up; the world
// frame hands it relative mouse motion and asks it to poll the joystick each frame. It keeps one
// word of control bits, combines them into move, strafe, turn and pitch starts and stops on the
// mover, tells a click from a drag and starts and ends the camera's free look. One instance,
// from client start-up to shut-down. Main thread only.
#pragma once

#include <cstdint>

class CGUnit_C;

// ---- control bits ----------------------------------------------------------------------------------
enum : uint32_t {
  CONTROL_TURNORACTION   = 0x1,      // right mouse button: mouse steering
  CONTROL_CAMERAORSELECT = 0x4,      // left mouse button: free look
  CONTROL_MOUSEMASK      = 0x7,
  CONTROL_FORWARD        = 0x8,
  CONTROL_BACKWARD       = 0x10,
  CONTROL_STRAFELEFT     = 0x20,
  CONTROL_STRAFERIGHT    = 0x40,
  CONTROL_TURNLEFT       = 0x80,
  CONTROL_TURNRIGHT      = 0x100,
  CONTROL_PITCHUP        = 0x200,
  CONTROL_PITCHDOWN      = 0x400,
  CONTROL_AUTORUN        = 0x800,
  CONTROL_MOVESTARTED    = 0x1000,
  CONTROL_STRAFESTARTED  = 0x2000,
  CONTROL_TURNSTARTED    = 0x4000,
  CONTROL_PITCHSTARTED   = 0x8000,
  CONTROL_ALL            = 0xFFFF
};

constexpr uint32_t INPUTCONTROL_DRAG_MS      = 800;
constexpr uint32_t INPUTCONTROL_DRAGMOVE_MS  = 200;
constexpr float    INPUTCONTROL_DRAG_UNITS   = 8.0f;

// ---- CGInputControl --------------------------------------------------------------------------------
class CGInputControl {
public:
  static void             Create();
  static void             Destroy();
  // Null before Create and after Destroy (the assertion reports it).
  static CGInputControl*  GetActive();

  // The movement state the bits hold applied again at time (default: now).
  static void             UpdateMovement();
  static void             UpdateMovement(uint32_t time);
  static void             ClearControlBit(uint32_t bits);
  // The unit may be steered by the player (alive too unless ignoreHealth).
  static bool             IsControllable(CGUnit_C* unit, bool ignoreHealth);
  static bool             CanMouseSteer();
  static void             SetFacingFromCamera(uint32_t time, float facing, float pitch, bool direct);
  static void             OnMouseMove(float dx, float dy);
  static void             UpdateJoystick(float elapsed);
  static void             RegisterScriptFunctions();
  static void             UnregisterScriptFunctions();

  void                    SetControl(uint32_t bit, bool on, uint32_t time, bool keep);
  bool                    SetControlBit(uint32_t bit, uint32_t time);
  bool                    ClearControlBit(uint32_t bits, uint32_t time, bool keep);
  void                    SetClickAction(int32_t action);
  bool                    IsDrag(uint32_t now) const;
  bool                    IsDragging(uint32_t now) const;
  uint32_t                GetFlags() const             { return m_flags; }

  // ---- data ----------------------------------------------------------------------------------------
  uint32_t                m_flags        = 0;
  float                   m_dragX        = 0.0f;
  float                   m_dragY        = 0.0f;
  uint32_t                m_moveFrame    = 0;
  uint32_t                m_pressTick    = 0;
  int32_t                 m_clickAction  = 0;     // 0 none, 1 select, 2 action
  // The joystick's state.
  uint32_t                m_joyButtons   = 0;
  float                   m_joyAxis[2]   = {0.0f, 0.0f};
  float                   m_joyTurnRate  = 0.0f;
  float                   m_joySpeed     = 0.0f;
  bool                    m_joySpeedReset = false;

private:
  void                    Apply(uint32_t time);
  void                    UpdateMove(CGUnit_C* mover, uint32_t time);
  void                    UpdateStrafe(CGUnit_C* mover, uint32_t time);
  void                    UpdateTurn(CGUnit_C* mover, uint32_t time);
  void                    UpdatePitch(CGUnit_C* mover, uint32_t time);
  void                    PollJoystick(float elapsed);
};
