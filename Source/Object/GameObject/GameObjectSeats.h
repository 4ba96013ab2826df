// GameObjectSeats: where the seats of a seat game object lie in the world.
#pragma once

#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"

#include <cstdint>

constexpr uint32_t MAX_CHAIR_SLOTS = 5;

// World positions of `count` seats (1 to MAX_CHAIR_SLOTS): one unit apart along the object's own
// y axis, centred on its origin, carried by its placement matrix. Another count (the server's)
// writes nothing, is logged and answers false; a null out is the assertion "slots".
bool GameObjectGetSeatPositions(const NQuillan::C34Matrix& world, uint32_t count, NQuillan::C3Vector* out);
