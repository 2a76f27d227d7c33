// The tool palette: a plain child window with its own loop, shown by its
// timer so that a short click on the tool button never shows it.
#include "views/toolpalette.h"

#include <algorithm>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/canvas.h"
#include "framework/windows/pointers.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kPaletteKind = 14706;
// The wait between runToolPalette and showPalette. A button release within it ends the palette
// unseen.
constexpr int32_t kShowDelay = 200;

ToolButton* buttonAt(ToolPalette* p, int32_t i) { return static_cast<ToolButton*>(getArrayItem(&p->buttons, i)); }

// The box of each button in turn, from (1, 1) inside the border.
template <class F>
void walkButtons(ToolPalette* p, F visit) {
    // Painting and hit testing both take their boxes from this walk, so they agree. In a row, two
    // buttons 24 wide start at x 1 and x 25. The visitor answers false to stop.
    int32_t x = 1, y = 1;
    for (int32_t i = 0; i < p->buttons.count; ++i) {
        const ToolButton* b = buttonAt(p, i);
        if (!visit(i, Rect{x, y, b->width, b->height})) return;
        if (p->layout & toollayout::row)
            x += b->width;
        else
            y += b->height;
    }
}

Rect buttonRect(ToolPalette* p, int32_t index) {
    Rect found{0, 0, 0, 0};
    walkButtons(p, [&](int32_t i, const Rect& r) {
        if (i != index) return true;
        found = r;
        return false;
    });
    return found;
}

// Right and lower edges belong to the next box: a button 24 wide at x 1 covers 1 to 24. The
// border, and the space beside a button smaller than its neighbours, give -1.
int32_t hitButton(ToolPalette* p, int32_t x, int32_t y) {
    int32_t hit = -1;
    walkButtons(p, [&](int32_t i, const Rect& r) {
        if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) return true;
        hit = i;
        return false;
    });
    return hit;
}

void strokeToolPaletteLine(Vgc* vgc, const ColourRecord& colour, int32_t n, const Point* points) {
    LineAttr line = kDefaultLineAttr;
    line.colour = colour;
    line.width = 0;
    line.style = 1;
    setLineAttr(vgc, line);
    drawPolyline(vgc, n, points);
}

ColourRecord systemColour(int16_t kind) {
    ColourRecord c{};
    getSystemColour(kind, &c);
    return c;
}

// The picture centred on the button: one pel left in black when up, one
// pel lower in white when pressed.
void drawButtonImage(Vgc* vgc, const Rect& box, const ToolImage* image, int16_t pressed) {
    // A button without a usable picture keeps just its bevel.
    if (!image || !image->bits || image->bytesPerRow <= 0 || image->rows <= 0) return;
    const int32_t width = image->bytesPerRow * 8;
    // The picture's rows padded to 16 bits, as the engine takes them.
    const int32_t padded = (image->bytesPerRow + 1) & ~1;
    // 3 bytes per row are padded to 4, while 2 stay 2. The zero byte is not part of the picture:
    // the width given to the bitmap is still 3 * 8 = 24.
    std::vector<uint8_t> bits(static_cast<size_t>(padded) * image->rows, 0);
    for (int32_t r = 0; r < image->rows; ++r)
        for (int32_t b = 0; b < image->bytesPerRow; ++b)
            bits[static_cast<size_t>(r * padded + b)] = image->bits[r * image->bytesPerRow + b];
    const MonoBitmap bitmap{bits.data(), image->rows, static_cast<int16_t>(width)};
    // A picture 16 wide in a button 30 wide starts 7 pels in, or 6 after the shift for a button
    // that is up.
    int32_t x = box.x + (box.w - width) / 2, y = box.y + (box.h - image->rows) / 2;
    if (pressed)
        ++y;
    else
        --x;
    // The second colour is the face colour drawBevel uses for the same state; the two must change
    // together, or the picture shows as a block on the button.
    const ColourRecord colours[2] = {pressed ? ColourRecord{255, 255, 255, 0} : ColourRecord{0, 0, 0, 0},
                                     systemColour(pressed ? syscolour::darkGrey : syscolour::paleGrey)};
    const Rect target{x, y, width, image->rows};
    drawMonoBitmap(vgc, &target, 0, &bitmap, colours);
}

void paintPalette(ToolPalette* p, const Rect& update) {
    Vgc* vgc = p->vgc;
    // The context is null until createToolPalette has opened it and again after the window's
    // destruction.
    if (!vgc) return;
    setVgcDrawBounds(vgc, &update);
    vgc->drawMode = 1;
    const int32_t w = p->width, h = p->height;
    const Point outline[5] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
    strokeToolPaletteLine(vgc, ColourRecord{0, 0, 0, 0}, 5, outline);
    walkButtons(p, [&](int32_t i, const Rect& r) {
        Rect seen;
        // Skips this button but goes on with the walk; false would leave the later ones unpainted.
        if (!intersectRect(&seen, r, update)) return true;
        const ToolButton* b = buttonAt(p, i);
        drawBevel(vgc, r, b->pressed, 1);
        drawButtonImage(vgc, r, b->image, b->pressed);
        return true;
    });
}

// Every other pressed button comes up; then the button gets the state.
void markButton(ToolPalette* p, int32_t index, int16_t state) {
    // Keeps at most one button pressed. Index -1 just brings the pressed one up. Each change is
    // painted at once, without waiting for a paint message.
    for (int32_t i = 0; i < p->buttons.count; ++i) {
        ToolButton* b = buttonAt(p, i);
        if (i == index || !b->pressed) continue;
        b->pressed = 0;
        paintPalette(p, buttonRect(p, i));
    }
    if (index < 0 || index >= p->buttons.count) return;
    buttonAt(p, index)->pressed = state;
    paintPalette(p, buttonRect(p, index));
}

// Set chosen before calling this, as it is what runToolPalette answers once the loop ends.
// Stopping the timer keeps showPalette from running for a palette that is closing.
void closePalette(ToolPalette* p, const QplMouseEvent* event) {
    setWindowTimer(p->window, 0);
    setWindowCapture(p->window, 0);
    closeWindowPassClick(p->window, event);
}

void buttonEvent(ToolPalette* p, const QplMouseEvent* e) {
    // The button came up before the timer fired: a short click. The result -2 tells it apart from
    // -1, a palette closed without a choice.
    if (!p->window->visible && e->button == 1 && !e->down) {
        p->chosen = -2;
        closePalette(p, e);
        return;
    }
    if (e->button != 1) return;
    const int32_t hit = hitButton(p, e->x, e->y);
    if (hit < 0) {
        if (!p->moved && !e->down && p->chosen < 0) return; // the opening press released beside the buttons
        p->chosen = -1;
        closePalette(p, e);
        return;
    }
    // A press only marks the button and keeps the palette open; the release over a button makes
    // the choice final.
    p->chosen = static_cast<int16_t>(hit);
    if (e->down) {
        markButton(p, hit, 1);
        return;
    }
    closePalette(p, e);
}

void moveEvent(ToolPalette* p, const QplMouseEvent* e) {
    const int32_t hit = hitButton(p, e->x, e->y);
    // Nothing is repainted while the pointer stays on one button. Moving beside the buttons stays
    // at -1 and so does not count as a move either.
    if (hit == p->chosen) return;
    p->chosen = static_cast<int16_t>(hit);
    markButton(p, hit, 1);
    // From now on a release beside the buttons closes the palette, where before it could be the
    // end of the opening click.
    p->moved = 1;
}

void showPalette(ToolPalette* p) {
    QplWindow* w = p->window;
    // The timer is stopped first, so the palette is shown once per run.
    setWindowTimer(w, 0);
    Rect client = w->client;
    showWindow(w, &client);
    setWindowCapture(w, 0);
    setWindowCapture(w, 1);
    setPointer(pointershape::arrow);
}

// Ends the window without the checks of a closing document window.
void dropWindow(ToolPalette* p) {
    // Destruction goes through toolPaletteHandler, which frees the buttons and the context. With
    // the window already gone there is nothing to do, so a second call does no harm.
    if (p->window) win::destroyWindow(p->window->frameHwnd);
    p->window = nullptr;
}

} // namespace

void drawBevel(Vgc* vgc, const Rect& box, int16_t pressed, int16_t doubled) {
    const int32_t x = box.x, y = box.y, w = box.w, h = box.h;
    FillAttr face = kDefaultFillAttr;
    face.kind = kFillSolid;
    face.colour = systemColour(pressed ? syscolour::darkGrey : syscolour::paleGrey);
    setFillAttr(vgc, face);
    drawRect(vgc, box);
    const Point lit[3] = {{x, y + h - 2}, {x, y}, {x + w - 1, y}};
    strokeToolPaletteLine(vgc, pressed ? ColourRecord{0, 0, 0, 0} : ColourRecord{255, 255, 255, 0}, 3, lit);
    // Runs down the right side and along the bottom; the last three points add a second line one
    // pel further in. For a 20 by 20 box at (0, 0) that is (19, 0), (19, 19), (0, 19), then (1,
    // 18), (18, 18), (18, 1).
    const Point shade[6] = {{x + w - 1, y},     {x + w - 1, y + h - 1}, {x, y + h - 1},
                            {x + 1, y + h - 2}, {x + w - 2, y + h - 2}, {x + w - 2, y + 1}};
    strokeToolPaletteLine(vgc, systemColour(pressed ? syscolour::paleGrey : syscolour::darkGrey), doubled ? 6 : 3,
                          shade);
}

ToolPalette* createToolPalette(QplWindow* parent, int16_t layout) {
    auto* p = static_cast<ToolPalette*>(allocMem(sizeof(ToolPalette)));
    if (!p) {
        showMessage(ids::framework::outOfMemory, 1);
        return nullptr;
    }
    p->layout = layout;
    p->chosen = -1;
    initArrayStep(&p->buttons, sizeof(ToolButton), 4);
    p->window =
        createWindow(parent, qplstyle::saveBits, qpltype::plain, kPaletteKind, nullptr, toolPaletteHandler, p, 0);
    if (p->window) p->vgc = openVgc(kDeviceScreen, 0, p->window, nullptr);
    // One test covers both failures: without a window the context was never opened and is still
    // null from the zero-filled memory.
    if (!p->vgc) {
        // A failed createWindow has been reported by the window library, so only a failed context
        // needs a message here.
        if (p->window) showMessage(ids::framework::outOfMemory, 1);
        dropWindow(p);
        freeArray(&p->buttons);
        freeMem(p);
        return nullptr;
    }
    return p;
}

// The picture is kept by pointer, not copied, so it must outlive the palette. Add the buttons
// before runToolPalette, which takes the window's size from them.
int16_t addToolButton(ToolPalette* p, int32_t value, const ToolImage* image, int32_t width, int32_t height) {
    const ToolButton b{value, width, height, 0, image};
    if (appendArrayItem(&p->buttons, &b)) return 1;
    showMessage(ids::framework::outOfMemory, 1);
    return 0;
}

int16_t runToolPalette(ToolPalette* p, int32_t x, int32_t y) {
    // The window is gone after its destruction, so a further run answers the last result.
    if (!p->window) return p->chosen;
    int32_t width = 0, height = 0;
    for (int32_t i = 0; i < p->buttons.count; ++i) {
        const ToolButton* b = buttonAt(p, i);
        if (p->layout & toollayout::row) {
            width += b->width;
            height = std::max(height, b->height);
        } else {
            height += b->height;
            width = std::max(width, b->width);
        }
    }
    // The 2 pels are the border, one on each side, matching the walk's start at (1, 1). Three
    // buttons of 24 by 22 in a row give 74 by 24.
    p->width = width + 2;
    p->height = height + 2;
    QplWindow* w = p->window;
    const Rect whole{0, 0, p->width, p->height};
    w->view = w->hScrollArea = w->vScrollArea = whole;
    w->client = Rect{x, y, p->width, p->height};
    // The window stays hidden when the loop starts; the timer message shows it.
    setWindowTimer(w, kShowDelay);
    runWindowLoop(w);
    // The answer is the button's index, not the value given to addToolButton, or -1 or -2 when
    // nothing was chosen.
    return p->chosen;
}

// The window may have gone earlier, but the palette record itself lives until this call. Null is
// accepted.
void freeToolPalette(ToolPalette* p) {
    if (!p) return;
    dropWindow(p);
    freeArray(&p->buttons);
    freeMem(p);
}

int32_t toolPaletteHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t) {
    auto* p = static_cast<ToolPalette*>(w->userData);
    if (!p) return 0;
    switch (msg) {
        case qplmsg::paint: paintPalette(p, *reinterpret_cast<const Rect*>(mp1)); return 1;
        case qplmsg::mouseButton: buttonEvent(p, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::hideQuery:
        case qplmsg::create: return 1;
        case qplmsg::mouseMove: moveEvent(p, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::destroy:
            // The record is not freed here, since runToolPalette still reads chosen from it. The
            // pointers are cleared so that dropWindow and paintPalette see that window and context
            // are gone.
            freeArray(&p->buttons);
            if (p->vgc) closeVgc(p->vgc);
            p->vgc = nullptr;
            p->window = nullptr;
            w->userData = nullptr;
            return 1;
        case qplmsg::timer: showPalette(p); return 1;
        default: return 0;
    }
}
