// Processor probe: CPUID once, the word built by a pure function of the registers.
#include "Os/OsCpu.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// A null probe means the built-in CpuidProbe is used.
std::atomic<OSCPUPROBE> s_probe{nullptr};
std::atomic<uint32_t>   s_features{0};     // 0 until probed; then OSCPU_FEATURE_KNOWN is set
std::atomic<uint32_t>   s_vendor{0};

// Zeroes the registers first, so leaves the processor lacks read as zero; off x86 it returns 0 and
// the caller reports no features.
int CpuidProbe(OsCpuRegisters* registers) {
  memset(registers, 0, sizeof(*registers));
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
    return 0;
  registers->maxLeaf = eax;
  // CPUID leaf 0 spells the vendor in the order EBX, EDX, ECX: "Genu", "ineI", "ntel" make
  // "GenuineIntel".
  memcpy(registers->vendor + 0, &ebx, 4);
  memcpy(registers->vendor + 4, &edx, 4);
  memcpy(registers->vendor + 8, &ecx, 4);
  if (eax >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx))
    registers->standardEdx = edx;
  registers->maxExtendedLeaf = __get_cpuid_max(0x80000000, nullptr);
  // Leaf 0x80000001 holds the extended EDX bits and exists only when the highest extended leaf
  // lies above 0x80000000.
  if (registers->maxExtendedLeaf > 0x80000000 && __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx))
    registers->extendedEdx = edx;
  return 1;
#else
  return 0;
#endif
}

}  // namespace

// Takes null registers or a zero maxLeaf as a failed probe and returns the KNOWN bit alone, with
// the vendor OTHER. The result is therefore non-zero even then, which lets OsCpuGetFeatures cache
// a failure too.
uint32_t OsCpuFeaturesFromRegisters(const OsCpuRegisters* registers, uint32_t* vendor) {
  uint32_t code = OSCPU_VENDOR_OTHER;
  if (!registers || !registers->maxLeaf) {
    if (vendor)
      *vendor = code;
    return OSCPU_FEATURE_KNOWN;
  }
  if (!memcmp(registers->vendor, "GenuineIntel", 12))
    code = OSCPU_VENDOR_INTEL;
  else if (!memcmp(registers->vendor, "AuthenticAMD", 12))
    code = OSCPU_VENDOR_AMD;
  uint32_t edx = registers->standardEdx;
  uint32_t features = OSCPU_FEATURE_KNOWN;
  if (edx & (1u << 4))
    features |= OSCPU_FEATURE_TSC;
  if (edx & (1u << 23))
    features |= OSCPU_FEATURE_MMX;
  if (edx & (1u << 25))
    features |= OSCPU_FEATURE_SSE;
  // SSE2 is reported for the Intel vendor string alone; with another vendor, bit 26 is ignored.
  if ((edx & (1u << 26)) && code == OSCPU_VENDOR_INTEL)
    features |= OSCPU_FEATURE_SSE2;
  if (registers->extendedEdx & (1u << 31))
    features |= OSCPU_FEATURE_3DNOW;
  if (vendor)
    *vendor = code;
  return features;
}

uint32_t OsCpuGetFeatures(uint32_t* vendor) {
  uint32_t features = s_features.load(std::memory_order_acquire);
  if (!features) {
    OsCpuRegisters registers;
    OSCPUPROBE     probe = s_probe.load();
    uint32_t       code  = OSCPU_VENDOR_OTHER;
    int            found = (probe ? probe : CpuidProbe)(&registers);
    features = OsCpuFeaturesFromRegisters(found ? &registers : nullptr, &code);
    // The vendor is stored before the release store of the features, so a thread whose acquire
    // load sees non-zero features also sees the vendor that belongs to them.
    s_vendor.store(code);
    s_features.store(features, std::memory_order_release);
  }
  if (vendor)
    *vendor = s_vendor.load();
  return features;
}

// Clearing the features makes the next OsCpuGetFeatures probe again with the new function. Passing
// null goes back to CpuidProbe.
void OsCpuSetProbe(OSCPUPROBE probe) {
  s_probe.store(probe);
  s_features.store(0);
  s_vendor.store(0);
}

bool OsCpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  // Evaluated once, on the first call, and independent of s_probe: OsCpuSetProbe does not change
  // this answer.
  static const bool s_avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return s_avx2;
#else
  return false;
#endif
}
