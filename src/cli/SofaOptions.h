#pragma once
// --measurement, --receiver and --emitter: which responses of a SOFA file
// the commands that read sound files take (audiofile/SofaReader.h). One
// command runs per process, so the choice is the process's: every file the
// command opens through AudioFileReading.h is read with it. Main thread.
#include "audiofile/SofaReader.h"

namespace CLI {
class App;
}

void AddSofaOptions(CLI::App& Command);

// What the options chose; unset: the first measurement and emitter, every
// receiver as a channel.
const TSofaSelection& CommandSofaSelection();
