// Command-line options: registration, the parser with response files, and value look-ups.
#include "YCmd.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"
#include "stpl.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

typedef uint32_t DWORD;

struct CMDDEF {
  TYLink<CMDDEF>      m_link;
  uint32_t            flags;
  uint32_t            id;
  char                name[YCMD_MAXNAME + 1];
  uint32_t            namelength;
  uint32_t            setbits;
  uint32_t            clearmask;
  void*               variableptr;
  uint32_t            variablebytes;
  YCMDOPTIONCALLBACK  callback;
  int                 given;
  uint32_t            value;        // switches and numbers
  char*               string;       // strings: a YMem copy, or null
};

typedef TYList<CMDDEF, &CMDDEF::m_link> CMDLIST;

struct CMDSTATE {
  CMDLIST named;            // in registration order
  CMDLIST positional;       // in registration order
  int     addedoptional = 0;
};

// Created on first use, so registration works from any start-up order.
CMDSTATE& State() {
  static CMDSTATE s_state;
  return s_state;
}

// Blank, ",", ";", double quote, tab, line feed, carriage return and 0x1A; quotes group.
const char   SEPARATORS[]         = " ,;\"\t\n\r\x1A";
const char   SEPARATORS_NOQUOTE[] = " ,;\t\n\r\x1A";
constexpr size_t TOKENCHARS    = 4096;
constexpr size_t MESSAGECHARS  = 256;    // a filled-in message keeps at most 255 characters
constexpr size_t COMBINEDCHARS = 256;    // a borrowed name part and the text behind it

struct RESPONSEFILE {
  dev_t device;
  ino_t inode;
};

struct PARSE {
  CMDDEF*            cursor;      // next positional definition
  CMDDEF*            pending;     // named option waiting for its value as the next token
  YCMDEXTRACALLBACK  extra;
  YCMDERRORCALLBACK  error;
  int                depth;       // response files open
  RESPONSEFILE       chain[YCMD_MAXRESPONSEDEPTH];
};

uint32_t Kind (const CMDDEF* def) { return def->flags & YCMD_KIND_MASK; }
uint32_t Place(uint32_t flags)    { return flags & YCMD_PLACE_MASK; }

const char* MessageText(uint32_t code) {
  switch (code) {
    case YCMD_ERR_INVALIDARG: return "Invalid argument: %s";
    case YCMD_ERR_OPENFAILED: return "Unable to open response file: %s";
    default:                  return "The syntax of the command is incorrect.";
  }
}

// Sets the last error and tells the error callback; the parse then fails.
int Fail(const PARSE& p, uint32_t code, const char* argument) {
  YErrSetLastError(code);
  if (!p.error)
    return 0;
  char message[MESSAGECHARS + 1];
  YStrPrintf(message, MESSAGECHARS, MessageText(code), argument);
  YStrAppend(message, "\n", sizeof(message));
  YCMDERROR error = {code, argument};
  p.error(message, &error);
  return 0;
}

CMDDEF* FindById(uint32_t id) {
  CMDSTATE& s = State();
  for (CMDDEF* d = s.positional.Head(); d; d = s.positional.Next(d))
    if (d->id == id)
      return d;
  for (CMDDEF* d = s.named.Head(); d; d = s.named.Next(d))
    if (d->id == id)
      return d;
  return nullptr;
}

bool NameIsPrefix(const CMDDEF* def, const char* text) {
  if (def->flags & YCMD_CASESENSITIVE)
    return !strncmp(def->name, text, def->namelength);
  return !YStrCmpI(def->name, text, def->namelength);
}

bool SameName(const CMDDEF* a, const CMDDEF* b) {
  return a->namelength == b->namelength && NameIsPrefix(a, b->name);
}

// The named definition with the longest name that is a prefix of the text; the earliest
// registered among equally long ones.
CMDDEF* LongestMatch(const char* text) {
  CMDSTATE& s    = State();
  CMDDEF*   best = nullptr;
  for (CMDDEF* d = s.named.Head(); d; d = s.named.Next(d))
    if (d->namelength && (!best || d->namelength > best->namelength) && NameIsPrefix(d, text))
      best = d;
  return best;
}

void SetString(CMDDEF* def, const char* text) {
  char* copy = text ? YStrDup(text, __FILE__, __LINE__) : nullptr;
  if (def->string)
    YMemFree(def->string, __FILE__, __LINE__, 0);
  def->string = copy;
}

// The 32-bit runtime's conversions with base 0: the count of characters they used.
size_t ParseNumber(const CMDDEF* def, const char* text, uint32_t* value) {
  char* end = const_cast<char*>(text);
  if (def->flags & YCMD_SIGNED) {
    long long v = strtoll(text, &end, 0);
    v           = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v;
    *value      = (uint32_t)(int32_t)v;
  } else {
    unsigned long long v = strtoull(text, &end, 0);   // "-n" wraps as in 32 bits
    *value = v > 0xFFFFFFFFull && v < 0xFFFFFFFF00000000ull ? 0xFFFFFFFFu : (uint32_t)v;
  }
  return (size_t)(end - text);
}

// Stores the text's value in one definition and its variable; returns the characters used.
size_t ApplyValue(CMDDEF* def, const char* text) {
  switch (Kind(def)) {
    case YCMD_SWITCH: {
      bool   set  = !(def->flags & YCMD_INVERTED);
      size_t used = 0;
      if (*text == '-' || *text == '+') {
        set  = *text == '+';
        used = 1;
      }
      uint32_t bits = set ? def->setbits : 0;
      def->value    = (def->value & ~def->clearmask) | bits;
      if (def->variableptr) {
        uint32_t var;
        memcpy(&var, def->variableptr, sizeof(var));
        var = (var & ~def->clearmask) | bits;
        memcpy(def->variableptr, &var, sizeof(var));
      }
      return used;
    }
    case YCMD_NUMBER: {
      size_t used = ParseNumber(def, text, &def->value);
      if (def->variableptr)
        memcpy(def->variableptr, &def->value, def->variablebytes < 4 ? def->variablebytes : 4);
      return used;
    }
    default:
      SetString(def, text);
      if (def->variableptr && def->variablebytes)
        YStrCopy(static_cast<char*>(def->variableptr), text, def->variablebytes);
      return strlen(text);
  }
}

// Every other definition with the same id and kind takes the given flag and the value.
void Propagate(const CMDDEF* def) {
  CMDSTATE& s = State();
  for (CMDLIST* list : {&s.positional, &s.named})
    for (CMDDEF* d = list->Head(); d; d = list->Next(d)) {
      if (d == def || d->id != def->id || Kind(d) != Kind(def))
        continue;
      d->given = def->given;
      d->value = def->value;
      if (Kind(d) == YCMD_STRING)
        SetString(d, def->string);
    }
}

int ApplyOne(const PARSE& p, CMDDEF* def, const char* text, size_t* used) {
  *used      = ApplyValue(def, text);
  def->given = 1;
  if (def->callback) {
    YCMDINFO info = {def->flags, def->id, def->name, def->variableptr, def->setbits, def->clearmask,
                     def->value, def->string};
    if (!def->callback(def->value, &info, text))
      return Fail(p, YCMD_ERR_INVALIDARG, text);
  }
  Propagate(def);
  return 1;
}

// Applies a text to a definition and to every further named definition of the same name.
int Apply(const PARSE& p, CMDDEF* def, const char* text, size_t* used) {
  size_t dummy;
  if (!used)
    used = &dummy;
  if (!ApplyOne(p, def, text, used))
    return 0;
  if (Place(def->flags) != YCMD_NAMED)
    return 1;
  CMDSTATE& s = State();
  for (CMDDEF* d = s.named.Next(def); d; d = s.named.Next(d)) {
    size_t also;
    if (SameName(d, def) && !ApplyOne(p, d, text, &also))
      return 0;
  }
  return 1;
}

// The next option of a token that already held the previous one: a leading part of the previous
// name (all but its last character down to nothing) is put in front of the text, and the first
// try that matches with at least one character of the text wins.
CMDDEF* MatchAfter(const CMDDEF* previous, const char* text, size_t* own) {
  size_t textlength = strlen(text);
  for (int borrowed = (int)previous->namelength - 1; borrowed >= 0; --borrowed) {
    if ((size_t)borrowed + textlength >= COMBINEDCHARS)
      continue;
    char combined[COMBINEDCHARS];
    memcpy(combined, previous->name, (size_t)borrowed);
    memcpy(combined + borrowed, text, textlength + 1);
    CMDDEF* def = LongestMatch(combined);
    if (def && def->namelength > (uint32_t)borrowed) {
      *own = def->namelength - (uint32_t)borrowed;
      return def;
    }
  }
  return nullptr;
}

// The text of a token after its "-": one or more named options with their values.
int ParseNamed(PARSE& p, const char* text) {
  const CMDDEF* previous = nullptr;
  while (*text) {
    size_t  own = 0;
    CMDDEF* def = previous ? MatchAfter(previous, text, &own) : LongestMatch(text);
    if (!def)
      return Fail(p, YCMD_ERR_INVALIDARG, text);
    if (!previous)
      own = def->namelength;
    text += own;
    while (*text == '=' || *text == ':')
      ++text;
    if (!*text && Kind(def) != YCMD_SWITCH) {
      def->given = 1;
      p.pending  = def;
      return 1;
    }
    size_t used;
    if (!Apply(p, def, text, &used))
      return 0;
    text    += used;
    previous = def;
  }
  return 1;
}

int ParseText(PARSE& p, const char* text);

// Reads a response file whole: a regular file of at most YCMD_MAXRESPONSEBYTES, so that a device
// or an endless file fails instead of filling memory. The open does not wait, as it would for a
// FIFO without a writer. 0 with the file's identity in *st when it fails.
int ReadResponseFile(const char* name, std::string* contents, struct stat* st) {
  int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return 0;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || (uint64_t)st->st_size > YCMD_MAXRESPONSEBYTES) {
    close(fd);
    return 0;
  }
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0 || contents->size() + (size_t)n > YCMD_MAXRESPONSEBYTES) {
      close(fd);
      return n == 0;   // a read error, or a file that grew past the limit
    }
    contents->append(chunk, (size_t)n);
  }
}

// Reads a response file whole and parses it with the same cursor and pending option.
int ParseResponseFile(PARSE& p, const char* name) {
  if (p.depth >= YCMD_MAXRESPONSEDEPTH)
    return Fail(p, YCMD_ERR_SYNTAX, name);
  std::string contents;
  struct stat st;
  if (!ReadResponseFile(name, &contents, &st))
    return Fail(p, YCMD_ERR_OPENFAILED, name);
  for (int i = 0; i < p.depth; ++i)
    if (p.chain[i].device == st.st_dev && p.chain[i].inode == st.st_ino)
      return Fail(p, YCMD_ERR_SYNTAX, name);   // already open further up: it would include itself without end
  p.chain[p.depth++] = {st.st_dev, st.st_ino};
  int ok = ParseText(p, contents.c_str());
  --p.depth;
  return ok;
}

int ParseToken(PARSE& p, const char* token, int quoted) {
  if (!quoted && token[0] == '@')
    return ParseResponseFile(p, token + 1);
  if (!quoted && token[0] == '-')
    return ParseNamed(p, token + 1);
  if (p.pending) {
    CMDDEF* def = p.pending;
    p.pending   = nullptr;
    return Apply(p, def, token, nullptr);
  }
  if (p.cursor) {
    CMDDEF* def = p.cursor;
    p.cursor    = State().positional.Next(def);
    return Apply(p, def, token, nullptr);
  }
  if (p.extra && p.extra(nullptr, token))
    return 1;
  return Fail(p, YCMD_ERR_INVALIDARG, token);
}

int ParseText(PARSE& p, const char* text) {
  std::string token(TOKENCHARS, '\0');
  while (*text) {
    // A token is quoted when a double quote opens it; one that a quote merely ends is not.
    const char* before = text;
    const char* start  = text + strspn(text, SEPARATORS_NOQUOTE);
    int         quoted = *start == '"';
    YStrTokenize(&text, token.data(), TOKENCHARS, SEPARATORS, nullptr);
    if (text == before)
      break;
    size_t length = strlen(token.c_str());
    if (!length)
      continue;
    if (length >= TOKENCHARS - 1)   // cut by the tokenizer: refuse rather than use a part
      return Fail(p, YCMD_ERR_INVALIDARG, token.c_str());
    if (!ParseToken(p, token.c_str(), quoted))
      return 0;
  }
  return 1;
}

// An argument as it would be typed: a part holding a separator goes in double quotes. An
// option's value after "=" or ":" becomes a quoted token of its own behind the option, which
// then takes it as its pending value.
void AppendQuoted(std::string& line, const char* arg) {
  if (!*arg)
    return;
  if (!line.empty())
    line += ' ';
  if (!strpbrk(arg, SEPARATORS)) {
    line += arg;
    return;
  }
  size_t split = 0;
  if (arg[0] == '-') {
    size_t at = strcspn(arg, "=:");
    if (arg[at] && strcspn(arg, SEPARATORS) > at)
      split = at + 1;
  }
  line.append(arg, split);
  if (split)
    line += ' ';
  line += '"';
  line += arg + split;
  line += '"';
}

}  // namespace

// ---- registration -------------------------------------------------------------------------------

int YCmdRegisterArgument(uint32_t flags, uint32_t id, const char* name, void* variableptr, uint32_t variablebytes,
                         uint32_t setbits, uint32_t clearmask, YCMDOPTIONCALLBACK callback) {
  CMDSTATE& s               = State();
  int       s_addedoptional = s.addedoptional;
  size_t    namelength      = name ? strlen(name) : 0;
  YASSERT(namelength < 16);
  YASSERT((!variablebytes) || variableptr);
  YASSERT((((flags) & ((0 << 24) | (1 << 24) | (2 << 24))) != (2 << 24)) || (!s_addedoptional));
  YASSERT((((flags) & ((0 << 24) | (1 << 24) | (2 << 24))) != (0 << 24)) || (namelength > 0));
  YASSERT((((flags) & ((0 << 16) | (1 << 16) | (2 << 16))) != (0 << 16)) || (!variableptr) || (variablebytes == sizeof(DWORD)));
  if (namelength >= 16 || (variablebytes && !variableptr) || (Place(flags) == YCMD_REQUIRED && s_addedoptional) ||
      (Place(flags) == YCMD_NAMED && !namelength) ||
      ((flags & YCMD_KIND_MASK) == YCMD_SWITCH && variableptr && variablebytes != sizeof(uint32_t)))
    return 0;

  CMDLIST& list = Place(flags) == YCMD_NAMED ? s.named : s.positional;
  CMDDEF*  def  = list.NewNode(STPL_LINK_BEFORE);
  def->flags         = flags;
  def->id            = id;
  memcpy(def->name, name ? name : "", namelength + 1);
  def->namelength    = (uint32_t)namelength;
  def->setbits       = setbits;
  def->clearmask     = clearmask;
  def->variableptr   = variableptr;
  def->variablebytes = variablebytes;
  def->callback      = callback;
  def->value         = (flags & YCMD_KIND_MASK) == YCMD_SWITCH && (flags & YCMD_INVERTED) ? setbits : 0;
  if (Place(flags) == YCMD_OPTIONAL)
    s.addedoptional = 1;
  return 1;
}

int YCmdRegisterArgList(const ARGLIST* listptr, uint32_t count) {
  YPARAMCHECK(listptr, "listptr");
  for (uint32_t i = 0; i < count; ++i)
    if (!YCmdRegisterArgument(listptr[i].flags, listptr[i].id, listptr[i].name, nullptr, 0, 1, 0xFFFFFFFF,
                              listptr[i].callback))
      return 0;
  return 1;
}

// ---- parsing ------------------------------------------------------------------------------------

int YCmdProcess(const char* cmdline, int skipfirst, YCMDEXTRACALLBACK extracallback, YCMDERRORCALLBACK errorcallback) {
  YPARAMCHECK(cmdline, "cmdline");
  if (skipfirst) {
    std::string program(TOKENCHARS, '\0');
    while (*cmdline) {
      const char* before = cmdline;
      YStrTokenize(&cmdline, program.data(), TOKENCHARS, SEPARATORS, nullptr);
      if (cmdline == before || program[0])
        break;
    }
  }
  PARSE p   = {};
  p.cursor  = State().positional.Head();
  p.extra   = extracallback;
  p.error   = errorcallback;
  if (!ParseText(p, cmdline))
    return 0;
  if (p.cursor && Place(p.cursor->flags) == YCMD_REQUIRED)
    return Fail(p, YCMD_ERR_SYNTAX, "");
  return 1;
}

int YCmdProcessCommandLine(YCMDEXTRACALLBACK extracallback, YCMDERRORCALLBACK errorcallback) {
  std::string raw;
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char    chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof(chunk))) > 0 || (n < 0 && errno == EINTR))
      if (n > 0)
        raw.append(chunk, (size_t)n);
    close(fd);
  }
  std::string line;
  for (size_t at = 0; at < raw.size(); at += strlen(raw.c_str() + at) + 1) {
    const char* arg = raw.c_str() + at;
    AppendQuoted(line, at ? arg : "program");   // the program itself is skipped: keep it one token
  }
  return YCmdProcess(line.c_str(), 1, extracallback, errorcallback);
}

// ---- values -------------------------------------------------------------------------------------

int YCmdGetBool(uint32_t id) {
  const CMDDEF* def = FindById(id);
  return def && def->value;
}

uint32_t YCmdGetNum(uint32_t id) {
  const CMDDEF* def = FindById(id);
  return def ? def->value : 0;
}

int YCmdGetString(uint32_t id, char* buffer, uint32_t bufferchars) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(bufferchars, "bufferchars");
  const CMDDEF* def = FindById(id);
  if (!def)
    return 0;
  if (def->string)
    YStrCopy(buffer, def->string, bufferchars);
  return 1;
}

int YCmdGetStringCopy(uint32_t id, char** string) {
  const CMDDEF* def = FindById(id);
  if (!def || !string)
    return 0;
  *string = def->string ? YStrDup(def->string, __FILE__, __LINE__)
                        : static_cast<char*>(YMemAlloc(1, __FILE__, __LINE__, YMEM_ZEROFILL));
  return 1;
}

int YCmdWasGiven(uint32_t id) {
  const CMDDEF* def = FindById(id);
  return def ? def->given : 0;
}

void YCmdDestroy() {
  CMDSTATE& s = State();
  for (CMDLIST* list : {&s.positional, &s.named})
    while (CMDDEF* def = list->Head()) {
      if (def->string)
        YMemFree(def->string, __FILE__, __LINE__, 0);
      list->DeleteNode(def);
    }
  s.addedoptional = 0;
}
