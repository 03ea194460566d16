#pragma once
// Saving a file whole or not at all. The content goes to a temporary file
// beside the target (same folder, so the rename cannot cross file systems),
// is flushed to disk, and only then renamed over the target. A full disk, a
// signal or a crash leaves the earlier file (or none) under the target's
// name, never a part of the new one. A hidden ".NAME.*.part" file a kill
// that no program can intercept left behind goes with the next save into
// its folder (StalePartFiles.h).
//
// Any thread but the audio thread (it does I/O); one object per save.
#include <functional>
#include <string>

class TAudioFile;

class TAtomicFile {
public:
  // Creates the temporary file exclusively. A target that is a symbolic link
  // is saved where the link points. Throws EAudioFileError when the target
  // exists and is not a regular file (a folder, a FIFO, a device) or when
  // the folder cannot be written.
  explicit TAtomicFile(const std::string& Target);
  // Removes the temporary file unless Commit succeeded.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  const std::string& Target() const { return FTarget; }
  const std::string& TemporaryName() const { return FTemporary; }
  // Whether a file of the target's name was there when the save began.
  bool Replaces() const { return FReplaces; }
  // Flushes the temporary file to disk and renames it over the target.
  // Throws EAudioFileError; the target is then as it was before.
  void Commit();

private:
  std::string FTarget;
  std::string FTemporary;
  bool FCommitted = false;
  bool FReplaces = false;
};

// Why a file Name (the folder's part of it) cannot be created, from the
// errno of the attempt: a name too long, a folder not to be written, a
// read-only or full disk, with what to do.
std::string FileCreationProblem(const std::string& Name, int Error);

// Throws EAudioFileError saying why (FileCreationProblem) when a save of
// Target could not create its temporary file: the folder cannot be
// written, or the name is too long. Tried by creating and removing one, so
// that what would fail after a measurement is found before it. What Target
// itself is (a folder, say) is the save's to refuse.
void RequireSavable(const std::string& Target);

// Writes File under FileName through a TAtomicFile: sets File's name to the
// temporary one, opens it for writing (File's format set beforehand), calls
// Write, closes it and commits. Throws EAudioFileError naming FileName; the
// earlier file of that name is then untouched and no temporary file stays.
void SaveAudioFileAtomically(TAudioFile& File, const std::string& FileName,
                             const std::function<void(TAudioFile& Open)>& Write);
