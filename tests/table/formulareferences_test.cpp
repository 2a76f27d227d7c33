// Renumbering the column references of formulas when columns are inserted
// or deleted.
#include "table/formulareferences.h"
#include "tablefixture.h"

// References from column first on move by one, with S or C in either case. Quoted text stays as it
// is even if the quote is not closed, and so do a link's plain column number and the S of SIN.
TEST_F(TableTest, ReferencesFollowInsertedAndDeletedColumns) {
    resizeTable(doc, 2, 5);
    struct Case {
        const char* formula;
        int32_t first;
        // 1 for an inserted column, 0 for a deleted one.
        int16_t inserted;
        const char* after;
    } cases[] = {
        {"S1+s3*C4-c2", 3, 1, "S1+s4*C5-c2"},
        {"S1+s3*C4-c2", 3, 0, "S1+s2*C3-c2"},
        {"LINK(\"S1.QTF\", 2)", 1, 1, "LINK(\"S1.QTF\", 2)"},
        {"LINK(\"C:/DATA/S12.QTF\", \"Q7LINK SEP=;\", S2)", 2, 1, "LINK(\"C:/DATA/S12.QTF\", \"Q7LINK SEP=;\", S3)"},
        {"SUM(S1:S3)", 2, 1, "SUM(S1:S4)"},
        {"S9+1", 9, 1, "S10+1"},
        {"S10", 10, 0, "S9"},
        {"S01+SIN(S2)", 3, 1, "S01+SIN(S2)"},
        {"LINK(\"open S1", 1, 1, "LINK(\"open S1"},
        {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        doc->columnRecords[2].formula = c.formula;
        // Set again for each case, so a change made by one case cannot carry over.
        doc->columnRecords[0].formula = "S3"; // column 0 is never renumbered
        renumberFormulaReferences(doc, c.first, c.inserted);
        EXPECT_EQ(doc->columnRecords[2].formula, c.after);
        EXPECT_EQ(doc->columnRecords[0].formula, "S3");
    }
}
