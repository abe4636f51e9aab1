/*
 * Reads a medium folder back and lists what is wrong with it. Checker::Run looks at the program,
 * setup.ini and the logo; setup.ini leads to the INI file of each application, and that to its
 * archive, shortcuts, license and run program. Findings gather in problems_, and many exceptions
 * from the readers are turned into findings so that the check can go on. The scope in setup.ini
 * has to be read before the applications, whose dest is judged by it. The functions at the end
 * read an archive's names and match paths against them, for medium_builder.cc too.
 */
#include "tools/mkpkg/medium_check.h"

#include <map>
#include <memory>

#include "app/license_text.h"
#include "app/setup_texts.h"
#include "config/app_list.h"
#include "config/ini_utils.h"
#include "config/install_scope.h"
#include "install/archive_checksum.h"
#include "install/archive_record.h"
#include "install/package_archive.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/host_files.h"
#include "platform/ini_file.h"
#include "platform/names.h"
#include "stream/archive_coding.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "tools/mkpkg/bitmap_check.h"
#include "tools/mkpkg/medium_description.h"
#include "tools/mkpkg/name_coding.h"
#include "tools/mkpkg/program_check.h"

namespace {

// A default no INI file can hold: tells a missing key from any value.
const std::string kAbsent(1, '\n');

// What a missing [locale] text breaks, and the line that mends it.
std::string MissingTextProblem(int number) {
  const TextKey* text = TextKeyOf(number);
  // A key outside the table has no English text to suggest, so it gets the general wording.
  if (!text) return "missing (the wizard would show \"error\")";
  return std::string("missing: ") + text->shown_as + " would read \"error\" (in English: " +
         std::to_string(number) + "=" + text->english + ")";
}

// Drops what it is given but reports it as written, so that ReadBody can run through a body
// without its bytes being kept.
class NullStream : public Stream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override { return count; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

std::string ReadFileBytes(const std::string& path) {
  FileStream file(path, FileMode::kOpenRead);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty()) file.ReadBuffer(&bytes[0], static_cast<int32_t>(bytes.size()));
  return bytes;
}

// Serves for one Run, which moves problems_ out. warnings_ may be null; a logo that would be
// cropped then goes unmentioned.
class Checker {
 public:
  Checker(std::string dir, int code_page, std::vector<MediumProblem>* warnings)
      : dir_(std::move(dir)), code_page_(code_page), warnings_(warnings) {}

  void CheckProgram() {
    std::string problem;
    try {
      problem = SetupProgramProblem(Path("setup.exe"));
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (!problem.empty()) Add("setup.exe", "", problem);
  }

  std::vector<MediumProblem> Run() {
    if (!Env::Default().FileExists(Path("setup.exe"))) {
      Add("setup.exe", "", "missing");
    } else {
      CheckProgram();
    }
    CheckSetupIni();
    CheckLogo();
    return std::move(problems_);
  }

 private:
  std::string Path(const std::string& name) const { return HostSpelling(JoinPath(dir_, name)); }
  // A file named in an INI file, in the medium's code page.
  std::string CodedPath(const std::string& name) const {
    // Decode can raise, so the callers keep this call inside a try and report the failure under
    // the key that holds the name.
    return Path(Decode(name, code_page_, "the name \"" + name + "\""));
  }
  void Add(const std::string& file, const std::string& key, const std::string& text) {
    problems_.push_back({file, key, text});
  }

  // The value, or kAbsent.
  std::string Value(const IniFile& ini, const std::string& section, const std::string& key) {
    return ini.ReadString(section, key, kAbsent);
  }

  void CheckSetupIni() {
    const std::string file = "setup.ini";
    if (!Env::Default().FileExists(Path(file))) {
      Add(file, "", "missing");
      return;
    }
    IniFile ini(Path(file));
    for (int key : kLocaleKeys) {
      if (Value(ini, "locale", std::to_string(key)) == kAbsent) {
        Add(file, "[locale] " + std::to_string(key), MissingTextProblem(key));
      }
    }
    std::string apps = Value(ini, "general", "apps");
    if (apps == kAbsent) {
      Add(file, "[general] apps", "missing");
      // Without the list there are no applications to follow, so the check of setup.ini ends here.
      return;
    }
    try {
      // A missing key reads as empty, which is how SetupIni leaves a medium for the machine. After
      // a bad value scope_ is still kMachine, and the dest checks go by that.
      scope_ = ParseInstallScope(ini.ReadString("general", "scope", ""));
    } catch (const Exception& e) {
      Add(file, "[general] scope", e.what());
    }
    // The wizard's own reading of the list.
    StringList names = SplitCommaText(apps);
    if (names.empty()) Add(file, "[general] apps", "names no application");
    // Too many applications is one problem of the list; each of them is still checked below.
    if (names.size() > static_cast<size_t>(AppList::kCapacity)) {
      Add(file, "[general] apps",
          std::to_string(names.size()) + " applications, at most " +
              std::to_string(AppList::kCapacity) + " are offered");
    }
    for (const std::string& name : names) {
      std::string reason = UnsafeRelativePathReason(name);
      if (!reason.empty()) {
        Add(file, "[general] apps", "unsafe application name \"" + name + "\" (" + reason + ")");
        // Skipped before the name is made into a path, so that no INI file outside the medium is
        // opened.
        continue;
      }
      CheckApp(name);
    }
  }

  void CheckApp(const std::string& name) {
    const std::string file = name + ".ini";
    std::string path;
    try {
      path = CodedPath(file);
    } catch (const std::exception& e) {
      // A name that cannot be decoded is reported against setup.ini, where it stands, and not
      // against the file it was meant to name.
      Add("setup.ini", "[general] apps", e.what());
      return;
    }
    if (!Env::Default().FileExists(path)) {
      Add(file, "", "missing (named in setup.ini [general] apps)");
      return;
    }
    IniFile ini(path);
    std::string arc = Required(ini, file, "data", "arc");
    std::string dest = Required(ini, file, "data", "dest");
    const std::string dest_problem = dest.empty() ? "" : DestinationProblem(scope_, dest);
    if (!dest_problem.empty()) Add(file, "[data] dest", dest_problem);
    std::string group = Required(ini, file, "data", "pgroup");
    if (!group.empty()) {
      std::string reason = UnsafeRelativePathReason(group);
      if (!reason.empty()) Add(file, "[data] pgroup", "unsafe program group (" + reason + ")");
    }
    // While this is false, CheckLinks and CheckRun get a null list and leave out the search among
    // the archive's files. An archive that cannot be read is thus one problem, not one more per
    // shortcut.
    bool have_names = false;
    StringList names;
    // Missing keys read as empty strings here; what they mean is left to VerifyArchiveRecord.
    ArchiveRecord record{ini.ReadString("data", kArchiveSizeKey, ""),
                         ini.ReadString("data", kArchiveCrcKey, "")};
    if (!arc.empty()) have_names = CheckArchive(file, arc, record, &names);
    CheckLinks(ini, file, have_names ? &names : nullptr, arc);
    CheckLicense(ini, file);
    CheckRun(ini, file, have_names ? &names : nullptr, arc);
  }

  // The wizard refuses a name that leaves its folder before it reads or
  // starts anything.
  bool SafePath(const std::string& file, const char* key, const std::string& value) {
    const std::string reason = UnsafeRelativePathReason(value);
    if (reason.empty()) return true;
    Add(file, std::string("[data] ") + key, "unsafe path \"" + value + "\" (" + reason + ")");
    // The problem is already added by now, so a caller that gets false only has to leave.
    return false;
  }

  void CheckLicense(const IniFile& ini, const std::string& file) {
    const std::string license = Value(ini, "data", kLicenseKey);
    // Absent and empty both mean that there is no license. They are tested before SafePath, so
    // that kAbsent is not reported as an unsafe path.
    if (license == kAbsent || license.empty() || !SafePath(file, kLicenseKey, license)) return;
    std::string problem;
    try {
      problem = LicenseFileProblem(CodedPath(license));
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (!problem.empty()) Add(file, "[data] license", license + ": " + problem);
  }

  void CheckRun(const IniFile& ini, const std::string& file, const StringList* names,
                const std::string& arc) {
    const std::string run = Value(ini, "data", kRunKey);
    if (run == kAbsent || run.empty() || !SafePath(file, kRunKey, run)) return;
    if (names && !ArchiveHasFile(*names, run)) {
      Add(file, "[data] run", "\"" + run + "\" is not among the files of " + arc);
    }
  }

  // Missing and empty are reported differently but both come back as "", so the caller needs one
  // test before it uses the value.
  std::string Required(const IniFile& ini, const std::string& file, const std::string& section,
                       const std::string& key) {
    std::string value = Value(ini, section, key);
    if (value == kAbsent) {
      Add(file, "[" + section + "] " + key, "missing");
      return "";
    }
    if (value.empty()) Add(file, "[" + section + "] " + key, "empty");
    return value;
  }

  // Returns true only when names has been filled. Each way to fail adds one problem under [data]
  // arc, whether the name, the record or the contents are at fault.
  bool CheckArchive(const std::string& file, const std::string& arc, const ArchiveRecord& record,
                    StringList* names) {
    std::string reason = UnsafeRelativePathReason(arc);
    if (!reason.empty()) {
      Add(file, "[data] arc", "unsafe archive name \"" + arc + "\" (" + reason + ")");
      return false;
    }
    try {
      const std::string path = CodedPath(arc);
      if (!Env::Default().FileExists(path)) {
        Add(file, "[data] arc", "archive " + arc + " not found");
        return false;
      }
      // The record is compared first; if that raises, the archive is not unpacked at all.
      VerifyArchiveRecord(path, record);
      *names = ReadArchiveNames(path);
      return true;
    } catch (const std::exception& e) {
      Add(file, "[data] arc", std::string(e.what()));
      return false;
    }
  }

  void CheckLinks(const IniFile& ini, const std::string& file, const StringList* names,
                  const std::string& arc) {
    std::string text = Value(ini, "links", "count");
    // A missing count is taken as 0, so a data1 or name1 without any count is still noticed at the
    // end of this method.
    int32_t count = 0;
    if (text != kAbsent) {
      try {
        count = StrToInt(text);
      } catch (const EConvertError& e) {
        Add(file, "[links] count", e.what());
        return;
      }
    }
    if (count < 0) {
      Add(file, "[links] count", "negative (" + text + ")");
      return;
    }
    // The installer's own limit, before a single numbered key is read.
    if (count > AppItem::kMaxLinks) {
      Add(file, "[links] count",
          std::to_string(count) + " shortcuts, at most " + std::to_string(AppItem::kMaxLinks) +
              " are allowed");
      return;
    }
    // count now lies between 0 and kMaxLinks, which bounds this loop and the keys built from count
    // + 1 below.
    for (int32_t n = 1; n <= count; ++n) {
      std::string data_key = "data" + std::to_string(n);
      std::string name_key = "name" + std::to_string(n);
      std::string target = Value(ini, "links", data_key);
      std::string link = Value(ini, "links", name_key);
      if (target == kAbsent) {
        Add(file, "[links] " + data_key, "missing, but count is " + std::to_string(count));
      } else if (names && !ArchiveHasTarget(*names, target)) {
        Add(file, "[links] " + data_key,
            "shortcut target \"" + target + "\" is not among the files of " + arc);
      }
      if (link == kAbsent) {
        Add(file, "[links] " + name_key, "missing, but count is " + std::to_string(count));
      } else {
        std::string reason = UnsafeRelativePathReason(link);
        if (!reason.empty()) {
          Add(file, "[links] " + name_key,
              "unsafe shortcut name \"" + link + "\" (" + reason + ")");
        }
      }
    }
    CheckDesktopKeys(ini, file, count);
    // A key past the count is a shortcut the wizard will never make.
    for (const char* word : {"data", "name"}) {
      std::string key = word + std::to_string(count + 1);
      if (Value(ini, "links", key) != kAbsent) {
        Add(file, "[links] count", std::to_string(count) + ", but " + key + " is present");
        // One leftover key is enough: with a count of 2, data3 and name3 together give a single
        // message.
        break;
      }
    }
  }

  // desktopN: a value the installer takes, for a shortcut there is, and
  // desktop names that do not clash. Keys past the installer's limit are
  // never read by it, so they are not looked for.
  void CheckDesktopKeys(const IniFile& ini, const std::string& file, int32_t count) {
    std::map<std::string, int32_t> desktop_names;  // folded name, first shortcut
    // Starts below the first valid number and runs past the count on purpose: with a count of 2,
    // keys numbered 0 and 3 are both reported as having no shortcut.
    for (int32_t n = 0; n <= AppItem::kMaxLinks; ++n) {
      const std::string key = kLinkDesktopKey + std::to_string(n);
      const std::string value = Value(ini, "links", key);
      if (value == kAbsent) continue;
      if (n < 1 || n > count) {
        Add(file, "[links] " + key,
            "there is no shortcut " + std::to_string(n) + " (count is " + std::to_string(count) +
                ")");
      } else if (value != "" && value != "0" && value != "1") {
        Add(file, "[links] " + key, "bad value \"" + value + "\"" + kLinkDesktopValues);
      } else if (value == "1") {
        const std::string name = Value(ini, "links", "name" + std::to_string(n));
        const std::string last = DesktopLinkName(name);
        // The first shortcut keeps the entry, so if 1, 2 and 3 share a desktop name, 2 and 3 are
        // each reported against 1.
        auto [it, fresh] = desktop_names.emplace(PathKey(last), n);
        if (!fresh) {
          Add(file, "[links] " + key,
              "its desktop shortcut \"" + last + ".lnk\" is shortcut " +
                  std::to_string(it->second) + "'s too");
        }
      }
    }
  }

  void CheckLogo() {
    const std::string file = "logo.bmp";
    if (!Env::Default().FileExists(Path(file))) return;  // the wizard shows none
    std::string bytes, reason;
    try {
      bytes = ReadFileBytes(Path(file));
      reason = UnreadableBitmapReason(bytes);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    // The crop is looked at only for a bitmap that can be read.
    if (!reason.empty()) return Add(file, "", reason);
    const std::string crop = LogoCropWarning(bytes);
    if (!crop.empty() && warnings_) warnings_->push_back({file, "", crop});
  }

  std::string dir_;
  InstallScope scope_ = InstallScope::kMachine;  // setup.ini's, for the dest rules
  int code_page_;
  std::vector<MediumProblem>* warnings_;
  std::vector<MediumProblem> problems_;
};

}  // namespace

// A problem of the file as a whole has an empty key and reads "setup.exe: missing"; one with a key
// reads "demo.ini: [data] arc: missing".
std::string MediumProblem::Line() const {
  return file + ": " + (key.empty() ? "" : key + ": ") + text;
}

std::vector<MediumProblem> CheckMedium(const std::string& dir, int code_page,
                                       std::vector<MediumProblem>* warnings) {
  return Checker(dir, code_page, warnings).Run();
}

// Goes through the entire archive, not only its table: first the checksum, then the names, then
// one body for each name. Bodies carry no names here, so they are matched to the table by
// position, and each has to be read to reach the next.
StringList ReadArchiveNames(const std::string& path) {
  VerifyArchiveChecksum(path);
  std::unique_ptr<MyStreamFilter> archive = OpenArchiveFile(path);
  StringList names = ReadNameTable(*archive, path);
  NullStream sink;
  for (const std::string& name : names) {
    try {
      ReadBody(*archive, sink);
    } catch (const Exception& e) {
      // ReadBody is given only the streams, so the name of the file is added here.
      throw Exception(std::string(e.what()) + " (in the body of " + name + ")");
    }
  }
  return names;
}

// Leaves the stream just behind the table, where ReadArchiveNames goes on with the first body.
// path is used only in the message, to say which archive the failure belongs to.
StringList ReadNameTable(Stream& archive, const std::string& path) {
  StringList names;
  try {
    ReadFileList(names, archive);
  } catch (const Exception& e) {
    throw Exception(HostSpelling(path) + " is not a package archive, or is damaged (" + e.what() +
                    ")");
  }
  return names;
}

// True for a file in the list and for a folder that holds one. With docs\guide.txt in the list,
// docs matches but doc does not, since the character after the matching part must be a separator.
bool ArchiveHasTarget(const StringList& names, const std::string& target) {
  const std::string wanted = PathKey(target);
  for (const std::string& name : names) {
    std::string have = PathKey(name);
    if (have == wanted) return true;
    // The name has to be longer than the target, or there would be no character at wanted.size()
    // to look at.
    if (have.size() > wanted.size() && have.compare(0, wanted.size(), wanted) == 0 &&
        have[wanted.size()] == '\\') {
      return true;
    }
  }
  return false;
}

// Takes only a whole name, compared in folded form: docs fails here when the list has just
// docs\guide.txt, although ArchiveHasTarget accepts it.
bool ArchiveHasFile(const StringList& names, const std::string& file) {
  const std::string wanted = PathKey(file);
  for (const std::string& name : names) {
    if (PathKey(name) == wanted) return true;
  }
  return false;
}
