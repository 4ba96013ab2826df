// The spell module's server messages from a byte source, on the player's fuzz setup with the pet
// and a hostile creature. The sixteen handlers are the ones Spell_C_Initialize installs.
#include "FuzzPlayers.h"

#include "Magic/MagicClient/SpellHistory.h"
#include "Magic/MagicClient/SpellMessages.h"
#include "Magic/MagicClient/Spell_C.h"

namespace {

// Spells 5 to 9: plain, ranged with a held cooldown, facing its target, chained to 5 with the
// open-lock effect, and a channel that shows its name.
void WriteSpells() {
  fuzzplayers::WriteTable("Spell.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 5).Int("RecoveryTime", 1000).String("Name", 0, "Spell");
    w.AddRow().Int("ID", 6).Int("Attributes", 0x2000002).Int("Column2", 3).Int("CategoryRecoveryTime", 500);
    w.AddRow().Int("ID", 7).Int("Attributes", 0x400000).Int("PowerType", 7);
    w.AddRow().Int("ID", 8).Int("Column32", 5).Int("Effect", 0, 33);
    w.AddRow().Int("ID", 9).Int("AttributesEx", 0x20000000).Int("Column133", 1).Int("Column134", 1500);
  });
  YFileRescanBaseDir();
  g_spellDB.Load();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzplayers::SETUP setup;
  setup.install   = Spell_C_Initialize;
  setup.installed = SPELL_MESSAGE_COUNT;
  setup.prepare   = WriteSpells;
  setup.pet       = true;
  setup.race      = 0;
  setup.checkRead = false;
  setup.before    = Spell_C_ResetCastingState;
  setup.after     = [] {
    Spell_C_ResetCastingState();
    Spell_C_ClearHistory();
  };
  return fuzzplayers::Initialize(std::move(setup));
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzplayers::Run(data, size); }
