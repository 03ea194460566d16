#pragma once
// Processor features the conversion variants depend on, read once through
// CPUID. On other architectures every feature reads false.

struct TProcessorFeatures {
  bool SSE = false;       // leaf 1, EDX bit 25
  bool ThreeDNow = false; // leaf 0x80000001, EDX bit 31
};

TProcessorFeatures QueryProcessorFeatures();
