// A graph document for the file tests: rectangles and groups of the real
// classes, a label class that uses a font, installed test fonts, and the
// stand-in chart record behind the chart operations.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "tests/graph/model/file/standinchart.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "tests/framework/scratch_dir.h"
#include "tests/support/messagebox_double.h"

namespace graphtest {

// The label class (type 12): a font and a point.
struct LabelElement {
    // Must stay the first member: the functions below turn a GraphElement pointer into a
    // LabelElement pointer by a plain cast.
    GraphElement header;
    int16_t fontId;
    int32_t x, y;
};
struct LabelParams {
    int16_t fontId;
    int32_t x, y;
};

inline GraphElement* createLabel(GraphDocument* d, const void* params) {
    const auto* p = static_cast<const LabelParams*>(params);
    auto* e = static_cast<LabelElement*>(appendRecord(d->elements, sizeof(LabelElement) + 1));
    if (!e) return nullptr;
    e->header.type = 12;
    e->fontId = p->fontId;
    e->x = p->x;
    e->y = p->y;
    e->header.bounds = {p->x, p->y, 1, 1};
    return &e->header;
}

// Takes 8 bytes of data: 2 for the font index and 3 for each of the two 24-bit coordinates. The
// element is created after everything is read, so a wrong length or a short stream returns 0 and
// adds nothing to the document.
inline int readLabel(GraphStream* s, const ElementFileHeader* h) {
    int16_t index;
    LabelParams p{};
    if (h->dataLength != 8 || !readInt16(s->stream, &index) || !readCoordinate(s, &p.x) || !readCoordinate(s, &p.y))
        return 0;
    p.fontId = fontIdAt(s, index);
    GraphElement* e = createLabel(s->document, &p);
    if (!e) return 0;
    e->flags = h->flags;
    e->groupNumber = h->groupNumber;
    return 1;
}

// The chain runs left to right, which gives the byte order readLabel expects. A font that was not
// collected has a negative index and stops the write before the header goes out. For labels with
// fonts 2, 1, 2 the table holds 2 and 1, and the indexes written are 0, 1, 0.
inline int writeLabel(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    const auto* label = reinterpret_cast<const LabelElement*>(e);
    const int16_t index = fontIndexOf(s, label->fontId);
    h->dataLength = 8;
    return index >= 0 && writeElementHeader(s, h) && writeInt16(s->stream, index) && writeCoordinate(s, label->x) &&
           writeCoordinate(s, label->y);
}

// Has to run before writeLabel, since fontIndexOf finds a font by what was collected here.
inline int collectLabelFonts(FontTable* table, GraphElement* e) {
    return table->collect(table, 1, reinterpret_cast<LabelElement*>(e)->fontId);
}

// The record is marked and not freed; without a document there is nothing to mark, and the call
// still reports success.
inline int destroyPlain(GraphDocument* d, GraphElement* e) {
    if (d) markRecordDeleted(d->elements, e);
    return 1;
}

inline const ElementClass kLabelClass{
    .create = createLabel,
    .destroy = destroyPlain,
    .readElement = readLabel,
    .writeElement = writeLabel,
    .collectFonts = collectLabelFonts,
};

// Font ids 0 Courier (the fallback), 1 Helvetica, 2 Times Roman.
inline void installTestFonts() {
    // The font table outlives a test, so later calls leave it as it is.
    if (fontTable.count > 0) return;
    initArray(&fontTable, sizeof(FontRecord));
    for (const char* face : {"Courier", "Helvetica", "Times Roman"}) {
        FontRecord r{};
        std::strcpy(r.faceName, face);
        std::strcpy(r.familyName, face);
        r.codePage = 850;
        r.weight = 400;
        r.kindFlags = kFontOutline;
        appendArrayItem(&fontTable, &r);
    }
}

// The stand-in document with the page, grid and colour model of the tests.
struct TestDocument : StandInDocument {
    // The golden fixtures are compared byte for byte with documents built from these values, so a
    // change to one that is stored in the file means new fixtures.
    TestDocument() {
        d.pageX = -105000;
        d.pageY = -148500;
        d.orientation = 1;
        d.gridStepX = d.gridStepY = 0.5;
        d.showBitmaps = 1;
        d.colourModel = 3;
    }
    GraphElement* rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* name = nullptr) {
        ElementLineAttr line{{10, 20, 30, 0}, 250, 0x0811};
        ElementFillAttr fill{};
        fill.kind = 1;
        fill.colour = {200, 100, 50, 0};
        fill.background = {255, 255, 255, 0};
        fill.hatchD = 2;
        const RectParams p{x1, y1, x2, y2, &line, &fill, name};
        return kRectangleClass.create(&d, &p);
    }
    GraphElement* label(int16_t fontId, int32_t x, int32_t y) {
        const LabelParams p{fontId, x, y};
        return createLabel(&d, &p);
    }
    // A group of the elements at the 1-based positions.
    GraphElement* group(std::initializer_list<int32_t> members, const char* name = nullptr) {
        const GroupParams p{-1, name};
        auto* g = reinterpret_cast<GroupElement*>(kGroupClass.create(&d, &p));
        g->link = g->ownGroupNumber;
        // Membership is a number, not a list: the members carry the group's own number as their
        // groupNumber. A group may itself be a member, which nests it. The positions must exist,
        // as the records are used unchecked.
        for (int32_t position : members)
            static_cast<GraphElement*>(getRecord(d.elements, position))->groupNumber = g->ownGroupNumber;
        return &g->header;
    }
    void setComment(const std::string& text) {
        // The text is stored by its length, without a closing zero. An empty text sets the length
        // to 0 and skips the copy.
        resizeArray(&d.comment, int32_t(text.size()));
        if (!text.empty()) std::memcpy(d.comment.data, text.data(), text.size());
    }
    Chart* addChart(int32_t value) {
        Chart* c = newStandInChart();
        c->value = value;
        appendArrayItem(&d.charts, &c);
        return c;
    }
    int32_t count() { return countRecords(d.elements, 1); }
    GraphElement* at(int32_t position) { return static_cast<GraphElement*>(getRecord(d.elements, position)); }
};

// Installs the classes, fonts and chart operations for each test.
class GraphFileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override {
        installTestFonts();
        registerGpiDrivers();
        installElementClass(2, &kRectangleClass);
        installElementClass(12, &kLabelClass);
        installElementClass(64, &kGroupClass);
        setGraphChartOps(&kStandInChartOps);
        clearShownMessages();
    }
    // Classes and fonts stay installed, so a test that installs other types has to remove them
    // itself.
    void TearDown() override { setGraphChartOps(nullptr); }

    // Writes the document to a file of the scratch directory; its bytes.
    std::string save(GraphDocument* d, const std::string& name = "PLOT.QGF", int16_t expected = 1) {
        // Tests of a failing write pass 0 as expected. The stream is closed before the bytes are
        // read, so that nothing is left in a buffer.
        const std::string path = dir.file(name);
        StreamFile f;
        EXPECT_EQ(createStream(&f, path.c_str()), 1);
        EXPECT_EQ(writeGraphFile(d, &f, path.c_str()), expected);
        closeStream(&f);
        return dir.read(name);
    }
    // Reads the bytes as a file into the document.
    int16_t load(GraphDocument* d, const std::string& bytes, int16_t flags = graphread::withCharts,
                 const std::string& name = "IN.QGF") {
        // Tests judge the result themselves. The name matters to the font log, which is put beside
        // the file: PLOT.QGF gives PLOT.LOG.
        const std::string path = dir.write(name, bytes);
        StreamFile f;
        EXPECT_EQ(openStream(&f, path.c_str(), 'r'), 1);
        const int16_t result = readGraphFile(d, &f, path.c_str(), flags);
        closeStream(&f);
        return result;
    }
};

} // namespace graphtest
