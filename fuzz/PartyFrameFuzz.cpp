// The party's looking-for-group answer (496) with a body from the input: read bounded, a short
// body refused, the echo (497) sent only for a changed flag; the stored flag is what was read.
#include "Base/CDataStore.h"
#include "FuzzLibrary.h"
#include "Ui/GameUIHooks.h"
#include "Ui/PartyFrame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
uint32_t s_echoes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibrary();
    GAMEUIHOOKS hooks = {};
    hooks.Send        = [](CDataStore*) { ++s_echoes; };
    GameUISetHooks(&hooks);
    return true;
  }();
  (void)s_started;
  std::vector<uint8_t> body(data, data + size);
  CDataStore           msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  uint32_t before = CGPartyFrame::GetLookingForGroup();
  s_echoes        = 0;
  int read        = CGPartyFrame::OnLookingForGroupMessage(&msg);
  uint32_t value  = 0;
  if (size >= 4)
    memcpy(&value, data, 4);
  if (read != (size >= 4 ? 1 : 0))
    abort();
  uint32_t now = CGPartyFrame::GetLookingForGroup();
  if (read ? now != value || s_echoes != (value != before ? 1u : 0u) : now != before || s_echoes)
    abort();
  return 0;
}
