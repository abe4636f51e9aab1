#include "tools/mkpkg/bundle_writer.h"

#include <algorithm>

#include "app/appended_medium.h"
#include "install/archive_checksum.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/host_files.h"
#include "platform/ini_file.h"
#include "platform/names.h"
#include "stream/archive_coding.h"
#include "sys/path_utils.h"
#include "tools/mkpkg/file_tree.h"
#include "tools/mkpkg/medium_check.h"
#include "tools/mkpkg/name_coding.h"
#include "tools/mkpkg/output_guard.h"
#include "tools/mkpkg/package_writer.h"
#include "tools/mkpkg/program_check.h"
#include "tools/mkpkg/setup_option.h"

namespace {

bool IsSetupExe(const std::string& name) { return EqualsIgnoringAsciiCase(name, "setup.exe"); }

void CheckProgram(const std::string& program) {
  int64_t size;
  {
    // Closed before the next look: files are opened without sharing.
    const std::string problem = SetupProgramProblem(program);
    if (!problem.empty()) throw Exception(program + " " + problem);
    FileStream file(program, FileMode::kOpenRead);
    size = file.Size();
  }
  if (BundleEnd(program) != size) {
    throw Exception(program + " is signed; bundle the unsigned program, then sign the bundle");
  }
  AppendedMedium medium;
  if (FindAppendedMedium(program, &medium)) {
    throw Exception(program + " already carries a medium");
  }
}

// The medium's Zstandard and LZMA archives (and any file that begins as
// they do): coding them again gains nothing.
bool IsAlreadyCoded(const std::string& path) { return ChecksItself(CodingOfFile(path)); }

// Moves the files that are already coded behind the others, keeping the
// order within each part, and returns how many they are. Their place in the
// bundle does not matter: the single-file start unpacks every file into one
// folder.
size_t PutCodedLast(const std::string& medium_dir, std::vector<std::string>& names) {
  auto coded = std::stable_partition(names.begin(), names.end(), [&](const std::string& name) {
    return !IsAlreadyCoded(HostSpelling(JoinPath(medium_dir, name)));
  });
  return static_cast<size_t>(names.end() - coded);
}

}  // namespace

ChosenProgram WriteBundle(const std::string& medium_dir, const std::string& out_exe,
                          const std::string& setup_exe, int code_page, const PackCoding& coding,
                          bool follow_links, const PackProgress& progress) {
  if (!Env::Default().DirectoryExists(medium_dir)) {
    throw Exception("Folder not found: " + medium_dir);
  }
  RefuseOutputInside(out_exe, medium_dir, "the medium");
  CheckSetupOption(setup_exe);
  std::vector<MediumProblem> problems = CheckMedium(medium_dir, code_page);
  problems.erase(std::remove_if(problems.begin(), problems.end(),
                                [&](const MediumProblem& p) {
                                  return !setup_exe.empty() && p.file == "setup.exe";
                                }),
                 problems.end());
  if (!problems.empty()) {
    std::string text = "the medium " + medium_dir + " has " + std::to_string(problems.size()) +
                       " problem" + (problems.size() == 1 ? "" : "s") + "; nothing was written:";
    for (const MediumProblem& p : problems) text += "\n  " + p.Line();
    throw Exception(text);
  }
  // Checked above: the value is one of the two.
  const IniFile setup_ini(HostSpelling(JoinPath(medium_dir, "setup.ini")));
  const InstallScope scope = ParseInstallScope(setup_ini.ReadString("general", "scope", ""));
  std::string program =
      setup_exe.empty() ? HostSpelling(JoinPath(medium_dir, "setup.exe")) : setup_exe;
  if (setup_exe.empty() && scope == InstallScope::kUser && AsksForAdministrator(program)) {
    // The same processor's per-user variant.
    const char* variant = IsX86Program(program) ? kUserProgramNameX86 : kDefaultUserProgramName;
    try {
      program = FindDefaultProgram(Env::Default().ExePath(), variant);
    } catch (const Exception& e) {
      throw Exception(
          "the medium is for one user (setup.ini [general] scope=user), but its "
          "setup.exe asks for an administrator, and the program for per-user media: " +
          std::string(e.what()));
    }
  }
  OutputGuard guard(out_exe, {program});
  CheckProgram(program);
  std::vector<std::string> names;
  for (const std::string& name : ListTree(medium_dir, follow_links)) {
    if (!IsSetupExe(name)) names.push_back(name);
  }
  PackCoding bundle_coding = coding;
  if (coding.coding == ArchiveCoding::kZstd) {
    bundle_coding.stored_last = PutCodedLast(medium_dir, names);
  }
  const std::vector<std::string> stored = EncodeNames(names, code_page, medium_dir);

  FileStream out(guard.scratch(), FileMode::kCreate);
  {
    FileStream in(program, FileMode::kOpenRead);
    out.CopyFrom(in, in.Size());
  }
  const int64_t offset = out.Position();
  HashingStream payload(out);
  WritePackage(medium_dir, names, payload, progress, bundle_coding, &stored);
  const int64_t length = payload.written();
  const Crc64::Digest digest = payload.Finish();
  // The file ends on a multiple of 8, where signing puts the certificate
  // table without padding of its own.
  const int64_t end = offset + length + kBundleTrailerSize;
  std::string trailer(static_cast<size_t>((8 - end % 8) % 8), '\0');
  trailer += BundleTrailer(offset, length, std::string(digest.begin(), digest.end()));
  out.WriteBuffer(trailer.data(), static_cast<int32_t>(trailer.size()));
  out.Close();
  guard.Commit();
  return {program, scope};
}
