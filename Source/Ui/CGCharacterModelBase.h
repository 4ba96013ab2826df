// CGCharacterModelBase: the frame type "PlayerModel", a model frame that shows a unit's paper-doll
// model lit by its own light, seen through the model's camera 1 or a default camera, and turned
// about z by a rotation that scripts set. The tabard designer derives from it. The code lives in
// the world frame's module (Source/Ui/WorldFrame), above the units it reads. Main thread only.
#pragma once

#include "Frame/CSimpleModel.h"

#include <cstdint>

struct FrameScript_Class;

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t  CHARMODEL_CAMERA_INDEX   = 1;
constexpr float    CHARMODEL_DEFAULT_FOV    = 0.5f;
constexpr float    CHARMODEL_DEFAULT_NEAR   = 1.0f / 36.0f;

// ---- CGCharacterModelBase --------------------------------------------------------------------
class CGCharacterModelBase : public CSimpleModel {
public:
  explicit                CGCharacterModelBase(CSimpleFrame* parent);
                          ~CGCharacterModelBase() override;

  const FrameScript_Class* GetScriptClass() override;
  void                    PlaceModel() override;

  // Given the new model before it is shown.
  virtual void            OnModelCreated(HMODEL model);
  // Whether the frame takes a private copy of the paper-doll model instead of sharing it.
  virtual bool            WantsPrivateModel();

  // The unit's paper-doll model, camera and light; a unit not in view changes nothing else.
  void                    SetUnit(uint64_t guid);
  // Without a camera by index or a camera: one looking at the model's bounding sphere.
  void                    TryDefaultCamera();

  static CSimpleFrame*    Create(CSimpleFrame* parent);
  static const FrameScript_Class* ScriptClass();
  static void             RegisterScriptMethods();
  static void             UnregisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  uint64_t                m_unitGUID;        // 0: none
  float                   m_rotation;        // radians about z, replacing the facing
};
