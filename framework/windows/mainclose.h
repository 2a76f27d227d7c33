// The close of the main window that closeMainWindow posts (window.h).
#pragma once

// Whether that close is posted and not yet taken by the main window.
bool isMainClosePending();
