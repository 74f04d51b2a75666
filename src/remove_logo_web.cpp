// The web page's way into the core: the page asks it to check the files'
// lengths from their sizes, then puts the two files into the in-memory file
// system under these paths and asks for the outcome.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "blank_logo.h"

namespace {

constexpr char kBlankLogoPath[] = "/blanklogo.bin";
constexpr char kRcoPath[] = "/theme.rco";

Outcome ToOutcome(int outcome) { return static_cast<Outcome>(outcome); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* PageBlankLogoPath() { return kBlankLogoPath; }

EMSCRIPTEN_KEEPALIVE const char* PageRcoPath() { return kRcoPath; }

EMSCRIPTEN_KEEPALIVE double PageUnreadableLength() {
  return static_cast<double>(kUnreadable);
}

// The browser's sizes are Numbers: whole, and below 2^53, so exact as
// 64-bit lengths.
EMSCRIPTEN_KEEPALIVE int PageCheckLengths(double blank_logo_length,
                                          double rco_length) {
  return static_cast<int>(
      CheckLengths(static_cast<std::int64_t>(blank_logo_length),
                   static_cast<std::int64_t>(rco_length)));
}

EMSCRIPTEN_KEEPALIVE int PageRemoveLogo() {
  return static_cast<int>(RemoveLogo(kBlankLogoPath, kRcoPath));
}

EMSCRIPTEN_KEEPALIVE int PageSucceeded(int outcome) {
  return ToOutcome(outcome) == Outcome::kSuccess;
}

EMSCRIPTEN_KEEPALIVE const char* PageOutcomeText(int outcome) {
  return OutcomeText(ToOutcome(outcome));
}

EMSCRIPTEN_KEEPALIVE const char* PageOutcomeCaption(int outcome) {
  return OutcomeCaption(ToOutcome(outcome));
}

}
