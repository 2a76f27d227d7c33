// Change brackets, undo steps, merging of typed characters and replay.
#include <cstring>

#include "resources/stringids.h"
#include "tests/text/text_fixture.h"
#include "text/textruns.h"

namespace {

using UndoTest = TextEditorTest;

// Copies four bytes of the step's raw data at byte offset `at`. memcpy is used because the data
// need not be aligned for an int32_t. There is no bounds check, so at + 4 must not exceed the size
// of the data.
int32_t stepInt(const UndoStep& step, int at) {
    int32_t value;
    std::memcpy(&value, static_cast<const char*>(step.data) + at, 4);
    return value;
}

// The looked-up item is dereferenced unchecked, so `i` counts from 0 and must stay below
// entry.steps->count. The reference is good only until the entry's steps are freed.
const UndoStep& stepOf(const HostUndoEntry& entry, int32_t i) {
    return *static_cast<const UndoStep*>(getArrayItem(entry.steps, i));
}

// Sends one key call per character, so merging is exercised as in real typing. The cast to uint8_t
// keeps bytes above 0x7F from turning negative. Keys such as Enter and Delete go in with 2 as
// third argument instead of 1.
void type(TextEditor* e, const std::string& s) {
    for (char c : s) handleEditorKey(e, static_cast<uint8_t>(c), 1, 0);
}

// Text and the format of every character.
struct Snapshot {
    std::string text;
    std::vector<std::pair<int16_t, int32_t>> formats; // font, size
    bool operator==(const Snapshot&) const = default;
};

// Asks for the format character by character instead of copying the runs, so two texts whose runs
// are cut differently but look the same compare equal. A test that cares about the runs must
// compare formats.count itself.
Snapshot snapshotOf(const TextEditor* e) {
    Snapshot s;
    // assign copies exactly e->length characters and does not stop at a terminator, so a null text
    // is only valid together with length 0.
    s.text.assign(e->text ? e->text : "", size_t(e->length));
    for (int32_t i = 0; i < e->length; ++i) {
        TextFormat f;
        getFormatAt(e, i, &f);
        s.formats.emplace_back(f.font, f.size);
    }
    return s;
}

TEST_F(UndoTest, TypingFiveCharactersGivesOneEntryOfLengthFive) {
    TextEditor* e = makeEditor();
    type(e, "hello");
    EXPECT_EQ(textOf(e), "hello");
    ASSERT_EQ(host.undo.size(), 1u);
    const HostUndoEntry& entry = host.undo[0];
    EXPECT_EQ(entry.label, ids::framework::typing);
    ASSERT_EQ(entry.steps->count, 1);
    EXPECT_EQ(stepOf(entry, 0).kind, kStepTyped);
    EXPECT_EQ(stepInt(stepOf(entry, 0), 0), 0);
    EXPECT_EQ(stepInt(stepOf(entry, 0), 4), 5);
    // The first key pushes the entry and each of the other four is merged into it: 1 + 4 = 5
    // characters. The size follows the same count, 12 + 8 = 20 after the first key and 24 after
    // the last.
    EXPECT_EQ(host.merged, 4);
    EXPECT_EQ(entry.size, 12 + 8 + 4); // one step of 8 bytes, grown by each merge
}

TEST_F(UndoTest, NewlineStartsANewEntry) {
    TextEditor* e = makeEditor();
    type(e, "ab");
    handleEditorKey(e, 1, 2, 0); // Enter
    type(e, "cd");
    EXPECT_EQ(textOf(e), "ab\ncd");
    // The newline neither joins the "ab" before it nor takes in the "cd" after it, which leaves
    // three entries: typed, insert, typed.
    ASSERT_EQ(host.undo.size(), 3u);
    EXPECT_EQ(stepOf(host.undo[1], 0).kind, kStepInsert);
    EXPECT_EQ(stepInt(stepOf(host.undo[2], 0), 4), 2);
}

TEST_F(UndoTest, TypingOverASelectionMergesIntoItsInsertStep) {
    TextEditor* e = makeEditor();
    append(e, "abcdef");
    host.clearUndo();
    // The end position is exclusive: 1 to 4 selects "bcd", so "a" and "ef" remain around the typed
    // text.
    TextPos a{1, 0}, c{4, 0};
    setEditorSelection(e, &a, &c, 1, 0);
    type(e, "XY");
    EXPECT_EQ(textOf(e), "aXYef");
    ASSERT_EQ(host.undo.size(), 1u);
    // Replacing the selection is one entry of two steps, the deletion and then the insertion. "Y"
    // merges into the second step, whose length grows to 2, and a single undo therefore brings
    // "bcd" back.
    ASSERT_EQ(host.undo[0].steps->count, 2);
    EXPECT_EQ(stepOf(host.undo[0], 0).kind, kStepDelete);
    EXPECT_EQ(stepInt(stepOf(host.undo[0], 1), 4), 2);
    undoLast(e);
    EXPECT_EQ(textOf(e), "abcdef");
}

TEST_F(UndoTest, UndoingADeletionRestoresTextAndFormatsAndItsUndoDeletesAgain) {
    TextEditor* e = makeEditor();
    TextFormat a = format(kMono, 12000), b = format(kSans, 18000), c = format(kRoman, 9000);
    append(e, "mono ", &a);
    append(e, "sans ", &b);
    append(e, "roman", &c);
    host.clearUndo();
    Snapshot before = snapshotOf(e);
    // The range starts inside the first format run and ends inside the third, swallowing the
    // second whole: "mo" and "an" survive of "mono sans roman". Undo has to rebuild all three
    // runs.
    TextPos from{2, 0}, to{13, 0};
    setEditorSelection(e, &from, &to, 1, 0);
    handleEditorKey(e, 10, 2, 0); // Delete
    EXPECT_EQ(textOf(e), "moan");
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(host.undo[0].label, ids::framework::deleting);
    Snapshot after = snapshotOf(e);
    undoLast(e);
    EXPECT_EQ(snapshotOf(e), before);
    ASSERT_EQ(host.undo.size(), 1u); // the inverse entry
    EXPECT_EQ(host.undo[0].label, ids::framework::deleting);
    undoLast(e);
    EXPECT_EQ(snapshotOf(e), after);
}

TEST_F(UndoTest, FormatChangeUndoesExactly) {
    TextEditor* e = makeEditor();
    append(e, "first line\nsecond line");
    host.clearUndo();
    Snapshot before = snapshotOf(e);
    int32_t formatsBefore = e->formats.count;
    // The range crosses the line break at index 10, so the change touches both lines.
    TextPos a{3, 0}, c{15, 0};
    setEditorSelection(e, &a, &c, 1, 0);
    TextFormat change = format(kSansBold, 24000);
    bracketEditorChange(e, 1, 0);
    // No range is named here (-1, -1); the change lands on the selection made above, as the checks
    // of characters 2 and 3 show.
    ASSERT_EQ(applyEditorFormat(e, &change, -1, -1, kChangeFont | kChangeSize, 0, 1), 1);
    bracketEditorChange(e, 0, ids::framework::formatting);
    Snapshot changed = snapshotOf(e);
    EXPECT_EQ(changed.formats[3], std::make_pair(kSansBold, 24000));
    EXPECT_EQ(changed.formats[2], std::make_pair(kMono, 12000));
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(host.undo[0].label, ids::framework::formatting);
    undoLast(e);
    EXPECT_EQ(snapshotOf(e), before);
    // The snapshot cannot see runs left split at 3 and 15 with equal formats on both sides, so the
    // number of runs is compared too.
    EXPECT_EQ(e->formats.count, formatsBefore);
    undoLast(e); // undo of the undo applies the change again
    EXPECT_EQ(snapshotOf(e), changed);
}

TEST_F(UndoTest, RedoReplaysWithoutRecording) {
    TextEditor* e = makeEditor();
    type(e, "abc");
    // Copies the entry, whose `steps` still points to the same block. After the pop this test owns
    // that block: it is replayed again below and freed at the end.
    HostUndoEntry typed = host.undo.back();
    host.undo.pop_back();
    undoEditorSteps(e, typed.steps, typed.label);
    EXPECT_EQ(textOf(e), "");
    ASSERT_EQ(host.undo.size(), 1u); // the inverse: a delete step
    HostUndoEntry inverse = host.undo.back();
    host.undo.pop_back();
    ASSERT_EQ(redoEditorSteps(e, typed.steps, typed.label), 1); // nothing to delete: the typed range is gone
    EXPECT_TRUE(host.undo.empty());
    // Replaying the inverse puts "abc" back. Unlike undoEditorSteps, which pushed an inverse,
    // neither redo may leave an entry with the host.
    ASSERT_EQ(redoEditorSteps(e, inverse.steps, inverse.label), 1);
    EXPECT_EQ(textOf(e), "abc");
    EXPECT_TRUE(host.undo.empty());
    freeUndoBlock(typed.steps);
    freeUndoBlock(inverse.steps);
}

TEST_F(UndoTest, WithRecordingOffNothingIsPushed) {
    TextEditor* e = makeEditor();
    e->state &= static_cast<uint8_t>(~kStateUndoOn);
    type(e, "abc");
    handleEditorKey(e, 11, 2, 0);
    EXPECT_EQ(textOf(e), "ab");
    EXPECT_TRUE(host.undo.empty());
    // With the state bit cleared no step is even gathered in the editor, so there is nothing left
    // over to be pushed later.
    EXPECT_EQ(e->undoSteps.count, 0);
}

TEST_F(UndoTest, ARefusedPushKeepsTheSteps) {
    TextEditor* e = makeEditor();
    host.refusePush = true;
    type(e, "a");
    // The step of the refused push waits in the editor. The next accepted push hands over both
    // steps in one entry, "a" and "b" unmerged, and only then is the editor's list emptied.
    EXPECT_EQ(e->undoSteps.count, 1);
    host.refusePush = false;
    type(e, "b");
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(host.undo[0].steps->count, 2);
    EXPECT_EQ(e->undoSteps.count, 0);
}

// Without a host table every call-back takes its default: the push is
// refused, so the editor keeps its steps, and nothing merges or is told.
TEST_F(UndoTest, AnEditorWithoutHostKeepsItsSteps) {
    // Static, so that the table's address stays valid after the loop, when the editors may still
    // refer to it.
    static constexpr EditorHost emptyHost{};
    // Covers both a missing table and a table without call-backs. The cast gives both list
    // elements the same pointer type, which the loop over a braced list needs.
    for (const EditorHost* table : {static_cast<const EditorHost*>(nullptr), &emptyHost}) {
        TextEditor* e = makeEditor();
        setEditorHost(e, table);
        type(e, "ab\rc");
        handleEditorKey(e, 11, 2, 0);
        // The typed carriage return is stored as a newline, and key 11 removes the "c" before the
        // caret.
        EXPECT_EQ(textOf(e), "ab\n");
        EXPECT_GE(e->undoSteps.count, 3); // the typing, the newline, the deletion
        EXPECT_TRUE(host.undo.empty());
        EXPECT_TRUE(host.notes.empty());
        EXPECT_EQ(host.merged, 0);
    }
}

TEST_F(UndoTest, NotificationsWaitForTheBracketsEnd) {
    TextEditor* e = makeEditor();
    host.notes.clear();
    bracketEditorChange(e, 1, 0);
    insertEditorChars(e, "xyz", 3, nullptr);
    EXPECT_TRUE(host.notes.empty());
    bracketEditorChange(e, 0, ids::framework::inserting);
    // One notification of each kind for the whole bracket, the selection before the text, although
    // three characters went in.
    EXPECT_EQ(host.notes, (std::vector<int32_t>{kNotifySelection, kNotifyText}));
    EXPECT_EQ(host.undo.back().label, ids::framework::inserting);
}

TEST_F(UndoTest, PasteThenCutAsLabelledChanges) {
    TextEditor* e = makeEditor();
    append(e, "0123456789");
    host.clearUndo();
    // Cut 2..5 (the copy belongs to the clipboard commands), then paste it at the end.
    std::string clip = textOf(e).substr(2, 3);
    TextPos a{2, 0}, c{5, 0};
    setEditorSelection(e, &a, &c, 1, 0);
    bracketEditorChange(e, 1, 0);
    deleteEditorSelection(e);
    bracketEditorChange(e, 0, ids::framework::cutting);
    // e->length is read after the cut and is 7 by now, so the paste lands behind "0156789".
    setEditorCaret(e, e->length, 1, 0);
    bracketEditorChange(e, 1, 0);
    insertEditorChars(e, clip.data(), int32_t(clip.size()), nullptr);
    bracketEditorChange(e, 0, ids::framework::inserting);
    EXPECT_EQ(textOf(e), "0156789234");
    ASSERT_EQ(host.undo.size(), 2u);
    EXPECT_EQ(host.undo[0].label, ids::framework::cutting);
    EXPECT_EQ(host.undo[1].label, ids::framework::inserting);
    undoLast(e);
    EXPECT_EQ(textOf(e), "0156789");
    // The inverse entry would go to the window's redo list; drop it here.
    freeUndoBlock(host.undo.back().steps);
    // Without this pop the next undoLast would replay the inverse and paste "234" again instead of
    // undoing the cut.
    host.undo.pop_back();
    undoLast(e);
    EXPECT_EQ(textOf(e), "0123456789");
}

} // namespace
