// The console tests' surroundings: a fresh base directory (the current directory, with QTF\),
// the console registry started, and every console line captured with its colour class.
#pragma once

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleOutput.h"
#include "Console/ConsoleVar.h"
#include "Os/OsFile.h"
#include "TestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

struct ConsoleLine {
  std::string text;
  uint32_t    colorClass;
};

// The tap holds a pointer to this object, so the object must stay where it is while it captures.
// Two at once would not work, as destroying either one removes the tap.
class ConsoleCapture {
public:
  ConsoleCapture()  { ConsoleOutputSetTap(Tap, this); }
  ~ConsoleCapture() { ConsoleOutputSetTap(nullptr, nullptr); }

  std::vector<ConsoleLine> lines;

  void Clear() { lines.clear(); }
  bool Has(const std::string& text) const { return Find(text) != nullptr; }
  // Matches the whole text and gives the first hit. The pointer refers into lines, so it is valid
  // until another line arrives or Clear is called.
  const ConsoleLine* Find(const std::string& text) const {
    for (const ConsoleLine& l : lines)
      if (l.text == text)
        return &l;
    return nullptr;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ConsoleLine& l : lines)
      texts.push_back(l.text);
    return texts;
  }

private:
  static void Tap(const char* text, uint32_t colorClass, void* param) {
    static_cast<ConsoleCapture*>(param)->lines.push_back({text, colorClass});
  }
};

// The base directory is the current directory, as after the client's data paths are set.
class ConsoleBase {
public:
  ConsoleBase() {
    char cwd[4096];
    m_oldCwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
    std::filesystem::create_directories(m_dir.File("QTF"));
    chdir(m_dir.Path().c_str());
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
  }
  // Leaves the directory here, in the destructor body, because m_dir is destroyed after it.
  ~ConsoleBase() {
    YFileSetBasePath("");
    YFileRescanBaseDir();
    chdir(m_oldCwd.c_str());
  }
  std::string Path(const std::string& relative) const { return m_dir.File(relative); }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    // Binary mode keeps CRLF as given. The temporary stream closes at the end of this statement,
    // so the bytes are in the file before the rescan.
    std::ofstream(Path(relative), std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    YFileRescanBaseDir();
  }
  std::string Read(const std::string& relative) const { return ReadFile(Path(relative)); }

private:
  TempDir     m_dir;
  std::string m_oldCwd;
};

class ConsoleTest : public ::testing::Test {
protected:
  // The members below are built before this body runs, so the directory and the capture are ready
  // when the registry starts, and they outlast its destruction.
  ConsoleTest()           { ConsoleCommandInitialize(); }
  ~ConsoleTest() override {
    CVarDestroy();
    ConsoleCommandDestroy();
  }
  void Run(const char* line, int history = 1) { ConsoleCommandExecute(line, history); }

  ConsoleBase    base;
  ConsoleCapture out;
};
