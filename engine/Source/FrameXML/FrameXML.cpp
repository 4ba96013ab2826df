/*
 * Loads layout files and tables of contents: a table is split into tokens, each naming another
 * table or a layout file, and a layout file is parsed to a tree whose top-level elements are run
 * as scripts, stored as virtual nodes or created as frames. Nested tables recurse through
 * FrameXML_LoadTOC, and the chain of open tables tells every level whether it is the outermost.
 * Trees and virtual nodes pile up until that outermost load ends, so later files can use what
 * earlier ones declared. Problems go to the caller's status, or to a shared default when it is
 * null.
 */
#include "FrameXML/FrameXML.h"

#include "FrameXML/FrameXML_Factory.h"
#include "FrameXML/XMLTree.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"

#include "Base/Status.h"
#include "YFile2.h"
#include "YStr.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SCRIPT_CHUNK_CHARS = 270;

int                       s_debugLevel = 0;
FRAMEXMLPROGRESSPROC      s_progress   = nullptr;
std::vector<std::string>  s_tocChain;      // the tables of contents being loaded, outermost first
std::vector<XMLTree*>     s_trees;         // trees of the current outermost load

bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '"'; }

// The next token into buffer; false at the end of the text.
bool NextToken(const char** cursor, const char* end, char* buffer, size_t size) {
  // The skip stops at a quote although IsSeparator counts it, because a quote opens a token that
  // may hold spaces and line ends. An unclosed quote runs to the end of the text, and an empty
  // pair gives an empty token with a true result.
  const char* p = *cursor;
  while (p < end && IsSeparator(*p) && *p != '"')
    ++p;
  if (p >= end) {
    *cursor = p;
    return false;
  }
  const char* begin = p;
  const char* stop;
  if (*p == '"') {
    begin = ++p;
    while (p < end && *p != '"')
      ++p;
    stop = p;
    if (p < end)
      ++p;   // the closing quote
  } else {
    while (p < end && !IsSeparator(*p))
      ++p;
    stop = p;
  }
  // A token too long for the buffer is cut, but the cursor still passes all of it, so its tail is
  // not read as another token.
  size_t length = (size_t)(stop - begin);
  if (length > size - 1)
    length = size - 1;
  for (size_t i = 0; i < length; ++i)
    buffer[i] = begin[i];
  buffer[length] = 0;
  *cursor = p;
  return true;
}

// Line ends, a CR LF pair counted once.
uint32_t CountLines(const char* text, const char* end) {
  // "a\r\nb\n" counts 2; a last line without a line end adds nothing.
  uint32_t lines = 0;
  for (const char* p = text; p < end; ++p) {
    if (*p == '\r') {
      ++lines;
      if (p + 1 < end && p[1] == '\n')
        ++p;
    } else if (*p == '\n') {
      ++lines;
    }
  }
  return lines;
}

bool IsTOC(const char* name) {
  const char* dot = YStrRChr(name, '.');
  return dot && !YStrCmpI(dot, ".toc", YSTR_NOBOUND);
}

// Stops a table from including itself, directly or through others. Only open tables count, so the
// same table may be loaded again once it has finished.
bool OnChain(const char* path) {
  for (const std::string& open : s_tocChain)
    if (!YStrCmpI(open.c_str(), path, YSTR_NOBOUND))
      return true;
  return false;
}

// Virtual nodes are cleared first because they were registered from nodes of these trees.
void FreeLoad() {
  FrameXML_ClearVirtuals();
  for (XMLTree* tree : s_trees)
    XMLTree_Free(tree);
  s_trees.clear();
}

// While a layout file loads, a handler that does not compile is an error of that file.
struct HANDLERERRORS {
  const char* path;
  CStatus*    status;
};

// The compiler's message names the chunk ("[string \"Frame:OnClick\"]:2: ..."); the message keeps
// the line and the reason.
void HandlerError(const char* name, const char* message, void* param) {
  const HANDLERERRORS* load = static_cast<const HANDLERERRORS*>(param);
  const char*          rest = message;
  if (!strncmp(rest, "[string \"", 9))
    if (const char* end = strstr(rest, "\"]:"))
      rest = end + 3;
  // The scan below writes up to 1023 characters and a terminator, so this buffer must hold at
  // least 1024.
  char     reason[FRAMESCRIPT_ERROR_BYTES];
  uint32_t line = 0;
  if (sscanf(rest, "%u: %1023[^\n]", &line, reason) == 2)
    load->status->Append(2, "Couldn't compile %s in %s, line %u: %s", name, load->path, line, reason);
  else
    load->status->Append(2, "Couldn't compile %s in %s: %s", name, load->path, rest);
}

void RunScriptElement(const XMLNode* node, const char* path, CStatus* status) {
  const char* file = node->GetAttributeByName("file");
  if (file) {
    char        resolved[FRAMEXML_PATH_CHARS + 1];
    const char* slash = YStrRChr(path, '\\');
    // A bare file name is taken from the layout file's directory: with path "UI\Foo.xml" and file
    // "Foo.lua", dir is 3, "UI\" is copied and the result is "UI\Foo.lua". A name that holds a
    // backslash is used as it stands.
    if (!YStrChr(file, '\\') && slash) {
      size_t dir = (size_t)(slash - path) + 1;
      YStrCopy(resolved, path, dir + 1 < sizeof resolved ? dir + 1 : sizeof resolved);
      YStrAppend(resolved, file, sizeof resolved);
    } else {
      YStrCopy(resolved, file, sizeof resolved);
    }
    if (!FrameScript_ExecuteFile(resolved))
      status->Append(2, "Couldn't open %s", resolved);
  }
  // Inline text runs after the named file, so an element may have both.
  const char* text = node->GetText();
  if (text && *text) {
    char chunk[SCRIPT_CHUNK_CHARS + 1];
    YStrPrintf(chunk, sizeof chunk, "%s:<Scripts>", path);
    FrameScript_ExecuteString(text, chunk);
  }
}

}  // namespace

CStatus* FrameXML_GetDefaultStatus() {
  static CStatus status;
  return &status;
}

void FrameXML_SetDebugLevel(int level) { s_debugLevel = level; }
int  FrameXML_GetDebugLevel() { return s_debugLevel; }
void FrameXML_SetProgressCallback(FRAMEXMLPROGRESSPROC callback) { s_progress = callback; }

// ---- one layout file ------------------------------------------------------------------------------
XMLTree* FrameXML_ParseFile(const char* path, CStatus* status) {
  if (!status)
    status = FrameXML_GetDefaultStatus();
  void*    buffer = nullptr;
  uint32_t size   = 0;
  if (!path || !YFileLoadFile(path, &buffer, &size, 0, nullptr)) {
    status->Append(2, "Couldn't open %s", path ? path : "");
    return nullptr;
  }
  XMLPARSEERROR error{};
  XMLTree*      tree = XMLTree_Parse(static_cast<const char*>(buffer), size, &error);
  // The text is released before the tree is used, so neither the tree nor the error may point into
  // it. The caller owns the returned tree.
  YFileUnloadFile(buffer);
  if (!tree)
    status->Append(2, "Couldn't parse XML in %s: %s at line %u, column %u", path, error.reason, error.line,
                   error.column);
  return tree;
}

// Returns 0 only when the file can't be opened or parsed; errors in single elements reach the
// status and still give 1.
int FrameXML_LoadFile(const char* path, CStatus* status) {
  if (!status)
    status = FrameXML_GetDefaultStatus();
  if (s_debugLevel > 0)
    status->Append(1, "++ Loading file %s", path);
  XMLTree* tree = FrameXML_ParseFile(path, status);
  if (!tree)
    return 0;
  s_trees.push_back(tree);
  HANDLERERRORS               errors = {path, status};
  FRAMESCRIPTHANDLERERRORPROC outerProc;
  void*                       outerParam;
  // The handler gets the address of a local, so the previous procedure must be put back before
  // this function returns.
  FrameScript_SetHandlerErrorProc(HandlerError, &errors, &outerProc, &outerParam);
  // Elements are handled in document order, so a script runs before the frames that follow it are
  // created.
  for (const XMLNode* node = tree->GetRoot()->GetFirstChild(); node; node = node->GetNextSibling()) {
    if (!YStrCmpI(node->GetName(), "Script", YSTR_NOBOUND)) {
      RunScriptElement(node, path, status);
      continue;
    }
    const char* isVirtual = node->GetAttributeByName("virtual");
    if (isVirtual && !YStrCmpI(isVirtual, "true", YSTR_NOBOUND)) {
      const char* name = node->GetAttributeByName("name");
      if (name && *name)
        FrameXML_AddVirtual(node, name, status);
      else
        status->Append(1, "Unnamed virtual node at top level");
      continue;
    }
    FrameXML_CreateFrame(node, nullptr, status);
  }
  FrameScript_SetHandlerErrorProc(outerProc, outerParam, nullptr, nullptr);
  // A layout file loaded on its own holds its virtual frames only while it loads.
  if (s_tocChain.empty())
    FreeLoad();
  return 1;
}

// ---- tables of contents ------------------------------------------------------------------------------
int FrameXML_LoadTOC(const char* path, CStatus* status) {
  if (!status)
    status = FrameXML_GetDefaultStatus();
  if (s_debugLevel > 0)
    status->Append(1, "** Loading table of contents %s", path);
  void*    buffer = nullptr;
  uint32_t size   = 0;
  // The file is read last, so a null path, a table already open or too deep a nesting leaves no
  // buffer to release.
  if (!path || OnChain(path) || s_tocChain.size() >= FRAMEXML_MAX_NESTING ||
      !YFileLoadFile(path, &buffer, &size, 0, nullptr)) {
    status->Append(2, "Couldn't open %s", path ? path : "");
    return 0;
  }
  const char* text  = static_cast<const char*>(buffer);
  const char* end   = text + size;
  uint32_t    total = CountLines(text, end);
  // Pushed before any entry loads: nested tables check against it, and a non-empty chain keeps
  // FrameXML_LoadFile from freeing the trees after each file.
  s_tocChain.emplace_back(path);
  char        token[FRAMEXML_TOKEN_CHARS + 1];
  const char* cursor = text;
  for (uint32_t index = 0; NextToken(&cursor, end, token, sizeof token); ++index) {
    if (token[0] != '#') {
      // Entries are passed on as written, not resolved against this table's directory. Their
      // results are ignored, so one that fails does not stop the rest.
      if (IsTOC(token))
        FrameXML_LoadTOC(token, status);
      else
        FrameXML_LoadFile(token, status);
    }
    // Called after the token is dealt with, also for one skipped for its '#'. A nested table
    // reports its own index and total through the same callback.
    if (s_progress)
      s_progress(index, total);
  }
  // The cursor points into this buffer, so it is held until the last token is read.
  YFileUnloadFile(buffer);
  s_tocChain.pop_back();
  if (s_tocChain.empty())
    FreeLoad();
  return 1;
}
