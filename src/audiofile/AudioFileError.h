#pragma once
// The one exception type of the audio-file classes. what() is the fixed
// message the formats define ("No DATA found!", "Unsupported!") or, for
// faults those messages do not cover, a sentence naming what is wrong.
#include <stdexcept>
#include <string>

class EAudioFileError : public std::runtime_error {
public:
  explicit EAudioFileError(const std::string& Message) : std::runtime_error(Message) {}
};
