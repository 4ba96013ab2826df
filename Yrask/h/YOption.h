// YOption: the library's numbered switches and counters.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t YOPTION_ERR_DEBUGOUTPUT = 1;   // error module's "Debug Error Output"
constexpr uint32_t YOPTION_READBUFFER      = 2;   // archive read buffer size, power of two
constexpr uint32_t YOPTION_MEM_DEBUGOUTPUT = 3;   // allocator's "Debug Error Output"
constexpr uint32_t YOPTION_ALIGNREADS      = 4;   // archive reads end on the alignment boundary
constexpr uint32_t YOPTION_LOGECHO         = 5;   // echo log lines to the debugger output
constexpr uint32_t YOPTION_MEMCOUNTS       = 6;   // 8 bytes: allocation and free call counts
constexpr uint32_t YOPTION_NOERRORLOGS     = 7;   // no error logs or minidumps
constexpr uint32_t YOPTION_IOTHREAD        = 8;   // 8 bytes, read only: archive I/O thread id and handle
constexpr uint32_t YOPTION_ARCHIVEFLAG     = 9;
constexpr uint32_t YOPTION_POSITIONALPRINTF = 10; // positional arguments in YStrVPrintf

int YOptionGet(uint32_t id, void* optval, size_t* optlen);
int YOptionSet(uint32_t id, const void* optval, size_t optlen);
