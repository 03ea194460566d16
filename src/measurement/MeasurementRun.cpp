#include "measurement/MeasurementRun.h"

#include "audiofile/AtomicFile.h"
#include "measurement/DeviceRate.h"
#include "measurement/HarmonicFiles.h"
#include "measurement/ResultFileName.h"

namespace {
void Apply(const TTakeSettings& Take, TMeasurementSettings& Settings, bool Save) {
  Settings.NoiseFloorSeconds = Take.NoiseFloorSeconds;
  Settings.MaximumLengthSeconds = Take.MaximumLengthSeconds;
  Settings.Repetitions = Take.Repetitions;
  Settings.AdditionalLatency = Take.AdditionalLatency;
  Settings.UseDeconvolution = Take.UseDeconvolution;
  Settings.InputGainFactor = Take.InputGainFactor;
  Settings.OutputAttenuationFactor = Take.OutputAttenuationFactor;
  Settings.Inputs = Take.Inputs;
  Settings.ReferenceInput = Take.ReferenceInput;
  Settings.KeepReference = Take.KeepReference;
  Settings.SaveResult = Save;
}
} // namespace

TMeasurementRun::TMeasurementRun(IMeasurementHost& Host, TTimeDomain& SweepTime,
                                 TTimeDomain& TimeDomain, TTimeDomain& NoiseFloorTime,
                                 TTimeDomain& IRTime, IMeasurementView& View)
    : FHost(Host), FEngine(Host, SweepTime, TimeDomain, NoiseFloorTime), FFinishStep(IRTime, View) {
  FEngine.SetView(&View);
  FEngine.SetFinishStep(&FFinishStep);
}

TMeasurementRun::~TMeasurementRun() = default;

void TMeasurementRun::SetFinishStep(IFinishStep* Step) {
  FEngine.SetFinishStep(Step ? Step : &FFinishStep);
}

const std::string& TMeasurementRun::ResultFileName() const {
  static const std::string kNone;
  return FRequest.Finish.Result ? FRequest.Finish.Result->FileName : kNone;
}

void TMeasurementRun::Start(TMeasurementRequest Request) {
  if (Busy())
    throw EMeasurementError(TMeasurementErrorCode::meBusy,
                            "A measurement is already running: wait until it has ended.");
  FClaim.reset();
  // Played or divided sample for sample: at another rate they would be
  // wrong, not just slow. A device without a rate is refused by the engine.
  if (const double rate = FHost.SampleRate(); rate > 0) {
    try {
      if (!Request.ExcitationFile.empty())
        RequireDeviceRate("excitation file", Request.ExcitationFile,
                          AudioFileRate(Request.ExcitationFile), rate);
      if (const auto& gear = Request.Finish.Gear)
        RequireDeviceRate("gear file", gear->FileName, gear->Rate, rate);
    } catch (const std::exception& failure) {
      throw EMeasurementError(TMeasurementErrorCode::meFile, failure.what());
    }
  }
  std::unique_ptr<TResultNameReservation> claim;
  if (Request.Finish.Result && !Request.Finish.Result->FileName.empty()) {
    try {
      claim = std::make_unique<TResultNameReservation>(Request.Finish.Result->FileName);
      const std::string& name = claim->FileName();
      // An unwritable folder or a name too long is found before the take.
      if (Request.Finish.Harmonics >= 2)
        RequireSavable(HarmonicFileName(name, Request.Finish.Harmonics));
      RequireSavable(name);
    } catch (const std::exception& failure) {
      throw EMeasurementError(TMeasurementErrorCode::meFile, failure.what());
    }
    Request.Finish.Result->FileName = claim->FileName();
  }
  const bool save = claim != nullptr;
  Apply(Request.Take, FEngine.Settings(), save);
  FFinishStep.Options() = Request.Finish;
  FRequest = std::move(Request);
  FEngine.StartMeasurement();
  FClaim = std::move(claim);
}

void TMeasurementRun::Configure(const TMeasurementRequest& Request) {
  if (Busy())
    throw EMeasurementError(TMeasurementErrorCode::meBusy,
                            "A measurement is already running: wait until it has ended.");
  Apply(Request.Take, FEngine.Settings(), false);
  FClaim.reset();
  FRequest = Request;
}

void TMeasurementRun::Poll() {
  FEngine.Poll();
  if (!Busy()) ReleaseResultName();
}

void TMeasurementRun::ReleaseResultName() {
  FClaim.reset();
}
