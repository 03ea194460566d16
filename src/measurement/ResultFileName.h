#pragma once
// The result file name: a "?" in the typed name becomes the smallest
// positive number for which no file exists ("ir?.wav" gives "ir3.wav" when
// ir1.wav and ir2.wav exist). Only the first "?" is replaced; a name without
// one is used as typed. Counted afresh at every call; with the file
// system, a name another measurement has claimed counts as taken.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audiofile/NameLock.h"

std::string ResolveResultFileName(const std::string& Text,
                                  const std::function<bool(const std::string&)>& Exists);

// The same against the file system.
std::string ResolveResultFileName(const std::string& Text);

// "room-o2.wav" of "room.wav" and output 2: the name of one output's result
// in a run of several, the output's number before the extension ("?" and
// all kept).
std::string OutputResultName(const std::string& Name, int32_t Output);

// The hidden file beside FileName whose lock claims it: ".NAME.claim".
std::string ResultClaimFileName(const std::string& FileName);

// The number behind "?" taken for this measurement alone: the name is
// claimed by a lock on its hidden claim file (audiofile/NameLock.h), so
// that measurements started together (several programs into one folder)
// each get their own number; a number with a file or a living claim is
// passed over. The claim ends with the object, or with its program however
// that ends, so a kill leaves no file that looks like a result. A name
// without "?" is not claimed (it is overwritten when the result is saved).
// One thread; the file system's locks are what make it safe across
// processes.
class TResultNameReservation {
public:
  // Throws std::runtime_error, saying why, when the folder cannot be written.
  explicit TResultNameReservation(const std::string& Text);
  ~TResultNameReservation();
  TResultNameReservation(const TResultNameReservation&) = delete;
  TResultNameReservation& operator=(const TResultNameReservation&) = delete;

  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
  std::optional<TNameLock> FClaim;
};

// The names of every output's result in a run of several
// (OutputResultName), one number behind "?" for the whole set: the first
// name is claimed as TResultNameReservation claims one, at a number for
// which no other name of the set exists or is claimed either. Throws
// std::runtime_error when the folder cannot be written or no number is free.
class TOutputNamesReservation {
public:
  TOutputNamesReservation(const std::string& Text, const std::vector<int32_t>& Outputs);
  const std::vector<std::string>& FileNames() const { return FNames; }

private:
  std::vector<std::string> FNames;
  std::unique_ptr<TResultNameReservation> FClaim;
};
