// The preferences notebook: nine pages (general, directories, start-up,
// clipboard, screen, table, chart, and the two curve style set pages) that
// show copies of the program's settings; only OK stores them.
#pragma once
#include <cstdint>

struct QplForm;

// The pages in the order the notebook shows them.
namespace prefpage {
constexpr int16_t general = 0, directories = 1, startup = 2, clipboard = 3, screen = 4, table = 5, chart = 6,
                  lineSet = 7, fillSet = 8, count = 9;
} // namespace prefpage

// Runs the dialog and returns after it closed. Nothing changes unless it
// ends with OK; the page showing at the end is shown first next time.
void runPreferencesDialog();
// While the dialog runs: its notebook form and the form of the page of that
// order; null otherwise. For the help of the running dialog and for scripts.
QplForm* getPreferencesForm();
QplForm* getPreferencesPage(int16_t order);
