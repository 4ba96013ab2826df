// AnimBuild: tracks of the animation data built from model files, from the binary image (track
// chunks inside tagged records) or from the MDLDATA description, and the readers of the
// sections that hold nothing but animation: cameras, texture animations, geoset animations and
// material layers.
//
// Every reader checks what it reads against the bytes it is given. A malformed chunk, record or
// section makes it return null (or false); the failed check is recorded for the creation call.
#pragma once

#include "Anim/AnimData.h"
#include "MDLFile/MDLKeyframe.h"

struct MDLCAMERASECTION;
struct MDLEVENTTRACK;

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t ANIM_CHUNK_HEADER   = 16;   // tag, key count, type, global sequence
constexpr uint32_t ANIM_EVENT_HEADER   = 12;   // tag, count, global sequence
constexpr int      ANIM_QUALITY_LOW    = 1;
constexpr int      ANIM_QUALITY_FULL   = 4;

// ---- types -----------------------------------------------------------------------------------
// Built interpolation type of a stored type at a quality; a stored type above 3 fails the build
// (0xFFFFFFFF).
uint32_t        AnimTrackQuality(uint32_t storedType, int quality);

// ---- binary chunks ---------------------------------------------------------------------------
// The position after the chunk; p itself when the chunk is absent (fewer than 8 bytes, or
// another tag); null when the chunk is malformed. remaining counts the bytes from p on that the
// caller reads in.
template <class T>
const uint8_t*  AnimReadTrack     (const uint8_t* p, size_t remaining, HANIMDATA shared, CKeyFrameTrack<T>* track,
                                   int quality, uint32_t tag);
// Keys always {time, uint32}, type always TRACK_DONTINTERP.
const uint8_t*  AnimReadIntTrack  (const uint8_t* p, size_t remaining, HANIMDATA shared,
                                   CKeyFrameTrack<uint32_t>* track, uint32_t tag);
const uint8_t*  AnimReadEventTrack(const uint8_t* p, size_t remaining, HANIMDATA shared, CAnimEvent* event);

// ---- MDLDATA tracks --------------------------------------------------------------------------
// A source without keys leaves the track empty. False when the source is malformed.
template <class T, class S>
bool            AnimCopyTrack     (HANIMDATA shared, CKeyFrameTrack<T>* track, const MDLTRACK<MDLKEYFRAME<S>>& source,
                                   int quality);
// Nothing without keys or when the data has no sequences.
bool            AnimCopyIntTrack  (HANIMDATA shared, CKeyFrameTrack<uint32_t>* track, const MDLINTTRACK& source);
// Nothing without times or when the data has no sequences.
bool            AnimCopyEventTrack(HANIMDATA shared, CAnimEvent* event, const MDLEVENTTRACK& source);
// Fills the next camera record (numCameras counts them); false when none is left or a track is
// malformed.
bool            AnimCopyCamera    (HANIMDATA shared, const MDLCAMERASECTION& source, int quality);

// ---- binary sections -------------------------------------------------------------------------
bool            AnimReadCameras    (const void* image, uint32_t imageSize, HANIMDATA shared, int quality);
bool            AnimReadTexAnims   (const void* image, uint32_t imageSize, HANIM unique, HANIMDATA shared, int quality);
bool            AnimReadGeosetAnims(const void* image, uint32_t imageSize, HANIMDATA shared, int quality);
bool            AnimReadTexLayers  (const void* image, uint32_t imageSize, HANIM unique, HANIMDATA shared, int quality);

// The element count of a section (its first word), 0 without the section; the data and its
// size through the pointers when given.
uint32_t        AnimSectionCount   (const void* image, uint32_t imageSize, uint32_t tag,
                                    const uint8_t** data = nullptr, uint32_t* bytes = nullptr);
