// Helpers shared by the model-file tests.
#pragma once

#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLScanner.h"
#include "MDLFile/MDLTextReader.h"

#include "Base/Status.h"
#include "TestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// Every entry of a status, in order, as "<severity>|<text>".
inline std::vector<std::string> StatusLines(const CStatus& status) {
  std::vector<std::string> lines;
  for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e))
    lines.push_back(std::to_string(e->severity) + "|" + e->text);
  return lines;
}

inline std::string StatusText(const CStatus& status) {
  std::string text;
  for (const std::string& line : StatusLines(status))
    text += line;
  return text;
}

inline void WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), (std::streamsize)size);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  WriteBytes(path, bytes.data(), bytes.size());
}

// A scanner and a reading context over one text, messages into the context's status.
struct TextReaderFixture {
  explicit TextReaderFixture(const std::string& text)
      : m_text(text), m_scanner(m_text.c_str(), MDLSCAN_TOKEN_LIMIT), m_reader(&m_scanner, &m_status) {
    m_scanner.SetStatus(&m_status);
  }
  std::string     m_text;
  CStatus         m_status;
  CMDLScanner     m_scanner;
  CMDLTextReader  m_reader;
};

// Model files in a temporary directory, read by absolute path as the converter does.
class MDLFileDirTest : public testing::Test {
protected:
  void SetUp() override {
    MDLFileInitialize();
    MDLFileSetOpenFlags(YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME);
  }
  void TearDown() override {
    MDLFileSetOpenFlags(0);
    MDLFileSetDefaultFormat(".mdx");
  }
  std::string Path(const std::string& name) const { return m_dir.File(name); }

  TempDir m_dir;
};
