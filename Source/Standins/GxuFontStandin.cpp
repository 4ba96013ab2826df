// Owner: engine/Source/Gxu/GxuFont.cpp
#include "Standins/GxuFontStandin.h"
#include "Standins/Standins.h"

void GxuFontUpdateScreenSize() { StandinsRecord("GxuFontUpdateScreenSize"); }

int GxuFontRenderBatch(CGxStringBatch* batch) {
  StandinsRecord("GxuFontRenderBatch(%s)", batch ? "batch" : "null");
  return batch ? 1 : 0;
}

int GxuFontDestroyBatch(CGxStringBatch* batch) {
  StandinsRecord("GxuFontDestroyBatch(%s)", batch ? "batch" : "null");
  return batch ? 1 : 0;
}
