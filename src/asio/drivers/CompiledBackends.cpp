#include "asio/drivers/CompiledBackends.h"

std::vector<TAsioDriverBackend> CompiledAsioDriverBackends() {
  return {SimulatedLoopbackBackend(), JackBackend(), PortAudioBackend()};
}

void UseCompiledAsioDriverBackends() {
  SetAsioDriverBackends(CompiledAsioDriverBackends());
}
