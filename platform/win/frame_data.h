// The state a frame keeps beside its window, shared by the frame's files;
// internal.
#pragma once
#include <cstdint>

#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/pointer.h"
#include "platform/win/types.h"

namespace win {

struct FrameData {
    uint32_t flags = 0;
    Bounds restore;
    bool hasRestore = false;
    // Sizing by the border.
    uint32_t track = 0; // tf edges, 0 when not tracking
    Point trackStart;
    Bounds trackFrom;
    TrackInfo info;
};

// The data of a frame, null for other windows.
FrameData* frameData(Hwnd frame);
FrameData& addFrameData(Hwnd frame);
void dropFrameData(Hwnd frame);
int32_t minMaxButtons(uint32_t flags);

// Sizing by the border (frame_sizing.cpp).
uint32_t edgesAt(Hwnd frame, Point p);
Pointer pointerForEdges(uint32_t edges);
void defaultTrackInfo(Hwnd frame, TrackInfo& ti);
void startSizing(Hwnd frame, Point p, uint32_t edges);
void trackSizing(Hwnd frame, FrameData& d, Point p);
// Turns minimize, maximize and restore into the frame's new rectangle.
void adjustMinMax(Hwnd frame, WindowPos& wp);

} // namespace win
