#pragma once
// The engine's status texts, formatted on the window thread from the plain
// values the audio thread hands over.
#include <cstdint>
#include <string>

enum class TEngineStatus : uint8_t { esNoiseFloor, esNoiseSummary, esRepetition };

std::string EngineStatusText(TEngineStatus Status, int32_t Value, float NoiseMean, float NoisePeak);

// The level of a linear value in the general format, 4 significant digits.
std::string LevelText(float Value);
