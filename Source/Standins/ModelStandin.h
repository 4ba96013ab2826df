// The parts of the model runtime not built yet: loading, the cache, the scene, bounds, collision,
// animation binding, attachments, materials, appearance and merging. The declarations are the
// owners'; each Model<Part>Standin.cpp records its calls. The recording model made by ModelCreate
// is a real, loaded CModel, so that the built operations (ModelIsLoaded, ModelCopy) take it.
#pragma once

#include "Model/Model.h"
#include "gx/CGxLight.h"
#include "Services/Camera.h"
#include "Model/ModelPrivate.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CImVector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CStatus;
class CTexture;

// ---- creation parameters ---------------------------------------------------------------------
constexpr uint32_t MODEL_CREATE_SUBSTITUTE = 0x2000;   // a cube when the file cannot be loaded

// ---- the recording model ---------------------------------------------------------------------
class CModelStandin : public CModel {
public:
  struct Attachment {
    HMODEL            child;
    uint32_t          linkPoint;
    float             scale;
  };
                      ~CModelStandin() override;
  const char*         GetName() const override { return m_name.c_str(); }

  // Ids whose geosets are shown, ascending.
  std::vector<uint32_t> VisibleGeosets() const;

  std::string         m_name;
  MODELCREATEPARAMS   m_createParams;
  std::vector<std::string> m_sequenceNames;
  std::vector<std::string> m_boneNames;
  int                 m_substitute   = 0;      // the cube of a file that could not be loaded
  std::map<uint32_t, bool> m_geosets;          // ids touched, and whether shown
  uint32_t            m_merges       = 0;
  std::vector<Attachment> m_attachments;
  std::map<uint32_t, CTexture*> m_textures;    // replaceable id -> texture (a reference held)
  int32_t             m_animation    = -1;
  // What tests give a model: its box, cameras (a reference held each) and lights.
  NQuillan::CAaBox    m_bounds       = NQuillan::CAaBox(NQuillan::C3Vector(-1.0f), NQuillan::C3Vector(1.0f));
  std::vector<HCAMERA> m_cameras;
  std::vector<CGxLight> m_lights;
  void              (*m_animDone)(void*) = nullptr;
  void*               m_animDoneArg  = nullptr;
  int32_t             m_sequenceTime = -1;
};

// The recording object of a model made by ModelCreate; null for any other handle.
CModelStandin* ModelStandinObject(HMODEL model);


// (segment start, end, height out): the ground under a vertical segment; 0 when none.
typedef int  (*MODELGROUNDCALLBACK)(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, float* height);
// (position, argument): draws a custom object of the model scene.
typedef void (*MODELSCENEOBJECTPROC)(void* arg);

// True when at least one cached model was released.
int  ModelCacheFlush(uint32_t now, CStatus* status);

void ModelAddToScene          (HMODEL model, uint32_t flags);
// True when it is loaded and was animated for this frame; the stand-in answers g_modelStandinAnimate.
int  ModelAnimate             (HMODEL model);
void ModelShowCollision       (HMODEL model, int show);
void ModelShowCollisionGeoset (HMODEL model, int show);
void ModelSetGeosetsVisible   (HMODEL model, int visible);
void ModelSetWorldTransform   (HMODEL model, const NQuillan::C34Matrix& mat, float scale,
                               const NQuillan::C3Vector& camera, const NQuillan::C3Vector& direction);
void ModelUpdateEvents        (HMODEL model, const NQuillan::C44Matrix& mat);
void ModelGetBoundingBox      (HMODEL model, NQuillan::CAaBox* box);
void ModelSceneAddObject      (const NQuillan::C3Vector& position, float sort, MODELSCENEOBJECTPROC draw, void* arg,
                               void* object);
void ModelDefaultLightsCallback(HMODEL model, void* lightArgs);
void ModelSetTexLodBias       (float bias);

extern int g_modelStandinAnimate;
// The animations the stand-in's models have: ids below this count play, the rest are refused.
extern uint32_t g_modelStandinAnimations;

// Creation, attachment, textures and geosets, recorded on the model.
HMODEL   ModelCreate               (const char* fileName, const MODELCREATEPARAMS* params, CStatus* status);
int      ModelAttach               (HMODEL parent, uint32_t linkPoint, HMODEL child, float scale);
int      ModelReplaceTexture       (HMODEL model, uint32_t replaceableId, CTexture* texture);
void     ModelSetGeosetVisible     (HMODEL model, uint32_t geosetId, int visible);
void     ModelSetGeosetRangeVisible(HMODEL model, uint32_t lowestId, uint32_t highestId, int visible);
void     ModelMergeGeosets         (HMODEL model);
int      ModelHasLinkPoint         (HMODEL model, uint32_t linkPoint);
int      ModelHasAnimation         (HMODEL model, uint32_t animation);
int      ModelGetAnimationDuration (HMODEL model, uint32_t animation, uint32_t* duration);
// Animations, colour and alpha, events and placement.
int      ModelSetAnimation         (HMODEL model, uint32_t animation, uint32_t options);
int      ModelSetRandomAnimation   (HMODEL model, uint32_t animation, uint32_t options);
int      ModelSetBoneAnimation     (HMODEL model, uint32_t animation, uint32_t bone, uint32_t options);
int      ModelSetRandomBoneAnimation(HMODEL model, uint32_t animation, uint32_t bone, uint32_t options);
void     ModelSetMaterialColor     (HMODEL model, NQuillan::CImVector color, int withAttachments);
void     ModelSetAlpha             (HMODEL model, uint8_t alpha, int withAttachments);
void     ModelSetCallback          (HMODEL model, MODELCALLBACK callback, void* arg, int withAttachments);
void     ModelUpdateEventsAt       (HMODEL model, const NQuillan::C3Vector& position, float angle,
                                    const NQuillan::C3Vector& axis, float scale);
// Nonzero when the model is loaded.
int      ModelBuildTransform       (HMODEL model, const NQuillan::C3Vector& position, const NQuillan::C3Vector& up,
                                    float facing, float scale, NQuillan::C34Matrix* out);
// (argument): a sequence's play count ran out.
typedef void (*MODELANIMDONECALLBACK)(void* arg);
void     ModelSetAnimDoneCallback  (HMODEL model, MODELANIMDONECALLBACK callback, void* arg);
// Nonzero on success; with recurse on the attached models too.
int      ModelSetBoneAnimationTime (HMODEL model, uint32_t animation, uint32_t time, int recurse);
// Cameras and lights of the model file: a camera handle (no new reference) or null; the lights
// of a complex model, each laid out as a device light, or null.
HCAMERA  ModelGetCamera            (HMODEL model, uint32_t index);
uint32_t ModelGetNumLights         (HMODEL model);
const CGxLight* ModelGetLight      (HMODEL model, uint32_t index);
// Drawing a frame of models: the models added since the scene began, with the caller's states.
void ModelSceneBegin      (const NQuillan::C3Vector& cameraPosition, const NQuillan::C3Vector& viewDirection);
void ModelSceneRender     (uint32_t flags);
void ModelSetWorldPosition(HMODEL model, const NQuillan::C3Vector& position, float angle,
                           const NQuillan::C3Vector& axis, float scale, const NQuillan::C3Vector& reference,
                           const NQuillan::C3Vector& viewDirection);
