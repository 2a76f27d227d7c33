// System texts: a new page gets the chosen texts 0.5 cm in from its lower
// left corner, the date above the file name; the date's form follows the
// two resource texts; a new file name reaches the file-name text.
#include <cstring>
#include <string>

#include "editing_fixture.h"
#include "graph/editor/systemtexts.h"
#include "graph/model/elements/textelement.h"

namespace {

// `text` has the form of `pattern`, where '9' stands for any digit.
bool hasForm(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
    }
    return true;
}

SystemTextChoice chosen{};

void createChosenTexts(GraphDocument* d) { createSystemTexts(d, chosen); }

constexpr GraphServiceOps kSystemTextServices{
    .createSystemTexts = createChosenTexts,
    .refreshSystemText = refreshSystemText,
};

} // namespace

class SystemTextsTest : public EditingTest {
protected:
    void TearDown() override {
        if (page) destroyWindow(page);
        win::test::processPending();
        EditingTest::TearDown();
    }
    // A new page through the graph window's own path for new documents.
    GraphDocument* openPage(SystemTextChoice choice) {
        chosen = choice;
        setGraphServiceOps(&kSystemTextServices);
        page = openNew();
        return page ? doc(page) : nullptr;
    }
    static TextElement* textAt(GraphDocument* pd, int32_t position) {
        return static_cast<TextElement*>(getRecord(pd->elements, position));
    }
    static std::string textOf(const TextElement* t) {
        return std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
    static std::string nameOf(TextElement* t) {
        char name[300] = {};
        getElementProperty(&t->header, propertycode::name, name);
        return name;
    }
    QplWindow* page = nullptr;
};

TEST_F(SystemTextsTest, ANewPageGetsTheFileNameAndTheDateAboveItNearTheLowerLeftCorner) {
    GraphDocument* pd = openPage({1, 0, 1});
    ASSERT_NE(pd, nullptr);
    ASSERT_EQ(countRecords(pd->elements, 1), 2);
    TextElement* fileName = textAt(pd, 1);
    TextElement* date = textAt(pd, 2);
    ASSERT_EQ(fileName->header.type, elementtype::text);
    ASSERT_EQ(date->header.type, elementtype::text);
    EXPECT_EQ(nameOf(fileName), "SysTextFilename");
    EXPECT_EQ(nameOf(date), "SysTextDate");
    EXPECT_EQ(textOf(fileName), pd->fileName);
    // The shipped resource texts differ: the date is written year first.
    EXPECT_TRUE(hasForm(textOf(date), "9999-99-99")) << textOf(date);
    const int32_t left = pd->pageX + 5000;
    const int32_t bottom = pd->pageY + pd->pageHeight - 5000;
    EXPECT_EQ(fileName->box.x, left);
    EXPECT_EQ(date->box.x, left);
    EXPECT_GT(fileName->box.h, 0);
    EXPECT_GT(date->box.h, 0);
    EXPECT_EQ(fileName->box.y + fileName->box.h, bottom);
    EXPECT_EQ(date->box.y + date->box.h, fileName->box.y);
    EXPECT_EQ(fileName->header.groupNumber, 0);
    EXPECT_EQ(date->header.flags, 0);
    EXPECT_EQ(fileName->autoSize, 1);
}

TEST_F(SystemTextsTest, TheTimeLiesBetweenTheFileNameAndTheDateAndNoChoiceGivesNone) {
    GraphDocument* pd = openPage({1, 1, 1});
    ASSERT_NE(pd, nullptr);
    ASSERT_EQ(countRecords(pd->elements, 1), 3);
    EXPECT_EQ(nameOf(textAt(pd, 2)), "SysTextTime");
    EXPECT_TRUE(hasForm(textOf(textAt(pd, 2)), "99:99:99"));
    EXPECT_EQ(textAt(pd, 2)->box.y + textAt(pd, 2)->box.h, textAt(pd, 1)->box.y);
    EXPECT_EQ(textAt(pd, 3)->box.y + textAt(pd, 3)->box.h, textAt(pd, 2)->box.y);
    destroyWindow(page);
    page = nullptr;

    pd = openPage({0, 0, 0});
    ASSERT_NE(pd, nullptr);
    EXPECT_EQ(countRecords(pd->elements, 1), 0);
}

TEST_F(SystemTextsTest, ANewFileNameIsWrittenIntoTheFileNameTextAsItStands) {
    GraphDocument* pd = openPage({1, 0, 0});
    ASSERT_NE(pd, nullptr);
    // Slashes are the markup's escape: a path must still show whole.
    const char* path = "/tmp/u1/p{3}/Gr\xc3\xb6\xc3\x9f"
                       "e.QGF";
    setGraphFileName(page, path);
    EXPECT_EQ(textOf(textAt(pd, 1)), path);
    // A text of another name stays.
    EXPECT_EQ(countRecords(pd->elements, 1), 1);
}

TEST_F(SystemTextsTest, TheDateFormFollowsTheTwoResourceTexts) {
    struct Case {
        const char* first;
        const char* second;
        const char* expected;
    } cases[] = {
        {"No table", "Untitled table", "2026-03-07"},
        {"Keine Tabelle", "Keine Tabelle", "07.03.2026"},
        {"", "", "07.03.2026"},
        {nullptr, "x", "2026-03-07"},
    };
    for (const Case& c : cases) {
        char out[16];
        formatSystemDate(c.first, c.second, 2026, 3, 7, out);
        EXPECT_STREQ(out, c.expected) << (c.first ? c.first : "null");
    }
    char text[64] = "stale";
    EXPECT_EQ(makeSystemText(d, "SysTextOther", text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(makeSystemText(d, "systextdate", text, sizeof text), 0);
}
