// CompWrite: encoders for the YComp methods. Every stream they produce is one the YComp decoders
// reproduce exactly (for ADPCM: the reconstruction the encoder reports). Test and tool code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- options of the mask encoder -------------------------------------------------------------
struct COMPWRITEOPTIONS {
  uint32_t huffmanType     = 0;   // 0 adaptive, 1 to 8 a fixed weight row
  uint32_t implodeLiterals = 0;   // 0 raw literals, 1 coded literals
  uint32_t implodeDictBits = 6;   // 4, 5, 6: 1, 2 or 4 KB
  uint32_t adpcmShift      = 2;
  int      zlibLevel       = 6;
};

// ---- single methods --------------------------------------------------------------------------
std::vector<uint8_t> CompWriteHuffman(const void* data, size_t size, uint32_t type);
// 16-bit little-endian samples, interleaved when stereo (an odd last byte is dropped). decoded,
// when given, receives the samples the decoder will produce.
std::vector<uint8_t> CompWriteAdpcm  (const void* data, size_t size, int channels, uint32_t shift,
                                      std::vector<uint8_t>* decoded = nullptr);
std::vector<uint8_t> CompWriteImplode(const void* data, size_t size, uint32_t literals,
                                      uint32_t dictBits);
std::vector<uint8_t> CompWriteZlib   (const void* data, size_t size, int level);

// ---- method masks ----------------------------------------------------------------------------
// The mask byte and the methods it names applied in table order (ADPCM mono, ADPCM stereo,
// Huffman, zlib, implode). Empty when an intermediate stream outgrows the input, which a decoder
// given the input's size as capacity could not expand. A result not shorter than the input
// must be stored raw instead: a source as long as the capacity reads as stored data.
std::vector<uint8_t> CompWriteCompress(uint32_t mask, const void* data, size_t size,
                                       const COMPWRITEOPTIONS& options = {});
