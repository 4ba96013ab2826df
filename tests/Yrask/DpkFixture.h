// Archive fixtures of the archive tests: data patterns and writer-made archives on disk.
#pragma once

#include "DpkWrite.h"
#include "TestSupport.h"
#include "YFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937         rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out)
    b = uint8_t(rng());
  return out;
}

// Compressible text-like bytes.
inline std::vector<uint8_t> TextBytes(size_t size, uint32_t seed) {
  static const char* words[] = {"archive ", "sector ", "the ", "file\r\n", "of ", "table ", "\t", "key "};
  std::mt19937         rng(seed);
  std::vector<uint8_t> out;
  while (out.size() < size)
    for (const char* p = words[rng() % 8]; *p && out.size() < size; ++p)
      out.push_back(uint8_t(*p));
  return out;
}

// Writes the archive into dir and returns its path.
inline std::string WriteArchive(CDpkWriter& writer, const TempDir& dir, const std::string& name) {
  std::string path = dir.File(name);
  std::string error;
  EXPECT_TRUE(writer.Write(path, &error)) << error;
  return path;
}

// The whole file read through the reader in one call; empty and *ok false on failure.
inline std::vector<uint8_t> ReadAll(ARCHIVEREC* archive, const char* name, bool* ok = nullptr) {
  FILEREC*             file = nullptr;
  std::vector<uint8_t> data;
  bool                 good = YFileOpenArchiveFile(archive, name, 0, &file) == YFILE_FOUND_ARCHIVE;
  if (good) {
    data.resize(YFileGetArchiveFileSize(file, nullptr));
    uint32_t got = 0;
    good = data.empty() || YFileReadArchiveFile(file, data.data(), uint32_t(data.size()), &got, nullptr, nullptr);
    YFileCloseArchiveFile(file);
  }
  if (ok)
    *ok = good;
  return good ? data : std::vector<uint8_t>();
}
