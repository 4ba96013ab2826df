// MDLData: MDLDATA, the in-memory description of one model file, with one member per section
// kind. Users build one on their stack, read a file into it, copy what they need and destroy
// it; nothing keeps a pointer into it.
#pragma once

#include "MDLFile/MDLAttachment.h"
#include "MDLFile/MDLBone.h"
#include "MDLFile/MDLBounds.h"
#include "MDLFile/MDLCamera.h"
#include "MDLFile/MDLCollision.h"
#include "MDLFile/MDLEvent.h"
#include "MDLFile/MDLGenObject.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLGeosetAnim.h"
#include "MDLFile/MDLHitTest.h"
#include "MDLFile/MDLLight.h"
#include "MDLFile/MDLMaterial.h"
#include "MDLFile/MDLParticleEmitter.h"
#include "MDLFile/MDLParticleEmitter2.h"
#include "MDLFile/MDLRibbon.h"
#include "MDLFile/MDLSequences.h"
#include "MDLFile/MDLTexture.h"
#include "MDLFile/MDLTextureAnim.h"

#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDL_NAME_CHARS        = 80;     // names with their terminator
constexpr uint32_t MDL_PATH_CHARS        = 260;
constexpr uint32_t MDL_EXPORTER_CHARS    = 257;
constexpr uint32_t MDL_DEFAULT_BLENDTIME = MDLSEQUENCE_BLENDTIME;

// ---- shared records --------------------------------------------------------------------------
struct MDLHEADER {
  char                  exporterName[MDL_EXPORTER_CHARS] = {};   // written into the text header only
  char                  sourceFilename[MDL_PATH_CHARS]   = {};   // the file read
};

struct MDLMODELSECTION {
  char                  name[MDL_NAME_CHARS]          = {};
  char                  animationFile[MDL_PATH_CHARS] = {};   // animation taken from this file
  // Capacity hints of the text form only.
  int32_t               numGeosets           = 0;
  int32_t               numGeosetAnims       = 0;
  int32_t               numBones             = 0;
  int32_t               numLights            = 0;
  int32_t               numHelpers           = 0;
  int32_t               numAttachments       = 0;
  int32_t               numParticleEmitters  = 0;
  int32_t               numParticleEmitters2 = 0;
  int32_t               numRibbonEmitters    = 0;
  int32_t               numEvents            = 0;
  CMdlBounds            bounds;
  uint32_t              blendTime            = MDL_DEFAULT_BLENDTIME;
  uint8_t               flags                = 0;             // MDLMODEL_*
};

// ---- section records -------------------------------------------------------------------------
// Every section kind has its record in its own header (included above).

// ---- MDLDATA ---------------------------------------------------------------------------------
// Members are destroyed in reverse order, each list's elements in index order.
struct MDLDATA {
  MDLHEADER                             header;
  MDLMODELSECTION                       model;
  uint32_t                              version;             // 0 when the file has none
  TYGrowableArray<MDLSEQUENCESSECTION>  sequences;
  TYGrowableArray<MDLGLOBALSEQSECTION>  globalSequences;
  TYGrowableArray<MDLMATERIALSECTION>   materials;
  TYGrowableArray<MDLTEXTURESECTION>    textures;
  TYGrowableArray<MDLTEXANIMSECTION>    textureAnims;
  TYGrowableArray<MDLGEOSETSECTION>     geosets;
  TYGrowableArray<MDLGEOSETANIMSECTION> geosetAnims;
  // Kind and index entries while a file is read, node addresses after the object-id check.
  TYGrowableArray<MDLGENOBJECT*>        objects;
  TYGrowableArray<MDLBONESECTION>       bones;
  TYGrowableArray<MDLLIGHTSECTION>      lights;
  TYGrowableArray<MDLGENOBJECT>         helpers;
  TYGrowableArray<MDLATTACHMENTSECTION> attachments;
  TYGrowableArray<NQuillan::C3Vector>   pivots;              // one per object id
  TYGrowableArray<MDLPARTICLEEMITTER>   particleEmitters;
  TYGrowableArray<MDLCAMERASECTION>     cameras;
  TYGrowableArray<MDLEVENTSECTION>      events;
  TYGrowableArray<MDLPARTICLEEMITTER2>  particleEmitters2;
  TYGrowableArray<MDLHITTESTSHAPE>      hitTestShapes;
  TYGrowableArray<MDLRIBBONEMITTER>     ribbonEmitters;
  MDLCOLLISIONSECTION                   collision;

                                        MDLDATA();
                                        MDLDATA(const MDLDATA&) = delete;
  MDLDATA&                              operator=(const MDLDATA&) = delete;
};
