// The device-independent graphics context (Vgc): the record, opening and
// closing by device kind, and the generic query, setting and escape calls.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/attributes.h"
#include "graphics/point.h"
#include "graphics/transform.h"

struct QplWindow;
struct VgcDriver;

// Output device kinds: the slot of the driver table.
using DeviceKind = int16_t;
inline constexpr DeviceKind kDeviceScreen = 0;
inline constexpr DeviceKind kDeviceGem = 1;
inline constexpr DeviceKind kDevicePrinter = 2;
inline constexpr DeviceKind kDevicePostScript = 3;
inline constexpr DeviceKind kDeviceHpgl = 4;
inline constexpr DeviceKind kDeviceWmf = 5;
inline constexpr DeviceKind kDeviceIllustrator = 6;
inline constexpr DeviceKind kDeviceOs2Metafile = 7;
inline constexpr DeviceKind kDeviceMemoryBitmap = 8;
inline constexpr DeviceKind kDeviceWmf2 = 9;
inline constexpr DeviceKind kDeviceEps = 10;
inline constexpr int kDriverSlots = 12;

// Query codes (queryVgcValue; codes 0, 3, 4, 5, 6 also as kind queries).
enum VgcQuery : int16_t {
    kQueryBitmapDepths = 0,
    kQueryColourBits = 1,
    kQueryWidth = 3,
    kQueryHeight = 4,
    kQueryResolutionX = 5,
    kQueryResolutionY = 6,
    kQueryMatrix = 7,
    kQueryCurveSteps = 8,
    kQueryGradientBands = 9,
    kQueryResult = 11,
    kQueryPrintsCopies = 12,
    kQueryDrawsImages = 18,
    kQueryRotatesImages = 20,
    kQueryClipPaths = 22,
    kQueryPageBlock = 23,
};

// Setting codes (setDriverValue, setVgcValue).
enum VgcSetting : int16_t {
    kSetResolution = 2,
    kSetWidth = 3,
    kSetHeight = 4,
    kSetCopies = 12,
    kSetQuality = 17,
};

// Escape codes (sendVgcEscape).
enum VgcEscape : int32_t {
    kEscapeDrawBounds = 0,
    kEscapeBeginGroup = 1,
    kEscapeEndGroup = 2,
    kEscapeGroupId = 3,
    kEscapeDocumentBounds = 4,
    kEscapeReadBits = 5,
    kEscapeFreeBits = 6,
    kEscapeSaveMetafile = 7,
    kEscapeStartJob = 8,
    kEscapeNewPage = 9,
    kEscapeAbortJob = 9, // the printer's name for it: abort the document
    kEscapeEndJob = 10,
    kEscapeClip = 11,
};

// The parameter of setVgcBounds: bounding box corners and the page, page units.
struct DocumentBounds {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
    Rect page;
};

inline constexpr int kMatrixStackSize = 5;

// One open graphics context. openVgc allocates it zero-filled and closeVgc
// frees it; the driver owns `driverState` (set by drvOpen, freed by drvClose).
// Nothing else is owned: `fonts` and `ownerWindow` belong to others.
struct Vgc {
    uintptr_t device;       // the driver's device handle
    int16_t noClip;         // bounds and clip calls do nothing when set
    QplWindow* ownerWindow; // window whose contexts list holds this one
    void* driverState;
    const VgcDriver* driver;
    FillAttr fill;
    LineAttr line;
    TextAttr text;
    int16_t markerSymbol;
    int16_t markerSize; // page units
    DeviceKind kind;
    int16_t deviceLineWidth; // device units, recomputed before each stroke
    int16_t drawMode;        // 1 opaque, 2 transparent background, 3 exclusive-or
    void* fonts;             // the font table
    int32_t fontDeviceSize;  // thousandths of a device unit
    int32_t deviceTextAngle; // tenths of a degree, 0..3599
    Rect boundsRect;         // x, bottom y, w, h; a negative size: no bounds
    int16_t boundsChanged;
    int16_t clipIsRect;
    Rect clipRect;
    Point clipPolygon[5];
    int16_t clipActive;
    int16_t clipChanged;
    int16_t abort;
    Point pageOrigin;
    int16_t unitsPerInch[2];
    double userMatrix[6];
    double matrixStack[kMatrixStackSize][6];
    int32_t matrixTop;        // -1 when the stack is empty
    int16_t roundCoordinates; // 1 round to nearest, 0 truncate
    VgcTransform toDevice;
    VgcTransform toLogical;
    VgcTransform fromLogical;
    VgcTransform driverMatrix;
    int16_t markerOutline;
    int16_t colorModel; // 3: CMYK
    int16_t colorModelOn;
    int16_t outlineView; // 1: elements draw as thin outlines, hidden ones too
};

// The desktop screen context (opened with flag 4); text is measured through it.
extern Vgc* defaultScreenVgc;

// Opens a context on the driver of `kind`; null when the kind has no driver,
// the driver cannot open (it reports why) or memory runs out (reported here).
Vgc* openVgc(DeviceKind kind, int16_t flags, void* target, void* parameter);
// Closes and frees the context; 1 for null, else the driver's close result.
int16_t closeVgc(Vgc* vgc);

int16_t sendVgcEscape(Vgc* vgc, int32_t code, intptr_t parameter);
intptr_t queryDriverValue(DeviceKind kind, int16_t code);
int16_t setDriverValue(DeviceKind kind, int16_t code, int32_t value);
intptr_t queryVgcValue(Vgc* vgc, int16_t code);
int16_t setVgcValue(Vgc* vgc, int16_t code, int32_t value);
int16_t getCurveSteps(Vgc* vgc);
int16_t getGradientBands(Vgc* vgc);
void defineVgcFont(Vgc* vgc, int16_t fontId, const char* faceName);
void defineVgcColor(Vgc* vgc, int16_t index, int16_t red, int16_t green, int16_t blue);
void beginVgcGroup(Vgc* vgc);
void endVgcGroup(Vgc* vgc);
void setVgcGroupId(Vgc* vgc, int16_t group);
void tagVgcObject(Vgc* vgc, int16_t a, int16_t b, int16_t c, int16_t d);
void setVgcAbort(Vgc* vgc, int16_t flag);
void setVgcBounds(Vgc* vgc, const DocumentBounds* bounds);
