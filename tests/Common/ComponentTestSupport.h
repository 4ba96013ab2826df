// Helpers of the character dressing tests: the texture fixture with a data directory, small
// game tables written by the table writer and loaded one by one, and the system messages caught.
#pragma once

#include "engine/Services/TextureTestSupport.h"
#include "Source/DB/DBTestFiles.h"

#include "Common/ClientTables.h"
#include "DB/DBClient/ClientDB.h"
#include "Services/SysMessage.h"

#include <functional>
#include <string>
#include <vector>

namespace component_test {

inline std::vector<std::string> s_messages;

inline void Catch(const char* text, int32_t) { s_messages.push_back(text); }

inline bool Caught(const std::string& part) {
  for (const std::string& m : s_messages)
    if (m.find(part) != std::string::npos)
      return true;
  return false;
}

class ComponentFixture : public texture_test::TextureFixture {
protected:
  void SetUp() override {
    TextureFixture::SetUp();
    mkdir(m_dir.File("DBFilesClient").c_str(), 0755);
    SysMessageInitialize();
    SysMessageSetCallback(Catch);
    s_messages.clear();
    // The tables load one by one here: their readers go in as ClientDBInitialize puts them.
    ClientTablesInstall(ClientDBSharedTables());
  }
  void TearDown() override {
    ClientTablesInstall(nullptr);
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
    for (const auto& unload : m_unload)
      unload();
    TextureFixture::TearDown();
  }

  // Writes the table with the rows that fill adds, then loads it into its global.
  template <class T>
  void Table(QorClientDB<T>& db, const char* file, const std::function<void(DbcWriter&)>& fill) {
    DbcWriter writer = TableWriter(file);
    fill(writer);
    std::string error;
    ASSERT_TRUE(writer.Write(m_dir.File(std::string("DBFilesClient/") + file), &error)) << error;
    YFileRescanBaseDir();
    db.Load();
    m_unload.push_back([&db] { db.Unload(); });
  }

  // Races 1..count with short names "R1", "R2", ...; flags per race when given.
  void Races(int count, const std::vector<int>& flags = {}) {
    Table(g_chrRacesDB, "ChrRaces.dbc", [&](DbcWriter& w) {
      for (int r = 1; r <= count; ++r) {
        std::string prefix = "R";
        prefix += std::to_string(r);
        w.AddRow().Int("ID", r).Int("Flags", r - 1 < (int)flags.size() ? flags[r - 1] : 0)
                  .String("ClientPrefix", prefix);
      }
    });
  }

  // An 8-bit-alpha or opaque .pxp image of one colour (level n gets colour + n when mips).
  void Image(const std::string& name, uint32_t width, uint32_t height, uint32_t colour, uint8_t alphaBits = 0,
             bool mips = false) {
    tex_test::PxpLayout layout =
      tex_test::PxpArgb8888(width, height, mips, [colour](uint32_t level, uint32_t, uint32_t) { return colour + level; });
    layout.alphaBits = alphaBits;
    Put(name, tex_test::Pxp(layout));
  }

  std::vector<std::function<void()>> m_unload;
};

}  // namespace component_test
