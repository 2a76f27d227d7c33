// The job window: a list view of copies of the job rows (so that drawing it
// needs no lock), one row a job, refreshed when the job list changes. Its
// frame rectangle is remembered across openings. GUI thread.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "views/listview.h"
#include "framework/windows/jobs.h"

// Opens the job window, or raises it when it is open.
void showJobWindow();
// Fills the open job window with copies of the job rows; redraws when asked.
void refreshJobWindow(int16_t redraw);
// The frame rectangle used by the next opening (the shell stores it in the
// settings). getJobWindowPos answers 1 while the window is open, else 0; it
// fills the rectangle either way.
void saveJobWindowPos(const Rect* frame);
int16_t getJobWindowPos(Rect* frame);
// The open job window's list (items are JobEntry copies), or null.
QplListView* getJobWindowList();
// The table that lets the job list open the job window.
extern const JobWindowOps kJobWindowOps;
