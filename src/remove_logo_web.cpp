// The web page's way into the core: the page asks it to check the files'
// lengths from their sizes, then hands it the two files' bytes in these
// buffers and takes the patched bytes back.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "blank_logo.h"

namespace {

// One byte more than each file may hold: a file that grew since it was
// chosen is told by its length and never copied in.
unsigned char g_blank_logo[kLogoSlotSize + 1];
unsigned char g_rco[kRcoFileSize + 1];

Outcome ToOutcome(int outcome) { return static_cast<Outcome>(outcome); }

// The browser's sizes are Numbers: whole, and below 2^53, so exact as
// 64-bit lengths.
std::int64_t ToLength(double length) { return static_cast<std::int64_t>(length); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE unsigned char* PageBlankLogoBuffer() { return g_blank_logo; }

EMSCRIPTEN_KEEPALIVE unsigned char* PageRcoBuffer() { return g_rco; }

EMSCRIPTEN_KEEPALIVE double PageBlankLogoCapacity() { return sizeof g_blank_logo; }

EMSCRIPTEN_KEEPALIVE double PageRcoCapacity() { return sizeof g_rco; }

EMSCRIPTEN_KEEPALIVE double PageUnreadableLength() {
  return static_cast<double>(kUnreadable);
}

EMSCRIPTEN_KEEPALIVE int PageCheckLengths(double blank_logo_length,
                                          double rco_length) {
  return static_cast<int>(
      CheckLengths(ToLength(blank_logo_length), ToLength(rco_length)));
}

// On the buffers, with each file's length as read: bytes are only there
// for lengths that fit.
EMSCRIPTEN_KEEPALIVE int PageRemoveLogo(double blank_logo_length,
                                        double rco_length) {
  return static_cast<int>(RemoveLogoFromBytes(g_blank_logo,
                                              ToLength(blank_logo_length),
                                              g_rco, ToLength(rco_length)));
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
