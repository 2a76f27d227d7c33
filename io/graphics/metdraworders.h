// The drawing orders of graphics segments (figures, areas, paths, texts,
// bit-blts): which code of which encoding draws, and the reader that turns it
// into graph elements. An order whose reader slot is empty is skipped by its
// length and counted in MetImportState::skippedOrders.
#pragma once
#include <cstdint>

struct MetCursor;
struct MetImportState;

// One drawing order as its reader gets it: the code (the qualifier of an
// extended order), the parameter byte of a fixed two-byte order, the
// parameters of a long or extended one (null for a fixed order).
struct MetOrderInput {
    uint8_t encoding; // metorder
    uint8_t code;
    uint8_t parameter;
    MetCursor* body;
};

using MetOrderReader = void (*)(MetImportState* s, const MetOrderInput& order);

struct MetDrawingOrder {
    uint8_t encoding;
    uint8_t code;
    const char* name;
    MetOrderReader read; // empty: skipped by its length and counted
};

// The drawing order of that encoding and code, null for an order that does
// not draw.
const MetDrawingOrder* findMetDrawingOrder(uint8_t encoding, uint8_t code);
