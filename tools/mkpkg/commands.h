// The verbs of mkpkg, the packer for package archives. main() only hands
// the command line over, so everything here can be tested directly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the work failed; the reason is on err
constexpr int kExitUsage = 2;    // the command line was wrong; usage is on err

// Runs one command line (without the program name). Results go to out,
// messages to err ("mkpkg: " and the reason), a progress bar to err when
// show_progress is set. Returns one of the exit statuses above.
//
//   pack SRC_DIR ARCHIVE     every file below SRC_DIR into a coded archive
//   list ARCHIVE             the names stored in an archive, one per line
//   extract ARCHIVE DEST_DIR the files of an archive below DEST_DIR
//   verify ARCHIVE           decodes everything and checks the layout
//   encode IN OUT            run-length codes any file
//   decode IN OUT            decodes a run-length coded file
//   check MEDIUM_DIR         one line per problem of a medium folder
//   medium [--setup PATH] DESCRIPTION OUT_DIR
//                            a whole medium from a description file
//   bundle [--setup PATH] MEDIUM_DIR OUT.exe
//                            one executable: setup.exe with the medium appended
//   --help, VERB --help      explains the verbs
int RunMkpkg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool show_progress = false);
