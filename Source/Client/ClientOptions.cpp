/*
 * Holds the client's switch table and answers the request for help. The help text joins two
 * sources: s_help says what a switch does, and the client's and engine's tables supply the names.
 * FindSwitch links them by id, so an id must mean one switch across both tables. A switch without
 * an s_help row is listed at the end as accepted without effect, so one that gains an effect needs
 * a row there.
 */
#include "Client/ClientOptions.h"

#include "Base/Base.h"
#include "YCmd.h"

#include <cstring>

namespace {

// ---- tables ------------------------------------------------------------------------------------
const ARGLIST s_clientOptions[CLIENTOPTIONS] = {
  {YCMD_SWITCH, CLIENTOPT_640X480,     "640x480",     nullptr},
  {YCMD_SWITCH, CLIENTOPT_800X600,     "800x600",     nullptr},
  {YCMD_SWITCH, CLIENTOPT_1024X768,    "1024x768",    nullptr},
  {YCMD_SWITCH, CLIENTOPT_1280X960,    "1280x960",    nullptr},
  {YCMD_SWITCH, CLIENTOPT_1280X1024,   "1280x1024",   nullptr},
  {YCMD_SWITCH, CLIENTOPT_1600X1200,   "1600x1200",   nullptr},
  {YCMD_SWITCH, CLIENTOPT_16BIT,       "16bit",       nullptr},
  {YCMD_SWITCH, CLIENTOPT_UPTODATE,    "uptodate",    nullptr},
  {YCMD_SWITCH, CLIENTOPT_NOSOUND,     "nosound",     nullptr},
  {YCMD_SWITCH, CLIENTOPT_NOFIXLAG,    "nofixlag",    nullptr},
  {YCMD_SWITCH, CLIENTOPT_D16,         "d16",         nullptr},
  {YCMD_SWITCH, CLIENTOPT_D24,         "d24",         nullptr},
  {YCMD_SWITCH, CLIENTOPT_D32,         "d32",         nullptr},
  {YCMD_SWITCH, CLIENTOPT_WINDOWED,    "windowed",    nullptr},
  {YCMD_SWITCH, CLIENTOPT_HWDETECT,    "hwdetect",    nullptr},
  {YCMD_SWITCH, CLIENTOPT_SKIPTOS,     "skiptos",     nullptr},
  {YCMD_SWITCH, CLIENTOPT_KEEPSESSION, "keepsession", nullptr},
};

// What a switch does (lines after the first are indented under it); a switch of the tables without a row here is accepted and does nothing.
struct SWITCHHELP {
  // An id from the client's table or from the engine's.
  uint32_t    id;
  const char* value;   // the value's name, null for a plain switch
  const char* text;
};

// Printed in this order. A newline in a text starts a further line, which ClientPrintSwitches
// indents.
const SWITCHHELP s_help[] = {
  {CLIENTOPT_UPTODATE,  nullptr, "required: the updater started the client (./run.sh passes it)"},
  {ENGINEOPT_DATADIR,   "DIR",   "the data root: archives, loose files, qor.ses, QTF\\Config.qtf and\n"
                                 "the logs (default: the program's folder; a relative DIR is taken\n"
                                 "from the current folder)"},
  {CLIENTOPT_WINDOWED,  nullptr, "a window instead of the whole screen"},
  {CLIENTOPT_NOSOUND,   nullptr, "no sound"},
  {CLIENTOPT_HWDETECT,  nullptr, "detect the hardware again and reset the display settings"},
  {ENGINEOPT_OPENGL,    nullptr, "the OpenGL device"},
  {ENGINEOPT_D3D,       nullptr, "the Direct3D device (found only with QOR_D3D9_SOFTWARE=1; it draws\n"
                                 "nothing but its clears)"},
  {ENGINEOPT_SWTNL,     nullptr, "no hardware transform and lighting"},
  {CLIENTOPT_NOFIXLAG,  nullptr, "no lag fix in the display format"},
};

const char* const s_helpSwitches[] = {"-help", "--help", "-h", "-?"};

// The client's table is searched first, so it would win if both held the id. Null means that
// neither has it.
const ARGLIST* FindSwitch(uint32_t id) {
  for (const ARGLIST& a : s_clientOptions)
    if (a.id == id)
      return &a;
  const ARGLIST* engine = OptionEngineTable();
  for (uint32_t i = 0; i < ENGINEOPTIONS; ++i)
    if (engine[i].id == id)
      return &engine[i];
  return nullptr;
}

bool HasHelp(uint32_t id) {
  for (const SWITCHHELP& h : s_help)
    if (h.id == id)
      return true;
  return false;
}

// The names on lines of at most 80 columns, indented by two; *column is where the line stands.
void PrintWithoutEffect(FILE* out, const ARGLIST* table, uint32_t count, int* column) {
  for (uint32_t i = 0; i < count; ++i) {
    if (HasHelp(table[i].id))
      continue;
    char name[32];
    // The leading blank separates the names and is part of the counted length: " -640x480" is 9. A
    // switch that takes a string also shows VALUE.
    int  length = snprintf(name, sizeof name, " -%s%s", table[i].name,
                           (table[i].flags & YCMD_KIND_MASK) == YCMD_STRING ? " VALUE" : "");
    // At column 76 a name of 9 would reach 85, so it goes on a new line. That line starts with one
    // blank, hence column 1, and the name's own blank makes the indent two.
    if (*column + length > 80) {
      fputs("\n ", out);
      *column = 1;
    }
    fputs(name, out);
    *column += length;
  }
}

}  // namespace

const ARGLIST* ClientOptionTable() { return s_clientOptions; }

bool ClientWantsHelp(int argc, char** argv) {
  // Starts at 1 because argv[0] is the program. A null argv or a null entry ends the search.
  for (int i = 1; i < argc && argv && argv[i]; ++i)
    for (const char* help : s_helpSwitches)
      if (!strcmp(argv[i], help))
        return true;
  return false;
}

void ClientPrintSwitches(FILE* out) {
  fputs("usage: qorvandel -uptodate [-datadir DIR] [switches]\n"
        "The updater starts the client with a session record (qor.ses in the data root);\n"
        "./run.sh does that for the demo. A switch begins with \"-\"; its value follows\n"
        "after a space, \"=\" or \":\".\n\n",
        out);
  for (const SWITCHHELP& h : s_help) {
    const ARGLIST* a = FindSwitch(h.id);
    char           name[32];
    snprintf(name, sizeof name, "%s%s%s%s", a ? "-" : "", a ? a->name : "", h.value ? " " : "", h.value ? h.value : "");
    // 2 blanks, 16 for the name and 1 blank put the text at column 19, the width of the blanks
    // before a continued line. "-windowed" has 9 characters and is padded with 7. A change to one
    // width needs the other changed too.
    fprintf(out, "  %-16s ", name);
    for (const char* line = h.text; *line;) {
      size_t length = strcspn(line, "\n");
      fprintf(out, "%s%.*s\n", line == h.text ? "" : "                   ", (int)length, line);
      // Steps over the newline if there is one. On the last line it adds 0, so the loop meets the
      // terminator and ends.
      line += length + (line[length] == '\n');
    }
  }
  fputs("  -help            this list\n\nAccepted without effect:\n ", out);
  // The heading ends with a newline and one blank, so the line stands at 1. Both calls share the
  // variable, and the engine's names carry on where the client's stopped.
  int column = 1;
  PrintWithoutEffect(out, s_clientOptions, CLIENTOPTIONS, &column);
  PrintWithoutEffect(out, OptionEngineTable(), ENGINEOPTIONS, &column);
  fputs("\n", out);
}
