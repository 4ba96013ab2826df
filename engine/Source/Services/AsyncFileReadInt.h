// AsyncFileReadInt: internals shared by the reader's source files.
#pragma once

// Installs (nonzero) or removes the platform layer's read hooks, which run on this reader.
void AsyncFileReadSetOsHooks(int install);
