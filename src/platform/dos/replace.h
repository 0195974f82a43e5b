// The replacement writer: a file that the user keeps is written anew and put
// in its place in one step. The bytes go to a temporary file in the target's
// folder, and only when all of them are there does it take the target's
// place, in one atomic step (the host's rename): the target holds either its
// old bytes or all the new ones, and a write that fails leaves it as it was.
//
//   dos::Replacement r;
//   if (int e = dos::replace_begin("C:\\ZIEL\\HAUS.HGL", &r)) ...  // nothing begun
//   dos::write(r.handle, ...);
//   if (int e = dos::replace_commit(r)) ...  // the target as it was
//   (or dos::replace_abandon(r) when the new bytes are not wanted)
//
// The temporary file is the program's own: made anew, never a file that was
// there, under a name of a form of its own: "ZV$", the process number in
// five base-36 figures, a point and a running number in three figures
// (ZV$00A3F.01C). It is held on the exit chain, so that it goes however the
// program ends before commit or abandon; only a program killed outright
// (SIGKILL, a power cut) leaves it. The first replacement a program begins in
// a folder erases what killed runs left there: names of that form whose
// process runs no more (one of a process number the host cannot give stays,
// and so does every other name).
//
// A child process (a copy of the program) may write through the handle of a
// replacement that its parent began; the replacement stays the parent's:
// the child's end erases nothing, and only the parent commits or abandons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace dos {

// What commit does with a target that exists.
enum ReplaceFlags : unsigned {
  kReplaceExisting = 0,  // it is replaced
  kKeepExisting = 1,     // it stays, and commit answers 80 (any entry counts, a link too)
};

struct Replacement {
  Handle handle = -1;  // the temporary file, open for reading and writing while begun
  bool begun = false;
  // The writer's own.
  unsigned flags = kReplaceExisting;
  std::string target;  // DOS path, or the host name in the folder
  bool host_named = false;
  int drive = 0;
  std::vector<std::string> dir;  // the folder: host names below the drive's folder
  std::string temp;              // host path of the temporary file
};

// Begins the replacement of a target given as a DOS path. Answers 0, or the
// DOS error that kept the temporary file from being made (3 when the
// target's folder does not exist, 5 when nothing may be made there, 4 when
// too many files are open). Whether the target may be replaced is first
// looked at by commit.
int replace_begin(std::string_view target, Replacement* r, unsigned flags = kReplaceExisting);
// The same for a target named by a host name (UTF-8, any length) in a
// folder given as a DOS path, for the host tools, whose users name files by
// host names: commit puts it in the place of the entry that the host name
// names (as dos::host_names_exist finds it), or makes it a new entry of that
// host name in full, not cut to 8.3.
int replace_begin_host(std::string_view folder, std::string_view host_name, Replacement* r,
                       unsigned flags = kReplaceExisting);

// Gives the new file the execute permission that the file `program` (a DOS
// path) has, so that a copy of a program can be run as its source can.
int replace_copy_mode(Replacement& r, std::string_view program);

// Closes the temporary file and puts it in the target's place. On success
// the replacement is over. On failure the temporary file is erased and the
// target stays as it was: 5 for a folder, a read-only file or a link not seen
// in the target's place, 3 for a name DOS refuses, 80 for an existing target
// under kKeepExisting, or the error of the close.
int replace_commit(Replacement& r);
// Several replacements whose targets lie in one folder, all different, with
// one look at the folder for all of them: each answer goes to errors[i].
void replace_commit(const std::vector<Replacement*>& rs, std::vector<int>* errors);
// Closes and erases the temporary file; the target stays as it was. Does
// nothing for a replacement that is not begun.
void replace_abandon(Replacement& r);

// Gives the target up and keeps the bytes for the caller, for an output that
// goes elsewhere (standard output): the temporary file's name goes at once,
// so that nothing is left behind whatever ends the program, and its handle,
// at the file's start, is the caller's to read and close. The replacement
// is over.
int replace_take(Replacement& r, Handle* h);

// Forgets which folders were cleared of leftovers; for tests (dos::reset).
void replace_reset();

}  // namespace dos
