// Undo recording switched off for a bulk change of a table and back to
// what it was when the scope ends.
#pragma once
#include <cstdint>

#include "table/tabledocument.h"

class RecordingPause {
public:
    explicit RecordingPause(TableDocument* doc) : doc_(doc), was_(doc->flags & tableflag::undoOn) {
        doc->flags &= static_cast<uint8_t>(~tableflag::undoOn);
    }
    ~RecordingPause() { doc_->flags |= was_; }
    RecordingPause(const RecordingPause&) = delete;
    RecordingPause& operator=(const RecordingPause&) = delete;

private:
    TableDocument* doc_;
    uint8_t was_;
};
