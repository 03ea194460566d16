#pragma once
// How the samples of a file are coded. Each format maps its own codes to
// and from these values.
#include <cstdint>

enum class TSampleEncoding : uint8_t {
  seLinear,   // linear integer PCM
  seFloat,    // IEEE floating point
  seReserved, // accepted by no format, returned by none
  seMP3,      // MPEG audio, decoded to PCM when the file is opened
  seADPCM,    // ADPCM, variant not specified
  seMSADPCM,  // Microsoft ADPCM
  seIMAADPCM, // IMA/DVI ADPCM
  seMuLaw,
  seALaw,
  seOther,
};
