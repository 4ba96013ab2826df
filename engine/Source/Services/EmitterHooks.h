// EmitterHooks: the calls the particle emitters make into the model runtime and the model
// animation, reached through one table that those modules install when they start. A call whose
// entry is not installed does nothing (and answers null or 0), so the emitters run without
// models; tests install recording doubles.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"

#include <cstdint>

// ---- types -----------------------------------------------------------------------------------
// A model instance: a reference-counted handle object (HandleDuplicate, HandleClose).
typedef CHandleObject* HMODEL;

// Draws a custom object of the scene: (argument, object) as they were queued.
typedef void (*MODELSCENEDRAWPROC)(void* arg, void* object);

struct CEmitterModelHooks {
  // Queues a custom transparent object, sorted with the scene by its distance to the camera.
  void   (*ModelSceneAddObject)    (const NQuillan::C3Vector& position, int32_t sortValue, MODELSCENEDRAWPROC draw,
                                    void* arg, HMODEL model);
  void   (*ModelAddToScene)        (HMODEL model, uint32_t flags);
  void   (*ModelDraw)              (HMODEL model, HMODEL parent, uint32_t flags);
  // world is relative to the camera.
  void   (*ModelSetWorldTransform) (HMODEL model, const NQuillan::C34Matrix& world, float scale,
                                    const NQuillan::C3Vector& v0, const NQuillan::C3Vector& v1);
  void   (*ModelSetColor)          (HMODEL model, uint8_t red, uint8_t green, uint8_t blue, int recurse);
  void   (*ModelSetAlpha)          (HMODEL model, uint8_t alpha, int recurse);
  // A new instance sharing the model's data; the caller owns its reference.
  HMODEL (*ModelCopy)              (HMODEL model, uint32_t flags);
  // Non-zero when the model's animation advanced this frame.
  int    (*ModelAnimate)           (HMODEL model);
  void   (*ModelSetWorldPosition)  (HMODEL model, const NQuillan::C3Vector& position, float angle,
                                    const NQuillan::C3Vector& axis, float scale, const NQuillan::C3Vector& reference,
                                    const NQuillan::C3Vector& second);
  void   (*ModelSetRandomAnimation)(HMODEL model, uint32_t animation, uint32_t flags);
  // The point through the top of the animation's matrix stack, in place.
  void   (*MatrixStackTransformPoint)(NQuillan::C3Vector& point);
};

// ---- interface -------------------------------------------------------------------------------
// Copies the table (null entries stay uninstalled); null uninstalls every entry.
void        EmitterSetModelHooks   (const CEmitterModelHooks* hooks);
// The table installed now, for a module that adds its entries to those of another.
const CEmitterModelHooks& EmitterGetModelHooks();

// The calls themselves.
void        EmitterSceneAddObject  (const NQuillan::C3Vector& position, int32_t sortValue, MODELSCENEDRAWPROC draw,
                                    void* arg, HMODEL model);
void        EmitterModelAddToScene (HMODEL model);
void        EmitterModelDraw       (HMODEL model);
void        EmitterModelPlace      (HMODEL model, const NQuillan::C34Matrix& world);
void        EmitterModelColor      (HMODEL model, uint32_t packedColor);   // colour and alpha, no recursion
HMODEL      EmitterModelCopy       (HMODEL model);
int         EmitterModelAnimate    (HMODEL model);
void        EmitterModelSetPosition(HMODEL model, const NQuillan::C3Vector& position, float scale,
                                    const NQuillan::C3Vector& reference, const NQuillan::C3Vector& second);
void        EmitterModelRandomAnimation(HMODEL model, uint32_t animation);
NQuillan::C3Vector EmitterTransformPoint(const NQuillan::C3Vector& point);
