// AnimPlay: which sequence each animated thing of an instance plays and where in it it stands.
// Starting sequences on the main track or a bone's subtree by animation index (primary, chosen
// or random variation), time-synchronised switches, replays, looping and clamping with the end
// callbacks, speeds, setting and reading times, and the process-wide clock that advances every
// instance once per frame id, with the global speed and freeze beside it.
//
// Misses (an animation index without a sequence, a bone index without an object) set the last
// error and return false. A call that runs callbacks returns false when one stopped it, or when
// the callbacks left the instance with no other reference (it is then released). Main thread only.
#pragma once

#include "Anim/AnimData.h"

#include <cstdint>

// ---- start flags -----------------------------------------------------------------------------
constexpr uint32_t ANIM_START_ALL        = 0x1;   // every object, not only the main track's followers
constexpr uint32_t ANIM_START_NORESTART  = 0x2;   // keep time, replays and key positions
constexpr uint32_t ANIM_START_NOBLEND    = 0x4;
constexpr uint32_t ANIM_START_TIMESET    = 0x8;   // the next update advances by 0

// CSeqState::playState
constexpr uint32_t ANIM_PLAY_USERS       = 0x0000FFFF;
constexpr uint32_t ANIM_PLAY_REPLAYS     = 0x7FFF0000;
constexpr uint32_t ANIM_PLAY_ENDED       = 0x80000000;

constexpr uint32_t ANIM_ERROR_NO_SEQUENCE = 1;   // ERROR_INVALID_FUNCTION
constexpr uint32_t ANIM_ERROR_NO_BONE     = 2;   // ERROR_FILE_NOT_FOUND

// ---- starting sequences --------------------------------------------------------------------------
int      AnimSetSequence             (HANIM unique, uint32_t animation, uint32_t flags);
int      AnimSetSequenceVariation    (HANIM unique, uint32_t animation, uint32_t variation, uint32_t flags);
int      AnimSetRandomSequence       (HANIM unique, uint32_t animation, uint32_t flags);
int      AnimSetBoneSequence         (HANIM unique, uint32_t animation, uint32_t bone, uint32_t flags);
int      AnimSetBoneSequenceVariation(HANIM unique, uint32_t animation, uint32_t variation, uint32_t bone,
                                      uint32_t flags);
int      AnimSetRandomBoneSequence   (HANIM unique, uint32_t animation, uint32_t bone, uint32_t flags);
int      AnimCopyBoneSequence        (HANIM unique, uint32_t bone, uint32_t sameAsBone, uint32_t flags);
uint32_t AnimGetNumVariations        (HANIM unique, uint32_t animation);

// ---- speeds and times ------------------------------------------------------------------------
void     AnimSetSpeed                (HANIM unique, float speed);
float    AnimGetSpeed                (HANIM unique);
int      AnimSetBoneSpeed            (HANIM unique, uint32_t bone, float speed);
float    AnimGetBoneSpeed            (HANIM unique, uint32_t bone);
// ms from the start of the main track's sequence.
int      AnimSetTime                 (HANIM unique, int32_t ms);
// The sequence of the animation index that is in use; false when none is.
int      AnimSetBoneTime             (HANIM unique, uint32_t animation, int32_t ms);
int32_t  AnimGetSequenceTime         (HANIM unique, uint32_t animation);
void     AnimClearBoneTracks         (HANIM unique);

// ---- the clock -------------------------------------------------------------------------------
int      AnimUpdate                  (HANIM unique, int32_t frameId);
int      AnimAdvance                 (HANIM unique, int32_t ms);
void     AnimFreeze                  (HANIM unique, int freeze);
void     AnimSuppressEvents          (HANIM unique, int suppress);   // the same instance flag
void     AnimSetGlobalSpeed          (float speed);
float    AnimGetGlobalSpeed          ();
void     AnimSetGlobalFreeze         (int freeze);
int      AnimGetGlobalFreeze         ();
