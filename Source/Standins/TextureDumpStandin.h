// The texture manager's list dumps: not built yet. The declarations are the owner's; TextureDumpStandin.cpp records each call.
#pragma once

#include "YLog.h"

void TextureDumpList   (HYLOG log);
void TextureDumpGxCache(HYLOG log);
