#pragma once
// The result file name: a "?" in the typed name becomes the smallest
// positive number for which no file exists ("ir?.wav" gives "ir3.wav" when
// ir1.wav and ir2.wav exist). Only the first "?" is replaced; a name without
// one is used as typed. Counted afresh at every call.
#include <functional>
#include <string>
#include <sys/types.h>

std::string ResolveResultFileName(const std::string& Text,
                                  const std::function<bool(const std::string&)>& Exists);

// The same against the file system.
std::string ResolveResultFileName(const std::string& Text);

// The number behind "?" taken for this measurement alone: the name is
// claimed by creating an empty file of that name exclusively, so that
// measurements started together (several programs into one folder) each
// get their own number; on a clash the next number is tried. A name without
// "?" is not claimed (it is overwritten when the result is saved).
// One thread; the file system's exclusive create is what makes it safe
// across processes.
class TResultNameReservation {
public:
  // Throws std::runtime_error, saying why, when the folder cannot be written.
  explicit TResultNameReservation(const std::string& Text);
  // Removes the empty placeholder if it is still there, unchanged: a result
  // saved under the name has replaced it and stays.
  ~TResultNameReservation();
  TResultNameReservation(const TResultNameReservation&) = delete;
  TResultNameReservation& operator=(const TResultNameReservation&) = delete;

  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
  bool FPlaceholder = false;
  dev_t FDevice = 0;
  ino_t FInode = 0;
};
