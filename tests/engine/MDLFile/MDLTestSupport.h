// Helpers shared by the model-file tests.
#pragma once

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLScanner.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"

#include "MDLGen.h"

#include "Base/Status.h"
#include "TestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <cstring>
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

// ---- whole models in memory ------------------------------------------------------------------
inline int MDLTestReadBinary(const MDLBytes& file, MDLDATA* data, CStatus* status) {
  return MDLFileReadBinary(file.Data(), (uint32_t)file.Size(), data, status);
}

// A binary file of a version section and the sections given.
inline MDLBytes MDLTestFile(const MDLBytes& sections, uint32_t version = 1300) {
  MDLBytes file;
  file.Magic().Section("VERS", MDLBytes().U32(version)).Raw(sections);
  return file;
}

// The binary image a model writes, magic included (empty when the write fails).
inline std::vector<uint8_t> MDLTestBinary(const MDLDATA& data, CStatus* status = nullptr) {
  CMDLBuffer out;
  CStatus    own;
  if (!MDLFileWriteBinaryTo(&data, out, status ? status : &own))
    return {};
  return std::vector<uint8_t>(out.Data(), out.Data() + out.WritePos());
}

// The data of the first section with the tag in a written image; false when there is none.
inline bool MDLTestSection(const std::vector<uint8_t>& file, const char* tag, std::vector<uint8_t>* data = nullptr) {
  if (file.size() < 4)
    return false;
  uint32_t word = 0;
  memcpy(&word, tag, 4);
  const uint8_t* size = (const uint8_t*)MDLFileFindSection(file.data() + 4, (uint32_t)file.size() - 4, word);
  if (!size)
    return false;
  uint32_t bytes = 0;
  memcpy(&bytes, size, 4);
  if (data)
    data->assign(size + 4, size + 4 + bytes);
  return true;
}

// The text a model writes, without its comment lines (they carry dates); empty when it fails.
inline std::string MDLTestTextBody(const MDLDATA& data, CStatus* status = nullptr) {
  CMDLTextBuffer out;
  CStatus        own;
  if (!MDLFileWriteTextTo(&data, out, status ? status : &own))
    return "";
  std::string text = out.Data();
  while (!text.compare(0, 2, "//"))
    text.erase(0, text.find('\n') + 1);
  return text;
}

// Reads a text model; "Version { FormatVersion <version>, }" first when a version is given.
inline int MDLTestReadText(const std::string& text, MDLDATA* data, CStatus* status, uint32_t version = 0) {
  std::string whole = version ? "Version { FormatVersion " + std::to_string(version) + ", }\n" + text : text;
  return MDLFileReadText(whole.c_str(), data, status);
}
