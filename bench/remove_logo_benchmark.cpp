// What patching costs: one file in process, a wrong-sized 4 GiB file next to
// a correct one, and remove-logo on a batch of 1000 files, with the memory
// the process needed.
#include "blank_logo.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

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

void ReadSlot(LogoSlot& slot) {
  if (ReadBlankLogo(BlankLogo().c_str(), slot) != Outcome::kSuccess) abort();
}

// Runs remove-logo to its end; returns its peak memory in KiB.
long RunCli(const std::vector<std::string>& files) {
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
  return usage.ru_maxrss;
}

void BM_PatchOneFile(benchmark::State& state) {
  LogoSlot slot;
  ReadSlot(slot);
  const std::string rco = MakeFile("one.rco", kRcoFileSize);
  for (auto _ : state) {
    if (PatchRcoFile(rco.c_str(), slot) != Outcome::kSuccess) abort();
  }
  state.SetBytesProcessed(state.iterations() * kRcoFileSize);
}
BENCHMARK(BM_PatchOneFile);

// A wrong length is told from the file's size alone, so rejecting 4 GiB
// should cost no more than accepting 250 KiB.
void BM_RejectHugeNextToAcceptCorrect(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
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
  state.counters["reject_over_accept"] =
      static_cast<double>(reject.count()) / static_cast<double>(accept.count());
}
BENCHMARK(BM_RejectHugeNextToAcceptCorrect);

void BM_CliBatchOf1000Files(benchmark::State& state) {
  std::vector<std::string> files;
  for (int i = 0; i < kBatchFiles; ++i) {
    files.push_back(MakeFile("batch" + std::to_string(i) + ".rco", kRcoFileSize));
  }
  long peak_kib = 0;
  for (auto _ : state) peak_kib = RunCli(files);
  state.SetItemsProcessed(state.iterations() * kBatchFiles);
  state.counters["peak_kib"] = static_cast<double>(peak_kib);
}
BENCHMARK(BM_CliBatchOf1000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak memory of the whole process: the same for a 4 GiB file as for one.
void BM_CliOneFile(benchmark::State& state) {
  const std::string file = state.range(0) == 0
                               ? MakeFile("cli.rco", kRcoFileSize)
                               : MakeHugeSparseFile();
  long peak_kib = 0;
  for (auto _ : state) peak_kib = RunCli({file});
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
