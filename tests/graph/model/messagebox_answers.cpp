// Records message boxes and answers them with messageAnswer.
#include "tests/graph/model/messagebox_answers.h"

#include "framework/messagebox.h"

// Nothing here empties the list or resets the answer, so both carry over from one call to the
// next.
std::vector<StringId> shownMessages;
int16_t messageAnswer = 0;

// The further arguments are not read; only the id is kept.
int16_t showMessage(StringId id, int16_t, ...) {
    shownMessages.push_back(id);
    return messageAnswer;
}

int16_t showPlainMessage(StringId id) {
    shownMessages.push_back(id);
    return messageAnswer;
}

int16_t askMessage(StringId id) { return showPlainMessage(id); }

int16_t alertMessage(StringId id) { return showPlainMessage(id); }
