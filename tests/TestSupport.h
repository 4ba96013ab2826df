// Helpers shared by the test programs.
#pragma once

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
