#include "measurement/StatusTexts.h"

#include "signal/LevelConversions.h"
#include "signal/NumberFormat.h"

std::string LevelText(float Value) {
  return FloatToStrGeneral(AmplitudeToDecibel(Value), 4);
}

std::string EngineStatusText(TEngineStatus Status, int32_t Value, float NoiseMean,
                             float NoisePeak) {
  switch (Status) {
  case TEngineStatus::esNoiseFloor:
    return "Noisefloor Measurement";
  case TEngineStatus::esNoiseSummary:
    return "RMS: " + LevelText(NoiseMean) + "dB Peak: " + LevelText(NoisePeak) + "dB";
  case TEngineStatus::esRepetition:
    return "Repetition: " + std::to_string(Value);
  }
  return {};
}
