/*
 * Turns scanner tokens into checked values for the section readers and runs the top level of text
 * reading. MDLFileReadText scans a keyword, finds its section and hands the shared scanner to a
 * new CMDLTextReader, whose section reader consumes the block; then the next keyword is scanned.
 * Errors go to the status and set a flag while reading goes on, so a section reader can ask Failed
 * at its end. The first section that returns 0 stops the whole read.
 */
#include "MDLFile/MDLTextReader.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLGenObject.h"

#include "Base/Status.h"
#include "YErr.h"

#include <cstdarg>
#include <cstdio>

namespace {

// One row of the message table: the severity for the status, the word put in front, and the printf
// format for the arguments.
struct MESSAGE {
  int32_t     severity;
  const char* kind;
  const char* text;
};

// Indexed by the MDLMSG_ values, so the rows must keep the order of that enum.
const MESSAGE s_messages[MDLMSG_COUNT] = {
  {3, "Error",   "Found duplicate \"%s\"\n"},
  {3, "Error",   "found %d \"%s\", but %d \"%s\", counts must match\n"},
  {3, "Error",   "Expected \"%s\"\n"},
  {3, "Error",   "Unexpected token \"%s\"\n"},
  {3, "Error",   "Expected \"%s\", but found \"%s\"\n"},
  {3, "Error",   "Unexpected end of file\n"},
  {1, "Warning", "Expected %d \"%s\", but found %d\n"},
  {3, "Error",   "Section %s overran remaining buffer.\n"},
  {3, "Error",   "Could not create new %s section (out of memory?)\n"},
};

// Formats in two steps: the arguments into a local text, cut to 255 characters, then that text
// behind the kind and line. It goes in through %s, so a '%' in a word from the model file is not
// taken as a conversion.
void VReport(CStatus* status, int32_t line, int32_t message, va_list args) {
  YASSERT(message >= 0 && message < MDLMSG_COUNT);
  const MESSAGE& m = s_messages[message];
  char text[256];
  vsnprintf(text, sizeof text, m.text, args);
  if (line == MDL_NOLINE)
    status->Append(m.severity, "%s: %s", m.kind, text);
  else
    status->Append(m.severity, "%s (line %d): %s", m.kind, line, text);
}

}  // namespace

// The compiler does not check the arguments against the table row, so callers must match its
// conversions. Where a row names a token they pass its text from MDLTokenText, not the id.
void MDLReport(CStatus* status, int32_t line, int32_t message, ...) {
  va_list args;
  va_start(args, message);
  VReport(status, line, message, args);
  va_end(args);
}

// ---- CMDLTextReader --------------------------------------------------------------------------

CMDLTextReader::CMDLTextReader(CMDLScanner* scanner, CStatus* status)
    : m_scanner(scanner), m_status(status), m_flags(0) {
  // Neither object is owned. The scanner is shared with the caller, which carries on from wherever
  // this reader stops.
  YPARAMCHECK(scanner, "scanner");
  YPARAMCHECK(status, "status");
}

int32_t CMDLTextReader::NextToken(const char** text, MDLTOKENVALUE* value) {
  int32_t token = MDLTOK_EOF;
  if (!(m_flags & MDLREADER_END)) {
    token = m_scanner->Scan();
    // The end of the input is an error here because a section still wants more tokens; between
    // sections it is the normal finish, and MDLFileReadText scans for it directly.
    if (token == MDLTOK_EOF)
      ErrorEndOfFile();
    // A scanner error is turned into the end token, so loops in the section readers need to test
    // for one stop value only. Setting MDLREADER_END also means the end is reported once, however
    // many reads follow.
    if (token == MDLTOK_EOF || token == MDLTOK_ERROR) {
      m_flags |= MDLREADER_ERROR | MDLREADER_END;
      token = MDLTOK_EOF;
    }
  }
  if (text)
    *text = token == MDLTOK_UNKNOWN ? m_scanner->GetText() : MDLTokenText(token);
  if (value)
    *value = m_scanner->GetValue();
  return token;
}

void CMDLTextReader::Expect(int32_t wanted) {
  const char* text;
  int32_t     token = NextToken(&text);
  ExpectToken(wanted, token, text);
}

// A wrong token is reported but stays consumed; nothing is put back or skipped to get in step
// again.
void CMDLTextReader::ExpectToken(int32_t wanted, int32_t found, const char* foundText) {
  if (found != wanted)
    ErrorExpectedFound(wanted, foundText);
}

// A failed read also gives 0, so only the error flag tells it from a literal 0.
int32_t CMDLTextReader::ReadLong() {
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       token = NextToken(&text, &value);
  if (token == MDLTOK_LONG)
    return value.i;
  ErrorExpectedFound(MDLTOK_LONG, text);
  return 0;
}

float CMDLTextReader::ReadFloat() {
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       token = NextToken(&text, &value);
  if (token == MDLTOK_FLOAT)
    return value.f;
  // Lets whole numbers stand without a decimal point: "2" gives 2.0.
  if (token == MDLTOK_LONG)
    return (float)value.i;
  ErrorExpectedFound(MDLTOK_FLOAT, text);
  return 0.0f;
}

const char* CMDLTextReader::ReadString() {
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       token = NextToken(&text, &value);
  if (token == MDLTOK_STRING)
    return value.s;
  ErrorExpectedFound(MDLTOK_STRING, text);
  return nullptr;
}

// After a section keyword, "2 {" returns 2 and "{" returns -1, with '{' in the token out both
// times. The value out may be null.
int32_t CMDLTextReader::ReadCount(int32_t* token, const char** text, MDLTOKENVALUE* value) {
  MDLTOKENVALUE first;
  *token = NextToken(text, &first);
  if (*token != MDLTOK_LONG) {
    if (value)
      *value = first;
    return -1;
  }
  *token = NextToken(text, value);
  return first.i;
}

// ReadCount for a caller that has already read the token. When that token is not a count, text and
// value are left untouched, so the caller's own stay in force.
int32_t CMDLTextReader::TakeCount(int32_t token, int32_t countValue, int32_t* tokenOut, const char** text,
                                  MDLTOKENVALUE* value) {
  if (token != MDLTOK_LONG) {
    *tokenOut = token;
    return -1;
  }
  *tokenOut = NextToken(text, value);
  return countValue;
}

int CMDLTextReader::SkipIf(int32_t wanted, int32_t* token, const char** text) {
  *token = NextToken(text);
  if (*token != wanted)
    return 0;
  *token = NextToken(text);
  return 1;
}

void CMDLTextReader::ErrorDuplicate(const char* text) {
  MDLReport(m_status, GetLine(), MDLMSG_DUPLICATE, text);
  m_flags |= MDLREADER_ERROR;
}

void CMDLTextReader::ErrorExpected(int32_t token) {
  MDLReport(m_status, GetLine(), MDLMSG_EXPECTED, MDLTokenText(token));
  m_flags |= MDLREADER_ERROR;
}

void CMDLTextReader::ErrorUnexpected(const char* text) {
  MDLReport(m_status, GetLine(), MDLMSG_UNEXPECTED, text);
  m_flags |= MDLREADER_ERROR;
}

void CMDLTextReader::ErrorExpectedFound(int32_t wanted, const char* found) {
  MDLReport(m_status, GetLine(), MDLMSG_EXPECTED_FOUND, MDLTokenText(wanted), found);
  m_flags |= MDLREADER_ERROR;
}

void CMDLTextReader::ErrorEndOfFile() {
  MDLReport(m_status, GetLine(), MDLMSG_END_OF_FILE);
  m_flags |= MDLREADER_ERROR;
}

void CMDLTextReader::WarnCount(int32_t stated, const char* what, int32_t found) {
  MDLReport(m_status, GetLine(), MDLMSG_COUNT_MISMATCH, stated, what, found);
}

void CMDLTextReader::Error(const char* format, ...) {
  char    text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_status->Append(3, "Error (line %d): %s", GetLine(), text);
  m_flags |= MDLREADER_ERROR;
}

// ---- top level -------------------------------------------------------------------------------

int MDLFileReadTextSection(int32_t token, CMDLScanner* scanner, MDLDATA* mdldata, CStatus* status) {
  // A new reader starts with clear flags, so Failed speaks for this section alone.
  CMDLTextReader       reader(scanner, status);
  const MDLSECTIONDEF* section = MDLFileSectionByKeyword(token);
  if (!section) {
    reader.ErrorUnexpected(MDLTokenText(token));
    return 0;
  }
  return section->readText(reader, mdldata, status);
}

int MDLFileReadText(const char* text, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(text, "text");
  YPARAMCHECK(mdldata, "mdldata");
  YPARAMCHECK(status, "status");
  // CMDLTextBuffer checks quoted strings against the same limit, so that what it writes can be
  // scanned here.
  CMDLScanner scanner(text, MDLSCAN_TOKEN_LIMIT);
  scanner.SetStatus(status);
  for (;;) {
    int32_t token = scanner.Scan();
    if (token == MDLTOK_EOF)
      return MDLFileCheckObjectIds(mdldata, status);
    // Tested here as well as in MDLFileReadTextSection because the scanner still holds the word as
    // written, which makes the better message.
    if (!MDLFileSectionByKeyword(token)) {
      status->Append(3, "Error (line %d): Unexpected token \"%s\"\n", scanner.GetLine(), scanner.GetText());
      return 0;
    }
    if (!MDLFileReadTextSection(token, &scanner, mdldata, status))
      return 0;
  }
}
