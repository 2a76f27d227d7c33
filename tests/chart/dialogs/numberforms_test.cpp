// The short and long number format forms played on the headless window
// system: what each item stores, the forced exponent that strips zeros,
// negative decimals, the preview following every change, Cancel and Esc;
// and the items of the lettering templates.
#include "chart/dialogs/numberforms.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/labelformat.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/window.h"
#include "tests/graph/editor/graphwindow_fixture.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"
#include "text/textcontrol.h"
#include "text/textformat.h"

namespace numberforms_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace sf = shortformitem;
namespace lf = longformitem;

// Item and text are captured by value, so the step stays valid after the caller's temporaries are
// gone. Nothing is typed until the script hands the step its form.
Step typeText(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
// Puts the key into the window system's queue instead of touching an item, which is why the form
// argument goes unused.
Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}

// Fields not set here are zero from the braces. Tests compare the record as a block with a second
// one from this function, so both sides of a comparison have to start here. With stripZeros at 0
// the keepZeros item starts out checked, and one click on it therefore gives stripZeros 1.
ShortNumberFormat startShort() {
    ShortNumberFormat f{};
    f.decimals = 3;
    f.exponentLimit = 6;
    f.decimalChar[0] = '.';
    f.stripZeros = 0;
    f.signMode = 0;
    return f;
}

// Holds the one style that the long form edits in place, while the short form works on a record
// the test passes in. Both run helpers return the editor's own result, which the tests expect to
// be 1 after OK and 0 after Cancel or Esc.
class NumberForms : public GraphWindowTest {
protected:
    NumberLabelFormat style{};

    void SetUp() override {
        GraphWindowTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the setup would carry on with a half-built fixture.
        if (HasFatalFailure()) return;
        // The prefix, suffix and preview items of the long form are of this kind, so its handler
        // has to be known before a form is opened.
        registerControlKind(kTextControlKind, textControlHandler);
        ASSERT_EQ(initLabelFormat(&style), 1);
        // The start values differ from what the cases store: decimals 2, for example, becomes 5 or
        // 0. The field names need care, as the cases below show: digits takes the exponent limit,
        // value is 1 when zeros are stripped, and kept holds the sign choice, 0 at the start, 1
        // for a sign always and 2 for none.
        style.decimals = 2;
        style.digits = 6;
        style.exponentForm = 0;
        style.exponent = 0;
        style.decimalSeparator = '.';
        style.value = 0;
        style.thousandsSeparator = 0;
        style.kept = 0;
        style.style.flags = 0x20 | 0x40 | 0x80; // font, size and colour overridden
    }
    void TearDown() override {
        // Frees the strings the style owns, such as a prefix set by a test, before the base
        // fixture is taken down.
        freeTextStyle(&style);
        GraphWindowTest::TearDown();
    }
    int16_t runShort(ShortNumberFormat* f, std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editShortNumberFormat(f); });
    }
    int16_t runLong(std::vector<Step> steps) {
        return runScripted(std::move(steps), [&] { return editChartTextStyle(&style); });
    }
};

// Reads an item's text into a string. The control call hands over an allocated block, which is
// copied and then freed here. The format is copied first because its address is passed on as a
// plain integer, which would drop the const. A failed read gives "?".
std::string controlText(QplForm* f, int16_t item, const TextFormat& format) {
    char* text = nullptr;
    TextFormat start = format;
    if (!getControlTextAlloc(f, item, &text, reinterpret_cast<intptr_t>(&start))) return "?";
    std::string s = text;
    freeMem(text);
    return s;
}

TEST_F(NumberForms, ShortFormStoresWhatIsTyped) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::function<void(ShortNumberFormat&)> expect; // applied to the start values
    };
    // Each expectation names just the fields that should differ from the start record. A negative
    // entry is stored as 0, so "-2" typed over 3 decimals gives 0, and forcing the exponent
    // changes two fields with one click.
    const Case cases[] = {
        {"forced exponent strips zeros",
         {click(sf::forceExponent)},
         [](ShortNumberFormat& f) { f.forceExponent = 1, f.stripZeros = 1; }},
        {"negative decimals", {typeText(sf::decimals, "-2")}, [](ShortNumberFormat& f) { f.decimals = 0; }},
        {"negative exponent limit",
         {typeText(sf::exponentLimit, "-7")},
         [](ShortNumberFormat& f) { f.exponentLimit = 0; }},
        {"zeros stripped", {click(sf::keepZeros)}, [](ShortNumberFormat& f) { f.stripZeros = 1; }},
        {"characters",
         {typeText(sf::decimalChar, ","), typeText(sf::groupChar, "'")},
         [](ShortNumberFormat& f) { f.decimalChar[0] = ',', f.groupChar[0] = '\''; }},
        {"exponent markup",
         {click(sf::forceExponent), click(sf::exponentMarkup)},
         [](ShortNumberFormat& f) { f.forceExponent = 1, f.stripZeros = 1, f.exponentMarkup = 1; }},
        {"sign always", {click(sf::signAlways)}, [](ShortNumberFormat& f) { f.signMode = 1; }},
        {"no sign", {click(sf::signNever)}, [](ShortNumberFormat& f) { f.signMode = 2; }},
    };
    for (const Case& c : cases) {
        ShortNumberFormat f = startShort();
        // Written by the probe step below while the form is still open and read after the run, so
        // the probe has to come before the click on OK.
        bool keepZerosShown = true;
        std::vector<Step> steps = c.steps;
        steps.push_back([&](QplForm* form) { keepZerosShown = isFormItemChecked(form, sf::keepZeros) != 0; });
        steps.push_back(click(sf::ok));
        ASSERT_EQ(runShort(&f, steps), 1) << c.name;
        ShortNumberFormat want = startShort();
        c.expect(want);
        // Comparing the whole record also catches a field that changed although the case does not
        // mention it.
        EXPECT_EQ(std::memcmp(&f, &want, sizeof f), 0) << c.name;
        // The item shows the opposite of the stored field. After a forced exponent stripZeros is
        // 1, so keepZeros must appear unchecked.
        EXPECT_EQ(keepZerosShown, want.stripZeros == 0) << c.name;
    }
}

// Checking the forced exponent again after unchecking it strips the zeros
// again; Cancel and Esc keep the record.
TEST_F(NumberForms, ShortFormForcedExponentAgainAndCancel) {
    ShortNumberFormat f = startShort();
    // Click by click: the first forces the exponent and sets stripZeros to 1, the second turns
    // keepZeros back on and so returns it to 0, the third releases the exponent, and the fourth
    // forces it again. Both fields must then end at 1.
    ASSERT_EQ(runShort(&f, {click(sf::forceExponent), click(sf::keepZeros), click(sf::forceExponent),
                            click(sf::forceExponent), click(sf::ok)}),
              1);
    EXPECT_EQ(f.forceExponent, 1);
    EXPECT_EQ(f.stripZeros, 1);
    for (Step leave : {click(sf::cancel), esc()}) {
        // The record still holds the result of the OK run above, so it is reset before each way of
        // leaving. Decimals and sign are changed first, so that an edit written straight to the
        // caller's record would show up in the comparison.
        f = startShort();
        EXPECT_EQ(runShort(&f, {typeText(sf::decimals, "9"), click(sf::signAlways), leave}), 0);
        const ShortNumberFormat want = startShort();
        EXPECT_EQ(std::memcmp(&f, &want, sizeof f), 0);
    }
}

// Every number item, the texts and the sign: the preview shows the sample
// as formatLabelNumber writes it in the working copy, and OK stores that
// copy with the style's overrides kept.
TEST_F(NumberForms, LongFormPreviewFollowsEveryChange) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::function<void(NumberLabelFormat&)> expect;
    };
    // The expectations run on a copy of the style, not on the style itself. Those for prefix and
    // suffix allocate through setString, which is why that copy is freed at the end of each round.
    const Case cases[] = {
        {"decimals", {typeText(lf::decimals, "5")}, [](NumberLabelFormat& f) { f.decimals = 5; }},
        {"negative decimals", {typeText(lf::decimals, "-2")}, [](NumberLabelFormat& f) { f.decimals = 0; }},
        {"exponent limit", {typeText(lf::exponentLimit, "2")}, [](NumberLabelFormat& f) { f.digits = 2; }},
        {"forced exponent", {click(lf::forceExponent)}, [](NumberLabelFormat& f) { f.exponentForm = 1, f.value = 1; }},
        {"exponent shift",
         {click(lf::forceExponent), typeText(lf::exponentShift, "3")},
         [](NumberLabelFormat& f) { f.exponentForm = 1, f.value = 1, f.exponent = 3; }},
        {"zeros stripped", {click(lf::keepZeros)}, [](NumberLabelFormat& f) { f.value = 1; }},
        {"decimal character", {typeText(lf::decimalChar, ",")}, [](NumberLabelFormat& f) { f.decimalSeparator = ','; }},
        {"separator", {typeText(lf::groupChar, "'")}, [](NumberLabelFormat& f) { f.thousandsSeparator = '\''; }},
        {"prefix", {typeText(lf::prefix, "ab")}, [](NumberLabelFormat& f) { setString(&f.prefix, "ab"); }},
        {"suffix", {typeText(lf::suffix, "cm")}, [](NumberLabelFormat& f) { setString(&f.suffix, "cm"); }},
        {"sign always", {click(lf::signAlways)}, [](NumberLabelFormat& f) { f.kept = 1; }},
        {"no sign", {click(lf::signNever)}, [](NumberLabelFormat& f) { f.kept = 2; }},
    };
    for (const Case& c : cases) {
        // Keeps the style as it was before the case, because OK writes into the shared fixture
        // style and the next case must begin from the same values.
        NumberLabelFormat start{};
        ASSERT_EQ(initTextStyleCopy(&start, &style), 1);
        NumberLabelFormat want{};
        ASSERT_EQ(initTextStyleCopy(&want, &style), 1);
        c.expect(want);
        std::vector<char> expected(4096, '\0');
        // The expected preview comes from the same formatter, given the sample and the expected
        // settings. The size passed has to match the buffer allocated above.
        formatLabelNumber(expected.data(), 4096, kPreviewSample, want, nullptr);
        TextFormat previewFormat{};
        charStyleToFormat(&previewFormat, &style.style.charStyle);
        // One centred format serves for both reads and for the write between them, so a difference
        // in the texts cannot come from the format used to read them.
        previewFormat.alignment = kAlignCentre;
        std::string shown, same;
        std::vector<Step> steps = c.steps;
        steps.push_back([&](QplForm* f) {
            // The preview is read before the next call overwrites it. The expected text then goes
            // through the same control, so two read-back texts are compared and not a read-back
            // text with the raw formatter output.
            shown = controlText(f, lf::preview, previewFormat);
            // The same text put into the control by hand reads back alike.
            setControlText(f, lf::preview, expected.data(), &previewFormat);
            same = controlText(f, lf::preview, previewFormat);
        });
        steps.push_back(click(lf::ok));
        ASSERT_EQ(runLong(steps), 1) << c.name;
        // Two empty strings would be equal too, so the reference text must hold something before
        // the comparison below means anything.
        EXPECT_FALSE(same.empty()) << c.name << " [" << expected.data() << "] [" << shown << "]";
        EXPECT_EQ(shown, same) << c.name;
        // An unset prefix or suffix may be a null pointer, and it counts as equal to an empty
        // string here.
        const auto text = [](const char* s) { return std::string(s ? s : ""); };
        // Fields are compared one by one because prefix and suffix are pointers: equal texts in
        // different blocks would fail a comparison of raw memory.
        EXPECT_EQ(style.decimals, want.decimals) << c.name;
        EXPECT_EQ(style.digits, want.digits) << c.name;
        EXPECT_EQ(style.exponentForm, want.exponentForm) << c.name;
        EXPECT_EQ(style.exponent, want.exponent) << c.name;
        EXPECT_EQ(style.value, want.value) << c.name;
        EXPECT_EQ(style.decimalSeparator, want.decimalSeparator) << c.name;
        EXPECT_EQ(style.thousandsSeparator, want.thousandsSeparator) << c.name;
        EXPECT_EQ(style.kept, want.kept) << c.name;
        EXPECT_EQ(text(style.prefix), text(want.prefix)) << c.name;
        EXPECT_EQ(text(style.suffix), text(want.suffix)) << c.name;
        EXPECT_EQ(style.style.flags, 0x20 | 0x40 | 0x80) << c.name;
        freeTextStyle(&want);
        // Restores the style for the next case. The saved copy may be freed only after this.
        ASSERT_EQ(copyTextStyle(&style, &start), 1);
        freeTextStyle(&start);
    }
}

TEST_F(NumberForms, LongFormCancelAndEscKeepTheStyleAndItsTexts) {
    ASSERT_EQ(setString(&style.prefix, "pre"), 1);
    // Remembers the address as well as the text. After Cancel or Esc the style must still point to
    // this very block, so replacing it with an equal copy would fail too. The style is not reset
    // between the two passes, so the second also relies on the first having left it alone.
    const char* prefixBlock = style.prefix;
    for (Step leave : {click(lf::cancel), esc()}) {
        EXPECT_EQ(runLong({typeText(lf::decimals, "7"), typeText(lf::prefix, "x"), click(lf::signNever), leave}), 0);
        EXPECT_EQ(style.decimals, 2);
        EXPECT_EQ(style.kept, 0);
        EXPECT_EQ(style.prefix, prefixBlock);
        EXPECT_STREQ(style.prefix, "pre");
    }
}

// Every item the dialogs of the chart lettering name is in its template,
// of the kind the code treats it as.
TEST_F(NumberForms, TemplatesHoldTheItemsTheCodeNames) {
    enum class K { check, radio, entry, text, button };
    struct Form {
        const char* resource;
        int index;
        std::vector<std::pair<K, std::vector<int16_t>>> items;
    };
    // Items are listed by the kind expected of them. The first two templates use the named item
    // constants, the last two plain item numbers.
    const Form forms[] = {
        {"RSCSPEC",
         29,
         {{K::entry, {sf::groupChar, sf::decimals, sf::decimalChar, sf::exponentLimit}},
          {K::check, {sf::forceExponent, sf::keepZeros, sf::exponentMarkup}},
          {K::radio, {sf::signAlways, sf::signNegative, sf::signNever}},
          {K::button, {sf::ok, sf::cancel}}}},
        {"RSCSPEC",
         14,
         {{K::entry, {lf::exponentLimit, lf::groupChar, lf::decimalChar, lf::decimals, lf::exponentShift}},
          {K::check, {lf::keepZeros, lf::forceExponent}},
          {K::text, {lf::prefix, lf::suffix, lf::preview}},
          {K::radio, {lf::signAlways, lf::signNegative, lf::signNever}},
          {K::button, {lf::ok, lf::cancel}}}},
        {"RSCTITLE",
         0,
         {{K::text, {3, 5, 7}},
          {K::entry, {14, 12, 16}},
          {K::check, {29, 30, 31}},
          {K::button, {8, 9, 17, 18, 19, 20, 21, 22, 23, 24, 25}}}},
        {"RSCLETT",
         0,
         {{K::radio, {8, 9, 10, 11, 12, 13, 19, 36, 37, 38}},
          {K::check, {3, 15, 23, 28, 30, 34, 35}},
          {K::entry, {16, 21, 32}},
          {K::button, {2, 4, 6, 24, 25, 26, 27}}}},
    };
    for (const Form& form : forms) {
        QplForm f{};
        ASSERT_EQ(openForm(&f, form.resource, form.index, nullptr, 5), 1) << form.resource << form.index;
        for (const auto& [kind, ids] : form.items)
            for (int16_t id : ids) {
                // Checked before the array is indexed. Being fatal, it ends the test instead of
                // reading past the form's last item.
                ASSERT_LE(id, f.lastItem) << form.resource << form.index << " item " << id;
                const QplFormItem& it = f.items[id];
                const bool radio = (it.flags & itemflag::radio) != 0;
                const bool exits = (it.flags & itemflag::exit) != 0;
                bool ok = false;
                // Check boxes and radio buttons share kind 18 and differ in the radio flag, so a
                // radio item listed as a check fails. Both must also carry touchExit. A button
                // must not be of kind 18 and needs the exit flag, while entries and text controls
                // are judged by subkind or kind alone.
                switch (kind) {
                    case K::check: ok = itemKind(it) == 18 && !radio && (it.flags & itemflag::touchExit); break;
                    case K::radio: ok = itemKind(it) == 18 && radio && (it.flags & itemflag::touchExit); break;
                    case K::entry: ok = itemSubkind(it) == itemEntry; break;
                    case K::text: ok = itemKind(it) == kTextControlKind; break;
                    case K::button: ok = itemKind(it) != 18 && itemSubkind(it) == itemButton && exits; break;
                }
                // Not fatal, so one run reports all the mismatched items of a template.
                EXPECT_TRUE(ok) << form.resource << form.index << " item " << id;
            }
        closeForm(&f);
    }
}

} // namespace
} // namespace numberforms_test
