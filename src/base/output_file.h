// An output file that nobody ever sees half written.
//
// A regular file, or a name that no file has yet, is written through a
// temporary file beside it, ".NAME.tambrix-XXXXXX", which CommitOutputFile
// renames over it once every byte is there: until then the old file stays
// exactly as it was, and of several runs writing one name at once each
// leaves a whole file (the last to commit wins). What users rely on is
// kept:
// - a name that is a symbolic link still is one, and its target (followed
//   through every link of the last part of the name) gets the bytes;
// - a file that exists keeps its permission bits (and its owner and group
//   where the process may set them); a new file gets 0666 less the umask;
// - an output that is no regular file (standard output as "-", a pipe, a
//   FIFO, a device) is opened as it stands and written directly;
// - where no temporary can stand beside the file (a folder the process may
//   not write to), where the file has other hard links, or where its owner
//   could not be kept, the file itself is written, as fopen "wb" does.
//
// A temporary file is removed by AbandonOutputFile, by the OutputFile's
// destructor when it was neither committed nor abandoned, and on SIGHUP,
// SIGINT, SIGPIPE, SIGTERM and SIGXFSZ (unless the process has handlers for
// them); only a SIGKILL or a crash leaves one behind, under the name above.
//
// With OutputMode::APPEND the new bytes go behind the old ones: the file is
// locked (flock, exclusive) from the opening to the commit or abandon, so
// that appends to one file are serialised, and the temporary starts as a
// copy of the old contents. `original` is the locked file, for the caller
// to check before it adds anything.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

enum class OutputMode {
  REPLACE,  // the bytes written are the whole new file
  APPEND,   // they follow the file's old contents
};

struct OutputFile {
  // Where to write. A fully buffered stdio stream; nobody sees a temporary
  // before its rename, so the size of its writes does not matter.
  FILE* stream = nullptr;
  // The file that receives the bytes: the name given, its last part's
  // symbolic links followed. Empty for standard output.
  std::string target;
  // The temporary file beside target; empty when written in place.
  std::string temporary;
  bool standardOutput = false;  // "-": stdout, flushed but never closed
  // APPEND: the old file, open for reading and locked; -1 when none or
  // in REPLACE mode.
  int original = -1;

  // What AbandonOutputFile undoes.
  bool createdTarget = false;  // APPEND made an empty target to lock it
  off_t keptBytes = -1;        // APPEND in place: the old size to cut back to
  // Where the signal handler finds the temporary and the made target.
  int cleanupSlot = -1, createdSlot = -1;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons a file neither committed nor abandoned
};

// Opens name ("-" is standard output) for writing in file. False, with
// errno set and nothing created or changed, when it cannot be written.
bool OpenOutputFile(const std::string& name, OutputFile& file,
                    OutputMode mode = OutputMode::REPLACE);

// Flushes and closes the stream, then puts the temporary in place.
// False, with errno set, when any of it fails: the temporary is then
// removed and the old file left as it was (what the caller reports as a
// write error).
bool CommitOutputFile(OutputFile& file);

// Drops what was written: the temporary removed, an appended file cut back
// to its old size, the old file left as it was. Keeps errno.
void AbandonOutputFile(OutputFile& file);

// Removes the temporary files of every OutputFile of the process that is
// neither committed nor abandoned (and the empty file an append made), with
// async-signal-safe calls only: for a handler that ends the process without
// unwinding its stack (std::_Exit after the memory ran out).
void RemoveOutputTemporaries();

// The name a temporary for target gets, without its random part: the
// folder of target, then "." + its last part + ".tambrix-". For tests and
// the tools that clear up after a SIGKILL.
std::string TemporaryPrefix(const std::string& target);
