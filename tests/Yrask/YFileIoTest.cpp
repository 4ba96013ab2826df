// The archive I/O thread: chunked read-ahead reads, asynchronous reads with a completion record,
// disk-order service, draining at shut-down and library option 8.
#include "DpkFixture.h"

#include "YErr.h"
#include "YOption.h"
#include "YThread.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// One hook call as RecordRequest got it. The order of s_served is the order of the calls, which
// the chunk and disk-order tests compare.
struct Served {
  uint32_t offset;
  uint32_t bytes;
  uint32_t done;
};

// Guards s_served and s_hold, which the test body and the I/O thread inside the hook both touch.
std::mutex              s_mutex;
std::condition_variable s_cv;
std::vector<Served>     s_served;
bool                    s_hold;        // the thread waits in the hook while set
int                     s_sleepMs;

// The request is recorded and announced before the wait on s_hold, so a test can see that a
// request has begun while it is still held back.
void RecordRequest(uint32_t offset, uint32_t bytes, uint32_t done) {
  std::unique_lock<std::mutex> lock(s_mutex);
  s_served.push_back({offset, bytes, done});
  s_cv.notify_all();
  s_cv.wait(lock, [] { return !s_hold; });
  if (s_sleepMs) {
    // The lock is dropped before the sleep so that a test can take s_mutex while a request is
    // being delayed.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(s_sleepMs));
  }
}

class IoTest : public testing::Test {
protected:
  void SetUp() override {
    // The statics outlive each fixture, so they are reset before the hook goes in; a leftover
    // s_hold would block the first request for good.
    std::lock_guard<std::mutex> lock(s_mutex);
    s_served.clear();
    s_hold    = false;
    s_sleepMs = 0;
    YFileSetIoHook(RecordRequest);
  }
  void TearDown() override { YFileSetIoHook(nullptr); }

  // Keeps the plain bytes of the large encrypted file in m_data for comparison. The caller closes
  // the returned archive.
  ARCHIVEREC* OpenFixture(uint32_t flags) {
    m_data = RandomBytes(300000, 21);
    CDpkWriter writer;
    writer.Add("Music\\Theme.mp3", m_data, DPK_FLAG_EXISTS | DPK_FLAG_ENCRYPTED);
    writer.Add("Small.txt", TextBytes(5000, 22));
    std::string path    = WriteArchive(writer, m_dir, "io.dpk");
    ARCHIVEREC* archive = nullptr;
    EXPECT_TRUE(YFileOpenArchive(path.c_str(), 0, flags, &archive));
    return archive;
  }

  TempDir              m_dir;
  std::vector<uint8_t> m_data;
};

}  // namespace

TEST_F(IoTest, ReadAheadReadIsCutIntoRequestSizedChunks) {
  ARCHIVEREC* archive = OpenFixture(YFILE_ARCHIVE_READAHEAD);
  FILEREC*    file    = nullptr;
  // The entry was added as Music\Theme.mp3, so this also checks that the lookup ignores case.
  ASSERT_EQ(YFileOpenArchiveFile(archive, "music\\theme.mp3", 0, &file), YFILE_FOUND_ARCHIVE);
  std::vector<uint8_t> out(300000);
  uint32_t             got = 0;
  ASSERT_TRUE(YFileReadArchiveFile(file, out.data(), 300000, &got, nullptr, nullptr));
  EXPECT_EQ(got, 300000u);
  EXPECT_EQ(out, m_data);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    ASSERT_EQ(s_served.size(), 3u);
    // 300000 bytes are two full requests of 131072 and a rest: 300000 - 262144 = 37856.
    const Served expected[] = {{0, 131072, 131072}, {131072, 131072, 131072}, {262144, 37856, 37856}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s_served[i].offset, expected[i].offset);
      EXPECT_EQ(s_served[i].bytes, expected[i].bytes);
      EXPECT_EQ(s_served[i].done, expected[i].done);
    }
  }
  // Small reads through the thread still go through the read cache; a read past the end is cut.
  YFileSetArchiveFilePointer(file, 299990, nullptr, 0);
  // 100 bytes from 299990 would end at 300090, so 10 arrive. The call returns false although data
  // came, and the caller must look at got as well.
  EXPECT_FALSE(YFileReadArchiveFile(file, out.data(), 100, &got, nullptr, nullptr));
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(YErrGetLastError(), YERR_HANDLE_EOF);
  YFileCloseArchiveFile(file);
  YFileCloseArchive(archive);
}

TEST_F(IoTest, CompletionRecordReturnsAtOnceAndSignalsWhenDone) {
  ARCHIVEREC* archive = OpenFixture(0);
  FILEREC*    file    = nullptr;
  ASSERT_EQ(YFileOpenArchiveFile(archive, "Music\\Theme.mp3", 0, &file), YFILE_FOUND_ARCHIVE);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    // Set before the read is queued; otherwise the read could finish before the zero wait below
    // and the timeout check would fail at random.
    s_hold = true;
  }
  YEvent               event(1, 0);
  // The first member is the offset to read from, hence the comparison with m_data + 1000. The
  // record, the event and the buffer must outlive the request.
  YFILECOMPLETION      completion = {1000, &event, 0, 0};
  std::vector<uint8_t> out(200000);
  ASSERT_TRUE(YFileReadArchiveFile(file, out.data(), 200000, nullptr, &completion, nullptr));
  EXPECT_EQ(event.Wait(0), YWAIT_TIMEOUT);   // the thread holds in its first request
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_hold = false;
    s_cv.notify_all();
  }
  ASSERT_EQ(event.Wait(5000), YWAIT_OBJECT_0);
  EXPECT_EQ(completion.bytesRead, 200000u);
  EXPECT_TRUE(completion.ok);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), m_data.begin() + 1000));
  EXPECT_EQ(YFileSetArchiveFilePointer(file, 0, nullptr, 1), 0u);   // the position did not move

  // A read that reaches the end reports the bytes that came and that it fell short.
  event.Reset();
  // Without the Reset above, the manual-reset event would still be signalled from the first read
  // and the wait would return too early. From 250000 only 50000 of the 100000 bytes are left.
  completion = {250000, &event, 0, 0};
  ASSERT_TRUE(YFileReadArchiveFile(file, out.data(), 100000, nullptr, &completion, nullptr));
  ASSERT_EQ(event.Wait(5000), YWAIT_OBJECT_0);
  EXPECT_EQ(completion.bytesRead, 50000u);
  YFileCloseArchiveFile(file);
  YFileCloseArchive(archive);
}

TEST_F(IoTest, DiskFileAsynchronousReadAndCallback) {
  std::vector<uint8_t> data = RandomBytes(70000, 23);
  FILE*                f    = fopen(m_dir.File("loose.bin").c_str(), "wb");
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  FILEREC* file = nullptr;
  ASSERT_EQ(YFileOpenArchiveFile(nullptr, m_dir.File("loose.bin").c_str(), YFILE_SEARCH_DISKNAME, &file),
            YFILE_FOUND_DISK);
  // Deriving from YFILECALLBACK lets the callback cast the pointer it is given back to Record and
  // store its arguments there.
  struct Record : YFILECALLBACK {
    void*    base  = nullptr;
    uint32_t bytes = 0;
  } record;
  record.proc = [](void* base, uint32_t bytes, YFILECALLBACK* r) {
    static_cast<Record*>(r)->base  = base;
    static_cast<Record*>(r)->bytes = bytes;
  };
  YEvent               event(1, 0);
  YFILECOMPLETION      completion = {500, &event, 0, 0};
  std::vector<uint8_t> out(60000);
  ASSERT_TRUE(YFileReadArchiveFile(file, out.data(), 60000, nullptr, &completion, &record));
  ASSERT_EQ(event.Wait(5000), YWAIT_OBJECT_0);
  EXPECT_TRUE(completion.ok);
  EXPECT_EQ(completion.bytesRead, 60000u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 500));
  // Read without a lock, so this relies on the callback having stored its arguments before the
  // event is signalled.
  EXPECT_EQ(record.base, out.data());
  EXPECT_EQ(record.bytes, 60000u);
  YFileCloseArchiveFile(file);
}

TEST_F(IoTest, RequestsWithoutWaitingCallersAreServedInDiskOrder) {
  ARCHIVEREC* archive = OpenFixture(0);
  FILEREC*    file    = nullptr;
  ASSERT_EQ(YFileOpenArchiveFile(archive, "Music\\Theme.mp3", 0, &file), YFILE_FOUND_ARCHIVE);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_hold = true;
  }
  const uint32_t  offsets[] = {0, 200000, 40000, 120000, 80000};
  YEvent*         events[5];
  YFILECOMPLETION records[5];
  std::vector<std::vector<uint8_t>> buffers(5, std::vector<uint8_t>(1000));
  for (int i = 0; i < 5; ++i) {
    events[i]  = new YEvent(1, 0);
    records[i] = {offsets[i], events[i], 0, 0};
    ASSERT_TRUE(YFileReadArchiveFile(file, buffers[i].data(), 1000, nullptr, &records[i], nullptr));
    // Waiting for the first record makes sure request 0 is already in service, so the other four
    // queue up together behind it and can be sorted.
    if (i == 0) {   // the thread now holds inside the first request
      std::unique_lock<std::mutex> lock(s_mutex);
      s_cv.wait(lock, [] { return !s_served.empty(); });
    }
  }
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_hold = false;
    s_cv.notify_all();
  }
  for (int i = 0; i < 5; ++i) {
    // The waits follow the order of submission, not of service. That works because manual-reset
    // events stay signalled until they are reset.
    ASSERT_EQ(events[i]->Wait(5000), YWAIT_OBJECT_0);
    EXPECT_TRUE(std::equal(buffers[i].begin(), buffers[i].end(), m_data.begin() + offsets[i]));
    delete events[i];
  }
  std::lock_guard<std::mutex> lock(s_mutex);
  ASSERT_EQ(s_served.size(), 5u);
  const uint32_t order[] = {0, 40000, 80000, 120000, 200000};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s_served[i].offset, order[i]);
  YFileCloseArchiveFile(file);
  YFileCloseArchive(archive);
}

TEST_F(IoTest, ShutdownServesQueuedRequestsFirst) {
  ARCHIVEREC* archive = OpenFixture(YFILE_ARCHIVE_READAHEAD);
  FILEREC*    file    = nullptr;
  ASSERT_EQ(YFileOpenArchiveFile(archive, "Music\\Theme.mp3", 0, &file), YFILE_FOUND_ARCHIVE);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    // With 20 ms spent on each request, chunks are very likely still queued when the archives are
    // destroyed.
    s_sleepMs = 20;
  }
  YEvent               event(1, 0);
  YFILECOMPLETION      completion = {0, &event, 0, 0};
  std::vector<uint8_t> out(300000);
  ASSERT_TRUE(YFileReadArchiveFile(file, out.data(), 300000, nullptr, &completion, nullptr));
  YFileCloseArchiveFile(file);   // the queued requests keep the record alive
  YFileCloseArchive(archive);
  YFileDestroyArchives();
  // A zero wait: YFileDestroyArchives must have finished the whole read before it returned.
  EXPECT_EQ(event.Wait(0), YWAIT_OBJECT_0);
  EXPECT_TRUE(completion.ok);
  EXPECT_EQ(completion.bytesRead, 300000u);
  EXPECT_EQ(out, m_data);
  std::lock_guard<std::mutex> lock(s_mutex);
  EXPECT_EQ(s_served.size(), 3u);
}

TEST_F(IoTest, LibraryOption8StartsTheThread) {
  uint32_t pair[2] = {};
  size_t   size    = sizeof pair;
  // size goes in as the room available and comes back as the bytes written: two 32-bit values, the
  // thread id and a 1.
  ASSERT_TRUE(YOptionGet(YOPTION_IOTHREAD, pair, &size));
  EXPECT_EQ(size, 8u);
  EXPECT_NE(pair[0], 0u);
  EXPECT_EQ(pair[1], 1u);
  uint32_t id     = 0;
  YHANDLE  handle = nullptr;
  EXPECT_TRUE(YFileGetIoThread(&id, &handle));
  EXPECT_EQ(id, pair[0]);
  EXPECT_NE(handle, nullptr);
  bool listed = false;
  for (uint32_t i = 0; i < YThreadTableCount(); ++i) {
    YTHREADINFO info;
    if (YThreadTableEntry(i, &info) && info.threadId == id)
      listed = !strcmp(info.name, "CdThreadProc");
  }
  EXPECT_TRUE(listed);
  EXPECT_FALSE(YOptionSet(YOPTION_IOTHREAD, pair, 8));   // read only
}
