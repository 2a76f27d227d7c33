// The per-window undo list. While the handler undoes or redoes an entry, that
// entry is "in use": trimming stops short of it, and a clear that meets it
// takes it off the list but leaves freeing it to the end of the call, so the
// handler never has its record freed under it.
#include "framework/windows/undolist.h"

#include <vector>

#include "framework/windows/crossthread.h"
#include "framework/base/dynarray.h"
#include "framework/windows/window.h"
#include "framework/windows/windowlist.h"

namespace {

// Global: undo lists are switched on for the whole program at start.
bool undoListsOn = false;

// An entry whose record a handler is working on.
struct InUse {
    QplWindow* window;
    UndoEntry entry;
    bool dropped; // cleared off the list meanwhile: free it when the call ends
};
// Global: handlers of all windows run in the one GUI thread; this lists the
// entries they are working on.
std::vector<InUse> inUse;

InUse* findInUse(QplWindow* window, void* record) {
    for (auto& use : inUse)
        if (use.window == window && use.entry.record == record) return &use;
    return nullptr;
}

UndoEntry* entryAt(QplWindow* window, int32_t index) {
    return static_cast<UndoEntry*>(getArrayItem(&window->undoList, index));
}

// Lists of windows made before any initUndoList hold pointer-sized entries.
void ensureEntrySize(QplWindow* window) {
    if (window->undoList.elementSize == static_cast<int32_t>(sizeof(UndoEntry))) return;
    freeArray(&window->undoList);
    initArrayStep(&window->undoList, sizeof(UndoEntry), 8);
}

void sendFree(QplWindow* window, UndoEntry entry) {
    sendWindowMessage(window, qplmsg::freeUndo, reinterpret_cast<intptr_t>(&entry), 0);
}

// Frees the oldest entries while the records exceed the budget, keeping at
// least undoKeepSteps - 1 steps; s is the step count the list is about to
// have.
void trimUndoList(QplWindow* window, int32_t s) {
    if (window->undoKeepSteps >= s) return;
    while (window->undoBytes > window->undoBudget && window->undoKeepSteps > 0 &&
           countUndoSteps(window) >= window->undoKeepSteps) {
        int32_t last = window->undoList.count - 1;
        UndoEntry oldest = *entryAt(window, last);
        if (findInUse(window, oldest.record)) break;
        deleteArrayItem(&window->undoList, last);
        sendFree(window, oldest);
    }
}

// Sends message 29 or 31 for the entry with the entry marked in use; true
// when the handler answered nonzero and the entry is still on the list.
bool applyEntry(QplWindow* window, int32_t msg, UndoEntry entry, bool& dropped) {
    inUse.push_back({window, entry, false});
    int32_t answer = sendWindowMessage(window, msg, reinterpret_cast<intptr_t>(&entry), 0);
    for (size_t i = inUse.size(); i-- > 0;) {
        if (inUse[i].window == window && inUse[i].entry.record == entry.record) {
            dropped = inUse[i].dropped;
            inUse.erase(inUse.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (dropped) sendFree(window, entry);
    return answer != 0;
}

} // namespace

int16_t initUndoList(QplWindow* window) {
    if (!window) {
        undoListsOn = true;
        return 1;
    }
    window->undoBytes = 0;
    window->undoPos = 0;
    freeArray(&window->undoList);
    initArrayStep(&window->undoList, sizeof(UndoEntry), 8);
    return 1;
}

void freeUndoList(QplWindow* window) {
    if (!undoListsOn) return;
    if (!window) {
        undoListsOn = false;
        return;
    }
    clearUndoList(window);
    freeArray(&window->undoList);
}

void setUndoLimits(QplWindow* window, int32_t keepSteps, int32_t budget) {
    window->undoKeepSteps = keepSteps;
    window->undoBudget = budget;
    trimUndoList(window, countUndoSteps(window));
}

void addUndoBytes(QplWindow* window, int32_t n) { window->undoBytes += n; }

void subUndoBytes(QplWindow* window, int32_t n) { window->undoBytes -= n; }

int16_t pushUndoEntry(QplWindow* window, UndoEntry entry, int16_t newAction) {
    ensureEntrySize(window);
    trimUndoList(window, countUndoSteps(window) + 1);
    if (!insertArrayItem(&window->undoList, 0, &entry)) return 0;
    if (newAction)
        window->undoPos = 0;
    else
        window->undoPos += 1;
    return 1;
}

void undoStep(QplWindow* window) {
    if (window->undoPos < window->undoList.count) {
        UndoEntry entry = *entryAt(window, window->undoPos);
        bool dropped = false;
        bool ok = applyEntry(window, qplmsg::undo, entry, dropped);
        if (!ok)
            clearUndoList(window);
        else if (!dropped)
            window->undoPos += 1;
    }
    updateWindowMenus(window);
}

void redoStep(QplWindow* window) {
    if (window->undoPos >= 1 && window->undoList.count > 0) {
        UndoEntry entry = *entryAt(window, 0);
        bool dropped = false;
        bool ok = applyEntry(window, qplmsg::redo, entry, dropped);
        if (!ok) {
            clearUndoList(window);
        } else if (!dropped && window->undoList.count > 0 && entryAt(window, 0)->record == entry.record) {
            deleteArrayItem(&window->undoList, 0);
            sendFree(window, entry);
            window->undoPos -= 2;
            if (window->undoPos < 0) window->undoPos = 0;
        }
    }
    updateWindowMenus(window);
}

UndoEntry* peekUndoEntry(QplWindow* window) {
    if (window->undoPos < window->undoList.count) return entryAt(window, window->undoPos);
    return nullptr;
}

UndoEntry* peekRedoEntry(QplWindow* window) {
    if (window->undoPos > 0 && window->undoList.count > 0) return entryAt(window, 0);
    return nullptr;
}

int16_t isApplyingUndo(QplWindow* window) {
    for (const InUse& use : inUse)
        if (use.window == window) return 1;
    return 0;
}

int16_t canUndoRedo(QplWindow* window, int16_t undo) {
    if (undo) return window->undoList.count > 0 && window->undoPos < window->undoList.count ? 1 : 0;
    return window->undoPos > 0 ? 1 : 0;
}

int32_t countUndoSteps(QplWindow* window) {
    int32_t n = window->undoList.count - window->undoPos;
    return n > 0 ? n : 0;
}

void clearUndoList(QplWindow* window) {
    while (window->undoList.count > 0) {
        int32_t last = window->undoList.count - 1;
        UndoEntry oldest = *entryAt(window, last);
        deleteArrayItem(&window->undoList, last);
        if (InUse* use = findInUse(window, oldest.record))
            use->dropped = true;
        else
            sendFree(window, oldest);
    }
    window->undoPos = 0;
}

void enableUndo(QplWindow* window, int16_t on) {
    sendWindowMessage(window, qplmsg::undoSwitched, on, 0);
    if (!on) clearUndoList(window);
}
