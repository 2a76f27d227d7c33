// The two-sample test panel.
#include "chart/dialogs/twosamplepanel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "chart/dialogs/kindpanelitems.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"

namespace {

// Lets the user correct two samples and choose the tests to run on them. editTwoSampleTests fills
// the fields from the samples and switches and keeps the number texts as shown. While the form is
// open, panelHandler guards OK and the test boxes. After OK, takeSamples and then takeSwitches
// write the fields back, and both need the form still open. On any other end the samples, the
// switches and the target stay as they were.
constexpr int kTwoSamplePanelTemplate = 13;
constexpr int16_t kTwoSamplePanelHelpPanel = 21213;
constexpr int16_t kTwoSamplePanelFormFlags = 5; // titled, centred
constexpr int16_t kOkItem = 2;
constexpr int16_t kFocusItem = 10;
constexpr int16_t kTargetList = 28;
constexpr int32_t kTwoSamplePanelNameLength = 1023;

// The items of one sample.
struct SampleItems {
    int16_t name, mean, deviation, count;
};
constexpr SampleItems kFirstItems{30, 10, 11, 12};
constexpr SampleItems kSecondItems{31, 18, 19, 20};

namespace testitem {
constexpr int16_t independentMeans = 22;
constexpr int16_t independentVariances = 23;
constexpr int16_t pairedMeans = 26;
constexpr int16_t pairedVariances = 27;
} // namespace testitem
constexpr int16_t kTestItems[] = {testitem::independentMeans, testitem::independentVariances, testitem::pairedMeans,
                                  testitem::pairedVariances};

// The number texts a sample's fields showed at opening: a field the user
// left as it was keeps the sample's own value, not the six digits shown.
struct ShownNumbers {
    std::string mean;
    std::string deviation;
};

std::string fieldText(QplForm* form, int16_t item) {
    char text[64] = "";
    getFormItemText(form, item, text, sizeof text);
    return text;
}

ShownNumbers showSample(QplForm* form, const SampleItems& items, const SampleSummary& sample) {
    setFormItemLimit(form, items.name, kTwoSamplePanelNameLength);
    setFormItemText(form, items.name, sample.name ? sample.name : "");
    setFormItemNumber(form, items.mean, "%-.6g", sample.mean);
    // The sample stores a variance but the panel shows a deviation; fabs keeps a slightly negative
    // variance from turning the root into NaN.
    setFormItemNumber(form, items.deviation, "%-.6g", std::sqrt(std::fabs(sample.variance)));
    setFormItemInt(form, items.count, sample.count);
    // The texts are read back from the fields, not formatted a second time, so takeSample later
    // compares texts obtained in the same way.
    return ShownNumbers{fieldText(form, items.mean), fieldText(form, items.deviation)};
}

// A sample as the fields hold it; the name an owned copy (null when no copy
// could be made).
struct TakenSample {
    char* name;
    double mean;
    double variance;
    int32_t count;
};

TakenSample takeSample(QplForm* form, const SampleItems& items, const ShownNumbers& shown,
                       const SampleSummary& sample) {
    char name[kTwoSamplePanelNameLength + 1] = "";
    getFormItemText(form, items.name, name, sizeof name);
    const auto length = static_cast<int32_t>(std::strlen(name));
    // Mean and variance start as the sample's own and are replaced only when their text changed. A
    // variance of 2 shows as deviation 1.41421, whose square is about 1.99999; left alone, it
    // stays 2. An empty name still asks for one byte, so a null name means that memory ran out.
    TakenSample taken{static_cast<char*>(allocMem(length + 1)), sample.mean, sample.variance, 0};
    if (taken.name) std::memcpy(taken.name, name, static_cast<size_t>(length) + 1);
    if (fieldText(form, items.mean) != shown.mean) taken.mean = getFormItemNumber(form, items.mean);
    if (fieldText(form, items.deviation) != shown.deviation) {
        const double deviation = getFormItemNumber(form, items.deviation);
        taken.variance = deviation * deviation;
    }
    taken.count = getFormItemInt(form, items.count);
    return taken;
}

// Hands the name block over to the sample after freeing the old one; column and style stay as they
// were.
void applySample(const TakenSample& taken, SampleSummary* sample) {
    freeMem(sample->name);
    sample->name = taken.name;
    sample->mean = taken.mean;
    sample->variance = taken.variance;
    sample->count = taken.count;
}

// Both samples as the fields hold them, or neither (after the lack-of-memory
// message) when a name cannot be copied.
bool takeSamples(QplForm* form, const ShownNumbers* shown, SampleSummary* first, SampleSummary* second) {
    // Both samples are taken before either is applied, so a failure on the second cannot leave the
    // first changed.
    const TakenSample a = takeSample(form, kFirstItems, shown[0], *first);
    const TakenSample b = takeSample(form, kSecondItems, shown[1], *second);
    if (!a.name || !b.name) {
        freeMem(a.name);
        freeMem(b.name);
        alertMessage(ids::graph::outOfMemory);
        return false;
    }
    applySample(a, first);
    applySample(b, second);
    return true;
}

bool anyTestChecked(QplForm* form) {
    for (int16_t item : kTestItems)
        if (isFormItemChecked(form, item)) return true;
    return false;
}

// A test needs more than two values in each sample.
bool countsAllowTests(QplForm* form) {
    return getFormItemInt(form, kFirstItems.count) > 2 && getFormItemInt(form, kSecondItems.count) > 2;
}

// Returning 0 keeps the form open; returning the item lets it through. The counts are checked when
// a test box is switched on and again on OK, because a count may be lowered after the box was
// checked. With counts of 2 and 5, OK brings the message if a test is checked and passes if none
// is.
int16_t panelHandler(QplForm* form, int16_t item) {
    const bool isTest = item == testitem::independentMeans || item == testitem::independentVariances ||
                        item == testitem::pairedMeans || item == testitem::pairedVariances;
    if (item != kOkItem && !isTest) return item;
    if (isTest && !isFormItemChecked(form, item)) return item;
    if (anyTestChecked(form) && !countsAllowTests(form)) {
        alertMessage(ids::analysis::testsNeedThreeValues);
        return 0;
    }
    return item;
}

void takeSwitches(QplForm* form, TwoSampleSwitches* switches) {
    *switches = TwoSampleSwitches{};
    // Each box sets two flags, one for the pairing and one for the quantity. The two independent
    // boxes together give independentTests, meanTests and varianceTests 1 and leave pairedTests 0.
    if (isFormItemChecked(form, testitem::independentMeans)) switches->independentTests = switches->meanTests = 1;
    if (isFormItemChecked(form, testitem::independentVariances))
        switches->independentTests = switches->varianceTests = 1;
    if (isFormItemChecked(form, testitem::pairedMeans)) switches->pairedTests = switches->meanTests = 1;
    if (isFormItemChecked(form, testitem::pairedVariances)) switches->pairedTests = switches->varianceTests = 1;
}

} // namespace

int16_t editTwoSampleTests(QplWindow** target, SampleSummary* first, SampleSummary* second, TwoSampleSwitches* switches,
                           int16_t pairingImpossible) {
    setPointer(pointershape::arrow);
    QplForm form{};
    if (!openForm(&form, "RSCPANEL", kTwoSamplePanelTemplate, panelHandler, kTwoSamplePanelFormFlags)) return 0;
    form.helpId = kTwoSamplePanelHelpPanel;
    TargetWindowList list{};
    if (!fillTargetWindowList(&list, &form, kTargetList, ids::grapheditor::untitledTitle)) {
        closeForm(&form);
        return 0;
    }
    const ShownNumbers shown[2] = {showSample(&form, kFirstItems, *first), showSample(&form, kSecondItems, *second)};
    const TwoSampleSwitches& s = *switches;
    setFormItemChecked(&form, testitem::independentMeans, s.meanTests && s.independentTests);
    setFormItemChecked(&form, testitem::independentVariances, s.varianceTests && s.independentTests);
    // When pairing is impossible the paired boxes open unchecked and disabled, so takeSwitches
    // leaves pairedTests at 0.
    const int16_t paired = pairingImpossible ? 0 : 1;
    setFormItemChecked(&form, testitem::pairedMeans, paired && s.meanTests && s.pairedTests);
    setFormItemChecked(&form, testitem::pairedVariances, paired && s.varianceTests && s.pairedTests);
    enableFormItem(&form, testitem::pairedMeans, paired);
    enableFormItem(&form, testitem::pairedVariances, paired);
    // takeSamples runs only after OK. If it runs out of memory the panel counts as not confirmed,
    // and the switches and *target keep their values.
    const int16_t confirmed = runForm(&form, kFocusItem) == kOkItem && takeSamples(&form, shown, first, second) ? 1 : 0;
    if (confirmed) takeSwitches(&form, switches);
    // Called on both outcomes, with confirmed telling which; the window it returns is used only
    // after OK.
    QplWindow* chosen = takeTargetWindow(&list, confirmed);
    if (confirmed) *target = chosen;
    closeForm(&form);
    return confirmed;
}
