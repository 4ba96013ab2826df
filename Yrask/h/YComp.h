// YComp: expansion of data compressed by one or more methods in sequence, each named by one bit
// of a leading mask byte (the archive reader's compressed sectors), and plain zlib inflate.
// Every decoder has one form: destination, destination size (in: capacity, out: bytes written),
// source, source size, context (the archive's name). Decoders never write past the capacity
// and never read past the source; a corrupt stream makes them return 0 with last error
// YERR_FILE.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- method mask bits, in decoder table order ------------------------------------------------
constexpr uint32_t YCOMP_ADPCM_MONO    = 0x40;   // ADPCM, one channel of 16-bit samples
constexpr uint32_t YCOMP_ADPCM_STEREO  = 0x80;   // ADPCM, two interleaved channels
constexpr uint32_t YCOMP_HUFFMAN       = 0x01;   // the library's adaptive Huffman coder
constexpr uint32_t YCOMP_ZLIB          = 0x02;   // one zlib stream
constexpr uint32_t YCOMP_IMPLODE       = 0x08;   // PKWARE implode format
constexpr uint32_t YCOMP_METHODS       = 0xCB;   // every bit a decoder exists for

constexpr uint32_t YCOMP_HUFFMAN_TYPES = 9;      // weight rows 0 to 8; type 0 is adaptive
constexpr size_t   YCOMP_INFLATE_ARENA = 47000;  // bytes of stack serving zlib's allocations

// ---- mask decoding ---------------------------------------------------------------------------
// 1 on success. A source as large as the capacity is stored and copied as it is. 0 when the
// mask names a method outside the five or a method's stream is corrupt.
int  YCompDecompress    (void* dest, size_t* destSize, const void* source, size_t sourceSize,
                         const char* context);
// YCompDecompress with room >= *destSize writable bytes at dest, the bytes past *destSize
// being the caller's scratch (the following sectors of one read). A source of zlib alone then
// inflates with all of them as output space, so zlib's fast loop runs up to the stream's end
// instead of leaving the last 258 bytes to its byte-wise loop. Results, verdicts and last
// errors are YCompDecompress's: a stream that expands past *destSize fails.
int  YCompDecompressRoom(void* dest, size_t* destSize, size_t room, const void* source,
                         size_t sourceSize, const char* context);
// One complete zlib stream: zlib's result, 0 on success, -5 when the stream does not end.
int  YCompInflate       (void* dest, size_t* destSize, const void* source, size_t sourceSize);
// Frees the shared scratch buffer; run by the library's shut-down.
void YCompDestroy       ();

// ---- decoders (1 on success) -----------------------------------------------------------------
int  YCompZlibDecode    (void* dest, size_t* destSize, const void* source, size_t sourceSize,
                         const char* context);
int  YCompHuffmanDecode (void* dest, size_t* destSize, const void* source, size_t sourceSize,
                         const char* context);
int  YCompAdpcmDecode   (void* dest, size_t* destSize, const void* source, size_t sourceSize,
                         int channels, const char* context);
int  YCompExplode       (void* dest, size_t* destSize, const void* source, size_t sourceSize,
                         const char* context);
