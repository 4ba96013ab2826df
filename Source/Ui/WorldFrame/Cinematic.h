// The world frame's cinematic player (Cinematic.cpp), reached through CGGameUI::StartCinematic,
// StopCinematic and RequestStopCinematic.
#pragma once

#include <cstdint>

void CinematicStart      (uint32_t sequence);
void CinematicStop       ();
void CinematicRequestStop();
bool CinematicIsPlaying  ();
