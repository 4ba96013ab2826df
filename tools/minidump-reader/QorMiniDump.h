// Reader of the crash writer's minidump files (format in Yrask/h/YCrash.h). Header-only, shared
// by the command-line reader beside it and the tests. Every size is checked against the bytes
// held before use; a bad file yields false and a reason, never an out-of-bounds read.
#pragma once

#include "YCrash.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The packed records sit 8-aligned here, so their 64-bit fields can be used directly.
struct QorMiniDump {
  alignas(8) YCRASHDUMPHEADER     header{};
  alignas(8) YCRASHDUMPREGS       registers{};
  bool                            hasRegisters = false;
  uint64_t                        stackStart = 0;
  std::vector<uint8_t>            stack;
  std::map<uint32_t, std::string> texts;     // by stream number (index = type - 0x1000)
};

inline bool QorReadMiniDump(const uint8_t* data, size_t size, QorMiniDump* dump, std::string* error) {
  auto fail = [error](const char* why) {
    if (error)
      *error = why;
    return false;
  };
  *dump = QorMiniDump();
  if (size < sizeof(YCRASHDUMPHEADER))
    return fail("file shorter than its header");
  memcpy(&dump->header, data, sizeof dump->header);
  if (dump->header.magic != YCRASH_DUMP_MAGIC)
    return fail("not a minidump (magic)");
  if (dump->header.version != YCRASH_DUMP_VERSION)
    return fail("unknown version");
  size_t at = sizeof(YCRASHDUMPHEADER);
  for (uint32_t i = 0; i < dump->header.streams; ++i) {
    YCRASHDUMPSTREAM stream;
    if (size - at < sizeof stream)
      return fail("stream header past the end");
    memcpy(&stream, data + at, sizeof stream);
    at += sizeof stream;
    if (size - at < stream.size)
      return fail("stream past the end");
    const uint8_t* body = data + at;
    at += stream.size;
    if (stream.type == YCRASH_STREAM_REGISTERS) {
      if (stream.size != sizeof(YCRASHDUMPREGS))
        return fail("register stream of the wrong size");
      memcpy(&dump->registers, body, sizeof dump->registers);
      dump->hasRegisters = true;
    } else if (stream.type == YCRASH_STREAM_STACK) {
      if (stream.size < sizeof(uint64_t))
        return fail("stack stream without its address");
      memcpy(&dump->stackStart, body, sizeof(uint64_t));
      dump->stack.assign(body + sizeof(uint64_t), body + stream.size);
    } else if (stream.type >= YCRASH_STREAM_TEXT && stream.type < YCRASH_STREAM_TEXT + YCRASH_MAX_TEXTS) {
      if (!stream.size || body[stream.size - 1] != 0)
        return fail("text stream without its terminator");
      dump->texts[stream.type - YCRASH_STREAM_TEXT] = std::string(reinterpret_cast<const char*>(body));
    }   // unknown streams are skipped
  }
  if (at != size)
    return fail("bytes after the last stream");
  return true;
}
