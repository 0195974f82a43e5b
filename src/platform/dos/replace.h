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
// The temporary file is the program's own and cannot be left behind: a file
// without a name (the host's O_TMPFILE), which the host removes itself
// however the program ends, and which gets its name only when it is
// complete. Where the host's file system has no such files, it is made anew
// under a name of the writer's form ("ZV$", five random figures, a point and
// three more: ZV$K3T0A.Q7M) and held on the exit chain by its identity, so
// that it goes however the program ends before commit or abandon (only a
// program killed outright, SIGKILL or a power cut, leaves it) and nothing
// but that very file is ever erased.
//
// A program killed outright in the moment between naming its complete file
// and renaming it over the target leaves that name. The file carries a mark
// of its run (an extended attribute: host, boot, process and its start), and
// the first replacement a program begins in a folder erases such a file
// once the mark proves its run ended. No clean-up erases a file for its name:
// one without the mark (a user's ZV$0ABCD.DOC), one of another host, or one
// where the file system keeps no marks stays until its user removes it.
//
// A child process (a copy of the program) may write through the handle of a
// replacement that its parent began; the replacement stays the parent's:
// the child's end erases nothing, and only the parent commits or abandons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host.h"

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
  host::Dir folder;           // the target's folder, held
  std::string temp;           // the temporary file's name there; empty while it has none
  uint64_t dev = 0, ino = 0;  // its identity
  int held = -1;              // its place on the exit chain (a named one only)
};

// Begins the replacement of a target given as a DOS path. Answers 0, or the
// DOS error that kept the temporary file from being made (3 when the
// target's folder does not exist, 5 when nothing may be made there, 4 when
// too many files are open). Whether the target may be replaced is first
// looked at by commit.
int replace_begin(std::string_view target, Replacement* r, unsigned flags = kReplaceExisting);
// The same for a target named by a host name (UTF-8, any length) in a
// folder given as a DOS path, for the host tools, whose users name files by
// host names: commit puts it in the place of the entry of that host name as
// the host finds it (dos::host_names_exist), or makes it a new entry of that
// host name in full, not cut to 8.3. With kReplaceExisting a link of that
// name is replaced itself, never what it leads to.
int replace_begin_host(std::string_view folder, std::string_view host_name, Replacement* r,
                       unsigned flags = kReplaceExisting);

// Gives the new file the execute permission that the file `program` (a DOS
// path) has, so that a copy of a program can be run as its source can.
int replace_copy_mode(Replacement& r, std::string_view program);

// Puts the temporary file in the target's place and closes it. On success
// the replacement is over. On failure the temporary file goes and the
// target stays as it was: 5 for a folder, a read-only file or a link not seen
// in the target's place, 3 for a name DOS refuses, 80 for an existing target
// under kKeepExisting (an entry made by someone else since the begin among
// them: the refusing rename decides), or the error of the close.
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
