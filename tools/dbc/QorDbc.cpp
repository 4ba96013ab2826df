// qor-dbc: the game data table tool of modders and testers.
//   qor-dbc write LAYOUT ROWS.txt [-o OUT.dbc]   rows text to a table (OUT: the layout's file name)
//   qor-dbc dump FILE.dbc [--layout LAYOUT]      a table as rows text (the layout by file name)
//   qor-dbc sample DIR                           the start-up set into DIR/DBFilesClient/
//   qor-dbc layouts                              the built-in layouts.txt
// LAYOUT names a table ("Spell" or "Spell.dbc") of the built-in layouts.txt. A dump reads back
// with write, so a table can be dumped, edited and written again.
#include "DbcWrite.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage() {
  fprintf(stderr,
          "usage: qor-dbc write LAYOUT ROWS.txt [-o OUT.dbc]\n"
          "       qor-dbc dump FILE.dbc [--layout LAYOUT]\n"
          "       qor-dbc sample DIR\n"
          "       qor-dbc layouts\n");
  return 2;
}

int Fail(const std::string& text) {
  fprintf(stderr, "qor-dbc: %s\n", text.c_str());
  return 1;
}

bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return !in.bad();
}

const DbcLayout* Layout(const std::string& name) { return DbcFindLayout(name); }

int Write(int argc, char** argv) {
  if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "-o"))
    return Usage();
  const DbcLayout* layout = Layout(argv[2]);
  if (!layout)
    return Fail(std::string("no layout ") + argv[2]);
  std::string rows, error;
  if (!ReadWhole(argv[3], &rows))
    return Fail(std::string("cannot read ") + argv[3]);
  DbcWriter writer(*layout);
  if (!DbcParseRows(rows, &writer, &error))
    return Fail(std::string(argv[3]) + ": " + error);
  std::string out = argc == 6 ? argv[5] : layout->file;
  if (!writer.Write(out, &error))
    return Fail(error);
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--layout"))
    return Usage();
  std::string bytes, error, out;
  if (!ReadWhole(argv[2], &bytes))
    return Fail(std::string("cannot read ") + argv[2]);
  const DbcLayout* layout = Layout(argc == 5 ? argv[4] : argv[2]);
  if (argc == 5 && !layout)
    return Fail(std::string("no layout ") + argv[4]);
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  if (!DbcDumpRows(file, layout, &out, &error))
    return Fail(std::string(argv[2]) + ": " + error);
  fputs(out.c_str(), stdout);
  return 0;
}

int Sample(int argc, char** argv) {
  if (argc != 3)
    return Usage();
  std::string error;
  if (!DbcWriteSampleSet(argv[2], &error))
    return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return Usage();
  std::string command = argv[1];
  if (command == "write")
    return Write(argc, argv);
  if (command == "dump")
    return Dump(argc, argv);
  if (command == "sample")
    return Sample(argc, argv);
  if (command == "layouts" && argc == 2) {
    fputs(DbcLayoutsText().c_str(), stdout);
    return 0;
  }
  return Usage();
}
