// The archive tool run as a program: pack, list and extract round trips over every storage it
// offers, and each error exit with its message and status.
#include "TestSupport.h"
#include "Yrask/DpkFixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct RUN {
  int         status;   // exit status, -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

class DpkTool : public testing::Test {
protected:
  // Arguments pass through the shell in single quotes, which keeps backslashes such as those in
  // sub\deep\b.bin as they are. An argument must not hold a single quote itself.
  RUN Run(const std::vector<std::string>& args) {
    std::string cmd = std::string("'") + TestToolPath() + "'";
    for (const std::string& a : args)
      cmd += " '" + a + "'";
    // Both redirections truncate their file, so a RUN holds its own run's output and nothing from
    // the run before.
    cmd += " >'" + m_dir.File("stdout") + "' 2>'" + m_dir.File("stderr") + "'";
    int rc = system(cmd.c_str());
    // system returns a wait status, not the exit code: on Linux exit 2 arrives as 512, and
    // WEXITSTATUS turns it back into 2.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(m_dir.File("stdout")), ReadFile(m_dir.File("stderr"))};
  }

  // Makes the parent directories too, so in/sub/deep/b.bin needs no setup. It returns void because
  // a failed ASSERT_NE leaves by a plain return, which ends Write but not the test.
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::string path = m_dir.File(rel);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // An empty vector may give a null data(), so fwrite is skipped; fopen has already made the
    // zero-length file.
    if (!bytes.empty())
      fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }

  // Packs what Write has put below "in" beforehand. The path is the same t.dpk on each call, so
  // finish with one archive before packing the next.
  std::string Packed(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"pack", m_dir.File("t.dpk"), m_dir.File("in")};
    args.insert(args.end(), options.begin(), options.end());
    RUN r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return m_dir.File("t.dpk");
  }

  TempDir m_dir;
};

struct INPUT {
  const char*          name;   // as the archive holds it
  const char*          path;   // below the packed directory
  std::vector<uint8_t> data;
};

// The round trip calls this once to write the files and again for each storage to compare, so it
// must yield the same bytes on each call.
std::vector<INPUT> Inputs() {
  return {
      {"a.txt", "a.txt", TextBytes(9000, 1)},
      {"empty.txt", "empty.txt", {}},
      {"sub\\deep\\b.bin", "sub/deep/b.bin", RandomBytes(20000, 2)},
  };
}

}  // namespace

TEST_F(DpkTool, PackListAndExtractRoundTrip) {
  const std::vector<std::vector<std::string>> storages = {
      {},
      {"--compress", "zlib"},
      {"--compress", "huffman"},
      {"--compress", "implode"},
      {"--compress", "zlib", "--encrypt", "--fix-key", "--attributes"},
      {"--sector-shift", "0", "--junk-prefix", "700", "--encrypt"},
  };
  for (const INPUT& in : Inputs())
    Write(std::string("in/") + in.path, in.data);
  for (const auto& storage : storages) {
    // Reads two strings of a row, so a storage is either empty or has at least two.
    std::string what    = storage.empty() ? "stored" : storage[0] + " " + storage[1];
    std::string archive = Packed(storage);
    RUN list = Run({"list", archive});
    EXPECT_EQ(list.status, 0) << what << ": " << list.err;
    for (const INPUT& in : Inputs()) {
      EXPECT_NE(list.out.find(std::to_string(in.data.size()) + " "), std::string::npos) << what;
      // The space before and the newline after pin the name to the end of a line, so a longer name
      // ending in a.txt does not pass for it.
      EXPECT_NE(list.out.find(std::string(" ") + in.name + "\n"), std::string::npos) << what << ": " << in.name;
      std::string out = m_dir.File("out.bin");
      RUN x = Run({"extract", archive, in.name, out});
      EXPECT_EQ(x.status, 0) << what << ": " << in.name << ": " << x.err;
      EXPECT_EQ(ReadFile(out), std::string(in.data.begin(), in.data.end())) << what << ": " << in.name;
    }
    // Without an output path the data goes to standard output; exactly 9000 bytes there means no
    // message is mixed in.
    RUN toStdout = Run({"extract", archive, "a.txt"});
    EXPECT_EQ(toStdout.status, 0) << what;
    EXPECT_EQ(toStdout.out.size(), 9000u) << what;
  }
}

TEST_F(DpkTool, ErrorsExitWithAMessage) {
  Write("in/a.txt", TextBytes(100, 3));
  std::string good    = Packed();
  std::string missing = m_dir.File("missing.dpk");
  // An entry that states 0xFFFFFF00 bytes for 1.1 KB of data.
  DPKWRITEOPTIONS options;
  // Without a list file "big" is the sole file added, so the first block table entry, read below,
  // is its own.
  options.listfile    = false;
  options.sectorShift = 15;
  CDpkWriter writer(options);
  writer.Add("big", RandomBytes(1100, 4), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 0x02);
  std::vector<uint8_t> bytes = writer.Build();
  DPKHEADER            h;
  memcpy(&h, bytes.data(), sizeof h);
  DPKBLOCKENTRY block;
  memcpy(&block, bytes.data() + h.blockTableOffset, sizeof block);
  // The table is stored enciphered, so the entry is deciphered, changed and enciphered again with
  // the same key. Its other members keep their values.
  DpkDecipher(&block, sizeof block, DpkBlockTableKey());
  block.fileSize = 0xFFFFFF00;
  DpkEncipher(&block, sizeof block, DpkBlockTableKey());
  memcpy(bytes.data() + h.blockTableOffset, &block, sizeof block);
  Write("hostile.dpk", bytes);
  std::string hostile = m_dir.File("hostile.dpk");

  // The message has to be found somewhere in the standard error text, so the usage rows give just
  // its opening words. Status 2 goes with that text: no command, an unknown one, or extract
  // without a name.
  struct Row {
    std::vector<std::string> args;
    int                      status;
    std::string              message;
  } rows[] = {
      {{"list", missing}, 1, "dpk: cannot read " + missing},
      {{"extract", missing, "a.txt"}, 1, "dpk: " + missing + " cannot be opened"},
      {{"extract", good, "nope.txt"}, 1, "dpk: nope.txt: not in the archive"},
      {{"list", good, "nope.txt"}, 1, "dpk: nope.txt: not in the archive"},
      {{"extract", good, "a.txt", m_dir.File("no/such/dir/out")}, 1, "dpk: cannot create " + m_dir.File("no/such/dir/out")},
      {{"extract", hostile, "big", m_dir.File("big.out")}, 1, "dpk: big: cannot be opened (error 0x8510006C)"},
      {{"pack", m_dir.File("no/such/dir/t.dpk"), m_dir.File("in")}, 1, "dpk: cannot create " + m_dir.File("no/such/dir/t.dpk")},
      {{"pack", m_dir.File("x.dpk"), m_dir.File("none")}, 1, "dpk: " + m_dir.File("none") + " is not a directory"},
      {{"pack", m_dir.File("x.dpk"), m_dir.File("in"), "--compress", "lzma"}, 1, "dpk: unknown compression lzma"},
      {{}, 2, "usage: dpk pack"},
      {{"frobnicate", good}, 2, "usage: dpk pack"},
      {{"extract", good}, 2, "usage: dpk pack"},
  };
  for (const Row& row : rows) {
    RUN r = Run(row.args);
    std::string what = row.args.empty() ? "no arguments" : row.args[0] + " " + (row.args.size() > 1 ? row.args[1] : "");
    EXPECT_EQ(r.status, row.status) << what << ": " << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << what << ": " << r.err;
  }
  // The row for "big" names big.out as its output, so the entry must be refused before that file
  // is created.
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("big.out"))) << "nothing written for a refused entry";
}
