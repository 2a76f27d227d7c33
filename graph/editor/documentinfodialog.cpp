// The document information dialog ("RSCOPT" index 0) and the dialog that
// renames the charts ("RSCOPT" index 2).
#include "graph/editor/documentinfodialog.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/datalinksdialog.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

namespace infoitem {
// Runs two forms: one shows the counts of a document and edits its comment, the other, opened from
// the first, edits the chart names. The names are worked on as copies in InfoEdit, and the charts
// receive them only when the first form ends with its OK item. The callbacks find their state
// through the form's userData, which is therefore set before the form opens. The chart array and
// both name vectors share one index, so their order must not change while the forms run.
constexpr int16_t counts = 2, commentLabel = 3, comment = 5, ok = 6, rename = 9, links = 10;
} // namespace infoitem
namespace renameitem {
constexpr int16_t list = 2, name = 4, take = 5, cancel = 6;
} // namespace renameitem

constexpr int16_t kInfoHelp = 22101;
constexpr int16_t kRenameHelp = 22223;
constexpr int16_t kDocumentInfoFormFlags = 5; // titled, centred
constexpr int32_t kCommentLimit = 16000;
constexpr int32_t kDocumentNameLimit = 256;

// The noun of a count: the singular's id for 1, the plural's (the next id)
// for every other number.
const char* nounOf(StringId singular, int32_t n) { return getResString(n == 1 ? singular : StringId(singular + 1)); }

// The state of one run of the information form. The storage of the charts array is released by
// hand on the ways out after it was filled, while the strings go with the struct.
struct InfoEdit {
    QplForm form{};
    GraphDocument* document = nullptr;
    DynArray charts{}; // Chart*
    ChartNamesEdit names;
    bool renamed = false; // the rename dialog was used
};

int16_t infoCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<InfoEdit*>(form->userData);
    // Without charts there is nothing to rename or list, so the item goes straight back to the
    // form code. The two buttons are disabled in that case as well.
    if (e->charts.count == 0) return item;
    if (item == infoitem::rename) {
        renameChartsDialog(&e->names);
        e->renamed = true;
        return -1;
    }
    if (item == infoitem::links) {
        listDataLinksDialog(e->document, &e->charts);
        return -1;
    }
    return item;
}

void showCounts(InfoEdit* e) {
    GraphDocument* d = e->document;
    const int32_t elements = countRecords(d->elements, 1);
    const int32_t groups = countGroups(d->elements);
    const int32_t charts = e->charts.count;
    // Groups are records in the same list as the elements, so they are taken off: 12 records with
    // 3 groups show as 9 elements and 3 groups.
    const int32_t single = elements - groups;
    char text[512];
    std::snprintf(text, sizeof text, getResString(ids::grapheditor::documentCounts), int(single),
                  nounOf(ids::grapheditor::countElement, single), int(groups),
                  nounOf(ids::grapheditor::countGroup, groups), int(charts),
                  nounOf(ids::grapheditor::countChart, charts));
    setFormItemText(&e->form, infoitem::counts, text);
    std::snprintf(text, sizeof text, getResString(ids::grapheditor::commentLabel), int(kCommentLimit));
    setFormItemText(&e->form, infoitem::commentLabel, text);
}

// The comment as it stands in the document, without its terminating zero.
std::string commentOf(const GraphDocument* d) {
    if (d->comment.count <= 0 || !d->comment.data) return {};
    const auto* text = static_cast<const char*>(d->comment.data);
    // The length is bounded by the array's count, so a stored comment without a terminating zero
    // is read just to its end.
    return std::string(text, strnlen(text, size_t(d->comment.count)));
}

// Stores the text of the comment item with its terminating zero; the old
// comment stays when memory runs out.
void storeComment(InfoEdit* e) {
    // One more byte than the text length makes room for the terminating zero: 5 characters need a
    // buffer of 6. An empty item still gives a buffer of 1.
    std::string text(size_t(getFormItemTextLength(&e->form, infoitem::comment)) + 1, '\0');
    getFormItemText(&e->form, infoitem::comment, text.data(), int(text.size()));
    const size_t length = std::strlen(text.c_str());
    DynArray& comment = e->document->comment;
    if (!resizeArray(&comment, int32_t(length + 1))) {
        showMessage(ids::graph::outOfMemory, 1);
        return;
    }
    std::memcpy(comment.data, text.c_str(), length + 1);
}

// A name left as it was shown keeps the chart's stored name (an automatic
// name keeps its marker).
void storeNames(InfoEdit* e) {
    const ChartNamesEdit& n = e->names;
    // The bounds of all three lists are checked, as the index is used in each of them.
    for (int32_t i = 0; i < e->charts.count && size_t(i) < n.names.size() && size_t(i) < n.shown.size(); ++i) {
        if (n.names[size_t(i)] == n.shown[size_t(i)]) continue;
        Chart* chart = *static_cast<Chart**>(getArrayItem(&e->charts, i));
        // The first name that cannot be set ends the loop; the names set before it stay.
        if (!setChartName(chart, n.names[size_t(i)].c_str())) break;
    }
}

// The state of one run of the rename form. The entry field belongs to the name at `selected`, and
// a difference between the field and `inField` is what counts as an edit.
struct RenameEdit {
    QplForm form{};
    ListBoxBlock list{};
    ChartNamesEdit* state = nullptr;
    int32_t selected = 0;
    std::string inField; // the entry field's text as the dialog put it there
};

std::string entryText(RenameEdit* e) {
    char name[kDocumentNameLimit + 1] = "";
    getFormItemText(&e->form, renameitem::name, name, sizeof name);
    return name;
}

// Puts name `index` into the entry field and notes the text it then holds
// (a name longer than the field shows cut, and stays whole unless edited).
void showInField(RenameEdit* e, int32_t index) {
    setFormItemText(&e->form, renameitem::name, e->state->names[size_t(index)].c_str());
    e->inField = entryText(e);
}

// Writes `text` into the copy at `index` and its list entry.
void replaceName(RenameEdit* e, int32_t index, const std::string& text) {
    // With an empty list `selected` is still 0, so this check keeps the take button from writing
    // into an empty vector.
    if (index < 0 || size_t(index) >= e->state->names.size()) return;
    e->state->names[size_t(index)] = text;
    // A list entry is changed by deleting and inserting it at the same index, so the callers set
    // the selection again afterwards.
    deleteListBoxItem(&e->list, index);
    insertListBoxItem(&e->list, index, text.c_str());
}

int16_t renameCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<RenameEdit*>(form->userData);
    if (item == renameitem::list) {
        const int32_t chosen = getListBoxSelection(&e->list);
        if (chosen < 0 || chosen == e->selected) return -1;
        // The typed text still belongs to the previous entry and must be read before the field is
        // refilled. Going from entry 2 to entry 5 stores an edit in names[2], then shows names[5].
        const std::string typed = entryText(e);
        const int32_t previous = e->selected;
        e->selected = chosen;
        // The comparison is with the text as the field gave it back, not with the stored name. A
        // name of 300 characters reads back as at most 256 and would otherwise count as edited and
        // be cut.
        if (size_t(previous) < e->state->names.size() && typed != e->inField) {
            replaceName(e, previous, typed);
            selectListBoxItem(&e->list, int16_t(chosen), 1);
        }
        if (size_t(chosen) < e->state->names.size()) showInField(e, chosen);
        return -1;
    }
    if (item == renameitem::take) {
        const std::string typed = entryText(e);
        if (typed != e->inField) {
            replaceName(e, e->selected, typed);
            // Noting the taken text keeps it from being stored a second time when another entry is
            // chosen.
            e->inField = typed;
        }
        selectListBoxItem(&e->list, int16_t(e->selected), 1);
        return -1;
    }
    return item;
}

} // namespace

int16_t renameChartsDialog(ChartNamesEdit* state) {
    auto e = std::make_unique<RenameEdit>();
    e->state = state;
    e->form.userData = e.get();
    if (!openForm(&e->form, "RSCOPT", 2, renameCallback, kDocumentInfoFormFlags)) return 0;
    e->form.helpId = kRenameHelp;
    attachListBox(&e->list, &e->form, renameitem::list);
    for (size_t i = 0; i < state->names.size(); ++i) {
        if (!insertListBoxItem(&e->list, int(i), state->names[i].c_str())) {
            showMessage(ids::graph::listEntryFailed, 1);
            clearListBox(&e->list);
            closeForm(&e->form);
            return 0;
        }
    }
    // The limit is set before the first name is shown, so that `inField` records the text as the
    // limited field holds it.
    setFormItemLimit(&e->form, renameitem::name, kDocumentNameLimit);
    if (!state->names.empty()) {
        selectListBoxItem(&e->list, 0, 1);
        showInField(e.get(), 0);
    }
    e->selected = 0;
    const int16_t result = runForm(&e->form, renameitem::name);
    clearListBox(&e->list);
    closeForm(&e->form);
    // A negative result counts like Cancel; any other item that ends the form reports the names as
    // changed.
    state->changed = result >= 0 && result != renameitem::cancel ? 1 : 0;
    return state->changed;
}

int16_t documentInfoDialog(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return 0;
    auto e = std::make_unique<InfoEdit>();
    e->document = d;
    e->form.userData = e.get();
    initArray(&e->charts, sizeof(Chart*));
    if (!openForm(&e->form, "RSCOPT", 0, infoCallback, kDocumentInfoFormFlags)) return 0;
    e->form.helpId = kInfoHelp;
    bool ready = collectFileCharts(d, &e->charts) != 0;
    try {
        for (int32_t i = 0; ready && i < e->charts.count; ++i)
            e->names.shown.emplace_back(getChartNameAsShown(*static_cast<Chart**>(getArrayItem(&e->charts, i))));
        // Both vectors start equal, so a later difference at an index marks a name the user
        // edited.
        e->names.names = e->names.shown;
    } catch (const std::bad_alloc&) {
        ready = false;
    }
    // A failed collection of the charts and a lack of memory for the names share this way out,
    // before anything is shown.
    if (!ready) {
        freeArray(&e->charts);
        closeForm(&e->form);
        return 0;
    }
    showCounts(e.get());
    setFormItemLimit(&e->form, infoitem::comment, kCommentLimit);
    setFormItemText(&e->form, infoitem::comment, commentOf(d).c_str());
    const int16_t hasCharts = e->charts.count > 0 ? 1 : 0;
    enableFormItem(&e->form, infoitem::rename, hasCharts);
    enableFormItem(&e->form, infoitem::links, hasCharts);
    const int16_t result = runForm(&e->form, infoitem::comment);
    // The comment is read from the form's item, so storing has to come before closeForm. OK marks
    // the document modified even if the text is the same.
    if (result == infoitem::ok) {
        storeComment(e.get());
        if (e->renamed && e->names.changed) storeNames(e.get());
        d->modified = 1;
    }
    closeForm(&e->form);
    freeArray(&e->charts);
    return result == infoitem::ok ? 1 : 0;
}
