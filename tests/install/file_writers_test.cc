// The writing threads must write every file queued, whole, tell of each
// file as soon as it exists, keep the order of two writes to one path, and
// hand a failure to the caller's thread with nothing left running after it.
#include "install/file_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/mutex.h"
#include "sys/path_utils.h"
#include "test_dir.h"

namespace {

// What the writers said they created, from any of their threads.
class CreatedFiles {
 public:
  FileWriters::Created Callback() {
    return [this](const std::string& path) {
      std::lock_guard<Mutex> hold(lock_);
      paths_.insert(path);
    };
  }
  std::set<std::string> Paths() {
    std::lock_guard<Mutex> hold(lock_);
    return paths_;
  }

 private:
  Mutex lock_;
  std::set<std::string> paths_;
};

std::string Body(size_t i, size_t size) { return std::string(size, static_cast<char>('a' + i % 26)); }

TEST(FileWriters, WritesEveryFileWholeBeyondItsQueueLimits) {
  struct Case {
    const char* what;
    size_t files;
    size_t size;
  } cases[] = {
      {"more files than the queue holds", FileWriters::kMaxFiles * 3 + 1, 10},
      {"more bytes than the queue holds", 20, FileWriters::kMaxFileSize},
      {"empty files", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    CreatedFiles created;
    std::set<std::string> expected;
    {
      FileWriters writers(created.Callback());
      for (size_t i = 0; i < c.files; ++i) {
        const std::string path = dir.path() + "f" + std::to_string(i);
        writers.Write(path, Body(i, c.size));
        expected.insert(path);
      }
      writers.Finish();
    }
    EXPECT_EQ(created.Paths(), expected);
    for (size_t i = 0; i < c.files; ++i) {
      ASSERT_EQ(dir.Read("f" + std::to_string(i)), Body(i, c.size)) << i;
    }
  }
}

TEST(FileWriters, TwoWritesToOnePathKeepTheirOrder) {
  TestDir dir;
  CreatedFiles created;
  FileWriters writers(created.Callback());
  for (int round = 0; round < 50; ++round) {
    writers.Write(dir.path() + "same", "first " + std::to_string(round));
    writers.Write(dir.path() + "other" + std::to_string(round), "x");
    writers.Write(dir.path() + "same", "second " + std::to_string(round));
  }
  writers.Finish();
  EXPECT_EQ(dir.Read("same"), "second 49");
}

// A file that cannot be created ends the writing: the caller gets the error
// that names it, every file that exists was reported, and nothing is
// written after the writers are gone.
TEST(FileWriters, AFailureReachesTheCallerAndStopsTheWriting) {
  struct Case {
    const char* what;
    bool finish;  // the failure is met by Finish, or by the destructor alone
  } cases[] = {{"Finish", true}, {"destructor", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    CreatedFiles created;
    const std::string bad = JoinPath(dir.path() + "no such folder", "file");
    {
      FileWriters writers(created.Callback());
      writers.Write(dir.path() + "before", "b");
      writers.Write(bad, "x");
      std::string raised;
      try {
        for (int i = 0; i < 1000; ++i) writers.Write(dir.path() + "after" + std::to_string(i), "a");
        if (c.finish) writers.Finish();
      } catch (const EFCreateError& e) {
        raised = e.what();
      }
      if (c.finish) {
        EXPECT_EQ(raised, "Cannot create file " + bad);
        // Raised again to whoever asks next: the writers stay failed.
        EXPECT_THROW(writers.Finish(), EFCreateError);
      }
    }
    const std::set<std::string> reported = created.Paths();
    EXPECT_EQ(reported.count(bad), 0u);
    // Files queued before the failing one may be dropped too, when they
    // wait on the other thread; but a file exists only if it was reported.
    std::vector<std::string> names = {"before"};
    for (int i = 0; i < 1000; ++i) names.push_back("after" + std::to_string(i));
    for (const std::string& name : names) {
      EXPECT_EQ(dir.Exists(name), reported.count(dir.path() + name) == 1) << name;
    }
  }
}

// Room reserved and dropped, as when decoding a body fails, goes back: many
// more such bodies than the arena holds neither wait forever nor leave a
// file, and the writers go on writing whole files afterwards.
TEST(FileWriters, BodiesDroppedUnqueuedGiveTheirRoomBack) {
  TestDir dir;
  CreatedFiles created;
  FileWriters writers(created.Callback());
  const size_t rounds = 3 * FileWriters::kArenaBytes / FileWriters::kMaxFileSize;
  for (size_t i = 0; i < rounds; ++i) {
    FileWriters::Body body = writers.Reserve(FileWriters::kMaxFileSize);
    ASSERT_EQ(body.size(), FileWriters::kMaxFileSize);
    std::memset(body.data(), 'x', body.size());
    if (i % 2 == 0) continue;  // dropped unqueued
    writers.Write(dir.path() + "kept" + std::to_string(i), std::move(body));
  }
  writers.Finish();
  for (size_t i = 0; i < rounds; ++i) {
    EXPECT_EQ(dir.Exists("kept" + std::to_string(i)), i % 2 == 1) << i;
  }
  EXPECT_EQ(dir.Read("kept1"), std::string(FileWriters::kMaxFileSize, 'x'));
  EXPECT_EQ(created.Paths().size(), rounds / 2);
}

}  // namespace
