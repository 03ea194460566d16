#pragma once
// The states a take passes through, in order, and which step from one to
// another is allowed. The engine (MeasurementEngine.h) keeps one of them and
// changes it only through this table, so a call or a buffer in the wrong
// state is refused rather than half carried out.
//
//   msIdle -> msNoiseFloor -> msMeasuring (-> msMeasuring per repetition)
//          -> msEnded -> msFinishing -> msStopping -> msIdle
//
// msIdle may skip the noise phase; a stop or a fault takes any recording
// state, or msEnded, straight to msStopping.
#include <cstdint>

enum class TMeasurementState : uint8_t {
  // No take: a measurement may start.
  msIdle = 0,
  // Audio thread: the noise floor is recorded, the output is silent.
  msNoiseFloor = 1,
  // Audio thread: the excitation plays and a repetition is recorded.
  msMeasuring = 2,
  // The last repetition has ended: the recording is complete and the finish
  // step is due (the window thread runs it at its next poll).
  msEnded = 3,
  // The window thread runs the finish step.
  msFinishing = 4,
  // The take is over; the host is deactivated (after the stop delay when
  // the take ended normally) and the view is told.
  msStopping = 5,
};

// True when a take may pass from From to To.
constexpr bool MayPass(TMeasurementState From, TMeasurementState To) {
  using enum TMeasurementState;
  switch (From) {
  case msIdle:
    return To == msNoiseFloor || To == msMeasuring;
  case msNoiseFloor:
    return To == msMeasuring || To == msStopping;
  case msMeasuring:
    return To == msMeasuring || To == msEnded || To == msStopping;
  case msEnded:
    return To == msFinishing || To == msStopping;
  case msFinishing:
    return To == msStopping;
  case msStopping:
    return To == msIdle;
  }
  return false;
}

// True in the states whose buffers are recorded.
constexpr bool RecordsBuffers(TMeasurementState State) {
  return State == TMeasurementState::msNoiseFloor || State == TMeasurementState::msMeasuring;
}
