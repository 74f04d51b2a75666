#ifndef REMOVE_LOGO_RUN_PROCESS_H
#define REMOVE_LOGO_RUN_PROCESS_H

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

// A program run as a process: what it wrote and how it ended.
struct Result {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  std::string out;
  std::string err;
};

struct Launch {
  fs::path program;
  std::vector<std::string> args;  // in UTF-8
  fs::path directory;
  fs::path stdout_path = {};  // instead of the capture, when not empty
#ifdef _WIN32
  // A screen buffer of this process's console: both standard output and
  // error go to it, as in a Command Prompt, instead of the capture.
  void* console_screen = nullptr;
#else
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t open_files_limit = RLIM_INFINITY;
  bool drop_root = false;  // permissions bind root only through another user
#endif
};

// Runs the program with standard output and error captured in files in
// capture, and stops it if it has not ended within the time limit (longer
// by TEST_PATIENCE_FACTOR on an emulated machine). On POSIX systems, a
// program for another machine runs through the emulator that
// TEST_EMULATOR names.
Result RunProcess(const Launch& launch, const fs::path& capture);

#endif
