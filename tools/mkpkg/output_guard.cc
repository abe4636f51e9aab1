/*
 * Keeps an output file from destroying its own inputs or an older good copy. The new content goes
 * to a scratch file beside the target, and Commit renames it into place once it is complete.
 * RefuseOutputInside is a separate check, for an output that would land in a given folder.
 */
#include "tools/mkpkg/output_guard.h"

#include <utility>

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/host_files.h"

namespace {

constexpr char kScratchSuffix[] = ".mkpkg-partial";
constexpr char kAsideSuffix[] = ".mkpkg-old";

// The folder that holds path ("" at the top).
std::string Parent(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  // Returning "" at the top is what ends the loop in RefuseOutputInside.
  if (cut == std::string::npos || cut == 0) return "";
  std::string parent = path.substr(0, cut);
  // "C:" alone is the drive's current folder, not its root.
  return parent.back() == ':' ? "" : parent;
}

}  // namespace

OutputGuard::OutputGuard(std::string path, const std::vector<std::string>& inputs)
    : path_(std::move(path)), scratch_(path_ + kScratchSuffix) {
  for (const std::string& input : inputs) {
    // Runs before anything is written, as writing the output would overwrite an input that is the
    // same file.
    if (SameFile(path_, input)) {
      throw Exception("the output " + HostSpelling(path_) + " is the input " +
                      HostSpelling(input) + "; nothing was written");
    }
  }
}

OutputGuard::~OutputGuard() {
  if (!committed_) Env::Default().RemoveFile(scratch_);
}

void OutputGuard::Commit() {
  Env& env = Env::Default();
  const std::string aside = path_ + kAsideSuffix;
  const bool had_old = env.FileExists(path_);
  if (had_old) {
    // Clears what an interrupted earlier run may have left under this name.
    env.RemoveFile(aside);
    if (!env.MoveFileTo(path_, aside)) {
      throw Exception("Cannot replace " + HostSpelling(path_) + "; the new file is left as " +
                      HostSpelling(scratch_));
    }
  }
  if (!env.MoveFileTo(scratch_, path_)) {
    // The old file was only renamed, so a failure here can put it back. It is deleted at the very
    // end, when the new one is in place.
    if (had_old) env.MoveFileTo(aside, path_);
    throw Exception("Cannot create file " + HostSpelling(path_));
  }
  committed_ = true;
  if (had_old) env.RemoveFile(aside);
}

void RefuseOutputInside(const std::string& output, const std::string& folder,
                        const std::string& what) {
  // Climbs from the output's folder upwards: /w/app/out/x.pkg tests /w/app/out, /w/app and /w.
  // FullPath comes first because a relative name would run out of parents too early.
  for (std::string d = Parent(Env::Default().FullPath(output)); !d.empty(); d = Parent(d)) {
    if (SameFile(d, folder)) {
      throw Exception("the output " + HostSpelling(output) + " lies inside " + what + " " +
                      HostSpelling(folder) + "; write it elsewhere (nothing was written)");
    }
  }
}
