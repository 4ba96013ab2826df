// WorldFrameHooks: what the interface, the objects and the game features ask of the world frame,
// the game camera, input control and the cursor, whose code (Source/Ui/WorldFrame) sits above
// them. That module installs its answers at start-up (WorldFrameInstallHooks, from the client's
// initialisation); until then a hook does nothing and answers "none": no frame is made, no icon
// shown, and a point lies off the screen. The current world frame, its active camera and the
// tracked object are read directly (CGWorldFrame.h, CGGameUI.h). Main thread only.
#pragma once

#include "Model/Model.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"

#include <cstdint>

class CGCamera;
class CGObject_C;
class CSimpleFrame;

// ---- hooks -----------------------------------------------------------------------------------
struct WORLDFRAMEHOOKS {
  // the world frame (CGWorldFrame)
  CSimpleFrame* (*Create)                 (CSimpleFrame* parent);   // the "WorldFrame" frame type
  CSimpleFrame* (*CreatePlayerModel)      (CSimpleFrame* parent);   // "PlayerModel" (CGCharacterModelBase)
  CSimpleFrame* (*CreateTabardModel)      (CSimpleFrame* parent);   // "TabardModel" (CGTabardModelFrame)
  void          (*SetCameraTarget)        (CGObject_C* object);
  void          (*OnPlayerEquipmentChanged)();
  void          (*AddFadeOutObject)       (CGObject_C* object, HMODEL secondModel, uint8_t alpha);
  bool          (*GetScreenCoordinates)   (const NQuillan::C3Vector& world, NQuillan::C2Vector* out);
  // the game camera (CGCamera)
  void          (*CameraSetTransport)     (CGCamera* camera, uint64_t transportGUID);
  void          (*CameraAddCameraShakeAt) (CGCamera* camera, uint32_t shakeId, const NQuillan::C3Vector& position);
  // input control (CGInputControl)
  void          (*InputUpdateMovement)    ();
  void          (*InputClearControlBit)   (uint32_t bits);
  // the cursor (CGCursor)
  void          (*CursorInitialize)       ();
  void          (*CursorDestroy)          ();
  int32_t       (*CursorSetCursorType)    (int32_t type);   // CURSORTYPE; answers the type
  void          (*CursorSetDefaultCursorType)(int32_t type);
  int           (*CursorSetMoneyIcon)     (uint32_t copper);
  int           (*CursorSetIcon)          (const char* texturePath);
  void          (*CursorClearMoney)       ();
  void          (*CursorClearIcon)        ();
  void          (*CursorSetItem)          (CGObject_C* item);
  void          (*CursorSetItemById)      (uint32_t displayId);
  // the minimap (CGMinimapFrame)
  CSimpleFrame* (*MinimapCreate)          (CSimpleFrame* parent);   // the "Minimap" frame type
  void          (*MinimapInitialize)      (uint32_t mapId);
  void          (*MinimapShutdown)        ();
  void          (*MinimapPing)            (uint64_t guid, float x, float y);
  // the character windows (CGContainerFrame, CGBankFrame, CGPaperDollInfoFrame)
  void          (*ContainerItemChanged)   (uint64_t itemGUID);
  void          (*ContainerCooldownUpdate)(uint64_t containerGUID);
  void          (*ContainerOpenBag)       (uint64_t containerGUID);
  void          (*BankOpen)               (uint64_t bankerGUID);
  void          (*InventoryItemChanged)   (uint64_t itemGUID);
  void          (*UpdateSkills)           ();
  // the quest log (CGQuestLog::UpdateQuestLog and ClearQuestPoint)
  void          (*QuestLogUpdate)         (int rebuild);
  void          (*QuestLogClearQuestPoint)(uint32_t questId);
  // the world map (CGWorldMap::SetMapToCurrentZone), told on the first zone text of a world
  void          (*WorldMapSetToCurrentZone)();
  // cinematics (Cinematic.cpp)
  void          (*CinematicStart)         (uint32_t sequence);
  void          (*CinematicStop)          ();
  void          (*CinematicRequestStop)   ();
};

// ---- interface -------------------------------------------------------------------------------
// The non-null members replace the installed ones; null restores every default.
void                   WorldFrameSetHooks(const WORLDFRAMEHOOKS* hooks);

// Written by the setter alone; read inline, so a hooked call costs one indirect call.
extern WORLDFRAMEHOOKS g_worldFrameHooks;
inline const WORLDFRAMEHOOKS& WorldFrameHooks() { return g_worldFrameHooks; }
