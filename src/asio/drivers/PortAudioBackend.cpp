// The backend of the PortAudio driver: one entry per device with both inputs and
// outputs, and one for the default input and output pair when both exist.
// PortAudio is started for the listing and ended again; the libraries' own
// terminal messages are silenced first.
#include <portaudio.h>

#include <memory>

#include "asio/drivers/CompiledBackends.h"
#include "asio/drivers/PortAudioDriver.h"
#include "asio/drivers/QuietAudioLibraries.h"

namespace {
void ListPortAudioEntries(TAsioDriverList& List) {
  QuietAudioLibraries();
  if (Pa_Initialize() != paNoError) return;
  const PaDeviceInfo* in = Pa_GetDeviceInfo(Pa_GetDefaultInputDevice());
  const PaDeviceInfo* out = Pa_GetDeviceInfo(Pa_GetDefaultOutputDevice());
  if (in && out && in->maxInputChannels > 0 && out->maxOutputChannels > 0)
    List.push_back({kPortAudioDriverClassId, kPortAudioDefaultName,
                    std::string("portaudio:") + kPortAudioDefaultDevice});
  for (PaDeviceIndex d = 0; d < Pa_GetDeviceCount(); ++d) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
    if (info && info->maxInputChannels > 0 && info->maxOutputChannels > 0)
      List.push_back(
          {kPortAudioDriverClassId, PortAudioDeviceName(d), "portaudio:" + PortAudioDeviceKey(d)});
  }
  Pa_Terminate();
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
