// AnimEval: the per-frame evaluation of an animation instance. AnimCalcMatrices turns the
// instance's current playback times, under the model matrix stack's top, into bone matrices,
// texture matrices, geoset colours, layer alphas and texture ids, and the outputs of lights,
// attachments, particle emitters, ribbons and events. AnimUpdateEvents reports the event keys
// passed since the last update; AnimUpdateCameras writes animated camera values.
//
// Every write through the render data is checked against its count: output beyond it is
// skipped, with one system message per instance (an animation file can hold more objects than
// the model playing it). Main thread only.
#pragma once

#include "Anim/AnimData.h"
#include "Gxu/GxuLight.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "stpl.h"

#include <cstdint>

class CParticleEmitter2;
class CRibbonEmitter;
class CCamera;

// ---- render data -----------------------------------------------------------------------------
// One geoset's colour: bytes 0-2 the colour, byte 3 the alpha, four bytes evaluation leaves
// alone, the animated alpha (0..1) and the model runtime's alpha multiplier.
struct CGeosetColor {
  NQuillan::CImVector m_color       = NQuillan::CImVector(0xFFFFFFFFu);   // colour bytes and the geoset alpha
  NQuillan::CImVector m_tint        = NQuillan::CImVector(0xFFFFFFFFu);   // ModelSetColor's colour; evaluation leaves it
  float               m_staticAlpha = 1.0f;   // the animated (or static) alpha, 0..1
  float               m_alphaFactor = 1.0f;   // the model runtime's multiplier
};
static_assert(sizeof(CGeosetColor) == 16);

// Filled by the model runtime before every AnimCalcMatrices.
struct CAnimRenderData {
  NQuillan::C34Matrix*  boneMtx            = nullptr;   // by a bone's splitIndex
  uint32_t              numBones           = 0;
  NQuillan::C34Matrix*  textureMtx         = nullptr;   // one per texture animation
  uint32_t              numTexBones        = 0;
  const TYFixedArray<NQuillan::C3Vector>* positions = nullptr;   // pivots by object id
  TYFixedArray<HGXULIGHT>*          lights    = nullptr;   // by splitIndex
  TYFixedArray<CParticleEmitter2*>* emitters2 = nullptr;
  TYFixedArray<CRibbonEmitter*>*    ribbons   = nullptr;
  NQuillan::C34Matrix*  attachMtx          = nullptr;
  uint32_t              numAttached        = 0;
  CGeosetColor*         geosetColors       = nullptr;   // by geoset id
  uint32_t              numGeosetColors    = 0;
  const NQuillan::C3Vector* worldOffset    = nullptr;   // stack space + offset = world
  const NQuillan::C3Vector* cameraVector   = nullptr;   // viewing direction, model space
  uint8_t*              layerAlphas        = nullptr;   // by layerIndex
  uint32_t              numLayerAlphas     = 0;
  uint32_t*             layerTextureIds    = nullptr;   // one per animated layer
  uint32_t              numLayerTextureIds = 0;
};
typedef CAnimRenderData AnimFrameData;

// ---- ground projection -----------------------------------------------------------------------
// (segment bottom, segment top, height out): non-zero when ground was found inside the segment.
typedef int (*ANIMGROUNDCALLBACK)(const NQuillan::C3Vector& bottom, const NQuillan::C3Vector& top, float* height);
// Process-wide; null turns projection off. reach is the segment's half height.
void     AnimSetGroundCallback(ANIMGROUNDCALLBACK callback, float reach);
void     AnimGetGroundCallback(ANIMGROUNDCALLBACK* callback, float* reach);

// ---- evaluation ------------------------------------------------------------------------------
void     AnimCalcMatrices     (HANIM unique, CAnimRenderData* data);
// With the world matrix on the stack. positions: the model's pivot list.
// False when an event callback left the instance its only reference (it is then released).
int      AnimUpdateEvents     (HANIM unique, const TYFixedArray<NQuillan::C3Vector>* positions);
// cameras: one handle per camera of the data, in data order.
void     AnimUpdateCameras    (HANIM unique, const TYFixedArray<CCamera*>* cameras);
