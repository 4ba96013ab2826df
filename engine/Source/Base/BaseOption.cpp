#include "Base/Base.h"

#include "YCmd.h"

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

}  // namespace

void OptionRegisterEngine() {
  YCmdRegisterArgList(s_engineOptions, ENGINEOPTIONS);
  YCmdProcessCommandLine(nullptr, nullptr);
}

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
