// Console scripts and Config.qtf lines: every line runs through the executor with the built-in
// and variable commands (those that record scripts or end the program removed). Every 256
// inputs the variables are saved and read back through Config.qtf, in a folder of the target's
// own, so what was saved parses again.
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "YFile2.h"

#include "FuzzLibrary.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

bool Picky(CVar*, const char*, const char* value, void*) { return value[0] != 'x'; }

// The fuzzer's own folder, and the target's, which is current only while an input runs.
int s_fuzzerDir = -1;
int s_ownDir    = -1;

void Enter() {
  if (fchdir(s_ownDir) != 0)
    abort();
}

void Leave() {
  if (fchdir(s_fuzzerDir) != 0)
    abort();
}

void Register() {
  CVarInitialize("Config.qtf");
  CVarRegister("gxApi", "graphics api", CVAR_SAVED | CVAR_LATCHED, "direct3d", Picky, CATEGORY_GRAPHICS, false, nullptr);
}

void Start() {
  FuzzStartLibrary();
  s_fuzzerDir = open(".", O_RDONLY | O_DIRECTORY);
  s_ownDir    = open(FuzzDataDir(), O_RDONLY | O_DIRECTORY);
  Enter();
  ConsoleCommandInitialize();
  for (const char* unsafe : {"new", "append", "end", "quit"})
    ConsoleCommandUnregister(unsafe);
  Register();
  Leave();
  // The registries' tables do not free their records when the process ends.
  atexit([] {
    Enter();
    CVarDestroy();
    ConsoleCommandDestroy();
    Leave();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool     started = (Start(), true);
  static uint32_t inputs;
  (void)started;
  Enter();
  std::vector<char> text(data, data + size);
  text.push_back(0);
  for (char* line = text.data(); *line;) {
    char* end = strpbrk(line, "\r\n");
    if (end)
      *end = 0;
    ConsoleCommandExecute(line, 1);
    if (!end)
      break;
    line = end + 1;
  }
  for (CVar* cvar = CVarFirst(); cvar; cvar = CVarNext(cvar))
    if (!cvar->m_stringValue || !CVarLookup(cvar->m_name))
      abort();
  if (++inputs % 256 == 0) {
    CVarDestroy();
    Register();
  }
  Leave();
  return 0;
}
