// The pixel-shader assembler: a line-by-line syntax check of ps.1.1 to ps_2_0 assembly and the
// token stream of the checked text.
#include "Direct3D9/d3dx9.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The limit covers the raw line, comment text included, because Run tests it before Statement
// strips anything.
constexpr size_t   MAX_LINE_CHARS = 4096;
// One bit per shader version, so a row of the opcode table can name several versions in one mask.
// VersionIndex turns the bit into a column of the register table, so the order of the bits has to
// match the order of those columns.
constexpr uint32_t V11 = 0x01, V12 = 0x02, V13 = 0x04, V14 = 0x08, V20 = 0x10;
constexpr uint32_t V1X = V11 | V12 | V13 | V14, V13DOWN = V11 | V12 | V13, V12UP1 = V12 | V13 | V14;

// ---- buffers -----------------------------------------------------------------------------------
class CD3dxBuffer final : public ID3DXBuffer {
public:
  explicit CD3dxBuffer(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  uint32_t AddRef() override  { return ++m_ref; }
  // The count is copied into a local because the object, and m_ref with it, is gone once delete
  // has run.
  uint32_t Release() override {
    uint32_t left = m_ref ? --m_ref : 0;
    if (!left)
      delete this;
    return left;
  }
  // The address holds until the last Release, since nothing resizes the bytes after construction.
  void*    GetBufferPointer() override { return m_bytes.data(); }
  DWORD    GetBufferSize() override    { return (DWORD)m_bytes.size(); }

private:
  // Private, so a buffer can neither live on the stack nor be deleted from outside; Release is the
  // one way out.
  ~CD3dxBuffer() = default;
  // Starts at 1: that reference belongs to whoever receives the buffer from MakeBuffer.
  uint32_t             m_ref = 1;
  std::vector<uint8_t> m_bytes;
};

// Copies the bytes, which lets D3DXAssembleShader hand out text and tokens of a CAssembler that
// dies when it returns.
ID3DXBuffer* MakeBuffer(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return new CD3dxBuffer(std::vector<uint8_t>(p, p + size));
}

// ---- versions, opcodes and registers -----------------------------------------------------------
struct ShaderVersion {
  const char* dotted;
  const char* underscored;
  uint32_t    bit;
  uint32_t    major, minor;
};

constexpr ShaderVersion s_versions[] = {
    {"ps.1.1", "ps_1_1", V11, 1, 1}, {"ps.1.2", "ps_1_2", V12, 1, 2}, {"ps.1.3", "ps_1_3", V13, 1, 3},
    {"ps.1.4", "ps_1_4", V14, 1, 4}, {"ps.2.0", "ps_2_0", V20, 2, 0}};

// The kind changes how Instruction reads a statement: Op_Def wants a constant register followed by
// numbers, and Op_Dcl takes texture kinds as its modifiers instead of arithmetic ones.
enum OperandKind { Op_Plain, Op_Def, Op_Dcl };

struct Opcode {
  const char* name;
  // Counts every operand, the destination included, so "add r0, r1, t0" needs 3.
  uint32_t    operands;
  uint32_t    versions;
  OperandKind kind;
};

// A name may have several rows when its operand count differs by version: texld takes 2 operands
// in ps.1.4 and 3 in ps_2_0.
constexpr Opcode s_opcodes[] = {
    {"add", 3, V1X | V20, Op_Plain},      {"sub", 3, V1X | V20, Op_Plain},     {"mul", 3, V1X | V20, Op_Plain},
    {"mad", 4, V1X | V20, Op_Plain},      {"mov", 2, V1X | V20, Op_Plain},     {"dp3", 3, V1X | V20, Op_Plain},
    {"dp4", 3, V12UP1 | V20, Op_Plain},   {"lrp", 4, V1X | V20, Op_Plain},     {"cnd", 4, V1X, Op_Plain},
    {"cmp", 4, V12UP1 | V20, Op_Plain},   {"nop", 0, V1X | V20, Op_Plain},     {"def", 5, V1X | V20, Op_Def},
    {"bem", 3, V14, Op_Plain},            {"phase", 0, V14, Op_Plain},
    {"tex", 1, V13DOWN, Op_Plain},        {"texcoord", 1, V13DOWN, Op_Plain},  {"texkill", 1, V1X | V20, Op_Plain},
    {"texbem", 2, V13DOWN, Op_Plain},     {"texbeml", 2, V13DOWN, Op_Plain},   {"texreg2ar", 2, V13DOWN, Op_Plain},
    {"texreg2gb", 2, V13DOWN, Op_Plain},  {"texm3x2pad", 2, V13DOWN, Op_Plain}, {"texm3x2tex", 2, V13DOWN, Op_Plain},
    {"texm3x3pad", 2, V13DOWN, Op_Plain}, {"texm3x3tex", 2, V13DOWN, Op_Plain}, {"texm3x3spec", 3, V13DOWN, Op_Plain},
    {"texm3x3vspec", 2, V13DOWN, Op_Plain}, {"texreg2rgb", 2, V12 | V13, Op_Plain},
    {"texdp3", 2, V12 | V13, Op_Plain},   {"texdp3tex", 2, V12 | V13, Op_Plain}, {"texm3x3", 2, V12 | V13, Op_Plain},
    {"texm3x2depth", 2, V13, Op_Plain},   {"texcrd", 2, V14, Op_Plain},        {"texdepth", 1, V14, Op_Plain},
    {"texld", 2, V14, Op_Plain},          {"texld", 3, V20, Op_Plain},         {"texldb", 3, V20, Op_Plain},
    {"texldp", 3, V20, Op_Plain},         {"dcl", 1, V20, Op_Dcl},             {"abs", 2, V20, Op_Plain},
    {"crs", 3, V20, Op_Plain},            {"dp2add", 4, V20, Op_Plain},        {"exp", 2, V20, Op_Plain},
    {"frc", 2, V20, Op_Plain},            {"log", 2, V20, Op_Plain},           {"m3x2", 3, V20, Op_Plain},
    {"m3x3", 3, V20, Op_Plain},           {"m3x4", 3, V20, Op_Plain},          {"m4x3", 3, V20, Op_Plain},
    {"m4x4", 3, V20, Op_Plain},           {"max", 3, V20, Op_Plain},           {"min", 3, V20, Op_Plain},
    {"nrm", 2, V20, Op_Plain},            {"pow", 3, V20, Op_Plain},           {"rcp", 2, V20, Op_Plain},
    {"rsq", 2, V20, Op_Plain},            {"sincos", 4, V20, Op_Plain}};

// Register kinds with their counts per version (1.1, 1.2, 1.3, 1.4, 2.0); 0: not in that version.
struct RegisterKind {
  const char* prefix;
  uint32_t    counts[5];
  // Concerns ordinary instructions only; def may still name a "c" register, which is read-only
  // here.
  bool        writable;
};

// A count of 6 allows indices 0 to 5, so r5 is valid in ps.1.4 while ps.1.1 stops at r1.
constexpr RegisterKind s_registers[] = {
    {"r", {2, 2, 2, 6, 12}, true},  {"t", {4, 4, 4, 6, 8}, true},  {"c", {8, 8, 8, 8, 32}, false},
    {"v", {2, 2, 2, 2, 2}, false},  {"s", {0, 0, 0, 0, 16}, false}, {"oC", {0, 0, 0, 0, 4}, true},
    {"oDepth", {0, 0, 0, 0, 1}, true}};

// Counts the shifts that bring the single set bit down to 1: V14 is 0x08, which takes three shifts
// and gives column 3.
uint32_t VersionIndex(uint32_t bit) {
  uint32_t i = 0;
  while (bit > 1) {
    bit >>= 1;
    ++i;
  }
  return i;
}

// Comparing the lengths first keeps a prefix from matching, so "tex" is not taken for "texld". The
// casts matter because tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
      return false;
  return true;
}

// isspace also covers the carriage return, so lines ending in CR LF lose it here.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isspace((unsigned char)s[b]))
    ++b;
  while (e > b && isspace((unsigned char)s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

// The statement of a source line: comments ("//" or ";" to the end) removed, trimmed.
std::string Statement(const std::string& line) {
  size_t cut = line.size();
  size_t slash = line.find("//");
  size_t semi  = line.find(';');
  if (slash != std::string::npos)
    cut = slash;
  if (semi != std::string::npos && semi < cut)
    cut = semi;
  return Trim(line.substr(0, cut));
}

// An empty piece between or after commas is kept as an operand: "r0,,t0" gives three entries, and
// the empty one later fails in Register or Number.
std::vector<std::string> SplitOperands(const std::string& text) {
  std::vector<std::string> out;
  // Without this test an instruction with no operands, such as nop, would come back with one empty
  // operand and fail the count.
  if (Trim(text).empty())
    return out;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    out.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos)
      return out;
    start = comma + 1;
  }
}

bool IsSwizzle(const std::string& s) {
  // Register calls this only after it has found a dot, so an empty string means a name like "r0."
  // with nothing behind the dot.
  if (s.empty() || s.size() > 4)
    return false;
  for (char c : s)
    if (!strchr("rgbaxyzw", c))
      return false;
  return true;
}

// ---- the checker -------------------------------------------------------------------------------
class CAssembler {
public:
  // Good for one text per object, since the version and the tokens carry over. After false only
  // m_error is meaningful; m_tokens may hold a partial stream.
  bool        Run(const char* text, size_t length);
  std::vector<DWORD> m_tokens;
  std::string m_error;

private:
  bool        Fail(uint32_t line, const std::string& text);
  bool        Version(uint32_t line, const std::string& statement);
  bool        Instruction(uint32_t line, const std::string& statement);
  bool        Register(uint32_t line, const std::string& operand, bool destination, OperandKind kind);
  bool        Number(const std::string& operand) const;
  void        Comment(const std::string& text);

  uint32_t    m_version = 0;   // bit, 0 before the version line
};

// Returns false in every case so that callers can report and leave in one statement. The text
// reads like "(3): error: line too long".
bool CAssembler::Fail(uint32_t line, const std::string& text) {
  m_error = "(" + std::to_string(line) + "): error: " + text;
  return false;
}

// The first statement that isn't blank must be the version, and every later one is an instruction.
// The first error ends the run, so one message at most is reported.
bool CAssembler::Run(const char* text, size_t length) {
  uint32_t line = 0;
  size_t   pos  = 0;
  while (pos < length) {
    size_t end = pos;
    while (end < length && text[end] != '\n')
      ++end;
    // Blank and comment-only lines count too, which keeps the number in a message equal to the
    // line in the source.
    ++line;
    if (end - pos > MAX_LINE_CHARS)
      return Fail(line, "line too long");
    std::string statement = Statement(std::string(text + pos, end - pos));
    // Steps over the newline. A last line without one leaves pos at length + 1, which also ends
    // the loop.
    pos = end + 1;
    if (statement.empty())
      continue;
    if (!m_version ? !Version(line, statement) : !Instruction(line, statement))
      return false;
  }
  if (!m_version)
    return Fail(line ? line : 1, "missing version line");
  m_tokens.push_back(D3DSIO_END);
  return true;
}

bool CAssembler::Version(uint32_t line, const std::string& statement) {
  for (const ShaderVersion& v : s_versions)
    if (EqualNoCase(statement, v.dotted) || EqualNoCase(statement, v.underscored)) {
      // Setting the version is what switches Run from expecting a version line to expecting
      // instructions.
      m_version = v.bit;
      m_tokens.push_back(D3DPsVersion(v.major, v.minor));
      return true;
    }
  return Fail(line, "expected a pixel shader version from ps.1.1 to ps_2_0, found '" + statement + "'");
}

bool CAssembler::Instruction(uint32_t line, const std::string& statement) {
  std::string s = statement;
  // Indexing is valid because Run passes no empty statement. Only the local copy loses the "+", so
  // the recorded text keeps it.
  if (s[0] == '+') {
    if (m_version == V20)
      return Fail(line, "co-issue is not available in ps_2_0");
    s = Trim(s.substr(1));
  }
  size_t space = s.find_first_of(" \t");
  std::string opcode   = s.substr(0, space);
  std::string operands = space == std::string::npos ? std::string() : s.substr(space);
  // Splits the name at its underscores: "mul_x2_sat" becomes the base "mul" with the modifiers
  // "x2" and "sat".
  size_t under = opcode.find('_');
  std::string base = opcode.substr(0, under);
  std::vector<std::string> modifiers;
  while (under != std::string::npos) {
    size_t next = opcode.find('_', under + 1);
    modifiers.push_back(opcode.substr(under + 1, next == std::string::npos ? std::string::npos : next - under - 1));
    under = next;
  }
  std::vector<std::string> list = SplitOperands(operands);
  const Opcode* op = nullptr;
  // Separates the two messages below: a name found only in rows of other versions is unavailable,
  // a name found in no row is unknown.
  bool known = false;
  for (const Opcode& o : s_opcodes) {
    if (!EqualNoCase(base, o.name))
      continue;
    known = true;
    // The first row of the right version is kept even if its operand count differs, so that the
    // count error further down can quote the expected number.
    if ((o.versions & m_version) && (!op || o.operands == list.size()))
      op = &o;
  }
  if (!op)
    return Fail(line, known ? "'" + base + "' is not available in this shader version" : "unknown instruction '" + base + "'");
  for (const std::string& m : modifiers) {
    bool ok = op->kind == Op_Dcl ? (EqualNoCase(m, "2d") || EqualNoCase(m, "cube") || EqualNoCase(m, "volume"))
              : m_version == V20 ? (EqualNoCase(m, "sat") || EqualNoCase(m, "pp"))
                                 : (EqualNoCase(m, "sat") || EqualNoCase(m, "x2") || EqualNoCase(m, "x4") ||
                                    EqualNoCase(m, "d2") ||
                                    (m_version == V14 && (EqualNoCase(m, "x8") || EqualNoCase(m, "d4") ||
                                                          EqualNoCase(m, "d8"))));
    if (!ok)
      return Fail(line, "bad instruction modifier '_" + m + "'");
  }
  if (list.size() != op->operands)
    return Fail(line, "'" + base + "' takes " + std::to_string(op->operands) + " operands");
  for (size_t i = 0; i < list.size(); ++i) {
    // For "def c0, 1, 0, 0, 1" the first operand goes through Register and the other four must be
    // numbers.
    if (op->kind == Op_Def && i > 0) {
      if (!Number(list[i]))
        return Fail(line, "'" + list[i] + "' is not a number");
      continue;
    }
    // A lone operand is not treated as a destination. That lets "dcl_2d s0" and "dcl v0" pass,
    // although both registers are marked as not writable.
    bool destination = i == 0 && op->operands > 1;
    if (!Register(line, list[i], destination, op->kind))
      return false;
  }
  // No instruction is encoded: the checked statement goes into the stream as text. A finished
  // stream is therefore the version token, one comment per instruction and the end token.
  Comment(statement);
  return true;
}

// An operand: optional "-" or "1-", a register of the version in range, an optional source or
// texture modifier and an optional swizzle or write mask.
bool CAssembler::Register(uint32_t line, const std::string& operand, bool destination, OperandKind kind) {
  // Peels the operand from the outside in. "-r1_bx2.a" loses the sign, then ".a", then "_bx2", and
  // leaves "r1"; the swizzle has to go before the modifier because it stands behind it.
  std::string s = operand;
  if (!destination && s.rfind("1-", 0) == 0 && m_version != V20)
    s = Trim(s.substr(2));
  else if (!destination && !s.empty() && s[0] == '-')
    s = Trim(s.substr(1));
  std::string swizzle;
  size_t dot = s.find('.');
  if (dot != std::string::npos) {
    swizzle = s.substr(dot + 1);
    s = s.substr(0, dot);
    if (!IsSwizzle(swizzle))
      return Fail(line, "bad swizzle or mask in '" + operand + "'");
  }
  size_t under = s.find('_');
  if (under != std::string::npos) {
    std::string m = s.substr(under + 1);
    s = s.substr(0, under);
    bool ok = m_version != V20 && (m == "bias" || m == "bx2" || m == "x2" ||
                                   (m_version == V14 && (m == "dz" || m == "db" || m == "dw" || m == "da")));
    if (!ok)
      return Fail(line, "bad operand modifier in '" + operand + "'");
  }
  for (const RegisterKind& r : s_registers) {
    size_t n = strlen(r.prefix);
    if (s.compare(0, n, r.prefix) != 0)
      continue;
    std::string digits = s.substr(n);
    bool noIndex = strcmp(r.prefix, "oDepth") == 0;
    // At most three digits are accepted, which keeps atoi in range. oDepth has no index, so
    // anything behind its name is refused.
    if (noIndex ? !digits.empty() : digits.empty() || digits.size() > 3 ||
                                        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    uint32_t count = r.counts[VersionIndex(m_version)];
    uint32_t index = noIndex ? 0 : (uint32_t)atoi(digits.c_str());
    // A count of 0 is tested before the range, because the range message prints count - 1 and
    // would wrap around.
    if (!count)
      return Fail(line, "register '" + s + "' is not available in this shader version");
    if (index >= count)
      return Fail(line, "register '" + s + "' is out of range (" + r.prefix + "0 to " + r.prefix +
                            std::to_string(count - 1) + ")");
    if (destination && !r.writable && kind != Op_Def)
      return Fail(line, "register '" + s + "' cannot be written");
    if (kind == Op_Def && r.prefix[0] != 'c')
      return Fail(line, "def needs a constant register");
    return true;
  }
  return Fail(line, "bad register '" + operand + "'");
}

// The whole operand has to be consumed by strtod, so "1.0f" fails on the trailing letter.
bool CAssembler::Number(const std::string& operand) const {
  if (operand.empty() || operand.size() > 64)
    return false;
  char* end = nullptr;
  strtod(operand.c_str(), &end);
  return end && *end == 0 && end != operand.c_str();
}

// The text with its terminator, padded to whole tokens.
void CAssembler::Comment(const std::string& text) {
  // "mov r0, t0" has 10 characters and a terminator, and (10 + 1 + 3) / 4 gives 3 tokens. The line
  // limit keeps the count at 1025 or less, so it fits above bit 16 of the comment token.
  DWORD dwords = (DWORD)((text.size() + 1 + 3) / 4);
  m_tokens.push_back(D3DSIO_COMMENT | dwords << 16);
  size_t at = m_tokens.size();
  // The new tokens are zero, which supplies both the terminator and the padding, so only the
  // characters are copied. The position is kept as an index because resize may move the storage.
  m_tokens.resize(at + dwords, 0);
  memcpy(&m_tokens[at], text.c_str(), text.size());
}

}  // namespace

HRESULT D3DXAssembleShader(const char* srcData, UINT srcDataLen, const D3DXMACRO* defines, ID3DXInclude* include,
                           DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors) {
  (void)flags;
  // Both outputs are cleared before any check, so each failing return leaves the shader pointer
  // null.
  if (shader)
    *shader = nullptr;
  if (errors)
    *errors = nullptr;
  // Macros and includes are not supported. A macro list whose first Name is null is empty and
  // therefore accepted.
  if (!srcData || (defines && defines->Name) || include)
    return D3DERR_INVALIDCALL;
  if (srcDataLen > D3DX_SHADER_MAXCHARS)
    return D3DXERR_INVALIDDATA;
  // Stops at a terminator inside the given length, so callers may count the terminating zero or
  // not.
  size_t length = strnlen(srcData, srcDataLen);
  CAssembler assembler;
  if (!assembler.Run(srcData, length)) {
    // The extra byte takes in the terminator, so the buffer can be read as a C string. The caller
    // releases it.
    if (errors)
      *errors = MakeBuffer(assembler.m_error.c_str(), assembler.m_error.size() + 1);
    return D3DXERR_INVALIDDATA;
  }
  // A null shader pointer turns the call into a syntax check alone.
  if (shader)
    *shader = MakeBuffer(assembler.m_tokens.data(), assembler.m_tokens.size() * sizeof(DWORD));
  return D3D_OK;
}
