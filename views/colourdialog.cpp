// The colour editor and the two-colour fill editor ("RSCCOL" 0 and 1).
#include "views/colourdialog.h"

#include <cstring>
#include <memory>

#include "framework/base/colour.h"
#include "framework/files/palette.h"
#include "framework/files/paths.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/pointers.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Runs two modal forms on heap-held state that the form's user data points to. In the colour
// editor, a click in the palette grid or the caller's colour goes through takeColour into four
// model components. Those fill the percent fields, and a typed percent goes back through
// onComponentTyped into the components, the selected palette entry and the preview. The global
// colourPalette is shared by the painters, the mouse handler and the palette file functions, so
// edits to an entry take effect at once. The fill editor works on a copy of the caller's fill and
// opens the colour editor for either of its two colours.
constexpr const char* kColourResource = "RSCCOL";
constexpr int16_t kFormFlags = 5;
// The position in this array is the component number, so the order must match what
// colourToComponents writes to components 0 to 3.
constexpr int16_t kFieldItems[4] = {colouritem::first, colouritem::second, colouritem::third, colouritem::fourth};
constexpr int16_t kReversedFlag = 0x10;

// The colour editor's state: the form's user data.
struct ColourEdit {
    QplForm form{};
    // Base for the preview. It supplies the parts that componentsToColour leaves alone, such as
    // black in the CMY model.
    ColourRecord colour{};
    int16_t selected = -1; // palette index, -1 none
    int16_t components[4]{};
    ColourModelPair model{};
    // Grid geometry from the item's size.
    int32_t cw = 0, ch = 0, x0 = 0, y0 = 0;
    // Set while the dialog writes its own fields, whose change notices are
    // then no edits of the user.
    bool settingFields = false;
};

// Starts from the default attributes so that no setting of an earlier drawing leaks into the box.
void fillSolid(Vgc* vgc, const ColourRecord& colour, const CornerBox& box) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    drawBox(vgc, box);
}

void outline(Vgc* vgc, const ColourRecord& colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    LineAttr line = kDefaultLineAttr;
    line.colour = colour;
    line.width = 0;
    line.style = 1;
    line.dashMask = 0xFFFF;
    setLineAttr(vgc, line);
    // The first corner is repeated as the fifth point to close the frame.
    const Point points[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    drawPolyline(vgc, 5, points);
}

// Cells run down the columns: with 16 rows to a column, index 35 is column 2, row 3. The step
// between cells is one more than the cell size, which leaves a separating line. paletteIndexAt
// must number the cells in the same order.
void cellCorner(const ColourEdit* e, int32_t x, int32_t y, int index, int32_t* cx, int32_t* cy) {
    const int k = index / 16, r = index % 16;
    *cx = x + e->x0 + k * (e->cw + 1);
    *cy = y + e->y0 - 4 + r * (e->ch + 1);
}

// Paints a white ground first and the cells over it, so the ground stays visible as the lines
// between them. The selection frame comes last because it runs on those lines and the cells'
// ground would otherwise cover it.
int paintColourDialogGrid(Vgc* vgc, QplFormItem*, int32_t x, int32_t y, void* userData, Rect*) {
    auto* e = static_cast<ColourEdit*>(userData);
    // The context is shared with other drawing, so the mode is put back as soon as the ground is
    // painted.
    const int16_t oldMode = vgc->drawMode;
    vgc->drawMode = 1;
    fillSolid(vgc, {255, 255, 255, 0},
              CornerBox{x + e->x0 - 1, y + e->y0 - 5, x + e->x0 + 16 * e->cw + 16, y + e->y0 - 4 + 16 * (e->ch + 1)});
    vgc->drawMode = oldMode;
    for (int index = 0; index < kPaletteSize; ++index) {
        int32_t cx, cy;
        cellCorner(e, x, y, index, &cx, &cy);
        fillSolid(vgc, colourPalette[index], CornerBox{cx, cy, cx + e->cw - 1, cy + e->ch - 1});
    }
    if (e->selected >= 0) {
        int32_t cx, cy;
        cellCorner(e, x, y, e->selected, &cx, &cy);
        const ColourRecord& c = colourPalette[e->selected];
        // A grey entry, black and white included, gets a blue frame because a black one would not
        // stand out among greys. Other entries get a black frame.
        const bool grey = c.red == c.green && c.green == c.blue;
        outline(vgc, grey ? ColourRecord{0, 0, 255, 0} : ColourRecord{0, 0, 0, 255}, cx - 1, cy - 1, cx + e->cw,
                cy + e->ch);
    }
    return 1;
}

int paintPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* e = static_cast<ColourEdit*>(userData);
    // Works on a copy that starts from the stored colour, since the CMY conversion sets red, green
    // and blue but not black. Painting therefore changes no state.
    ColourRecord colour = e->colour;
    componentsToColour(e->components, e->model.model, &colour);
    fillSolid(vgc, colour, CornerBox{x + 2, y + 2, x + item->w - 3, y + item->h - 7});
    return 1;
}

// The flag is a plain bool and not a counter: this method ends by clearing it, so a caller must
// not rely on it still being set afterwards. Without the flag, writing a field could come back as
// an edit and put a value rounded to a percent into the palette.
void showFields(ColourEdit* e) {
    e->settingFields = true;
    for (int i = 0; i < 4; ++i) setFormItemInt(&e->form, kFieldItems[i], componentToPercent(e->components[i]));
    e->settingFields = false;
}

// Makes a colour the current one. The components depend on the model, so e->model must be set
// before the call, and they must be computed before showFields reads them.
void takeColour(ColourEdit* e, const ColourRecord& colour) {
    e->colour = colour;
    colourToComponents(colour, e->model.model, e->components);
    showFields(e);
    redrawFormItem(&e->form, colouritem::preview);
}

void setLabel(QplForm* form, int16_t item, StringId id) { setFormItemText(form, item, getResString(id)); }

void showModelTexts(ColourEdit* e) {
    using namespace ids::framework;
    // Indexed by the colourmodel values, so the order has to stay RGB, CMY, HSV, CMYK.
    const StringId names[4] = {modelRgb, modelCmy, modelHsv, modelCmyk};
    // An unknown model number is shown as RGB, which matches the default branches of the two
    // conversion functions and keeps the index inside the array.
    const int16_t model = e->model.model >= 0 && e->model.model <= 3 ? e->model.model : colourmodel::rgb;
    setLabel(&e->form, colouritem::modelName, names[model]);
    StringId labels[3] = {redLabel, greenLabel, blueLabel};
    if (model == colourmodel::cmy || model == colourmodel::cmyk) {
        labels[0] = cyanLabel, labels[1] = magentaLabel, labels[2] = yellowLabel;
    } else if (model == colourmodel::hsv) {
        labels[0] = hueLabel, labels[1] = saturationLabel, labels[2] = brightnessLabel;
    }
    setLabel(&e->form, colouritem::firstLabel, labels[0]);
    setLabel(&e->form, colouritem::secondLabel, labels[1]);
    setLabel(&e->form, colouritem::thirdLabel, labels[2]);
    setLabel(&e->form, colouritem::fourthLabel, blackLabel);
    // The black field needs both the CMYK model and the caller's permission. In the other models
    // it is disabled whatever blackAllowed says.
    const int16_t black = model == colourmodel::cmyk && e->model.blackAllowed ? 1 : 0;
    enableFormItem(&e->form, colouritem::fourth, black);
    enableFormItem(&e->form, colouritem::fourthLabel, black);
}

// The palette index under a point of the grid, -1 for none.
int16_t paletteIndexAt(const ColourEdit* e, int32_t px, int32_t py) {
    // Points left of or above the origin must be refused before dividing. Integer division rounds
    // towards zero, so an offset of -5 with a step of 11 would otherwise count as column 0.
    if (px < e->x0 || py < e->y0) return -1;
    // With x0 = 2 and cw = 10 the step is 11, so px = 30 gives 28 / 11 = column 2. A point on the
    // separating line counts for the cell before it.
    const int32_t column = (px - e->x0) / (e->cw + 1), row = (py - e->y0) / (e->ch + 1);
    if (column >= 16 || row >= 16) return -1;
    return static_cast<int16_t>(column * 16 + row);
}

int gridMouse(QplFormItem*, int16_t down, int16_t buttonEvent, int16_t x, int16_t y, void* userData) {
    auto* e = static_cast<ColourEdit*>(userData);
    // Reacts when the button is down and the call reports a button event, so moving with the
    // button held does not select.
    if (!down || !buttonEvent) return 1;
    const int16_t index = paletteIndexAt(e, x, y);
    // A click on the cell already selected is ignored, so it does not reload the fields.
    if (index < 0 || index == e->selected) return 1;
    // The index is set before the redraw, which reads it to place the frame. takeColour then fills
    // the fields under settingFields, so the newly selected entry is not written back.
    e->selected = index;
    redrawFormItem(&e->form, colouritem::grid);
    takeColour(e, colourPalette[index]);
    return 1;
}

// Takes over one field and leaves the other three components at their full precision, since a
// field from 0 to 100 cannot hold 256 different values.
void onComponentTyped(ColourEdit* e, int field) {
    if (e->settingFields) return;
    // Before the form is visible the field's content is not read, so the components keep the
    // values they were given.
    if (e->form.visible)
        e->components[field] = percentToComponent(static_cast<int16_t>(getFormItemInt(&e->form, kFieldItems[field])));
    // With a cell selected, the edit goes straight into the palette and stays there however the
    // dialog ends. With none selected, the palette is not touched and the edit lives in the
    // components.
    if (e->selected >= 0) {
        componentsToColour(e->components, e->model.model, &colourPalette[e->selected]);
        redrawFormItem(&e->form, colouritem::grid);
    }
    redrawFormItem(&e->form, colouritem::preview);
}

// Returns -1 for items dealt with here and the item's own number for the rest, such as OK, which
// editColour later compares with the result of runForm.
int16_t colourCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<ColourEdit*>(form->userData);
    for (int i = 0; i < 4; ++i)
        if (item == kFieldItems[i]) {
            onComponentTyped(e, i);
            return -1;
        }
    switch (item) {
        case colouritem::defaults:
            // Replaces the palette but leaves the selected index and the components alone, so the
            // colour being edited stays as it was.
            initDefaultPalette();
            redrawFormItem(form, colouritem::grid);
            return -1;
        case colouritem::load:
            // The result is ignored: after a cancelled or failed load the grid is simply painted
            // again.
            loadPaletteDialog();
            redrawFormItem(form, colouritem::grid);
            return -1;
        case colouritem::save: savePaletteDialog(); return -1;
        default: return item;
    }
}

// Shared by loading and saving. Returns 0 when the selection is cancelled, otherwise the result of
// reading or writing the file.
int16_t paletteFileDialog(StringId title, int16_t saveMode) {
    FileRequest request;
    initFileRequest(&request);
    const char* filter = getResString(ids::framework::paletteFilter);
    request.title = getResString(title);
    request.saveMode = saveMode;
    request.filterCount = 1;
    // Points to a local variable, which is enough because selectFile returns before this function
    // does.
    request.filterTexts = &filter;
    // Limits the listed files to those isPaletteFile accepts. The filter position is not used, as
    // there is a single filter.
    request.acceptFile = [](const char* name, int16_t) -> int16_t { return isPaletteFile(name) ? 1 : 0; };
    char directory[kMaxPath], name[kMaxPath] = "";
    // The program directory is the starting place. On OK selectFile overwrites it with the
    // directory the user ended in, and the path is built from that.
    getProgramDir(directory);
    if (!selectFile(&request, directory, sizeof directory, name, sizeof name)) return 0;
    char path[kMaxPath];
    joinPath(path, directory, name);
    setPointer(pointershape::wait);
    int16_t ok;
    if (saveMode) {
        // The extension is set on the joined path before writing. A load takes the name as chosen.
        setFormatExtension(path, "PAL");
        ok = writePaletteFile(path);
    } else {
        ok = readPaletteFile(path);
    }
    restorePointer();
    return ok;
}

// The two-colour fill editor's state.
struct FillEdit {
    QplForm form{};
    FillAttr fill{};
    ColourModelPair model{};
};

int paintFillColour(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, const ColourRecord& colour) {
    fillSolid(vgc, colour, CornerBox{x + 2, y + 2, x + item->w - 2, y + item->h - 7});
    return 1;
}
int paintFirstColour(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    return paintFillColour(vgc, item, x, y, static_cast<FillEdit*>(userData)->fill.colour);
}
int paintSecondColour(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    return paintFillColour(vgc, item, x, y, static_cast<FillEdit*>(userData)->fill.background);
}
// Draws with the edited fill attributes themselves, so both colours, the angle and the flags take
// part, unlike the two solid colour samples.
int paintFillPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    setFillAttr(vgc, static_cast<FillEdit*>(userData)->fill);
    drawBox(vgc, CornerBox{x + 2, y, x + item->w - 3, y + item->h - 7});
    return 1;
}

int16_t fillCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<FillEdit*>(form->userData);
    switch (item) {
        case fillitem::angle:
            // While the form is being set up, the item is not read back, so the angle copied from
            // the caller stays.
            if (form->visible) e->fill.angle = static_cast<int16_t>(getFormItemInt(form, fillitem::angle));
            break;
        case fillitem::forward:
        case fillitem::reversed:
            if (!form->visible) return -1;
            // Both buttons lead here and the state of the reversed one alone decides. The other
            // flag bits are kept: 0x03 becomes 0x13 when reversed, and 0x13 becomes 0x03 again
            // when forward.
            if (isFormItemChecked(form, fillitem::reversed))
                e->fill.flags = static_cast<uint8_t>(e->fill.flags | kReversedFlag);
            else
                e->fill.flags = static_cast<uint8_t>(e->fill.flags & ~kReversedFlag);
            break;
        case fillitem::firstColour:
        case fillitem::secondColour: {
            // A reference into the fill, so the assignment after OK changes the state that the
            // painters read.
            ColourRecord& colour = item == fillitem::firstColour ? e->fill.colour : e->fill.background;
            ColourRecord copy = colour;
            if (editColour(e->model, &copy)) colour = copy;
            redrawFormItem(form, item);
            break;
        }
        default: return item;
    }
    // Reached after a handled item that may have changed the fill. The early return for a form not
    // yet visible skips it.
    redrawFormItem(form, fillitem::preview);
    return -1;
}

} // namespace

// Black is stored first as the fourth component and serves the RGB, CMY and HSV models unchanged;
// the CMYK branch overwrites it with its own black.
void colourToComponents(const ColourRecord& colour, int16_t model, int16_t components[4]) {
    components[3] = colour.black;
    switch (model) {
        case colourmodel::cmy:
            // CMY is the complement to 255: red 200 gives cyan 55, and componentsToColour turns 55
            // back into 200.
            components[0] = static_cast<int16_t>(255 - colour.red);
            components[1] = static_cast<int16_t>(255 - colour.green);
            components[2] = static_cast<int16_t>(255 - colour.blue);
            break;
        case colourmodel::hsv: rgbToHsv(colour, &components[0], &components[1], &components[2]); break;
        case colourmodel::cmyk:
            colourToCmyk(colour, &components[0], &components[1], &components[2], &components[3]);
            break;
        default:
            components[0] = colour.red;
            components[1] = colour.green;
            components[2] = colour.blue;
            break;
    }
}

// The target is also an input: the CMY branch leaves its black as it was, while the default branch
// replaces the four values. Callers must therefore pass a colour that is already filled.
void componentsToColour(const int16_t components[4], int16_t model, ColourRecord* colour) {
    switch (model) {
        case colourmodel::cmy:
            colour->red = static_cast<int16_t>(255 - components[0]);
            colour->green = static_cast<int16_t>(255 - components[1]);
            colour->blue = static_cast<int16_t>(255 - components[2]);
            break;
        case colourmodel::hsv: hsvToRgb(components[0], components[1], components[2], colour); break;
        case colourmodel::cmyk: cmykToColour(components[0], components[1], components[2], components[3], colour); break;
        default: *colour = {components[0], components[1], components[2], components[3]}; break;
    }
}

int16_t editColour(const ColourModelPair& model, ColourRecord* colour) {
    auto e = std::make_unique<ColourEdit>();
    // The state must be in place before openForm, because the call-back finds it through userData.
    // It has to keep its address until closeForm, as the painters hold the same pointer.
    e->form.userData = e.get();
    e->model = model;
    if (!openForm(&e->form, kColourResource, 0, colourCallback, kFormFlags)) return 0;
    e->form.helpId = static_cast<int16_t>(getLibraryHelpId(libhelp::kColourEditor));
    const QplFormItem& grid = e->form.items[colouritem::grid];
    // Divides the item into 16 steps and takes one pixel off for the separating line: a width of
    // 180 gives 179 / 16 = 11, so cw = 10. Of the remaining 3 pixels, (3 + 1) / 2 = 2 go to the
    // left as x0.
    e->cw = (grid.w - 1) / 16 - 1;
    e->ch = (grid.h - 1) / 16 - 1;
    e->x0 = ((grid.w - 1) % 16 + 1) / 2;
    e->y0 = (grid.h - 1) % 16 - 2;
    setFormItemCallbacks(&e->form, colouritem::grid, paintColourDialogGrid, gridMouse, e.get());
    setFormItemCallbacks(&e->form, colouritem::preview, paintPreview, nullptr, e.get());
    // Setting the ranges may touch the fields before they have values, so this counts as the
    // dialog's own writing. The flag is cleared here because showFields sets it again for itself.
    e->settingFields = true;
    for (int16_t item : kFieldItems) setFormSpinRange(&e->form, item, 0, 100);
    e->settingFields = false;
    showModelTexts(e.get());
    // Starts from the caller's colour with no cell selected, so typing changes no palette entry
    // until the user picks one.
    takeColour(e.get(), *colour);
    const int16_t result = runForm(&e->form, colouritem::first);
    // The result comes from the components and not from the percent fields, so a component the
    // user never typed has not been rounded to a percent.
    if (result == colouritem::ok) componentsToColour(e->components, e->model.model, colour);
    closeForm(&e->form);
    return result == colouritem::ok ? 1 : 0;
}

int16_t editTwoColourFill(ColourModelPair* model, FillAttr* fill) {
    auto e = std::make_unique<FillEdit>();
    e->form.userData = e.get();
    // The call-back changes this copy, so leaving without OK has nothing to undo in the caller's
    // fill.
    e->fill = *fill;
    e->model = *model;
    if (!openForm(&e->form, kColourResource, 1, fillCallback, kFormFlags)) return 0;
    e->form.helpId = static_cast<int16_t>(getLibraryHelpId(libhelp::kTwoColourFill));
    setFormItemCallbacks(&e->form, fillitem::firstColour, paintFirstColour, nullptr, e.get());
    setFormItemCallbacks(&e->form, fillitem::secondColour, paintSecondColour, nullptr, e.get());
    setFormItemCallbacks(&e->form, fillitem::preview, paintFillPreview, nullptr, e.get());
    // The range stops at 359 because 360 degrees would be the same direction as 0.
    setFormSpinRange(&e->form, fillitem::angle, 0, 359);
    setFormItemInt(&e->form, fillitem::angle, e->fill.angle);
    const bool reversed = (e->fill.flags & kReversedFlag) != 0;
    // Checks the button that matches the flag. The form is not yet running, and fillCallback
    // ignores both buttons until it is visible.
    setFormItemChecked(&e->form, reversed ? fillitem::reversed : fillitem::forward, 1);
    const int16_t result = runForm(&e->form, fillitem::angle);
    if (result == fillitem::ok) {
        *fill = e->fill;
        *model = e->model;
    }
    closeForm(&e->form);
    return result == fillitem::ok ? 1 : 0;
}

int16_t loadPaletteDialog() { return paletteFileDialog(ids::framework::loadPaletteTitle, 0); }

int16_t savePaletteDialog() { return paletteFileDialog(ids::framework::savePaletteTitle, 1); }
