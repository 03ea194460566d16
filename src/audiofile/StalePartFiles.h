#pragma once
// The hidden ".NAME.PID-N.part" files a save writes before its rename (see
// AtomicFile.h) stay behind when the saving program is killed outright.
// The next save into the folder removes those whose program is gone.
// Any thread but the audio thread.
#include <optional>
#include <string>
#include <sys/types.h>

// The process whose save a file of that name is, when the name is of the
// pattern the saves use; nullopt for any other name.
std::optional<pid_t> PartFileOwner(const std::string& FileName);

// Removes the regular files in Folder whose names are of that pattern and
// whose process no longer lives. A file that cannot be removed stays,
// silently: it is no save's business to fail over another's leftovers.
void RemoveStalePartFiles(const std::string& Folder);
