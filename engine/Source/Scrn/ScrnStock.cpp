// ScrnStock: the stock fonts of the screen layers.
#include "Scrn/ScrnStock.h"

#include "Event/FrameCoords.h"
#include "Os/OsFile.h"
#include "Os/Path.h"
#include "Scrn/Scrn.h"
#include "YErr.h"
#include "YFile2.h"
#include "YStr.h"

namespace {

HTEXTFONT   s_stockObjects[SCRNSTOCKOBJECTS];
const float s_stockHeights[SCRNSTOCKOBJECTS] = {0.01953125f, 0.01953125f};   // 5/256

// Does nothing for an empty slot. The slot is cleared after the close, so a second release cannot
// close the same handle twice. Callers check stockID first.
void Release(uint32_t stockID) {
  if (s_stockObjects[stockID])
    HandleClose(s_stockObjects[stockID]);
  s_stockObjects[stockID] = nullptr;
}

}  // namespace

void ScrnStockCreate(uint32_t stockID, const char* fontTexturePath) {
  YPARAMCHECK(stockID < SCRNSTOCKOBJECTS, "stockID < SCRNSTOCKOBJECTS");
  YPARAMCHECK(fontTexturePath && *fontTexturePath, "fontTexturePath && *fontTexturePath");
  // The old font goes before the new one is made, so a failed creation leaves the slot null rather
  // than holding the previous font.
  Release(stockID);
  s_stockObjects[stockID] = TextBlockGenerateFont(fontTexturePath, 0, NormalizedToInterfaceY(s_stockHeights[stockID]));
  if (s_stockObjects[stockID])
    return;
  // Names the file: the usual cause is a data root without it.
  char base[OS_MAX_PATH] = "", root[OS_MAX_PATH] = "";
  // Only the message depends on this: if the base path is empty or a step fails, the text says
  // "the data root" instead of a path.
  if (!YFileGetBasePath(base, sizeof base) || !base[0] || !OsPathToNative(base, root, sizeof root))
    YStrCopy(root, "the data root", sizeof root);
  YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 0, 1,
                     "s_stockObjects[stockID]\nThe stock font \"%s\" is missing from %s or is not a TrueType face.",
                     fontTexturePath, root);
}

// Null before the slot is first created and after ScrnStockDestroy. The slot keeps ownership, so
// callers do not close the handle.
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

// May run more than once, since Release skips cleared slots.
void ScrnStockDestroy() {
  for (uint32_t id = 0; id < SCRNSTOCKOBJECTS; ++id)
    Release(id);
}
