// The recording test driver: every slot appends a DriverCall.
#include "tests/graphics/recording_driver.h"

#include "graphics/pixelimage.h"

// Stands in for a real output device: most slot functions copy their arguments, with the context's
// line, fill and device line width, into a DriverCall that tests read back. Calls made on a
// context go to recorder.calls in order, while driver-wide calls, which have no context, become
// strings in recorder.kindCalls. Answers flow the other way: a test sets fields of recorder, and
// the open, close and query functions return them. All contexts and device kinds share this one
// recorder, so entries from earlier steps stay in its lists until they are cleared.
RecordingDevice recorder;

// Returns copies in the order of recording, so the result stays valid after recorder.calls grows
// or is cleared.
std::vector<DriverCall> RecordingDevice::callsOf(const std::string& op) const {
    std::vector<DriverCall> out;
    for (const DriverCall& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

namespace {

// The attributes are copied now, so later changes to the context don't alter the entry. The
// returned reference lasts only until the next push_back, which may move the vector's storage;
// callers fill in the entry before anything else is recorded.
DriverCall& record(Vgc* vgc, const std::string& op) {
    DriverCall c;
    c.op = op;
    c.line = vgc->line;
    c.fill = vgc->fill;
    c.deviceLineWidth = vgc->deviceLineWidth;
    recorder.calls.push_back(c);
    return recorder.calls.back();
}

// Null points leave both lists empty, even when types are given; null types leave only the types
// empty. Copying lets the entry outlive the caller's arrays.
void addPoints(DriverCall& c, int32_t n, const uint8_t* types, const Point* points) {
    if (!points) return;
    c.points.assign(points, points + n);
    if (types) c.types.assign(types, types + n);
}

int16_t recOpen(Vgc* vgc, int16_t flags, void* target, void* parameter) {
    DriverCall& c = record(vgc, "open");
    c.values = {flags, reinterpret_cast<intptr_t>(target), reinterpret_cast<intptr_t>(parameter)};
    // The attempt is already recorded here, so a refused open still shows an "open" entry, but the
    // context is left untouched.
    if (!recorder.openResult) return 0;
    vgc->device = 1;
    vgc->driverState = nullptr;
    // Looked up by kind instead of using kRecordingDriver, so a context opened on a modified copy
    // calls that copy's slots. The driver must therefore be registered, and vgc->kind set, before
    // this runs.
    vgc->driver = findVgcDriver(vgc->kind);
    return 1;
}

int16_t recClose(Vgc* vgc) {
    record(vgc, "close");
    return recorder.closeResult;
}

void recRegister() { recorder.kindCalls.push_back("register"); }
void recShutdown() { recorder.kindCalls.push_back("shutdown"); }

void recDefineColor(Vgc* vgc, int16_t index, int16_t r, int16_t g, int16_t b) {
    record(vgc, "defineColor").values = {index, r, g, b};
}

void recTagObject(Vgc* vgc, int16_t a, int16_t b, int16_t c, int16_t d) {
    record(vgc, "tagObject").values = {a, b, c, d};
}

// Only the id is kept; the font name is dropped, so tests can't check it through the recorder.
void recDefineFont(Vgc* vgc, int16_t fontId, const char*) { record(vgc, "defineFont").values = {fontId}; }

int16_t recClipPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    DriverCall& c = record(vgc, "clipPath");
    addPoints(c, n, types, points);
    // Kept apart from the points, so the count shows even when the points are null.
    c.values = {n};
    return 1;
}

int16_t recFillPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    addPoints(record(vgc, "fillPath"), n, types, points);
    return 1;
}

int16_t recStrokePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    addPoints(record(vgc, "strokePath"), n, types, points);
    return 1;
}

int16_t recPolyline(Vgc* vgc, int32_t n, const Point* points) {
    addPoints(record(vgc, "polyline"), n, nullptr, points);
    return 1;
}

int16_t recPolygon(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    addPoints(record(vgc, "polygon"), n, types, points);
    return 1;
}

int16_t recBox(Vgc* vgc, Point a, Point b) {
    record(vgc, "box").points = {a, b};
    return 1;
}

int16_t recArc(Vgc* vgc, int16_t filled, Point centre, int32_t rx, int32_t ry, int16_t start, int16_t end,
               int16_t rotation) {
    DriverCall& c = record(vgc, "arc");
    c.points = {centre};
    c.values = {filled, rx, ry, start, end, rotation};
    return 1;
}

int16_t recText(Vgc* vgc, int32_t x, int32_t y, const char*) {
    record(vgc, "text").points = {{x, y}};
    return 1;
}

// The advances land in values, one for each of the n entries. Unlike the optional point arrays,
// they are read without a null check.
int16_t recTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char*, const int32_t* advances) {
    DriverCall& c = record(vgc, "textPositioned");
    c.points = {{x, y}};
    c.values.assign(advances, advances + n);
    return 1;
}

int16_t recImage(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t rotation) {
    DriverCall& c = record(vgc, "image");
    c.values = {rect->x, rect->y, rect->w, rect->h, rotation, image->width, image->height, image->encoding};
    // Copies whole rows, any padding included: 3 rows of 4 bytes give 12 entries in types. The row
    // offset is computed in 64 bits so that a large image can't overflow it.
    for (int32_t r = 0; r < image->height; ++r)
        for (int32_t b = 0; b < image->bytesPerRow; ++b)
            c.types.push_back(image->data[int64_t{r} * image->bytesPerRow + b]);
    // Differs from the 1 that the other drawing slots return, so a test can tell a passed-on
    // driver result from a fixed success.
    return 7;
}

void recHandles(Vgc* vgc, int32_t n, const Point* points, int16_t filled) {
    DriverCall& c = record(vgc, "handles");
    addPoints(c, n, nullptr, points);
    c.values = {filled};
}

void recPixels(Vgc* vgc, int32_t n, const Point* points) { addPoints(record(vgc, "pixels"), n, nullptr, points); }

intptr_t recQueryKind(int16_t code) {
    recorder.kindCalls.push_back("queryKind " + std::to_string(code));
    // find, unlike operator[], adds no entry for an unknown code; such a code answers 0.
    auto it = recorder.answers.find(code);
    return it == recorder.answers.end() ? 0 : it->second;
}

int16_t recSetKind(int16_t code, int32_t value) {
    recorder.kindCalls.push_back("setKind " + std::to_string(code) + " " + std::to_string(value));
    return 1;
}

// Leaves no trace in the recorder, so queries made while drawing don't disturb the call counts.
// The resolutions and the matrix come from their own fields here, whereas recQueryKind looks only
// in answers and gives 0 for them unless the test adds them there.
intptr_t recQuery(Vgc*, int16_t code) {
    switch (code) {
        case kQueryResolutionX: return recorder.resolutionX;
        case kQueryResolutionY: return recorder.resolutionY;
        case kQueryMatrix: return reinterpret_cast<intptr_t>(recorder.matrix);
        default: {
            auto it = recorder.answers.find(code);
            return it == recorder.answers.end() ? 0 : it->second;
        }
    }
}

int16_t recSet(Vgc* vgc, int16_t code, int32_t value) {
    record(vgc, "set").values = {code, value};
    return 1;
}

int16_t recEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    DriverCall& c = record(vgc, "escape");
    c.values = {code, parameter};
    // For this code the parameter is an address. The rectangle behind it is copied to values[2] to
    // values[5], since the caller's object may be gone when the test looks.
    if (code == kEscapeDrawBounds) {
        const auto* r = reinterpret_cast<const Rect*>(parameter);
        c.values.insert(c.values.end(), {r->x, r->y, r->w, r->h});
    }
    if (code == kEscapeDocumentBounds) {
        const auto* d = reinterpret_cast<const DocumentBounds*>(parameter);
        c.values.insert(c.values.end(), {d->x0, d->y0, d->x1, d->y1, d->page.x, d->page.y, d->page.w, d->page.h});
    }
    if (code == kEscapeClip && parameter == 1) c.points.assign(vgc->clipPolygon, vgc->clipPolygon + 5);
    return 1;
}

} // namespace

// Registration stores this object's address, so a variant has to be a copy that lives as long as
// it is registered. The initialisers must follow the member order of VgcDriver, and a member left
// out would be zero or null.
const VgcDriver kRecordingDriver = {
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .capWideDashed = 1,
    .capRoundEnds = 1,
    .capPatternFill = 1,
    .capHatchFill = 0,
    .capRotatedArcs = 0,
    .capPostScript = 0,
    .capSpare = 0,
    .drvOpen = recOpen,
    .drvClose = recClose,
    .drvRegister = recRegister,
    .drvShutdown = recShutdown,
    .drvDefineColor = recDefineColor,
    .drvTagObject = recTagObject,
    .drvDefineFont = recDefineFont,
    .drvClipPath = recClipPath,
    .drvFillPath = recFillPath,
    .drvStrokePath = recStrokePath,
    .drvPolyline = recPolyline,
    .drvPolygon = recPolygon,
    .drvBox = recBox,
    .drvArc = recArc,
    .drvText = recText,
    .drvTextPositioned = recTextPositioned,
    .drvImage = recImage,
    .drvHandles = recHandles,
    .drvPixels = recPixels,
    .drvQueryKind = recQueryKind,
    .drvSetKind = recSetKind,
    .drvQuery = recQuery,
    .drvSet = recSet,
    .drvEscape = recEscape,
};

// Open, close, polyline, polygon, box, text and query stay filled, and the capability flags are
// unchanged. Returning by value lets a test empty or replace further slots without touching
// kRecordingDriver.
VgcDriver makeBareDriver() {
    VgcDriver d = kRecordingDriver;
    d.drvRegister = nullptr;
    d.drvShutdown = nullptr;
    d.drvDefineColor = nullptr;
    d.drvTagObject = nullptr;
    d.drvDefineFont = nullptr;
    d.drvClipPath = nullptr;
    d.drvFillPath = nullptr;
    d.drvStrokePath = nullptr;
    d.drvArc = nullptr;
    d.drvTextPositioned = nullptr;
    d.drvImage = nullptr;
    d.drvHandles = nullptr;
    d.drvPixels = nullptr;
    d.drvQueryKind = nullptr;
    d.drvSetKind = nullptr;
    d.drvSet = nullptr;
    d.drvEscape = nullptr;
    return d;
}
