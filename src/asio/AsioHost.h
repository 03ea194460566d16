#pragma once
// The driver host: runs one driver of the list, creates its buffers for every
// channel, and delivers every buffer to OnBufferSwitch as one float array per
// driver channel (full scale ±1.0), converting to and from the driver's
// sample formats.
//
// Threads. Construction, destruction, every setter, OpenControlPanel and
// ServiceDriverRequests belong to the window thread. The driver calls back on
// its own thread; there the host runs the whole buffer path (conversions,
// limiters, pre-fill, monitoring, OnUpdateSamplePos, OnBufferSwitch) and
// nothing else: it allocates nothing, takes no lock and does no I/O. A
// driver's reset, buffer-size, latency and sample-rate notices are only
// recorded there; ServiceDriverRequests, called from the window's timer,
// carries them out (reload the driver, refresh the latencies, fire the
// events), because reloading a driver from inside its own callback can
// deadlock it. So every event but OnUpdateSamplePos and OnBufferSwitch fires
// on the window thread. Set the events before activating the host. Each such
// notice is also counted in DeviceFaults at once: it spoils a recording in
// progress.
//
// The getters the buffer handler may read (BufferSize, SampleRate, the
// offsets, the latencies, Active) are safe from either thread.
//
// The driver's callbacks carry this host as their context, so hosts do not
// share a receiver; a host is neither copied nor moved while it lives.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asio/AsioDriverAdapter.h"
#include "asio/AsioDriverList.h"
#include "asio/AsioGenerator.h"
#include "asio/AsioHostTypes.h"
#include "asio/AsioTimeSub.h"
#include "asio/SampleConversion.h"
#include "signal/SampleArrays.h"

class TASIOHost {
public:
  // Lists the drivers of every backend.
  // OnCreate, if given, runs at the end.
  explicit TASIOHost(TNotifyEvent OnCreate = {});
  // Stops and releases the driver.
  ~TASIOHost();
  TASIOHost(const TASIOHost&) = delete;
  TASIOHost& operator=(const TASIOHost&) = delete;

  // True starts the loaded driver; false stops it and silences its buffers.
  // Without a loaded driver nothing happens.
  bool Active() const { return FActive.load(std::memory_order_acquire); }
  void SetActive(bool Value);

  // Capabilities the loaded driver confirmed when it was selected.
  TASIOCanDos CanDos() const { return FCanDos; }

  TPreventClipping PreventClipping() const { return FPreventClipping.load(); }
  void SetPreventClipping(TPreventClipping Value);
  TBufferPreFill PreFillInBuffer() const { return FPreFillInBuffer.load(); }
  void SetPreFillInBuffer(TBufferPreFill Value) { FPreFillInBuffer.store(Value); }
  TBufferPreFill PreFillOutBuffer() const { return FPreFillOutBuffer.load(); }
  void SetPreFillOutBuffer(TBufferPreFill Value) { FPreFillOutBuffer.store(Value); }
  TInputMonitor InputMonitor() const { return FInputMonitor.load(); }
  void SetInputMonitor(TInputMonitor Value) { FInputMonitor.store(Value); }

  // Selecting a driver: by name (letter case ignored; unknown names are
  // ignored) or by index into DriverList (clamped; -1 for none).
  const std::string& DriverName() const { return FDriverName; }
  void SetDriverName(const std::string& Value);
  int32_t DriverIndex() const { return FDriverIndex; }
  void SetDriverIndex(int32_t Value);
  int32_t DriverVersion() const { return FDriverVersion; }
  // Names of the usable drivers, index-aligned with DriverEntries; built once.
  const std::vector<std::string>& DriverList() const { return FDriverList; }
  const TAsioDriverList& DriverEntries() const { return FDriverEntries; }
  // Why backends are missing from the list (one that did not answer in
  // time, say), a sentence each; empty when every backend listed.
  const std::vector<std::string>& DiscoveryProblems() const { return FDiscoveryProblems; }

  // Samples per channel and buffer; 4096 when the stored size is unusable.
  int32_t BufferSize() const;
  int32_t BufferMinimum() const { return FBufferMinimum; }
  int32_t BufferMaximum() const { return FBufferMaximum; }
  int32_t BufferPreferredSize() const { return FBufferPreferredSize; }
  int32_t BufferGranularity() const { return FBufferGranularity; }

  // Not owned; the host keeps its block size and rate equal to its own.
  TASIOGenerator* CustomGenerator() const { return FCustomGenerator.load(); }
  void SetCustomGenerator(TASIOGenerator* Value);

  // Samples, as the driver reports them; a negative report counts as 0 and
  // LatencyWarning says so.
  int32_t InputLatency() const { return FInputLatency.load(); }
  int32_t OutputLatency() const { return FOutputLatency.load(); }
  // Empty, or why the reported latencies were not taken as they came and
  // what to do. Window thread.
  const std::string& LatencyWarning() const { return FLatencyWarning; }
  int32_t InputChannels() const { return FInputChannels; }
  int32_t OutputChannels() const { return FOutputChannels; }
  // A value is taken only when it differs and is below the channel count.
  int32_t InputChannelOffset() const { return FInputChannelOffset.load(); }
  void SetInputChannelOffset(uint16_t Value);
  int32_t OutputChannelOffset() const { return FOutputChannelOffset.load(); }
  void SetOutputChannelOffset(uint16_t Value);

  TConvertOptimizations ConvertOptimizations() const { return FConvertOptimizations; }
  void SetConvertOptimizations(TConvertOptimizations Value);

  // Hz; 44100 when the stored rate lies outside 1 ... 1048575. Writing hands
  // the rate to the loaded driver (every time: it is how the host
  // re-announces the driver's own rate after creating buffers).
  double SampleRate() const;
  void SetSampleRate(double Value);

  // The current buffer's time information: the audio thread writes it while
  // the host is active; read it there (in a handler) or while inactive.
  TASIOTimeSub& ASIOTime() { return *FASIOTime; }

  // One record per driver channel while buffers exist.
  const std::vector<ASIOChannelInfo>& InputChannelDetails() const { return FInputChannelDetails; }
  const std::vector<ASIOChannelInfo>& OutputChannelDetails() const { return FOutputChannelDetails; }

  bool DriverLoaded() const { return FAdapter != nullptr; }
  bool BuffersCreated() const { return FBuffersCreated; }
  // Why the selected driver did not load or create its buffers, in the
  // driver's words; empty when it did (or the driver said nothing).
  const std::string& DriverProblem() const { return FDriverProblem; }

  // The loaded driver's own settings; nothing without a driver.
  void OpenControlPanel();

  // Window thread, from its timer: carries out what the driver asked for
  // since the last call. A reset or buffer-size change reloads the same
  // driver, restores the activity and fires OnReset; a latency change
  // refreshes the latencies and fires OnLatencyChanged; a sample-rate change
  // fires OnSampleRateChanged. True when anything was pending.
  bool ServiceDriverRequests();

  TNotifyEvent OnDestroy;
  TSamplePositionUpdateEvent OnUpdateSamplePos; // audio thread, every buffer
  TNotifyEvent OnReset;
  TNotifyEvent OnDriverChanged;
  TNotifyEvent OnLatencyChanged;
  TNotifyEvent OnSampleRateChanged;
  TBufferSwitchEvent OnBufferSwitch; // audio thread, every buffer

private:
  // The requests the callbacks and ServiceDriverRequests dispatch through.
  enum class THostRequest : uint16_t {
    HostRequestDriver = 0x0A74,               // code, argument
    HostRequestSamplePosition = 0x0A75,       // high half, low half
    HostRequestBufferSwitch = 0x0A76,         // half index
    HostRequestBufferSwitchTimeInfo = 0x0A77, // half index
  };
  struct TAlignedDelete {
    void operator()(ASIOBufferInfo* Block) const;
  };

  void HostRequest(THostRequest Request, int32_t A, int32_t B);
  void LoadDriver();
  void UnloadDriver();
  bool AllocateBuffers();
  void RefreshLatencies();
  void ReleaseBuffers();
  void ClearChannelData();
  void SilenceDriverBuffers();
  bool QueryCapability(int32_t Selector);
  void QueryCapabilities();
  void SwitchBuffers(int32_t Index);
  void SwitchBuffersWithTime(int32_t Index, ::ASIOTime& Time);
  void PreFill(TArrayOfSingleArray& Buffers, TBufferPreFill PreFill, bool IsOutput);
  void Monitor();
  int32_t AsioMessage(int32_t Selector, int32_t Value);

  static void BufferSwitchCallback(void* Context, int32_t DoubleBufferIndex,
                                   ASIOBool DirectProcess);
  static void SampleRateDidChangeCallback(void* Context, ASIOSampleRate Rate);
  static int32_t AsioMessageCallback(void* Context, int32_t Selector, int32_t Value, void* Message,
                                     double* Opt);
  static ::ASIOTime* BufferSwitchTimeInfoCallback(void* Context, ::ASIOTime* Params,
                                                  int32_t DoubleBufferIndex,
                                                  ASIOBool DirectProcess);

  std::shared_ptr<IASIODriverAdapter> FAdapter;
  bool FBuffersCreated = false;
  TAsioDriverList FDriverEntries;
  std::vector<std::string> FDriverList;
  std::vector<std::string> FDiscoveryProblems;
  std::unique_ptr<ASIOBufferInfo[], TAlignedDelete> FBufferInfo;
  ASIOCallbacks FCallbacks{};
  std::unique_ptr<TASIOTimeSub> FASIOTime;

  std::vector<ASIOChannelInfo> FInputChannelDetails, FOutputChannelDetails;
  std::vector<TInConvert> FInConversions;
  std::vector<TOutConvert> FOutConversions;
  std::vector<int32_t> FInputBytes, FOutputBytes;
  TArrayOfSingleArray FInBuffer, FOutBuffer;
  // Samples per array and driver buffer half, as the buffers were created.
  int32_t FAllocatedSize = 0;

  std::string FDriverName;
  std::string FDriverProblem;
  std::string FLatencyWarning;
  int32_t FDriverIndex = -1;
  int32_t FDriverVersion = 0;
  TASIOCanDos FCanDos;
  int32_t FBufferMinimum = 0, FBufferMaximum = 0, FBufferPreferredSize = 0, FBufferGranularity = 0;
  int32_t FInputChannels = 0, FOutputChannels = 0;
  TConvertOptimizations FConvertOptimizations;

  // Read on the audio thread while the window thread may write them.
  std::atomic<bool> FActive{false};
  mutable std::atomic<int32_t> FBufferSize{0};
  mutable std::atomic<double> FSampleRate{44100.0};
  std::atomic<int32_t> FInputLatency{0}, FOutputLatency{0};
  std::atomic<uint16_t> FInputChannelOffset{0}, FOutputChannelOffset{0};
  std::atomic<TPreventClipping> FPreventClipping{TPreventClipping::pcNone};
  std::atomic<TLimitRoutine> FLimiter{nullptr};
  std::atomic<TBufferPreFill> FPreFillInBuffer{TBufferPreFill::bpfNone};
  std::atomic<TBufferPreFill> FPreFillOutBuffer{TBufferPreFill::bpfNone};
  std::atomic<TInputMonitor> FInputMonitor{TInputMonitor::imDisabled};
  std::atomic<TASIOGenerator*> FCustomGenerator{nullptr};

  // Set by the driver's notices, taken by ServiceDriverRequests.
  std::atomic<bool> FResetPending{false}, FLatenciesPending{false}, FSampleRateChangePending{false};
};
