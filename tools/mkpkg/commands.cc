#include "tools/mkpkg/commands.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "install/archive_checksum.h"
#include "install/package_archive.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "stream/stream_rle.h"
#include "sys/path_utils.h"
#include "tools/mkpkg/bundle_writer.h"
#include "tools/mkpkg/file_tree.h"
#include "tools/mkpkg/medium_builder.h"
#include "tools/mkpkg/medium_check.h"
#include "tools/mkpkg/output_guard.h"
#include "tools/mkpkg/package_writer.h"
#include "tools/mkpkg/progress_bar.h"
#include "tools/mkpkg/rle_encoder.h"

namespace {

constexpr int32_t kChunk = 1 << 20;

struct Context {
  const std::vector<std::string>& operands;
  std::string option;  // the value of the verb's option, "" when not given
  std::ostream& out;
  std::ostream& err;
  bool show_progress;
};

struct Verb {
  const char* operands;  // for the usage line
  size_t operand_count;
  const char* help;
  std::function<void(Context&)> run;
  const char* option = nullptr;  // the one option the verb takes, "--name VALUE"
};


std::unique_ptr<RLEdecodeFilter> OpenArchive(const std::string& path) {
  return std::make_unique<RLEdecodeFilter>(std::make_unique<FileStream>(path, FileMode::kOpenRead));
}

// Counts what is written to it and keeps nothing.
class NullStream : public Stream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override { return count; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

void Pack(Context& c) {
  const std::string& root = c.operands[0];
  const std::string& archive = c.operands[1];
  std::vector<std::string> names = ListTree(root);
  ProgressBar bar(c.err, c.show_progress, "packing");
  OutputGuard guard(archive);
  FileStream coded(archive, FileMode::kCreate);
  WritePackage(root, names, coded, [&](int64_t done, int64_t total) { bar.Update(done, total); });
  coded.Close();
  guard.Keep();
}

void List(Context& c) {
  auto archive = OpenArchive(c.operands[0]);
  StringList names;
  ReadFileList(names, *archive);
  for (const std::string& name : names) c.out << name << "\n";
}

void Extract(Context& c) {
  // As the installer does: a damaged archive writes nothing.
  VerifyArchiveChecksum(c.operands[0]);
  auto archive = OpenArchive(c.operands[0]);
  const std::string& dest = c.operands[1];
  StringList names;
  // Every name is checked here, before the first file is written.
  ReadFileList(names, *archive);
  if (!ForceDirectories(dest)) throw Exception("Unable to create directory " + dest);
  ProgressBar bar(c.err, c.show_progress, "extracting");
  for (size_t k = 0; k < names.size(); ++k) {
    std::string path = JoinPath(dest, names[k]);
    try {
      ForceDirectories(ExtractFilePath(path));
      FileStream file(path, FileMode::kCreate);
      ReadBody(*archive, file);
      file.Close();
    } catch (const Exception& e) {
      throw Exception(std::string(e.what()) + " (while extracting " + names[k] + ")");
    }
    bar.Update(static_cast<int64_t>(k + 1), static_cast<int64_t>(names.size()));
  }
}

void Verify(Context& c) {
  // The checksum first: a damaged archive is reported as such, whatever its
  // layout would make of the damage.
  const bool sealed = VerifyArchiveChecksum(c.operands[0]) == ArchiveChecksum::kIntact;
  auto archive = OpenArchive(c.operands[0]);
  StringList names;
  ReadFileList(names, *archive);
  NullStream sink;
  int64_t bytes = 0;
  for (const std::string& name : names) {
    int32_t size = ReadBodySize(*archive);
    try {
      if (size > 0) sink.CopyFrom(*archive, size);
    } catch (const Exception& e) {
      throw Exception(std::string(e.what()) + " (in the body of " + name + ")");
    }
    bytes += size;
  }
  c.out << "OK: " << names.size() << " files, " << bytes << " bytes\n"
        << (sealed ? "checksum: intact" : "checksum: none (an archive made before checksums)")
        << "\n";
  char extra[4096];
  int64_t trailing = 0;
  for (int32_t n; (n = archive->Read(extra, sizeof extra)) > 0;) trailing += n;
  // The checksum packet decodes to bytes after the last body.
  if (sealed) trailing -= kChecksumPacketSize - 1;
  if (trailing > 0) {
    c.out << "note: " << trailing << " decoded bytes follow the last body; they are never read\n";
  }
}

void Encode(Context& c) {
  FileStream in(c.operands[0], FileMode::kOpenRead);
  int64_t total = in.Size();
  ProgressBar bar(c.err, c.show_progress, "encoding");
  OutputGuard guard(c.operands[1]);
  FileStream out(c.operands[1], FileMode::kCreate);
  RleEncodeStream encoder(out);
  std::vector<char> buffer(kChunk);
  int64_t done = 0;
  for (int32_t n; (n = in.Read(buffer.data(), kChunk)) > 0;) {
    encoder.WriteBuffer(buffer.data(), n);
    done += n;
    bar.Update(done, total);
  }
  encoder.Finish();
  out.Close();
  guard.Keep();
}

void Decode(Context& c) {
  auto source = std::make_unique<FileStream>(c.operands[0], FileMode::kOpenRead);
  FileStream* coded = source.get();
  int64_t total = coded->Size();
  RLEdecodeFilter filter(std::move(source));
  ProgressBar bar(c.err, c.show_progress, "decoding");
  OutputGuard guard(c.operands[1]);
  FileStream out(c.operands[1], FileMode::kCreate);
  std::vector<char> buffer(kChunk);
  for (int32_t n; (n = filter.Read(buffer.data(), kChunk)) > 0;) {
    out.WriteBuffer(buffer.data(), n);
    bar.Update(coded->Position(), total);
  }
  out.Close();
  guard.Keep();
}

void Check(Context& c) {
  const std::string& dir = c.operands[0];
  if (!Env::Default().DirectoryExists(dir)) throw Exception("Folder not found: " + dir);
  std::vector<MediumProblem> problems = CheckMedium(dir);
  for (const MediumProblem& p : problems) c.out << p.Line() << "\n";
  if (!problems.empty()) {
    throw Exception(std::to_string(problems.size()) + " problem" +
                    (problems.size() == 1 ? "" : "s") + " in the medium " + dir);
  }
  c.out << "OK: " << dir << "\n";
}

void Medium(Context& c) {
  BuildMedium(c.operands[0], c.operands[1], c.option);
  c.out << "medium written to " << c.operands[1] << "\n";
}

void Bundle(Context& c) {
  WriteBundle(c.operands[0], c.operands[1], c.option);
  c.out << "bundle written to " << c.operands[1] << "\n";
}

const std::map<std::string, Verb>& Verbs() {
  static const std::map<std::string, Verb> verbs = {
      {"pack",
       {"SRC_DIR ARCHIVE", 2,
        "Packs every file below SRC_DIR into ARCHIVE, run-length coded. Names are\n"
        "stored relative to SRC_DIR with '\\' between folders, sorted by their bytes.\n"
        "Empty folders are not stored. Names the installer would refuse are refused.\n",
        Pack}},
      {"list",
       {"ARCHIVE", 1, "Prints the file names stored in ARCHIVE, one per line, in archive order.\n",
        List}},
      {"extract",
       {"ARCHIVE DEST_DIR", 2,
        "Writes every file of ARCHIVE below DEST_DIR, creating folders as needed and\n"
        "replacing existing files. An archive with an unsafe name, or a damaged one\n"
        "(its checksum does not match), is refused before anything is written.\n",
        Extract}},
      {"verify",
       {"ARCHIVE", 1,
        "Checks ARCHIVE's checksum, then decodes all of it and checks its layout:\n"
        "the name table, that every name is safe, and that every body is complete.\n"
        "Prints the file and byte counts and whether a checksum was there, and notes\n"
        "data after the last body. A damaged archive fails with\n"
        "\"the archive ARCHIVE is damaged\".\n",
        Verify}},
      {"encode",
       {"IN OUT", 2,
        "Run-length codes the file IN into OUT, as short as the coding allows.\n", Encode}},
      {"decode", {"IN OUT", 2, "Decodes the run-length coded file IN into OUT.\n", Decode}},
      {"check",
       {"MEDIUM_DIR", 1,
        "Checks a medium folder the way setup will read it, and prints one line per\n"
        "problem, naming the file and the key: setup.exe or setup.ini missing, a\n"
        "wizard text missing, application INI files missing, [data] keys missing or\n"
        "unsafe, archives missing, damaged or unreadable, a [links] count that is not\n"
        "a number or does not match the numbered keys, a shortcut target that the\n"
        "archive does not contain, an unsafe shortcut name, a logo.bmp that is not a\n"
        "readable bitmap. Exit status 1 when there is any problem.\n",
        Check}},
      {"medium",
       {"DESCRIPTION OUT_DIR", 2,
        "Builds a complete medium in OUT_DIR (new or empty) from a description file:\n"
        "setup.exe, setup.ini, one INI file and one archive per application, and the\n"
        "logo. Everything is checked before anything is written; the result is then\n"
        "checked as 'mkpkg check' does. --setup PATH takes setup.exe from PATH\n"
        "instead of the description's [setup] program; without either, the small\n"
        "release program setup-x64.exe is taken from beside mkpkg or from\n"
        "build/release/ of mkpkg's build tree. The description's format is in the\n"
        "README (\"Making a medium\").\n",
        Medium, "--setup"}},
      {"bundle",
       {"MEDIUM_DIR OUT.exe", 2,
        "Writes one executable: setup.exe with every other file of MEDIUM_DIR\n"
        "appended as a checksummed archive. Run, it unpacks the medium into a fresh\n"
        "temporary folder, runs the wizard from there and removes the folder at the\n"
        "end. The medium is checked first, as 'mkpkg check' does. --setup PATH takes\n"
        "the program from PATH instead of MEDIUM_DIR\\setup.exe. Sign the bundle, not\n"
        "the program: a signed program is refused.\n",
        Bundle, "--setup"}},
  };
  return verbs;
}

void PrintUsage(std::ostream& s) {
  s << "usage: mkpkg VERB OPERANDS...\n"
       "Builds and inspects the package archives that setup installs.\n\n";
  for (const auto& [name, verb] : Verbs()) {
    s << "  mkpkg " << name << " " << (verb.option ? std::string("[") + verb.option + " PATH] " : "")
      << verb.operands << "\n";
  }
  s << "\n'mkpkg VERB --help' explains one verb. Exit status: 0 done, 1 failed, 2 bad usage.\n";
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "help"; }

}  // namespace

int RunMkpkg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool show_progress) {
  if (args.empty()) {
    PrintUsage(err);
    return kExitUsage;
  }
  if (IsHelp(args[0])) {
    PrintUsage(out);
    return kExitOk;
  }
  auto found = Verbs().find(args[0]);
  if (found == Verbs().end()) {
    err << "mkpkg: unknown verb '" << args[0] << "'\n";
    PrintUsage(err);
    return kExitUsage;
  }
  const Verb& verb = found->second;
  std::vector<std::string> operands(args.begin() + 1, args.end());
  std::string option;
  if (verb.option) {
    const std::string name = verb.option;
    for (size_t k = 0; k < operands.size(); ++k) {
      if (operands[k] == name && k + 1 < operands.size()) {
        option = operands[k + 1];
        operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(k),
                       operands.begin() + static_cast<std::ptrdiff_t>(k + 2));
        break;
      }
      if (operands[k].compare(0, name.size() + 1, name + "=") == 0) {
        option = operands[k].substr(name.size() + 1);
        operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(k));
        break;
      }
    }
  }
  if (std::any_of(operands.begin(), operands.end(), IsHelp)) {
    out << "usage: mkpkg " << args[0] << " " << verb.operands << "\n\n" << verb.help;
    return kExitOk;
  }
  if (operands.size() != verb.operand_count) {
    err << "mkpkg: '" << args[0] << "' takes " << verb.operand_count << " operand"
        << (verb.operand_count == 1 ? "" : "s") << ", got " << operands.size() << "\n"
        << "usage: mkpkg " << args[0] << " " << verb.operands << "\n";
    return kExitUsage;
  }
  Context context{operands, option, out, err, show_progress};
  try {
    verb.run(context);
  } catch (const std::exception& e) {
    err << "mkpkg: " << e.what() << "\n";
    return kExitFailure;
  }
  return kExitOk;
}
