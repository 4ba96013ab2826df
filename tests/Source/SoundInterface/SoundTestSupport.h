// Game sound for the tests of its callers: the sound layer on its silent output and a generated
// SoundEntries table whose files are one-second tones under <base>\Sound.
#pragma once

#include "Source/DB/DBTestFiles.h"

#include "DB/DBClient/ClientDB.h"
#include "Os/OsSound.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundInterfaceInt.h"
#include "SoundLib/OsSndLib.h"
#include "YLog.h"
#include "tools/wavwrite/WavFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

// Lets a test run sounds without an audio device. SoundTestStart writes a tone file and a table
// row for each entry, then brings the layer up; SoundTestStop takes it down, and SoundTestCount
// walks the live sounds in between. The small callbacks answer the setting lookups handed to
// Sound::Initialize.
struct SOUNDTESTENTRY {
  int32_t     id;
  const char* file;    // under Sound\, e.g. "Loop.wav"
  uint32_t    flags;
};

// Returning 1 reports that the value was supplied; any other name gets 0 and leaves *value
// untouched.
inline int SoundTestSilentOutput(const char* name, int32_t* value) {
  if (strcmp(name, "SoundOutputSystem") != 0)
    return 0;
  *value = FSOUND_OUTPUT_NOSOUND_NONREALTIME;
  return 1;
}
inline int SoundTestNoFloat(const char*, float*) { return 0; }
inline int SoundTestNoString(const char*, const char**) { return 0; }

inline void SoundTestStart(DBFilesDir& dir, std::initializer_list<SOUNDTESTENTRY> entries) {
  std::filesystem::create_directories(dir.Path("../Sound"));
  DbcWriter table = TableWriter("SoundEntries.dbc");
  for (const SOUNDTESTENTRY& e : entries) {
    WavFixture::Bytes wav = WavFixture::Pcm16(WavFixture::Sine(22050, 440.0f, 22050), 1, 22050);
    std::ofstream(dir.Path(std::string("../Sound/") + e.file), std::ios::binary)
        .write((const char*)wav.data(), (std::streamsize)wav.size());
    table.AddRow().Int("ID", e.id).Int("Flags", e.flags).String("File", 0, e.file).Int("Freq", 0, 1)
        .String("DirectoryBase", "Sound").Float("Volume", 1.0f).Float("MinDistance", 8.0f)
        .Float("DistanceCutoff", 1000.0f).Int("SoundSamplePrefsID", -1);
  }
  dir.Put("SoundEntries.dbc", table.Build());
  g_soundEntriesDB.Load();
  YLogSetDirectory(dir.Path("..").c_str());
  // ASSERT_EQ returns only from this function: on failure the interface tables stay unloaded,
  // while the calling test runs on unless it checks HasFatalFailure().
  ASSERT_EQ(Sound::Initialize(SoundTestSilentOutput, SoundTestNoFloat, SoundTestNoString), 0);
  SoundInterfaceLoadTables();
}

// Undoes SoundTestStart backwards: live sounds are reaped first, while the tables and the sound
// layer are still up.
inline void SoundTestStop() {
  SoundInterfaceReapAll();
  SoundInterfaceFreeTables();
  Sound::Shutdown();
  g_soundEntriesDB.Unload();
  YLogSetDirectory("");
}

// Live sounds, held ones (a caller owns them) or the others.
inline int SoundTestCount(bool held) {
  int n = 0;
  // Both sides of the comparison are bools, so with held false a sound lacking SOUND_KEEP adds 1.
  for (Sound* s = Sound::GetFirst(); s; s = Sound::GetNext(s))
    n += ((s->m_flags & SOUND_KEEP) != 0) == held;
  return n;
}
