// The backend of the PortAudio driver: one entry per device with both inputs and
// outputs, and one for the default input and output pair when both exist.
// PortAudio is started for the listing and ended again, within a bounded
// call: its JACK host API connects to the JACK server, which may be frozen.
// The libraries' own terminal messages are silenced first.
#include <portaudio.h>

#include <memory>
#include <stdexcept>

#include "asio/drivers/CompiledBackends.h"
#include "asio/drivers/PortAudioDriver.h"
#include "asio/drivers/PortAudioLibrary.h"
#include "asio/drivers/QuietAudioLibraries.h"

namespace {
constexpr std::chrono::milliseconds kDiscoveryTimeout{4000};

void ListPortAudioEntries(TAsioDriverList& List) {
  QuietAudioLibraries();
  auto found = std::make_shared<TAsioDriverList>();
  TBoundedLibrary& library = PortAudioLibrary();
  const bool answered = library.Call("listing the devices", kDiscoveryTimeout, [found] {
    if (Pa_Initialize() != paNoError) return;
    const PaDeviceInfo* in = Pa_GetDeviceInfo(Pa_GetDefaultInputDevice());
    const PaDeviceInfo* out = Pa_GetDeviceInfo(Pa_GetDefaultOutputDevice());
    if (in && out && in->maxInputChannels > 0 && out->maxOutputChannels > 0)
      found->push_back({kPortAudioDriverClassId, kPortAudioDefaultName,
                        std::string("portaudio:") + kPortAudioDefaultDevice});
    for (PaDeviceIndex d = 0; d < Pa_GetDeviceCount(); ++d) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
      if (info && info->maxInputChannels > 0 && info->maxOutputChannels > 0)
        found->push_back({kPortAudioDriverClassId, PortAudioDeviceName(d),
                          "portaudio:" + PortAudioDeviceKey(d)});
    }
    Pa_Terminate();
  });
  if (!answered)
    throw std::runtime_error(
        (library.Stuck() ? library.NoAnswer(kDiscoveryTimeout)
                         : "PortAudio is stuck in an earlier call") +
        " while listing its devices (an audio server, JACK's perhaps, may be frozen), so its "
        "devices are left out: check the server, then start the program again.");
  List = std::move(*found);
}
} // namespace

TAsioDriverBackend PortAudioBackend() {
  return {
      .Name = "portaudio",
      .Order = 20,
      .Available = {},
      .ListEntries = ListPortAudioEntries,
      .CreateDriver = [](const TAsioDriverEntry& Entry) -> std::unique_ptr<IASIODriver> {
        return std::make_unique<TPortAudioDriver>(
            Entry.ServerPath.substr(Entry.ServerPath.find(':') + 1));
      },
  };
}
