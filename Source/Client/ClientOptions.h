// ClientOptions: the client's command-line switches (the engine's are in Base.h): their ids, the
// client's table and the switch list that "-help" prints.
#pragma once

#include <cstdint>
#include <cstdio>

struct ARGLIST;

enum CLIENTOPTION : uint32_t {
  CLIENTOPT_640X480     = 15,
  CLIENTOPT_800X600     = 16,
  CLIENTOPT_1024X768    = 17,
  CLIENTOPT_1280X960    = 18,
  CLIENTOPT_1280X1024   = 19,
  CLIENTOPT_1600X1200   = 20,
  CLIENTOPT_UPTODATE    = 21,   // the updater started the client: required
  CLIENTOPT_16BIT       = 22,
  CLIENTOPT_NOFIXLAG    = 24,   // clears the format's lag fix
  CLIENTOPT_NOSOUND     = 26,
  CLIENTOPT_D16         = 28,
  CLIENTOPT_D24         = 29,
  CLIENTOPT_D32         = 30,
  CLIENTOPT_WINDOWED    = 31,
  CLIENTOPT_SKIPTOS     = 34,
  CLIENTOPT_KEEPSESSION = 35,
  CLIENTOPT_HWDETECT    = 36,   // forces hardware detection
  CLIENTOPTIONS         = 17    // entries of the client table
};

// ---- interface ---------------------------------------------------------------------------------
const ARGLIST* ClientOptionTable   ();                          // CLIENTOPTIONS entries
// "-help", "--help", "-h" or "-?" anywhere on the command line.
bool           ClientWantsHelp     (int argc, char** argv);
// Every switch of both tables: what it does, or that it is accepted without effect.
void           ClientPrintSwitches (FILE* out);
