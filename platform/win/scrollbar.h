// The scroll bar control: a range, a position, a thumb sized to the visible
// part of a total, line and page steps. It tells its owner of every user
// action with msg::hScroll or msg::vScroll: mp1 its id, mp2
// makeParam(position, sb command), where the position is the one the action
// leads to (clamped to the range; while the thumb is dragged, where it is).
// The owner moves the bar with sbm::setPos.
#pragma once
#include <cstdint>

#include "platform/win/messages.h"

namespace win {

namespace sbs {
constexpr uint32_t horz = 0x0000;
constexpr uint32_t vert = 0x0001;
} // namespace sbs

namespace sbm {
constexpr uint32_t setScrollBar = msg::firstControlMessage + 0x10; // mp1 position, mp2 makeParam(first, last)
constexpr uint32_t setPos = msg::firstControlMessage + 0x11;       // mp1 position
constexpr uint32_t queryPos = msg::firstControlMessage + 0x12;     // result: position
constexpr uint32_t queryRange = msg::firstControlMessage + 0x13;   // result: makeParam(first, last)
constexpr uint32_t setThumbSize = msg::firstControlMessage + 0x14; // mp1 makeParam(visible, total)
constexpr uint32_t setSteps = msg::firstControlMessage + 0x15;     // mp1 line step, mp2 page step
} // namespace sbm

} // namespace win
