// The installer against archives it must refuse before it writes anything
// (names Windows cannot hold, paths beyond the system's limit, a name table
// that would take gigabytes, files the disk cannot take, damage found only
// while decoding), and against an earlier log that lists such names.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include "install/archive_record.h"
#include "install/install_log.h"
#include "install/installer.h"
#include "install/package_archive.h"
#include "file_access.h"
#include "installer_fixture.h"
#include "test_util.h"
#include "zstd_frames.h"

namespace {

using Reports = std::vector<int32_t>;

std::string StartOf(const std::string& text, size_t size) { return text.substr(0, size); }

// A Zstandard frame of an archive with count names of length bytes each
// (each different) and no bodies, coded as it is generated: the plain
// bytes would be far too many to hold.
std::string FrameOfGeneratedNames(int32_t count, int32_t length) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 1);
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  std::string coded;
  std::string out(ZSTD_CStreamOutSize(), '\0');
  auto feed = [&](const std::string& plain, ZSTD_EndDirective mode) {
    ZSTD_inBuffer in{plain.data(), plain.size(), 0};
    for (;;) {
      ZSTD_outBuffer sink{&out[0], out.size(), 0};
      const size_t left = ZSTD_compressStream2(context, &sink, &in, mode);
      coded.append(out.data(), sink.pos);
      if (mode == ZSTD_e_end ? left == 0 : in.pos == in.size) break;
    }
  };
  feed(Int32Bytes(count), ZSTD_e_continue);
  for (int32_t i = 0; i < count; ++i) {
    std::string name = std::to_string(i);
    name.resize(static_cast<size_t>(length), 'x');
    feed(Counted(name), ZSTD_e_continue);
  }
  feed("", ZSTD_e_end);
  ZSTD_freeCCtx(context);
  return coded;
}

class InstallerLimitsTest : public InstallerTest {
 protected:
  // Runs an installation that must be refused before it writes anything,
  // and returns its message.
  std::string RunRefused() {
    AddLink("a.txt", "A");
    const std::set<std::string> before = Snapshot();
    RunResult run = Run();
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.reports, (Reports{100}));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(UninstallKeyPresent(kGroup));
    return run.message;
  }
};

TEST_F(InstallerLimitsTest, NamesWindowsCannotHoldAreRefusedBeforeAnythingIsWritten) {
  const std::vector<std::pair<ArchiveFiles, std::string>> cases = {
      {{{"a.txt", "1"}, {"Readme.txt", "2"}, {"README.TXT", "3"}},
       "Unsafe file names in archive: \"Readme.txt\" and \"README.TXT\": they are one file"},
      {{{"a.txt", "1"}, {"a.txt.", "2"}},
       "Unsafe file names in archive: \"a.txt\" and \"a.txt.\": they are one file"},
      {{{"a.txt", "1"}, {"nul.txt", "2"}},
       "Unsafe file name in archive: \"nul.txt\" (\"nul.txt\" is a reserved device name"},
      {{{"a.txt", "1"}, {"docs\\COM1\\x.txt", "2"}},
       "Unsafe file name in archive: \"docs\\COM1\\x.txt\" (\"COM1\" is a reserved device name"},
      {{{"a.txt", "1"}, {"aux", "2"}},
       "Unsafe file name in archive: \"aux\" (\"aux\" is a reserved device name"},
      {{{"a.txt", "1"}, {"what?.txt", "2"}},
       "Unsafe file name in archive: \"what?.txt\" (it contains '?'"},
  };
  for (const auto& [files, start] : cases) {
    SCOPED_TRACE(start);
    Reset();
    WriteArchive(files);
    const std::string message = RunRefused();
    EXPECT_EQ(StartOf(message, start.size()), start) << message;
  }
}

TEST_F(InstallerLimitsTest, PathBeyondTheSystemsLimitIsRefusedAtOnce) {
  // Short enough for the archive, too long below this destination.
  const std::string name = std::string(120, 'd') + "\\" + std::string(130, 'f') + ".txt";
  WriteArchive({{"a.txt", "1"}, {name, "2"}});
  const std::string path = JoinPath(dest_, name);
  const std::string message = RunRefused();
  EXPECT_EQ(message, "The path " + path.substr(0, 60) + "..." + path.substr(path.size() - 36) +
                         " is " + std::to_string(path.size()) +
                         " characters long; Windows allows at most 259: choose a shorter "
                         "destination folder");
}

// 20,000 names of 32,767 bytes in some 100 KB of Zstandard: refused on
// the first name's length, with a one-line message.
TEST_F(InstallerLimitsTest, NameTableOfGigabytesIsRefusedOnItsFirstName) {
  const std::string frame = FrameOfGeneratedNames(20000, 32767);
  ASSERT_LT(frame.size(), 1000000u);
  WriteCodedArchive(frame);
  EXPECT_EQ(RunRefused(), "File name too long in archive: 32767 bytes, at most 768 are allowed");
}

TEST_F(InstallerLimitsTest, FilesTheDiskCannotHoldAreRefusedBeforeAnythingIsWritten) {
  // The frame states a petabyte; the name table is all it holds.
  const uint64_t stated = uint64_t{1} << 50;
  const std::string table = Int32Bytes(2) + Counted("a.txt") + Counted("b.txt");
  WriteCodedArchive(FrameStatingSize(table + Int32Bytes(1), stated));
  // As on a medium mkpkg made: the record stands for decoding it all first.
  item_.Record = RecordArchive(JoinPath(medium_, "demo.pkg"));
  const int64_t needed = static_cast<int64_t>(stated) - 4 - 2 * (8 + 5);
  const std::string start = "Not enough space on the disk of " + dest_ + ": the files need " +
                            std::to_string(needed) + " bytes (1073741824.0 MiB), only ";
  const std::string message = RunRefused();
  EXPECT_EQ(StartOf(message, start.size()), start) << message;
  EXPECT_EQ(message.substr(message.size() - 9), " are free") << message;
}

// The medium's record stands for the archive's checks, so damage that the
// publisher's medium recorded shows only while the files are decoded: the
// message names the archive.
TEST_F(InstallerLimitsTest, DamagedZstandardDataNamesTheArchive) {
  std::string frame = ZstdFrame(ArchiveLayout({{"a.txt", std::string(5000, 'a')}}));
  frame.back() = static_cast<char>(frame.back() ^ 0x01);  // the content checksum
  WriteCodedArchive(frame);
  item_.Record = RecordArchive(JoinPath(medium_, "demo.pkg"));
  const std::string start =
      "the archive " + JoinPath(medium_, "demo.pkg") + " is damaged: damaged Zstandard data: ";
  RunResult run = Run();
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(StartOf(run.message, start.size()), start) << run.message;
  EXPECT_FALSE(UninstallKeyPresent(kGroup));
}

// A folder of the earlier installation that someone replaced by a link to
// elsewhere: writing the archive's files (and moving the files there aside)
// through it would reach outside the destination, so nothing is written.
TEST_F(InstallerLimitsTest, LinkOnTheWayToAnArchivesFileIsRefusedBeforeAnythingIsWritten) {
  WriteArchive({{"a.txt", "version 1"}, {"sub\\deep\\b.dll", "version 1"}});
  ASSERT_FALSE(Run().failed);
  Env& env = Env::Default();
  const std::string victim = root_->Write("elsewhere/deep/b.dll", "not the installation's");
  ASSERT_TRUE(RemoveTree(JoinPath(dest_, "sub")));
  if (!MakeFolderLink(InDir(*root_, "elsewhere"), JoinPath(dest_, "sub"))) {
    GTEST_SKIP() << "the system makes no links";
  }
  WriteArchive({{"a.txt", "version 2"}, {"sub\\deep\\b.dll", "version 2"}});
  const std::set<std::string> before = Snapshot();

  RunResult run = Run();

  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.message, "Cannot install below " + JoinPath(env.FullPath(dest_), "sub") +
                             ": it is a link or junction, and the files written through it "
                             "would land outside the destination folder");
  EXPECT_EQ(FileBytes(victim), "not the installation's");
  EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "version 1");
  EXPECT_EQ(Snapshot(), before);
}

// An earlier log that lists names Windows cannot hold (a device, which no
// upgrade could move aside) is read without them: the upgrade goes on,
// passes them over and says so.
TEST_F(InstallerLimitsTest, EarlierLogWithNamesWindowsCannotHoldIsPassedOver) {
  WriteArchive({{"a.txt", "version 1"}, {"old.txt", "old"}});
  ASSERT_FALSE(Run().failed);
  const std::string log = JoinPath(dest_, "install.log");
  LogCreate(log, kGroup);
  for (const char* name : {"a.txt", "old.txt", "nul", "sub\\aux.txt"})
    LogAdd(JoinPath(dest_, name));
  LogFinish();
#ifndef _WIN32
  // POSIX folders hold such names; Windows opens the device instead.
  root_->Write("dest/app/nul", "the user's");
#endif

  WriteArchive({{"a.txt", "version 2"}});
  RunResult run = Run();

  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "version 2");
  EXPECT_FALSE(Env::Default().FileExists(JoinPath(dest_, "old.txt")));
  const std::string notice = "The earlier installation's log lists " + JoinPath(dest_, "nul") +
                             ", which Windows cannot hold as a file (\"nul\" is a reserved "
                             "device name of Windows), and 1 more such entries; they are "
                             "passed over.";
  EXPECT_NE(std::find(run.notices.begin(), run.notices.end(), notice), run.notices.end())
      << (run.notices.empty() ? "no notice" : run.notices[0]);
#ifndef _WIN32
  EXPECT_EQ(FileBytes(JoinPath(dest_, "nul")), "the user's");
#endif
}

}  // namespace
