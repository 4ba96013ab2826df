// Owner: engine/Source/Services/Texture.cpp
#include "Standins/TextureStandin.h"
#include "Standins/Standins.h"

void TextureInitialize()                 { StandinsRecord("TextureInitialize"); }
// Neither argument is used: the status object stays as the caller passed it.
void TextureFlushCache(uint32_t, CStatus*) { StandinsRecord("TextureFlushCache"); }
void TextureShutdown()                   { StandinsRecord("TextureShutdown"); }
