#pragma once
// ALSA and libjack print to the terminal on their own: ALSA about every
// absent card while PortAudio probes, libjack when no server answers. The
// drivers report what matters through their results; this silences the
// libraries' own messages for the rest of the process.
//
// Threads: window thread, before the first PortAudio or JACK call.
void QuietAudioLibraries();
