// MDLCamera: cameras ("CAMS", "Camera" blocks), portrait and cinematic views: an eye and a target
// point, each animatable, a field of view, clip distances, a roll and a visibility. Cameras are
// not nodes: they have a name but no object id, parent or flags.
#pragma once

#include "MDLFile/MDLKeyframe.h"

#include "Quillan/C3Vector.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLCAMERA_NAME_CHARS = 80;
constexpr uint32_t MDLCAMERA_FIXED_SIZE = 120;      // size word, name, position, clips, target
constexpr float    MDLCAMERA_FARCLIP    = 1000.0f;
constexpr float    MDLCAMERA_NEARCLIP   = 8.0f;

// ---- record ----------------------------------------------------------------------------------
struct MDLCAMERASECTION {
  char                  name[MDLCAMERA_NAME_CHARS] = {};
  NQuillan::C3Vector    position;                                     // eye
  float                 fieldOfView      = 0.0f;
  float                 farClip          = MDLCAMERA_FARCLIP;
  float                 nearClip         = MDLCAMERA_NEARCLIP;
  MDLVECTORTRACK        translation;                                  // "KCTR", eye animation
  MDLFLOATTRACK         roll;                                         // "KCRL", text "Rotation"
  NQuillan::C3Vector    targetPosition;
  MDLVECTORTRACK        targetTranslation;                            // "KTTR"
  MDLFLOATTRACK         visibility;                                   // "KVIS"
};

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadCameras     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Written also for a model that names an animation file.
int  MDLFileWriteCameras    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadCameraText  (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteCamerasText(const MDLDATA* mdldata, CMDLTextBuffer& out);
// Bytes of one binary camera, its size word included.
uint32_t MDLFileCameraSize  (const MDLCAMERASECTION& camera);
