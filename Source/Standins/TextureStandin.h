// The texture manager: not built yet. The declarations are the owner's; TextureStandin.cpp records each call.
#pragma once

#include <cstdint>

class CStatus;

void TextureInitialize();
void TextureFlushCache(uint32_t now, CStatus* status);
void TextureShutdown();
