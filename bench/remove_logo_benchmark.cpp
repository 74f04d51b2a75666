// What patching costs, against the floor of the work it must do (open, learn
// the length, read the file whole, write the slot in place, flush it to the
// device, close) done with plain POSIX calls, side by side on the same 1000
// files; a wrong-sized 4 GiB file next to a correct one; and the memory a
// remove-logo process needs. The files go to TMPDIR: a tmpfs shows the
// program's own cost, a disk what the flush costs there.
#include "logo_files.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBatchFiles = 1000;
const std::uintmax_t kHugeSize = std::uintmax_t{4} << 30;

fs::path g_dir;

std::string MakeFile(const std::string& name, std::size_t size) {
  const fs::path path = g_dir / name;
  std::vector<char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(size));
  return path.string();
}

std::string MakeHugeSparseFile() {
  const fs::path path = g_dir / "huge.rco";
  std::ofstream(path, std::ios::binary).close();
  fs::resize_file(path, kHugeSize);
  return path.string();
}

const std::string& BlankLogo() {
  static const std::string path = MakeFile("blank.bin", 100);
  return path;
}

const std::vector<std::string>& BatchFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> made;
    for (int i = 0; i < kBatchFiles; ++i) {
      made.push_back(
          MakeFile("batch" + std::to_string(i) + ".rco", kRcoFileSize));
    }
    return made;
  }();
  return files;
}

void ReadSlot(LogoSlot& slot) {
  if (ReadBlankLogo(BlankLogo().c_str(), slot) != Outcome::kSuccess) abort();
}

// The floor: no checks beyond the length, no stream, one call each.
void PatchAtTheFloor(const std::string& path, const LogoSlot& slot) {
  static unsigned char whole[kRcoFileSize];
  const int fd = open(path.c_str(), O_RDWR);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size != kRcoFileSize ||
      read(fd, whole, sizeof whole) != kRcoFileSize ||
      pwrite(fd, slot, sizeof slot, kLogoSlotOffset) != kLogoSlotSize ||
      fdatasync(fd) != 0 || close(fd) != 0) {
    abort();
  }
}

Clock::duration FloorOnTheBatch(const LogoSlot& slot) {
  const auto start = Clock::now();
  for (const std::string& file : BatchFiles()) PatchAtTheFloor(file, slot);
  return Clock::now() - start;
}

double Ratio(Clock::duration part, Clock::duration whole) {
  return static_cast<double>(part.count()) / static_cast<double>(whole.count());
}

// Runs remove-logo to its end; returns its peak memory in KiB.
long RunCli(const std::vector<std::string>& files, int expected_status) {
  std::vector<std::string> args = {REMOVE_LOGO_CLI, "--blank-logo", BlankLogo()};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Its lines would drown the report.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) abort();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_status) abort();
  return usage.ru_maxrss;
}

// The core's patch and the floor in turn on the same files, in one process.
void BM_CoreAgainstFloor(benchmark::State& state) {
  LogoSlot slot;
  ReadSlot(slot);
  Clock::duration core{};
  Clock::duration floor{};
  for (auto _ : state) {
    floor += FloorOnTheBatch(slot);
    const auto start = Clock::now();
    for (const std::string& file : BatchFiles()) {
      if (PatchRcoFile(file.c_str(), slot) != Outcome::kSuccess) abort();
    }
    core += Clock::now() - start;
  }
  state.SetItemsProcessed(state.iterations() * kBatchFiles);
  state.counters["core_over_floor"] = Ratio(core, floor);
}
BENCHMARK(BM_CoreAgainstFloor)->Unit(benchmark::kMillisecond);

// One remove-logo call on the whole batch, start-up included, and the floor.
void BM_CliBatchAgainstFloor(benchmark::State& state) {
  LogoSlot slot;
  ReadSlot(slot);
  Clock::duration cli{};
  Clock::duration floor{};
  long peak_kib = 0;
  for (auto _ : state) {
    floor += FloorOnTheBatch(slot);
    const auto start = Clock::now();
    peak_kib = RunCli(BatchFiles(), 0);
    cli += Clock::now() - start;
  }
  state.SetItemsProcessed(state.iterations() * kBatchFiles);
  state.counters["cli_over_floor"] = Ratio(cli, floor);
  state.counters["peak_kib"] = static_cast<double>(peak_kib);
}
BENCHMARK(BM_CliBatchAgainstFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A wrong length is told from the file's size alone, so rejecting 4 GiB
// should cost no more than accepting 250 KiB.
void BM_RejectHugeNextToAcceptCorrect(benchmark::State& state) {
  LogoSlot slot;
  ReadSlot(slot);
  const std::string huge = MakeHugeSparseFile();
  const std::string correct = MakeFile("correct.rco", kRcoFileSize);
  Clock::duration reject{};
  Clock::duration accept{};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (PatchRcoFile(huge.c_str(), slot) != Outcome::kRcoSizeMismatch) abort();
    const auto middle = Clock::now();
    if (PatchRcoFile(correct.c_str(), slot) != Outcome::kSuccess) abort();
    reject += middle - start;
    accept += Clock::now() - middle;
  }
  state.counters["reject_over_accept"] = Ratio(reject, accept);
}
BENCHMARK(BM_RejectHugeNextToAcceptCorrect);

// Peak memory of the whole process: the same for a 4 GiB file as for one.
void BM_CliOneFile(benchmark::State& state) {
  const bool huge = state.range(0) != 0;
  const std::string file =
      huge ? MakeHugeSparseFile() : MakeFile("cli.rco", kRcoFileSize);
  long peak_kib = 0;
  for (auto _ : state) peak_kib = RunCli({file}, huge ? 1 : 0);
  state.counters["peak_kib"] = static_cast<double>(peak_kib);
}
BENCHMARK(BM_CliOneFile)
    ->ArgName("huge")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  g_dir = fs::temp_directory_path() /
          ("remove_logo_benchmark-" + std::to_string(std::random_device{}()));
  fs::create_directories(g_dir);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(g_dir);
  return 0;
}
