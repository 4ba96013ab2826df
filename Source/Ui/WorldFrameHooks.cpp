// The world frame's hooks, and the little of its state that the modules below it read: the
// current frame, the frames painted, its active camera and the object the camera follows.
#include "Ui/WorldFrameHooks.h"

#include "Ui/CGBankFrame.h"
#include "Ui/CGCamera.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/GameUIHooks.h"
#include "YErr.h"

#include <cinttypes>

#include <cmath>

// ---- the world frame's state ---------------------------------------------------------------------
CGWorldFrame* CGWorldFrame::s_currentWorldFrame;
uint32_t      CGWorldFrame::s_paintCount;

// A missing world frame trips the assertion, and where execution continues the answer is null. The
// two getters below build on this and test the pointer again. The result can also be null with a
// frame present, if the frame has no camera yet.
CGCamera* CGWorldFrame::GetActiveCamera() {
  YASSERT(s_currentWorldFrame && "s_currentWorldFrame");
  return s_currentWorldFrame ? s_currentWorldFrame->m_camera : nullptr;
}

// Writes through the pointer only when there is a camera. Without one the caller's vector keeps
// its old contents, so set it to a usable value before the call.
void CGWorldFrame::GetActiveCameraPosition(NQuillan::C3Vector* position) {
  YASSERT(position && "position");
  CGCamera* camera = GetActiveCamera();
  if (position && camera)
    *position = camera->m_position;
}

// Leaves the vector untouched without a camera, as the position getter does. The direction is
// worked out by the camera on each call, not read from a field.
void CGWorldFrame::GetActiveCameraForward(NQuillan::C3Vector* forward) {
  YASSERT(forward && "position");
  CGCamera* camera = GetActiveCamera();
  if (forward && camera)
    *forward = camera->GetForward();
}

// Interface units (0.8 x 0.6); the name displays and floating texts below the frame use it too.
bool CGWorldFrame::WorldToScreen(const NQuillan::C3Vector& position, NQuillan::C2Vector* out,
                                 const NQuillan::C44Matrix& m, bool absolute, bool noClamp) {
  // With absolute set, the point is made relative to the camera before the matrix is applied, so
  // the matrix must then carry no camera translation of its own. Without a frame or camera the
  // subtraction is skipped and the point goes in as given.
  NQuillan::C3Vector p = position;
  if (absolute && s_currentWorldFrame && s_currentWorldFrame->m_camera)
    p = p - s_currentWorldFrame->m_camera->m_position;
  // The point is a row vector with an implied fourth component of 1, so d0, d1 and d3 are the
  // translation terms. The depth column is left out because only x, y and w are needed here.
  double x = p.x * m.a0 + p.y * m.b0 + p.z * m.c0 + m.d0;
  double y = p.x * m.a1 + p.y * m.b1 + p.z * m.c1 + m.d1;
  double w = p.x * m.a3 + p.y * m.b3 + p.z * m.c3 + m.d3;
  // The small positive limit keeps the divisions below away from zero and rejects points behind
  // the camera, whose quotients would be mirrored onto the screen.
  bool   inFront = w > 1e-6;
  // Maps the quotient from -1..1 to 0..0.8 across and 0..0.6 up. For example x / w = 0.5 gives 1.5
  // * 0.5 * 0.8 = 0.6, and y / w = -0.5 gives 0.5 * 0.5 * 0.6 = 0.15.
  double sx = inFront ? ((x / w) + 1.0) * 0.5 * 0.8f : 0.0;
  double sy = inFront ? ((y / w) + 1.0) * 0.5 * 0.6f : 0.0;
  // Bad input or an overflow can still give an infinity or a NaN here. A NaN would pass through
  // the clamp below, since its comparisons are all false, so it is replaced first.
  if (!std::isfinite(sx))
    sx = 0.0;
  if (!std::isfinite(sy))
    sy = 0.0;
  // A point behind the camera is clamped even without the clamp, so the result stays finite.
  if (!noClamp || !inFront) {
    // A point off the side is moved to the nearest edge: 0.95 across becomes 0.8. Callers that
    // must tell an off-screen point from one on the edge need noClamp and their own range check.
    sx = sx <= 0.0 ? 0.0 : sx >= 0.8f ? 0.8f : sx;
    sy = sy <= 0.0 ? 0.0 : sy >= 0.6f ? 0.6f : sy;
  }
  // The output is written in every case and is not checked for null. A point behind the camera
  // gives (0, 0).
  out->x = (float)sx;
  out->y = (float)sy;
  // True means in front of the camera, not inside the screen's bounds.
  return inFront;
}

// The object the game camera follows, 0 without a world frame.
uint64_t CGGameUI::GetCurrentObjectTrack() {
  // Tests the frame itself instead of going through GetActiveCamera, so asking before a world
  // frame exists gives 0 without an assertion.
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  return frame && frame->m_camera ? frame->m_camera->GetTarget() : 0;
}

// ---- hooks ---------------------------------------------------------------------------------------
namespace {

// What a hook answers before the world frame's module installs it.
const WORLDFRAMEHOOKS s_defaults = {
    .Create                          = [](CSimpleFrame*) { return (CSimpleFrame*)nullptr; },
    .CreatePlayerModel               = [](CSimpleFrame*) { return (CSimpleFrame*)nullptr; },
    .CreateTabardModel               = [](CSimpleFrame*) { return (CSimpleFrame*)nullptr; },
    .SetCameraTarget                 = [](CGObject_C*) {},
    .OnPlayerEquipmentChanged        = [] {},
    .AddFadeOutObject                = [](CGObject_C*, HMODEL, uint8_t) {},
    .GetScreenCoordinates            = [](const NQuillan::C3Vector&, NQuillan::C2Vector* out) {
      *out = NQuillan::C2Vector(0.0f, 0.0f);
      // The zeros above leave the output defined for a caller that ignores this result.
      return false;
    },
    .CameraSetTransport              = [](CGCamera*, uint64_t) {},
    .CameraAddCameraShakeAt          = [](CGCamera*, uint32_t, const NQuillan::C3Vector&) {},
    .InputUpdateMovement             = [] {},
    .InputClearControlBit            = [](uint32_t) {},
    .CursorInitialize                = [] {},
    .CursorDestroy                   = [] {},
    .CursorSetCursorType             = [](int32_t type) { return type; },
    .CursorSetDefaultCursorType      = [](int32_t) {},
    .CursorSetMoneyIcon              = [](uint32_t) { return 0; },
    .CursorSetIcon                   = [](const char*) { return 0; },
    .CursorClearMoney                = [] {},
    .CursorClearIcon                 = [] {},
    .CursorSetItem                   = [](CGObject_C*) {},
    .CursorSetItemById               = [](uint32_t) {},
    .MinimapCreate                   = [](CSimpleFrame*) { return (CSimpleFrame*)nullptr; },
    .MinimapInitialize               = [](uint32_t) {},
    .MinimapShutdown                 = [] {},
    .MinimapPing                     = [](uint64_t, float, float) {},
    .ContainerItemChanged            = [](uint64_t) {},
    .ContainerCooldownUpdate         = [](uint64_t) {},
    .ContainerOpenBag                = [](uint64_t) {},
    .BankOpen                        = [](uint64_t) {},
    .InventoryItemChanged            = [](uint64_t) {},
    .UpdateSkills                    = [] {},
    .QuestLogUpdate                  = [](int) {},
    .QuestLogClearQuestPoint         = [](uint32_t) {},
    .WorldMapSetToCurrentZone        = [] {},
    .CinematicStart                  = [](uint32_t) {},
    .CinematicStop                   = [] {},
    .CinematicRequestStop            = [] {},
};

// Both arguments must have the same function pointer type, so pairing two hooks of different
// signatures does not compile. A null leaves the installed hook in place, which keeps the table
// free of null entries.
template <typename PROC>
void Take(PROC* installed, PROC given) {
  if (given)
    *installed = given;
}

}  // namespace

// Starts as a full copy of the defaults, defined earlier in this source so that they are filled in
// first. Since every member has a default and Take drops nulls, callers use a hook without testing
// it.
WORLDFRAMEHOOKS g_worldFrameHooks = s_defaults;

// A table is merged over what is installed now, not over the defaults, so several modules can each
// supply their own part. A table with just BankOpen set changes that one hook; where two supply
// the same hook, the later call wins.
void WorldFrameSetHooks(const WORLDFRAMEHOOKS* hooks) {
  if (!hooks) {
    // This drops the hooks of every installer at once, not just those of the caller.
    g_worldFrameHooks = s_defaults;
    return;
  }
  WORLDFRAMEHOOKS& h = g_worldFrameHooks;
  // Each member of the struct needs its line here and an entry in s_defaults. Without the line an
  // installed hook is silently ignored; without the default the pointer is null until something is
  // installed.
  Take(&h.Create, hooks->Create);
  Take(&h.CreatePlayerModel, hooks->CreatePlayerModel);
  Take(&h.CreateTabardModel, hooks->CreateTabardModel);
  Take(&h.SetCameraTarget, hooks->SetCameraTarget);
  Take(&h.OnPlayerEquipmentChanged, hooks->OnPlayerEquipmentChanged);
  Take(&h.AddFadeOutObject, hooks->AddFadeOutObject);
  Take(&h.GetScreenCoordinates, hooks->GetScreenCoordinates);
  Take(&h.CameraSetTransport, hooks->CameraSetTransport);
  Take(&h.CameraAddCameraShakeAt, hooks->CameraAddCameraShakeAt);
  Take(&h.InputUpdateMovement, hooks->InputUpdateMovement);
  Take(&h.InputClearControlBit, hooks->InputClearControlBit);
  Take(&h.CursorInitialize, hooks->CursorInitialize);
  Take(&h.CursorDestroy, hooks->CursorDestroy);
  Take(&h.CursorSetCursorType, hooks->CursorSetCursorType);
  Take(&h.CursorSetDefaultCursorType, hooks->CursorSetDefaultCursorType);
  Take(&h.CursorSetMoneyIcon, hooks->CursorSetMoneyIcon);
  Take(&h.CursorSetIcon, hooks->CursorSetIcon);
  Take(&h.CursorClearMoney, hooks->CursorClearMoney);
  Take(&h.CursorClearIcon, hooks->CursorClearIcon);
  Take(&h.CursorSetItem, hooks->CursorSetItem);
  Take(&h.CursorSetItemById, hooks->CursorSetItemById);
  Take(&h.MinimapCreate, hooks->MinimapCreate);
  Take(&h.MinimapInitialize, hooks->MinimapInitialize);
  Take(&h.MinimapShutdown, hooks->MinimapShutdown);
  Take(&h.MinimapPing, hooks->MinimapPing);
  Take(&h.ContainerItemChanged, hooks->ContainerItemChanged);
  Take(&h.ContainerCooldownUpdate, hooks->ContainerCooldownUpdate);
  Take(&h.ContainerOpenBag, hooks->ContainerOpenBag);
  Take(&h.BankOpen, hooks->BankOpen);
  Take(&h.InventoryItemChanged, hooks->InventoryItemChanged);
  Take(&h.UpdateSkills, hooks->UpdateSkills);
  Take(&h.QuestLogUpdate, hooks->QuestLogUpdate);
  Take(&h.QuestLogClearQuestPoint, hooks->QuestLogClearQuestPoint);
  Take(&h.WorldMapSetToCurrentZone, hooks->WorldMapSetToCurrentZone);
  Take(&h.CinematicStart, hooks->CinematicStart);
  Take(&h.CinematicStop, hooks->CinematicStop);
  Take(&h.CinematicRequestStop, hooks->CinematicRequestStop);
}

// ---- the character windows' entry points for the modules below them -----------------------------
void CGContainerFrame::OnItemChanged(uint64_t itemGUID) {
  // The tap is given the call as text before the hook runs, so it is told even while the default
  // hook does nothing. The GUID is padded to 16 hex digits: 0x1A2B reads 0x0000000000001A2B.
  GameUITapCall("CGContainerFrame::OnItemChanged(0x%016" PRIX64 ")", itemGUID);
  g_worldFrameHooks.ContainerItemChanged(itemGUID);
}
void CGContainerFrame::SignalCooldownUpdate(uint64_t containerGUID) {
  GameUITapCall("CGContainerFrame::SignalCooldownUpdate(0x%016" PRIX64 ")", containerGUID);
  g_worldFrameHooks.ContainerCooldownUpdate(containerGUID);
}
void CGContainerFrame::OpenBag(uint64_t containerGUID) {
  GameUITapCall("CGContainerFrame::OpenBag(0x%016" PRIX64 ")", containerGUID);
  g_worldFrameHooks.ContainerOpenBag(containerGUID);
}
void CGBankFrame::Open(uint64_t bankerGUID) {
  GameUITapCall("CGBankFrame::Open(0x%016" PRIX64 ")", bankerGUID);
  g_worldFrameHooks.BankOpen(bankerGUID);
}
void CGPaperDollInfoFrame::OnInventoryItemChanged(uint64_t itemGUID) {
  GameUITapCall("CGPaperDollInfoFrame::OnInventoryItemChanged(0x%016" PRIX64 ")", itemGUID);
  g_worldFrameHooks.InventoryItemChanged(itemGUID);
}
void CGGameUI::StartCinematic(uint32_t sequence) {
  GameUITapCall("CGGameUI::StartCinematic(%u)", sequence);
  g_worldFrameHooks.CinematicStart(sequence);
}
void CGGameUI::StopCinematic() {
  GameUITapCall("CGGameUI::StopCinematic");
  g_worldFrameHooks.CinematicStop();
}
// Uses a hook of its own, separate from StopCinematic, so the installed module can treat a request
// differently from a stop.
void CGGameUI::RequestStopCinematic() {
  GameUITapCall("CGGameUI::RequestStopCinematic");
  g_worldFrameHooks.CinematicRequestStop();
}
void CGPaperDollInfoFrame::UpdateSkills() {
  GameUITapCall("CGPaperDollInfoFrame::UpdateSkills");
  // This calls the table's member, not the method itself, so there is no recursion.
  g_worldFrameHooks.UpdateSkills();
}

// ---- the quest log's calls from the modules below the world frame ------------------------------
void CGQuestLog::UpdateQuestLog(int rebuild) { WorldFrameHooks().QuestLogUpdate(rebuild); }
// The quest log's calls go straight to the hook and, unlike the entry points above, do not report
// to the tap.
void CGQuestLog::ClearQuestPoint(uint32_t questId) { WorldFrameHooks().QuestLogClearQuestPoint(questId); }
// Ends in the same hook as ClearQuestPoint, so replacing QuestLogClearQuestPoint changes both.
void CGGameUI::ForgetQuest(uint32_t questId) { CGQuestLog::ClearQuestPoint(questId); }
