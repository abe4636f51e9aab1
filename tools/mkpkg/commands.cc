#include "tools/mkpkg/commands.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "install/archive_checksum.h"
#include "install/package_archive.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/host_files.h"
#include "stream/archive_coding.h"
#include "stream/stream_rle.h"
#include "sys/path_utils.h"
#include "tools/mkpkg/bundle_writer.h"
#include "tools/mkpkg/coding_options.h"
#include "tools/mkpkg/file_tree.h"
#include "tools/mkpkg/medium_builder.h"
#include "tools/mkpkg/medium_check.h"
#include "tools/mkpkg/name_coding.h"
#include "tools/mkpkg/output_guard.h"
#include "tools/mkpkg/package_writer.h"
#include "tools/mkpkg/progress_bar.h"
#include "tools/mkpkg/rle_encoder.h"
#include "tools/mkpkg/staging_folder.h"

namespace {

constexpr int32_t kChunk = 1 << 20;

struct Context {
  const std::vector<std::string>& operands;
  std::map<std::string, std::string> options;  // by name ("--setup"), as given
  std::ostream& out;
  std::ostream& err;
  bool show_progress;

  // The option's value, "" when it was not given.
  std::string Option(const std::string& name) const {
    auto found = options.find(name);
    return found == options.end() ? "" : found->second;
  }
  bool Flag(const std::string& name) const { return options.count(name) > 0; }
  int CodePage() const { return ParseCodePage(Option("--codepage")); }
  PackCoding coding;  // for the verbs that write archives
};

// The options verbs take, each "--name VALUE", or "--name" alone for a
// switch without a value, as the usage shows them.
constexpr const char* kSetupOption = "--setup PATH";
constexpr const char* kCodePageOption = "--codepage N";
constexpr const char* kFollowLinksOption = "--follow-links";

struct Verb {
  const char* operands;  // for the usage line
  size_t operand_count;
  const char* help;
  std::function<void(Context&)> run;
  std::vector<const char*> options = {};  // "--name VALUE", in usage order
  bool codes = false;  // takes the coding options (coding_options.h) too
};

std::string OptionName(const char* option) {
  std::string text = option;
  return text.substr(0, text.find(' '));
}

// "[--setup PATH] [--codepage N] DESCRIPTION OUT_DIR"
std::string Synopsis(const Verb& verb) {
  std::string text;
  for (const char* option : verb.options) text += std::string("[") + option + "] ";
  if (verb.codes) text += std::string(kCodingOptionsUsage) + " ";
  return text + verb.operands;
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
  RefuseOutputInside(archive, root, "the folder it packs");
  std::vector<std::string> names = ListTree(root, c.Flag(kFollowLinksOption));
  const std::vector<std::string> stored = EncodeNames(names, c.CodePage(), root);
  ProgressBar bar(c.err, c.show_progress, "packing");
  OutputGuard guard(archive);
  FileStream coded(guard.scratch(), FileMode::kCreate);
  WritePackage(
      root, names, coded, [&](int64_t done, int64_t total) { bar.Update(done, total); }, c.coding,
      &stored);
  coded.Close();
  guard.Commit();
}

// A stored name as the publisher's machine spells it.
std::string HostName(const std::string& stored, int cp) {
  return Decode(stored, cp, "the stored name \"" + stored + "\"");
}

void List(Context& c) {
  const int cp = c.CodePage();
  auto archive = OpenArchiveFile(c.operands[0]);
  StringList names = ReadNameTable(*archive, c.operands[0]);
  for (const std::string& name : names) c.out << HostName(name, cp) << "\n";
}

// Reads the rest of a Zstandard or LZMA archive after its last body, so
// that the frame's or stream's checks and end are checked.
void ReadToTheEnd(Stream& archive, const std::string& path) {
  std::vector<char> rest(kChunk);
  try {
    while (archive.Read(rest.data(), kChunk) > 0) {
    }
  } catch (const Exception& e) {
    throw Exception("the archive " + path + " is damaged: " + e.what());
  }
}

void Extract(Context& c) {
  const int cp = c.CodePage();
  const std::string& archive_path = c.operands[0];
  // As the installer does: a damaged archive writes nothing. A Zstandard
  // or LZMA archive is checked as it is decoded, once, into a staging folder; a
  // run-length one is checked first, by its checksum over the coded bytes.
  const bool checked_while_read = ChecksItself(CodingOfFile(archive_path));
  if (!checked_while_read) VerifyArchiveChecksum(archive_path);
  auto archive = OpenArchiveFile(archive_path);
  const std::string& dest = c.operands[1];
  // Every name is checked here, before the first file is written.
  StringList names = ReadNameTable(*archive, archive_path);
  for (std::string& name : names) name = HostName(name, cp);
  std::unique_ptr<StagingFolder> staging;
  if (checked_while_read) {
    staging = std::make_unique<StagingFolder>(dest, names);
  } else if (!ForceDirectories(dest)) {
    throw Exception("Unable to create directory " + dest);
  }
  const std::string& written_below = staging ? staging->path() : dest;
  ProgressBar bar(c.err, c.show_progress, "extracting");
  std::vector<char> piece;
  for (size_t k = 0; k < names.size(); ++k) {
    if (SameFile(HostSpelling(JoinPath(dest, names[k])), archive_path)) {
      throw Exception("the archive holds " + names[k] + ", which would overwrite the archive " +
                      "itself; extract it elsewhere");
    }
    const std::string joined = JoinPath(written_below, names[k]);
    try {
      ForceDirectories(ExtractFilePath(joined));
      FileStream file(HostSpelling(joined), FileMode::kCreate);
      ReadBody(*archive, file, piece);
      file.Close();
    } catch (const Exception& e) {
      throw Exception(std::string(e.what()) + " (while extracting " + names[k] + ")");
    }
    bar.Update(static_cast<int64_t>(k + 1), static_cast<int64_t>(names.size()));
  }
  if (!staging) return;
  ReadToTheEnd(*archive, archive_path);
  staging->Commit();
}

void Verify(Context& c) {
  // The checksum first: a damaged archive is reported as such, whatever its
  // layout would make of the damage.
  const bool sealed = VerifyArchiveChecksum(c.operands[0]) == ArchiveChecksum::kIntact;
  auto archive = OpenArchiveFile(c.operands[0]);
  StringList names = ReadNameTable(*archive, c.operands[0]);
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
  OutputGuard guard(c.operands[1], {c.operands[0]});
  FileStream out(guard.scratch(), FileMode::kCreate);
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
  guard.Commit();
}

void DecodeFile(Context& c) {
  OutputGuard guard(c.operands[1], {c.operands[0]});
  auto source = std::make_unique<FileStream>(c.operands[0], FileMode::kOpenRead);
  FileStream* coded = source.get();
  int64_t total = coded->Size();
  RLEdecodeFilter filter(std::move(source));
  ProgressBar bar(c.err, c.show_progress, "decoding");
  FileStream out(guard.scratch(), FileMode::kCreate);
  std::vector<char> buffer(kChunk);
  for (int32_t n; (n = filter.Read(buffer.data(), kChunk)) > 0;) {
    out.WriteBuffer(buffer.data(), n);
    bar.Update(coded->Position(), total);
  }
  out.Close();
  guard.Commit();
}

void Check(Context& c) {
  const std::string& dir = c.operands[0];
  if (!Env::Default().DirectoryExists(dir)) throw Exception("Folder not found: " + dir);
  std::vector<MediumProblem> warnings;
  std::vector<MediumProblem> problems = CheckMedium(dir, c.CodePage(), &warnings);
  for (const MediumProblem& w : warnings) c.err << "mkpkg: warning: " << w.Line() << "\n";
  for (const MediumProblem& p : problems) c.out << p.Line() << "\n";
  if (!problems.empty()) {
    throw Exception(std::to_string(problems.size()) + " problem" +
                    (problems.size() == 1 ? "" : "s") + " in the medium " + dir);
  }
  c.out << "OK: " << dir << "\n";
}

void Medium(Context& c) {
  MediumOptions options;
  options.setup_exe = c.Option("--setup");
  options.code_page = c.CodePage();
  options.coding = c.coding;
  options.follow_links = c.Flag(kFollowLinksOption);
  std::unique_ptr<ProgressBar> bar;
  std::string bar_archive;
  options.progress = [&](const std::string& archive, int64_t done, int64_t total) {
    if (!bar || archive != bar_archive) {
      bar.reset();  // ends the line of the archive before
      bar = std::make_unique<ProgressBar>(c.err, c.show_progress, "packing " + archive);
      bar_archive = archive;
    }
    bar->Update(done, total);
  };
  std::vector<std::string> warnings;
  ChosenProgram written;
  auto warn = [&] {
    for (const std::string& w : warnings) c.err << "mkpkg: warning: " << w << "\n";
  };
  try {
    written = BuildMedium(c.operands[0], c.operands[1], options, &warnings);
    bar.reset();
  } catch (...) {
    bar.reset();
    // A warning often explains the problems that follow it.
    warn();
    throw;
  }
  warn();
  if (written.scope == InstallScope::kUser) {
    c.out << "setup program for installations per user: " << written.path << "\n";
  }
  c.out << "medium written to " << c.operands[1] << " (archives coded "
        << DescribeCoding(c.coding) << ")\n";
}

void Bundle(Context& c) {
  ChosenProgram bundled;
  {
    ProgressBar bar(c.err, c.show_progress, "bundling");
    bundled = WriteBundle(c.operands[0], c.operands[1], c.Option("--setup"), c.CodePage(), c.coding,
                          c.Flag(kFollowLinksOption),
                          [&](int64_t done, int64_t total) { bar.Update(done, total); });
  }
  if (bundled.scope == InstallScope::kUser) {
    c.out << "setup program for installations per user: " << bundled.path << "\n";
  }
  c.out << "bundle written to " << c.operands[1] << " (medium coded " << DescribeCoding(c.coding)
        << ")\n";
}

#define FOLLOW_LINKS_HELP                                                        \
  "A link to a file is refused, naming it, unless --follow-links asks to pack\n" \
  "the file it points to; a link to a folder is always refused. A file that\n"   \
  "changes its size while it is packed fails the verb, naming the file.\n"

#define CODING_HELP                                                                 \
  "--coding zstd (the default) codes archives as one Zstandard frame with its\n"   \
  "checksum, at --level N (1 to 22, default 19; higher is smaller and slower),\n" \
  "using two threads; --coding rle keeps the run-length coding. --coding lzma\n"   \
  "codes them as one xz stream (LZMA2) with its CRC-64 check, at\n"              \
  "--level N (0 to 9, default 9): smaller than zstd on programs, slower to pack\n"\
  "and to install.\n"

const std::map<std::string, Verb>& Verbs() {
  static const std::map<std::string, Verb> verbs = {
      {"pack",
       {"SRC_DIR ARCHIVE", 2,
        "Packs every file below SRC_DIR into ARCHIVE. Names are stored relative to\n"
        "SRC_DIR with '\\' between folders, sorted by their bytes. Empty folders are\n"
        "not stored. Names the installer would refuse are refused.\n"
        "Names are stored in code page N (--codepage, default 1252), the one setup\n"
        "reads them in; a name that code page cannot hold is refused.\n"
        FOLLOW_LINKS_HELP CODING_HELP,
        Pack, {kCodePageOption, kFollowLinksOption}, true}},
      {"list",
       {"ARCHIVE", 1,
        "Prints the file names stored in ARCHIVE, one per line, in archive order,\n"
        "read in code page N (--codepage, default 1252).\n",
        List, {kCodePageOption}}},
      {"extract",
       {"ARCHIVE DEST_DIR", 2,
        "Writes every file of ARCHIVE below DEST_DIR, creating folders as needed and\n"
        "replacing existing files. An archive with an unsafe name, or a damaged one\n"
        "(its checksum does not match), is refused before anything is written.\n"
        "Names are read in code page N (--codepage, default 1252).\n",
        Extract, {kCodePageOption}}},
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
      {"decode", {"IN OUT", 2, "Decodes the run-length coded file IN into OUT.\n", DecodeFile}},
      {"check",
       {"MEDIUM_DIR", 1,
        "Checks a medium folder the way setup will read it, and prints one line per\n"
        "problem, naming the file and the key: setup.exe or setup.ini missing, a\n"
        "setup.exe that is not a windowed Windows program for x86 or x64, a\n"
        "wizard text missing, application INI files missing, [data] keys missing or\n"
        "unsafe, archives missing, damaged or unreadable, a [links] count that is not\n"
        "a number or does not match the numbered keys, a shortcut target that the\n"
        "archive does not contain, an unsafe shortcut name, a logo.bmp that is not a\n"
        "readable bitmap, an archive that does not match the size and checksum its\n"
        "INI file records. Names in the INI files are read in code page N\n"
        "(--codepage, default 1252). Exit status 1 when there is any problem. A logo\n"
        "wider than the wizard shows is a warning on standard error, not a problem.\n",
        Check, {kCodePageOption}}},
      {"medium",
       {"DESCRIPTION OUT_DIR", 2,
        "Builds a complete medium in OUT_DIR (new or empty) from a description file:\n"
        "setup.exe, setup.ini, one INI file and one archive per application, and the\n"
        "logo. Everything is checked before anything is written; the result is then\n"
        "checked as 'mkpkg check' does. --setup PATH takes setup.exe from PATH\n"
        "instead of the description's [setup] program; without either, the small\n"
        "release program setup-x64.exe (setup-user-x64.exe for a medium with\n"
        "[setup] scope = user, which then says so) is taken from beside mkpkg, from\n"
        "share/setup-tools/ beside mkpkg's bin/ folder (the release packages) or\n"
        "from build/release/ of mkpkg's build tree. Names and texts are written in\n"
        "code page N (--codepage, default 1252); what it cannot hold is refused. A\n"
        "wizard text the description leaves out is written in English. The\n"
        "description's format is in the README (\"Making a medium\").\n"
        FOLLOW_LINKS_HELP CODING_HELP,
        Medium, {kSetupOption, kCodePageOption, kFollowLinksOption}, true}},
      {"bundle",
       {"MEDIUM_DIR OUT.exe", 2,
        "Writes one executable: setup.exe with every other file of MEDIUM_DIR\n"
        "appended as a checksummed archive. Run, it unpacks the medium into a fresh\n"
        "temporary folder, runs the wizard from there and removes the folder at the\n"
        "end. The medium is checked first, as 'mkpkg check' does. --setup PATH takes\n"
        "the program from PATH instead of MEDIUM_DIR\\setup.exe; without it, a medium\n"
        "for one user (setup.ini [general] scope=user) whose setup.exe asks for an\n"
        "administrator gets the per-user program (setup-user-x64.exe, or -x86),\n"
        "found as 'mkpkg medium' finds its program, and says so. Sign the bundle, not\n"
        "the program: a signed program is refused. Names are stored in code page N\n"
        "(--codepage, default 1252).\n" FOLLOW_LINKS_HELP CODING_HELP,
        Bundle, {kSetupOption, kCodePageOption, kFollowLinksOption}, true}},
  };
  return verbs;
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "help"; }

void PrintUsage(std::ostream& s) {
  s << "usage: mkpkg VERB OPERANDS...\n"
       "Builds and inspects the package archives that setup installs.\n\n";
  for (const auto& [name, verb] : Verbs()) s << "  mkpkg " << name << " " << Synopsis(verb) << "\n";
  s << "\n'mkpkg VERB --help' explains one verb, 'mkpkg --version' tells the version.\n"
       "Exit status: 0 done, 1 failed, 2 bad usage.\n";
}

void PrintVerbUsage(std::ostream& s, const std::string& name, const Verb& verb) {
  s << "usage: mkpkg " << name << " " << Synopsis(verb) << "\n";
}

// Takes the verb's options out of args into *options. Returns "" or what
// is wrong with the command line.
std::string TakeOptions(const Verb& verb, std::vector<std::string>* args,
                        std::map<std::string, std::string>* options) {
  std::vector<std::string> operands;
  for (size_t k = 0; k < args->size(); ++k) {
    const std::string& arg = (*args)[k];
    if (arg.compare(0, 2, "--") != 0 || IsHelp(arg)) {
      operands.push_back(arg);
      continue;
    }
    const std::string name = arg.substr(0, arg.find('='));
    const char* known = nullptr;
    for (const char* option : verb.options) {
      if (OptionName(option) == name) known = option;
    }
    if (!known) return "unknown option " + name;
    if (options->count(name)) return "option " + name + " given twice";
    if (OptionName(known) == known) {
      if (name.size() < arg.size()) return "option " + name + " takes no value";
      (*options)[name] = "";
    } else if (name.size() < arg.size()) {
      (*options)[name] = arg.substr(name.size() + 1);
    } else if (k + 1 < args->size()) {
      (*options)[name] = (*args)[++k];
    } else {
      return "option " + name + " needs a value";
    }
  }
  *args = operands;
  return "";
}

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
  if (args[0] == "--version") {
    out << "mkpkg " << MKPKG_VERSION << "\n";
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
  PackCoding coding;
  std::string problem;
  if (verb.codes && !TakeCodingOptions(operands, &coding, &problem)) {
    err << "mkpkg: " << problem << "\n";
    PrintVerbUsage(err, args[0], verb);
    return kExitUsage;
  }
  if (std::any_of(operands.begin(), operands.end(), IsHelp)) {
    PrintVerbUsage(out, args[0], verb);
    out << "\n" << verb.help;
    return kExitOk;
  }
  std::map<std::string, std::string> options;
  std::string wrong = TakeOptions(verb, &operands, &options);
  if (wrong.empty() && operands.size() != verb.operand_count) {
    wrong = "'" + args[0] + "' takes " + std::to_string(verb.operand_count) + " operand" +
            (verb.operand_count == 1 ? "" : "s") + ", got " + std::to_string(operands.size());
  }
  if (!wrong.empty()) {
    err << "mkpkg: " << wrong << "\n";
    PrintVerbUsage(err, args[0], verb);
    return kExitUsage;
  }
  Context context{operands, options, out, err, show_progress, coding};
  try {
    verb.run(context);
  } catch (const std::exception& e) {
    err << "mkpkg: " << e.what() << "\n";
    return kExitFailure;
  }
  return kExitOk;
}
