// Text elements on a memory bitmap of 25400 units per inch measured with the
// installed outline fonts, in a stand-in document with the file helpers.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/files/streamfile.h"
#include "graph/model/elementclass.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graph/model/file/standinchart.h"
#include "tests/support/messagebox_double.h"
#include "text/editormarkup.h"
#include "text/textedit.h"
#include "text/textmeasure.h"

namespace texttest {

// Both the desktop surface and the memory bitmap take this size in pixels.
inline constexpr int32_t kBitmapWidth = 480, kBitmapHeight = 360;

// Two contexts are kept apart here: screen, on a presentation space, is what texts are measured
// through, and bitmap is the view context handed to each document by create and load.
class TextElementTest : public ::testing::Test {
protected:
    ScratchDir dir;
    Vgc* bitmap = nullptr;
    // Measuring operations in force before SetUp. They are global, so TearDown puts them back for
    // tests that follow in the same process.
    const TextMeasureOps* saved = nullptr;

    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
    Vgc* screen = nullptr;

    void SetUp() override {
        installScreenDriver();
        initVgcDrivers();
        registerGpiDrivers();
        // The desktop context as the program opens it: texts are measured through it.
        surface = gpi::createSurface(kBitmapWidth, kBitmapHeight);
        ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kBitmapWidth, kBitmapHeight}));
        screen = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), ps, nullptr);
        ASSERT_NE(screen, nullptr);
        // A bitmap context gets its size from its description; this one is told its size by hand.
        setVgcValue(screen, kSetWidth, kBitmapWidth);
        setVgcValue(screen, kSetHeight, kBitmapHeight);
        // At 25400 units per inch one page unit is a micrometre, so a box width of 50000 is 50 mm.
        setVgcMapping(screen, 0, 0, 25400, 25400);
        setVgcRounding(screen, 1);
        saved = getTextMeasureOps();
        setTextMeasureOps(&kContextTextMeasure);
        BitmapDescription description{24, 96, 96, kBitmapWidth, kBitmapHeight};
        bitmap = openVgc(kDeviceMemoryBitmap, 0, nullptr, &description);
        ASSERT_NE(bitmap, nullptr);
        setVgcMapping(bitmap, 0, 0, 25400, 25400);
        setVgcRounding(bitmap, 1);
        installElementClass(elementtype::rectangle, &kRectangleClass);
        installElementClass(elementtype::text, &kTextClass);
        installElementClass(elementtype::group, &kGroupClass);
        setGraphChartOps(&graphtest::kStandInChartOps);
        // The damage tests count messages from zero, so leftovers of an earlier test must go.
        clearShownMessages();
    }
    // Releases run from user to used: contexts close before the drivers shut down, and screen
    // closes before the presentation space it was opened on, which in turn goes before its
    // surface.
    void TearDown() override {
        setGraphChartOps(nullptr);
        setTextMeasureOps(saved);
        closeVgc(bitmap);
        closeVgc(screen);
        shutdownVgcDrivers();
        gpi::closePresSpace(ps);
        gpi::destroySurface(surface);
    }

    TextFormat face(const char* name, int32_t size) {
        TextFormat f{};
        f.font = getFontIdByName(0, 0, name, 0, 0);
        f.size = size;
        f.colour = ColourRecord{0, 0, 0, 255};
        f.alignment = kAlignLeft;
        // Gives 1.25 times the size in page units if size is in thousandths of a point: 12000 *
        // 1270 / 2880 = 5291. The product is 32-bit, so sizes above about 1.69 million would
        // overflow.
        f.lineSpacing = size * 1270 / 2880;
        return f;
    }
    // The result only borrows markup, so the string must live until the element has been created.
    TextParams params(const Rect& box, const char* markup = "", int16_t autoSize = 0) {
        TextParams p{};
        p.box = box;
        p.line = ElementLineAttr{{0, 0, 0, 255}, 100, 0};
        p.text = markup;
        p.textLength = int32_t(std::strlen(markup));
        p.format = face("Nimbus Sans", 12000);
        p.autoSize = autoSize;
        return p;
    }
    // The pointer refers to a record of the document's list. Tests fetch an earlier element again
    // with textAt once another has been added.
    TextElement* create(graphtest::StandInDocument& doc, const TextParams& p) {
        doc.d.viewVgc = bitmap;
        return reinterpret_cast<TextElement*>(createTextElement(&doc.d, &p, nullptr));
    }
    // Appends characters in a format at the end of the text.
    void append(TextElement* t, const char* s, const TextFormat& f) {
        // Moving the caret to the end first lets successive calls build the text in order. A
        // failed assertion leaves only this helper, not the calling test.
        setEditorCaret(&t->editor, t->editor.length, 1, 0);
        ASSERT_EQ(insertEditorChars(&t->editor, s, int32_t(std::strlen(s)), &f), 1);
    }
    static std::string textOf(const TextElement* t) {
        // At length zero the text pointer is not touched.
        return t->editor.length ? std::string(t->editor.text, size_t(t->editor.length)) : std::string();
    }
    // Positions count from 1. The cast checks nothing, so the caller must know that the record is
    // a text.
    static TextElement* textAt(graphtest::StandInDocument& doc, int32_t position) {
        return reinterpret_cast<TextElement*>(getRecord(doc.d.elements, position));
    }

    std::string save(GraphDocument* d, const std::string& name = "TEXT.QGF") {
        const std::string path = dir.file(name);
        StreamFile f;
        // ASSERT macros need a function returning void, so failures here are recorded and the
        // helper goes on.
        EXPECT_EQ(createStream(&f, path.c_str()), 1);
        EXPECT_EQ(writeGraphFile(d, &f, path.c_str()), 1);
        closeStream(&f);
        return dir.read(name);
    }
    int16_t load(GraphDocument* d, const std::string& bytes, int16_t flags = graphread::withCharts) {
        d->viewVgc = bitmap;
        const std::string path = dir.write("IN.QGF", bytes);
        StreamFile f;
        EXPECT_EQ(openStream(&f, path.c_str(), 'r'), 1);
        // The reader's result is passed on unchecked, because the damage tests expect 0 where
        // others expect 1.
        const int16_t result = readGraphFile(d, &f, path.c_str(), flags);
        closeStream(&f);
        return result;
    }
};

} // namespace texttest
