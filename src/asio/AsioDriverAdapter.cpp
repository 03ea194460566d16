#include "asio/AsioDriverAdapter.h"

#include <utility>

TASIODriverAdapter::TASIODriverAdapter(const TGuid& ClassId, std::unique_ptr<IASIODriver> Driver)
    : FClassId(ClassId), FDriver(std::move(Driver)) {}

TASIODriverAdapter::~TASIODriverAdapter() = default;

ASIOBool TASIODriverAdapter::init(void* sysHandle) {
  return FDriver->init(sysHandle);
}
void TASIODriverAdapter::getDriverName(char* name) {
  FDriver->getDriverName(name);
}
int32_t TASIODriverAdapter::getDriverVersion() {
  return FDriver->getDriverVersion();
}
void TASIODriverAdapter::getErrorMessage(char* string) {
  FDriver->getErrorMessage(string);
}
ASIOError TASIODriverAdapter::start() {
  return FDriver->start();
}
ASIOError TASIODriverAdapter::stop() {
  return FDriver->stop();
}
ASIOError TASIODriverAdapter::getChannels(int32_t* numInputChannels, int32_t* numOutputChannels) {
  return FDriver->getChannels(numInputChannels, numOutputChannels);
}
ASIOError TASIODriverAdapter::getLatencies(int32_t* inputLatency, int32_t* outputLatency) {
  return FDriver->getLatencies(inputLatency, outputLatency);
}
ASIOError TASIODriverAdapter::getBufferSize(int32_t* minSize, int32_t* maxSize,
                                            int32_t* preferredSize, int32_t* granularity) {
  return FDriver->getBufferSize(minSize, maxSize, preferredSize, granularity);
}
ASIOError TASIODriverAdapter::canSampleRate(ASIOSampleRate sampleRate) {
  return FDriver->canSampleRate(sampleRate);
}
ASIOError TASIODriverAdapter::getSampleRate(ASIOSampleRate* sampleRate) {
  return FDriver->getSampleRate(sampleRate);
}
ASIOError TASIODriverAdapter::setSampleRate(ASIOSampleRate sampleRate) {
  return FDriver->setSampleRate(sampleRate);
}
ASIOError TASIODriverAdapter::getClockSources(ASIOClockSource* clocks, int32_t* numSources) {
  return FDriver->getClockSources(clocks, numSources);
}
ASIOError TASIODriverAdapter::setClockSource(int32_t reference) {
  return FDriver->setClockSource(reference);
}
ASIOError TASIODriverAdapter::getSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) {
  return FDriver->getSamplePosition(sPos, tStamp);
}
ASIOError TASIODriverAdapter::getChannelInfo(ASIOChannelInfo* info) {
  return FDriver->getChannelInfo(info);
}
ASIOError TASIODriverAdapter::createBuffers(ASIOBufferInfo* bufferInfos, int32_t numChannels,
                                            int32_t bufferSize, ASIOCallbacks* callbacks) {
  return FDriver->createBuffers(bufferInfos, numChannels, bufferSize, callbacks);
}
ASIOError TASIODriverAdapter::disposeBuffers() {
  return FDriver->disposeBuffers();
}
ASIOError TASIODriverAdapter::controlPanel() {
  return FDriver->controlPanel();
}
ASIOError TASIODriverAdapter::future(int32_t selector, void* opt) {
  return FDriver->future(selector, opt);
}
ASIOError TASIODriverAdapter::outputReady() {
  return FDriver->outputReady();
}
