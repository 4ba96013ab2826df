// Base: the engine's command-line option table with its accessors, and the start-up and
// shut-down calls of the base library that the client makes at fixed points of its own.
#pragma once

#include <cstdint>

struct ARGLIST;

// ---- engine options (ids of the command-line parser) -----------------------------------------
enum ENGINEOPTION : uint32_t {
  ENGINEOPT_D3D        = 0,    // switch: the Direct3D back end (wins over "opengl")
  ENGINEOPT_DATADIR    = 1,    // base directory of the data paths and the client's logs
  ENGINEOPT_NOLAGFIX   = 2,
  ENGINEOPT_LOADFILE   = 3,
  ENGINEOPT_GAMETYPE   = 4,
  ENGINEOPT_OPENGL     = 5,    // switch: the OpenGL back end
  ENGINEOPT_SWTNL      = 6,    // switch: software transform and lighting
  ENGINEOPT_TIMEDEMO   = 7,
  ENGINEOPT_REZ        = 8,
  ENGINEOPT_DEPTH      = 9,
  ENGINEOPT_DETAIL     = 10,
  ENGINEOPT_SOUND      = 11,
  ENGINEOPT_FULLSCREEN = 12,
  ENGINEOPT_22050      = 13,
  ENGINEOPT_NOWARNINGS = 14,
  ENGINEOPTIONS        = 15    // the client's own ids start here
};

constexpr uint32_t OPTION_STRINGBYTES = 260;

// ---- options ---------------------------------------------------------------------------------
// Registers the engine table, then parses the process's command line against every table
// registered so far. false when the line holds something no table takes; OptionParseError then
// says what ("Invalid argument: windowd").
bool        OptionRegisterEngine();
const char* OptionParseError    ();
// The engine table as registered (ENGINEOPTIONS entries), for the client's switch list.
const ARGLIST* OptionEngineTable();
bool        OptionIsSet         (uint32_t id);
// The value in one static buffer that the next call overwrites; "" when the option has none.
const char* OptionGetString     (uint32_t id);
uint32_t    OptionGetValue      (uint32_t id);

// ---- base library life -----------------------------------------------------------------------
void        BaseInitialize      ();   // before the event system starts
void        BaseDestroy         ();   // after the event system is destroyed
void        BaseContextInitialize();
void        BaseContextDestroy  ();
