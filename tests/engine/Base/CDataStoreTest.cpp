/*
 * Tests the byte stream from writing through Finalize to reading, including growth, error state,
 * patching, borrowed and detached buffers, and 32-bit overflow. A test normally puts values, calls
 * Finalize and then gets them in the same order. Seek clears a read error and Reset makes the
 * store writable again. The helper stores override the fetch hooks or set the base members
 * directly, so a test can count buffer requests, force a tiny window, or stand near the end of the
 * range. They share the protected members with the base class, so each one that points m_data at
 * its own memory must clear it before the base destructor runs.
 */
#include "Base/CDataStore.h"

#include "TestSupport.h"
#include "YErr.h"
#include "YMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Works before and after Finalize and does not use the read position. It is called here only on
// stores that keep the whole stream in one block, since it copies size bytes from a single
// pointer.
std::vector<uint8_t> Bytes(const CDataStore& s) {
  const void* data = nullptr;
  uint32_t    size = 0;
  s.GetBufferParams(&data, &size, nullptr);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

// The null arguments skip the outputs that are not wanted. For a borrowed store the result is the
// marker CDATASTORE_BORROWED, not a byte count.
uint32_t Alloc(const CDataStore& s) {
  uint32_t alloc = 0;
  s.GetBufferParams(nullptr, nullptr, &alloc);
  return alloc;
}

// Counts the buffer requests of the plain store.
class CountingStore : public CDataStore {
public:
  int      fetches = 0;
  // The end offset of the latest request, not its length: 1000 bytes at position 0 give 1000, one
  // byte at position 256 gives 257.
  uint32_t lastRequest = 0;

protected:
  // Forwards to the base class, so growth stays that of the plain store. Puts that fit the current
  // buffer do not come through here, which is what makes the count meaningful.
  bool InternalFetchWrite(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& base,
                          uint32_t& alloc, const char* file, int line) override {
    ++fetches;
    lastRequest = pos + bytes;
    return CDataStore::InternalFetchWrite(pos, bytes, data, base, alloc, file, line);
  }
};

// Pages the stream through a 16-byte window over a backing vector; refuses larger ranges.
class PagingStore : public CDataStore {
public:
  static constexpr uint32_t kWindow = 16;
  // Grows to the end of each window that is mapped, so it can be longer than the stream: 40 single
  // bytes leave 48 here.
  std::vector<uint8_t> backing;
  // Requests above 16 bytes that were turned down. A count above zero after a successful bulk
  // write shows that the store first asked for the whole range and then went on in smaller pieces.
  int                  refused = 0;

  // Virtual calls made from the base destructor no longer reach this class, so the pointer to the
  // member array has to be dropped here, before the base could treat it as its own buffer.
  ~PagingStore() override { InternalDestroy(m_data, m_base, m_alloc); }
  // Saves the last written window before reading starts. The window itself stays mapped where the
  // last write left it, and the in-window test depends on that.
  CDataStore& Finalize() override {
    Flush();
    return CDataStore::Finalize();
  }
  uint32_t Base() const { return m_base; }

protected:
  // Flush must come first: it recognises a live window by m_data and takes its offset from m_base,
  // and both are normally what these references clear. Nothing is freed, because the window is a
  // member array.
  void InternalDestroy(uint8_t*& data, uint32_t& base, uint32_t& alloc) override {
    Flush();
    data  = nullptr;
    base  = 0;
    alloc = 0;
  }
  bool InternalFetchWrite(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& base,
                          uint32_t& alloc, const char*, int) override {
    return Move(pos, bytes, data, base, alloc);
  }
  bool InternalFetchRead(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& base,
                         uint32_t& alloc) override {
    return Move(pos, bytes, data, base, alloc);
  }

private:
  // Maps the window so that it starts exactly at pos, hence a request of up to 16 bytes fits
  // whatever its alignment. One byte at position 32 maps bytes 32 to 47. A refusal leaves the
  // current window and the references unchanged.
  bool Move(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& base, uint32_t& alloc) {
    if (bytes > kWindow) {
      ++refused;
      return false;
    }
    // The old window has to be saved before the copy below overwrites it, and before data and base
    // change, since they may refer to the same members that Flush reads.
    Flush();
    // Makes the full 16-byte copy below stay inside the vector even when the stream ends earlier;
    // the added bytes are zero.
    if (backing.size() < pos + kWindow)
      backing.resize(pos + kWindow);
    memcpy(m_window, backing.data() + pos, kWindow);
    data  = m_window;
    base  = pos;
    alloc = kWindow;
    return true;
  }
  void Flush() {
    // True before the first fetch and after InternalDestroy, when m_window holds nothing to save.
    // This also makes repeated destruction harmless.
    if (m_data != m_window)
      return;
    if (backing.size() < m_base + kWindow)
      backing.resize(m_base + kWindow);
    // Writes back all 16 bytes. Those not written since the last Move still hold what it loaded,
    // so copying them changes nothing.
    memcpy(backing.data() + m_base, m_window, kWindow);
  }

  uint8_t m_window[kWindow];
};

// Reaches the end of the 32-bit stream range without allocating it.
class FarStore : public CDataStore {
public:
  // Pretends that size bytes are already written while holding none of them. Base at size with no
  // room means the next Put asks for a window at exactly that position: with 0x100 the request is
  // for position 256.
  FarStore(uint32_t size, bool refuse) : m_refuse(refuse) {
    m_data  = m_window;
    m_base  = size;
    m_alloc = 0;                   // every write asks for its window
    m_size  = size;
  }
  // Detaches the member array so the base destructor finds no buffer to release.
  ~FarStore() override { m_data = nullptr; m_alloc = 0; }

protected:
  // Ignores the requested length and offers 16 bytes at pos. With m_refuse set it turns down every
  // size, so falling back to smaller pieces cannot succeed either.
  bool InternalFetchWrite(uint32_t pos, uint32_t, uint8_t*& data, uint32_t& base, uint32_t& alloc,
                          const char*, int) override {
    if (m_refuse)
      return false;
    data  = m_window;
    base  = pos;
    alloc = sizeof m_window;
    return true;
  }

private:
  bool    m_refuse;
  uint8_t m_window[16];
};

// Holds its bytes from the start and sets the members itself, as a subclass may: no fetch and
// no Finalize ever runs for it.
class PresetStore : public CDataStore {
public:
  // m_bytes is initialised before the body runs, so the pointer refers to the store's own vector
  // and not to the argument. Setting m_read to 0 takes the place of Finalize and makes the store
  // readable.
  explicit PresetStore(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {
    m_data  = m_bytes.data();
    m_alloc = (uint32_t)m_bytes.size();
    m_size  = m_alloc;
    m_read  = 0;
  }
  // Runs before m_bytes is destroyed and before the base destructor, which would otherwise see a
  // pointer to storage the vector has already freed.
  ~PresetStore() override { m_data = nullptr, m_alloc = 0; }

private:
  std::vector<uint8_t> m_bytes;
};

// Reads one width from `pos` to the end and on into the error state, against the bytes: a read
// succeeds exactly when it fits before the end, a failed one leaves its destination alone and
// the store in the error state for every read after it.
template <typename T>
void ReadsLikeTheBytes(CDataStore& s, const std::vector<uint8_t>& bytes, uint32_t pos) {
  // 64 bits, so that adding a width to a position near 2^32 cannot wrap in the expected values.
  const uint64_t size = bytes.size();
  s.Seek(pos);
  // A seek beyond the end is itself the error state; a seek to exactly size is not, and only the
  // next read fails.
  bool failed = pos > size;
  // Runs past the end to see the error last. With 3 bytes, a 2-byte type and pos 0, the read at 0
  // succeeds and those at 2, 4 and 6 fail.
  for (uint64_t at = pos; at <= size + 2 * sizeof(T); at += sizeof(T)) {
    T v;
    // A known pattern in the destination lets the comparison below detect even a partial write by
    // a failed read.
    std::memset(&v, 0xA5, sizeof v);
    T untouched = v;
    s.Get(v);
    failed = failed || at + sizeof(T) > size;
    if (failed) {
      EXPECT_EQ(std::memcmp(&v, &untouched, sizeof v), 0) << "at " << at;
      EXPECT_FALSE(s.IsValid()) << "at " << at;
      // The error position is one past the end whatever the width or the starting point.
      EXPECT_EQ(s.Tell(), size + 1) << "at " << at;
    } else {
      // Compares the value's memory with the stream bytes directly, so this expectation assumes a
      // little-endian host.
      EXPECT_EQ(std::memcmp(&v, bytes.data() + at, sizeof v), 0) << "at " << at;
      EXPECT_EQ(s.Tell(), at + sizeof(T)) << "at " << at;
    }
  }
}

}  // namespace

// ---- growth and encodings --------------------------------------------------------------------

TEST(CDataStore, NewStoreFinalisedAtOnce) {
  // No byte was ever put, so the store has no buffer to read from. Finished and valid are both
  // true at size 0, and it takes a read to cause the error.
  CDataStore s;
  EXPECT_FALSE(s.IsFinal());
  s.Finalize();
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_TRUE(s.IsFinal());
  EXPECT_TRUE(s.IsRead());
  uint8_t b = 7;
  s.Get(b);
  EXPECT_FALSE(s.IsValid());
  EXPECT_EQ(b, 7);
}

TEST(CDataStore, GrowsIn256ByteStepsAndBulkWritesAskOnce) {
  CountingStore s;
  s.Put(uint32_t{1});
  EXPECT_EQ(Alloc(s), 256u);
  // 4 + 252 bytes fill the first 256 exactly, so there must be no second request yet. The byte
  // after the loop is number 257 and causes it.
  for (int i = 0; i < 252; ++i)
    s.Put(uint8_t(i));
  EXPECT_EQ(Alloc(s), 256u);
  s.Put(uint8_t(0xAA));
  EXPECT_EQ(Alloc(s), 512u);
  EXPECT_EQ(s.fetches, 2);

  CountingStore bulk;
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = uint8_t(i * 7);
  // One request for the whole range, rounded up to the next multiple of 256: 1000 becomes 1024.
  bulk.PutData(data.data(), 1000);
  EXPECT_EQ(bulk.fetches, 1);
  EXPECT_EQ(bulk.lastRequest, 1000u);
  EXPECT_EQ(Alloc(bulk), 1024u);
  EXPECT_EQ(Bytes(bulk), data);
}

TEST(CDataStore, ScalarsAreLittleEndian) {
  CDataStore s;
  s.Put(uint64_t{0x0102030405060708});
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
  s.Reset();
  // The mixed widths also show that no padding is inserted: 2 + 4 + 4 + 1 bytes give 11. 1.5f has
  // the bits 0x3FC00000, hence 0, 0, 0xC0, 0x3F.
  s.Put(int16_t{-2}).Put(uint32_t{0xA1B2C3D4}).Put(1.5f).Put(int8_t{-1});
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0xFE, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0xC0, 0x3F, 0xFF}));
}

TEST(CDataStore, EveryScalarRoundTrips) {
  CDataStore s;
  // The unsigned values do not fit the signed type of their width (250, 60000, 4000000000), so a
  // mixed-up sign or width shows after the round trip.
  s.Put('c').Put(int8_t{-5}).Put(uint8_t{250}).Put(int16_t{-30000}).Put(uint16_t{60000})
   .Put(int32_t{-2000000000}).Put(uint32_t{4000000000u}).Put(int64_t{-9000000000000000000})
   .Put(uint64_t{18000000000000000000u}).Put(-0.25f);
  EXPECT_EQ(s.Size(), 1u + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4);
  s.Finalize();
  char c = 0; int8_t a = 0; uint8_t b = 0; int16_t d = 0; uint16_t e = 0; int32_t f = 0; uint32_t g = 0;
  int64_t h = 0; uint64_t i = 0; float j = 0;
  // The 35 bytes carry no type information, so the reads must repeat the order and widths of the
  // writes.
  s.Get(c).Get(a).Get(b).Get(d).Get(e).Get(f).Get(g).Get(h).Get(i).Get(j);
  EXPECT_TRUE(s.IsValid());
  EXPECT_TRUE(s.IsRead());
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(a, -5);
  EXPECT_EQ(b, 250);
  EXPECT_EQ(d, -30000);
  EXPECT_EQ(e, 60000);
  EXPECT_EQ(f, -2000000000);
  EXPECT_EQ(g, 4000000000u);
  EXPECT_EQ(h, -9000000000000000000);
  EXPECT_EQ(i, 18000000000000000000u);
  EXPECT_EQ(j, -0.25f);
}

TEST(CDataStore, StringsAndArrays) {
  CDataStore s;
  s.Put("abc");
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
  // An empty string still writes its NUL, taking the size from 4 to 5.
  s.Put("");
  EXPECT_EQ(s.Size(), 5u);
  // One character for each UTF-8 length: 1, 2 and 3 bytes, then a surrogate pair that must become
  // one 4-byte sequence and not two of 3 bytes. With the NUL that is 11 bytes.
  const char16_t wide[] = {u'h', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0};
  s.Put(wide);
  std::vector<uint8_t> expect = {'a', 'b', 'c', 0, 0, 'h', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0};
  EXPECT_EQ(Bytes(s), expect);
  const uint16_t shorts[] = {0x0102, 0x0304};
  const uint64_t longs[]  = {0x1122334455667788};
  s.PutArray(shorts, 2).PutArray(longs, 1);
  s.Finalize();

  char narrow[8];
  char16_t back[8];
  // Starts non-empty so that the later check proves GetString wrote the terminator.
  char empty[4] = "x";
  uint16_t shortsBack[2];
  uint64_t longsBack[1];
  s.GetString(narrow, sizeof narrow).GetString(empty, 4).GetString(back, 8);
  s.GetArray(shortsBack, 2).GetArray(longsBack, 1);
  EXPECT_TRUE(s.IsValid());
  EXPECT_TRUE(s.IsRead());
  EXPECT_STREQ(narrow, "abc");
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(std::u16string(back), std::u16string(wide));
  EXPECT_EQ(shortsBack[1], 0x0304);
  EXPECT_EQ(longsBack[0], 0x1122334455667788u);
}

// ---- the read-error state --------------------------------------------------------------------

TEST(CDataStore, ShortReadIsALastingErrorUntilSeek) {
  CDataStore s;
  s.Put(uint8_t{1}).Put(uint8_t{2}).Put(uint8_t{3});
  s.Finalize();
  uint32_t v = 0xDEADBEEF;
  // Four bytes are asked for and three exist. The read takes none of them and moves the position
  // to 4, which is size + 1.
  s.Get(v);
  EXPECT_EQ(v, 0xDEADBEEFu);
  EXPECT_EQ(s.Tell(), s.Size() + 1);
  EXPECT_FALSE(s.IsValid());
  EXPECT_FALSE(s.IsRead());
  uint8_t b = 9;
  // One byte would have fitted at the start, but the error state blocks every read until Seek.
  s.Get(b);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(s.Tell(), s.Size() + 1);
  char text[4] = "zz";
  // Unlike a scalar read, a failed string read does touch its destination: it leaves an empty
  // string, so the caller never sees old text.
  s.GetString(text, 4);
  EXPECT_EQ(text[0], 0);
  s.Seek(0);
  EXPECT_TRUE(s.IsValid());
  s.Get(b);
  EXPECT_EQ(b, 1);
}

TEST(CDataStore, GetStringLimits) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool                 ok;
    const char*          text;
  };
  // The limit of 4 includes the NUL: "abc" needs exactly 4, "abcd" needs 5 and fails instead of
  // being cut short.
  const Case cases[] = {
    {{'a', 'b', 'c', 0},         true,  "abc"},
    {{'a', 'b', 'c', 'd', 0},    false, ""},
    {{'a', 'b'},                 false, ""},   // the NUL is missing before the end
    {{},                         false, ""},
  };
  for (const Case& c : cases) {
    CDataStore s;
    // A borrowed store is readable at once, without Finalize.
    s.SetBorrowed(c.bytes.data(), (uint32_t)c.bytes.size());
    char out[4] = {'x', 'x', 'x', 'x'};
    s.GetString(out, 4);
    EXPECT_EQ(s.IsValid(), c.ok);
    EXPECT_EQ(out[0], c.text[0]);
    if (c.ok) {
      EXPECT_STREQ(out, c.text);
      EXPECT_TRUE(s.IsRead());
    }
  }
  ReportCapture capture;
  CDataStore s;
  s.Put("abc").Finalize();
  // A null destination is accepted when the limit is 0, and nothing is consumed. The casts pick
  // the narrow and the wide overload.
  s.GetString((char*)nullptr, 0).GetString((char16_t*)nullptr, 0);
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(s.Tell(), 0u);
  EXPECT_TRUE(capture.Reports().empty());
}

TEST(CDataStore, WideStringThatDoesNotFitFails) {
  CDataStore s;
  s.Put(u"ab\xD83D\xDE00").Finalize();
  char16_t out[4] = {u'x'};
  s.GetString(out, 4);                      // a, b, the pair: the NUL has no room
  EXPECT_FALSE(s.IsValid());
  EXPECT_EQ(out[0], 0);
  s.Seek(0);
  // Two letters, two surrogates and the NUL need 5 units, one more than the buffer that failed.
  char16_t fits[5];
  s.GetString(fits, 5);
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(fits[2], 0xD83D);
  // A sequence cut by the end of the data.
  const uint8_t cut[] = {'a', 0xE2, 0x82};
  CDataStore b;
  b.SetBorrowed(cut, sizeof cut);
  b.GetString(out, 4);
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(out[0], 0);
}

// Scalar reads of every width from every position agree with the bytes for each kind of store,
// including stores that held a longer stream before and windows paged through the stream.
TEST(CDataStore, ScalarReadsMatchTheBytesForEveryStore) {
  std::vector<uint8_t> longer(64, 0xEE);
  // Sizes around the edges: empty, shorter than the wider types, exactly one 8-byte value, one
  // byte past the 16-byte window, and a stream that spans three windows.
  for (uint32_t n : {0u, 1u, 3u, 8u, 17u, 40u}) {
    std::vector<uint8_t> bytes(n);
    for (uint32_t i = 0; i < n; ++i)
      bytes[i] = uint8_t(i * 37 + 11);
    // For n = 0 the pointer is null, so this also covers a null source with a zero count.
    const uint8_t* data = n ? bytes.data() : nullptr;

    CDataStore owned;
    owned.PutData(data, n);
    owned.Finalize();
    CDataStore borrowed;
    borrowed.SetBorrowed(data, n);
    // Anything remembered from the 64-byte stream, such as its end, would let reads beyond n
    // succeed or return 0xEE bytes.
    CDataStore reused;                           // read once over 64 bytes, then rewritten
    reused.PutData(longer.data(), 64);
    reused.Finalize();
    uint64_t skip;
    reused.Get(skip);
    reused.Reset();
    reused.PutData(data, n);
    reused.Finalize();
    CDataStore reborrowed;
    reborrowed.SetBorrowed(longer.data(), 64);
    reborrowed.Get(skip);
    reborrowed.SetBorrowed(data, n);
    CDataStore detached;
    detached.PutData(longer.data(), 64);
    detached.Finalize();
    detached.Get(skip);
    void*    buffer = nullptr;
    uint32_t size = 0, alloc = 0;
    // Hands ownership to the caller, who frees the memory with YMemFree. The store can be written
    // again straight away, without Reset.
    detached.DetachBuffer(&buffer, &size, &alloc);
    YMemFree(buffer, __FILE__, __LINE__, 0);
    detached.PutData(data, n);
    detached.Finalize();
    PagingStore paged;
    paged.PutData(data, n);
    paged.Finalize();
    PresetStore preset(bytes);

    struct Case {
      const char* name;
      CDataStore* store;
    } cases[] = {{"owned", &owned},           {"borrowed", &borrowed}, {"reused", &reused},
                 {"reborrowed", &reborrowed}, {"detached", &detached}, {"paged", &paged},
                 {"preset", &preset}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << n << " bytes");
      // Goes to n + 1 so that both the exact end and the first invalid position are starting
      // points.
      for (uint32_t pos = 0; pos <= n + 1; ++pos) {
        ReadsLikeTheBytes<uint8_t>(*c.store, bytes, pos);
        ReadsLikeTheBytes<uint16_t>(*c.store, bytes, pos);
        ReadsLikeTheBytes<uint32_t>(*c.store, bytes, pos);
        ReadsLikeTheBytes<uint64_t>(*c.store, bytes, pos);
      }
      ReadsLikeTheBytes<uint32_t>(*c.store, bytes, 0xFFFFFFFE);
      // Back to the start after the window moved on: a position below the window's base.
      ReadsLikeTheBytes<uint16_t>(*c.store, bytes, 0);
    }
  }
}

// ---- patching, reset, detach -----------------------------------------------------------------

TEST(CDataStore, SetPatchesInsideTheWrittenBytes) {
  CDataStore s;
  s.Put(uint32_t{0}).Put(uint32_t{0});
  // Position 4 of 8 is the last one where a 4-byte value fits. Set overwrites in place and never
  // extends the stream.
  s.Set(s.Size() - 4, uint32_t{0x11223344});
  s.Set(0, uint16_t{0xBEEF});
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0xEF, 0xBE, 0, 0, 0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(s.Size(), 8u);
}

TEST(CDataStoreDeathTest, ProgrammingErrorsAreFatal) {
  // This style runs each death test in a freshly started process. The expected texts are regular
  // expressions, hence the escaped brackets and plus signs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Position 5 plus 4 bytes is 9, one more than the 8 written.
  EXPECT_DEATH({
    CDataStore s;
    s.Put(uint32_t{0}).Put(uint32_t{0});
    s.Set(s.Size() - 3, uint32_t{1});
  }, "pos \\+ sizeof\\(val\\) <= m_size");
  EXPECT_DEATH({
    CDataStore s;
    s.Set(0xFFFFFFFE, uint32_t{1});
  }, "pos \\+ sizeof\\(val\\) <= m_size");
  EXPECT_DEATH({
    CDataStore s;
    s.Finalize();
    s.Put(uint8_t{1});
  }, "!IsFinal\\(\\)");
  EXPECT_DEATH({
    CDataStore s;
    s.Finalize().Finalize();
  }, "!IsFinal\\(\\)");
  // Reading needs a finalised store. Get, Seek and GetDataInSitu assert this, while
  // GetDataInWindow just returns null.
  EXPECT_DEATH({
    CDataStore s;
    uint8_t b;
    s.Get(b);
  }, "IsFinal\\(\\)");
  EXPECT_DEATH({
    CDataStore s;
    s.Seek(0);
  }, "IsFinal\\(\\)");
  EXPECT_DEATH({
    CDataStore s;
    void* p;
    s.GetDataInSitu(p, 0);
  }, "IsFinal\\(\\)");
  EXPECT_DEATH({
    CDataStore s;
    s.PutData(nullptr, 1);
  }, "pval \\|\\| !count");
  EXPECT_DEATH({
    CDataStore s;
    s.Finalize();
    s.GetArray((uint32_t*)nullptr, 2);
  }, "pval \\|\\| !count");
  EXPECT_DEATH({
    CDataStore s;
    s.Finalize();
    s.GetString((char*)nullptr, 4);
  }, "pval \\|\\| !maxChars");
  EXPECT_DEATH({
    CDataStore s;
    s.Put((const char*)nullptr);
  }, "pval");
}

TEST(CDataStoreDeathTest, WritesPastTheStreamRangeAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Starts 2 bytes below the maximum and writes 4, so the range check must fail even though the
  // store would grant a window.
  EXPECT_DEATH({
    FarStore s(CDATASTORE_MAX_SIZE - 2, false);
    s.Put(uint32_t{1});
  }, "CDataStore::AssertFetchWrite\\(4294967038, 4\\) failed");
  // The byte count would wrap to 8 in 32 bits and look harmless. The message shows it held at
  // 4294967295 instead.
  EXPECT_DEATH({
    FarStore s(0x100, false);
    std::vector<uint64_t> v(1);
    s.PutArray(v.data(), 0x20000001);        // 2^32 + 8 bytes
  }, "CDataStore::AssertFetchWrite\\(256, 4294967295\\) failed");
  // The 32-byte request is refused and the store falls back to less, until even a single byte at
  // 256 is refused; hence the 1 in the message.
  EXPECT_DEATH({
    FarStore s(0x100, true);
    std::vector<uint8_t> v(32);
    s.PutData(v.data(), 32);
  }, "CDataStore::AssertFetchWrite\\(256, 1\\) failed");
}

TEST(CDataStore, ResetOfBorrowedStoreAllocatesItsOwn) {
  uint8_t borrowed[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CDataStore s;
  s.SetBorrowed(borrowed, sizeof borrowed);
  EXPECT_TRUE(s.IsFinal());
  EXPECT_EQ(Alloc(s), CDATASTORE_BORROWED);
  uint32_t v;
  s.Get(v);
  EXPECT_EQ(v, 0x04030201u);
  // For borrowed memory Reset drops the pointer and the allocation becomes 0, whereas a store that
  // owns its buffer keeps it.
  s.Reset();
  EXPECT_FALSE(s.IsFinal());
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(Alloc(s), 0u);
  // Had the store kept the borrowed pointer, this would overwrite the caller's first four bytes.
  s.Put(uint32_t{0xFFFFFFFF});
  const void* data;
  s.GetBufferParams(&data, nullptr, nullptr);
  EXPECT_NE(data, borrowed);
  EXPECT_EQ(Alloc(s), 256u);
  EXPECT_EQ(borrowed[0], 1);
}

TEST(CDataStore, ResetKeepsTheBuffer) {
  CountingStore s;
  // 400 bytes need two requests, to 256 and then 512. The second round after Reset must add none,
  // so the count stays at 2.
  for (int i = 0; i < 100; ++i)
    s.Put(uint32_t(i));
  const void* before;
  s.GetBufferParams(&before, nullptr, nullptr);
  s.Finalize();
  s.Reset();
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_FALSE(s.IsFinal());
  EXPECT_EQ(Alloc(s), 512u);
  for (int i = 0; i < 100; ++i)
    s.Put(uint32_t(i));
  const void* after;
  s.GetBufferParams(&after, nullptr, nullptr);
  EXPECT_EQ(before, after);
  EXPECT_EQ(s.fetches, 2);
}

TEST(CDataStore, DetachBufferHandsEverythingOut) {
  void*    data  = nullptr;
  uint32_t size  = 0, alloc = 0;
  {
    CDataStore s;
    s.Put(uint32_t{0x01020304}).Put("xy");
    s.DetachBuffer(&data, &size, &alloc);
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_EQ(Alloc(s), 0u);
    EXPECT_FALSE(s.IsFinal());
    const void* now;
    s.GetBufferParams(&now, nullptr, nullptr);
    EXPECT_EQ(now, nullptr);
  }
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(alloc, 256u);
  EXPECT_EQ(memcmp(data, "\x04\x03\x02\x01xy", 7), 0);
  YMemFree(data, __FILE__, __LINE__, 0);
}

TEST(CDataStore, InSituPointsIntoTheStore) {
  CDataStore s;
  s.Put(uint32_t{7}).Put("record");
  s.Finalize();
  void* p = nullptr;
  // Returns a pointer into the buffer without copying and moves the position past the range, here
  // to the end. The text starts after the 4-byte number.
  s.GetDataInSitu(p, s.Size());
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ((const char*)p + 4, "record");
  EXPECT_TRUE(s.IsRead());
}

// ---- overflow safety -------------------------------------------------------------------------

TEST(CDataStore, HugeCountsAndPositionsNeverReadOutside) {
  // Each byte equals its own offset, so a value read shows where it came from.
  std::vector<uint8_t> backing(0x40);
  for (size_t i = 0; i < backing.size(); ++i)
    backing[i] = uint8_t(i);
  for (int borrowed = 0; borrowed < 2; ++borrowed) {
    CDataStore s;
    if (borrowed) {
      s.SetBorrowed(backing.data(), (uint32_t)backing.size());
    } else {
      s.PutData(backing.data(), (uint32_t)backing.size());
      s.Finalize();
    }
    SCOPED_TRACE(borrowed ? "borrowed" : "owned");

    // 0xFFFFFFFE + 4 wraps to 2 in 32 bits, which would pass a plain comparison with the size.
    s.Seek(0xFFFFFFFE);
    uint32_t v = 0x5A5A5A5A;
    s.Get(v);
    EXPECT_EQ(v, 0x5A5A5A5Au);
    EXPECT_FALSE(s.IsValid());
    EXPECT_TRUE(s.IsFinal());
    s.Seek(0xFFFFFFFF);                          // never turns the store back into a writer
    EXPECT_TRUE(s.IsFinal());
    EXPECT_FALSE(s.IsValid());

    s.Seek(0);
    uint8_t skip[0x20];
    s.GetData(skip, sizeof skip);
    void* p = &v;
    // 0x20 + 0xFFFFFFF0 wraps to 0x10, inside the data. The pointer starts non-null so that
    // clearing it on failure is visible.
    s.GetDataInSitu(p, 0xFFFFFFF0);
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(s.IsValid());

    s.Seek(0x10);
    uint64_t arr[4] = {1, 2, 3, 4};
    s.GetArray(arr, 0x20000001);                 // 2^32 + 8 bytes: wraps to 8 in 32 bits
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(arr[0], 1u);
    EXPECT_EQ(arr[1], 2u);

    s.Seek(0x10);
    uint16_t shorts[0x20];
    s.GetArray(shorts, 0x20);                    // 0x40 bytes with 0x30 left: fails whole
    EXPECT_FALSE(s.IsValid());
    s.Seek(0x20);
    s.GetArray(shorts, 0x10);
    EXPECT_TRUE(s.IsValid());
    EXPECT_TRUE(s.IsRead());
    EXPECT_EQ(shorts[0], 0x2120);

    // GetData may deliver part of the range before failing, while GetArray delivers all or
    // nothing.
    s.Seek(0x3F);
    uint8_t big[8] = {};
    s.GetData(big, 8);                           // one byte there, then the error
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(big[0], 0x3F);
  }
}

// GetDataInWindow takes only bytes already in memory and otherwise leaves the store as it was:
// no fetch, no error state. GetDataInSitu fetches what is outside the window.
TEST(CDataStore, InWindowTakesOnlyBytesInMemory) {
  PagingStore s;
  for (uint8_t i = 0; i < 40; ++i)
    s.Put(i);
  EXPECT_EQ(s.GetDataInWindow(1), nullptr);      // still being written
  s.Finalize();                                  // the window is left over bytes 32..47
  // The position is 0 but the window covers 32 to 47, so the bytes are not in memory.
  EXPECT_EQ(s.GetDataInWindow(4), nullptr);
  EXPECT_EQ(s.Tell(), 0u);
  EXPECT_TRUE(s.IsValid());
  void* p = nullptr;
  // Moves the window to 0 to 15 and the position to 4, leaving exactly 12 bytes for the next call.
  s.GetDataInSitu(p, 4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(p)[3], 3);
  EXPECT_EQ(s.Base(), 0u);
  const uint8_t* in = static_cast<const uint8_t*>(s.GetDataInWindow(12));   // to the window's end
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in[0], 4);
  EXPECT_EQ(in[11], 15);
  EXPECT_EQ(s.GetDataInWindow(1), nullptr);
  EXPECT_EQ(s.Tell(), 16u);
  // Zero bytes at the window's very end still give a pointer, so null means refusal and not an
  // empty range.
  EXPECT_NE(s.GetDataInWindow(0), nullptr);
  // Bytes 16 to 32 do exist in the 40-byte stream; it is the window size alone that makes this
  // fail.
  s.GetDataInSitu(p, 17);                        // more than a window: refused
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(s.IsValid());
  EXPECT_EQ(s.GetDataInWindow(0), nullptr);      // the error state lasts

  uint8_t    bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CDataStore b;
  b.SetBorrowed(bytes, sizeof bytes);
  EXPECT_EQ(b.GetDataInWindow(9), nullptr);      // past the end: nothing read, still valid
  EXPECT_TRUE(b.IsValid());
  EXPECT_EQ(b.GetDataInWindow(8), bytes);
  EXPECT_TRUE(b.IsRead());
}

// ---- a subclass paging a 16-byte window ------------------------------------------------------

TEST(CDataStore, PagingSubclassReadsBackIdentically) {
  PagingStore s;
  std::vector<uint8_t> block(1000);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = uint8_t(i * 13 + 5);
  std::vector<uint64_t> longs(11);
  for (size_t i = 0; i < longs.size(); ++i)
    longs[i] = 0x0101010101010101ull * (i + 1) + i;
  // Three-byte characters and pairs that land across every 16-byte boundary.
  std::u16string wide;
  for (int i = 0; i < 40; ++i) {
    wide += char16_t(0x20AC + i);
    if (i % 3 == 0)
      wide += u"\xD83D\xDE00";
    if (i % 5 == 0)
      wide += u'a';
  }

  // A single leading byte and the three after the block put the longs at offset 1004, which is not
  // a multiple of 8.
  s.Put(uint8_t{0x77});
  s.PutData(block.data(), (uint32_t)block.size());
  s.Put(uint8_t{0x66}).Put(uint8_t{0x55}).Put(uint8_t{0x44});
  s.PutArray(longs.data(), (uint32_t)longs.size());
  s.Put(wide.c_str());
  s.Put(uint16_t{0x1234});
  s.Put("narrow text that is longer than one window");
  s.Put(uint32_t{0xCAFEF00D});
  EXPECT_GT(s.refused, 0);                       // the whole-range requests were refused
  // Taken before Finalize, to check that reading ends exactly where writing did.
  uint32_t size = s.Size();
  s.Finalize();

  uint8_t first, a, b, c;
  std::vector<uint8_t> blockBack(1000);
  std::vector<uint64_t> longsBack(11);
  // One unit more than the text, because the limit given to GetString counts the NUL.
  std::vector<char16_t> wideBack(wide.size() + 1);
  uint16_t mark;
  char narrow[64];
  uint32_t last;
  s.Get(first).GetData(blockBack.data(), 1000).Get(a).Get(b).Get(c);
  s.GetArray(longsBack.data(), 11);
  s.GetString(wideBack.data(), (uint32_t)wideBack.size());
  s.Get(mark).GetString(narrow, sizeof narrow).Get(last);
  EXPECT_TRUE(s.IsValid());
  EXPECT_TRUE(s.IsRead());
  EXPECT_EQ(s.Tell(), size);
  EXPECT_EQ(first, 0x77);
  EXPECT_EQ(blockBack, block);
  EXPECT_EQ(c, 0x44);
  EXPECT_EQ(longsBack, longs);
  EXPECT_EQ(std::u16string(wideBack.data()), wide);
  EXPECT_EQ(mark, 0x1234);
  EXPECT_STREQ(narrow, "narrow text that is longer than one window");
  EXPECT_EQ(last, 0xCAFEF00Du);

  // Rewinding pages the window back to the start.
  s.Seek(0);
  s.Get(first);
  EXPECT_EQ(first, 0x77);
  // The window must return to base 0 as well, since writing starts again at position 0.
  s.Reset();
  EXPECT_EQ(s.Base(), 0u);
  EXPECT_EQ(s.Size(), 0u);
}
