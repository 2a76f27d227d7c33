// The current tool's selection marks: drawn through the table the tool
// installs on the document, none without one.
#include <gtest/gtest.h>

#include <vector>

#include "graph/model/graphdocument.h"

namespace {

struct Drawn {
    GraphDocument* document;
    intptr_t argument;
    int tool;
};
std::vector<Drawn> drawn;

void drawPointerMarks(GraphDocument* d, intptr_t a) { drawn.push_back({d, a, 1}); }
void drawRotateMarks(GraphDocument* d, intptr_t a) { drawn.push_back({d, a, 2}); }
constexpr SelectionMarkOps kPointerMarks{.drawMarks = drawPointerMarks};
constexpr SelectionMarkOps kRotateMarks{.drawMarks = drawRotateMarks};
constexpr SelectionMarkOps kNoMarks{};

} // namespace

TEST(SelectionMarks, TheCurrentToolsTableDrawsThemAndNoTableDrawsNone) {
    GraphDocument document{};
    drawn.clear();
    drawToolSelectionMarks(&document, 5); // a new document has no tool's marks
    setSelectionMarkOps(&document, &kNoMarks);
    drawToolSelectionMarks(&document, 5); // an empty slot draws none either
    EXPECT_TRUE(drawn.empty());

    setSelectionMarkOps(&document, &kPointerMarks);
    drawToolSelectionMarks(&document, 7);
    setSelectionMarkOps(&document, &kRotateMarks);
    drawToolSelectionMarks(&document, 8);
    setSelectionMarkOps(&document, nullptr);
    drawToolSelectionMarks(&document, 9);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].document, &document);
    EXPECT_EQ(drawn[0].argument, 7);
    EXPECT_EQ(drawn[0].tool, 1);
    EXPECT_EQ(drawn[1].argument, 8);
    EXPECT_EQ(drawn[1].tool, 2);
}
