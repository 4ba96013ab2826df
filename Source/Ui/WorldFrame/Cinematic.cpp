// In-game cinematics: a sequence of up to eight camera flights along the animated camera of a
// camera model placed in the world, with the sequence's music, a sound per camera, and a fade
// through black between cameras and at both ends. The 3-D cursor is hidden while one plays.
#include "Ui/WorldFrame/Cinematic.h"

#include "Base/CDataStore.h"
#include "Base/Handle.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/OsSound.h"
#include "Services/AsyncFileRead.h"
#include "Services/Camera.h"
#include "Services/DataMgr.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGCamera.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScreenFade.h"
#include "WorldClient/World.h"

using NQuillan::C3Vector;

namespace {

constexpr uint32_t EVENT_CINEMATIC_START   = 353;
constexpr uint32_t EVENT_CINEMATIC_STOP    = 354;
constexpr uint32_t CMSG_NEXT_CINEMATIC     = 238;
constexpr uint32_t CMSG_COMPLETE_CINEMATIC = 239;
constexpr uint32_t CINEMATIC_CAMERAS       = 8;
constexpr float    CINEMATIC_FADE_SECONDS  = 0.25f;
constexpr float    PRELOAD_SQUARED         = 2500.0f;   // 50 units

// The state of one cinematic, carried from callback to callback. CinematicStart fills it and fades
// to black, OnStartFaded starts the first flight, OnCameraFinished and OnCameraFaded step to the
// next, and End clears it. The playing flag guards the whole chain: a fade or flight callback that
// arrives after End finds it false and does nothing. The struct is reset by assignment, so the
// sounds it holds must be released first.
struct CINEMATICSTATE {
  bool                         playing       = false;
  const CinematicSequencesRec* sequence      = nullptr;
  Sound*                       sequenceMusic = nullptr;
  uint32_t                     cameraIndex   = 0;
  const CinematicCameraRec*    camera        = nullptr;
  Sound*                       cameraMusic   = nullptr;
  // Whether zone music was running at the start. End lifts the stop only then, so music that was
  // already stopped stays stopped.
  bool                         zoneMusicOn   = false;
};
CINEMATICSTATE s_cinematic;

void SendEmpty(uint32_t msgId) {
  CDataStore msg;
  msg.Put(msgId);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

// An id of 0 marks an empty camera slot and gives null without a lookup.
const CinematicCameraRec* CameraRecord(int32_t id) { return id ? g_cinematicCameraDB.GetRecord(id) : nullptr; }

float SquaredDistance(const C3Vector& a, const C3Vector& b) {
  C3Vector d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Where camera 0 of the model starts, the model placed at the record's origin and facing; false
// when the model does not load or has no camera 0.
bool FlightStart(const CinematicCameraRec* record, C3Vector* out) {
  if (!record->m_Model || !*record->m_Model)
    return false;
  CStatus status;
  HMODEL  model = ModelCreate(record->m_Model, nullptr, &status);
  SysMessageAddStatus(&status, SYSMSG_MODELS);
  if (!model)
    return false;
  // Waits for the model by pumping the file reads. The loop leaves early when no read is pending,
  // since nothing more could arrive, and the 1000 rounds bound the wait.
  for (int round = 0; round < 1000 && !ModelIsLoaded(model, 0); ++round) {
    AsyncFileReadPoll(nullptr, nullptr);
    if (!AsyncFileReadIsBusy())
      break;
    AsyncFileReadWaitAll();
  }
  HCAMERA camera = ModelIsLoaded(model, 0) ? ModelGetCamera(model, 0) : nullptr;
  if (camera) {
    C3Vector origin(record->m_Origin[0], record->m_Origin[1], record->m_Origin[2]);
    // The camera's position is wanted in world space, so the cameras are updated as if the model
    // stood at the record's origin and facing, z up, at scale 1, before the position is read.
    ModelUpdateCamerasAt(model, origin, record->m_OriginFacing, C3Vector(0.0f, 0.0f, 1.0f), 1.0f);
    DataMgrGetVector(camera, CAMERA_POSITION, out);
    HandleClose(camera);
  }
  HandleClose(model);
  // Both handles are closed by now; the pointer serves only as the answer to whether a camera was
  // found.
  return camera != nullptr;
}

void RefreshWorld() {
  ObjectRefreshAllVisible();
  AsyncFileReadWaitAll();
}

int  OnCameraFinished(void*);
void End();

// Starts the flight of s_cinematic.camera, with the screen already black. False means nothing is
// flying and the caller must call End. This is also how a sequence ends normally: after the last
// camera the record is null.
bool CameraStart() {
  CGCamera* camera = CGWorldFrame::GetActiveCamera();
  if (!camera) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "Cinematic without a game camera");
    return false;
  }
  const CinematicCameraRec* record = s_cinematic.camera;
  if (!record)
    return false;
  C3Vector start;
  if (!FlightStart(record, &start)) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "Cinematic camera %d: model %s did not load", record->m_ID,
                     record->m_Model ? record->m_Model : "");
    return false;
  }
  // The distance is squared on both sides. A start 30 by 40 units away gives exactly 2500 and is
  // not preloaded; anything farther is.
  if (SquaredDistance(start, camera->m_position) > PRELOAD_SQUARED)
    CWorld::PreloadAt(start);
  C3Vector origin(record->m_Origin[0], record->m_Origin[1], record->m_Origin[2]);
  if (!camera->SetCinematicModel(record->m_Model, origin, record->m_OriginFacing, OnCameraFinished, nullptr))
    return false;
  // Blocks until the pending reads are done, so it comes before the fade in.
  RefreshWorld();
  s_cinematic.cameraMusic = SoundInterfacePlayCinematicSound(record->m_Column2, 1);
  ScreenFadeIn(nullptr, nullptr, CINEMATIC_FADE_SECONDS);
  return true;
}

void OnStartFaded(void*) {
  if (!s_cinematic.playing)
    return;
  if (GameUIHooks().LoadingScreenDisable)
    GameUIHooks().LoadingScreenDisable();
  CGScriptEvents::SignalEvent(EVENT_CINEMATIC_START);
  if (!CameraStart())
    End();
}

// Steps to the next camera while the screen is black. The index is raised before use, so camera 0
// is followed by slot 1; after slot 7 it becomes 8 and the bound test stops the read past the
// array. An empty slot ends the sequence too, and no next-camera message is sent then.
void OnCameraFaded(void*) {
  if (!s_cinematic.playing)
    return;
  s_cinematic.camera = nullptr;
  Sound::Release(&s_cinematic.cameraMusic);
  if (const CinematicSequencesRec* sequence = s_cinematic.sequence) {
    uint32_t next = ++s_cinematic.cameraIndex;
    if (next < CINEMATIC_CAMERAS && sequence->m_Camera[next]) {
      SendEmpty(CMSG_NEXT_CINEMATIC);
      s_cinematic.camera = CameraRecord(sequence->m_Camera[next]);
    }
  }
  if (!CameraStart())
    End();
}

int OnCameraFinished(void*) {
  if (s_cinematic.playing)
    ScreenFadeStart(OnCameraFaded, nullptr, CINEMATIC_FADE_SECONDS);
  return 0;
}

void OnStopFaded(void*) { End(); }

// Safe to call twice, as the second call finds playing false. The view goes back to the camera's
// target, whose surroundings are preloaded when it is far away. The completion message is sent
// however the cinematic ended, even if no camera ever flew.
void End() {
  if (!s_cinematic.playing)
    return;
  CGScriptEvents::SignalEvent(EVENT_CINEMATIC_STOP);
  CGCamera* camera = CGWorldFrame::GetActiveCamera();
  if (camera) {
    CGObject_C* target = camera->GetTarget() ? ClntObjMgrGetObjectPtr(camera->GetTarget()) : nullptr;
    if (target) {
      C3Vector position;
      target->GetPosition(&position);
      if (SquaredDistance(position, camera->m_position) > PRELOAD_SQUARED)
        CWorld::PreloadAt(position);
    }
    camera->ClearCinematicModel();
  }
  RefreshWorld();
  Sound::Release(&s_cinematic.cameraMusic);
  Sound::Release(&s_cinematic.sequenceMusic);
  if (s_cinematic.zoneMusicOn)
    SoundInterfaceStopZoneMusic(false);
  s_cinematic = CINEMATICSTATE();
  SendEmpty(CMSG_COMPLETE_CINEMATIC);
  CGGameUI::ShowCursor();
  ScreenFadeIn(nullptr, nullptr, CINEMATIC_FADE_SECONDS);
}

}  // namespace

// An unknown sequence is not refused: its record and camera stay null, the fade runs, the start
// event is raised, CameraStart fails and End raises the stop event and sends the completion
// message.
void CinematicStart(uint32_t sequence) {
  if (s_cinematic.playing) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "Cinematic %u ignored: another plays", sequence);
    return;
  }
  s_cinematic         = CINEMATICSTATE();
  s_cinematic.playing = true;
  // Numbers of 2^31 and above turn negative in the cast and give no record.
  s_cinematic.sequence = (int32_t)sequence >= 0 ? g_cinematicSequencesDB.GetRecord((int32_t)sequence) : nullptr;
  if (const CinematicSequencesRec* record = s_cinematic.sequence) {
    s_cinematic.sequenceMusic = SoundInterfacePlayCinematicSound(record->m_SoundID, 0);
    s_cinematic.camera        = CameraRecord(record->m_Camera[0]);
  }
  s_cinematic.zoneMusicOn = !SoundInterfaceIsZoneMusicStopped();
  if (s_cinematic.zoneMusicOn)
    SoundInterfaceStopZoneMusic(true);
  CGGameUI::HideCursor();
  ScreenFadeStart(OnStartFaded, nullptr, CINEMATIC_FADE_SECONDS);
}

// Ends at once, without the fade to black that CinematicRequestStop puts first.
void CinematicStop() { End(); }

void CinematicRequestStop() {
  if (!s_cinematic.playing)
    return;
  // Only the camera's sound stops here. The sequence music and the playing flag last until End
  // runs behind the black screen.
  Sound::Release(&s_cinematic.cameraMusic);
  ScreenFadeStart(OnStopFaded, nullptr, CINEMATIC_FADE_SECONDS);
}

bool CinematicIsPlaying() { return s_cinematic.playing; }
