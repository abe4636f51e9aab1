// What keeping the earlier installation costs: one installation of n small
// files into an empty destination, next to the same installation over an
// earlier one, where every file is first moved aside into the backup folder
// and the backups are deleted after success, and an upgrade whose new
// version lacks half of the earlier files.
//
//   install_bench --benchmark_filter=Install
//
// Compare the two real_time columns for the same n: the re-install may cost
// a rename and a delete more per file, no copy of any file's content.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "install/installer.h"
#include "platform/env.h"
#include "platform/file_stream.h"
#include "platform/registry.h"

namespace {

std::string Int32(int32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}

// n files of 4 KiB, coded as literal packets; from file first_other on,
// the names are those of another version.
std::string CodedArchive(int n, int first_other = -1) {
  std::string plain = Int32(n);
  for (int i = 0; i < n; ++i) {
    const bool other = first_other >= 0 && i >= first_other;
    std::string name =
        "dir" + std::to_string(i % 10) + (other ? "\\other" : "\\file") + std::to_string(i);
    plain += Int32(static_cast<int32_t>(name.size())) + name;
  }
  for (int i = 0; i < n; ++i) plain += Int32(4096) + std::string(4096, static_cast<char>('a' + i % 26));
  std::string coded;
  for (size_t at = 0; at < plain.size(); at += 127) {
    std::string piece = plain.substr(at, 127);
    coded += static_cast<char>(piece.size());
    coded += piece;
  }
  return coded;
}

struct World {
  std::string root, medium, dest;
  AppItem item;

  explicit World(int n) {
    char pattern[] = "/tmp/install-bench-XXXXXX";
    root = mkdtemp(pattern);
    medium = root + "/medium";
    dest = root + "/dest";
    Env::Default().CreateDirectories(medium);
    WriteArchive(CodedArchive(n));
    Registry shell(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
    for (const char* key :
         {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"}) {
      shell.OpenKey(key, true);
    }
    shell.WriteString("Programs", root + "/programs");
    item.Info.Arc = "bench.pkg";
    item.Info.Dest = dest;
    item.Info.PGroup = "Bench";
  }
  void WriteArchive(const std::string& coded) {
    FileStream archive(medium + "/bench.pkg", FileMode::kCreate);
    archive.WriteBuffer(coded.data(), static_cast<int32_t>(coded.size()));
    archive.Close();
  }
  ~World() { std::system(("rm -rf '" + root + "'").c_str()); }

  void Install() {
    Installer installer(item, [](int32_t) {}, medium);
    installer.WaitFor();
    if (installer.Failed()) std::fprintf(stderr, "%s\n", installer.FailureMessage().c_str());
  }
  void Clear() { std::system(("rm -rf '" + dest + "'").c_str()); }
};

void BM_InstallFresh(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    world.Clear();
    state.ResumeTiming();
    world.Install();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstallFresh)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InstallOverEarlier(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  world.Install();
  for (auto _ : state) world.Install();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstallOverEarlier)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// An upgrade whose new version names half of the earlier files anew: the
// earlier half it lacks is moved aside first and deleted after success.
void BM_UpgradeDroppingHalf(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World world(n);
  const std::string first = CodedArchive(n), second = CodedArchive(n, n / 2);
  for (auto _ : state) {
    state.PauseTiming();
    world.Clear();
    world.WriteArchive(first);
    world.Install();
    world.WriteArchive(second);
    state.ResumeTiming();
    world.Install();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UpgradeDroppingHalf)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
