#pragma once
// The magnitude, phase and group-delay figures of frequency responses, as
// "plot" writes them and the window's Impulse Response page draws them: one
// colour per response, a legend naming each, the value range fitted to what
// is drawn, the gate's lowest frequency marked. Plain functions; any thread.
#include <cstdint>
#include <span>
#include <string>

#include "analysis/FrequencyResponse.h"
#include "figures/PlotFigure.h"

enum class TResponseQuantity : uint8_t { rqMagnitude, rqPhase, rqGroupDelay };

struct TNamedResponse {
  std::string Legend;
  const TFrequencyResponse* Response = nullptr;
};

// The points a drawn curve needs: every bin without smoothing (as the
// window's magnitude view draws them), else 96 per octave (two points across
// the narrowest band).
void UseDrawingPoints(TResponseView& View);

// "room.wav, 1/3 octave, minimum phase": the name and how the curve was made.
std::string ResponseLegend(const std::string& Name, const TResponseSettings& Settings);

// The figure of Responses, drawn as Quantity; Unwrapped widens the phase
// range beyond -180 ... 180. Throws std::invalid_argument when the
// responses' ranges hold no frequency above 0 Hz.
TPlotFigure ResponseCurvesFigure(std::span<const TNamedResponse> Responses,
                                 TResponseQuantity Quantity, bool Unwrapped);
