// MDLTextReader: the reading context every text section reader works through, the reader
// messages of model files in their two forms (with and without a line), and the top level of
// the text reader.
#pragma once

#include "MDLFile/MDLScanner.h"

#include <cstdint>

class CStatus;
struct MDLDATA;

// ---- reader messages -------------------------------------------------------------------------
// Each is "Error (line %d): ..." or "Error: ..." (warnings alike) by whether a line is given.
enum : int32_t {
  MDLMSG_DUPLICATE,        // (name)
  MDLMSG_COUNTS_MATCH,     // (count, name, other count, other name), the two must be equal
  MDLMSG_EXPECTED,         // (token id)
  MDLMSG_UNEXPECTED,       // (text)
  MDLMSG_EXPECTED_FOUND,   // (token id, text found)
  MDLMSG_END_OF_FILE,      // ()
  MDLMSG_COUNT_MISMATCH,   // (stated count, name, count found); a warning
  MDLMSG_OVERRAN,          // (section name)
  MDLMSG_CREATE,           // (section name)
  MDLMSG_COUNT,
};

constexpr int32_t MDL_NOLINE = -1;

// Adds the message at its severity (3, the count mismatch 1).
void                    MDLReport(CStatus* status, int32_t line, int32_t message, ...);

// ---- CMDLTextReader --------------------------------------------------------------------------
constexpr uint32_t MDLREADER_ERROR = 0x1;    // an error was reported in this section
constexpr uint32_t MDLREADER_END   = 0x2;    // the input has ended: no further scanning

class CMDLTextReader {
public:
                        CMDLTextReader(CMDLScanner* scanner, CStatus* status);

  CMDLScanner*          Scanner() const      { return m_scanner; }
  CStatus*              Status() const       { return m_status; }
  uint32_t              Flags() const        { return m_flags; }
  bool                  Failed() const       { return (m_flags & MDLREADER_ERROR) != 0; }
  int32_t               GetLine() const      { return m_scanner->GetLine(); }
  // Cap for reservations taken from counts in the text (each element takes 2 characters or more).
  uint32_t              BytesLeft() const    { return m_scanner->BytesLeft(); }

  // 0 at once after the end; the end reports "Unexpected end of file" and sets both flags, a
  // scanner error sets them silently. The text is the word for MDLTOK_UNKNOWN, else the
  // token's own text; the value is the literal's.
  int32_t               NextToken(const char** text = nullptr, MDLTOKENVALUE* value = nullptr);
  void                  Expect(int32_t wanted);
  void                  ExpectToken(int32_t wanted, int32_t found, const char* foundText);
  int32_t               ReadLong();
  // A float literal, or an integer literal converted.
  float                 ReadFloat();
  // The text of a string literal (valid until the next token), or null.
  const char*           ReadString();
  // Optional count: an integer literal is returned and the token after it read into the outs;
  // anything else is left in the outs and -1 returned.
  int32_t               ReadCount(int32_t* token, const char** text, MDLTOKENVALUE* value);
  int32_t               TakeCount(int32_t token, int32_t countValue, int32_t* tokenOut, const char** text,
                                  MDLTOKENVALUE* value = nullptr);
  // 1 and the following token in the outs when the next token is the wanted one; else 0 with
  // that token in the outs.
  int                   SkipIf(int32_t wanted, int32_t* token, const char** text);

  // Reports with the current line; all but the warning set MDLREADER_ERROR.
  void                  ErrorDuplicate(const char* text);
  void                  ErrorExpected(int32_t token);
  void                  ErrorUnexpected(const char* text);
  void                  ErrorExpectedFound(int32_t wanted, const char* found);
  void                  ErrorEndOfFile();
  void                  WarnCount(int32_t stated, const char* what, int32_t found);
  // Any other line-numbered error of a section (sets MDLREADER_ERROR).
  void                  Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
  CMDLScanner*          m_scanner;
  CStatus*              m_status;
  uint32_t              m_flags;
};

// ---- top level -------------------------------------------------------------------------------
// Reads a whole NUL-terminated text; ends with the object-id check. 1 on success.
int                     MDLFileReadText(const char* text, MDLDATA* mdldata, CStatus* status);
// One section block after its keyword, in a fresh reading context.
int                     MDLFileReadTextSection(int32_t token, CMDLScanner* scanner, MDLDATA* mdldata,
                                               CStatus* status);
