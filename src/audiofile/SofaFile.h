#pragma once
// SOFA files (AES69, SOFA 2.1): impulse responses with the positions they
// were measured at, in netCDF-4 (HDF5 inside) through Debian's libnetcdf.
// Responses are shaped [M R N E]: measurements, receivers (the microphones
// or input channels), samples, emitters (the loudspeakers or outputs).
// GeneralFIR 1.0 stores one emitter, its Data.IR [M R N]; SingleRoomMIMOSRIR
// 1.0 an emitter per loudspeaker, Data.IR [M R N E]. Every mandatory
// attribute and variable of the convention is written; positions the caller
// does not know are zero, and each position variable says so in a Comment.
// Any thread but the audio thread (it does I/O).
#include <cstdint>
#include <string>
#include <vector>

enum class TSofaConvention : uint8_t {
  scGeneralFIR,
  scSingleRoomSRIR,
  scSingleRoomMIMOSRIR,
  scSimpleFreeFieldHRIR,
};

// "GeneralFIR", "SingleRoomMIMOSRIR", ...
const char* SofaConventionName(TSofaConvention Convention);

struct TSofaResponses {
  TSofaConvention Convention = TSofaConvention::scGeneralFIR;
  double Rate = 0;
  int64_t Measurements = 1, Receivers = 1, Samples = 0, Emitters = 1;
  // Measurements x Receivers x Samples x Emitters values, the emitter
  // running fastest: IR[((m R + r) N + n) E + e].
  std::vector<float> IR;

  std::string Title;
  // The measurement's facts (a WAV result's INFO record, say).
  std::string Comment;
  std::string DatabaseName; // SingleRoomMIMOSRIR; empty: the title
  std::string RoomType = "reverberant";

  float At(int64_t M, int64_t R, int64_t N, int64_t E) const {
    return IR[static_cast<std::size_t>(((M * Receivers + R) * Samples + N) * Emitters + E)];
  }
};

// Writes Responses to FileName whole or not at all (AtomicFile.h). Throws
// EAudioFileError for a shape that does not match the IR's size or the
// convention (GeneralFIR holds one emitter), a convention other than those
// two, a rate that is not positive, or what netCDF refused.
void WriteSofaFile(const std::string& FileName, const TSofaResponses& Responses);
