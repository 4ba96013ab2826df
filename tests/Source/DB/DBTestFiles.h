// Table files for the game data tests: written with the table writer into a temporary base
// directory that the file facade reads loose files from.
#pragma once

#include "DbcWrite.h"
#include "TestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

inline DbcWriter TableWriter(const char* file) {
  const DbcLayout* layout = DbcFindLayout(file);
  if (!layout) {
    ADD_FAILURE() << "no layout " << file;
    static DbcLayout s_none;
    return DbcWriter(s_none);
  }
  return DbcWriter(*layout);
}

// A base directory with DBFilesClient\ in it; the previous base comes back at the end.
class DBFilesDir {
public:
  DBFilesDir() {
    YFileGetBasePath(m_oldBase, sizeof m_oldBase);
    std::filesystem::create_directories(m_dir.File("DBFilesClient"));
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
  }
  ~DBFilesDir() {
    YFileSetBasePath(m_oldBase);
    YFileRescanBaseDir();
  }

  std::string Path(const std::string& file) const { return m_dir.File("DBFilesClient/" + file); }

  void Put(const std::string& file, const std::vector<uint8_t>& bytes) {
    FILE* out = fopen(Path(file).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    if (!bytes.empty())
      fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    YFileRescanBaseDir();
  }
  void Remove(const std::string& file) {
    std::remove(Path(file).c_str());
    YFileRescanBaseDir();
  }
  // The start-up set, with `replaced` files ("Resistances.dbc" -> bytes) instead of the sample's.
  void PutSampleSet(const std::map<std::string, std::vector<uint8_t>>& replaced = {}) {
    std::map<std::string, std::vector<uint8_t>> files;
    std::string                                  error;
    ASSERT_TRUE(DbcSampleSet(&files, &error)) << error;
    for (const auto& [name, bytes] : files) {
      std::string file = name.substr(name.find('\\') + 1);
      auto        it   = replaced.find(file);
      Put(file, it == replaced.end() ? bytes : it->second);
    }
  }

private:
  TempDir m_dir;
  char    m_oldBase[1024];
};
