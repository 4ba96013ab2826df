// WorldVideo: the world's 25 video variables, saved to Config.qtf (flags 1, category graphics).
// Each change callback checks the value, prints its console message and stores it in the world,
// the scene or the graphics device, or refuses it (the variable keeps its old value). The client
// shell registers them while it sets up the graphics device, before the world starts.
#pragma once

void WorldVideoRegisterVariables();
