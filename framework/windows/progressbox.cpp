// The progress box: opening, updating, the bar and the file variant.
#include "framework/windows/progressbox.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "platform/win/paint.h"
#include "resources/stringids.h"

namespace {

// Shows the progress of work that keeps control and reports through updateProgressBox. Those calls
// repaint the box and from time to time process messages, which is how a press of Cancel reaches
// progressCallback; the flag it sets makes the updates answer 0, and the caller is expected to
// stop. The file variant works out the percentage from the stream position and opens no box for
// small files. Updating and closing accept a null box, so callers need not tell the cases apart.
constexpr const char* kProgressResource = "RSCQPL";
constexpr int16_t kProgressTemplate = 1;
constexpr int16_t kCallsPerDispatch = 100;

// Only the pointer is kept, so the table must outlive its use; while it is null the bar is not
// drawn.
const ProgressBoxOps* progressOps = nullptr;

ProgressBox* boxOfForm(QplForm* form) { return static_cast<ProgressBox*>(form->userData); }

int paintBarItem(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* box = static_cast<ProgressBox*>(userData);
    if (!progressOps || !progressOps->paintBar) return 0;
    progressOps->paintBar(vgc, x, y, item->w, item->h, box->percent);
    return 1;
}

// Cancel asks first; the first button (Yes) marks the box cancelled.
int16_t progressCallback(QplForm* form, int16_t item) {
    if (item != progressitem::cancel) return item;
    // Any answer but 0, including the -1 of a box that could not be shown, lets the work go on.
    // Updates do not clear the flag, so once set it holds for the later calls too.
    if (askMessage(ids::framework::stopOperation) == 0) boxOfForm(form)->cancelled = 1;
    return -1;
}

void repaintForm(ProgressBox* box) {
    if (box->form.frame) win::updateWindow(box->form.frame);
}

// Also cleans up a box that buildBox left half built, hence the check for an open form. The form
// goes before the resource copy that holds its items. The destructor is called by hand because the
// box was constructed in memory from allocMem.
void releaseBox(ProgressBox* box) {
    if (box->form.open) {
        hideForm(&box->form);
        destroyFormWindows(&box->form);
    }
    freeResourceCopy(box->resource);
    box->~ProgressBox();
    freeMem(box);
}

bool buildBox(ProgressBox* box, const char* title) {
    if (!loadResourceCopy(box->resource, kProgressResource)) return false;
    QplFormItem* items = getResourceTree(box->resource, kProgressTemplate);
    if (!items) return false;
    // Set before the form opens, because progressCallback finds its box through this pointer.
    box->form.userData = box;
    box->form.flags = formflag::titled;
    if (!openFormTemplate(&box->form, items, progressCallback, nullptr)) return false;
    setFormTitle(&box->form, title);
    setFormItemText(&box->form, progressitem::text, "");
    setFormItemCallbacks(&box->form, progressitem::bar, paintBarItem, nullptr, box);
    if (!showForm(&box->form)) return false;
    repaintForm(box);
    return true;
}

} // namespace

void setProgressBoxOps(const ProgressBoxOps* ops) { progressOps = ops; }

ProgressBox* openProgressBox(QplWindow* owner, const char* title, int16_t value) {
    void* memory = allocMem(sizeof(ProgressBox));
    if (!memory) {
        alertMessage(ids::framework::outOfMemory);
        return nullptr;
    }
    std::memset(memory, 0, sizeof(ProgressBox));
    auto* box = new (memory) ProgressBox{};
    box->owner = owner;
    box->value = value;
    if (!buildBox(box, title ? title : "")) {
        releaseBox(box);
        return nullptr;
    }
    updateProgressBox(box, 0, "");
    // The box reaches the screen before the work goes on, however long the
    // message loop waits (a file opened from the command line).
    win::showChangesNow();
    return box;
}

int16_t updateProgressBox(ProgressBox* box, int16_t percent, const char* text) {
    if (!box) return 1;
    repaintForm(box);
    if (!text) text = "";
    // Compares only as many characters as the stored copy can hold. Otherwise a longer text, cut
    // when stored, would count as changed and be redrawn on every call.
    if (std::strncmp(text, box->text, sizeof box->text - 1) != 0) {
        std::snprintf(box->text, sizeof box->text, "%s", text);
        setFormItemText(&box->form, progressitem::text, box->text);
        updateFormItem(&box->form, progressitem::text);
    }
    ++box->calls;
    if (percent != box->percent) {
        // Stored before the redraw, since paintBarItem reads the percentage from the box.
        box->percent = percent;
        box->calls = 0;
        redrawFormItem(&box->form, progressitem::bar);
        updateFormItem(&box->form, progressitem::bar);
        pumpFormMessage(&box->form);
        // With an unchanged percentage, messages are processed only on the 101st call since the
        // last time, so that frequent updates stay cheap while Cancel still gets its turn.
        win::showChangesNow();
    } else if (box->calls > kCallsPerDispatch) {
        box->calls = 0;
        pumpFormMessage(&box->form);
    }
    // Read after the messages were processed, so a Cancel confirmed during this very call already
    // answers 0.
    return box->cancelled ? 0 : 1;
}

void closeProgressBox(ProgressBox* box) {
    if (box) releaseBox(box);
    // Done for a null box as well: openFileProgressBox leaves the wait pointer on when it opens no
    // box, and this call ends it.
    setPointer(pointershape::arrow);
}

ProgressBox* openFileProgressBox(QplWindow* owner, StreamFile* stream, const char* path, int16_t value) {
    int32_t size = 0;
    getFileSize(path, &size);
    // Every drive is a hard disk here: only the size decides.
    if (size <= kProgressFileSize) {
        setPointer(pointershape::wait);
        return nullptr;
    }
    // The title names the file: "%s" of the text becomes the path.
    std::string title = getResString(ids::framework::readingFile);
    // The path is put in as plain text, not through a format function, so percent signs in a file
    // name do no harm.
    if (size_t at = title.find("%s"); at != std::string::npos) title.replace(at, 2, path);
    ProgressBox* box = openProgressBox(owner, title.c_str(), value);
    if (!box) return nullptr;
    box->stream = stream;
    box->fileSize = size;
    updateFileProgressBox(box);
    setPointer(pointershape::arrow);
    return box;
}

int16_t updateFileProgressBox(ProgressBox* box) {
    if (!box) return 1;
    // Without a file size there is nothing to divide by; the percentage stays and only the text
    // and messages are served.
    if (box->fileSize <= 0) return updateProgressBox(box, box->percent, getResString(ids::framework::working));
    const int64_t position = box->stream ? tellStream(box->stream) : 0;
    // Rounds up, so 1 byte of 50000 already shows 1 and only position 0 shows 0. The product needs
    // 64 bits: position * 100 passes the 32-bit range beyond about 21 million bytes.
    const auto percent = static_cast<int16_t>((position * 100 + box->fileSize - 1) / box->fileSize);
    return updateProgressBox(box, percent, getResString(ids::framework::working));
}
