// The collision display: a debug overlay of the collision geometry the movement code collects
// for the unit the player controls, drawn by the world frame each frame while it is on.
#pragma once

// The new state; it stays off without a unit to collect for.
bool CollideDisplayToggle();
bool CollideDisplayIsOn();
void CollideDisplayRender();
