// ScrnStock: the stock fonts of the screen layers.
#include "Scrn/ScrnStock.h"

#include "Frame/FrameCoords.h"
#include "Os/Path.h"
#include "Scrn/Scrn.h"
#include "YErr.h"

namespace {

HTEXTFONT   s_stockObjects[SCRNSTOCKOBJECTS];
const float s_stockHeights[SCRNSTOCKOBJECTS] = {0.01953125f, 0.01953125f};   // 5/256

void Release(uint32_t stockID) {
  if (s_stockObjects[stockID])
    HandleClose(s_stockObjects[stockID]);
  s_stockObjects[stockID] = nullptr;
}

}  // namespace

void ScrnStockCreate(uint32_t stockID, const char* fontTexturePath) {
  YPARAMCHECK(stockID < SCRNSTOCKOBJECTS, "stockID < SCRNSTOCKOBJECTS");
  YPARAMCHECK(fontTexturePath && *fontTexturePath, "fontTexturePath && *fontTexturePath");
  Release(stockID);
  s_stockObjects[stockID] = TextBlockGenerateFont(fontTexturePath, 0, NormalizedToInterfaceY(s_stockHeights[stockID]));
  if (!s_stockObjects[stockID])
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "s_stockObjects[stockID]", 0, 1);
}

HTEXTFONT ScrnStockObject(uint32_t id) {
  YPARAMCHECK(id < SCRNSTOCKOBJECTS, "id < SCRNSTOCKOBJECTS");
  return s_stockObjects[id];
}

float ScrnStockHeight(uint32_t stockID) {
  YPARAMCHECK(stockID < SCRNSTOCKOBJECTS, "stockID < SCRNSTOCKOBJECTS");
  return s_stockHeights[stockID];
}

void ScrnStockInitialize() {
  char path[SCRN_PATH_CHARS];
  OsGetFontPath(SCRN_STOCK_FONT, path, sizeof path);
  for (uint32_t id = 0; id < SCRNSTOCKOBJECTS; ++id)
    ScrnStockCreate(id, path);
}

void ScrnStockDestroy() {
  for (uint32_t id = 0; id < SCRNSTOCKOBJECTS; ++id)
    Release(id);
}
