// Script source through the 5.0 pre-pass and the compiler: any bytes are rewritten without
// moving a line, and the result either compiles or is refused with a message.
#include "lua/src/lcompat50.h"
#include "lua/src/lmemPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  for (uint32_t options : {0u, LUAQ_PREPASS_VARARG}) {
    CLuaSource source;
    luaQ_Prepass(text, size, options, &source);
    if (std::count(text, text + size, '\n') != std::count(source.Text(), source.Text() + source.Size(), '\n'))
      abort();
  }
  lua_State* L = LuaMemNewState(nullptr);
  if (luaQ_LoadBuffer(L, text, size, "fuzz") && !lua_isstring(L, -1))
    abort();
  LuaMemCloseState(L);
  return 0;
}
