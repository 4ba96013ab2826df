/*
 * Turns a system message into one script event: the text is escaped into a stack buffer, the
 * severity becomes a colour, and both go to the installed hook.
 */
#include "Ui/GameUISysMessage.h"

#include "Services/SysMessage.h"
#include "YErr.h"

namespace {

GAMEUISCRIPTEVENTHOOK s_scriptEventHook = nullptr;

// A doubled "|" is never split at the limit: a lone one would escape what follows.
void EscapeBars(const char* text, char* out) {
  size_t used = 0;
  for (const char* p = text; *p; ++p) {
    size_t need = *p == '|' ? 2 : 1;
    // With 509 characters used, a bar would reach 511 and ends the copy, while an ordinary
    // character still fits.
    if (used + need > GAMEUI_SYSMSG_MAXCHARS)
      break;
    out[used++] = *p;
    if (*p == '|')
      out[used++] = '|';
  }
  out[used] = 0;
}

}  // namespace

void GameUISetScriptEventHook(GAMEUISCRIPTEVENTHOOK hook) {
  s_scriptEventHook = hook;
}

void GameUISysMessageCallback(const char* text, int32_t severity) {
  YPARAMCHECK(text, "text");
  char escaped[GAMEUI_SYSMSG_MAXCHARS + 1];
  EscapeBars(text, escaped);
  float red = 0.0f, green = 0.0f, blue = 0.0f;
  SysMessageGetColor(severity, &red, &green, &blue);
  if (s_scriptEventHook)
    s_scriptEventHook(GAMEUI_EVENT_SYSMSG, "%s%f%f%f", escaped, (double)red, (double)green,
                      (double)blue);
}
