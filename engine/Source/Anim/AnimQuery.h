// AnimQuery: what the model runtime asks of an animation instance and sets on it besides
// creation, playback and evaluation. Name mappings from the caller's own tables of sequence,
// bone and camera names; queries on sequences, objects, pivots and events; the end and event
// callbacks; look-at targets of bones; bone status flags. Main thread only.
#pragma once

#include "Anim/AnimData.h"
#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstdint>

constexpr uint32_t ANIM_MAX_ORDERINGS    = 254;
constexpr uint32_t ANIM_ERROR_BAD_PIVOT  = 87;   // ERROR_INVALID_PARAMETER

// ---- name mappings (a count of 0 changes nothing) ------------------------------------------------
// The table is a key by address: a table once used must not change.
void     AnimSetSequenceNames       (HANIM unique, const char* const* names, uint32_t count);
void     AnimUseDefaultSequenceOrder(HANIM unique);
void     AnimSetBoneNames           (HANIM unique, const char* const* names, uint32_t count);
void     AnimUseDefaultBoneOrder    (HANIM unique);
void     AnimSetCameraNames         (HANIM unique, const char* const* names, uint32_t count,
                                     TYGrowableArray<uint32_t>* cameraMap);
void     AnimUseDefaultCameraOrder  (HANIM unique, TYGrowableArray<uint32_t>* cameraMap);

// ---- sequences (animation indices through the active ordering) ------------------------------------
uint32_t AnimGetNumSequences        (HANIM unique);
int      AnimHasSequence            (HANIM unique, uint32_t animation);
int      AnimGetSequenceDuration    (HANIM unique, uint32_t animation, int32_t* duration);
int      AnimGetSequenceName        (HANIM unique, uint32_t animation, char* buffer, uint32_t length);
int      AnimGetSequenceMoveSpeed   (HANIM unique, uint32_t animation, float* moveSpeed);
int      AnimGetCurrentSequence     (HANIM unique, uint32_t* sequence);
float    AnimGetSequenceProgress    (HANIM unique);
int      AnimSetSequenceTimeSync    (HANIM unique, uint32_t animation);

// ---- objects and data (bone indices through the bone map) -----------------------------------------
typedef int (*ANIMENUMOBJECTPROC)(uint32_t objectId, const char* name, void* arg);
void     AnimEnumObjectNames        (HANIM unique, ANIMENUMOBJECTPROC callback, void* arg);
int      AnimDataIsShared           (HANIM unique);
uint32_t AnimGetKeyCount            (HANIM unique);   // keys of every track
uint32_t AnimGetNumKeyFrames        (HANIM unique);
int      AnimHasBone                (HANIM unique, uint32_t bone);
// 0 with last error 87 when the pivot list does not reach the bone's object.
int      AnimGetBonePivot           (HANIM unique, uint32_t bone, const TYFixedArray<NQuillan::C3Vector>& positions,
                                     NQuillan::C3Vector* pivot);
int      AnimGetEventPosition       (HANIM unique, uint32_t bone, NQuillan::C3Vector* position);
int      AnimEventHasKeys           (HANIM unique, uint32_t bone);
uint32_t AnimGetModelObjLinkId      (HANIM unique, uint32_t attachment);
int      AnimIsModelObjVisible      (HANIM unique, uint32_t attachment);
int      AnimIsCameraVisible        (HANIM unique, uint32_t camera);
int      AnimIsCameraActive         (HANIM unique, uint32_t camera);

// ---- callbacks ---------------------------------------------------------------------------------
void     AnimSetDoneCallback        (HANIM unique, ANIMDONECALLBACK callback, void* arg);
void     AnimSetEventCallback       (HANIM unique, ANIMEVENTCALLBACK callback, void* arg);
void     AnimSetSequenceCallback    (HANIM unique, uint32_t animation, ANIMSEQCALLBACK callback, void* arg);

// ---- look-at targets, blending, status flags ----------------------------------------------------------
int      AnimSetBoneLookAtPoint     (HANIM unique, uint32_t bone, const NQuillan::C3Vector& point);
int      AnimClearBoneLookAtPoint   (HANIM unique, uint32_t bone);
int      AnimSetBoneLookAtDirection (HANIM unique, uint32_t bone, const NQuillan::C3Vector& direction);
int      AnimClearBoneLookAtDirection(HANIM unique, uint32_t bone);
uint32_t AnimHasBoneLookAtPoint     (HANIM unique, uint32_t bone);
uint32_t AnimHasBoneLookAtDirection (HANIM unique, uint32_t bone);
uint32_t AnimGetBoneLookAtState     (HANIM unique, uint32_t bone, uint32_t mask);
uint32_t AnimGetMotionBlend         (HANIM unique);
int      AnimSetBoneStatusFlag      (HANIM unique, uint32_t bone, int on);
