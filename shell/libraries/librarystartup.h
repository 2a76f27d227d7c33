// The library windows' part of the program's start: what the shell, which
// lies below them, asks of them through its operation tables, installed
// before the program runs.
#pragma once

// Installs the library windows' operation tables. Called once before the
// program starts (by `main` and by the tests that start the program the way
// it does).
void installLibraryWindows();
