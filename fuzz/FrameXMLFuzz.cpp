// Layout input: the first byte picks the reader. 0: the bytes as an XML document, whose tree is
// walked; 1: the bytes as a table of contents; 2: the bytes as a layout file. Tables of contents
// and layout files load under a root on the recording device, with textures and fonts, and are
// deleted with their frames after one update. The scripts of
// an input share a budget of instructions, so that a layout's endless loop ends as a script error.
#include "FuzzInterface.h"

#include "Base/Status.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/FrameXML.h"
#include "FrameXML/XMLTree.h"
#include "Services/Texture.h"
#include "lua/src/lmemPool.h"
#include "YFile2.h"

#include <cstdlib>

namespace {

constexpr int SCRIPT_BUDGET       = 2000;   // hook calls (of LUAMEM_HOOKCOUNT instructions) per input
constexpr size_t SCRIPT_MAX_BLOCK = (size_t)16 << 20;
lua_Hook    s_safePoint;
int         s_budget;

// The state's own safe point, then the budget.
void BudgetHook(lua_State* L, lua_Debug* ar) {
  if (s_safePoint)
    s_safePoint(L, ar);
  if (--s_budget < 0)
    luaL_error(L, "instruction budget spent");
}

// The frames' start-up, then the budget and block limit over the script state.
void Start() {
  FuzzStartFrames();
  lua_State* L = FrameScript_GetContext();
  s_safePoint  = lua_gethook(L);
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, LUAMEM_HOOKCOUNT);
  LuaMemGetState(L)->maxBlock = SCRIPT_MAX_BLOCK;
}

size_t Walk(const XMLNode* node) {
  size_t total = 0;
  for (; node; node = node->GetNextSibling()) {
    total += node->GetText() ? node->GetTextPosition() : 0;
    for (int32_t i = 0; i < node->GetAttributeCount(); ++i)
      total += node->GetAttributeValue(i)[0];
    total += Walk(node->GetFirstChild());   // nesting is bounded by the tree's depth limit
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 1)
    return 0;
  s_budget = SCRIPT_BUDGET;
  CStatus status;
  switch (data[0] % 3) {
    case 0:
      if (XMLTree* tree = XMLTree_Parse(reinterpret_cast<const char*>(data + 1), size - 1)) {
        volatile size_t sum = Walk(tree->GetRoot());
        (void)sum;
        XMLTree_Free(tree);
      }
      break;
    default: {
      // A table of contents names layout files (among them this reader's own "Fuzz.xml"), so
      // both readers load under a root, as the program's do.
      bool toc = data[0] % 3 == 1;
      FuzzWriteInput(toc ? "Fuzz.toc" : "Fuzz.xml", data + 1, size - 1);
      {
        FuzzInputFiles files;
        CSimpleTop*    top = new CSimpleTop;
        if (toc)
          FrameXML_LoadTOC("Fuzz.toc", &status);
        else
          FrameXML_LoadFile("Fuzz.xml", &status);
        top->OnLayerUpdate(0.01f);
        delete top;
        SimpleFrameRegistry_Destroy();
      }
      TextureShutdown();      // the solid textures and idle device textures it made
      TextureInitialize();
      break;
    }
  }
  return 0;
}
