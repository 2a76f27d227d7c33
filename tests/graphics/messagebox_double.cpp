// A message box double: records the identifiers that graphics code reports.
#include <vector>

#include "framework/messagebox.h"
#include "tests/graphics/recording_driver.h"

std::vector<StringId> shownMessages;

int16_t showMessage(StringId id, int16_t, ...) {
  shownMessages.push_back(id);
  return 0;
}

int16_t showPlainMessage(StringId id) {
  shownMessages.push_back(id);
  return 0;
}

int16_t askMessage(StringId id) { return showPlainMessage(id); }

int16_t alertMessage(StringId id) { return showPlainMessage(id); }
