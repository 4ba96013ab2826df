// OsCpu: the processor's instruction-set extensions and maker, probed once.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t OSCPU_FEATURE_TSC    = 0x01;
constexpr uint32_t OSCPU_FEATURE_MMX    = 0x02;
constexpr uint32_t OSCPU_FEATURE_SSE    = 0x04;
constexpr uint32_t OSCPU_FEATURE_3DNOW  = 0x08;
constexpr uint32_t OSCPU_FEATURE_SSE2   = 0x10;         // reported for "GenuineIntel" only
constexpr uint32_t OSCPU_FEATURE_KNOWN  = 0x80000000;

constexpr uint32_t OSCPU_VENDOR_OTHER   = 0;
constexpr uint32_t OSCPU_VENDOR_INTEL   = 1;
constexpr uint32_t OSCPU_VENDOR_AMD     = 2;

// ---- types -----------------------------------------------------------------------------------
// What CPUID reports, as the probe reads it.
struct OsCpuRegisters {
  uint32_t  maxLeaf;                // leaf 0 eax; 0: no standard leaves
  char      vendor[13];             // leaf 0 ebx, edx, ecx
  uint32_t  standardEdx;            // leaf 1 edx
  uint32_t  maxExtendedLeaf;        // leaf 0x80000000 eax
  uint32_t  extendedEdx;            // leaf 0x80000001 edx, 0 when absent
};

// Fills the registers; 0 when the processor has no CPUID.
typedef int (*OSCPUPROBE)(OsCpuRegisters* registers);

// ---- features --------------------------------------------------------------------------------
uint32_t  OsCpuGetFeatures           (uint32_t* vendor);
uint32_t  OsCpuFeaturesFromRegisters (const OsCpuRegisters* registers, uint32_t* vendor);
// Whether the processor and the system run AVX2 code; probed once, safe from static initialisers.
// The wide paths of the image, texture and vertex code choose by it.
bool      OsCpuHasAvx2               ();
// Replaces the probe and forgets the cached result (tests); null restores CPUID.
void      OsCpuSetProbe              (OSCPUPROBE probe);
