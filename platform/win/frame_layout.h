// Geometry of frames, shared by the frame and its controls; internal.
#pragma once
#include "platform/win/types.h"

namespace win {

int32_t frameBorderWidth(uint32_t flags);
bool hasTitleRow(uint32_t flags);
// Lays out the controls of a frame for its current size.
void layoutFrame(Hwnd frame);
// Frame-side data reached by the controls.
bool isFrameTracking(Hwnd frame);
Hwnd frameOfControl(Hwnd control);

// Procedures of the window system's own classes.
MsgResult frameWindowProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2);
MsgResult titleBarProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2);
MsgResult sysMenuProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2);
MsgResult minMaxProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2);
MsgResult scrollBarProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2);
MsgResult messageBoxProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2);

} // namespace win
