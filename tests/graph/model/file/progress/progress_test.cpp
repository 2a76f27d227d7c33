// The progress box of graph files: element lists of 320 elements or more
// show it while they are read or written, shorter ones and quiet reads do
// not. A click on Cancel, queued before the operation, shows whether the box
// was there: it ends the operation without a further message.
#include <gtest/gtest.h>

#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"
#include "tests/graph/model/file/graphfile_fixture.h"

using namespace graphtest;

namespace {

class GraphProgressTest : public DialogTest {
protected:
    ScratchDir dir;
    win::Point cancel{};
    void SetUp() override {
        DialogTest::SetUp();
        installElementClass(2, &kRectangleClass);
        installElementClass(64, &kGroupClass);
        // Where the box shows its Cancel button.
        ProgressBox* probe = openProgressBox(nullptr, "probe", 0);
        ASSERT_NE(probe, nullptr);
        win::test::processPending();
        cancel = centreOf(&probe->form, progressitem::cancel);
        closeProgressBox(probe);
        win::test::processPending();
        setMessageAnswer(0); // "stop the operation?": Yes
        clearShownMessages();
    }
    static void fill(TestDocument& t, int32_t count) {
        for (int32_t i = 0; i < count; ++i) t.rect(i, 0, i + 10, 10);
    }
    std::string path(const char* name) { return dir.file(name); }
    int16_t save(TestDocument& t, const char* name) {
        StreamFile f;
        EXPECT_EQ(createStream(&f, path(name).c_str()), 1);
        const int16_t ok = writeGraphFile(&t.d, &f, path(name).c_str());
        closeStream(&f);
        return ok;
    }
    int16_t load(TestDocument& t, const char* name, int16_t flags) {
        StreamFile f;
        EXPECT_EQ(openStream(&f, path(name).c_str(), 'r'), 1);
        const int16_t ok = readGraphFile(&t.d, &f, path(name).c_str(), flags);
        closeStream(&f);
        return ok;
    }
    // Runs the operation with a click on Cancel waiting; true when the box
    // took it.
    template <typename Operation>
    bool cancelled(Operation operation, int16_t* result) {
        clearShownMessages();
        win::test::queueClick(cancel);
        *result = operation();
        const bool taken = !win::test::hasQueuedInput();
        win::test::processPending();
        return taken;
    }
};

TEST_F(GraphProgressTest, LongListsShowTheBox) {
    struct Case {
        int32_t count;
        int16_t flags;
        bool box;
    };
    const Case cases[] = {
        {319, graphread::withCharts, false},
        {320, graphread::withCharts, true},
        {320, graphread::withCharts | graphread::quiet, false},
        {2000, graphread::elementsOnly | graphread::withCharts, true},
    };
    for (const Case& c : cases) {
        TestDocument t;
        fill(t, c.count);
        ASSERT_EQ(save(t, "LIST.QGF"), 1) << c.count;
        TestDocument read;
        int16_t result = 0;
        const bool box = cancelled([&] { return load(read, "LIST.QGF", c.flags); }, &result);
        EXPECT_EQ(box, c.box) << c.count << " flags " << c.flags;
        if (c.box) {
            EXPECT_EQ(result, 0) << c.count;
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::stopOperation})
                << "a cancel is no damaged file";
            for (int32_t i = 1; i <= read.count(); ++i) EXPECT_GE(read.at(i)->groupNumber, 0);
        } else {
            EXPECT_EQ(result, 1) << c.count;
            EXPECT_TRUE(shownMessages().empty());
        }
    }
}

TEST_F(GraphProgressTest, LongListsShowTheBoxWhileSaving) {
    for (int32_t count : {319, 320}) {
        TestDocument t;
        fill(t, count);
        int16_t result = 0;
        const bool box = cancelled([&] { return save(t, "SAVE.QGF"); }, &result);
        EXPECT_EQ(box, count >= 320) << count;
        EXPECT_EQ(result, count >= 320 ? 0 : 1) << count;
        EXPECT_EQ(shownMessageIds().size(), count >= 320 ? 1u : 0u) << count;
    }
}

} // namespace
