// Starts the sound layer over the real sound library with every setting at its default, in a
// process whose OpenAL has no playback back end, so the library falls back to its silent
// output. "Sound.log" goes to the folder named by the first argument; prints the start's result.
#include "Os/OsSound.h"
#include "YLib.h"
#include "YLog.h"

#include <cstdio>
#include <cstdlib>

namespace {

int NoInt(const char*, int32_t*) { return 0; }
int NoFloat(const char*, float*) { return 0; }
int NoString(const char*, const char**) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  setenv("ALSOFT_DRIVERS", "qor-no-such-backend", 1);   // read when OpenAL is first used
  YLibInitialize();
  YLogSetDirectory(argv[1]);
  int result = Sound::Initialize(NoInt, NoFloat, NoString);
  Sound::Shutdown();
  printf("%d\n", result);
  YLibDestroy();
  return 0;
}
