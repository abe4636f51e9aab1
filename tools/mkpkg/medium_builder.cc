/*
 * Builds a medium folder from a description in three stages. DescriptionChecker parses the
 * description, collects problems instead of stopping at the first, and hands over a Checked with
 * two copies of it: one in the host's encoding, used to open files here, and one in the medium's
 * code page, used for what setup reads. If there are problems, BuildMedium throws before it
 * writes; otherwise MediumWriter creates the files, with SetupIni and AppIni giving the INI texts,
 * and CheckMedium reads the result back. Until Done is called, MediumWriter's destructor removes
 * the files written, so a failure on the way leaves no half-made medium files.
 */
#include "tools/mkpkg/medium_builder.h"

#include <map>
#include <set>

#include "app/license_text.h"
#include "app/setup_texts.h"
#include "config/app_list.h"
#include "install/archive_record.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/host_files.h"
#include "platform/names.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"
#include "tools/mkpkg/bitmap_check.h"
#include "tools/mkpkg/default_program.h"
#include "tools/mkpkg/file_tree.h"
#include "tools/mkpkg/medium_check.h"
#include "tools/mkpkg/medium_description.h"
#include "tools/mkpkg/name_coding.h"
#include "tools/mkpkg/package_writer.h"
#include "tools/mkpkg/program_check.h"
#include "tools/mkpkg/setup_option.h"

namespace {

// The whole file as one string, for the description, the logo and the files that are copied to the
// medium as they are.
std::string ReadAll(const std::string& path) {
  FileStream file(path, FileMode::kOpenRead);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty()) file.ReadBuffer(&bytes[0], static_cast<int32_t>(bytes.size()));
  return bytes;
}

// The folder part of a path on this machine ("" for a bare name).
std::string FolderOf(const std::string& path) {
  // The separator stays on, so that a relative name can be put right behind the result:
  // media/demo.txt gives media/. Both kinds of separator count.
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

// The name a license file gets on the medium: its own, without its folder.
std::string LicenseName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// An INI value that the profile reader gives back unchanged: blanks at
// either end, or a pair of enclosing quotes, would be dropped, so such a
// value goes inside one more pair of double quotes.
std::string IniValue(const std::string& value) {
  if (value.empty()) return value;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // A lone quote character is not a pair, hence the size test. The value "x" with its quotes
  // becomes ""x"", of which the reader takes off only the outer pair.
  bool quoted =
      value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
  return blank(value[0]) || blank(value.back()) || quoted ? "\"" + value + "\"" : value;
}

// A name for [general] apps, as the comma-text rule reads it back.
std::string CommaItem(const std::string& name) {
  // An empty name, a leading quote, a comma or any byte up to 32 calls for quotes, with inner
  // quotes doubled: A, B becomes "A, B", and "A" with its quotes becomes """A""". The cast below
  // keeps bytes above 127 from turning negative and passing for blanks.
  bool plain = !name.empty() && name[0] != '"';
  for (char c : name) {
    if (static_cast<unsigned char>(c) <= 32 || c == ',') plain = false;
  }
  if (plain) return name;
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

// What the checker hands to BuildMedium. d.apps, encoded.apps, files and stored share one index
// per application, which holds because CheckApp and EncodeAll add an entry even when listing or
// encoding fails. When the description cannot be read, only problems is filled.
struct Checked {
  MediumDescription d;        // as described, in the host's encoding
  MediumDescription encoded;  // its texts and names in the medium's code page
  std::vector<StringList> files;   // per application, as packed from the host
  std::vector<StringList> stored;  // the same names in the medium's code page
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  InstallScope scope = InstallScope::kMachine;
};

// The constructor does all the work and Take moves the result out, so an object serves for one
// Take. The checks add to r_.problems and go on, so that one run can report several faults at
// once.
class DescriptionChecker {
 public:
  DescriptionChecker(const std::string& path, const MediumOptions& options)
      : code_page_(options.code_page), follow_links_(options.follow_links) {
    const std::string base = FolderOf(path);
    std::vector<std::string> parse_problems;
    std::string text;
    try {
      text = ReadAll(path);
    } catch (const std::exception& e) {
      Add(e.what());
      // Without the text there is nothing more to check, and the one problem recorded is enough to
      // stop BuildMedium.
      return;
    }
    r_.d = ParseMediumDescription(text, base, &parse_problems, &r_.warnings);
    for (const std::string& p : parse_problems) Add(p);
    // The option replaces the description's program here, before CheckProgram looks at the path.
    if (!options.setup_exe.empty()) r_.d.program = options.setup_exe;
    try {
      // Read before the program and the applications are checked: the scope picks the default
      // program and the rules for dest. A bad value leaves kMachine in place for those checks.
      r_.scope = ParseInstallScope(r_.d.scope);
    } catch (const Exception& e) {
      Add(std::string("[setup] ") + e.what());
    }
    CheckProgram();
    CheckLogo();
    if (r_.d.apps.size() > static_cast<size_t>(AppList::kCapacity)) {
      Add(std::to_string(r_.d.apps.size()) + " applications, at most " +
          std::to_string(AppList::kCapacity) + " are offered");
    }
    for (const AppDescription& app : r_.d.apps) CheckApp(app);
    // Comes last, as it takes the file names from r_.files, which CheckApp fills with one entry
    // per application.
    EncodeAll();
  }

  Checked Take() { return std::move(r_); }

 private:
  void Add(const std::string& text) { r_.problems.push_back(text); }

  // text in the medium's code page; what it cannot hold is a problem.
  std::string Coded(const std::string& text, const std::string& where) {
    try {
      return Encode(text, code_page_, where + " \"" + text + "\"");
    } catch (const std::exception& e) {
      Add(e.what());
      // Only fills the place: the problem just added keeps BuildMedium from writing it anywhere.
      return "";
    }
  }

  void EncodeAll() {
    MediumDescription& e = r_.encoded;
    // Starting from a full copy carries over the fields that are not encoded, such as the desktop
    // flags; the texts are then replaced one by one.
    e = r_.d;
    for (const TextKey& t : kTextKeys) {
      e.texts[t.number] = Coded(r_.d.texts[t.number], std::string("[setup] ") + t.key);
    }
    e.accept_text = Coded(r_.d.accept_text, "[setup] accept");
    e.run_text = Coded(r_.d.run_text, "[setup] run");
    e.desktop_text = Coded(r_.d.desktop_text, "[setup] desktop");
    for (size_t i = 0; i < e.apps.size(); ++i) {
      AppDescription& app = e.apps[i];
      // Built before app.name is replaced below, so that messages show the name in the host's
      // encoding.
      const std::string where = "[app " + app.name + "] ";
      app.name = Coded(app.name, where + "name");
      app.archive = Coded(app.archive, where + "archive");
      app.dest = Coded(app.dest, where + "dest");
      app.group = Coded(app.group, where + "group");
      // k.field is a pointer to a member, so one table names the INI key and the field both here
      // and in AppIni.
      for (const AppDetailKey& k : kAppDetailKeys) {
        app.details.*k.field = Coded(app.details.*k.field, where + k.key);
      }
      for (ShortcutDescription& shortcut : app.shortcuts) {
        shortcut.name = Coded(shortcut.name, where + "shortcut");
        shortcut.target = Coded(shortcut.target, where + "shortcut");
      }
      // NAME.ini refers to the license by its bare name on the medium. The full host path stays in
      // r_.d, where BuildMedium finds the file to copy.
      if (!app.license.empty()) app.license = Coded(LicenseName(app.license), where + "license");
      app.run = Coded(app.run, where + "run");
      try {
        r_.stored.push_back(EncodeNames(r_.files[i], code_page_, r_.d.apps[i].files));
      } catch (const std::exception& ex) {
        Add(where + "files: " + ex.what());
        // An empty list keeps stored in step with apps, so that later applications still meet
        // their own index.
        r_.stored.emplace_back();
      }
    }
  }
  void AppProblem(const AppDescription& app, const std::string& key, const std::string& text) {
    Add("[app " + app.name + "] " + key + ": " + text);
  }

  // Settles which program becomes setup.exe, then inspects it. A path that is not found is cleared
  // after it has been reported, so that the second half does not report the same file again.
  void CheckProgram() {
    Env& env = Env::Default();
    if (r_.d.program.empty()) {
      try {
        r_.d.program = FindDefaultProgram(env.ExePath(), r_.scope == InstallScope::kUser
                                                             ? kDefaultUserProgramName
                                                             : kDefaultProgramName);
      } catch (const Exception& e) {
        Add(std::string("[setup] program: ") + e.what());
      }
    } else if (!env.FileExists(r_.d.program)) {
      Add("[setup] program: " + r_.d.program + " not found");
      r_.d.program.clear();
    }
    if (!r_.d.program.empty()) {
      try {
        const std::string problem = SetupProgramProblem(r_.d.program);
        if (!problem.empty()) Add("[setup] program: " + r_.d.program + " " + problem);
        // Asked only of a program that passed the check above. It is a warning, so the medium is
        // still built.
        if (problem.empty() && r_.scope == InstallScope::kUser &&
            AsksForAdministrator(r_.d.program)) {
          r_.warnings.push_back("[setup] program: " + r_.d.program +
                                " asks for an administrator, but the medium is for one user "
                                "(scope = user); the per-user program is " +
                                kDefaultUserProgramName);
        }
      } catch (const std::exception& e) {
        Add(std::string("[setup] program: ") + e.what());
      }
    }
  }

  void CheckLogo() {
    if (r_.d.logo.empty()) return;
    std::string bytes, reason;
    try {
      bytes = ReadAll(r_.d.logo);
      reason = UnreadableBitmapReason(bytes);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    // An unreadable bitmap ends the check here, since LogoCropWarning works on the bytes of one
    // that can be read.
    if (!reason.empty()) return Add("[setup] logo: " + reason);
    const std::string crop = LogoCropWarning(bytes);
    if (!crop.empty()) r_.warnings.push_back("[setup] logo: " + crop);
  }

  // Checks one application and adds its file list to r_.files, empty when the listing failed. No
  // branch returns early, because EncodeAll needs that entry for each application.
  void CheckApp(const AppDescription& app) {
    StringList names;
    std::string reason = UnsafeRelativePathReason(app.name);
    if (!reason.empty()) AppProblem(app, "name", "unsafe (" + reason + ")");
    // NAME.ini is a file on Windows, where a file name cannot hold a double quote.
    if (app.name.find('"') != std::string::npos) AppProblem(app, "name", "holds a double quote");
    // On the medium: NAME.ini and the archive, beside the program's own files.
    Claim(app, "name", app.name + ".ini");
    reason = UnsafeRelativePathReason(app.archive);
    if (!reason.empty()) {
      AppProblem(app, "archive", "unsafe (" + reason + ")");
    } else {
      Claim(app, "archive", app.archive);
    }
    if (app.dest.empty()) AppProblem(app, "dest", "missing");
    const std::string dest_problem = app.dest.empty() ? "" : DestinationProblem(r_.scope, app.dest);
    if (!dest_problem.empty()) AppProblem(app, "dest", dest_problem);
    if (app.group.empty()) {
      AppProblem(app, "group", "missing");
    } else if (!(reason = UnsafeRelativePathReason(app.group)).empty()) {
      AppProblem(app, "group", "unsafe program group (" + reason + ")");
    }
    // Targets are looked for only among files that could be listed: a
    // missing folder is one problem, not one more per shortcut.
    bool listed = false;
    if (app.files.empty()) {
      AppProblem(app, "files", "missing");
    } else {
      try {
        names = ListTree(app.files, follow_links_);
        listed = true;
      } catch (const std::exception& e) {
        AppProblem(app, "files", e.what());
      }
    }
    std::map<std::string, std::string> desktop_names;  // folded name, shortcut
    for (const ShortcutDescription& s : app.shortcuts) {
      const std::string last = DesktopLinkName(s.name);
      // Only shortcuts that ask for a desktop link are compared. emplace keeps the first one under
      // a folded name, so the message can say which shortcut this one collides with.
      if (s.desktop && !desktop_names.emplace(PathKey(last), s.name).second) {
        AppProblem(app, "shortcut " + s.name,
                   "its desktop shortcut \"" + last + ".lnk\" is that of shortcut " +
                       desktop_names[PathKey(last)] + " too");
      }
      reason = UnsafeRelativePathReason(s.name);
      if (!reason.empty()) AppProblem(app, "shortcut " + s.name, "unsafe name (" + reason + ")");
      if (listed && !ArchiveHasTarget(names, s.target)) {
        AppProblem(app, "shortcut " + s.name,
                   "target \"" + s.target + "\" is not among the files of " + app.files);
      }
    }
    const std::string& icon = app.details.Icon;
    if (listed && !icon.empty() && !ArchiveHasTarget(names, icon)) {
      AppProblem(app, "icon", "\"" + icon + "\" is not among the files of " + app.files);
    }
    CheckLicense(app);
    // run has to name a file, so it goes through ArchiveHasFile; ArchiveHasTarget would accept a
    // folder as well, and a folder cannot be started.
    if (!app.run.empty()) {
      reason = UnsafeRelativePathReason(app.run);
      if (!reason.empty()) {
        AppProblem(app, "run", "unsafe path \"" + app.run + "\" (" + reason + ")");
      } else if (listed && !ArchiveHasFile(names, app.run)) {
        AppProblem(app, "run", "\"" + app.run + "\" is not among the files of " + app.files);
      }
    }
    r_.files.push_back(names);
  }

  // Applications may share one license file; two files may not share one
  // name on the medium.
  void CheckLicense(const AppDescription& app) {
    if (app.license.empty()) return;
    const std::string problem = LicenseFileProblem(app.license);
    if (!problem.empty()) return AppProblem(app, "license", app.license + ": " + problem);
    const std::string name = LicenseName(app.license);
    const std::string reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) return AppProblem(app, "license", "unsafe name (" + reason + ")");
    // The first application to use a name claims it on the medium. A later one with the same path
    // passes without a second claim, while a different path under that name is a problem. Paths
    // are compared as spelled.
    auto [it, fresh] = licenses_.emplace(PathKey(name), app.license);
    if (fresh) return Claim(app, "license", name);
    if (it->second != app.license) {
      AppProblem(app, "license", name + " is used twice on the medium");
    }
  }

  // Two things may not land on one medium file name.
  void Claim(const AppDescription& app, const std::string& key, const std::string& name) {
    // Written in the folded form that PathKey gives, as they are compared with folded names.
    static const char* kReserved[] = {"setup.exe", "setup.ini", "logo.bmp"};
    std::string folded = PathKey(name);
    for (const char* reserved : kReserved) {
      if (folded == reserved) return AppProblem(app, key, name + " is the medium's own file");
    }
    // INI files, archives and licenses of all applications go into this one set, so the archive of
    // one cannot take the name of another's INI file.
    if (!claimed_.insert(folded).second)
      AppProblem(app, key, name + " is used twice on the medium");
  }

  int code_page_;
  bool follow_links_;
  Checked r_;
  std::set<std::string> claimed_;
  std::map<std::string, std::string> licenses_;  // name on the medium -> the file
};

// Writes the medium's files, remembering them so that a failure can take
// them back.
class MediumWriter {
 public:
  explicit MediumWriter(std::string dir) : dir_(std::move(dir)) {}
  ~MediumWriter() {
    if (done_) return;
    Env& env = Env::Default();
    for (auto it = written_.rbegin(); it != written_.rend(); ++it) env.RemoveFile(*it);
    // Only a folder that Open made is removed; one that was already there, and empty, stays.
    if (made_dir_) env.RemoveFolder(dir_);
  }

  // Call it before the first Target. When it refuses the folder, written_ is empty and made_dir_
  // is false, so the destructor leaves what is in there alone.
  void Open() {
    Env& env = Env::Default();
    if (env.DirectoryExists(dir_)) {
      std::vector<DirEntry> entries;
      env.ListDirectory(dir_, &entries);
      for (const DirEntry& e : entries) {
        if (e.name != "." && e.name != "..") {
          throw Exception("The folder " + dir_ + " is not empty; the medium needs a new folder");
        }
      }
    } else {
      if (!ForceDirectories(dir_)) throw Exception("Unable to create directory " + dir_);
      made_dir_ = true;
    }
  }

  // Gives the host path for a new file, making its folder first, since an archive name may contain
  // folders. The path is recorded before the caller creates the file, so that a file left half
  // written by a failure is removed too.
  std::string Target(const std::string& name) {
    const std::string joined = JoinPath(dir_, name);
    ForceDirectories(ExtractFilePath(joined).empty() ? dir_ : ExtractFilePath(joined));
    written_.push_back(HostSpelling(joined));
    return written_.back();
  }

  void Text(const std::string& name, const std::string& text) {
    FileStream file(Target(name), FileMode::kCreate);
    file.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    file.Close();
  }

  // Text writes by length and not up to a zero byte, so it serves for programs and bitmaps as
  // well.
  void Copy(const std::string& from, const std::string& name) { Text(name, ReadAll(from)); }

  void Done() { done_ = true; }

 private:
  std::string dir_;
  std::vector<std::string> written_;
  bool made_dir_ = false;
  bool done_ = false;
};

// Expects the encoded description, as nothing is converted here. The texts of kTextKeys are
// written even when empty, the others only when they are set.
std::string SetupIni(const MediumDescription& d, InstallScope scope) {
  std::string ini = "[locale]\r\n";
  for (const TextKey& t : kTextKeys) {
    ini += std::to_string(t.number) + "=" + IniValue(d.texts[t.number]) + "\r\n";
  }
  if (!d.accept_text.empty()) ini += "10=" + IniValue(d.accept_text) + "\r\n";
  if (!d.run_text.empty()) ini += "11=" + IniValue(d.run_text) + "\r\n";
  // Optional: without it the wizard says it in English.
  if (!d.desktop_text.empty()) {
    ini += std::to_string(kDesktopTextKey) + "=" + IniValue(d.desktop_text) + "\r\n";
  }
  std::string apps;
  // My App and Viewer give "My App", Viewer, which does not end in a quote, so IniValue leaves it
  // alone. My App by itself gives "My App", which goes into the file as ""My App"".
  for (size_t i = 0; i < d.apps.size(); ++i) apps += (i ? ", " : "") + CommaItem(d.apps[i].name);
  // One quoted name is a value in quotes, which the INI reader would take
  // off before the comma-text rule sees them.
  ini += "\r\n[general]\r\napps=" + IniValue(apps);
  // A medium for the machine says nothing, as media always did.
  if (scope == InstallScope::kUser) ini += "\r\nscope=user";
  // Ends the last line, whether that is apps or scope: both are added without their line break.
  return ini + "\r\n";
}

// app is the encoded copy, with its license already cut down to the name on the medium. The record
// describes the finished archive, so this text can be made only after the archive is written.
std::string AppIni(const AppDescription& app, const ArchiveRecord& record) {
  std::string ini = "[data]\r\narc=" + IniValue(app.archive) + "\r\ndest=" + IniValue(app.dest) +
                    "\r\npgroup=" + IniValue(app.group) + "\r\n";
  for (const AppDetailKey& k : kAppDetailKeys) {
    const std::string& value = app.details.*k.field;
    if (!value.empty()) ini += std::string(k.key) + "=" + IniValue(value) + "\r\n";
  }
  if (!app.license.empty()) ini += std::string(kLicenseKey) + "=" + IniValue(app.license) + "\r\n";
  if (!app.run.empty()) ini += std::string(kRunKey) + "=" + IniValue(app.run) + "\r\n";
  ini += std::string(kArchiveSizeKey) + "=" + record.Size + "\r\n" + kArchiveCrcKey + "=" +
         record.Crc + "\r\n\r\n[links]\r\ncount=" + std::to_string(app.shortcuts.size()) +
         "\r\n";
  // The keys count from 1, so the first shortcut is data1 and name1. The desktop key is written
  // only for a shortcut that wants it.
  for (size_t i = 0; i < app.shortcuts.size(); ++i) {
    std::string n = std::to_string(i + 1);
    ini += "data" + n + "=" + IniValue(app.shortcuts[i].target) + "\r\n";
    ini += "name" + n + "=" + IniValue(app.shortcuts[i].name) + "\r\n";
    if (app.shortcuts[i].desktop) ini += kLinkDesktopKey + n + "=1\r\n";
  }
  return ini;
}

}  // namespace

ChosenProgram BuildMedium(const std::string& description_path, const std::string& out_dir,
                          const MediumOptions& options, std::vector<std::string>* warnings) {
  // The option's fault is said before the description is read.
  CheckSetupOption(options.setup_exe);
  Checked c = DescriptionChecker(description_path, options).Take();
  // Passed on before the problems are thrown, so that the caller gets the warnings in either case.
  for (const std::string& w : c.warnings) warnings->push_back(description_path + ": " + w);
  if (!c.problems.empty()) {
    std::string text = "the description has " + std::to_string(c.problems.size()) + " problem" +
                       (c.problems.size() == 1 ? "" : "s") + "; nothing was written:";
    for (const std::string& p : c.problems) text += "\n  " + description_path + ": " + p;
    throw Exception(text);
  }
  // From here on an exception runs the destructor of out, which removes the files written so far.
  MediumWriter out(out_dir);
  out.Open();
  out.Copy(c.d.program, "setup.exe");
  out.Text("setup.ini", SetupIni(c.encoded, c.scope));
  std::set<std::string> licenses;
  for (size_t i = 0; i < c.d.apps.size(); ++i) {
    // The host's spelling, used for paths and for the progress reports. The encoded twin goes only
    // into the contents of NAME.ini.
    const AppDescription& app = c.d.apps[i];
    const std::string archive_path = out.Target(app.archive);
    FileStream archive(archive_path, FileMode::kCreate);
    PackProgress progress;
    if (options.progress) {
      // Captures app and options by reference, so it must not be kept beyond this turn of the
      // loop.
      progress = [&](int64_t done, int64_t total) { options.progress(app.archive, done, total); };
    }
    WritePackage(app.files, c.files[i], archive, progress, options.coding, &c.stored[i]);
    // Closed before RecordArchive below opens the file by its path, so that the record covers all
    // of its bytes.
    archive.Close();
    out.Text(app.name + ".ini", AppIni(c.encoded.apps[i], RecordArchive(archive_path)));
    // A license that applications share is on the medium once.
    if (!app.license.empty() && licenses.insert(PathKey(LicenseName(app.license))).second) {
      out.Copy(app.license, LicenseName(app.license));
    }
  }
  if (!c.d.logo.empty()) out.Copy(c.d.logo, "logo.bmp");
  // The result is read back the way the wizard and the installer will.
  std::vector<MediumProblem> problems = CheckMedium(out_dir, options.code_page);
  if (!problems.empty()) {
    std::string text = "the medium written to " + out_dir + " does not check out:";
    for (const MediumProblem& p : problems) text += "\n  " + p.Line();
    // Thrown before Done, so a medium that fails its own check is taken back like one that could
    // not be written.
    throw Exception(text);
  }
  out.Done();
  return {c.d.program, c.scope};
}
