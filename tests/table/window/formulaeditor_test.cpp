// The formula editor of a table column as a user meets it: opened by the
// column formula command and by the formula band of a column's header of a
// shown table window, filled and pressed by a script, then the column's
// formula, its cells and the window's undo steps are checked. The link
// button's file choice and the formula error box run scripted too.
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/windows/crossthread.h"
#include "framework/windows/windowmessages.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/formularecalc.h"
#include "table/importformatops.h"
#include "table/tablecolumns.h"
#include "table/tableclipboard.h"
#include "table/tablefile.h"
#include "table/window/formulaeditor.h"
#include "tests/framework/scratch_dir.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/filedialogscript.h"
#include "tests/table/window/tableinput_fixture.h"

namespace formulaeditor_test {

namespace {

using Step = std::function<void(QplForm*)>;

// Items of the editor and of the error box, as the user sees them.
namespace editor {
constexpr int16_t label = 2, formula = 13, message = 14, decimals = 16, compute = 17, store = 18, cancel = 19,
                  firstLine = 22, lastLine = 23, link = 25;
}
namespace errorbox {
constexpr int16_t formula = 3, message = 5, ok = 6;
}

constexpr int16_t kColumnFormulaCommand = 80, kFormulaBandCommand = 67;

std::string fieldText(QplForm* f, int16_t item) {
    std::string text(2048, '\0');
    text.resize(static_cast<size_t>(getFormItemText(f, item, text.data(), static_cast<int>(text.size()))));
    return text;
}
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// The entry's selection as (anchor, cursor).
std::pair<int, int> selectionOf(QplForm* f, int16_t item) {
    const win::MsgParam sel = win::sendMessage(formItemWindow(f, item), win::em::querySel, 0, 0);
    return {win::lowShort(sel), win::highShort(sel)};
}
bool isShown(QplForm* f, int16_t item) {
    return !(f->items[item].flags & itemflag::hidden) && win::isWindowVisible(formItemWindow(f, item));
}
bool isEditor(QplForm* f) { return std::strcmp(f->resourceName, "RSCEDFOR") == 0 && f->templateIndex == 0; }
bool isErrorBox(QplForm* f) { return std::strcmp(f->resourceName, "RSCEDFOR") == 0 && f->templateIndex == 1; }

void press(QplForm* f, int16_t item) { win::test::queueClick(itemCentre(f, item)); }
// Clicks into the entry, empties it and types the text, as the user does.
void typeInto(QplForm* f, int16_t item, const std::string& text) {
    win::test::queueClick(itemCentre(f, item));
    win::test::queueKey(win::vk::end);
    for (size_t i = fieldText(f, item).size() + 1; i > 0; --i) win::test::queueKey(win::vk::backspace);
    win::test::queueText(text);
}

// The text of a message of the resource library.
std::string resText(StringId id) {
    const char* text = getResString(id);
    return text ? text : "";
}

// The import formats a test installs: CSV files (row 0) and text files
// (row 1), named by texts of the library.
int16_t twoFormats() { return 2; }
StringId formatName(int16_t row) { return row == 0 ? ids::table::columnWord : ids::table::lineWord; }
int16_t formatAccepts(int16_t row, const char* path) {
    const char* dot = std::strrchr(path, '.');
    std::string ext = dot ? dot : "";
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == (row == 0 ? ".csv" : ".txt") ? 1 : 0;
}
constexpr ImportFormatOps kTwoFormats{
    .countFormats = twoFormats, .formatName = formatName, .acceptsFile = formatAccepts};

class FormulaEditorTest : public TableInputTest {
protected:
    ScratchDir dir;

    void SetUp() override {
        TableInputTest::SetUp();
        startTableModule();
        win::test::clearTones();
    }
    void TearDown() override {
        setImportFormatOps(nullptr);
        TableInputTest::TearDown();
        endTableModule();
        // The window library's end took its boxes away: the recorder that
        // the test program starts with answers again.
        installMessageRecorder();
    }
    // Runs the column formula command on the selection with the steps.
    void runCommand(std::vector<Step> steps) {
        runScripted(std::move(steps),
                    [&] { return sendWindowMessage(window, qplmsg::command, kColumnFormulaCommand, 0); });
    }
    // Shows the formula band and clicks it in the column's header.
    void clickFormulaBand(int32_t column, std::vector<Step> steps) {
        if (!(doc->flags & tableflag::formulaLine)) sendWindowMessage(window, qplmsg::command, kFormulaBandCommand, 0);
        win::test::processPending();
        ASSERT_TRUE(doc->flags & tableflag::formulaLine);
        const win::Point band = columnHeaderPoint(column, doc->formulaLineTop);
        runScripted(std::move(steps), [&] {
            win::test::click(band);
            return 0;
        });
    }
    const ColumnRecord& record(int32_t column) const { return doc->columnRecords[column]; }
    void setFormula(int32_t column, const std::string& formula, int32_t first, int32_t last, uint8_t decimals) {
        ColumnRecord& r = doc->columnRecords[column];
        r.formula = formula;
        r.formulaFirstLine = first;
        r.formulaLastLine = last;
        r.formulaDecimals = decimals;
    }
    std::string columnCells(int32_t column, int32_t first, int32_t last) const {
        std::string out;
        for (int32_t l = first; l <= last; ++l) out += (l > first ? "|" : "") + cell(l, column);
        return out;
    }
    // A table file of lines x 2 whose column 1 holds "v<line>".
    std::string writeLinkedTable(const std::string& name, int32_t lines) {
        TableDocument* t = newTableDocument();
        EXPECT_NE(t, nullptr);
        EXPECT_EQ(resizeTable(t, lines, 2), 1);
        for (int32_t l = 1; l < lines; ++l) setCellText(t, l, 1, ("v" + std::to_string(l)).c_str(), 0);
        const std::string path = dir.file(name);
        EXPECT_EQ(writeTableFile(t, path.c_str()), 1);
        deleteTableDocument(t);
        return path;
    }
};

// The string literal of the formula's LINK call, as the compiler reads it.
std::string linkedPath(const std::string& formula) {
    FormulaCodeHolder holder;
    int16_t error = -1;
    EXPECT_EQ(compileFormula(formula.c_str(), &holder.code, &error, 0), 1) << formula;
    EXPECT_EQ(error, FormulaError::none);
    for (int16_t i = 0; i < holder.code.count; ++i)
        if (holder.code.tokens[i].opcode == FormulaOpcode::string) return holder.code.tokens[i].text;
    return "(no text)";
}

} // namespace

// The command opens the editor on the anchor's column with its formula, or
// with the whole data range for a column without formula; Cancel and Esc
// change nothing.
TEST_F(FormulaEditorTest, OpensOnTheColumnsFormulaOrOnTheWholeDataRange) {
    setFormula(4, "S1+S2 # sum", 3, 12, 5);
    struct Case {
        int32_t column;
        const char* label;
        const char* formula;
        const char* decimals;
        const char* first;
        const char* last;
        bool escape;
    };
    const Case cases[] = {
        {3, "S3 =", "", "2", "1", "0", false},
        {4, "S4 =", "S1+S2 # sum", "5", "3", "12", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        selectOne(2, c.column);
        const std::string before = columnCells(c.column, 0, 29);
        std::string label, formula, decimals, first, last;
        bool messageShown = true;
        int16_t focused = -1;
        runCommand({[&](QplForm* f) {
            ASSERT_TRUE(isEditor(f));
            label = trimmed(fieldText(f, editor::label));
            formula = fieldText(f, editor::formula);
            decimals = fieldText(f, editor::decimals);
            first = fieldText(f, editor::firstLine);
            last = fieldText(f, editor::lastLine);
            messageShown = isShown(f, editor::message);
            focused = static_cast<int16_t>(win::windowId(win::queryFocus()));
            if (c.escape)
                win::test::queueKey(win::vk::esc);
            else
                press(f, editor::cancel);
        }});
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(formula, c.formula);
        EXPECT_EQ(decimals, c.decimals);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_FALSE(messageShown);
        EXPECT_EQ(focused, editor::formula);
        EXPECT_EQ(undoSteps(), 0);
        EXPECT_EQ(columnCells(c.column, 0, 29), before);
        EXPECT_FALSE(doc->flags & tableflag::modified);
    }
    EXPECT_EQ(record(4).formula, "S1+S2 # sum");
    EXPECT_EQ(record(3).formula, "");
}

// Compute through the formula band: the formula, its decimals (20 stores 14)
// and range are stored and the column computed, all in one undo step.
TEST_F(FormulaEditorTest, ComputeFromTheFormulaBandStoresAndComputesAsOneUndoStep) {
    put(1, 1, "1");
    put(2, 1, "2");
    put(3, 1, "3.5");
    put(5, 2, "old");
    clickFormulaBand(2, {[&](QplForm* f) {
                             typeInto(f, editor::formula, "S1*2");
                             typeInto(f, editor::decimals, "20");
                         },
                         [&](QplForm* f) { press(f, editor::compute); }});
    EXPECT_EQ(record(2).formula, "S1*2");
    EXPECT_EQ(record(2).formulaDecimals, 14);
    EXPECT_EQ(record(2).formulaFirstLine, 1);
    EXPECT_EQ(record(2).formulaLastLine, 0);
    EXPECT_EQ(columnCells(2, 1, 3), "2.00000000000000|4.00000000000000|7.00000000000000");
    EXPECT_TRUE(doc->flags & tableflag::modified);
    EXPECT_TRUE(win::test::tones().empty());
    ASSERT_EQ(undoSteps(), 1);
    EXPECT_EQ(undoText(), ids::table::columnFormula);

    undoStep(window);
    EXPECT_EQ(record(2).formula, "");
    EXPECT_EQ(record(2).formulaDecimals, 2);
    EXPECT_EQ(columnCells(2, 1, 5), "||||old");
    redoStep(window);
    EXPECT_EQ(record(2).formula, "S1*2");
    EXPECT_EQ(columnCells(2, 1, 3), "2.00000000000000|4.00000000000000|7.00000000000000");
}

// Store keeps the cells as they are; the decimals are kept between 0 and 14
// and the range is taken as typed.
TEST_F(FormulaEditorTest, StoreKeepsTheCellsAndBoundsTheDecimals) {
    for (int32_t l = 1; l <= 7; ++l) put(l, 1, "4");
    put(1, 3, "kept");
    struct Case {
        const char* decimals;
        int stored;
    };
    const Case cases[] = {{"20", 14}, {"14", 14}, {"0", 0}, {"-3", 0}, {"7", 7}};
    int steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        selectOne(1, 3);
        runCommand({[&](QplForm* f) {
                        typeInto(f, editor::formula, "S1+1");
                        typeInto(f, editor::decimals, c.decimals);
                        typeInto(f, editor::firstLine, "2");
                        typeInto(f, editor::lastLine, "6");
                    },
                    [&](QplForm* f) { press(f, editor::store); }});
        EXPECT_EQ(record(3).formula, "S1+1");
        EXPECT_EQ(record(3).formulaDecimals, c.stored);
        EXPECT_EQ(record(3).formulaFirstLine, 2);
        EXPECT_EQ(record(3).formulaLastLine, 6);
        EXPECT_EQ(cell(1, 3), "kept");
        EXPECT_EQ(undoSteps(), ++steps);
        EXPECT_EQ(undoText(), ids::table::columnFormula);
    }
    // The stored range is what the recalculation computes.
    recalcColumns(doc, 3);
    EXPECT_EQ(columnCells(3, 1, 7), "kept|5.0000000|5.0000000|5.0000000|5.0000000|5.0000000|");
}

// A last line beyond the table grows it before the formula is stored, in the
// same undo step; a line beyond the table's limits stores nothing.
TEST_F(FormulaEditorTest, ALastLineBeyondTheTableGrowsItFirst) {
    ASSERT_EQ(doc->lineCount, 30);
    selectOne(1, 2);
    runCommand({[&](QplForm* f) {
                    typeInto(f, editor::formula, "LINE");
                    typeInto(f, editor::decimals, "0");
                    typeInto(f, editor::lastLine, "40");
                },
                [&](QplForm* f) { press(f, editor::compute); }});
    EXPECT_EQ(doc->lineCount, 41);
    EXPECT_EQ(doc->columnCount, 8);
    EXPECT_EQ(cell(40, 2), "40");
    EXPECT_EQ(record(2).formulaLastLine, 40);
    ASSERT_EQ(undoSteps(), 1);
    undoStep(window);
    EXPECT_EQ(doc->lineCount, 30);
    EXPECT_EQ(record(2).formula, "");

    doc->flags &= static_cast<uint8_t>(~tableflag::modified);
    clearShownMessages();
    runCommand({[&](QplForm* f) {
                    typeInto(f, editor::formula, "S1");
                    typeInto(f, editor::lastLine, "5000000");
                },
                [&](QplForm* f) { press(f, editor::store); }});
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::tableTooLarge});
    EXPECT_EQ(doc->lineCount, 30);
    EXPECT_EQ(record(2).formula, "");
    EXPECT_FALSE(doc->flags & tableflag::modified);
}

// A formula that does not compile beeps, shows the message of its error in
// the message line (at most 59 characters of it) and puts the caret where
// the compiler stopped; the editor stays open until the formula compiles.
TEST_F(FormulaEditorTest, AFormulaThatDoesNotCompileStaysWithTheCaretAtTheError) {
    put(1, 1, "5");
    struct Case {
        const char* formula;
        int16_t error;
        int caret;
        int16_t button;
    };
    const Case cases[] = {
        {"2*-3", FormulaError::syntax, 2, editor::compute},
        {"SIN(S1", FormulaError::closeExpected, 5, editor::store},
        {"S1 + 2 ? 3", FormulaError::badCharacter, 7, editor::compute},
        {"1+NUMBERTODATE(\"dd.mm\",S1)", FormulaError::numberToDateNotWhole, 25, editor::store},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        win::test::clearTones();
        selectOne(1, 2);
        std::string shownMessage;
        bool messageShown = false, stillOpen = false;
        std::pair<int, int> selection{-1, -1};
        int16_t focused = -1;
        size_t tones = 0;
        runCommand({[&](QplForm* f) { typeInto(f, editor::formula, c.formula); },
                    [&](QplForm* f) { press(f, c.button); },
                    [&](QplForm* f) {
                        stillOpen = isEditor(f);
                        tones = win::test::tones().size();
                        shownMessage = trimmed(fieldText(f, editor::message));
                        messageShown = isShown(f, editor::message);
                        selection = selectionOf(f, editor::formula);
                        focused = static_cast<int16_t>(win::windowId(win::queryFocus()));
                        typeInto(f, editor::formula, "S1*3");
                    },
                    [&](QplForm* f) { press(f, c.button); }});
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(tones, 1u);
        EXPECT_TRUE(messageShown);
        EXPECT_EQ(shownMessage, resText(formulaErrorText(c.error)).substr(0, 59));
        EXPECT_EQ(selection, std::make_pair(c.caret, c.caret));
        EXPECT_EQ(focused, editor::formula);
        EXPECT_EQ(record(2).formula, "S1*3");
    }
}

// An empty formula leaves the editor through either button and leaves the
// column without formula; computing it then shows the error box with the
// syntax error.
TEST_F(FormulaEditorTest, AnEmptyFormulaLeavesTheColumnWithoutFormula) {
    for (int16_t button : {editor::store, editor::compute}) {
        SCOPED_TRACE(button);
        setFormula(3, "S1+1", 1, 0, 2);
        selectOne(1, 3);
        win::test::clearTones();
        std::string boxFormula, boxMessage;
        bool boxCame = false;
        std::vector<Step> steps = {[&](QplForm* f) { typeInto(f, editor::formula, ""); },
                                   [&](QplForm* f) { press(f, button); }};
        if (button == editor::compute)
            steps.push_back([&](QplForm* f) {
                boxCame = isErrorBox(f);
                boxFormula = fieldText(f, errorbox::formula);
                boxMessage = trimmed(fieldText(f, errorbox::message));
                press(f, errorbox::ok);
            });
        runCommand(steps);
        EXPECT_EQ(record(3).formula, "");
        EXPECT_EQ(undoText(), ids::table::columnFormula);
        if (button == editor::compute) {
            EXPECT_TRUE(boxCame);
            EXPECT_EQ(boxFormula, "");
            EXPECT_EQ(boxMessage, resText(formulaErrorText(FormulaError::syntax)));
            EXPECT_EQ(win::test::tones().size(), 1u) << "the box beeps";
        }
    }
}

// The error box of the recalculation: the formula with the caret where the
// compiler stopped and the whole message of the error, until OK.
TEST_F(FormulaEditorTest, TheRecalculationShowsACompileErrorInTheErrorBox) {
    const std::string formula = "S1*(S2+ \x84rger";
    setFormula(2, formula, 1, 0, 2);
    std::string boxFormula, boxMessage;
    std::pair<int, int> selection{-1, -1};
    int16_t focused = -1;
    runScripted({[&](QplForm* f) {
                    ASSERT_TRUE(isErrorBox(f));
                    boxFormula = fieldText(f, errorbox::formula);
                    boxMessage = trimmed(fieldText(f, errorbox::message));
                    selection = selectionOf(f, errorbox::formula);
                    focused = static_cast<int16_t>(win::windowId(win::queryFocus()));
                    win::test::queueKey(win::vk::enter);
                }},
                [&] {
                    recalcColumns(doc, 2);
                    return 0;
                });
    EXPECT_EQ(boxFormula, formula);
    EXPECT_EQ(boxMessage, resText(formulaErrorText(FormulaError::badCharacter)));
    EXPECT_EQ(selection, std::make_pair(8, 8));
    EXPECT_EQ(focused, errorbox::formula);
    EXPECT_EQ(win::test::tones().size(), 1u);

    // The longest message is shown whole.
    runScripted({[&](QplForm* f) {
                    boxMessage = trimmed(fieldText(f, errorbox::message));
                    press(f, errorbox::ok);
                }},
                [&] {
                    runFormulaErrorBox("NUMBERTODATE(\"d\",1)+1", 19, FormulaError::numberToDateNotWhole);
                    return 0;
                });
    EXPECT_EQ(boxMessage, resText(formulaErrorText(FormulaError::numberToDateNotWhole)));
    EXPECT_EQ(boxMessage.size(), 80u);
}

// The link button appends ` LINK("<path>",1)` for the file chosen, and the
// call reads back as the same path: names with letters outside ASCII, and
// with the comment mark, commas and parentheses, which a text in quotes
// holds as they are.
TEST_F(FormulaEditorTest, TheLinkButtonAppendsALinkCallThatReadsBackAsThePath) {
    const std::vector<std::string> names = {
        "plain.qtf",
        "Messwerte M\x81ller \x9D.QTF", // Müller Ø in code page 850
        "Daten #2 (K\x94ln), \x9A.qtf", // Köln Ü
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        selectOne(1, 2);
        std::string before, after;
        int dialogs = 0;
        runCommand({[&](QplForm* f) {
                        typeInto(f, editor::formula, "S1+");
                        before = "S1+";
                        press(f, editor::link);
                    },
                    [&](QplForm* f) {
                        ++dialogs;
                        ASSERT_FALSE(isEditor(f)) << "the file choice runs";
                        typeFileName(path)(f);
                    },
                    [&](QplForm* f) {
                        ASSERT_TRUE(isEditor(f));
                        after = fieldText(f, editor::formula);
                        press(f, editor::store);
                    }});
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(after, before + " LINK(\"" + path + "\",1)");
        EXPECT_EQ(record(2).formula, after);
        EXPECT_EQ(linkedPath(record(2).formula), path);
    }
}

// A linked file whose name holds letters outside ASCII is read when the
// column is computed: the path reaches the file on disk.
TEST_F(FormulaEditorTest, ComputingALinkToAFileWithANonAsciiNameReadsIt) {
    const std::string path = writeLinkedTable("Quelle \x84\x94\x81 \x9D.QTF", 4); // äöü Ø
    selectOne(1, 2);
    runCommand({[&](QplForm* f) {
                    typeInto(f, editor::formula, "");
                    press(f, editor::link);
                },
                [&](QplForm* f) { typeFileName(path)(f); }, [&](QplForm* f) { press(f, editor::compute); }});
    EXPECT_EQ(record(2).formula, " LINK(\"" + path + "\",1)");
    EXPECT_TRUE(shownMessages().empty()) << shownMessages().front().id;
    EXPECT_EQ(columnCells(2, 1, 3), "v1|v2|v3");
}

// What the formula language cannot hold, or has no room for, is refused
// with a message; the formula stays as it was and the editor open.
TEST_F(FormulaEditorTest, ALinkThatCannotBeWrittenIsRefusedWithAMessage) {
    struct Case {
        std::string name;
        std::string formula;
        StringId message;
    };
    const Case cases[] = {
        {"say \"hi\".qtf", "S1", ids::table::linkPathHasQuote},
        {"long.qtf", "S1+" + std::string(990, '1'), ids::table::linkCallTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        selectOne(1, 2);
        clearShownMessages();
        std::string after;
        bool stillOpen = false;
        runCommand({[&](QplForm* f) {
                        setFormItemText(f, editor::formula, c.formula.c_str());
                        press(f, editor::link);
                    },
                    [&](QplForm* f) { typeFileName(path)(f); },
                    [&](QplForm* f) {
                        stillOpen = isEditor(f);
                        after = fieldText(f, editor::formula);
                        press(f, editor::cancel);
                    }});
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(after, c.formula);
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{c.message});
        EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{path});
        EXPECT_EQ(record(2).formula, "");
    }
}

// The file choice offers importable files, every file, table documents and
// then each import format; the filter test follows the file types.
TEST_F(FormulaEditorTest, TheLinksFileChoiceOffersTheImportFormats) {
    setImportFormatOps(&kTwoFormats);
    std::vector<std::string> filters;
    char text[kFormulaBufferSize] = "S1";
    const int dialogs = runWithFileDialogs([&] { EXPECT_EQ(insertLinkCall(text), 0); }, {[&](QplForm* f) {
                                               filters = listTexts(f, fileitem::filters);
                                               win::test::queueKey(win::vk::esc);
                                           }});
    EXPECT_EQ(dialogs, 1);
    EXPECT_STREQ(text, "S1");
    EXPECT_EQ(filters,
              (std::vector<std::string>{resText(ids::table::importableFilesFilter), resText(ids::table::allFilesFilter),
                                        resText(ids::table::tableDocumentsFilter), resText(ids::table::columnWord),
                                        resText(ids::table::lineWord)}));

    struct Case {
        const char* path;
        int16_t accepted[6]; // filters 0 to 5
    };
    const Case cases[] = {
        {"/d/a.QTF", {1, 1, 1, 0, 0, 0}}, {"/d/a.mge", {1, 1, 1, 0, 0, 0}}, {"/d/a.QT~", {1, 1, 1, 0, 0, 0}},
        {"/d/a.csv", {1, 1, 0, 1, 0, 0}}, {"/d/a.TXT", {1, 1, 0, 0, 1, 0}}, {"/d/a.qgf", {0, 1, 0, 0, 0, 0}},
        {"/d/noext", {0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (int16_t filter = 0; filter < 6; ++filter)
            EXPECT_EQ(linkFileFilter(c.path, filter), c.accepted[filter]) << c.path << " filter " << filter;
    // Without the table import only the table documents are importable.
    setImportFormatOps(nullptr);
    EXPECT_EQ(linkFileFilter("/d/a.csv", 0), 0);
    EXPECT_EQ(linkFileFilter("/d/a.qtf", 0), 1);
    EXPECT_EQ(linkFileFilter("/d/a.csv", 3), 0);
}

// Without memory for the list of filters no file choice opens: the message
// of the lack of memory, and the formula as it was.
TEST_F(FormulaEditorTest, TheLinksFileChoiceNeedsItsFilterList) {
    setImportFormatOps(&kTwoFormats);
    char text[kFormulaBufferSize] = "S1";
    clearShownMessages();
    failAllocation(1);
    const int dialogs = runWithFileDialogs([&] { EXPECT_EQ(insertLinkCall(text), 0); }, {});
    const bool failed = allocationFailed();
    failAllocation(0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(dialogs, 0);
    EXPECT_STREQ(text, "S1");
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory});
}

// A formula read from a file may be one character longer than the editor
// types: it is shown and stored whole.
TEST_F(FormulaEditorTest, AFormulaLongerThanTheEditorTypesIsKeptWhole) {
    const std::string formula = "S1*2 #" + std::string(kMaxFormulaLength - 6, 'c');
    ASSERT_EQ(formula.size(), 1025u);
    setFormula(3, formula, 1, 0, 2);
    selectOne(1, 3);
    std::string shown;
    runCommand({[&](QplForm* f) {
        shown = fieldText(f, editor::formula);
        typeInto(f, editor::decimals, "4");
        press(f, editor::store);
    }});
    EXPECT_EQ(shown, formula);
    EXPECT_EQ(record(3).formula, formula);
    EXPECT_EQ(record(3).formulaDecimals, 4);
}

} // namespace formulaeditor_test
