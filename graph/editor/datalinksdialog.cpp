// The data links dialog ("RSCOPT" index 3).
#include "graph/editor/datalinksdialog.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/chartpartops.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

namespace linkitem {
// Builds one text about the table files behind a list of charts and shows it in a form.
// describeDataLinks walks the charts and asks for their links by index, describeLink appends the
// block of one link, and listDataLinksDialog hands the finished string to the text item. The
// string is complete before the form opens, so running out of memory while building it leaves no
// form to close.
constexpr int16_t text = 2, ok = 4;
} // namespace linkitem

constexpr int16_t kLinksHelp = 22224;
constexpr int16_t kDataLinksFormFlags = 5; // titled, centred

// The two names a new, unsaved table carries: such a link has no file.
bool isPlaceholderName(const char* name) {
    return std::strcmp(name, getResString(ids::graph::placeholderNameA)) == 0 ||
           std::strcmp(name, getResString(ids::graph::placeholderNameB)) == 0;
}

void describeLink(std::string& out, const GraphDocument* d, const Chart* chart, const ChartDataLinkInfo& link) {
    out += "\r\n";
    // A link without a file name adds just the line break above.
    if (!link.fileName || !*link.fileName) return;
    out += link.fileName;
    if (!isPlaceholderName(link.fileName)) {
        char status[256] = "";
        char path[kMaxPath] = "";
        // Any result other than 1 adds a line with the status text, followed by the path if the
        // call filled it in.
        if (locateChartLinkedFile(status, sizeof status, path, d->fileName, link.fileName) != 1) {
            out += "\r\n    ";
            out += status;
            if (*path) {
                out += ": ";
                out += path;
            }
        }
    }
    out += "\r\n    ";
    out += getResString(ids::analysis::linkLinesLabel);
    // The flag belongs to the chart, so with it set all links of that chart read as taking all
    // lines, whatever range they carry.
    if (getChartLinkFlags(chart) & 0x04) {
        out += getResString(ids::analysis::linkAllLines);
    } else {
        char lines[160];
        std::snprintf(lines, sizeof lines, "%s %ld %s %ld\r\n", getResString(ids::analysis::linkFromLine),
                      long(link.firstLine), getResString(ids::analysis::linkToLine), long(link.lastLine));
        out += lines;
    }
}

} // namespace

std::string describeDataLinks(const GraphDocument* d, const DynArray* charts) {
    std::string out;
    for (int32_t i = 0; i < charts->count; ++i) {
        const Chart* chart = *static_cast<Chart* const*>(getArrayItem(charts, i));
        out += '\'';
        out += getChartNameAsShown(chart);
        out += '\'';
        const int16_t links = countDataLinks(chart);
        for (int16_t k = 0; k < links; ++k) {
            ChartDataLinkInfo link{};
            // The record starts zeroed for each link, and a link that cannot be fetched is left
            // out of the text.
            if (getDataLink(chart, k, &link)) describeLink(out, d, chart, link);
        }
        out += "\r\n\r\n";
    }
    return out;
}

int16_t listDataLinksDialog(GraphDocument* d, const DynArray* charts) {
    std::string text;
    try {
        text = describeDataLinks(d, charts);
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    auto form = std::make_unique<QplForm>();
    if (!openForm(form.get(), "RSCOPT", 3, nullptr, kDataLinksFormFlags)) return 0;
    form->helpId = kLinksHelp;
    setFormItemText(form.get(), linkitem::text, text.c_str());
    runForm(form.get(), linkitem::ok);
    closeForm(form.get());
    return 1;
}
