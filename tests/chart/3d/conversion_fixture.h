// A chart shown by a graph window of its own and primitives built by hand,
// for the tests of the conversion into graph elements.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "graph/model/file/usersymbol.h"
#include "tests/graph/editor/editing_fixture.h"

// The six faces of a block, each counter-clockwise seen from outside,
// farthest first: back, left, bottom, front, right, top.
std::array<std::array<ChartPoint, 4>, 6> blockFaces(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0,
                                                    int32_t z1);

class ConversionTest : public EditingTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A primitive of `kind` with the draw flags, the points and room for
    // `room` points (at least the points given).
    ChartPrimitive* make(uint32_t kind, uint16_t flags, const std::vector<ChartPoint>& points, int32_t room = 0);

public:
    // make() for helpers outside the fixture.
    ChartPrimitive* makeRecord(uint32_t kind, uint16_t flags, const std::vector<ChartPoint>& points) {
        return make(kind, flags, points);
    }

protected:
    // A user symbol of one filled rectangle w x h, added to the chart as the
    // next object number (returned).
    int16_t addSymbol(int32_t w, int32_t h);
    // The element at `position` of the document's list, cast to its record.
    template <typename T>
    T* elementAt(int32_t position) {
        return reinterpret_cast<T*>(at(position));
    }

    std::unique_ptr<Chart> chart;
    LineStyleEntry line{};
    FillStyleEntry fill{};
    std::vector<std::unique_ptr<std::byte[]>> records;
};
