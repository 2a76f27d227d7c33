// The chart and primitives of the conversion tests.
#include "conversion_fixture.h"

#include <cstring>

#include "chart/3d/emittarget.h"
#include "framework/base/memory.h"

// Prepares a chart owned by the test's window, builds primitives as raw records and stores user
// symbols in the chart. Each primitive points at the fixture's one line and one fill record, so a
// test changes the style by changing those members. The records live until the fixture ends; the
// symbols are released in the teardown, before the array that lists them.
void ConversionTest::SetUp() {
    EditingTest::SetUp();
    chart = std::make_unique<Chart>();
    chart->owner = frame;
    chart->originX = 0;
    chart->originY = 200000;
    setEmitGroupNumber(chart.get(), -25);
    line = LineStyleEntry{{0, 0, 0, 0}, 20, linebits::pack(0, 0, 1, 1)};
    fill = FillStyleEntry{};
    fill.kind = 1;
    fill.colour = ColourRecord{100, 150, 200, 0};
    clearShownMessages();
    clearDebugLines();
}

void ConversionTest::TearDown() {
    for (int16_t i = 0; i < countUserSymbols(chart.get()); ++i) freeUserSymbol(getUserSymbol(chart.get(), i));
    freeArray(&chart->userSymbols);
    freeMem(chart->workPointer2); // the scene's work record

    EditingTest::TearDown();
}

ChartPrimitive* ConversionTest::make(uint32_t kind, uint16_t flags, const std::vector<ChartPoint>& points,
                                     int32_t room) {
    const auto n = static_cast<int32_t>(points.size());
    room = std::max(room, n);
    // make_unique zeroes the buffer, so fields not set below, such as the object pointer, start
    // out null.
    const size_t size = kPrimitiveHeaderSize + sizeof(ChartPoint) * static_cast<size_t>(room) + 64;
    records.push_back(std::make_unique<std::byte[]>(size));
    auto* p = reinterpret_cast<ChartPrimitive*>(records.back().get());
    p->pointCount = n;
    p->level = 255;
    p->elementId = 22;
    p->attrRecord = &line;
    p->attrData = &fill;
    // The kind takes the low four bits and the draw flags start at bit 4: kind 2 with flags 3
    // gives 0x32.
    p->kindAndFlags = (kind & 0x0F) | uint32_t{flags} << 4;
    if (n > 0) std::memcpy(primitivePoints(p), points.data(), sizeof(ChartPoint) * static_cast<size_t>(n));
    return p;
}

int16_t ConversionTest::addSymbol(int32_t w, int32_t h) {
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    *symbol = UserSymbol{};
    symbol->elements = newRecordList();
    RecordList* own = d->elements;
    // addRect adds to the document's current list, so the symbol's list stands in for it until the
    // rectangle exists.
    d->elements = symbol->elements;
    RectElement* r = addRect(0, 0, w - 1, h - 1, true);
    d->elements = own;
    // Placing fits the symbol's selected elements, as a reader leaves them.
    r->header.flags = elementflag::selected;
    symbol->count = 1;
    symbol->bounds = r->header.bounds;
    EXPECT_EQ(addUserSymbol(chart.get(), symbol), 1);
    // Object numbers count from 1, whereas getUserSymbol's index counts from 0.
    return countUserSymbols(chart.get());
}

std::array<std::array<ChartPoint, 4>, 6> blockFaces(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0,
                                                    int32_t z1) {
    // The back face runs up, right and down, clockwise from the front and so counter-clockwise
    // from behind; keep the corner order.
    return {{
        {{{x0, y0, z0, 0}, {x0, y1, z0, 0}, {x1, y1, z0, 0}, {x1, y0, z0, 0}}}, // back
        {{{x0, y0, z0, 0}, {x0, y0, z1, 0}, {x0, y1, z1, 0}, {x0, y1, z0, 0}}}, // left
        {{{x0, y0, z0, 0}, {x1, y0, z0, 0}, {x1, y0, z1, 0}, {x0, y0, z1, 0}}}, // bottom
        {{{x0, y0, z1, 0}, {x1, y0, z1, 0}, {x1, y1, z1, 0}, {x0, y1, z1, 0}}}, // front
        {{{x1, y0, z1, 0}, {x1, y0, z0, 0}, {x1, y1, z0, 0}, {x1, y1, z1, 0}}}, // right
        {{{x0, y1, z1, 0}, {x1, y1, z1, 0}, {x1, y1, z0, 0}, {x0, y1, z0, 0}}}, // top
    }};
}
