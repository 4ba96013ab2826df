// Helpers of the texture tests: a fixture with the test back end, the asynchronous reader, the
// texture manager, an injected clock and a data directory, and ways to drive the reads.
#pragma once

#include "Base/FileCache.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "Services/TextureInt.h"

#include "Os/OSSystem.h"
#include "TestSupport.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>

namespace texture_test {

inline uint32_t              s_now = 1000000;
inline std::atomic<int>      s_readsDone{0};
inline std::atomic<int>      s_readsAllowed{1 << 30};   // reads past this count wait

inline uint32_t Clock() { return s_now; }

inline int CountingRead(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead, FILEOVERLAPPED* overlapped) {
  while (s_readsDone.load() >= s_readsAllowed.load())
    OsSleep(1);
  int ok = YFileReadFile(file, buffer, count, bytesRead, overlapped);
  ++s_readsDone;
  return ok;
}

inline const ASYNCFILEREADPROCS s_countingProcs = {YFileSetFilePointer, CountingRead};

class TextureFixture : public testing::Test {
protected:
  void SetUp() override {
    s_now       = 1000000;
    s_readsDone = 0;
    s_readsAllowed = 1 << 30;
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    caps.m_word2          = 1;
    m_scope->SetCaps(caps);
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    AsyncFileReadSetFileProcs(&s_countingProcs);
    AsyncFileReadInitialize();
    TextureInitialize();
    TextureSetClock(Clock);
    StatusGetGlobal()->Clear();
    YErrSetLastError(0);
  }
  void TearDown() override {
    s_readsAllowed = 1 << 30;
    Drain();
    TextureShutdown();
    AsyncFileReadDestroy();
    AsyncFileReadSetFileProcs(nullptr);
    TextureSetClock(nullptr);
    StatusGetGlobal()->Clear();
    FileCacheDestroy();   // the names noCache made uncachable
    YFileDestroy();
  }

  // A file of the data directory; "\\" in the name separates folders.
  void Put(std::string name, const tex_test::Bytes& bytes) {
    for (char& c : name)
      c = c == '\\' ? '/' : c;
    for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
      mkdir(m_dir.File(name.substr(0, at)).c_str(), 0755);
    ASSERT_TRUE(tex_test::WriteFile(m_dir.File(name), bytes));
    YFileRescanBaseDir();
  }
  void Remove(const std::string& name) {
    ::remove(m_dir.File(name).c_str());
    YFileRescanBaseDir();
  }
  static void Poll() { AsyncFileReadPoll(nullptr, nullptr); }
  // Every read started, deferred ones included, and every completion delivered.
  static void Drain() {
    while (AsyncFileReadIsBusy() || TextureAsyncState().deferred) {
      Poll();
      OsSleep(0);
    }
  }
  static void WaitForReads(int count) {
    while (s_readsDone.load() < count)
      OsSleep(1);
  }

  CGxDeviceTest& Dev() { return *m_scope; }
  // Uploads the whole texture now and returns what the device pulled.
  const CGxDeviceTest::TexelUpload* Upload(CGxTex* gxTex) {
    GxTexUpdate(gxTex, 0, 0, (int32_t)gxTex->m_width, (int32_t)gxTex->m_height, 1);
    return Dev().LastTexelUpload(gxTex);
  }

  CGxTestDeviceScope m_scope;
  TempDir            m_dir;
};

inline std::string StatusText(const CStatus& status, int severity = -1) {
  std::string text;
  for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e))
    if (severity < 0 || e->severity == severity)
      text += e->text;
  return text;
}

inline uint32_t Pixel32(const std::vector<uint8_t>& bytes, size_t i) {
  uint32_t v;
  memcpy(&v, bytes.data() + 4 * i, 4);
  return v;
}

inline uint16_t Pixel16(const std::vector<uint8_t>& bytes, size_t i) {
  uint16_t v;
  memcpy(&v, bytes.data() + 2 * i, 2);
  return v;
}

// A direct 32-bit .pxp file of one colour per level.
inline tex_test::Bytes SolidPxp(uint32_t width, uint32_t height, bool mips, uint32_t colour = 0xFF336699) {
  return tex_test::Pxp(tex_test::PxpArgb8888(width, height, mips,
                                             [colour](uint32_t level, uint32_t, uint32_t) { return colour + level; }));
}

inline CGxTexFlags Filter(EGxTexFilter filter) { return CGxTexFlags(filter, 0, 0, 0, 0, 0, 1); }

}  // namespace texture_test
