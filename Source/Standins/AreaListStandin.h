// The world's area list: not built yet. The declarations are the owner's; AreaListStandin.cpp
// records each call.
#pragma once

void AreaListInitialize();
void AreaListShutdown();
