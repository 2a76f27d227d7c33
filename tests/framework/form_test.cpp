// Forms: building, running, keyboard, call-backs and the modal stack.
#include "form_fixture.h"

#include "platform/win/frame.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

// Presses Tab the given number of times and notes the focused item after each press. The starting
// item is not in the result, so a full round ends with it. The form must be shown and have the
// focus first.
std::vector<int16_t> tabWalk(int steps, uint16_t shift) {
    std::vector<int16_t> out;
    for (int i = 0; i < steps; ++i) {
        win::test::pressKey(win::vk::tab, shift);
        out.push_back(getFocusedFormItem());
    }
    return out;
}

} // namespace

TEST_F(FormTest, BuildsOneControlPerItemWithTheTemplateTexts) {
    ScopedForm form;
    openTestForm(form);
    EXPECT_EQ(form->open, 1);
    // Opening alone sets -1, the same value Esc returns, so a form that has never been answered
    // reads as cancelled.
    EXPECT_EQ(form->result, -1);
    EXPECT_EQ(form->defaultItem, tf::ok);
    EXPECT_EQ(form->currentDefault, tf::ok);
    EXPECT_EQ(form->lastItem, tf::dots);
    EXPECT_EQ(win::windowText(form->frame), "Every control");
    // The tilde that marks a mnemonic stays in the control's text, so the expected texts contain
    // it. An empty text means that the control reports none of its own.
    struct Case {
        int16_t id;
        std::string cls, text;
    } cases[] = {
        {2, win::kStaticClass, "Name:"},
        {tf::name, win::kEntryFieldClass, "abc"},
        {tf::check, win::kButtonClass, "~Check box"},
        {tf::group, win::kStaticClass, "Radio buttons"},
        {tf::blue, win::kButtonClass, "Bl~ue"},
        {tf::spin, win::kSpinButtonClass, "0"},
        {tf::list, win::kListBoxClass, ""},
        {tf::combo, win::kComboBoxClass, ""},
        {tf::mle, win::kMleClass, ""},
        {tf::user, kUserButtonClass, ""},
        {tf::image1, kImageButtonClass, ""},
        {tf::infoBar, kInfoBarClass, ""},
        {tf::cancel, win::kButtonClass, "~Cancel"},
        {tf::dots, win::kButtonClass, ".."},
    };
    for (const Case& c : cases) {
        win::Hwnd h = formItemWindow(form.get(), c.id);
        ASSERT_NE(h, 0u) << c.id;
        EXPECT_EQ(win::windowClassName(h), c.cls) << c.id;
        EXPECT_EQ(win::windowText(h), c.text) << c.id;
    }
    EXPECT_EQ(formItemWindow(form.get(), 1), 0u); // the caption has no window
    EXPECT_EQ(formItemWindow(form.get(), 7), 0u); // nor the grouping item
    // The button kind is a number within the style bits, not a flag of its own, so the mask must
    // be applied before comparing.
    EXPECT_EQ(win::windowStyle(formItemWindow(form.get(), tf::three)) & win::bs::typeMask, win::bs::autoThreeState);
    EXPECT_EQ(win::windowStyle(formItemWindow(form.get(), tf::red)) & win::bs::typeMask, win::bs::radioButton);
    EXPECT_TRUE(win::windowStyle(formItemWindow(form.get(), tf::ok)) & win::bs::defaultButton);
    // Alt+letter entries: check, three, red, green, blue (u), cancel, apply, test.
    EXPECT_EQ(form->accelCount, 8);
    // Items lie inside the client, at their template places.
    win::Bounds client = win::windowRect(form->client);
    // Coordinates rise from the bottom edge, so an item lies inside when its bottom is at least 0
    // and its top does not exceed the client's.
    for (int16_t id : {tf::name, tf::list, tf::ok, tf::dots, tf::mle}) {
        win::Bounds b = win::windowBounds(formItemWindow(form.get(), id));
        EXPECT_GE(b.left, 0);
        EXPECT_LE(b.right, client.right);
        EXPECT_GE(b.bottom, 0);
        EXPECT_LE(b.top, client.top);
    }
}

// A plain QplForm is enough here: the open fails, so there is nothing for a ScopedForm to close.
TEST_F(FormTest, UnknownResourceLeavesTemplateIndexMinusOne) {
    QplForm form{};
    EXPECT_EQ(openForm(&form, "NOSUCHFORM", 0, nullptr, 0), 0);
    EXPECT_EQ(form.templateIndex, -1);
    EXPECT_EQ(form.open, 0);
}

TEST_F(FormTest, TabAndBacktabWalkTheFocusableItemsInOrder) {
    ScopedForm form;
    openTestForm(form);
    ASSERT_EQ(showForm(form.get()), 1);
    ASSERT_EQ(activateFormItem(form.get(), tf::name), 1);
    // One full round starting after the name field and ending on it, 18 stops. The radio buttons
    // are separate stops, while static texts, the user item, the toggle, the centred item and the
    // info bar are passed over. Tab also leaves the multi-line field instead of being typed into
    // it.
    std::vector<int16_t> cycle = {tf::check,  tf::three, tf::red,  tf::green,      tf::blue,   tf::spin,
                                  tf::list,   tf::combo, tf::mle,  tf::image1,     tf::image2, tf::ok,
                                  tf::cancel, tf::apply, tf::test, tf::userButton, tf::dots,   tf::name};
    EXPECT_EQ(tabWalk(static_cast<int>(cycle.size()), 0), cycle);
    // Backwards from the first item wraps to the last.
    std::vector<int16_t> back(cycle.rbegin() + 1, cycle.rend());
    // The reversed list skips the name field at its head and so starts with dots, the last item;
    // appending name closes the round.
    back.push_back(tf::name);
    EXPECT_EQ(tabWalk(static_cast<int>(back.size()), win::kc::shift), back);
    // Disabled and hidden items are passed over.
    enableFormItem(form.get(), tf::check, 0);
    // The two stops after name are now blocked, one disabled and the other hidden, so a single Tab
    // must jump from 3 to 8.
    showFormItem(form.get(), tf::three, 0);
    activateFormItem(form.get(), tf::name);
    EXPECT_EQ(tabWalk(1, 0), std::vector<int16_t>{tf::red});
    hideForm(form.get());
}

TEST_F(FormTest, ExitItemTakingTheFocusBecomesTheCurrentDefault) {
    ScopedForm form;
    openTestForm(form);
    showForm(form.get());
    activateFormItem(form.get(), tf::apply);
    // Two fields keep the default apart: currentDefault follows the focus among exit items, while
    // defaultItem stays the one from the template.
    EXPECT_EQ(form->currentDefault, tf::apply);
    EXPECT_EQ(form->defaultItem, tf::ok);
    hideForm(form.get());
}

TEST_F(FormTest, EnterClicksTheDefaultAndEscReturnsMinusOne) {
    {
        ScopedForm form;
        openTestForm(form, nullptr);
        // Input has to be queued beforehand, because runForm does not return until something
        // closes the form.
        win::test::queueKey(win::vk::enter);
        EXPECT_EQ(runForm(form.get(), 0), tf::ok);
        // runForm takes the form off the modal stack again before it returns.
        EXPECT_EQ(modalDepth(), 0);
    }
    {
        ScopedForm form;
        openTestForm(form, nullptr);
        win::test::queueKey(win::vk::esc);
        // Esc ends the form with -1 even while an entry field has the focus. The form is hidden
        // afterwards but still open until closeForm.
        EXPECT_EQ(runForm(form.get(), tf::name), -1);
        EXPECT_EQ(form->visible, 0);
    }
}

TEST_F(FormTest, EnterDoesNothingWhenTheCallbackAnswersAnotherItem) {
    ScopedForm form;
    openTestForm(form);
    // Enter closes the form only if the call-back returns the very item it was asked about. Here
    // it is asked about OK, 22, and answers Cancel, 23, so the form stays and the queued Esc has
    // to end it.
    callbackLog().answer = [](QplForm*, int16_t item) -> int16_t { return item == tf::ok ? tf::cancel : item; };
    win::test::queueKey(win::vk::enter);
    win::test::queueKey(win::vk::esc);
    EXPECT_EQ(runForm(form.get(), 0), -1);
    // One entry shows that Esc does not go through the call-back, and that the answered Cancel is
    // not reported to it in turn.
    EXPECT_EQ(callbackLog().seen, std::vector<int16_t>{tf::ok});
}

TEST_F(FormTest, CallbackDecidesWhetherAnExitItemCloses) {
    ScopedForm form;
    openTestForm(form);
    // Apply is refused (the form stays), then Cancel is accepted.
    callbackLog().answer = [](QplForm*, int16_t item) -> int16_t { return item == tf::apply ? -1 : item; };
    win::test::queueClick(centreOf(form.get(), tf::apply));
    win::test::queueClick(centreOf(form.get(), tf::test)); // not an exit item: stays open
    win::test::queueClick(centreOf(form.get(), tf::cancel));
    // The three clicks are handled in order: Apply is refused, Test is accepted but is no exit
    // item, and Cancel finally ends the run with its own id.
    EXPECT_EQ(runForm(form.get(), 0), tf::cancel);
    EXPECT_EQ(callbackLog().seen, (std::vector<int16_t>{tf::apply, tf::test, tf::cancel}));
}

TEST_F(FormTest, ExitItemPressedByTheCallbackAnswerCloses) {
    ScopedForm form;
    openTestForm(form);
    // The Test button is no exit item, but the call-back answers OK for it.
    callbackLog().answer = [](QplForm*, int16_t item) -> int16_t { return item == tf::test ? tf::ok : item; };
    // For a click the answer itself is what counts: Test, 25, becomes OK, 22, which is an exit
    // item, so the form closes with 22. Enter on the default is stricter, as the test with the
    // changed answer above shows.
    win::test::queueClick(centreOf(form.get(), tf::test));
    EXPECT_EQ(runForm(form.get(), 0), tf::ok);
}

TEST_F(FormTest, MnemonicsClickTheirButtons) {
    ScopedForm form;
    openTestForm(form);
    // The keys are handled in this order while the form runs, and Apply must come last because it
    // closes the form. The states are read after that.
    win::test::queueCharKey('g', win::kc::alt); // Green
    win::test::queueCharKey('C', win::kc::alt); // Check box (first 'c'), case ignored
    win::test::queueCharKey('u', win::kc::alt); // Blue: the mnemonic need not be the first letter
    win::test::queueCharKey('a', win::kc::alt); // Apply closes
    EXPECT_EQ(runForm(form.get(), 0), tf::apply);
    EXPECT_EQ(isFormItemChecked(form.get(), tf::check), 1);
    EXPECT_EQ(isFormItemChecked(form.get(), tf::blue), 1);
    // Alt+G did check Green, but Alt+U then chose Blue, which released it.
    EXPECT_EQ(isFormItemChecked(form.get(), tf::green), 0);
    EXPECT_EQ(callbackLog().seen.back(), tf::apply);
}

TEST_F(FormTest, RadioButtonsExcludeEachOtherHiddenAndShown) {
    ScopedForm form;
    openTestForm(form);
    // Hidden: only the template's state words change and the controls follow.
    setFormItemChecked(form.get(), tf::red, 1);
    setFormItemChecked(form.get(), tf::green, 1);
    EXPECT_EQ(isFormItemChecked(form.get(), tf::red), 0);
    EXPECT_EQ(isFormItemChecked(form.get(), tf::green), 1);
    // The state word in the form and the control's own check mark are stored separately, so both
    // are compared; one could change without the other.
    EXPECT_EQ(win::sendMessage(formItemWindow(form.get(), tf::red), win::bm::queryCheck, 0, 0), 0);
    EXPECT_EQ(win::sendMessage(formItemWindow(form.get(), tf::green), win::bm::queryCheck, 0, 0), 1);
    // Shown: a click checks the clicked one and unchecks the others.
    showForm(form.get());
    win::test::click(centreOf(form.get(), tf::blue));
    // The state words outlive hiding, which is how a caller reads the answers after the form has
    // gone.
    hideForm(form.get());
    std::vector<int16_t> checked;
    for (int16_t id : {tf::red, tf::green, tf::blue}) checked.push_back(isFormItemChecked(form.get(), id));
    EXPECT_EQ(checked, (std::vector<int16_t>{0, 0, 1}));
    EXPECT_EQ(win::sendMessage(formItemWindow(form.get(), tf::green), win::bm::queryCheck, 0, 0), 0);
}

TEST_F(FormTest, ThreeStateBoxCyclesThroughItsStates) {
    ScopedForm form;
    openTestForm(form);
    showForm(form.get());
    std::vector<int16_t> states;
    for (int i = 0; i < 3; ++i) {
        win::test::click(centreOf(form.get(), tf::three));
        states.push_back(getFormItemTriState(form.get(), tf::three));
    }
    // Clicks lead from unchecked to checked, 1, then undetermined, -1, then back to 0.
    EXPECT_EQ(states, (std::vector<int16_t>{1, -1, 0}));
    win::test::click(centreOf(form.get(), tf::three));
    win::test::click(centreOf(form.get(), tf::three));
    // Two more clicks from 0 end in the undetermined state. Its bit replaces the checked bit, so
    // code that tests checked alone sees such a box as not checked.
    EXPECT_EQ(form->items[tf::three].state & (itemstate::checked | itemstate::undetermined), itemstate::undetermined);
    setFormItemTriState(form.get(), tf::three, 1);
    // Setting the state from code must reach the control as well as the state word.
    EXPECT_EQ(win::sendMessage(formItemWindow(form.get(), tf::three), win::bm::queryCheck, 0, 0), 1);
    hideForm(form.get());
}

TEST_F(FormTest, ModalStackDisablesTheOtherWindows) {
    win::Hwnd client = 0;
    win::Hwnd document = win::createFrame({.style = win::ws::visible,
                                           .flags = win::fcf::titleBar | win::fcf::border,
                                           .title = "Document",
                                           .x = 10,
                                           .y = 10,
                                           .cx = 200,
                                           .cy = 150},
                                          &client);
    ASSERT_NE(document, 0u);
    ScopedForm first;
    openTestForm(first);
    struct Seen {
        // Each starting value is the opposite of what is expected below, so the test fails if the
        // call-back never runs.
        bool documentDuringFirst = true, documentDuringSecond = true, firstDuringSecond = true;
        bool firstAfterSecond = false, documentAfterSecond = true;
        win::Hwnd secondOwner = 0;
    } seen;
    // The lambda captures nothing and reaches the test's locals through these statics. They are
    // assigned before the form runs and point to objects that live only as long as this test.
    static Seen* out = nullptr;
    static win::Hwnd doc = 0;
    static QplForm* outer = nullptr;
    out = &seen;
    doc = document;
    outer = first.get();
    callbackLog().answer = [](QplForm*, int16_t item) -> int16_t {
        if (item != tf::test) return item;
        out->documentDuringFirst = win::isWindowEnabled(doc);
        ScopedForm second;
        // The second form opens from inside the first one's call-back, while the first is still
        // running. Showing it is enough to put it on the modal stack; no second runForm is needed.
        openForm(second.get(), "TESTPLAIN", 0, nullptr, formflag::titled);
        showForm(second.get());
        out->documentDuringSecond = win::isWindowEnabled(doc);
        out->firstDuringSecond = win::isWindowEnabled(outer->frame);
        out->secondOwner = win::ownerOf(second->frame);
        // Hiding the second form gives back just the window below it: the first form is enabled
        // again, while the document stays disabled until the first form ends too.
        hideForm(second.get());
        out->firstAfterSecond = win::isWindowEnabled(outer->frame);
        out->documentAfterSecond = win::isWindowEnabled(doc);
        // The first form must stay open after the click on Test, so that the queued Esc is what
        // ends it.
        return -1;
    };
    win::test::queueClick(centreOf(first.get(), tf::test));
    win::test::queueKey(win::vk::esc);
    EXPECT_EQ(runForm(first.get(), 0), -1);
    EXPECT_FALSE(seen.documentDuringFirst);
    EXPECT_FALSE(seen.documentDuringSecond);
    EXPECT_FALSE(seen.firstDuringSecond);
    // A form shown on top of another is owned by that form's frame, not by the document.
    EXPECT_EQ(seen.secondOwner, first->frame);
    EXPECT_TRUE(seen.firstAfterSecond);
    EXPECT_FALSE(seen.documentAfterSecond);
    EXPECT_TRUE(win::isWindowEnabled(document));
    EXPECT_EQ(modalDepth(), 0);
}

TEST_F(FormTest, DisabledFocusItemGivesTheDefaultItemTheFocus) {
    ScopedForm form;
    openTestForm(form, nullptr);
    enableFormItem(form.get(), tf::apply, 0);
    // The focus starts on OK; Tab moves it to Cancel, which Enter then clicks.
    win::test::queueKey(win::vk::tab);
    win::test::queueKey(win::vk::enter);
    // Apply is disabled and cannot take the focus asked for. Getting Cancel, 23, and not OK, 22,
    // proves that the focus began on OK and that Enter follows the current default.
    EXPECT_EQ(runForm(form.get(), tf::apply), tf::cancel);
}

TEST_F(FormTest, FormWithoutDefaultOrCaption) {
    ScopedForm plain;
    ASSERT_EQ(openForm(plain.get(), "TESTPLAIN", 0, nullptr, formflag::titled), 1);
    // With no default item in the template the field holds -1, which is no item id, so it must be
    // checked before it is used as an index.
    EXPECT_EQ(plain->defaultItem, -1);
    // The form is opened as titled, but its template has no caption to supply a text.
    EXPECT_EQ(win::windowText(plain->frame), "");
    win::test::queueKey(win::vk::enter); // no default: nothing happens
    win::test::queueKey(win::vk::esc);
    EXPECT_EQ(runForm(plain.get(), 0), -1);
}

TEST_F(FormTest, EscInARegisteredControlAndChangeReports) {
    ScopedForm form;
    openTestForm(form);
    // The form is neither shown nor run here; the messages are handed straight to it. This one
    // makes the form call back with the item given in the last argument.
    forwardToForm(form.get(), 41, 1, tf::name);
    EXPECT_EQ(callbackLog().seen, std::vector<int16_t>{tf::name});
    int16_t escKey[4] = {8, 2, 0, 0};
    forwardToForm(form.get(), 4, reinterpret_cast<intptr_t>(escKey), 0);
    EXPECT_EQ(form->result, -1);
    int16_t enterKey[4] = {1, 2, 0, 0};
    // The 5 is a marker. The form already held -1, so without a different value one could not tell
    // that Enter leaves the result alone. The two key records differ in their first word only.
    form->result = 5;
    forwardToForm(form.get(), 4, reinterpret_cast<intptr_t>(enterKey), 0);
    EXPECT_EQ(form->result, 5);
}

TEST_F(FormTest, ClosingThroughTheSystemMenuReturnsTheLastResult) {
    ScopedForm form;
    openTestForm(form);
    // An answer of -1 would refuse an exit item, yet closing through the system menu goes ahead
    // regardless.
    callbackLog().answer = [](QplForm*, int16_t) -> int16_t { return -1; };
    win::Hwnd sysMenu = win::windowFromId(form->frame, win::fid::sysMenu);
    ASSERT_NE(sysMenu, 0u);
    win::Bounds r = win::windowRect(sysMenu);
    win::test::queueClick(win::test::toDesktop(sysMenu, {r.right / 2, r.top / 2}));
    // No item has set a result, so the -1 from opening the form is what comes back.
    EXPECT_EQ(runForm(form.get(), 0), -1);
    EXPECT_EQ(form->visible, 0);
    EXPECT_EQ(modalDepth(), 0);
}
