// Undo steps of a TextEditor and the change brackets that group them into
// one entry of the host's undo list.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/stringid.h"

struct TextEditor;

// Step kinds.
inline constexpr int16_t kStepInsert = 1;
inline constexpr int16_t kStepTyped = 2;
inline constexpr int16_t kStepDelete = 3;
inline constexpr int16_t kStepFormat = 4;

// One recorded edit; owns its data block (allocMem).
//  insert, typed: int32 start, int32 length
//  delete: int32 start, int32 record length, the deleted range as a text snapshot
//  format: base TextFormat, int32 cursor, int32 run count, int32 format count,
//          the runs, the format table entries
struct UndoStep {
    int16_t kind;
    int32_t size;
    void* data;
};

void bracketEditorChange(TextEditor* editor, int16_t begin, StringId label);
void notifyEditorChange(TextEditor* editor, int32_t what);
int16_t recordInsertStep(TextEditor* editor, int32_t start, int32_t length, int16_t typed);
int16_t recordDeleteStep(TextEditor* editor, int32_t start, int32_t length);
int16_t recordFormatStep(TextEditor* editor);
int16_t commitUndoSteps(TextEditor* editor, StringId label);
int16_t undoEditorSteps(TextEditor* editor, DynArray* steps, StringId label);
int16_t redoEditorSteps(TextEditor* editor, DynArray* steps, StringId label);
// Frees every step's data and the list's storage (the record stays).
void freeUndoSteps(DynArray* steps);
// freeUndoSteps and the record itself (a list handed over by pushUndo).
void freeUndoBlock(DynArray* steps);
// 1 when steps are recorded now (recording on, inside a bracket or replay).
bool isRecordingUndo(const TextEditor* editor);
