// CSimpleModel: the frame behind "Model", one animated model drawn inside the frame's rectangle
// from a callback of its ARTWORK layer, with its own projection, an optional camera of the model
// file, an optional frame light and optional fog. Without a camera the model is laid out in
// interface units from the frame's bottom-left corner. Game model frames derive from it and
// replace PlaceModel, the placement each time the frame is drawn. Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"

#include "Model/Model.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Services/Camera.h"
#include "gx/CGxLight.h"

#include <cstdint>

// m_modelFlags
constexpr uint32_t MODELFRAME_SETUP        = 0x1;   // bounds and camera taken
constexpr uint32_t MODELFRAME_FOG          = 0x2;
constexpr uint32_t MODELFRAME_CAMERA_INDEX = 0x4;   // m_cameraIndex waits for the set-up

constexpr uint32_t MODELFRAME_ICON_TEXTURE = 14;    // the replaceable id of ReplaceIconTexture

// ---- CSimpleModel ----------------------------------------------------------------------------
class CSimpleModel : public CSimpleFrame {
public:
  explicit                CSimpleModel(CSimpleFrame* parent);
                          ~CSimpleModel() override;

  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  float                   GetWidth() override;
  float                   GetHeight() override;
  const FrameScript_Class* GetScriptClass() override;
  void                    LoadScripts(const XMLNode* node, CStatus* status) override;
  void                    SetFrameAlpha(uint8_t alpha) override;
  void                    RenderDrawLayer(CRenderBatch* batch, uint32_t layer) override;

  // The placement each time the frame is drawn; derived frames replace it.
  virtual void            PlaceModel();

  // A new reference to model (null: none).
  void                    SetModel(HMODEL model);
  void                    SetModel(const char* file, const MODELCREATEPARAMS* params, CStatus* status);
  bool                    IsReadyForSetup();
  void                    SetupModel();
  void                    SetCamera(HCAMERA camera);
  // Without a set-up model the index waits for the set-up.
  void                    SetCameraIndex(int32_t index);
  void                    SetLight(const CGxLight& light);
  void                    SetSequence(int32_t sequence);
  int                     SetSequenceTime(int32_t sequence, int32_t time);
  int                     AdvanceTime();
  void                    ReplaceTexture(uint32_t replaceableId, const char* file);
  void                    SetFog(bool on)            { on ? m_modelFlags |= MODELFRAME_FOG : m_modelFlags &= ~MODELFRAME_FOG; }
  void                    SetOnUpdateModel(const char* source);
  void                    SetOnAnimFinished(const char* source);

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  HMODEL                  m_model;
  HCAMERA                 m_camera;          // a reference held, while the index flag is clear
  int32_t                 m_cameraIndex;     // while MODELFRAME_CAMERA_INDEX is set
  CGxLight                m_light;
  NQuillan::C3Vector      m_position;
  float                   m_facing;
  float                   m_modelScale;
  uint32_t                m_modelFlags;      // MODELFRAME_*
  NQuillan::CImVector     m_fogColor;
  float                   m_fogNear;
  float                   m_fogFar;
  NQuillan::C3Vector      m_bounds[2];
  int                     m_onUpdateModel;
  int                     m_onAnimFinished;

protected:
  // The camera's position and target while a camera is set (not waiting for an index), else 0.
  void                    CameraPoints(NQuillan::C3Vector* position, NQuillan::C3Vector* target) const;

private:
  void                    ReplaceCamera(HCAMERA camera);
  void                    TakeModelCamera(uint32_t index);
  void                    Draw();
  void                    SetLights(const NQuillan::C3Vector& cameraPosition);
  static void             RenderModel(void* param);
  static int              AnimDone(void* param);
};
