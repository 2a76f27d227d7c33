// A driver for tests that records every call the graphics context makes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/base/stringid.h"
#include "graphics/attributes.h"
#include "graphics/point.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "tests/support/messagebox_double.h"

// One recorded driver call with the context's attributes at that moment.
struct DriverCall {
    std::string op;
    std::vector<Point> points;
    std::vector<uint8_t> types;
    std::vector<int64_t> values;
    LineAttr line;
    FillAttr fill;
    int16_t deviceLineWidth;
};

// What the recording device answers and what it was asked.
struct RecordingDevice {
    int32_t resolutionX = 80;
    int32_t resolutionY = 80;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    std::map<int16_t, intptr_t> answers; // further query answers
    int16_t openResult = 1;
    int16_t closeResult = 1;
    std::vector<DriverCall> calls;
    std::vector<std::string> kindCalls; // register, shutdown, kind queries

    std::vector<DriverCall> callsOf(const std::string& op) const;
    void clear() { calls.clear(); }
};

extern RecordingDevice recorder;

// Every slot filled, capabilities as the GEM driver (1, 1, 1, 1, 1, 1, 0, 0, 0, 0).
extern const VgcDriver kRecordingDriver;

// Makes a copy of the recording driver whose optional slots are empty.
VgcDriver makeBareDriver();
