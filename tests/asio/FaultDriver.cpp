#include "FaultDriver.h"

#include <algorithm>
#include <cstring>

#include "asio/SampleConversion.h"

TFaultDriver::TFaultDriver(std::shared_ptr<TFaultScript> Script) : FScript(std::move(Script)) {
  ++FScript->Created;
  FScript->Live.push_back(this);
}

TFaultDriver::~TFaultDriver() {
  ++FScript->Destroyed;
  std::erase(FScript->Live, this);
}

void TFaultDriver::Call(const char* Name) {
  FScript->Calls.push_back(Name);
  if (FScript->Throws.count(Name)) throw std::runtime_error(std::string(Name) + " failed");
}

ASIOSampleType TFaultDriver::TypeOf(bool Input, int32_t Channel) const {
  const auto& types = Input ? FScript->InputTypes : FScript->OutputTypes;
  return Channel < static_cast<int32_t>(types.size()) ? types[static_cast<std::size_t>(Channel)]
                                                      : FScript->DefaultType;
}

void TFaultDriver::Switch(int32_t Index) {
  FCallbacks->bufferSwitch(FCallbacks->context, Index, ASIOTrue);
}

ASIOTime* TFaultDriver::SwitchWithTime(ASIOTime& Time, int32_t Index) {
  return FCallbacks->bufferSwitchTimeInfo(FCallbacks->context, &Time, Index, ASIOTrue);
}

int32_t TFaultDriver::Message(int32_t Selector, int32_t Value) {
  return FCallbacks->asioMessage(FCallbacks->context, Selector, Value, nullptr, nullptr);
}

void TFaultDriver::RateChanged(double Rate) {
  FCallbacks->sampleRateDidChange(FCallbacks->context, Rate);
}

uint8_t* TFaultDriver::Half(bool Input, int32_t Channel, int32_t Index) {
  for (TBuffer& buffer : FBuffers)
    if (buffer.Input == Input && buffer.Channel == Channel) return buffer.Halves[Index].data();
  return nullptr;
}

std::size_t TFaultDriver::HalfBytes(bool Input, int32_t Channel) const {
  for (const TBuffer& buffer : FBuffers)
    if (buffer.Input == Input && buffer.Channel == Channel) return buffer.Halves[0].size();
  return 0;
}

ASIOBool TFaultDriver::init(void* /*sysHandle*/) {
  Call("init");
  return FScript->InitResult;
}

void TFaultDriver::getDriverName(char* name) {
  Call("getDriverName");
  std::strcpy(name, "Fault");
}

int32_t TFaultDriver::getDriverVersion() {
  Call("getDriverVersion");
  return FScript->Version;
}

void TFaultDriver::getErrorMessage(char* string) {
  Call("getErrorMessage");
  string[0] = '\0';
}

ASIOError TFaultDriver::start() {
  Call("start");
  if (!FCallbacks) return ASE_NotPresent;
  FRunning = FScript->StartResult == ASE_OK;
  return FScript->StartResult;
}

ASIOError TFaultDriver::stop() {
  Call("stop");
  FRunning = false;
  return ASE_OK;
}

ASIOError TFaultDriver::getChannels(int32_t* numInputChannels, int32_t* numOutputChannels) {
  Call("getChannels");
  *numInputChannels = FScript->Inputs;
  *numOutputChannels = FScript->Outputs;
  return ASE_OK;
}

ASIOError TFaultDriver::getLatencies(int32_t* inputLatency, int32_t* outputLatency) {
  Call("getLatencies");
  *inputLatency = FScript->InputLatency;
  *outputLatency = FScript->OutputLatency;
  return ASE_OK;
}

ASIOError TFaultDriver::getBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferredSize,
                                      int32_t* granularity) {
  Call("getBufferSize");
  *minSize = FScript->MinSize;
  *maxSize = FScript->MaxSize;
  *preferredSize = FScript->PreferredSize;
  *granularity = FScript->Granularity;
  return ASE_OK;
}

ASIOError TFaultDriver::canSampleRate(ASIOSampleRate /*sampleRate*/) {
  Call("canSampleRate");
  return ASE_OK;
}

ASIOError TFaultDriver::getSampleRate(ASIOSampleRate* sampleRate) {
  Call("getSampleRate");
  *sampleRate = FScript->Rate;
  return ASE_OK;
}

ASIOError TFaultDriver::setSampleRate(ASIOSampleRate sampleRate) {
  Call("setSampleRate");
  FScript->SetRates.push_back(sampleRate);
  return FScript->RefusesRates ? ASE_NoClock : ASE_OK;
}

ASIOError TFaultDriver::getClockSources(ASIOClockSource* /*clocks*/, int32_t* numSources) {
  Call("getClockSources");
  *numSources = 0;
  return ASE_OK;
}

ASIOError TFaultDriver::setClockSource(int32_t /*reference*/) {
  Call("setClockSource");
  return ASE_OK;
}

ASIOError TFaultDriver::getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) {
  Call("getSamplePosition");
  if (FScript->SamplePositionResult != ASE_OK) return FScript->SamplePositionResult;
  *sPos = Int64ToSamples(FScript->SamplePosition);
  *tStamp = Int64ToTimeStamp(123456789);
  return ASE_OK;
}

ASIOError TFaultDriver::getChannelInfo(ASIOChannelInfo* info) {
  Call("getChannelInfo");
  const bool input = info->isInput != ASIOFalse;
  info->isActive = ASIOFalse;
  info->channelGroup = 0;
  info->type = TypeOf(input, info->channel);
  const std::string name = (input ? "In " : "Out ") + std::to_string(info->channel);
  std::strcpy(info->name, name.c_str());
  return ASE_OK;
}

ASIOError TFaultDriver::createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels,
                                      int32_t bufferSize, ASIOCallbacks* callbacks) {
  Call("createBuffers");
  TFaultScript::TCreate create{
      reinterpret_cast<uintptr_t>(bufferInfos), numChannels, bufferSize, {}};
  for (int32_t i = 0; i < numChannels; ++i)
    create.Entries.emplace_back(bufferInfos[i].isInput != ASIOFalse, bufferInfos[i].channelNum);
  FScript->Creates.push_back(create);
  if (FScript->CreateBuffersResult != ASE_OK) return FScript->CreateBuffersResult;
  FBuffers.clear();
  for (int32_t i = 0; i < numChannels; ++i) {
    ASIOBufferInfo& info = bufferInfos[i];
    // Types without a conversion get 4 bytes a sample.
    const int32_t known = SampleTypeBytes(TypeOf(info.isInput, info.channelNum));
    const int32_t width = known > 0 ? known : 4;
    TBuffer& buffer = FBuffers.emplace_back();
    buffer.Input = info.isInput != ASIOFalse;
    buffer.Channel = info.channelNum;
    for (int h = 0; h < 2; ++h) {
      buffer.Halves[h].assign(static_cast<std::size_t>(bufferSize) * width, FScript->BufferFill);
      info.buffers[h] = buffer.Halves[h].data();
    }
  }
  FCallbacks = callbacks;
  return ASE_OK;
}

ASIOError TFaultDriver::disposeBuffers() {
  Call("disposeBuffers");
  FBuffers.clear();
  FCallbacks = nullptr;
  return ASE_OK;
}

ASIOError TFaultDriver::controlPanel() {
  Call("controlPanel");
  return ASE_OK;
}

ASIOError TFaultDriver::future(int32_t selector, void* opt) {
  Call("future");
  FScript->FutureSelectors.push_back(selector);
  FScript->FutureOptionsNull = FScript->FutureOptionsNull && opt == nullptr;
  return FScript->Capabilities.count(selector) ? ASE_SUCCESS : ASE_InvalidParameter;
}

ASIOError TFaultDriver::outputReady() {
  Call("outputReady");
  return ASE_OK;
}

TAsioDriverBackend FaultBackend(std::shared_ptr<TFaultScript> Script,
                                std::vector<std::string> Names, std::string Name) {
  TAsioDriverBackend backend;
  backend.Name = Name;
  backend.ListEntries = [Names, Name](TAsioDriverList& List) {
    for (std::size_t i = 0; i < Names.size(); ++i)
      List.push_back({TGuid{0xFA017000u + static_cast<uint32_t>(i), 1, 2, {}}, Names[i],
                      Name + ":" + std::to_string(i)});
  };
  backend.CreateDriver = [Script](const TAsioDriverEntry&) -> std::unique_ptr<IASIODriver> {
    if (Script->CreateFails) return nullptr;
    return std::make_unique<TFaultDriver>(Script);
  };
  return backend;
}
