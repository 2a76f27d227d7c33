// Form item operations: texts, numbers, dates, spin buttons, list controls,
// notebook pages, user-drawn and image items.
#include "form_fixture.h"

#include <cmath>
#include <cstring>

#include "framework/windows/formdate.h"
#include "framework/windows/listcontrol.h"
#include "framework/base/missingvalue.h"
#include "framework/windows/notebookpages.h"
#include "platform/win/frame.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

// The buffer holds at least 82 characters whatever the size, so odd sizes such as -1 or 5 go
// through to getFormItemText unchanged. The vector starts zeroed, so the result is an empty string
// if nothing is written.
std::string textOf(QplForm* form, int16_t id, int size = 200) {
    std::vector<char> buf(static_cast<size_t>(std::max(size, 81)) + 1);
    getFormItemText(form, id, buf.data(), size);
    return buf.data();
}

} // namespace

TEST_F(FormTest, ButtonAndStaticTextsAreFixedWidth) {
    ScopedForm form;
    openTestForm(form);
    // "[Test   " is 8 characters wide.
    struct Case {
        const char* set;
        const char* shown;
    } cases[] = {{"A much longer text", "A much l"}, {"ab", "ab      "}, {nullptr, "        "}, {"[Go", "~Go     "}};
    // Every result is exactly 8 characters: a longer text is cut, a shorter one is padded with
    // blanks, and null gives eight blanks. In "[Go" the bracket turns into the mnemonic mark "~",
    // which takes up one of the 8 places.
    for (const Case& c : cases) {
        setFormItemText(form.get(), tf::test, c.set);
        EXPECT_EQ(win::windowText(formItemWindow(form.get(), tf::test)), c.shown) << (c.set ? c.set : "null");
    }
    // A static text record ("centred", 7 wide) keeps its width too.
    setFormItemText(form.get(), tf::centred, "1234567890");
    EXPECT_EQ(win::windowText(formItemWindow(form.get(), tf::centred)), "1234567");
    // The caption's width is the title's.
    setFormTitle(form.get(), "Short");
    // "Short" is padded with eight blanks to 13 characters, by the same fixed-width rule as the
    // buttons.
    EXPECT_EQ(win::windowText(form->frame), "Short        ");
}

TEST_F(FormTest, EntryTextGrowsPastItsBufferAndIsReadBack) {
    ScopedForm form;
    openTestForm(form);
    std::string longText(300, 'x');
    setFormItemText(form.get(), tf::name, longText.c_str());
    // The item's own record keeps all 300 characters, while the control below hands back only 21.
    // The two can differ, so a check of one says nothing about the other.
    EXPECT_EQ(static_cast<QplEntryData*>(form->items[tf::name].data)->text, longText);
    // The control keeps its limit (the template's buffer size).
    EXPECT_EQ(textOf(form.get(), tf::name, 400), longText.substr(0, 21));
    setFormItemLimit(form.get(), tf::name, 400);
    // The text has to be set again after the limit is raised, because the control held only the
    // first 21 characters of the earlier one.
    setFormItemText(form.get(), tf::name, longText.c_str());
    EXPECT_EQ(textOf(form.get(), tf::name, 400).size(), 300u);
    EXPECT_EQ(textOf(form.get(), tf::name, -1).size(), 79u); // size -1 reads at most 79
    // The size counts the terminating zero, so 5 leaves room for four characters.
    EXPECT_EQ(textOf(form.get(), tf::name, 5), "xxxx");
    EXPECT_EQ(getFormItemTextLength(form.get(), tf::name), 300);
}

TEST_F(FormTest, MultiLineTextGetsCarriageReturns) {
    ScopedForm form;
    openTestForm(form);
    win::Hwnd mle = formItemWindow(form.get(), tf::mle);
    setFormItemText(form.get(), tf::mle, "one\ntwo\nthree");
    EXPECT_EQ(win::windowText(mle), "one\r\ntwo\r\nthree");
    // The length includes the inserted carriage returns: 3 + 2 + 3 + 2 + 5 = 15.
    EXPECT_EQ(getFormItemTextLength(form.get(), tf::mle), 15);
    EXPECT_GE(win::sendMessage(mle, win::mlm::queryLineCount, 0, 0), 3);
    setFormItemText(form.get(), tf::mle, "a\r\nb");
    EXPECT_EQ(win::windowText(mle), "a\r\nb");
    // Only the last line feed decides: one after a CR leaves the text alone.
    setFormItemText(form.get(), tf::mle, "a\nb\r\nc");
    // The window text here has 6 characters with its bare line feed unchanged, yet the length
    // below is 7. A buffer sized from the length is therefore large enough even if that line feed
    // is expanded.
    EXPECT_EQ(win::windowText(mle), "a\nb\r\nc");
    EXPECT_EQ(getFormItemTextLength(form.get(), tf::mle), 7); // the bare LF counts as CR LF
}

TEST_F(FormTest, SpinButtonsClampIntoTheirRange) {
    ScopedForm form;
    openTestForm(form);
    win::Hwnd spin = formItemWindow(form.get(), tf::spin);
    // 150 lies above the initial maximum of 100. Both the control's text and the value in the
    // item's record must show the clamped number.
    setFormItemInt(form.get(), tf::spin, 150);
    EXPECT_EQ(win::windowText(spin), "100");
    EXPECT_EQ(static_cast<QplSpinData*>(form->items[tf::spin].data)->value, 100);
    setFormSpinRange(form.get(), tf::spin, 5, 20);
    EXPECT_EQ(win::windowText(spin), "100"); // the control waits for the next value
    // The new range of 5 to 20 takes effect here: 1 is raised to 5.
    setFormItemInt(form.get(), tf::spin, 1);
    EXPECT_EQ(getFormItemInt(form.get(), tf::spin), 5);
    showForm(form.get());
    setFormFocus(form.get(), tf::spin);
    // The field shows the single digit 5 at this point, so one Backspace empties it before 99 is
    // typed.
    win::test::pressKey(win::vk::backspace);
    win::test::typeText("99");
    // The raw text must be checked before getFormItemInt is called, because reading the value also
    // rewrites the field to the clamped 20.
    EXPECT_EQ(win::windowText(spin), "99");
    EXPECT_EQ(getFormItemInt(form.get(), tf::spin), 20); // read back clamped and shown so
    EXPECT_EQ(win::windowText(spin), "20");
    // At the maximum, Up stays at 20 and does not wrap round to 5.
    win::test::pressKey(win::vk::up);
    EXPECT_EQ(getFormItemInt(form.get(), tf::spin), 20);
    win::test::pressKey(win::vk::down);
    EXPECT_EQ(getFormItemInt(form.get(), tf::spin), 19);
    // The arrows step too.
    win::Bounds r = win::windowRect(spin);
    // Window coordinates start at the bottom left, so r.top - 3 hits the upper arrow and a y of 2
    // hits the lower one. Both arrows sit at the right edge.
    win::test::click(win::test::toDesktop(spin, {r.right - 3, r.top - 3}));
    EXPECT_EQ(getFormItemInt(form.get(), tf::spin), 20);
    win::test::click(win::test::toDesktop(spin, {r.right - 3, 2}));
    EXPECT_EQ(getFormItemInt(form.get(), tf::spin), 19);
    hideForm(form.get());
    // Only a lower bound is checked, since typing, keys and arrow clicks can each report a change.
    EXPECT_TRUE(std::count(callbackLog().seen.begin(), callbackLog().seen.end(), tf::spin) >= 3);
}

TEST_F(FormTest, NumbersAndIntegersRoundTrip) {
    ScopedForm form;
    openTestForm(form);
    struct Case {
        const char* format;
        // Each value survives its own format, so the text parses back to the same double: -0.125
        // needs exactly three decimals, and 1.5e-7 fits in the six significant digits of %g.
        double value;
    } cases[] = {{"%g", 3.25}, {"%.3f", -0.125}, {"%g", 1.5e-7}, {"%.0f", 12345678.0}};
    for (const Case& c : cases) {
        setFormItemNumber(form.get(), tf::name, c.format, c.value);
        EXPECT_DOUBLE_EQ(getFormItemNumber(form.get(), tf::name), c.value) << c.format;
    }
    // Numbers are read with ',' or '.' as the decimal mark.
    setFormItemText(form.get(), tf::name, "2,5");
    EXPECT_DOUBLE_EQ(getFormItemNumber(form.get(), tf::name), 2.5);
    for (int32_t v : {0, -42, 2147483647}) {
        setFormItemInt(form.get(), tf::name, v);
        EXPECT_EQ(getFormItemInt(form.get(), tf::name), v);
    }
    // Leading blanks are skipped and reading stops at the first character that is not part of the
    // number, so the trailing word does no harm.
    setFormItemText(form.get(), tf::name, "  -17 apples");
    EXPECT_EQ(getFormItemInt(form.get(), tf::name), -17);
}

TEST_F(FormTest, DatesRoundTripInTheNationalPatterns) {
    ScopedForm form;
    openTestForm(form);
    struct Case {
        // The column format does not dictate how the date looks. The text is day first without
        // leading zeros, and a column with only hh:mm still shows seconds and hundredths, so that
        // no part of the value is lost on the way back.
        const char* column;
        DateParts parts;
        const char* shown;
    } cases[] = {
        {"DD.MM.YYYY", {2001, 2, 3, 0, 0, 0, 0}, "3.2.2001"},
        {"YYYY-MM-DD hh:mm", {1999, 12, 31, 23, 59, 58, 7}, "31.12.1999 23:59:58:07"},
    };
    // The longest date text, "31.12.1999 23:59:58:07", has 22 characters, one more than the 21 the
    // field takes by default. Without the higher limit its last digit would be cut off.
    setFormItemLimit(form.get(), tf::name, 100);
    for (const Case& c : cases) {
        // Room for one token per character of the format and one more; the fixed sizes 6 and 11
        // further down follow the same rule.
        std::vector<DateToken> tokens(std::strlen(c.column) + 1);
        parseDateFormat(tokens.data(), c.column);
        DateValue value;
        ASSERT_EQ(makeDateValue(c.parts, value), 1);
        setFormItemDate(form.get(), tf::name, tokens.data(), value);
        EXPECT_EQ(textOf(form.get(), tf::name), c.shown);
        EXPECT_DOUBLE_EQ(getFormItemDate(form.get(), tf::name, tokens.data()), value) << c.column;
    }
    // A duration column: days and time.
    std::vector<DateToken> hours(6);
    parseDateFormat(hours.data(), "hh:mm");
    setFormItemText(form.get(), tf::name, "1.02:30:00:00");
    // Date values count hundredths of a second: one day is 8640000, two hours are 720000 and
    // thirty minutes are 180000, together 9540000.
    EXPECT_DOUBLE_EQ(getFormItemDate(form.get(), tf::name, hours.data()), 8640000.0 + 2 * 360000.0 + 30 * 6000.0);
    // Text that does not fit, and an empty text.
    std::vector<DateToken> day(11);
    parseDateFormat(day.data(), "DD.MM.YYYY");
    setFormItemText(form.get(), tf::name, "tomorrow");
    // Unreadable text gives the missing value, not zero, so a caller must test for it before doing
    // arithmetic with the result.
    EXPECT_TRUE(isMissingValue(getFormItemDate(form.get(), tf::name, day.data())));
    setFormItemText(form.get(), tf::name, "");
    EXPECT_TRUE(isMissingValue(getFormItemDate(form.get(), tf::name, day.data())));
}

TEST_F(FormTest, ListBoxFilledAndReadThroughItsControlBlock) {
    ScopedForm form;
    openTestForm(form);
    ControlBlock block;
    clearControlBlock(&block);
    ASSERT_EQ(attachListControl(&block, form.get(), tf::list), 1);
    // The item points at the caller's block itself, not at a copy, so the list functions and the
    // form work on the same state.
    EXPECT_EQ(form->items[tf::list].data, &block);
    EXPECT_EQ(block.window, formItemWindow(form.get(), tf::list));
    // Updating is switched off while the list is filled and must be switched on again afterwards.
    enableListUpdate(&block, 0);
    // The result is 1 only if the entry landed at the index asked for. "alpha" goes in at 0 as
    // well and pushes "beta" to 1.
    EXPECT_EQ(insertListControlItem(&block, 0, "beta"), 1);
    EXPECT_EQ(insertListControlItem(&block, 0, "alpha"), 1);
    EXPECT_EQ(insertListControlItem(&block, 7, "gamma"), 0); // landed at 2, not 7
    // win::lit::end is not a real index, so the result is 0 although the entry is added; the count
    // of 4 below proves that it was.
    EXPECT_EQ(insertListControlItem(&block, win::lit::end, nullptr), 0);
    enableListUpdate(&block, 1);
    EXPECT_EQ(countListControlItems(&block), 4);
    // The buffer starts as "?" so that an empty string afterwards can only come from the control's
    // answer.
    char text[16] = "?";
    win::sendMessage(block.window, win::lm::queryItemText, win::makeParam(3, 16),
                     reinterpret_cast<win::MsgParam>(text));
    EXPECT_STREQ(text, ""); // a null text is an empty entry
    EXPECT_EQ(getListControlSelection(&block), -1);
    selectListControlItem(&block, 2, 1);
    EXPECT_EQ(getListControlSelection(&block), 2);
    EXPECT_EQ(callbackLog().seen.back(), tf::list); // the call-back saw the selection
    // With the four entries already there this makes 24, enough for the list to scroll to entry
    // 10. Deleting one then leaves the 23 checked below.
    for (int i = 0; i < 20; ++i) insertListControlItem(&block, win::lit::end, "more");
    setListControlTop(&block, 10);
    EXPECT_EQ(getListControlTop(&block), 10);
    deleteListControlItem(&block, 0);
    EXPECT_EQ(countListControlItems(&block), 23);
    // Clearing drops the selection along with the entries, so no stale index is left behind.
    clearListControl(&block);
    EXPECT_EQ(countListControlItems(&block), 0);
    EXPECT_EQ(getListControlSelection(&block), -1);
    ControlBlock none;
    clearControlBlock(&none);
    EXPECT_EQ(attachListControl(&none, form.get(), 1), 0); // the caption has no window
}

TEST_F(FormTest, ListClicksAndDoubleClicksReachTheCallback) {
    ScopedForm form;
    openTestForm(form);
    ListBoxBlock block{};
    ASSERT_EQ(attachListBox(&block, form.get(), tf::list), 1);
    for (const char* t : {"one", "two", "three"}) insertListBoxItem(&block, win::lit::end, t);
    win::Hwnd list = block.window;
    int32_t itemHeight = static_cast<int32_t>(win::sendMessage(list, win::lm::queryItemHeight, 0, 0));
    win::Bounds r = win::windowRect(list);
    // y runs upwards from the bottom, so the rows are counted down from r.top. Going two pixels in
    // and then one and a half row heights down lands in the middle of the second row, which is
    // index 1.
    win::Point second = win::test::toDesktop(list, {10, r.top - 2 - itemHeight - itemHeight / 2});
    // A double click on an entry: the call-back sees the list, then the
    // default item, whose answer closes the form.
    win::test::queueClick(second);
    win::test::queueClick(second);
    EXPECT_EQ(runForm(form.get(), 0), tf::ok);
    EXPECT_EQ(getListBoxSelection(&block), 1);
    std::vector<int16_t> seen = callbackLog().seen;
    // This guards the access to seen[0] and to the last three entries. Only the start and the end
    // of the sequence are compared, so extra calls in between do not matter.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], tf::list); // selection
    EXPECT_EQ(std::vector<int16_t>(seen.end() - 3, seen.end()), (std::vector<int16_t>{tf::list, tf::ok, tf::ok}));
    clearListBox(&block);
    EXPECT_EQ(getListBoxSelection(&block), -1);
}

TEST_F(FormTest, ComboBoxShowsTheSelectedEntry) {
    ScopedForm form;
    openTestForm(form);
    ListBoxBlock block{};
    ASSERT_EQ(attachListBox(&block, form.get(), tf::combo), 1);
    for (const char* t : {"Linear", "Logarithmic", "Reciprocal"}) insertListBoxItem(&block, win::lit::end, t);
    // Selecting from code behaves like a choice by the user: it fills the entry field and runs the
    // call-back.
    selectListBoxItem(&block, 1, 1);
    EXPECT_EQ(textOf(form.get(), tf::combo), "Logarithmic");
    EXPECT_EQ(callbackLog().seen.back(), tf::combo);
    showForm(form.get());
    win::Hwnd combo = block.window;
    // The closed bounds are taken before the list drops down, so that the last check can prove the
    // window returns to exactly this size and place.
    win::Bounds closed = win::windowBounds(combo);
    win::test::click(centreOf(form.get(), tf::combo)); // drops the list down
    EXPECT_EQ(win::sendMessage(combo, win::cbm::isListShowing, 0, 0), 1);
    EXPECT_GT(gpi::heightOf(win::windowBounds(combo)), gpi::heightOf(closed));
    // The top edge stays where it was while the height grows, so the list extends downwards.
    EXPECT_EQ(win::windowBounds(combo).top, closed.top);
    // Down moves on from "Logarithmic" to "Reciprocal" and also closes the list.
    win::test::pressKey(win::vk::down);
    EXPECT_EQ(textOf(form.get(), tf::combo), "Reciprocal");
    EXPECT_EQ(win::sendMessage(combo, win::cbm::isListShowing, 0, 0), 0);
    EXPECT_EQ(win::windowBounds(combo), closed);
    hideForm(form.get());
}

TEST_F(FormTest, TypingInAnEntryCallsTheCallback) {
    ScopedForm form;
    openTestForm(form);
    win::test::queueClick(centreOf(form.get(), tf::name));
    // End puts the cursor behind the existing "abc", so the typed letters are appended and the
    // result is "abcde".
    win::test::queueKey(win::vk::end);
    win::test::queueText("de");
    win::test::queueKey(win::vk::enter);
    EXPECT_EQ(runForm(form.get(), 0), tf::ok);
    EXPECT_EQ(textOf(form.get(), tf::name), "abcde");
    // There is one call for each typed letter; the click and the End key change no text and add
    // none.
    EXPECT_EQ(std::count(callbackLog().seen.begin(), callbackLog().seen.end(), tf::name), 2);
}

namespace {

// Stands in for the drawing context behind a Vgc pointer. The casts hold only because openFake,
// closeFake and paintRed agree that the pointer is really a FakeContext. openFake allocates it and
// closeFake deletes it, so each open needs its close.
struct FakeContext {
    gpi::PresSpace* ps;
    int32_t height;
};

Vgc* openFake(gpi::PresSpace* ps, int32_t height) { return reinterpret_cast<Vgc*>(new FakeContext{ps, height}); }
void closeFake(Vgc* vgc) { delete reinterpret_cast<FakeContext*>(vgc); }
constexpr UserItemContextOps kFakeOps{.open = openFake, .close = closeFake};

// Holds what the latest paint call received. It is global because a plain function pointer cannot
// carry test state, so the test must reset it before use.
struct Painted {
    int calls = 0;
    Rect update{};
    void* data = nullptr;
} painted;

// Copies the update rectangle instead of keeping the pointer, so the test can look at it after the
// call has ended. The solid red fill gives the test a colour to look for on the desktop.
int paintRed(Vgc* vgc, QplFormItem*, int32_t x, int32_t y, void* data, Rect* update) {
    auto* c = reinterpret_cast<FakeContext*>(vgc);
    ++painted.calls;
    painted.update = *update;
    painted.data = data;
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    gpi::setColour(c->ps, 0xFF0000);
    gpi::fillRect(c->ps, {0, 0, 1000, c->height});
    return 1;
}

// One record per mouse call, in the order down, button event, x, y; the test addresses the fields
// by these indexes, 0 to 3.
std::vector<std::array<int, 4>> mouseCalls;
int recordMouse(QplFormItem*, int16_t down, int16_t buttonEvent, int16_t x, int16_t y, void*) {
    mouseCalls.push_back({down, buttonEvent, x, y});
    return 1;
}

} // namespace

TEST_F(FormTest, UserDrawnItemsPaintAndTakeTheMouse) {
    // The context functions are installed before the form is opened, so that every paint of the
    // item hands paintRed a FakeContext.
    setUserItemContextOps(&kFakeOps);
    painted = {};
    mouseCalls.clear();
    ScopedForm form;
    openTestForm(form);
    int tag = 0;
    ASSERT_EQ(setFormItemCallbacks(form.get(), tf::user, paintRed, recordMouse, &tag), 1);
    // Only user-drawn items accept these call-backs; a list is refused with 0.
    EXPECT_EQ(setFormItemCallbacks(form.get(), tf::list, paintRed, recordMouse, &tag), 0);
    showForm(form.get());
    win::test::processPending();
    EXPECT_GE(painted.calls, 1);
    EXPECT_EQ(painted.data, &tag);
    win::Hwnd h = formItemWindow(form.get(), tf::user);
    win::Bounds r = win::windowRect(h);
    // The rectangle handed to the call-back covers the item's full height and starts at 0.
    EXPECT_EQ(painted.update.y, 0);
    EXPECT_EQ(painted.update.h, r.top);
    EXPECT_EQ(win::test::desktopPixel(centreOf(form.get(), tf::user)), 0xFF0000u);
    // A press 5 pixels below the item's top and 7 from its left.
    win::Point p = win::test::toDesktop(h, {7, r.top - 5});
    win::test::click(p);
    ASSERT_GE(mouseCalls.size(), 2u);
    // Searches for the first button event with the button down, because the click may also produce
    // calls for plain movement before it.
    auto press = std::find_if(mouseCalls.begin(), mouseCalls.end(), [](auto& c) { return c[1] == 1 && c[0] == 1; });
    ASSERT_NE(press, mouseCalls.end());
    EXPECT_EQ((*press)[2], 7);
    EXPECT_EQ((*press)[3], 5);
    EXPECT_EQ(mouseCalls.back()[0], 0); // the release
    auto* user = static_cast<QplUserItemData*>(form->items[tf::user].data);
    EXPECT_EQ(user->lastX, 7);
    EXPECT_EQ(user->lastY, 5);
    // Without call-backs a press is a push-button press of the item.
    setFormItemCallbacks(form.get(), tf::user, nullptr, nullptr, nullptr);
    callbackLog().seen.clear();
    win::test::click(win::test::toDesktop(h, {r.right - 8, 6})); // away from the last click: no double click
    EXPECT_EQ(callbackLog().seen, std::vector<int16_t>{tf::user});
    hideForm(form.get());
}

TEST_F(FormTest, ImageItemsActAsRadioButtons) {
    ScopedForm form;
    openTestForm(form);
    showForm(form.get());
    win::test::click(centreOf(form.get(), tf::image1));
    EXPECT_EQ(isFormItemChecked(form.get(), tf::image1), 1);
    win::test::click(centreOf(form.get(), tf::image2));
    EXPECT_EQ(isFormItemChecked(form.get(), tf::image1), 0);
    EXPECT_EQ(isFormItemChecked(form.get(), tf::image2), 1);
    // Choosing the second image unchecks the first silently: the call-back sees one call per click
    // and none for the image that lost its mark.
    EXPECT_EQ(callbackLog().seen, (std::vector<int16_t>{tf::image1, tf::image2}));
    // A checked image is drawn white on black: its centre pixel of the frame.
    win::Hwnd h = formItemWindow(form.get(), tf::image2);
    win::Bounds r = win::windowRect(h);
    // The image is 16 by 8 pixels and centred in the window. top is its upper edge, so top - 1 is
    // its first pixel row: in a window 30 high, top is 19 and the image fills rows 11 to 18.
    int32_t left = (r.right - 16) / 2, top = r.top - (r.top - 8) / 2;
    EXPECT_EQ(win::test::desktopPixel(win::test::toDesktop(h, {left, top - 1})), 0x000000u); // a clear bit
    // The bevelled toggle keeps its pressed look only while held.
    win::Point toggle = centreOf(form.get(), tf::toggle);
    // Press and release are separate steps here so that the state can be read while the button is
    // held.
    win::test::pressButton(toggle);
    EXPECT_TRUE(form->items[tf::toggle].state & itemstate::pressed);
    win::test::releaseButton(toggle);
    EXPECT_FALSE(form->items[tf::toggle].state & itemstate::pressed);
    hideForm(form.get());
}

TEST_F(FormTest, NotebookPagesTurnAndHandEnterToTheirOwner) {
    // Locals are destroyed in reverse order, so both pages go before the notebook form they belong
    // to.
    ScopedForm book, first, second;
    ASSERT_EQ(openForm(book.get(), "TESTBOOK", 0, recordingCallback, formflag::titled), 1);
    ASSERT_EQ(addNotebookPage(book.get(), 2, 0, first.get(), "TESTPAGE", 0, recordingCallback), 1);
    ASSERT_EQ(addNotebookPage(book.get(), 2, 0, second.get(), "TESTPAGE", 1, nullptr), 1);
    win::Hwnd nb = formItemWindow(book.get(), 2);
    EXPECT_EQ(win::sendMessage(nb, win::bkm::queryPageCount, 0, 0), 2);
    // The page added first becomes the current one, and adding the second does not turn to it.
    EXPECT_EQ(getNotebookPage(book.get(), 2), 0);
    EXPECT_EQ(first->ownerForm, book.get());
    EXPECT_EQ(first->visible, 1);
    EXPECT_EQ(second->visible, 0);
    // The page's client window is a child of the notebook control, not of the notebook form.
    EXPECT_EQ(win::parentOf(first->client), nb);
    ASSERT_EQ(turnNotebookPage(book.get(), 2, 1), 1);
    EXPECT_EQ(getNotebookPage(book.get(), 2), 1);
    EXPECT_EQ(first->visible, 0);
    EXPECT_EQ(second->visible, 1);
    EXPECT_FALSE(win::isWindowVisible(first->client));
    turnNotebookPage(book.get(), 2, 5); // out of range: stays
    EXPECT_EQ(getNotebookPage(book.get(), 2), 1);
    // A click on the first tab turns back; Enter in the page clicks the
    // notebook form's default.
    showForm(book.get());
    win::Bounds r = win::windowRect(nb);
    win::test::click(win::test::toDesktop(nb, {r.right - 10, r.top - 12}));
    EXPECT_EQ(getNotebookPage(book.get(), 2), 0);
    hideForm(book.get());
    win::Hwnd entry = formItemWindow(first.get(), 3);
    win::Bounds er = win::windowRect(entry);
    callbackLog().seen.clear();
    win::test::queueClick(win::test::toDesktop(entry, {er.right / 2, er.top / 2}));
    win::test::queueText("5");
    win::test::queueKey(win::vk::enter);
    // The 3 is the id of the notebook form's default item, not the page's entry field, which
    // happens to have the same id. The page itself gets no answer, so its result stays -1.
    EXPECT_EQ(runForm(book.get(), 0), 3);
    EXPECT_EQ(first->result, -1);
    EXPECT_EQ(textOf(first.get(), 3), "5");   // the click selected the field's text
    EXPECT_EQ(callbackLog().seen.front(), 3); // the page's call-back saw the change
    // Closing the run deleted the pages.
    EXPECT_EQ(win::sendMessage(nb, win::bkm::queryPageCount, 0, 0), 0);
    EXPECT_EQ(first->visible, 0);
}

// Esc with the focus in a page ends the notebook form's run as Cancel: the
// page has no run of its own, and a notebook that only closed its page would
// stay open without an answer.
TEST_F(FormTest, EscInANotebookPageEndsTheNotebooksRun) {
    ScopedForm book, page;
    ASSERT_EQ(openForm(book.get(), "TESTBOOK", 0, recordingCallback, formflag::titled), 1);
    ASSERT_EQ(addNotebookPage(book.get(), 2, 0, page.get(), "TESTPAGE", 0, recordingCallback), 1);
    win::Hwnd entry = formItemWindow(page.get(), 3);
    win::Bounds er = win::windowRect(entry);
    win::test::queueClick(win::test::toDesktop(entry, {er.right / 2, er.top / 2}));
    win::test::queueKey(win::vk::esc);
    win::test::queueKey(win::vk::enter); // left over if Esc ended only the page
    EXPECT_EQ(runForm(book.get(), 0), -1);
    EXPECT_EQ(book->result, -1);
    // The Enter is still waiting, which proves that the run ended at the Esc and did not go on
    // reading input.
    EXPECT_TRUE(win::test::hasQueuedInput());
    win::test::processPending(); // the Enter goes to no form
    EXPECT_FALSE(win::test::hasQueuedInput());
}

TEST_F(FormTest, DefaultButtonMovesAndItemsRepaintOnRequest) {
    ScopedForm form;
    openTestForm(form, nullptr);
    ASSERT_EQ(setFormDefaultButton(form.get(), tf::apply), 1);
    // The style must leave the old button as well as reach the new one, otherwise two buttons
    // would be drawn as the default.
    EXPECT_FALSE(win::windowStyle(formItemWindow(form.get(), tf::ok)) & win::bs::defaultButton);
    EXPECT_TRUE(win::windowStyle(formItemWindow(form.get(), tf::apply)) & win::bs::defaultButton);
    EXPECT_EQ(form->defaultItem, tf::apply);
    EXPECT_EQ(setFormDefaultButton(form.get(), 1), 0); // no window
    // Hidden forms are not invalidated.
    EXPECT_EQ(redrawFormItem(form.get(), tf::list), 0);
    showForm(form.get());
    win::test::processPending();
    Rect16 area{0, 0, 10, 5};
    EXPECT_EQ(invalidateFormItem(form.get(), tf::list, &area), 1);
    win::Hwnd list = formItemWindow(form.get(), tf::list);
    // Updating paints at once, so the region marked just before is empty without any messages
    // being processed.
    EXPECT_EQ(updateFormItem(form.get(), tf::list), 1);
    EXPECT_TRUE(win::queryUpdateRegion(list).isEmpty());
    // Enter now clicks Apply.
    win::test::queueKey(win::vk::enter);
    hideForm(form.get());
    EXPECT_EQ(runForm(form.get(), 0), tf::apply);
}

TEST_F(FormTest, ShowingAndHidingItemsAndPumpingANonModalForm) {
    ScopedForm form;
    openTestForm(form);
    win::Hwnd test = formItemWindow(form.get(), tf::test);
    showFormItem(form.get(), tf::test, 0);
    EXPECT_TRUE(form->items[tf::test].flags & itemflag::hidden);
    // The form has not been shown yet, so the test reads the window's own style bit; whether the
    // window can really be seen would depend on its parents too.
    EXPECT_FALSE(win::windowStyle(test) & win::ws::visible);
    showFormItem(form.get(), tf::test, 1);
    EXPECT_TRUE(win::windowStyle(test) & win::ws::visible);
    // The -1 ends the list, so the OK button behind it must stay enabled.
    const int16_t ids[] = {tf::check, tf::name, -1, tf::ok};
    enableFormItems(form.get(), ids, 0);
    EXPECT_FALSE(win::isWindowEnabled(formItemWindow(form.get(), tf::check)));
    EXPECT_FALSE(form->items[tf::name].flags & itemflag::editable); // a plain entry field loses its editable flag
    EXPECT_TRUE(win::isWindowEnabled(formItemWindow(form.get(), tf::ok)));
    EXPECT_EQ(win::sendMessage(formItemWindow(form.get(), tf::name), win::em::queryReadOnly, 0, 0), 1);
    enableFormItems(form.get(), ids, 1);
    EXPECT_TRUE(form->items[tf::name].flags & itemflag::editable);
    // Enabled again, the entry field takes typing.
    EXPECT_EQ(win::sendMessage(formItemWindow(form.get(), tf::name), win::em::queryReadOnly, 0, 0), 0);
    // A progress box pumps its own messages only.
    showForm(form.get());
    // Handles the messages left over from showing the form, so that the pump calls below meet only
    // the posted command.
    win::test::processPending();
    // The command is posted rather than sent, so it waits in the queue: the first pump call
    // handles it and returns 1, and the second finds nothing and returns 0.
    win::postMessage(form->client, win::msg::command, tf::test, win::makeParam(win::cmdsrc::pushButton, 0));
    EXPECT_EQ(pumpFormMessage(form.get()), 1);
    EXPECT_EQ(callbackLog().seen, std::vector<int16_t>{tf::test});
    EXPECT_EQ(pumpFormMessage(form.get()), 0);
    hideForm(form.get());
}

TEST_F(FormTest, DisabledImagesAreHalftonedAndMiniTitlesDragTheirWindow) {
    ScopedForm form;
    openTestForm(form);
    setFormItemChecked(form.get(), tf::image1, 1);
    showForm(form.get());
    win::Hwnd h = formItemWindow(form.get(), tf::image1);
    win::Bounds r = win::windowRect(h);
    // The same centring as in the radio button test, but here the - 1 is already included, so top
    // is the image's first pixel row itself.
    int32_t left = (r.right - 16) / 2, top = r.top - (r.top - 8) / 2 - 1;
    // Checked: white set bits on black; the top row of this image is all set.
    EXPECT_EQ(win::test::desktopPixel(win::test::toDesktop(h, {left, top})), 0xFFFFFFu);
    EXPECT_EQ(win::test::desktopPixel(win::test::toDesktop(h, {left + 1, top})), 0xFFFFFFu);
    enableFormItem(form.get(), tf::image1, 0);
    // Halftoned: every other pixel of the set bits shows the background.
    EXPECT_NE(win::test::desktopPixel(win::test::toDesktop(h, {left, top})),
              win::test::desktopPixel(win::test::toDesktop(h, {left + 1, top})));
    hideForm(form.get());
    // A floating window with a mini title strip moves with the strip.
    win::Hwnd client = 0;
    win::Hwnd palette = win::createFrame(
        {.style = win::ws::visible, .clientClass = kDialogClass, .x = 100, .y = 100, .cx = 120, .cy = 80}, &client);
    // The strip covers y 70 to 80 of the 80 pixel high client area, which is its upper edge.
    win::Hwnd strip = win::createWindow({.parent = client,
                                         .className = kMiniTitleClass,
                                         .style = win::ws::visible,
                                         .x = 0,
                                         .y = 70,
                                         .cx = 120,
                                         .cy = 10});
    ASSERT_NE(strip, 0u);
    win::Point from = win::test::toDesktop(strip, {60, 5});
    win::test::drag(from, {from.x + 30, from.y - 20});
    win::Bounds b = win::windowBounds(palette);
    // The drag moves the window by the same amount as the mouse: left goes from 100 to 130 and
    // bottom from 100 to 80.
    EXPECT_EQ(b.left, 130);
    EXPECT_EQ(b.bottom, 80);
    // With the button held, the arrow keys move it in steps of 4 pixels.
    from = win::test::toDesktop(strip, {60, 5});
    win::test::pressButton(from);
    win::test::pressKey(win::vk::right);
    win::test::pressKey(win::vk::right);
    win::test::pressKey(win::vk::up);
    win::test::pressKey(win::vk::enter);
    win::test::releaseButton(from);
    b = win::windowBounds(palette);
    // Two steps right give 130 + 8 = 138, and one step up gives 80 + 4 = 84, since y grows
    // upwards.
    EXPECT_EQ(b.left, 138);
    EXPECT_EQ(b.bottom, 84);
}
