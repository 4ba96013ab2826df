// CGWorldFrame: the frame type "WorldFrame" of the in-game interface, a full-screen frame inside
// which the 3-D world is updated and drawn once per painted frame. It owns the game camera, picks
// the object or point of terrain under the mouse, sets the cursor from it, hands keys and mouse
// buttons to the key bindings and relative mouse motion to input control, fades the local player
// when the mouse rests on him or the camera comes close, and keeps the models of objects that left
// the world fading out for two seconds. At most one exists. Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"
#include "Model/Model.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Ui/CGCamera.h"

#include <cstdint>

class CGObject_C;
class CSimpleFrame;
class CTexture;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t WORLDFRAME_KEYNAME_BYTES = 32;
constexpr uint32_t WORLDFRAME_FADEOUT_MS    = 2000;
constexpr uint32_t WORLDFRAME_IDLE_SIT_MS   = 300000;
constexpr uint32_t WORLDFRAME_IDLE_LOGOUT_MS = 1800000;
constexpr uint32_t WORLDFRAME_IDLE_CHATTYPE = 9;

// The ground cursor of a spell that waits for a point.
enum : int32_t { GROUNDCURSOR_VALID = 0, GROUNDCURSOR_INVALID = 1, GROUNDCURSOR_NONE = 3 };
constexpr float    GROUNDCURSOR_MAX_RADIUS     = 20.0f;
constexpr float    GROUNDCURSOR_DEFAULT_RADIUS = 1.3888888f;
constexpr uint32_t GROUNDCURSOR_VALID_COLOR    = 0x4000FF00;
constexpr uint32_t GROUNDCURSOR_INVALID_COLOR  = 0x40FF0000;

// Hit filter bits.
enum : uint32_t {
  HIT_TEST_NOTHING      = 0,
  HIT_TEST_TERRAIN      = 0x1,
  HIT_TEST_GAMEOBJECTS  = 0x2,
  HIT_TEST_UNITS        = 0x4,
  HIT_TEST_PLAYERS      = 0x8,
  HIT_TEST_ACTIVEPLAYER = 0x10,
  HIT_TEST_HELPPVP      = 0x10000,
  HIT_TEST_ASSIST       = 0x20000,
  HIT_TEST_ATTACK       = 0x40000,
  HIT_TEST_ALIVE        = 0x100000,
  HIT_TEST_DEAD         = 0x200000
};

struct CModelRecord {
  CModelRecord*           next;
  HMODEL                  model;       // a reference is held
  float                   distance;    // +infinity until a hit test writes it
  float                   scale;
  uint64_t                guid;
  NQuillan::C3Vector      centre;      // the model's bounding sphere where it was drawn, world space
  float                   radius;      // scaled; negative: no sphere
  CGObject_C*             object;      // found by the pick, valid during it only
  int32_t                 priority;    // the pick's, while it chooses
};

struct CGWorldFramePick {
  uint64_t                guid;        // 0 for terrain
  NQuillan::C3Vector      point;
  float                   distance;
};

// ---- CGWorldFrame ----------------------------------------------------------------------------------
class CGWorldFrame : public CSimpleFrame {
public:
  explicit                CGWorldFrame(CSimpleFrame* parent);
                          ~CGWorldFrame() override;

  // ---- the frame's operations ----------------------------------------------------------------------
  void                    OnFrameUpdate(float elapsedSec) override;
  bool                    OnFrameMouseMove(const CSimpleMouseEvent& event) override;
  void                    RenderDrawLayer(CRenderBatch* batch, uint32_t layer) override;
  void                    OnLeave() override;
  bool                    OnKeyDown(const EvtKeyData& event) override;
  bool                    OnKeyUp(const EvtKeyData& event) override;
  bool                    OnMouseDown(const CSimpleMouseEvent& event) override;
  bool                    OnMouseUp(const CSimpleMouseEvent& event) override;
  bool                    OnMouseWheel(const CSimpleMouseEvent& event) override;
  bool                    OnRelativeMouseMove(const CSimpleMouseEvent& event) override;

  // ---- used by other subsystems --------------------------------------------------------------------
  // Null while there is no world frame.
  static CGWorldFrame*    GetWorldFrame()              { return s_currentWorldFrame; }
  static CGCamera*        GetActiveCamera();
  static void             GetActiveCameraPosition(NQuillan::C3Vector* position);
  static void             GetActiveCameraForward(NQuillan::C3Vector* forward);
  static void             SetCameraTarget(CGObject_C* object);
  // The "WorldFrame" frame type's create function.
  static CSimpleFrame*    Create(CSimpleFrame* parent);
  // The active player's worn models changed.
  static void             OnPlayerEquipmentChanged();
  // Keeps a leaving object's model (and a second one, such as a unit's mount, or null) so that
  // they fade out from alpha after the object is gone.
  static void             AddFadeOutObject(CGObject_C* object, HMODEL secondModel, uint8_t alpha);
  static uint32_t         FadeOutCount();
  // false when the point lies behind the camera; the point written is finite and clamped then.
  static bool             GetScreenCoordinates(const NQuillan::C3Vector& world, NQuillan::C2Vector* out);
  static bool             WorldToScreen(const NQuillan::C3Vector& position, NQuillan::C2Vector* out,
                                        const NQuillan::C44Matrix& viewProj, bool absolute, bool noClamp);
  static void             InvalidateNamePlates();
  static void             SetPlayerCameraAlpha(int alpha);
  static void             SuppressCursorObject();
  static void             AllowCursorObject();
  // button 1 left, 4 right.
  static int              OnWorldClick(uint32_t button, uint32_t time);

  // ---- the world's paint ---------------------------------------------------------------------------
  static void             RenderWorldCallback(void* param);
  void                    UpdateWorld();
  void                    RenderWorld();
  void                    RenderObject(CGObject_C* object, uint32_t pass);
  void                    RenderFadeOutObjects(const NQuillan::C3Vector& camera, const NQuillan::C3Vector& target);
  // Player fade (the frame's own alphas).
  void                    StartPlayerFade(bool out, bool reset);
  void                    UpdatePlayerFade(float elapsed);
  void                    SetPlayerMouseover(uint64_t guid);
  // Five idle minutes sit the player down, thirty log him out; the idle ms.
  int32_t                 UpdateIdle(uint32_t now);

  // ---- picking --------------------------------------------------------------------------------------
  uint32_t                GetHitFilter();
  // 0 nothing, 1 terrain, 2 object; x and y in interface units.
  uint32_t                HitTestPoint(float x, float y, CGWorldFramePick* result);
  uint32_t                HitTestSegment(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, uint32_t filter,
                                         CGWorldFramePick* result);
  void                    AddModelRecord(CGObject_C* object, HMODEL model);
  // With the world matrix the paint placed the object by.
  void                    AddModelRecord(CGObject_C* object, HMODEL model, const NQuillan::C34Matrix& world);
  void                    ReleaseRecords();
  bool                    SetCursorObject(uint64_t guid, float x, float y);
  // The cursor and the ground cursor from a terrain or an object pick.
  void                    UpdateTerrainCursor(const CGWorldFramePick& pick);
  void                    UpdateObjectCursor(const CGWorldFramePick& pick, float x, float y);

  // ---- data ----------------------------------------------------------------------------------------
  CModelRecord*           m_pickList;
  CModelRecord*           m_hitList;
  CModelRecord*           m_freeList;
  CModelRecord**          m_pickTail;            // the last link of m_pickList; null: not known
  uint64_t                m_mouseoverPlayer;
  uint64_t                m_cursorObject;
  uint32_t                m_flags;               // bit 1: the cursor object is suppressed
  NQuillan::C44Matrix     m_viewProj;
  uint32_t                m_namePlateFlags;
  float                   m_elapsed;
  char                    m_keyBindingNames[FRAME_KEY_CODES][WORLDFRAME_KEYNAME_BYTES];
  CGCamera*               m_camera;
  uint32_t                m_frameTick;
  int32_t                 m_playerFadeMode;      // 0 idle, 1 fading out, 2 fading in
  int32_t                 m_playerFadeAlpha;
  int32_t                 m_playerCameraAlpha;
  bool                    m_playerAlphaDirty;
  uint32_t                m_lastInput;           // ms: the last input, for the idle player
  uint32_t                m_inputStamp;          // the root's input time last seen

  static CGWorldFrame*    s_currentWorldFrame;
  // Frames painted since start-up.
  static uint32_t         s_paintCount;
  // The ground cursor: GROUNDCURSOR_*, set again by every frame update under the mouse.
  static int32_t          s_groundCursorState;
  static NQuillan::C3Vector s_groundCursorPoint;
  static float            s_groundCursorRadius;
  // Valid and invalid, loaded with the frame; null without a device or the files.
  static CTexture*        s_spellShadowTexture[2];

  void                    RenderGroundCursor();
  static void             ReleaseGroundCursor();

private:
  template <class TEST>
  uint32_t                Narrow(TEST pass);
  uint64_t                PickObjects(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, uint32_t filter,
                                      float* distance);
  bool                    PassesHitFilter(CGObject_C* object, uint32_t filter);
  void                    UpdatePlayerMouseover(float distance);
  void                    ApplyPlayerAlpha();
  void                    ClearMouseover();
  void                    UpdateUnits();
  void                    UpdateCameraTarget();
  int                     ProcessBinding(const char* name, uint32_t time, int pressed);
};
