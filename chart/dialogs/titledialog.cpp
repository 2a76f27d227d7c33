// The title dialog of a chart and its undo step.
#include "chart/dialogs/titledialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chart/dialogs/partdispatch.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrecordcompare.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/boxsize.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"
#include "text/textformat.h"

namespace {

// Turns one run of the title form into one undoable change of the chart. editChartTitles copies
// the titles into a TitleChange, runTitleForm edits that record, and commitTitleChange writes it
// back through applyTitles. With undo on, the titles as they stood before go into a second,
// allocated record that is pushed as the step. That step comes back through runTitleStep into the
// same commitTitleChange, with another mode. The record and the chart hold separate clones of the
// texts, so each side frees its own.
constexpr const char* kTitleDialogResource = "RSCTITLE";
constexpr int kTitleDialogTemplate = 0;
constexpr int16_t kTitleDialogHelpPanel = 21613;
constexpr int16_t kTitleDialogFormFlags = 5; // titled, centred
constexpr int16_t kTitleDialogAllFillKinds = 31;
constexpr int32_t kTitleDialogRecordSize = static_cast<int32_t>(sizeof(TitleChange));
// These arrays and kBoxButtons share one index, which is also the index into chart->titles. The
// item numbers do not rise with it (the angles are 14, 12, 16), so an item has to be looked up,
// not computed.
constexpr int16_t kTextItems[3] = {titleitem::text1, titleitem::text2, titleitem::text3};
constexpr int16_t kAngleItems[3] = {titleitem::angle1, titleitem::angle2, titleitem::angle3};
constexpr int16_t kTitleDialogShownItems[3] = {titleitem::shown1, titleitem::shown2, titleitem::shown3};
// The items that exist only with angles: the angles, their labels and units.
constexpr int16_t kAngleOnlyItems[] = {titleitem::angle1, titleitem::angle2, titleitem::angle3, 13, 11, 15, 26, 27, 28};
struct BoxButtons {
    int16_t fill, outline, size;
};
constexpr BoxButtons kBoxButtons[3] = {{titleitem::fill1, titleitem::outline1, titleitem::size1},
                                       {titleitem::fill2, titleitem::outline2, titleitem::size2},
                                       {titleitem::fill3, titleitem::outline3, titleitem::size3}};

// What the form's callback works on.
struct TitleForm {
    QplWindow* window;
    // The form's own copy of the boxes: the buttons edit it at once, but runTitleForm copies it
    // back only on OK, so Cancel drops the edits.
    ChartTextStyle blocks[3];
    bool hasBlocks;
};

// The box button of a title: its block and what the button edits.
int16_t editTitleBox(TitleForm& d, int16_t item) {
    for (int b = 0; b < 3; ++b) {
        ChartTextStyle& block = d.blocks[b];
        GraphDocument* doc = graphDocumentOf(d.window);
        if (item == kBoxButtons[b].fill) {
            FillStyleEntry fill = block.background;
            int16_t model = doc ? doc->colourModel : 0;
            if (editFillPattern(&model, doc ? doc->unit : 0, &fill, kTitleDialogAllFillKinds)) {
                block.background = fill;
                if (doc) doc->colourModel = model;
            }
            return 1;
        }
        if (item == kBoxButtons[b].outline) {
            editChartLine(d.window, &block.frame, 1);
            return 1;
        }
        if (item == kBoxButtons[b].size) {
            // The box width is kept in margin and the height in storedValue. What comes back in on
            // and factor is dropped, since a title box has no use for them.
            int32_t width = block.margin, height = block.storedValue, factor = 0;
            int16_t on = -1;
            if (editBoxSize(doc, &width, &height, &on, &factor, 0)) {
                block.margin = width;
                block.storedValue = height;
            }
            return 1;
        }
    }
    return 0;
}

// The range test relies on the nine box buttons having the adjacent numbers 17 (outline2) to 25
// (size3). A button renumbered outside the range would be returned as an ordinary item, and any
// other item placed inside it would be swallowed.
int16_t titleFormHandler(QplForm* form, int16_t item) {
    auto& d = *static_cast<TitleForm*>(form->userData);
    // The box buttons are consumed and leave the form open.
    if (item >= titleitem::outline2 && item <= titleitem::size3) {
        if (d.hasBlocks) editTitleBox(d, item);
        return 0;
    }
    return item;
}

// An angle item in tenths of a degree, truncated towards zero; what is no
// number gives 0, and the value that stands for no angle cannot be typed.
int16_t readAngle(QplForm* form, int16_t item) {
    // 45.5 gives 455 and 45.67 gives 456. 4000 gives 40000, which the clamp cuts to 31999, one
    // below kNoTitleAngle and within int16_t. The finite test comes first because a NaN would pass
    // through the clamp to the cast.
    const double v = getFormItemNumber(form, item) * 10.0;
    if (!std::isfinite(v)) return 0;
    return static_cast<int16_t>(std::clamp(std::trunc(v), -double(kNoTitleAngle - 1), double(kNoTitleAngle - 1)));
}

void freeTexts(TitleChange* change) {
    for (char*& text : change->texts) {
        freeMem(text);
        text = nullptr;
    }
}

// Writes the record into the chart; false (the chart unchanged) when a text
// cannot be copied.
bool applyTitles(Chart* chart, const TitleChange& change) {
    // All three clones are made before the chart is touched: if the second fails, the first is
    // freed and the chart still has its old texts.
    char* texts[3] = {};
    int32_t bytes = 0;
    for (int i = 0; i < 3; ++i) {
        if (cloneString(&texts[i], change.texts[i], &bytes)) continue;
        for (char* t : texts) freeMem(t);
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        ChartTitle& title = chart->titles[i];
        freeMem(title.text);
        title.text = texts[i];
        // The whole style goes in first, then the character style and the angle over it. The form
        // edits those two in the record's separate arrays, so the ones inside blocks may be out of
        // date.
        title.style = change.blocks[i];
        title.style.charStyle = change.styles[i];
        title.style.angle = change.angles[i];
    }
    return true;
}

// A title the chart has none of and the form left empty stays none.
void keepAbsentTitles(const Chart* chart, TitleChange* change) {
    // runTitleForm shows a null text as an empty one and reads back a block of its own. That block
    // becomes null again only if the chart's text is null; a title that was cleared keeps its
    // empty string.
    for (int i = 0; i < 3; ++i) {
        if (chart->titles[i].text || !change->texts[i] || *change->texts[i]) continue;
        freeMem(change->texts[i]);
        change->texts[i] = nullptr;
    }
}

int16_t runTitleStep(QplWindow* view, void* data, int16_t type) {
    return commitTitleChange(view, static_cast<TitleChange*>(data), type);
}

// Shared exit for failures: frees the snapshot if there is one, gives up the undo step if there is
// a document, and returns 0 so that callers can pass the result on.
int16_t failTitleChange(GraphDocument* d, TitleChange* fresh) {
    if (fresh) {
        freeTexts(fresh);
        freeMem(fresh);
    }
    if (d) abandonUndo(d, 0);
    return 0;
}

} // namespace

// Leaves chart and partId to the caller. Text pointers already in the record are overwritten
// without being freed, so they must be null or owned elsewhere.
int16_t snapshotTitles(const Chart* chart, TitleChange* change) {
    int32_t bytes = 0;
    char* texts[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (cloneString(&texts[i], chart->titles[i].text, &bytes)) continue;
        for (char* t : texts) freeMem(t);
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        change->texts[i] = texts[i];
        change->blocks[i] = chart->titles[i].style;
        change->angles[i] = chart->titles[i].style.angle;
        change->styles[i] = chart->titles[i].style.charStyle;
    }
    change->byteSize = bytes + kTitleDialogRecordSize;
    return 1;
}

int16_t commitTitleChange(QplWindow* window, TitleChange* change, int16_t mode) {
    GraphDocument* d = graphDocumentOf(window);
    // Takes back the byteSize counted at the push and frees the record itself, so only a record
    // from allocMem may come here, not the local one of editChartTitles.
    if (mode == -1) {
        if (d) releaseUndoSize(d, change->byteSize);
        freeTexts(change);
        freeMem(change);
        return 1;
    }
    const bool undo = d && d->undoEnabled;
    // The chart's titles as they are now, for the step that takes them back.
    TitleChange* fresh = nullptr;
    if (undo && (mode == 0 || mode == 1)) {
        fresh = static_cast<TitleChange*>(allocMem(kTitleDialogRecordSize));
        if (!fresh) return failTitleChange(d, nullptr);
        *fresh = *change;
        // The copy above brought chart and partId, but also text pointers that still belong to
        // change; they are cleared so that fresh cannot free them.
        for (char*& t : fresh->texts) t = nullptr;
        if (!snapshotTitles(change->chart, fresh)) {
            freeMem(fresh);
            return failTitleChange(d, nullptr);
        }
    }
    if (mode == 0 &&
        !runTitleForm(window, change->texts, change->styles, change->angles, change->blocks, change->partId)) {
        if (fresh) {
            freeTexts(fresh);
            freeMem(fresh);
        }
        return 0;
    }
    if (mode == 0) keepAbsentTitles(change->chart, change);
    const std::vector<char> before = mode == 0 && undo ? copyChartRecord(change->chart) : std::vector<char>{};
    if (!applyTitles(change->chart, *change)) {
        alertMessage(ids::framework::outOfMemory);
        return failTitleChange(d, fresh);
    }
    // An OK that changed nothing leaves the undo list alone.
    if (mode == 0 && matchesChartRecord(before, change->chart)) {
        freeTexts(fresh);
        freeMem(fresh);
        return 1;
    }
    if (mode != 0) updateCharts(window, change->chart, nullptr, nullptr, kRecomputeKeepingParameters);
    // Only modes 0 and 1 took a snapshot, so only they have a record to push.
    if (!undo || mode == 2) return 1;
    if (!pushUndoRecord(d, fresh, runTitleStep, mode == 1 ? 1 : 0, ids::grapheditor::undoTitles))
        return failTitleChange(d, fresh);
    // From here on fresh belongs to the undo list. The size added must be the byteSize that mode
    // -1 subtracts, or the total would drift.
    addUndoSize(d, fresh->byteSize);
    return 1;
}

int16_t editChartTitles(QplWindow* window, Chart* chart, int16_t partId) {
    if (!chart) return 0;
    // This record serves the form run only. applyTitles clones its texts for the chart, so they
    // are freed below whatever the result.
    TitleChange change{};
    if (!snapshotTitles(chart, &change)) return 0;
    change.chart = chart;
    change.partId = partId;
    const int16_t result = commitTitleChange(window, &change, 0);
    freeTexts(&change);
    return result;
}

int16_t runTitleForm(QplWindow* window, char* texts[3], CharStyle styles[3], int16_t angles[3], ChartTextStyle* blocks,
                     int16_t partId) {
    TitleForm d{};
    d.window = window;
    // The first angle alone decides for all three titles. Boxes need angles too, so blocks passed
    // together with kNoTitleAngle are ignored.
    const bool withAngles = angles[0] != kNoTitleAngle;
    d.hasBlocks = withAngles && blocks;
    if (d.hasBlocks) std::copy(blocks, blocks + 3, d.blocks);
    QplForm form{};
    if (!openForm(&form, kTitleDialogResource, kTitleDialogTemplate, titleFormHandler, kTitleDialogFormFlags)) return 0;
    form.helpId = kTitleDialogHelpPanel;
    form.userData = &d;
    for (int i = 0; i < 3; ++i) {
        TextFormat format{};
        charStyleToFormat(&format, &styles[i]);
        setControlText(&form, kTextItems[i], texts[i] ? texts[i] : "", &format);
        enableFormItem(&form, kTextItems[i], partId == -1 ? 0 : 1);
        if (withAngles) setFormItemNumber(&form, kAngleItems[i], "%-.1f", angles[i] / 10.0);
        setFormItemChecked(&form, kTitleDialogShownItems[i], d.hasBlocks && (d.blocks[i].flags & kTitleShown) ? 1 : 0);
        const int16_t on = d.hasBlocks ? 1 : 0;
        for (int16_t item :
             {kTitleDialogShownItems[i], kBoxButtons[i].fill, kBoxButtons[i].outline, kBoxButtons[i].size})
            enableFormItem(&form, item, on);
    }
    for (int16_t item : kAngleOnlyItems) enableFormItem(&form, item, withAngles ? 1 : 0);
    // With a part id of -1 the text items are disabled, so the form starts on OK instead of the
    // first text.
    const int16_t result = runForm(&form, partId == -1 ? titleitem::ok : titleitem::text1);
    int16_t confirmed = 0;
    if (result == titleitem::ok) {
        // Every text is read before any is replaced: a lack of memory keeps all.
        char* edited[3] = {};
        TextFormat formats[3] = {};
        bool read = true;
        for (int i = 0; i < 3 && read; ++i) {
            charStyleToFormat(&formats[i], &styles[i]);
            read = getControlTextAlloc(&form, kTextItems[i], &edited[i], reinterpret_cast<intptr_t>(&formats[i]));
        }
        if (read) {
            confirmed = 1;
            for (int i = 0; i < 3; ++i) {
                freeMem(texts[i]);
                texts[i] = edited[i];
                formatToCharStyle(&styles[i], &formats[i]);
                // Without angles the array keeps kNoTitleAngle, so it still says "no angles" to
                // the caller.
                if (!withAngles) continue;
                angles[i] = readAngle(&form, kAngleItems[i]);
                if (!d.hasBlocks) continue;
                ChartTextStyle& block = d.blocks[i];
                if (isFormItemChecked(&form, kTitleDialogShownItems[i]))
                    block.flags = static_cast<int16_t>(block.flags | kTitleShown);
                else
                    block.flags = static_cast<int16_t>(block.flags & ~kTitleShown);
            }
            if (d.hasBlocks) std::copy(d.blocks, d.blocks + 3, blocks);
        } else {
            for (char* t : edited) freeMem(t);
        }
    }
    closeForm(&form);
    return confirmed;
}
