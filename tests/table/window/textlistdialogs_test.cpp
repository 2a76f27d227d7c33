// The role pattern and date format dialogs as a user meets them: the lists
// read from the settings directory, choosing, adding and deleting entries,
// what OK accepts, and the lists written back when a change is confirmed.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/programdir.h"
#include "resources/stringids.h"
#include "table/tabletextlists.h"
#include "table/window/dateformatdialog.h"
#include "table/window/roleoptionsdialog.h"
#include "table/window/rolepatterndialog.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/confighome.h"
#include "tests/table/window/formsteps.h"

namespace fs = std::filesystem;

namespace {

using Step = std::function<void(QplForm*)>;

namespace patternform {
// Item numbers of the pattern form, which the steps hand to click, fieldText and the other
// helpers. They have to agree with the form the dialog runs, or a step acts on the wrong item.
constexpr int16_t list = 3, field = 5, fromLeft = 6, useSelection = 7, add = 8, remove = 9, ok = 10, cancel = 11;
}
namespace formatform {
// This form has no check boxes, so its buttons are numbered differently: 8 is OK here but add in
// the pattern form. A step must use the namespace of the dialog it runs in.
constexpr int16_t list = 3, field = 5, add = 6, remove = 7, ok = 8, cancel = 9;
}
namespace optionsform {
constexpr int16_t patternChoice = 5, patternField = 6, chooser = 7, ok = 12;
}

using formsteps::click;
using formsteps::clickEntry;
using formsteps::enabled;
using formsteps::fieldText;
using formsteps::typeInto;

// Gives each test a settings directory of its own, so that the dialogs read and write their lists
// there and not in the user's settings.
class TextListDialogTest : public DialogTest {
protected:
    fs::path dir;
    ConfigHomeOverride configHome;

    void SetUp() override {
        DialogTest::SetUp();
        // The table window tests of this program leave the window library's
        // boxes installed.
        installMessageRecorder();
        std::random_device rd;
        // Two random numbers keep the directories of test programs running at the same time apart.
        dir = fs::temp_directory_path() / ("qavo-listdialogs-" + std::to_string(rd()) + std::to_string(rd()));
        // Creates the parents as well. writeList makes no directories, and its stream would fail
        // without a word if this one were absent.
        fs::create_directories(dir / "config/qavo");
        storeProgramDir();
        configHome.set((dir / "config").string());
        // Drops lists that an earlier test may have left in memory, so that the first dialog reads
        // the files of the new directory.
        freeTableTextLists();
        // The tone record outlives a single test, and the blank format test expects exactly one
        // tone in it.
        win::test::clearTones();
    }
    // Undoes SetUp: the lists and the settings override go before the directory they refer to, the
    // base fixture last.
    void TearDown() override {
        freeTableTextLists();
        configHome.restore();
        std::error_code ec;
        // With the error code a failed removal is ignored instead of throwing out of TearDown.
        fs::remove_all(dir, ec);
        DialogTest::TearDown();
    }
    // Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of the
    // statement, so the file is complete before a dialog opens it.
    void writeList(const char* name, const std::string& bytes) {
        std::ofstream(dir / "config/qavo" / name, std::ios::binary) << bytes;
    }
    // Returns the bytes unchanged, line ends included. A file that does not exist gives an empty
    // string too, so a test that must tell the two apart asks fs::exists.
    std::string readList(const char* name) {
        std::ifstream in(dir / "config/qavo" / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The role pattern dialog ------------------------------------------------

class RolePatternDialogTest : public TextListDialogTest {
protected:
    // Passed in as the starting pattern and overwritten on OK; room for 256 characters and the
    // closing zero.
    char pattern[257] = "X/Y";
    // The two choices start opposite to each other, so one click on each box shows both
    // directions: 1 becomes 0 and 0 becomes 1.
    int16_t fromLeft = 1, useSelection = 0;
    // Runs the dialog with one step after the other and returns its result, 1 after OK and 0 after
    // cancel. Without withSelection the dialog gets a null pointer for that choice, which disables
    // its box.
    int16_t run(std::vector<Step> steps, int16_t showPattern = 0, bool withSelection = true) {
        return runScripted(std::move(steps), [&] {
            return editColumnRolePatterns(pattern, &fromLeft, withSelection ? &useSelection : nullptr, showPattern);
        });
    }
};

// A chosen entry fills the field and allows delete; a typed pattern can be
// added; OK returns the field and the two choices and writes the list.
TEST_F(RolePatternDialogTest, ChoosesAddsAndReturnsThePattern) {
    writeList("QCOLTYPE.TXT", "x/y\r\nX/Y/Y\r\n");
    std::vector<std::string> shown, after;
    std::string start, chosen;
    // Each flag starts with the opposite of what is expected, so a step that never ran makes the
    // test fail.
    bool addAtStart = true, deleteAtStart = true, deleteWhenChosen = false, addWhenTyped = false;
    // The steps only act and record; the comparisons follow once the dialog has closed. What one
    // step changes is read in the next one.
    EXPECT_EQ(run({[&](QplForm* f) {
                       shown = listTexts(f, patternform::list);
                       start = fieldText(f, patternform::field);
                       addAtStart = enabled(f, patternform::add);
                       deleteAtStart = enabled(f, patternform::remove);
                       clickEntry(f, patternform::list, 1);
                   },
                   [&](QplForm* f) {
                       chosen = fieldText(f, patternform::field);
                       deleteWhenChosen = enabled(f, patternform::remove);
                       typeInto(f, patternform::field, "y/dev+,dev-");
                   },
                   [&](QplForm* f) {
                       addWhenTyped = enabled(f, patternform::add);
                       click(f, patternform::add);
                   },
                   [&](QplForm* f) {
                       after = listTexts(f, patternform::list);
                       click(f, patternform::fromLeft);
                       click(f, patternform::useSelection);
                   },
                   [&](QplForm* f) { click(f, patternform::ok); }}),
              1);
    EXPECT_EQ(shown, (std::vector<std::string>{"X/Y", "X/Y/Y"})) << "read upper-cased";
    EXPECT_EQ(start, "") << "the pattern is not shown";
    EXPECT_FALSE(addAtStart);
    EXPECT_FALSE(deleteAtStart);
    EXPECT_EQ(chosen, "X/Y/Y");
    EXPECT_TRUE(deleteWhenChosen);
    EXPECT_TRUE(addWhenTyped);
    // Only entries read from the file are upper-cased; the added one keeps the case it was typed
    // in.
    EXPECT_EQ(after, (std::vector<std::string>{"X/Y", "X/Y/Y", "y/dev+,dev-"}));
    EXPECT_STREQ(pattern, "y/dev+,dev-") << "returned as typed";
    EXPECT_EQ(fromLeft, 0);
    EXPECT_EQ(useSelection, 1);
    // The whole list is written, not just the new line: the first entry, x/y in the file before,
    // is now X/Y, and the last line ends with CR LF as well.
    EXPECT_EQ(readList("QCOLTYPE.TXT"), "X/Y\r\nX/Y/Y\r\ny/dev+,dev-\r\n");
}

// Deleting asks first; the second button deletes, and when the list is
// empty delete is disabled. Cancel leaves the file as it was.
TEST_F(RolePatternDialogTest, DeletingTheLastPatternDisablesDelete) {
    writeList("QCOLTYPE.TXT", "X/Y\r\n");
    std::vector<std::string> kept, left;
    std::string field;
    bool deleteEnabled = true;
    setMessageAnswer(0); // the first answer keeps the entry
    EXPECT_EQ(run({[&](QplForm* f) { clickEntry(f, patternform::list, 0); },
                   [&](QplForm* f) { click(f, patternform::remove); },
                   [&](QplForm* f) {
                       kept = listTexts(f, patternform::list);
                       // Must be set before the click, because the question takes the answer that
                       // is set when it appears. Answers count from 0, so 1 is the second button.
                       setMessageAnswer(1);
                       click(f, patternform::remove);
                   },
                   [&](QplForm* f) {
                       left = listTexts(f, patternform::list);
                       field = fieldText(f, patternform::field);
                       deleteEnabled = enabled(f, patternform::remove);
                       // The entry is already gone from the list on screen, so cancelling here
                       // shows that a deletion reaches the file only through OK.
                       click(f, patternform::cancel);
                   }},
                  1),
              0);
    EXPECT_EQ(kept, std::vector<std::string>{"X/Y"});
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(field, "");
    EXPECT_FALSE(deleteEnabled);
    // One question for each click on delete, the declined one included.
    EXPECT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::table::deleteListEntryAsk, ids::table::deleteListEntryAsk}));
    EXPECT_EQ(readList("QCOLTYPE.TXT"), "X/Y\r\n") << "nothing written without OK";
    EXPECT_STREQ(pattern, "X/Y");
}

// OK refuses an invalid pattern and stays; the pattern is shown when asked
// for, and without a selection choice its box is disabled.
TEST_F(RolePatternDialogTest, AnInvalidPatternKeepsTheDialogOpen) {
    std::string start;
    bool selectionEnabled = true;
    // Becomes true only in the third step, which needs the dialog to have survived the OK on X/Q.
    bool stillOpen = false;
    EXPECT_EQ(run({[&](QplForm* f) {
                       start = fieldText(f, patternform::field);
                       selectionEnabled = enabled(f, patternform::useSelection);
                       typeInto(f, patternform::field, "X/Q");
                   },
                   [&](QplForm* f) { click(f, patternform::ok); },
                   [&](QplForm* f) {
                       stillOpen = true;
                       // A valid pattern that is in no list: OK takes it as typed, without a
                       // question and without adding it.
                       typeInto(f, patternform::field, "x/y,ry");
                   },
                   [&](QplForm* f) { click(f, patternform::ok); }},
                  1, false),
              1);
    EXPECT_EQ(start, "X/Y");
    EXPECT_FALSE(selectionEnabled);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::invalidRolePattern});
    EXPECT_STREQ(pattern, "x/y,ry");
    EXPECT_FALSE(fs::exists(dir / "config/qavo/QCOLTYPE.TXT")) << "the list was not changed";
}

// The chooser of the role options dialog runs the pattern dialog on its
// field and puts the confirmed pattern there.
TEST_F(RolePatternDialogTest, TheRoleOptionsChooserFillsThePatternField) {
    writeList("QCOLTYPE.TXT", "X/Y\r\nX/DEV\r\n");
    // Starts with the from-the-left bit set, so that losing it on the way through the chooser
    // would show in the final comparison.
    uint16_t options = 0x0200;
    std::string inChooser, afterChooser;
    // The steps span two dialogs: the first and last act on the options form, the two between on
    // the pattern form that the chooser opens. Hence the item numbers from both namespaces.
    EXPECT_EQ(runScripted({[&](QplForm* f) { click(f, optionsform::chooser); },
                           [&](QplForm* f) {
                               inChooser = fieldText(f, patternform::field);
                               clickEntry(f, patternform::list, 1);
                           },
                           [&](QplForm* f) { click(f, patternform::ok); },
                           [&](QplForm* f) {
                               afterChooser = fieldText(f, optionsform::patternField);
                               click(f, optionsform::ok);
                           }},
                          [&] { return editColumnRoleOptions(pattern, &options, 0); }),
              1);
    // The chooser hands over the pattern of the options field, and the pattern dialog shows it
    // from the start.
    EXPECT_EQ(inChooser, "X/Y");
    EXPECT_EQ(afterChooser, "X/DEV");
    EXPECT_STREQ(pattern, "X/DEV");
    EXPECT_EQ(options, 0x0200) << "the from-the-left bit keeps its value";
}

// The date format dialog -------------------------------------------------

class DateFormatDialogTest : public TextListDialogTest {
protected:
    // Starting format and result in one buffer, with room for 36 characters and the closing zero.
    char format[37] = "YYYY";
    // With withNone set, the word for no format stands at index 0 and the entries of the file
    // start at 1; with 0 the list holds only the file's entries.
    int16_t run(std::vector<Step> steps, int16_t withNone = 1) {
        return runScripted(std::move(steps), [&] { return chooseDateFormat(format, withNone); });
    }
};

// A blank format beeps and stays; the word for no format is a choice that
// cannot be deleted or added.
TEST_F(DateFormatDialogTest, ABlankFormatBeepsAndStays) {
    writeList("QDFORMAT.TXT", "YYYY\r\nMM.YYYY\r\n");
    std::vector<std::string> shown;
    std::string start, chosen;
    bool stillOpen = false, deleteOnNone = true, addOnNone = true;
    size_t tonesAfterBlank = 0;
    EXPECT_EQ(run({[&](QplForm* f) {
                       shown = listTexts(f, formatform::list);
                       start = fieldText(f, formatform::field);
                       typeInto(f, formatform::field, "   ");
                   },
                   [&](QplForm* f) { click(f, formatform::ok); },
                   [&](QplForm* f) {
                       stillOpen = true;
                       // Taken before the next click, so that only the tone of the refused OK is
                       // counted.
                       tonesAfterBlank = win::test::tones().size();
                       clickEntry(f, formatform::list, 0);
                   },
                   [&](QplForm* f) {
                       chosen = fieldText(f, formatform::field);
                       deleteOnNone = enabled(f, formatform::remove);
                       addOnNone = enabled(f, formatform::add);
                       click(f, formatform::ok);
                   }}),
              1);
    EXPECT_EQ(shown, (std::vector<std::string>{"none", "YYYY", "MM.YYYY"}));
    EXPECT_EQ(start, "YYYY");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(tonesAfterBlank, 1u);
    EXPECT_EQ(chosen, "none");
    EXPECT_FALSE(deleteOnNone);
    EXPECT_FALSE(addOnNone);
    // Choosing no format is a confirmed result: the dialog returns 1 and the word itself, not an
    // empty string.
    EXPECT_STREQ(format, "none");
    // The blank format was refused by the tone alone, without a message box.
    EXPECT_TRUE(shownMessages().empty());
}

// A format the list does not hold is offered for adding: the first button
// adds it (and the list is written), the second uses it as it is.
TEST_F(DateFormatDialogTest, AnUnknownFormatIsOfferedForAdding) {
    writeList("QDFORMAT.TXT", "YYYY\r\n");
    // The file expected after each answer: 0 adds the typed format as a second line, 1 leaves the
    // single line. The bytes C3 A4 are ä in UTF-8 and must reach the file unchanged.
    struct Case {
        int16_t answer;
        const char* file;
    } cases[] = {{0, "YYYY\r\nhh:mm \xC3\xA4\r\n"}, {1, "YYYY\r\n"}};
    for (const Case& c : cases) {
        // The first case leaves two lines in the file and the added format in memory. Both are
        // reset, or the second case would find the format in the list and no question would come.
        writeList("QDFORMAT.TXT", "YYYY\r\n");
        freeTableTextLists();
        clearShownMessages();
        setMessageAnswer(c.answer);
        EXPECT_EQ(run({[&](QplForm* f) { typeInto(f, formatform::field, "hh:mm \xC3\xA4"); },
                       [&](QplForm* f) { click(f, formatform::ok); }},
                      0),
                  1);
        EXPECT_STREQ(format, "hh:mm \xC3\xA4") << c.answer;
        // Stops the test here if no question came, since the next lines read the first message.
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].id, ids::table::addDateFormatAsk);
        EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"hh:mm \xC3\xA4"});
        EXPECT_EQ(readList("QDFORMAT.TXT"), c.file) << c.answer;
    }
    // A format of the list is taken without a question.
    clearShownMessages();
    EXPECT_EQ(run({[&](QplForm* f) { typeInto(f, formatform::field, "YYYY"); },
                   [&](QplForm* f) { click(f, formatform::ok); }}),
              1);
    EXPECT_TRUE(shownMessages().empty());
}

// Add appends and chooses the new format; delete asks and removes the
// chosen one; the list is written once OK confirms.
TEST_F(DateFormatDialogTest, AddAndDeleteChangeTheList) {
    writeList("QDFORMAT.TXT", "YYYY\r\nMM\r\n");
    std::vector<std::string> afterAdd, afterDelete;
    int32_t chosenAfterAdd = -1;
    bool deleteAfterAdd = false;
    // The answer to the delete question further down, where the second button deletes.
    setMessageAnswer(1);
    EXPECT_EQ(run({[&](QplForm* f) { typeInto(f, formatform::field, "DD.MM."); },
                   [&](QplForm* f) { click(f, formatform::add); },
                   [&](QplForm* f) {
                       afterAdd = listTexts(f, formatform::list);
                       // Asks the list window itself for the chosen index. With none at 0, YYYY at
                       // 1 and MM at 2, the appended format has to be 3.
                       chosenAfterAdd = static_cast<int32_t>(win::sendMessage(
                           formItemWindow(f, formatform::list), win::lm::querySelection, win::lit::first, 0));
                       deleteAfterAdd = enabled(f, formatform::remove);
                       // Index 1 is YYYY, the first entry of the file, because none stands before
                       // it.
                       clickEntry(f, formatform::list, 1);
                   },
                   [&](QplForm* f) { click(f, formatform::remove); },
                   [&](QplForm* f) {
                       afterDelete = listTexts(f, formatform::list);
                       // Typed again so that OK finds a known format in the field, whatever the
                       // deletion left there.
                       typeInto(f, formatform::field, "DD.MM.");
                   },
                   [&](QplForm* f) { click(f, formatform::ok); }}),
              1);
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"none", "YYYY", "MM", "DD.MM."}));
    EXPECT_EQ(chosenAfterAdd, 3);
    EXPECT_TRUE(deleteAfterAdd);
    EXPECT_EQ(afterDelete, (std::vector<std::string>{"none", "MM", "DD.MM."}));
    // Only the deletion asked. DD.MM. was already in the list through add, so OK had nothing to
    // offer for adding.
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::table::deleteListEntryAsk});
    EXPECT_STREQ(format, "DD.MM.");
    // The word none is shown in the list but never written to the file.
    EXPECT_EQ(readList("QDFORMAT.TXT"), "MM\r\nDD.MM.\r\n");
}

// Cancel returns nothing, even after the field was changed.
TEST_F(DateFormatDialogTest, CancelKeepsTheFormat) {
    EXPECT_EQ(run({[&](QplForm* f) { typeInto(f, formatform::field, "MM"); },
                   [&](QplForm* f) { click(f, formatform::cancel); }}),
              0);
    EXPECT_STREQ(format, "YYYY");
}

} // namespace
