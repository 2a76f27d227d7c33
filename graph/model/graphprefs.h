// The preferences a graph document reads when it is created: grid, page
// format, colour model, default attributes and the undo limits.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "graph/model/element.h"

// Loaded from the settings file and edited by the preferences dialog; the
// graph window reads it when it creates a document. Plain values.
struct GraphPreferences {
    double gridStep = 0.5;      // centimetres
    int16_t snapFromStart = 0;  // 1: the snapping grid starts where a drag began
    int16_t portrait = 1;       // orientation of the initial page
    int16_t paperFormat = 0;    // default paper format of new documents
    int16_t orientation = 1;    // default orientation of new documents
    int16_t unit = 0;           // default measurement unit
    int16_t colourModel = 0;    // RGB, as the screen shows colours; 3 (CMYK) once chosen
    int16_t outlineView = 0;    // 1: elements drawn as outlines
    int16_t undoOn = 1;         // the program-wide undo switch
    int32_t undoBytes = 200000; // undo memory budget of a window
    int32_t undoSteps = 20;     // undo steps always kept
    int32_t textSize = 12000;   // thousandths of a point
    int16_t textFontId = 0;
    ColourRecord textColour{0, 0, 0, 255};
    ElementLineAttr defaultLine{};
    ElementFillAttr defaultFill{};
    int16_t drawingQuality = 1;       // the screen driver's value 17 while a view paints
    int16_t makeBackups = 0;          // saving keeps the old file as NAME.QG~
    int16_t recalculateAfterLoad = 0; // a loaded document's charts are computed again
    // Save As of a document read from another format proposes a numbered
    // name: 0x20 the number in front, 0x40 behind; neither: no name.
    int16_t numberedNames = 0;
    int16_t logFontReplacements = 0; // 1: reading a graph file logs its replaced fonts
    int16_t returnToPointer = 1;     // a finished tool hands back to the pointer tool
    // The rotate tool's angle step in tenths of a degree, as the settings
    // file holds it (the tool takes a value outside 1 to 3600 as 1).
    int16_t rotationStep = 50;
    // The program's option word, kept in the settings file; the graph window
    // reads and sets kHintsShown.
    int32_t preferenceFlags = 0x4D;
};

// Bit of GraphPreferences::preferenceFlags: the graph window's hints panel
// was shown once and is not shown again.
inline constexpr int32_t kHintsShown = 0x80;

// The program's graph preferences. Global: one set for the program, loaded by
// the settings at start and read by every new graph window.
GraphPreferences& graphPreferences();
