// Game data tables for the spell tests: written with the table writer into a temporary data
// directory and loaded into the client's tables, which are unloaded again when the set goes.
#pragma once

#include "Source/DB/DBTestFiles.h"

#include "DB/DBClient/ClientDB.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class SpellTestTables {
public:
  ~SpellTestTables() {
    for (auto& unload : m_unload)
      unload();
  }
  // Writes the file with the rows `fill` adds and loads it into db.
  template <class T>
  void Put(QorClientDB<T>& db, const char* file, const std::function<void(DbcWriter&)>& fill) {
    DbcWriter w = TableWriter(file);
    fill(w);
    std::string error;
    ASSERT_TRUE(w.Write(m_dir.Path(file), &error)) << error;
    YFileRescanBaseDir();
    db.Load();
    m_unload.push_back([&db] { db.Unload(); });
  }

private:
  DBFilesDir                         m_dir;
  std::vector<std::function<void()>> m_unload;
};
