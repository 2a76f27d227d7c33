// A fixture that registers the recording driver and opens a context on it.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "tests/graphics/recording_driver.h"

class RecordingVgcTest : public ::testing::Test {
protected:
    // Opens a context of `kind` on `driver` (kept alive by the fixture).
    Vgc* open(DeviceKind kind, const VgcDriver& driver) {
        drivers_.push_back(driver);
        registerVgcDriver(kind, &drivers_.back());
        Vgc* vgc = openVgc(kind, 0, nullptr, nullptr);
        if (vgc) opened_.push_back(vgc);
        recorder.clear();
        return vgc;
    }
    // The program's usual mapping: micrometres, rounding on.
    Vgc* openMapped(DeviceKind kind, const VgcDriver& driver) {
        Vgc* vgc = open(kind, driver);
        setVgcMapping(vgc, 0, 0, 25400, 25400);
        setVgcRounding(vgc, 1);
        recorder.clear();
        return vgc;
    }
    void SetUp() override {
        recorder = RecordingDevice{};
        clearShownMessages();
        initVgcDrivers();
    }
    void TearDown() override {
        for (Vgc* vgc : opened_) closeVgc(vgc);
        shutdownVgcDrivers();
    }

    std::deque<VgcDriver> drivers_;
    std::vector<Vgc*> opened_;
};
