// The pixel-shader assembler: the token stream of good text, and the first error with its line.
#include "Direct3D9/d3dx9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds shader text to D3DXAssembleShader and checks both outcomes: the token stream for good text
// and the message for bad text. Assemble copies what the call returns into a Result, so the tests
// hold plain values and no buffer. CommentAt then steps through the tokens, moving an index from
// one comment to the next, and the table of bad texts compares whole messages. The last test makes
// the call directly, because it needs a length, macros and null arguments that Assemble does not
// pass on.
struct Result {
  HRESULT            hr;
  std::vector<DWORD> tokens;
  std::string        error;
};

Result Assemble(const std::string& text) {
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  Result r;
  r.hr = D3DXAssembleShader(text.data(), (UINT)text.size(), nullptr, nullptr, 0, &shader, &errors);
  if (shader) {
    const DWORD* t = static_cast<const DWORD*>(shader->GetBufferPointer());
    // GetBufferSize counts bytes, so a 12-byte shader gives 3 tokens.
    r.tokens.assign(t, t + shader->GetBufferSize() / 4);
    // Release returns the references that remain; 0 shows that the caller held the last one.
    EXPECT_EQ(shader->Release(), 0u);
  }
  if (errors) {
    r.error = static_cast<const char*>(errors->GetBufferPointer());
    EXPECT_EQ(errors->Release(), 0u);
  }
  return r;
}

// The text of the comment token at `at`, and the index after it.
std::string CommentAt(const std::vector<DWORD>& tokens, size_t* at) {
  // The low word marks a comment and the high word holds its length in dwords, without the token
  // itself. A length of 2 moves the index from 1 to 4.
  DWORD token = tokens[*at];
  EXPECT_EQ(token & 0xFFFF, D3DSIO_COMMENT);
  size_t dwords = token >> 16;
  std::string text(reinterpret_cast<const char*>(&tokens[*at + 1]));
  // The text is read up to its terminator, which must lie inside the length the token states: "tex
  // t0" needs 7 bytes, so at least 2 dwords.
  EXPECT_LE(text.size() + 1, dwords * 4);
  *at += 1 + dwords;
  return text;
}

TEST(D3dxAssembleTest, GoodTextBecomesVersionCommentsAndEnd) {
  Result r = Assemble("// a modulating shader\n"
                      "ps.1.1\r\n"
                      "\n"
                      "tex t0             ; the base texture\n"
                      "mul_x2 r0, t0, v0\n"
                      "+mov r0.a, 1-t0.a\n");
  ASSERT_EQ(r.hr, D3D_OK) << r.error;
  ASSERT_GE(r.tokens.size(), 2u);
  EXPECT_EQ(r.tokens[0], 0xFFFF0101u);
  size_t at = 1;
  EXPECT_EQ(CommentAt(r.tokens, &at), "tex t0");
  EXPECT_EQ(CommentAt(r.tokens, &at), "mul_x2 r0, t0, v0");
  EXPECT_EQ(CommentAt(r.tokens, &at), "+mov r0.a, 1-t0.a");
  // Nothing may follow the end token, and the blank line, the carriage return and the source
  // comments must leave no tokens behind.
  ASSERT_EQ(at + 1, r.tokens.size());
  EXPECT_EQ(r.tokens[at], D3DSIO_END);

  Result ps20 = Assemble("ps_2_0\n"
                         "dcl t0.xy\n"
                         "dcl_2d s0\n"
                         "def c31, 1.0, -0.5, 2e-1, 0\n"
                         "texld r0, t0, s0\n"
                         "mad_sat r11, r0, c31.x, -c31.y\n"
                         "mov oC0, r11\n");
  ASSERT_EQ(ps20.hr, D3D_OK) << ps20.error;
  EXPECT_EQ(ps20.tokens[0], 0xFFFF0200u);
  // Covers an upper-case version with underscores, the highest constant register of 1.4, and a
  // last line without a line break.
  EXPECT_EQ(Assemble("PS_1_4\nphase\ntexld r5, t5\nmov r0, c7").hr, D3D_OK);
}

TEST(D3dxAssembleTest, TheFirstBadLineIsReportedWithItsNumber) {
  struct Row {
    const char* text;
    const char* error;
  } rows[] = {
      {"", "(1): error: missing version line"},
      {"vs.1.1\nmov r0, v0", "(1): error: expected a pixel shader version from ps.1.1 to ps_2_0, found 'vs.1.1'"},
      {"ps.1.1\nfoo r0, r1", "(2): error: unknown instruction 'foo'"},
      {"ps.1.1\ntexld r0, t0", "(2): error: 'texld' is not available in this shader version"},
      {"ps_2_0\ntex t0", "(2): error: 'tex' is not available in this shader version"},
      {"ps.1.1\n\nmov r2, r0", "(3): error: register 'r2' is out of range (r0 to r1)"},
      {"ps.1.3\ntex t4", "(2): error: register 't4' is out of range (t0 to t3)"},
      {"ps.1.4\nmov r0, c8", "(2): error: register 'c8' is out of range (c0 to c7)"},
      {"ps_2_0\nmov r0, c32", "(2): error: register 'c32' is out of range (c0 to c31)"},
      {"ps.1.1\nmov oC0, r0", "(2): error: register 'oC0' is not available in this shader version"},
      {"ps.1.1\nmov c0, r0", "(2): error: register 'c0' cannot be written"},
      {"ps.1.1\nadd r0, r1", "(2): error: 'add' takes 3 operands"},
      {"ps.1.1\nmov r0.q, r1", "(2): error: bad swizzle or mask in 'r0.q'"},
      {"ps.1.1\nmov_pp r0, r1", "(2): error: bad instruction modifier '_pp'"},
      {"ps.1.1\nmov r0, x1", "(2): error: bad register 'x1'"},
      {"ps.1.1\ndef c0, 1.0, zero, 0, 0", "(2): error: 'zero' is not a number"},
      {"ps_2_0\n+mov r0, r1", "(2): error: co-issue is not available in ps_2_0"},
  };
  for (const Row& row : rows) {
    Result r = Assemble(row.text);
    EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA) << row.text;
    EXPECT_EQ(r.error, row.error) << row.text;
    EXPECT_TRUE(r.tokens.empty());
  }
}

TEST(D3dxAssembleTest, LengthAndArgumentsAreHonoured) {
  const char text[] = "ps.1.1\nmov r0, v0\ngarbage after the length";
  ID3DXBuffer* shader = nullptr;
  // 17 characters are "ps.1.1", its line break and "mov r0, v0", so the assembler must stop there
  // and not read the garbage.
  EXPECT_EQ(D3DXAssembleShader(text, 17, nullptr, nullptr, 0, &shader, nullptr), D3D_OK);
  ASSERT_NE(shader, nullptr);
  shader->Release();
  const D3DXMACRO defines[] = {{"X", "1"}, {nullptr, nullptr}};
  EXPECT_EQ(D3DXAssembleShader(text, 17, defines, nullptr, 0, &shader, nullptr), D3DERR_INVALIDCALL);
  // The pointer still held the released buffer's address before this call, so null shows that a
  // refused call clears its output.
  EXPECT_EQ(shader, nullptr);
  EXPECT_EQ(D3DXAssembleShader(nullptr, 0, nullptr, nullptr, 0, &shader, nullptr), D3DERR_INVALIDCALL);
  std::string line(5000, ' ');
  EXPECT_EQ(Assemble("ps.1.1\n" + line).error, "(2): error: line too long");
}

}  // namespace
