#include "asio/AsioHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "asio/DeviceFaults.h"
#include "asio/Diagnostics.h"
#include "signal/RandomGenerator.h"

namespace {
constexpr double kDefaultSampleRate = 44100.0;
// A driver reporting more channels than this is taken at this many: its
// answer sizes allocations.
constexpr int32_t kMaxChannels = 1024;

bool SameTextIgnoringCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(a) == lower(b);
         });
}

// Capability queries in the order they are asked.
constexpr std::pair<int32_t, TASIOCanDo> kCapabilities[] = {
    {kAsioCanTimeCode, TASIOCanDo::acdTimeCode},
    {kAsioCanTimeInfo, TASIOCanDo::acdTimeInfo},
    {kAsioCanTransport, TASIOCanDo::acdTransport},
    {kAsioCanInputGain, TASIOCanDo::acdInputGain},
    {kAsioCanInputMeter, TASIOCanDo::acdInputMeter},
    {kAsioCanOutputGain, TASIOCanDo::acdOutputGain},
    {kAsioCanOutputMeter, TASIOCanDo::acdOutputMeter},
};
} // namespace

void TASIOHost::TAlignedDelete::operator()(ASIOBufferInfo* Block) const {
  ::operator delete[](Block, std::align_val_t{16});
}

// --- construction -----------------------------------------------------------------

TASIOHost::TASIOHost(TNotifyEvent OnCreate) {
  FLimiter = InstalledLimitHard();
  FASIOTime = std::make_unique<TASIOTimeSub>();
  ListAsioDrivers(FDriverEntries, &FDiscoveryProblems);
  for (const TAsioDriverEntry& entry : FDriverEntries)
    FDriverList.push_back(entry.Name);
  FConvertOptimizations = {TConvertOptimization::coSSE, TConvertOptimization::co3DNow};
  FCallbacks.context = this;
  FCallbacks.bufferSwitch = BufferSwitchCallback;
  FCallbacks.sampleRateDidChange = SampleRateDidChangeCallback;
  FCallbacks.asioMessage = AsioMessageCallback;
  FCallbacks.bufferSwitchTimeInfo = BufferSwitchTimeInfoCallback;
  if (OnCreate) OnCreate(this);
}

TASIOHost::~TASIOHost() {
  if (OnDestroy) OnDestroy(this);
  // Stopped first, so that no callback reads the record while it changes.
  if (Active()) SetActive(false);
  FCallbacks.bufferSwitchTimeInfo = nullptr;
  UnloadDriver();
}

// --- driver selection ---------------------------------------------------------------

void TASIOHost::SetDriverIndex(int32_t Value) {
  if (Value == FDriverIndex) return;
  const bool wasActive = Active();
  SetActive(false);
  const auto count = static_cast<int32_t>(FDriverEntries.size());
  FDriverIndex = Value < -1 ? -1 : Value >= count ? count - 1 : Value;
  FCanDos = {};
  if (FDriverIndex == -1) {
    FDriverName.clear();
    FInputLatency = 0;
    FOutputLatency = 0;
    FInputChannels = 0;
    FOutputChannels = 0;
    FBufferSize = 0;
    UnloadDriver();
  } else {
    UnloadDriver();
    FDriverName = FDriverList[static_cast<std::size_t>(FDriverIndex)];
    // An exception from here on ends the selection: no OnDriverChanged, and
    // the host stays inactive.
    LoadDriver();
    if (FAdapter) {
      char name[128] = {}; // room beyond the 32 characters a driver may write
      FAdapter->getDriverName(name);
      FDriverVersion = FAdapter->getDriverVersion();
      QueryCapabilities();
    }
  }
  if (OnDriverChanged) OnDriverChanged(this);
  SetActive(wasActive);
}

void TASIOHost::SetDriverName(const std::string& Value) {
  for (std::size_t i = 0; i < FDriverList.size(); ++i)
    if (SameTextIgnoringCase(FDriverList[i], Value)) {
      SetDriverIndex(static_cast<int32_t>(i));
      return;
    }
}

void TASIOHost::LoadDriver() {
  // Requests of the driver being replaced are void.
  FResetPending = false;
  FLatenciesPending = false;
  FDriverProblem.clear();
  bool wasActive = false;
  if (FAdapter) {
    wasActive = Active();
    try {
      SetActive(false);
      UnloadDriver();
    } catch (...) {
      ReportCurrentException("ASIO host: unloading the driver");
    }
  }
  if (FDriverIndex >= 0) {
    try {
      std::shared_ptr<IASIODriverAdapter> adapter;
      if (CreateDriverAdapter(FDriverEntries[static_cast<std::size_t>(FDriverIndex)], adapter)) {
        FAdapter = std::move(adapter);
        if (!FAdapter->init(this)) {
          // The driver says why it did not start; the host goes on without it.
          char message[kAsioErrorMessageSize] = {};
          FAdapter->getErrorMessage(message);
          message[kAsioErrorMessageSize - 1] = '\0';
          FAdapter.reset();
          FDriverProblem = message[0] ? message : "the driver did not start";
          ReportDiagnostic("ASIO host: loading \"" + FDriverName + "\"", FDriverProblem);
        }
      }
    } catch (...) {
      FDriverProblem = CurrentExceptionMessage();
      ReportDiagnostic("ASIO host: loading the driver", FDriverProblem);
      FAdapter.reset();
    }
  }
  FBuffersCreated = AllocateBuffers();
  if (FAdapter && !FBuffersCreated && FDriverProblem.empty()) {
    char message[kAsioErrorMessageSize] = {};
    FAdapter->getErrorMessage(message);
    message[kAsioErrorMessageSize - 1] = '\0';
    FDriverProblem = message;
  }
  if (wasActive) SetActive(true);
}

void TASIOHost::UnloadDriver() {
  if (FAdapter) {
    if (FBuffersCreated) {
      try {
        ReleaseBuffers();
      } catch (...) {
        ReportCurrentException("ASIO host: releasing the buffers");
      }
    }
    FAdapter.reset();
  }
  FBuffersCreated = false;
  ClearChannelData();
  FInputLatency = 0;
  FOutputLatency = 0;
  FLatencyWarning.clear();
  FInputChannels = 0;
  FOutputChannels = 0;
  FSampleRate = kDefaultSampleRate;
}

bool TASIOHost::QueryCapability(int32_t Selector) {
  if (!FAdapter) return false;
  try {
    return FAdapter->future(Selector, nullptr) == ASE_SUCCESS;
  } catch (...) {
    ReportCurrentException("ASIO host: asking the driver what it can do");
    return false;
  }
}

void TASIOHost::QueryCapabilities() {
  FCanDos = {};
  for (const auto& [selector, member] : kCapabilities)
    if (QueryCapability(selector)) FCanDos.Include(member);
}

// --- buffers ------------------------------------------------------------------------

bool TASIOHost::AllocateBuffers() {
  if (!FAdapter) return false;
  if (FBuffersCreated) ReleaseBuffers();

  FAdapter->getBufferSize(&FBufferMinimum, &FBufferMaximum, &FBufferPreferredSize,
                          &FBufferGranularity);
  if (FBufferMinimum == FBufferMaximum) FBufferPreferredSize = FBufferMinimum;
  FBufferSize = FBufferPreferredSize;
  if (TASIOGenerator* generator = CustomGenerator())
    generator->SetBlockSize(static_cast<uint32_t>(FBufferPreferredSize));

  double rate = FSampleRate.load();
  FAdapter->getSampleRate(&rate);
  if (!(rate >= 0.0)) rate = kDefaultSampleRate; // negative, or not a number
  SetSampleRate(rate);

  int32_t inputs = FInputChannels, outputs = FOutputChannels;
  FAdapter->getChannels(&inputs, &outputs);
  FInputChannels = std::clamp(inputs, 0, kMaxChannels);
  FOutputChannels = std::clamp(outputs, 0, kMaxChannels);

  // Arrays and driver buffers get the size BufferSize reports, so that the
  // two always agree even when the driver's preferred size is unusable.
  const int32_t size = BufferSize();
  FAllocatedSize = size;
  const int32_t total = FInputChannels + FOutputChannels;
  const std::size_t bytes = std::max<std::size_t>(1, sizeof(ASIOBufferInfo) * total);
  FBufferInfo.reset(static_cast<ASIOBufferInfo*>(::operator new[](bytes, std::align_val_t{16})));
  std::memset(FBufferInfo.get(), 0, bytes);

  const auto prepare = [&](bool input, int32_t count, int32_t first) {
    auto& details = input ? FInputChannelDetails : FOutputChannelDetails;
    auto& widths = input ? FInputBytes : FOutputBytes;
    auto& arrays = input ? FInBuffer : FOutBuffer;
    details.assign(static_cast<std::size_t>(count), ASIOChannelInfo{});
    widths.assign(static_cast<std::size_t>(count), 0);
    arrays.assign(static_cast<std::size_t>(count), TSingleArray(static_cast<std::size_t>(size)));
    if (input)
      FInConversions.assign(static_cast<std::size_t>(count), nullptr);
    else
      FOutConversions.assign(static_cast<std::size_t>(count), nullptr);
    for (int32_t j = 0; j < count; ++j) {
      ASIOChannelInfo& info = details[static_cast<std::size_t>(j)];
      info.channel = j;
      info.isInput = input ? ASIOTrue : ASIOFalse;
      FAdapter->getChannelInfo(&info);
      info.name[kAsioNameSize - 1] = '\0';
      widths[static_cast<std::size_t>(j)] = SampleTypeBytes(info.type);
      if (input)
        FInConversions[static_cast<std::size_t>(j)] = InputConversionFor(info.type);
      else
        FOutConversions[static_cast<std::size_t>(j)] = OutputConversionFor(info.type);
      FBufferInfo[first + j] = ASIOBufferInfo{info.isInput, j, {nullptr, nullptr}};
    }
  };
  prepare(true, FInputChannels, 0);
  prepare(false, FOutputChannels, FInputChannels);

  const ASIOError created = FAdapter->createBuffers(FBufferInfo.get(), total, size, &FCallbacks);
  RefreshLatencies();
  SetRandSeed(ClockSeed());
  return created == ASE_OK;
}

void TASIOHost::RefreshLatencies() {
  int32_t in = FInputLatency, out = FOutputLatency;
  FAdapter->getLatencies(&in, &out);
  // A signal cannot come back before it was played: a negative latency
  // (PortAudio's JACK devices under PipeWire report them) would shift the
  // recording by that much. It counts as 0, and the user hears why.
  FLatencyWarning.clear();
  if (in < 0 || out < 0) {
    FLatencyWarning = "The driver reported a negative latency (input " + std::to_string(in) +
                      ", output " + std::to_string(out) +
                      " samples), which cannot be: taken as 0. Measure the real round trip "
                      "(zezavo-cli latency, or Measure in the device settings) and set the "
                      "additional latency to what it finds.";
    ReportDiagnostic("ASIO host: latencies of \"" + FDriverName + "\"", FLatencyWarning);
  }
  FInputLatency = std::max(in, 0);
  FOutputLatency = std::max(out, 0);
  if (OnLatencyChanged) OnLatencyChanged(this);
}

void TASIOHost::ReleaseBuffers() {
  if (!FAdapter || !FBuffersCreated) return;
  try {
    FAdapter->disposeBuffers();
  } catch (...) {
    ReportCurrentException("ASIO host: disposing of the buffers");
  }
  FBuffersCreated = false;
  ClearChannelData();
}

void TASIOHost::ClearChannelData() {
  FBufferInfo.reset();
  FInBuffer.clear();
  FOutBuffer.clear();
  FInputChannelDetails.clear();
  FOutputChannelDetails.clear();
  FInConversions.clear();
  FOutConversions.clear();
  FInputBytes.clear();
  FOutputBytes.clear();
  FAllocatedSize = 0;
}

void TASIOHost::SilenceDriverBuffers() {
  if (!FBuffersCreated || !FBufferInfo) return;
  const auto silence = [&](int32_t first, const std::vector<int32_t>& widths) {
    for (std::size_t j = 0; j < widths.size(); ++j)
      for (void* half : FBufferInfo[first + static_cast<int32_t>(j)].buffers)
        if (half && widths[j] > 0)
          std::memset(half, 0, static_cast<std::size_t>(FAllocatedSize) * widths[j]);
  };
  silence(FInputChannels, FOutputBytes);
  silence(0, FInputBytes);
}

// --- properties ---------------------------------------------------------------------

void TASIOHost::SetActive(bool Value) {
  if (!FAdapter || Value == Active()) return;
  if (Value) {
    bool started = false;
    try {
      started = FAdapter->start() == ASE_OK;
    } catch (...) {
      // The buffer size and the rate stay those the buffers were made with:
      // falling back to other values would leave every later buffer
      // mismatched with the arrays that receive it.
      ReportCurrentException("ASIO host: starting the driver");
    }
    FActive = started;
    if (!started) {
      try {
        FAdapter->stop();
      } catch (...) {
        ReportCurrentException("ASIO host: stopping the driver that did not start");
      }
    }
  } else {
    FActive = false;
    try {
      FAdapter->stop();
    } catch (...) {
      ReportCurrentException("ASIO host: stopping the driver");
    }
    SilenceDriverBuffers();
  }
}

int32_t TASIOHost::BufferSize() const {
  int32_t size = FBufferSize.load(std::memory_order_relaxed);
  if (size <= 0 || size > 65530) {
    size = 4096;
    FBufferSize.store(size, std::memory_order_relaxed);
  }
  return size;
}

double TASIOHost::SampleRate() const {
  double rate = FSampleRate.load(std::memory_order_relaxed);
  if (!(rate >= 1.0 && rate <= 1048575.0)) {
    rate = kDefaultSampleRate;
    FSampleRate.store(rate, std::memory_order_relaxed);
  }
  return rate;
}

void TASIOHost::SetSampleRate(double Value) {
  FSampleRate = Value;
  // While running the record belongs to the audio thread, and the driver's
  // time information replaces it with every buffer.
  if (!Active()) FASIOTime->SetSampleRate(Value);
  if (FAdapter && FAdapter->setSampleRate(Value) != ASE_OK) {
    // A refused rate must not stay: a result file would carry it in its
    // header. Keep what the driver really runs at.
    ASIOSampleRate actual = 0;
    if (FAdapter->getSampleRate(&actual) == ASE_OK && actual > 0 && actual != Value) {
      Value = actual;
      FSampleRate = Value;
      if (!Active()) FASIOTime->SetSampleRate(Value);
    }
  }
  if (TASIOGenerator* generator = CustomGenerator()) generator->SetSampleRate(Value);
}

void TASIOHost::SetPreventClipping(TPreventClipping Value) {
  FPreventClipping = Value;
  if (Value == TPreventClipping::pcDigital)
    FLimiter = InstalledLimitHard();
  else if (Value == TPreventClipping::pcAnalog)
    FLimiter = InstalledLimitSoft();
}

void TASIOHost::SetConvertOptimizations(TConvertOptimizations Value) {
  if (Value == FConvertOptimizations) return;
  SelectConversionVariants(Value);
  FConvertOptimizations = Value;
}

void TASIOHost::SetCustomGenerator(TASIOGenerator* Value) {
  FCustomGenerator = Value;
  if (!Value) return;
  Value->SetBlockSize(static_cast<uint32_t>(FBufferSize.load()));
  Value->SetSampleRate(FSampleRate.load());
}

void TASIOHost::SetInputChannelOffset(uint16_t Value) {
  if (Value != FInputChannelOffset.load() && Value < FInputChannels) FInputChannelOffset = Value;
}

void TASIOHost::SetOutputChannelOffset(uint16_t Value) {
  if (Value != FOutputChannelOffset.load() && Value < FOutputChannels) FOutputChannelOffset = Value;
}

void TASIOHost::OpenControlPanel() {
  if (FAdapter) FAdapter->controlPanel();
}

// --- driver requests ----------------------------------------------------------------

bool TASIOHost::ServiceDriverRequests() {
  CollectAudioThreadDiagnostics();
  bool serviced = false;
  if (FResetPending.exchange(false)) {
    serviced = true;
    HostRequest(THostRequest::HostRequestDriver, 0, 0);
  }
  if (FLatenciesPending.exchange(false)) {
    serviced = true;
    HostRequest(THostRequest::HostRequestDriver, 3, 0);
  }
  if (FSampleRateChangePending.exchange(false)) {
    serviced = true;
    if (OnSampleRateChanged) OnSampleRateChanged(this);
  }
  return serviced;
}

void TASIOHost::HostRequest(THostRequest Request, int32_t A, int32_t B) {
  switch (Request) {
  case THostRequest::HostRequestDriver:
    if (!FAdapter) return;
    switch (A) {
    case 0: // reload on the driver's request
      LoadDriver();
      if (OnReset) OnReset(this);
      break;
    case 3:
      RefreshLatencies();
      break;
    default:
      break;
    }
    break;
  case THostRequest::HostRequestSamplePosition:
    if (OnUpdateSamplePos)
      OnUpdateSamplePos(this, SamplesToInt64({static_cast<uint32_t>(A), static_cast<uint32_t>(B)}));
    break;
  case THostRequest::HostRequestBufferSwitch:
    SwitchBuffers(A);
    break;
  case THostRequest::HostRequestBufferSwitchTimeInfo:
    SwitchBuffersWithTime(A, FASIOTime->Record());
    break;
  }
}

int32_t TASIOHost::AsioMessage(int32_t Selector, int32_t Value) {
  switch (Selector) {
  case kAsioSelectorSupported:
    return Value == kAsioEngineVersion || Value == kAsioResetRequest ||
                   Value == kAsioResyncRequest || Value == kAsioLatenciesChanged ||
                   Value == kAsioSupportsTimeInfo || Value == kAsioSupportsTimeCode
               ? 1
               : 0;
  case kAsioEngineVersion:
    return 2;
  case kAsioResetRequest:
    // Either spoils a recording in progress: what comes after does not
    // join up with what came before.
    NoteDeviceReset();
    FResetPending = true;
    return 1;
  case kAsioBufferSizeChange:
    NoteDeviceBufferSizeChange(Value);
    FResetPending = true;
    return 1;
  case kAsioLatenciesChanged:
    FLatenciesPending = true;
    return 1;
  case kAsioSupportsTimeInfo:
    return 1;
  default: // kAsioResyncRequest, kAsioSupportsTimeCode and unknown selectors
    return 0;
  }
}

// --- the driver's callbacks (audio thread) -----------------------------------------------
// No exception may cross back into the driver: a failing driver call loses
// the buffer, nothing more.

void TASIOHost::BufferSwitchCallback(void* Context, int32_t DoubleBufferIndex,
                                     ASIOBool /*DirectProcess*/) {
  auto* host = static_cast<TASIOHost*>(Context);
  if (!host) return;
  try {
    host->HostRequest(THostRequest::HostRequestBufferSwitch, DoubleBufferIndex, 0);
  } catch (const std::exception& error) {
    ReportAudioThreadFault("ASIO host: buffer switch", error.what());
  } catch (...) {
    ReportAudioThreadFault("ASIO host: buffer switch", "an exception of unknown type");
  }
}

void TASIOHost::SampleRateDidChangeCallback(void* Context, ASIOSampleRate Rate) {
  if (auto* host = static_cast<TASIOHost*>(Context)) {
    NoteDeviceRateChange(Rate);
    host->FSampleRateChangePending = true;
  }
}

int32_t TASIOHost::AsioMessageCallback(void* Context, int32_t Selector, int32_t Value,
                                       void* /*Message*/, double* /*Opt*/) {
  auto* host = static_cast<TASIOHost*>(Context);
  return host ? host->AsioMessage(Selector, Value) : 0;
}

::ASIOTime* TASIOHost::BufferSwitchTimeInfoCallback(void* Context, ::ASIOTime* Params,
                                                    int32_t DoubleBufferIndex,
                                                    ASIOBool /*DirectProcess*/) {
  auto* host = static_cast<TASIOHost*>(Context);
  if (!host) return nullptr;
  try {
    if (Params) host->FASIOTime->Record() = *Params;
    host->HostRequest(THostRequest::HostRequestBufferSwitchTimeInfo, DoubleBufferIndex, 0);
  } catch (const std::exception& error) {
    ReportAudioThreadFault("ASIO host: buffer switch", error.what());
  } catch (...) {
    ReportAudioThreadFault("ASIO host: buffer switch", "an exception of unknown type");
  }
  return nullptr;
}

// --- the buffer path (audio thread) --------------------------------------------------------

void TASIOHost::SwitchBuffers(int32_t Index) {
  ::ASIOTime& record = FASIOTime->Record();
  std::memset(&record, 0, sizeof record);
  if (FAdapter && FAdapter->getSamplePosition(&record.timeInfo.samplePosition,
                                              &record.timeInfo.systemTime) == ASE_OK)
    record.timeInfo.flags = kSystemTimeValid | kSamplePositionValid;
  SwitchBuffersWithTime(Index, record);
}

void TASIOHost::PreFill(TArrayOfSingleArray& Buffers, TBufferPreFill PreFill, bool IsOutput) {
  const auto n = static_cast<std::size_t>(FAllocatedSize);
  switch (PreFill) {
  case TBufferPreFill::bpfNone:
    break;
  case TBufferPreFill::bpfZero:
    for (TSingleArray& buffer : Buffers)
      std::fill_n(buffer.begin(), n, 0.0f);
    break;
  case TBufferPreFill::bpfNoise:
    for (TSingleArray& buffer : Buffers)
      for (std::size_t j = 0; j < n; ++j)
        buffer[j] = static_cast<float>(2.0 * RandomUniform() - 1.0);
    break;
  case TBufferPreFill::bpfCustom:
    if (TASIOGenerator* generator = CustomGenerator()) generator->FillBlock(Buffers, IsOutput);
    break;
  }
}

void TASIOHost::Monitor() {
  const auto copy = [&](std::size_t in, std::size_t out) {
    if (in < FInBuffer.size() && out < FOutBuffer.size())
      std::copy_n(FInBuffer[in].begin(), FAllocatedSize, FOutBuffer[out].begin());
  };
  const auto in = static_cast<std::size_t>(FInputChannelOffset.load(std::memory_order_relaxed));
  const auto out = static_cast<std::size_t>(FOutputChannelOffset.load(std::memory_order_relaxed));
  switch (FInputMonitor.load(std::memory_order_relaxed)) {
  case TInputMonitor::imDisabled:
    break;
  case TInputMonitor::imMono:
    copy(in, out);
    break;
  case TInputMonitor::imStereo:
    copy(in, out);
    copy(in + 1, out + 1);
    break;
  case TInputMonitor::imAll:
    for (std::size_t i = 0; i < std::min(FInBuffer.size(), FOutBuffer.size()); ++i)
      copy(i, i);
    break;
  }
}

void TASIOHost::SwitchBuffersWithTime(int32_t Index, ::ASIOTime& Time) {
  if (!FAdapter || !FBuffersCreated || (Index != 0 && Index != 1)) return;
  const ASIOSamples position = Time.timeInfo.samplePosition;
  HostRequest(THostRequest::HostRequestSamplePosition, static_cast<int32_t>(position.hi),
              static_cast<int32_t>(position.lo));
  const int32_t n = FAllocatedSize;

  const TBufferPreFill preFillIn = FPreFillInBuffer.load(std::memory_order_relaxed);
  if (preFillIn == TBufferPreFill::bpfNone) {
    for (std::size_t i = 0; i < FInBuffer.size(); ++i) {
      void* half = FBufferInfo[static_cast<std::ptrdiff_t>(i)].buffers[Index];
      if (half && FInConversions[i]) FInConversions[i](half, FInBuffer[i].data(), n);
    }
  } else {
    PreFill(FInBuffer, preFillIn, false);
  }

  const bool limit = FPreventClipping.load(std::memory_order_relaxed) != TPreventClipping::pcNone;
  const TLimitRoutine limiter = FLimiter.load(std::memory_order_relaxed);
  if (limit)
    for (TSingleArray& buffer : FInBuffer)
      limiter(buffer.data(), n);

  PreFill(FOutBuffer, FPreFillOutBuffer.load(std::memory_order_relaxed), true);
  Monitor();

  if (OnBufferSwitch) OnBufferSwitch(this, FInBuffer, FOutBuffer);

  if (limit)
    for (TSingleArray& buffer : FOutBuffer)
      limiter(buffer.data(), n);
  for (std::size_t k = 0; k < FOutBuffer.size(); ++k) {
    void* half = FBufferInfo[FInputChannels + static_cast<std::ptrdiff_t>(k)].buffers[Index];
    if (half && FOutConversions[k]) FOutConversions[k](FOutBuffer[k].data(), half, n);
  }
  FAdapter->outputReady();
}
