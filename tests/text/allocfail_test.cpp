// Every allocation of an edit failing in turn: the edit reports 0 with the
// error set, and the editor stays consistent (insertions and deletions
// either happen whole or not at all).
#include <cstring>
#include <functional>
#include <utility>

#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/text/text_fixture.h"
#include "text/runlist.h"
#include "text/textruns.h"

namespace {

// Repeats an edit on a fresh editor with the first, then the second, then the third allocation
// failing, until one attempt meets no failure. everyFailure does this for edits that start from
// the sample text: it arms the failure, runs the edit, disarms it and has expectConsistent compare
// the run, format and line tables with each other. The undo test has its own loop, because the
// deletion it replays must first succeed. The failure counter is shared by the whole program, so
// it is armed only around the call under test.
class AllocationFailureTest : public TextEditorTest {
protected:
    void TearDown() override {
        // Disarmed first, so that the base class cleans up with working allocations.
        failAllocation(0);
        TextEditorTest::TearDown();
    }
    TextEditor* sample() {
        // The text is 44 characters in three runs: offsets 0 to 26, 27 to 38 and 39 to 43. The
        // first and last share a format. The offsets used by the tests are chosen against these
        // borders.
        TextEditor* e = makeEditor(kMono, 12000, 12 * 2540);
        TextFormat a = format(kMono, 12000), b = format(kSans, 16000);
        append(e, "first words of a paragraph\n", &a);
        append(e, "second one, ", &b);
        append(e, "mixed", &a);
        // Drops the undo steps of the building itself; the replay test counts on finding exactly
        // one entry after its deletion.
        host.clearUndo();
        return e;
    }
    // Runs cover the text, table counts match, lines follow each other and
    // cover the text (with the empty line after a closing newline).
    void expectConsistent(const TextEditor* e, const std::string& where) {
        int32_t offset = 0;
        // Counts the runs using each format entry, to compare with the stored refCount: two runs
        // sharing an entry need a count of 2, and an entry without runs needs 0.
        std::vector<int32_t> refs(size_t(e->formats.count), 0);
        for (int32_t i = 0; i < getRunCount(e); ++i) {
            const TextRun* run = getRun(e, i);
            ASSERT_EQ(run->start, offset) << where;
            ASSERT_GT(run->length, 0) << where;
            // Both range checks must come before the index into refs.
            ASSERT_GE(run->format, 0) << where;
            ASSERT_LT(run->format, e->formats.count) << where;
            ++refs[size_t(run->format)];
            offset += run->length;
        }
        ASSERT_EQ(offset, e->length) << where;
        for (int32_t i = 0; i < e->formats.count; ++i)
            ASSERT_EQ(getFormatEntry(e, i)->refCount, refs[size_t(i)]) << where;
        int32_t start = 0, top = 0;
        for (int32_t i = 0; i < getLineCount(e); ++i) {
            const EditorLine* l = getEditorLine(e, i);
            ASSERT_EQ(l->start, start) << where << " line " << i;
            ASSERT_EQ(l->top, top) << where << " line " << i;
            start += l->length;
            top += l->height;
        }
        ASSERT_EQ(start, e->length) << where;
    }
    // Runs `edit` with the n-th allocation failing, n = 1, 2, ... until an
    // attempt meets no failure; `check` sees each failed attempt.
    void everyFailure(const std::function<int16_t(TextEditor*)>& edit,
                      const std::function<void(TextEditor*, const std::string& before)>& check) {
        // An edit with four allocations fails at n = 1 to 4 and runs clean at n = 5. The limit
        // ends the loop for an edit that never gets there.
        for (int32_t n = 1; n < 200; ++n) {
            TextEditor* e = sample();
            std::string before = textOf(e);
            // Armed only now, so the allocations of sample and textOf are not counted.
            failAllocation(n);
            int16_t result = edit(e);
            bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                EXPECT_EQ(result, 1);
                return;
            }
            std::string where = "failing allocation " + std::to_string(n);
            // An edit may meet a failed allocation and still succeed. Then only consistency is
            // checked; the error code and the unchanged text are asked for when it returns 0.
            if (result == 0) {
                EXPECT_EQ(e->error, kEditorNoMemory) << where;
            }
            expectConsistent(e, where);
            if (result == 0) {
                check(e, before);
            }
        }
        ADD_FAILURE() << "the edit never ran without a failure";
    }
};

TEST_F(AllocationFailureTest, InsertionHappensWholeOrNotAtAll) {
    everyFailure(
        [](TextEditor* e) {
            setEditorCaret(e, 10, 1, 0);
            bracketEditorChange(e, 1, 0);
            // The result is kept so that the bracket can be closed on failure too. The length 15
            // includes the newline and the last blank.
            int16_t r = insertEditorChars(e, "inserted\nlines ", 15, nullptr);
            bracketEditorChange(e, 0, ids::framework::inserting);
            return r;
        },
        [this](TextEditor* e, const std::string& before) { EXPECT_EQ(textOf(e), before); });
}

TEST_F(AllocationFailureTest, InsertionOfManyRunsHappensWholeOrNotAtAll) {
    // Into the middle of a run: the first run takes the format before the
    // caret, the last the one after it, and two formats are new.
    RunList list;
    // The list is built once, before any failure is armed, and each attempt inserts the same list.
    const TextFormat mono = format(kMono, 12000), roman = format(kRoman, 9000), sans = format(kSans, 30000);
    for (const auto& [text, f] :
         {std::pair{"joins", &mono}, {" new\n", &roman}, {"big ", &sans}, {"more", &roman}, {" joins", &mono}})
        ASSERT_TRUE(appendRunList(&list, text, static_cast<int32_t>(std::strlen(text)), *f));
    everyFailure(
        [&list](TextEditor* e) {
            setEditorCaret(e, 10, 1, 0);
            bracketEditorChange(e, 1, 0);
            int16_t r = insertEditorRuns(e, list);
            bracketEditorChange(e, 0, ids::framework::inserting);
            return r;
        },
        [this](TextEditor* e, const std::string& before) { EXPECT_EQ(textOf(e), before); });
    TextEditor* e = sample();
    setEditorCaret(e, 10, 1, 0);
    ASSERT_EQ(insertEditorRuns(e, list), 1);
    EXPECT_EQ(textOf(e), "first wordjoins new\nbig more joinss of a paragraph\nsecond one, mixed");
    expectConsistent(e, "no failure");
    // The caret's run, cut in two, takes both ends; three runs go between.
    EXPECT_EQ(getRunCount(e), 7);
}

TEST_F(AllocationFailureTest, DeletionHappensWholeOrNotAtAll) {
    everyFailure(
        [](TextEditor* e) {
            bracketEditorChange(e, 1, 0);
            // The range begins in the first run and ends in the second, so the newline at offset
            // 26 goes and two paragraphs are joined.
            int16_t r = deleteEditorText(e, 5, 33);
            bracketEditorChange(e, 0, ids::framework::deleting);
            return r;
        },
        [this](TextEditor* e, const std::string& before) { EXPECT_EQ(textOf(e), before); });
}

TEST_F(AllocationFailureTest, FormatChangeKeepsRunsAndLinesConsistent) {
    everyFailure(
        [this](TextEditor* e) {
            // From inside the first run to inside the last, so both end runs have to be split and
            // the middle one changes whole.
            TextPos a{3, 0}, c{40, 0};
            setEditorSelection(e, &a, &c, 1, 0);
            TextFormat change = format(kRoman, 20000);
            bracketEditorChange(e, 1, 0);
            int16_t r = applyEditorFormat(e, &change, -1, -1, kChangeFont | kChangeSize, 0, 0);
            bracketEditorChange(e, 0, ids::framework::formatting);
            return r;
        },
        [this](TextEditor* e, const std::string& before) { EXPECT_EQ(textOf(e), before); });
}

TEST_F(AllocationFailureTest, UndoReplayUnderFailuresKeepsTheEditorConsistent) {
    for (int32_t n = 1; n < 200; ++n) {
        TextEditor* e = sample();
        bracketEditorChange(e, 1, 0);
        ASSERT_EQ(deleteEditorText(e, 5, 33), 1);
        bracketEditorChange(e, 0, ids::framework::deleting);
        ASSERT_EQ(host.undo.size(), 1u);
        // Taking the entry out of the host's list leaves its steps to this test, which frees them
        // after the replay.
        HostUndoEntry entry = host.undo.back();
        host.undo.pop_back();
        failAllocation(n);
        // The replay may stop part way, so its text is not compared; only consistency is required.
        undoEditorSteps(e, entry.steps, entry.label);
        bool failed = allocationFailed();
        failAllocation(0);
        freeUndoBlock(entry.steps);
        expectConsistent(e, "failing allocation " + std::to_string(n));
        // Tested after the consistency check, so the clean replay is checked too.
        if (!failed) return;
    }
    ADD_FAILURE() << "the replay never ran without a failure";
}

} // namespace
