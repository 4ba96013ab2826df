// YComp: decompression.
#pragma once

void YCompDestroy();
