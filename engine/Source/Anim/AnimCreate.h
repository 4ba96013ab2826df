// AnimCreate: the animation of one model, built from a binary model image or from a model
// description, and the process-wide cache of animation files that several models share.
// Also the object-id map that renumbers the file's objects when hit-test shapes or lights are
// left out, and always without the first-generation particle emitters (never animated), which
// the model runtime builds for its pivot list too.
//
// Malformed content never ends the program: the creation call returns null, frees what it
// built and reports the failed check (to the status, or as a system message for the image).
#pragma once

#include "Anim/AnimData.h"

#include <cstdint>

class CStatus;
struct MDLDATA;

// ---- creation flags --------------------------------------------------------------------------
constexpr uint32_t ANIM_CREATE_HITTEST     = 0x1;   // hit-test shapes become bones
constexpr uint32_t ANIM_CREATE_NOLIGHTS    = 0x2;   // lights are left out
constexpr uint32_t ANIM_CREATE_LOWQUALITY  = 0x4;   // tracks at most linear
constexpr uint32_t ANIM_CREATE_MOTIONBLEND = 0x8;   // the instance starts blending
constexpr uint32_t ANIM_CREATE_CACHEKEY    = 0x7;   // the flags that change what is built

constexpr uint32_t ANIM_MAX_FILE_CHAIN     = 8;     // animation files naming animation files

// ---- module ----------------------------------------------------------------------------------
void     AnimInitialize();
// Empties the cache; each entry releases its instance.
void     AnimDestroy();

// ---- creation (a new handle holding one reference, or null) ---------------------------------
// A status receives the failed check of a refused image; without one it is a system message.
HANIM    AnimCreateFromImage(const void* image, uint32_t imageSize, uint32_t flags, CStatus* status = nullptr);
// A description naming an animation file is AnimCreateFromFile of that name.
HANIM    AnimCreateFromMdl  (const MDLDATA* mdldata, uint32_t flags, CStatus* status);
HANIM    AnimCreateFromFile (const char* fileName, uint32_t flags, CStatus* status);

// ---- object-id maps --------------------------------------------------------------------------
// Fill idConversion (one entry per file object id) and return the number of dropped ids.
uint32_t AnimBuildObjectIdMap         (const MDLDATA* mdldata, uint32_t flags, uint32_t* idConversion);
uint32_t AnimBuildObjectIdMapFromImage(const void* image, uint32_t imageSize, uint32_t flags,
                                       uint32_t* idConversion, uint32_t numObjects);

// ---- tests -----------------------------------------------------------------------------------
// The reader of animation files (null restores MDLFileRead).
typedef int (*ANIMFILEREADPROC)(const char* path, MDLDATA* mdldata, CStatus* status);
void     AnimSetFileReader(ANIMFILEREADPROC reader);
uint32_t AnimCacheCount();
