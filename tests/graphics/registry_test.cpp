// Opening and closing contexts by device kind, the driver table, queries,
// settings and escapes through empty and filled slots.
#include <gtest/gtest.h>

#include "graphics/fontcache.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

using RegistryTest = RecordingVgcTest;

// The empty call list shows that the open fails before any driver is reached. Kinds 12 and -1 also
// check that the range is tested before the table is indexed.
TEST_F(RegistryTest, OpeningAnEmptySlotFailsWithoutAMessage) {
    // Kind 4 was never registered; slot 11 can never be; kinds outside the table have no slot.
    for (DeviceKind kind : {DeviceKind{4}, DeviceKind{11}, DeviceKind{12}, DeviceKind{-1}}) {
        EXPECT_EQ(openVgc(kind, 0, nullptr, nullptr), nullptr) << kind;
    }
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_TRUE(recorder.calls.empty());
}

// Registering in slot 11 is ignored without an error, so both the table and a later open are
// checked.
TEST_F(RegistryTest, SlotElevenStaysEmpty) {
    registerVgcDriver(11, &kRecordingDriver);
    EXPECT_EQ(driverTable[11], nullptr);
    EXPECT_EQ(openVgc(11, 0, nullptr, nullptr), nullptr);
}

TEST_F(RegistryTest, RegisteringCallsDrvRegisterAndInitClearsTheTable) {
    registerVgcDriver(kDeviceGem, &kRecordingDriver);
    EXPECT_EQ(recorder.kindCalls, std::vector<std::string>{"register"});
    // Comparing addresses shows that the table holds the caller's pointer and not a copy, so a
    // driver must outlive its registration.
    EXPECT_EQ(findVgcDriver(kDeviceGem), &kRecordingDriver);
    initVgcDrivers();
    for (const VgcDriver* slot : driverTable) EXPECT_EQ(slot, nullptr);
}

TEST_F(RegistryTest, ShutdownCallsEveryRegisteredDriverAndFreesTheFontCache) {
    registerVgcDriver(kDeviceGem, &kRecordingDriver);
    registerVgcDriver(kDeviceEps, &kRecordingDriver);
    // Adds the third registration, and opening a screen context also builds the font cache that
    // the shutdown has to free.
    Vgc* screen = open(kDeviceScreen, kRecordingDriver);
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(fontMetricCache, nullptr);
    // Drops the "register" entries so that only shutdown calls are compared below.
    recorder.kindCalls.clear();
    shutdownVgcDrivers();
    // One call for each occupied slot: the GEM, EPS and screen kinds give three, though the same
    // functions serve them all.
    EXPECT_EQ(recorder.kindCalls, (std::vector<std::string>{"shutdown", "shutdown", "shutdown"}));
    EXPECT_EQ(fontMetricCache, nullptr);
}

TEST_F(RegistryTest, FailedDriverOpenGivesNullAndNoClose) {
    // Must be set before the open, which reads it. The device never opened, so its close slot must
    // not be called either.
    recorder.openResult = 0;
    EXPECT_EQ(open(kDevicePostScript, kRecordingDriver), nullptr);
    EXPECT_TRUE(recorder.callsOf("close").empty());
}

TEST_F(RegistryTest, OpenSetsDefaultsAndDeviceResolution) {
    // Set before the open, which reads the resolution. Unequal values would reveal swapped axes.
    recorder.resolutionX = 720;
    recorder.resolutionY = 360;
    Vgc* vgc = open(kDevicePostScript, kRecordingDriver);
    ASSERT_NE(vgc, nullptr);
    EXPECT_EQ(vgc->kind, kDevicePostScript);
    EXPECT_EQ(vgc->unitsPerInch[0], 720);
    EXPECT_EQ(vgc->unitsPerInch[1], 360);
    EXPECT_EQ(vgc->matrixTop, -1);
    EXPECT_EQ(vgc->roundCoordinates, 0);
    EXPECT_EQ(vgc->drawMode, 1);
    EXPECT_EQ(vgc->boundsRect.w, -1);
    EXPECT_EQ(vgc->boundsChanged, 1);
    EXPECT_EQ(vgc->clipChanged, 1);
    EXPECT_EQ(vgc->line.style, 1);
    EXPECT_EQ(vgc->line.dashMask, 0xFFFF);
    EXPECT_EQ(vgc->line.width, -1);
    EXPECT_EQ(vgc->fill.kind, kFillSolid);
    EXPECT_EQ(vgc->fill.spacing, 80);
    EXPECT_EQ(vgc->fill.colour.red, 222);
    EXPECT_EQ(vgc->fill.colour.black, 33);
    EXPECT_EQ(vgc->fill.width1, 6);
    EXPECT_EQ(vgc->fill.style2, 1);
    EXPECT_EQ(vgc->text.size, 10000);
    EXPECT_EQ(vgc->text.fontId, 1);
    // Page units equal device units until a mapping is set.
    int32_t x, y;
    // The 720 by 360 resolution scales nothing yet: 1234 and -567 come back unchanged, with sign
    // and axes kept.
    vgc->toDevice.point(&vgc->toDevice, 1234, -567, &x, &y);
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(y, -567);
}

TEST_F(RegistryTest, CloseNullIsOneAndCloseReturnsTheDriversResult) {
    EXPECT_EQ(closeVgc(nullptr), 1);
    // Fails because the GEM slot is still empty; the same call succeeds once the driver is
    // registered.
    Vgc* vgc = openVgc(kDeviceGem, 0, nullptr, nullptr);
    EXPECT_EQ(vgc, nullptr);
    registerVgcDriver(kDeviceGem, &kRecordingDriver);
    vgc = openVgc(kDeviceGem, 0, nullptr, nullptr);
    ASSERT_NE(vgc, nullptr);
    // Read when the context closes, so it can be set after the open. The 0 differs from the 1
    // given for a null context, which shows that it comes from the driver.
    recorder.closeResult = 0;
    EXPECT_EQ(closeVgc(vgc), 0);
}

TEST_F(RegistryTest, EmptySlotsAnswerZeroAndDefaults) {
    Vgc* vgc = open(kDeviceHpgl, makeBareDriver());
    ASSERT_NE(vgc, nullptr);
    EXPECT_EQ(queryDriverValue(kDeviceHpgl, kQueryResolutionX), 0);
    EXPECT_EQ(setDriverValue(kDeviceHpgl, kSetResolution, 80), 0);
    EXPECT_EQ(queryDriverValue(kDeviceWmf, kQueryResolutionX), 0); // no driver at all
    EXPECT_EQ(setVgcValue(vgc, kSetWidth, 10), 0);
    EXPECT_EQ(sendVgcEscape(vgc, kEscapeStartJob, 0), 0);
    // The query slot is still filled in the bare driver; this 0 comes from a code that has no
    // entry in recorder.answers.
    EXPECT_EQ(queryVgcValue(vgc, kQueryCurveSteps), 0);
    // An answer of 0 makes both getters fall back to 100.
    EXPECT_EQ(getCurveSteps(vgc), 100);
    EXPECT_EQ(getGradientBands(vgc), 100);
    // These three return nothing, so the check is that they do no harm with empty slots and that
    // nothing is recorded.
    defineVgcFont(vgc, 3, "Times");
    tagVgcObject(vgc, 1, 2, 3, 4);
    beginVgcGroup(vgc);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(RegistryTest, FilledSlotsPassTheirArguments) {
    // Nonzero answers replace the fallback of 100 in the two getters below.
    recorder.answers[kQueryCurveSteps] = 80;
    recorder.answers[kQueryGradientBands] = 40;
    recorder.answers[kQueryWidth] = 640;
    Vgc* vgc = open(kDeviceGem, kRecordingDriver);
    EXPECT_EQ(getCurveSteps(vgc), 80);
    EXPECT_EQ(getGradientBands(vgc), 40);
    EXPECT_EQ(queryDriverValue(kDeviceGem, kQueryWidth), 640);
    EXPECT_EQ(setDriverValue(kDeviceGem, kSetQuality, 2), 1);
    // The text holds the numeric value of kSetQuality, so it has to change if that constant does.
    EXPECT_EQ(recorder.kindCalls.back(), "setKind 17 2");
    EXPECT_EQ(setVgcValue(vgc, kSetHeight, 480), 1);
    defineVgcFont(vgc, 3, "Times");
    tagVgcObject(vgc, 1, 2, 3, 4);
    defineVgcColor(vgc, 5, 10, 20, 30);
    // Queries and driver-wide settings don't enter this list, which leaves the set, font, tag and
    // colour calls in that order.
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[0].values, (std::vector<int64_t>{kSetHeight, 480}));
    EXPECT_EQ(recorder.calls[1].values, (std::vector<int64_t>{3}));
    EXPECT_EQ(recorder.calls[2].values, (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(recorder.calls[3].values, (std::vector<int64_t>{5, 10, 20, 30}));
}

TEST_F(RegistryTest, GroupsSendTheirEscapesAndGroupZeroSendsNothing) {
    Vgc* vgc = open(kDeviceGem, kRecordingDriver);
    beginVgcGroup(vgc);
    setVgcGroupId(vgc, 0);
    setVgcGroupId(vgc, 7);
    endVgcGroup(vgc);
    const auto escapes = recorder.callsOf("escape");
    // Four group calls give three escapes, because group id 0 is not sent.
    ASSERT_EQ(escapes.size(), 3u);
    EXPECT_EQ(escapes[0].values, (std::vector<int64_t>{kEscapeBeginGroup, 0}));
    EXPECT_EQ(escapes[1].values, (std::vector<int64_t>{kEscapeGroupId, 7}));
    EXPECT_EQ(escapes[2].values, (std::vector<int64_t>{kEscapeEndGroup, 0}));
    setVgcAbort(vgc, 1);
    EXPECT_EQ(vgc->abort, 1);
}

TEST_F(RegistryTest, DocumentBoundsGoThroughThePageTransform) {
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    // Changed after the open, so the transform has to be updated before the bounds are sent.
    recorder.resolutionX = recorder.resolutionY = 720;
    updateVgcTransform(vgc);
    const DocumentBounds bounds = {0, 0, 25400, 12700, {2540, 2540, 25400, 50800}};
    setVgcBounds(vgc, &bounds);
    const auto escapes = recorder.callsOf("escape");
    ASSERT_EQ(escapes.size(), 1u);
    EXPECT_EQ(escapes[0].values[0], kEscapeDocumentBounds);
    // Skips the code and the parameter, which is an address and can't be predicted. With 25400
    // page units and 720 device units to the inch, 12700 becomes 360, 2540 becomes 72 and 50800
    // becomes 1440.
    EXPECT_EQ(std::vector<int64_t>(escapes[0].values.begin() + 2, escapes[0].values.end()),
              (std::vector<int64_t>{0, 0, 720, 360, 72, 72, 720, 1440}));
}

TEST_F(RegistryTest, ScreenOpensBuildTheFontCacheOnceAndTrackTheDefault) {
    Vgc* first = openVgc(kDeviceScreen, 0, nullptr, nullptr);
    EXPECT_EQ(first, nullptr); // no screen driver handed in yet
    // The table keeps the driver's address, so the copy is stored in the fixture's drivers_ and
    // its address is taken only after it is in place.
    drivers_.push_back(kRecordingDriver);
    registerVgcDriver(kDeviceScreen, &drivers_.back());
    first = openVgc(kDeviceScreen, 4, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    FontMetricBlock* cache = fontMetricCache;
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache[0].chars[65].advance, -1);
    EXPECT_EQ(defaultScreenVgc, first);
    EXPECT_GE(smallTextAttr.fontId, 0);
    Vgc* second = openVgc(kDeviceScreen, 4, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    // The same address shows that the second screen context reuses the cache instead of building
    // another.
    EXPECT_EQ(fontMetricCache, cache);
    EXPECT_EQ(defaultScreenVgc, second);
    // Opened with flags 1 instead of 4, this context does not become the default, and closing it
    // leaves the default alone.
    Vgc* plain = openVgc(kDeviceScreen, 1, nullptr, nullptr);
    EXPECT_EQ(defaultScreenVgc, second);
    closeVgc(plain);
    // Closing the default clears the pointer even though first is still open; it does not fall
    // back to an earlier context.
    closeVgc(second);
    EXPECT_EQ(defaultScreenVgc, nullptr); // never left pointing at a freed context
    closeVgc(first);
}

} // namespace
