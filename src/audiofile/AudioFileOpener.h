#pragma once
// The one way a sound file is opened for reading, whatever reads it (a
// command, an excitation, a gear or room response, a response dropped on the
// window): the format is chosen by the file's extension, else by its first
// bytes, and a file that is not what its name says is described as what it
// holds. Any thread but the audio thread; nothing is written to stderr.
#include <functional>
#include <memory>
#include <string>

#include "audiofile/AudioFile.h"
#include "audiofile/SofaReader.h"
#include "signal/Frames.h"

// What a reader of a file asks of its opening.
struct TAudioFileOpening {
  // Only the format, the frame count and the tags are wanted
  // (TAudioFile::OpenReadHeader): a description, a rate to compare.
  bool HeaderOnly = false;
  // The most frames the reader can use, judged from the header before any
  // sample is read; negative for no limit.
  TFrame MaximumFrames = -1;
  // Given ShortfallText's words when the file ends before its header says:
  // the file is opened with what it holds, and the reader decides how to
  // tell its user.
  std::function<void(const std::string& Shortfall)> OnShortfall;
  // Which responses of a SOFA file are read (SofaReader.h).
  TSofaSelection Sofa;
};

// FileName opened for reading by the class the format registry gives its
// extension (a SOFA file, by its extension or its netCDF signature, as
// TSofaFile); a file whose extension the registry does not know (".aiff", a
// missing one) is recognised by its first bytes. Throws EAudioFileError,
// its message naming the file and saying what to do, when the file does not
// exist or is no regular file, when neither the extension nor the content
// is known or the content is of another kind than the name says, when the
// reader fails or marks the format invalid, when it holds no channel, and
// when it holds more than How.MaximumFrames frames.
std::unique_ptr<TAudioFile> OpenAudioFile(const std::string& FileName,
                                          const TAudioFileOpening& How = {});

// "is shorter than its header says: it holds N of the M frames ..." for an
// open file that ends early; empty for a whole one.
std::string ShortfallText(const TAudioFile& File);

// A reader's Message about FileName, with the file's name in front unless
// it names it already.
std::string NamedAudioFileMessage(const std::string& FileName, const std::string& Message);
