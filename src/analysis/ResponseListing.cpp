#include "analysis/ResponseListing.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "analysis/RoomFigureColumns.h"
#include "signal/JsonText.h"
#include "signal/NumberFormat.h"

namespace {
std::string Fixed(double Value, int Decimals) {
  return FixedDecimals(Value, Decimals);
}

std::string General(double Value) {
  return FloatToStrGeneral(Value, 6);
}

// The columns, each with its name, unit and formatting.
struct TColumn {
  const char* Key;   // CSV and JSON
  const char* Title; // text and FRD
  const TDoubleArray* Values;
  int Decimals;
};

std::vector<TColumn> Columns(const TFrequencyResponse& Response, bool GroupDelay) {
  std::vector<TColumn> columns{{"frequency_hz", "Frequency(Hz)", &Response.FrequencyHz, 4},
                               {"magnitude_db", "Magnitude(dB)", &Response.MagnitudeDB, 4}};
  if (!Response.PhaseDeg.empty())
    columns.push_back({"phase_deg", "Phase(deg)", &Response.PhaseDeg, 3});
  if (GroupDelay && !Response.GroupDelayMs.empty())
    columns.push_back({"group_delay_ms", "GroupDelay(ms)", &Response.GroupDelayMs, 6});
  return columns;
}

// Where the gate lies, what it counts from and how far down its data reach.
std::string GateNote(const TGate& Gate, const TFrequencyResponse& Response) {
  std::string note = "from " + General(Gate.StartMs) + " ms";
  if (Gate.Origin == TGateOrigin::goArrival)
    note += " after the arrival (" + General(Response.GateStartMs) + " ms into the response)";
  note += " for " + General(Gate.LengthMs) + " ms, fades " + General(Gate.FadeInMs) +
          " ms in and " + General(Gate.FadeOutMs) + " ms out; lowest valid frequency " +
          General(Response.GateLowestFrequency) + " Hz";
  if (Response.GateCoveredMs < Gate.LengthMs)
    note += " (the response ends " + General(Response.GateCoveredMs) +
            " ms into the gate, so only that much of it holds data)";
  return note;
}

// The notes of text and FRD listings, one "* " line each.
std::vector<std::string> Notes(const TListingSource& Source, const TFrequencyResponse& Response) {
  const TResponseSettings& settings = Source.Settings;
  const TResponseView& view = settings.View;
  const auto ms = [&](double Samples) { return General(1000 * Samples / Source.Rate) + " ms"; };
  std::vector<std::string> notes{
      "Frequency response of " + Source.FileName + " (Zezavo)",
      "Channel " + std::to_string(Source.Channel) + " of " + std::to_string(Source.Channels) +
          ", " + General(Source.Rate) + " Hz, " + std::to_string(Source.Samples) + " samples",
      Source.LevelNote.empty() ? "Level: dB re a unit impulse (an impulse of 1.0 is 0 dB)"
                               : Source.LevelNote,
      "Smoothing: " + SmoothingDescription(view.Smoothing)};
  if (!Source.AverageNote.empty())
    notes.insert(notes.begin() + 1, "Average: " + Source.AverageNote);
  if (settings.Gate)
    notes.push_back("Gate: " + GateNote(*settings.Gate, Response));
  else {
    notes.push_back("Gate: none, the whole response");
  }
  notes.push_back("Peak: sample " + std::to_string(Response.PeakSample) + " (" +
                  ms(static_cast<double>(Response.PeakSample)) + ")");
  notes.push_back(settings.Delay.Mode == TDelayMode::dmNone
                      ? std::string("Delay removed: none")
                      : "Delay removed: " + General(Response.RemovedDelay) + " samples (" +
                            ms(Response.RemovedDelay) + ")");
  std::string phase = std::string("Phase: ") + PhaseModeName(view.Phase);
  if (view.Phase != TPhaseMode::pmNone)
    phase += view.UnwrapPhase ? ", unwrapped" : ", wrapped to -180 ... 180 degrees";
  const double residual = static_cast<double>(Response.PeakSample) - Response.RemovedDelay;
  if (view.Phase != TPhaseMode::pmNone && view.Phase != TPhaseMode::pmMinimum &&
      view.Smoothing.Mode != TSmoothingMode::smNone && residual != 0)
    phase += "; smoothed with the delay to the peak (" + General(residual) + " samples, " +
             ms(residual) + ") taken out and put back after";
  notes.push_back(phase);
  if (Response.MinimumPhaseLength > 0)
    notes.push_back("Minimum phase: cepstrum of " + std::to_string(Response.MinimumPhaseLength) +
                    " points, magnitude kept within " + Fixed(Response.MinimumPhaseDeviationDB, 4) +
                    " dB");
  notes.push_back((view.Points == TFrequencyPoints::fpBins
                       ? "Points: the transform's bins, " +
                             General(Source.Rate / Response.TransformLength) + " Hz apart,"
                       : "Points: " + std::to_string(view.PointsPerOctave) + " per octave") +
                  " from " + General(Response.From) + " Hz to " + General(Response.To) + " Hz");
  return notes;
}

void WriteColumnsAsRows(std::ostream& Out, const std::vector<TColumn>& Columns,
                        const std::string& Separator) {
  const std::size_t rows = Columns.front().Values->size();
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t c = 0; c < Columns.size(); ++c)
      Out << (c ? Separator : "") << Fixed((*Columns[c].Values)[i], Columns[c].Decimals);
    Out << '\n';
  }
}

void WriteText(std::ostream& Out, const TListingSource& Source,
               const TFrequencyResponse& Response) {
  for (const std::string& note : Notes(Source, Response))
    Out << "* " << note << '\n';
  const std::vector<TColumn> columns = Columns(Response, false);
  Out << '*';
  for (const TColumn& column : columns)
    Out << ' ' << column.Title;
  Out << '\n';
  WriteColumnsAsRows(Out, columns, " ");
}

void WriteCSV(std::ostream& Out, const TFrequencyResponse& Response) {
  const std::vector<TColumn> columns = Columns(Response, true);
  for (std::size_t c = 0; c < columns.size(); ++c)
    Out << (c ? "," : "") << columns[c].Key;
  Out << '\n';
  WriteColumnsAsRows(Out, columns, ",");
}

void WriteJSON(std::ostream& Out, const TListingSource& Source,
               const TFrequencyResponse& Response) {
  const TResponseSettings& settings = Source.Settings;
  Out << "{\n";
  Out << "  \"source\": " << JsonString(Source.FileName) << ",\n";
  if (!Source.AverageNote.empty())
    Out << "  \"average\": " << JsonString(Source.AverageNote) << ",\n";
  Out << "  \"channel\": " << Source.Channel << ",\n";
  Out << "  \"sample_rate_hz\": " << JsonNumber(Source.Rate) << ",\n";
  Out << "  \"samples\": " << Source.Samples << ",\n";
  Out << "  \"smoothing\": " << JsonString(SmoothingDescription(settings.View.Smoothing)) << ",\n";
  if (settings.Gate) {
    const TGate& gate = *settings.Gate;
    Out << "  \"gate\": {\"start_ms\": " << JsonNumber(gate.StartMs, "%.6g") << ", \"from\": "
        << (gate.Origin == TGateOrigin::goArrival ? "\"arrival\"" : "\"first sample\"")
        << ", \"start_in_response_ms\": " << JsonNumber(Response.GateStartMs, "%.6g")
        << ", \"covered_ms\": " << JsonNumber(Response.GateCoveredMs, "%.6g")
        << ", \"length_ms\": " << JsonNumber(gate.LengthMs, "%.6g")
        << ", \"fade_in_ms\": " << JsonNumber(gate.FadeInMs, "%.6g")
        << ", \"fade_out_ms\": " << JsonNumber(gate.FadeOutMs, "%.6g")
        << ", \"lowest_frequency_hz\": " << JsonNumber(Response.GateLowestFrequency, "%.6g")
        << "},\n";
  } else {
    Out << "  \"gate\": null,\n";
  }
  Out << "  \"peak_sample\": " << Response.PeakSample << ",\n";
  Out << "  \"delay_removed_samples\": " << JsonNumber(Response.RemovedDelay, "%.6g") << ",\n";
  Out << "  \"phase\": " << JsonString(PhaseModeName(settings.View.Phase)) << ",\n";
  Out << "  \"phase_unwrapped\": " << (settings.View.UnwrapPhase ? "true" : "false") << ",\n";
  // The delay a smoothed phase was taken with out (and put back after).
  Out << "  \"phase_smoothed_less_samples\": "
      << JsonNumber(static_cast<double>(Response.PeakSample) - Response.RemovedDelay, "%.6g")
      << ",\n";
  const std::vector<TColumn> columns = Columns(Response, true);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    Out << "  " << JsonString(columns[c].Key) << ": [";
    const TDoubleArray& values = *columns[c].Values;
    for (std::size_t i = 0; i < values.size(); ++i)
      Out << (i ? ", " : "") << JsonFixed(values[i], columns[c].Decimals);
    Out << ']' << (c + 1 < columns.size() ? "," : "") << '\n';
  }
  Out << "}\n";
}
} // namespace

const char* PhaseModeName(TPhaseMode Phase) {
  switch (Phase) {
  case TPhaseMode::pmNone:
    return "none";
  case TPhaseMode::pmRaw:
    return "raw";
  case TPhaseMode::pmMinimum:
    return "minimum";
  case TPhaseMode::pmExcess:
    return "excess";
  }
  return "?";
}

void WriteResponseListing(std::ostream& Out, TListingFormat Format, const TListingSource& Source,
                          const TFrequencyResponse& Response) {
  switch (Format) {
  case TListingFormat::lfText:
  case TListingFormat::lfFRD:
    return WriteText(Out, Source, Response);
  case TListingFormat::lfCSV:
    return WriteCSV(Out, Response);
  case TListingFormat::lfJSON:
    return WriteJSON(Out, Source, Response);
  }
}
