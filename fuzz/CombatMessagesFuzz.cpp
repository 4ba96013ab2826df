// The combat messages from a byte source, on the player's fuzz setup without the item. The
// handlers are the ones the combat module installs, recorded as it starts, so every id it handles
// is fed.
#include "FuzzPlayers.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitCombat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzplayers::SETUP setup;
  setup.install = UnitCombatInitialize;
  setup.item    = false;
  // A spell to look up.
  setup.prepare = [] {
    fuzzplayers::WriteTable("Spell.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 5).String("Name", 0, "Spell"); });
    YFileRescanBaseDir();
    g_spellDB.Load();
  };
  setup.after = CGPlayer_C::KillCombatTimers;
  return fuzzplayers::Initialize(std::move(setup));
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzplayers::Run(data, size); }
