// The switch of unattended runs.
#include "platform/win/unattended.h"

#include <atomic>

namespace win {

namespace {

// Global: set for the length of an unattended run, read from any thread.
std::atomic<bool> unattended{false};

} // namespace

void setUnattendedBoxes(bool on) { unattended.store(on); }

bool areBoxesUnattended() { return unattended.load(); }

} // namespace win
