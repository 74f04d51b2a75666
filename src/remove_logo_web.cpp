// The web page's way into the core: the page puts the two files into the
// in-memory file system under these paths and asks for the outcome.
#include <emscripten/emscripten.h>

#include <algorithm>

#include "blank_logo.h"

namespace {

constexpr char kBlankLogoPath[] = "/blanklogo.bin";
constexpr char kRcoPath[] = "/theme.rco";

// Every longer file gets the outcome of one this long, so a longer file
// need not be shown to the core at its own length; nor could it be, with a
// 32-bit long.
constexpr long kLongestLengthTold = std::max(kRcoFileSize, kLogoSlotSize) + 1;

Outcome ToOutcome(int outcome) { return static_cast<Outcome>(outcome); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* PageBlankLogoPath() { return kBlankLogoPath; }

EMSCRIPTEN_KEEPALIVE const char* PageRcoPath() { return kRcoPath; }

EMSCRIPTEN_KEEPALIVE long PageLongestLengthTold() {
  return kLongestLengthTold;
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
