// ImageFuncs: bits per pixel of the texture-file pixel formats, mip-level and mip-chain sizes,
// the layout of mip chains, and the box filter that makes missing mip levels.
//
// Pixel formats (those of .pxp files): 0 DXT1, 1 DXT3, 2 ARGB 8888, 3 ARGB 1555, 4 ARGB 4444,
// 5 RGB 565, 6 (8 bits, no layout), 7 DXT5.
//
// A mip chain is one block: a table of level pointers (one per level, level 0 first) followed by
// every level's pixels, level 0 first, without gaps. DXT levels are padded to 4 x 4 pixels. A
// chain this code allocates starts its pixels on a MIP_CHAIN_ALIGN boundary (a gap of at most
// MIP_CHAIN_ALIGN - 1 bytes after the table), so that rows of 2^n pixels fill whole cache lines
// and two images copied rectangle by rectangle share their alignment; a block laid out by
// InitMipChain has no gap.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t IMAGE_MAX_MIPLEVELS = 32;   // a side of 2^31 has 32 levels
constexpr size_t   MIP_CHAIN_ALIGN     = 64;   // the pixels of an allocated chain start on a cache line

// ---- mip chains ------------------------------------------------------------------------------
// Level `level` of a chain.
inline uint8_t*& MipLevelPtr(void* chain, uint32_t level) { return static_cast<uint8_t**>(chain)[level]; }

// ---- interface -------------------------------------------------------------------------------
// 4, 8, 16 or 32; a format above 7 is an assertion and gives 0.
uint32_t GetBitDepth      (uint32_t format);
// The top level and one more for each halving until both sides are 1 (a side at 1 stays there).
uint32_t CalcMipCount     (uint32_t width, uint32_t height);
// max(1, side >> level), DXT sides at least 4, times the bits per pixel / 8.
size_t   MipLevelSize     (uint32_t level, uint32_t width, uint32_t height, uint32_t format);
size_t   MipChainDataSize (uint32_t levelCount, uint32_t width, uint32_t height, uint32_t format);
// The pixels of CalcMipCount levels and the pointer table.
size_t   MipChainSize     (uint32_t format, uint32_t width, uint32_t height);
// A new chain (YMemAlloc under the caller's file and line) with its pointer table filled in; it
// takes up to MIP_CHAIN_ALIGN - 1 bytes more than MipChainSize.
void*    AllocMipChain    (uint32_t format, uint32_t width, uint32_t height, const char* file, int line);
// Lays the pointer table out in a block of at least MipChainSize bytes.
void     InitMipChain     (uint32_t format, uint32_t width, uint32_t height, void* bits);
// Box-filters 32-bit B, G, R, A pixels by whole factors (inexact factors are assertions): colour
// weighted by alpha, alpha the block's average; an all-transparent block averages its colour.
void     BoxDownsample    (void* dest, uint32_t destWidth, uint32_t destHeight, const void* source,
                           uint32_t sourceWidth, uint32_t sourceHeight);
