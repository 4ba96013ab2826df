#include "Base/Base.h"

#include "YCmd.h"
#include "YStr.h"

#include <cstring>

namespace {

const ARGLIST s_engineOptions[ENGINEOPTIONS] = {
  {YCMD_SWITCH, ENGINEOPT_D3D,        "d3d",        nullptr},
  {YCMD_STRING, ENGINEOPT_DATADIR,    "datadir",    nullptr},
  {YCMD_SWITCH, ENGINEOPT_NOLAGFIX,   "nolagfix",   nullptr},
  {YCMD_STRING, ENGINEOPT_LOADFILE,   "loadfile",   nullptr},
  {YCMD_STRING, ENGINEOPT_GAMETYPE,   "gametype",   nullptr},
  {YCMD_SWITCH, ENGINEOPT_OPENGL,     "opengl",     nullptr},
  {YCMD_SWITCH, ENGINEOPT_SWTNL,      "swtnl",      nullptr},
  {YCMD_SWITCH, ENGINEOPT_TIMEDEMO,   "timedemo",   nullptr},
  {YCMD_STRING, ENGINEOPT_REZ,        "rez",        nullptr},
  {YCMD_STRING, ENGINEOPT_DEPTH,      "depth",      nullptr},
  {YCMD_STRING, ENGINEOPT_DETAIL,     "detail",     nullptr},
  {YCMD_STRING, ENGINEOPT_SOUND,      "sound",      nullptr},
  {YCMD_SWITCH, ENGINEOPT_FULLSCREEN, "fullscreen", nullptr},
  {YCMD_SWITCH, ENGINEOPT_22050,      "22050",      nullptr},
  {YCMD_SWITCH, ENGINEOPT_NOWARNINGS, "nowarnings", nullptr},
};

char s_optionString[OPTION_STRINGBYTES];
char s_parseError[OPTION_STRINGBYTES];

// The parser's message without its line feed.
void KeepParseError(const char* message, const YCMDERROR*) {
  YStrCopy(s_parseError, message, sizeof(s_parseError));
  s_parseError[strcspn(s_parseError, "\r\n")] = 0;
}

}  // namespace

bool OptionRegisterEngine() {
  s_parseError[0] = 0;
  YCmdRegisterArgList(s_engineOptions, ENGINEOPTIONS);
  return YCmdProcessCommandLine(nullptr, KeepParseError) != 0;
}

const char* OptionParseError() { return s_parseError; }

const ARGLIST* OptionEngineTable() { return s_engineOptions; }

bool OptionIsSet(uint32_t id) {
  return YCmdGetBool(id) != 0;
}

const char* OptionGetString(uint32_t id) {
  s_optionString[0] = 0;
  YCmdGetString(id, s_optionString, sizeof(s_optionString));
  return s_optionString;
}

uint32_t OptionGetValue(uint32_t id) {
  return YCmdGetNum(id);
}

void BaseContextInitialize() {}

void BaseContextDestroy() {}
