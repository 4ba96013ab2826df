// YRgn: memory regions.
#pragma once

void YRgnDestroy();
