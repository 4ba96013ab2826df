// Helpers shared by the test programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One error report as a handler saw it.
struct CapturedReport {
  uint32_t    code;
  std::string errorText;
  std::string name;
  int         lineOrKind;
  std::string text;
};

// Captures every error report made while it lives; its handler returns `result` (0 stops the
// report before the dialog: a recoverable report then returns 1).
class ReportCapture {
public:
  explicit ReportCapture(int result = 0);
  ~ReportCapture();
  const std::vector<CapturedReport>& Reports() const;
  size_t Count(uint32_t code) const;
  void   Clear();
};

// A fresh temporary directory, removed with its contents when the object dies.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return m_path; }
  std::string        File(const std::string& name) const { return m_path + "/" + name; }
private:
  std::string m_path;
};

// The whole contents of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Path of a helper program built from tests/helpers/<name>.cpp.
std::string TestHelperPath(const char* name);

// The checkout's root, and its data/ (the shipped interface, the fonts and tables).
const char* TestSourceDir();
std::string TestDataDir();

// The tool that a test program runs (tests/CMakeLists.txt's qor_test_tool names it).
const char* TestToolPath();

// A byte the allocator keeps to itself (a header, a guard word, a freed block), which the
// sanitizer build poisons: read or written on purpose by the tests of the allocator.
[[gnu::no_sanitize_address]] inline uint8_t PeekByte(const void* p, ptrdiff_t at) {
  return static_cast<const volatile uint8_t*>(p)[at];
}
[[gnu::no_sanitize_address]] inline void PokeByte(void* p, ptrdiff_t at, uint8_t value) {
  static_cast<volatile uint8_t*>(p)[at] = value;
}
