// The writers of the table export: tab text and CSV through the table's
// text writer, DIF and LaTeX of their own; each file written beside its
// target and put in its place when complete.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numbers.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/progressbox.h"
#include "io/table/importhost.h"
#include "io/table/tableexport.h"
#include "platform/os/cp850.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tabletextwriter.h"
#include "text/markuptag.h"

namespace {

// Tables with more cells than this show a progress box.
constexpr int64_t kProgressCells = 1000;

const ExportProgressOps* progressOps = nullptr;

// The file being written: a work file beside the target, the progress box
// or the wait pointer. Closing without finish() deletes the work file.
struct ExportFile {
    StreamFile stream{};
    char workPath[kMaxPath] = {};
    const char* target;
    bool open = false;
    void* box = nullptr;
    int32_t lastPercent = -1;
    bool cancelled = false;

    ExportFile(TableDocument* doc, const char* path, const ExportOptions& options, int64_t cells) : target(path) {
        open = beginSafeSave(&stream, path, workPath) != 0;
        if (!open) return;
        if (options.progress && cells > kProgressCells && progressOps && progressOps->open)
            box = progressOps->open(doc);
        if (!box) setImportPointer(1);
    }
    ~ExportFile() {
        if (open) abandonSafeSave(&stream, workPath);
        if (box && progressOps && progressOps->close) progressOps->close(box);
        if (!box) setImportPointer(0);
    }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Line `done` of `total` written; false once the user cancelled.
    bool step(int32_t done, int32_t total) {
        if (!box || !progressOps || !progressOps->update || total <= 0) return true;
        const auto percent = static_cast<int32_t>(static_cast<int64_t>(done) * 100 / total);
        if (percent == lastPercent) return true;
        lastPercent = percent;
        if (!progressOps->update(box, static_cast<int16_t>(percent))) cancelled = true;
        return !cancelled;
    }
    bool write(const std::string& text) {
        return writeBytes(&stream, text.data(), static_cast<int32_t>(text.size())) != 0;
    }
    // Puts the complete file in the target's place; 1, or 0 when that fails.
    int16_t finish() {
        open = false;
        return finishSafeSave(&stream, target, workPath) ? 1 : 0;
    }
};

int16_t stepProgress(void* context, int32_t done, int32_t total) {
    return static_cast<ExportFile*>(context)->step(done, total) ? 1 : 0;
}

// A cell as plain text (code page 850, markup stripped).
std::string plainCellText(const TableDocument* doc, int32_t line, int32_t column) {
    const char* text = getCellText(doc, line, column);
    char* plain = markupToPlainText(text);
    std::string out = plain ? plain : text;
    if (plain && plain != text) freeMem(plain);
    return out;
}

int64_t cellCount(const ExportArea& area) {
    return static_cast<int64_t>(area.lines.size()) * static_cast<int64_t>(area.columns.size());
}

// DIF strings: between double quotes, the quote character doubled.
std::string difString(const std::string& text, char quote) {
    std::string out = "\"";
    for (char c : text) {
        if (c == quote) out += quote;
        out += c;
    }
    return out + '"';
}

// The characters of code page 850 from 0x80 on as LaTeX source: the
// letters with accents of their own, the sharp s and the multiplication
// sign as LaTeX writes them, the characters of the T1 fonts by their
// names, box drawing as '?', the rest in UTF-8.
const char* upperLatex(unsigned char c) {
    switch (c) {
        case 0x81: return "\\\"u";
        case 0x84: return "\\\"a";
        case 0x8E: return "\\\"A";
        case 0x94: return "\\\"o";
        case 0x99: return "\\\"O";
        case 0x9A: return "\\\"U";
        case 0xE1: return "{\\ss}";
        case 0x9E: return "\\ensuremath{\\times}";
        case 0xAE: return "\\UseTextSymbol{T1}{\\guillemotleft}";
        case 0xAF: return "\\UseTextSymbol{T1}{\\guillemotright}";
        case 0xD0: return "\\UseTextSymbol{T1}{\\dh}";
        case 0xD1: return "\\UseTextSymbol{T1}{\\DH}";
        case 0xE7: return "\\UseTextSymbol{T1}{\\th}";
        case 0xE8: return "\\UseTextSymbol{T1}{\\TH}";
        case 0xF2: return "\\underline{\\_}";
        default: break;
    }
    if ((c >= 0xB0 && c <= 0xB4) || (c >= 0xB9 && c <= 0xBC) || (c >= 0xBF && c <= 0xC5) || (c >= 0xC8 && c <= 0xCE) ||
        (c >= 0xD9 && c <= 0xDC) || c == 0xDF || c == 0xFE)
        return "?";
    return nullptr;
}

// UTF-8 of a character of the basic plane (code page 850 maps into it).
void appendUtf8(std::string* out, char16_t u) {
    if (u < 0x800) {
        *out += static_cast<char>(0xC0 | (u >> 6));
    } else {
        *out += static_cast<char>(0xE0 | (u >> 12));
        *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    }
    *out += static_cast<char>(0x80 | (u & 0x3F));
}

// Whether a text begins with a number (a sign, then a digit, or a decimal
// separator and a digit).
bool beginsWithNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

} // namespace

void setExportProgressOps(const ExportProgressOps* ops) { progressOps = ops; }

std::string latexCellText(const std::string& plain) {
    std::string out;
    out.reserve(plain.size() + 8);
    for (char ch : plain) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '&':
            case '%':
            case '$':
            case '#':
            case '_':
            case '{':
            case '}':
                out += '\\';
                out += ch;
                continue;
            case '~': out += "\\textasciitilde{}"; continue;
            case '^': out += "\\textasciicircum{}"; continue;
            case '\\': out += "\\textbackslash{}"; continue;
            // A line break, and above all an empty line, ends a cell's
            // paragraph, which a tabular cell cannot hold.
            case '\n':
            case '\r':
            case '\t': out += ' '; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) continue;
        if (c < 0x80) {
            out += ch;
        } else if (const char* latex = upperLatex(c)) {
            out += latex;
        } else {
            appendUtf8(&out, static_cast<char16_t>(os::cp850ToUnicode(c)));
        }
    }
    return out;
}

int16_t writeDelimitedText(TableDocument* doc, const char* path, const ExportOptions& options, int16_t csv) {
    const ExportArea area = exportedArea(doc, options);
    ExportFile file(doc, path, options, cellCount(area));
    if (!file.open) return 0;
    TableTextOptions text = nationalTableTextOptions(csv);
    if (!csv && options.decimalPoint) text.decimalChar = '.';
    text.lineFeedOnly = options.lineFeedOnly;
    text.quote = static_cast<char>(options.quoteChar);
    // Text files of this system are UTF-8, without a byte order mark.
    text.utf8 = 1;
    text.lines = &area.lines;
    text.columns = &area.columns;
    text.progress = stepProgress;
    text.progressContext = &file;
    if (!writeTableTextStream(doc, &file.stream, text)) return 0;
    return file.finish();
}

int16_t writeDifFile(TableDocument* doc, const char* path, const ExportOptions& options) {
    const ExportArea area = exportedArea(doc, options);
    ExportFile file(doc, path, options, cellCount(area));
    if (!file.open) return 0;
    const std::string end = options.lineFeedOnly ? "\n" : "\r\n";
    const char quote = static_cast<char>(options.quoteChar);
    char name[kMaxPath];
    splitPath(path, nullptr, name);
    const auto lines = static_cast<int32_t>(area.lines.size());
    const auto columns = static_cast<int32_t>(area.columns.size());
    std::string out;
    auto header = [&](const char* topic, int32_t number, const std::string& text) {
        out += topic + end + "0," + std::to_string(number) + end + difString(text, quote) + end;
    };
    header("TABLE", 1, name);
    header("VECTORS", columns, "");
    header("TUPLES", lines, "");
    header("DATA", 0, "");
    for (int32_t l = 0; l < lines; ++l) {
        out += "-1,0" + end + "BOT" + end;
        for (int32_t c = 0; c < columns; ++c) {
            const std::string text =
                plainCellText(doc, area.lines[static_cast<size_t>(l)], area.columns[static_cast<size_t>(c)]);
            // Numbers always with the decimal point, which is what DIF
            // readers take: a decimal comma would split the value.
            if (isNumberText(text.c_str()))
                out += "0," + text + end + "V" + end;
            else
                out += "1,0" + end + difString(text, quote) + end;
        }
        if (out.size() > 65536) {
            if (!file.write(os::cp850ToUtf8(out))) return 0;
            out.clear();
        }
        if (!file.step(l + 1, lines)) return 0;
    }
    out += "-1,0" + end + "EOD" + end;
    // In UTF-8, as the system's text files are.
    if (!file.write(os::cp850ToUtf8(out))) return 0;
    return file.finish();
}

int16_t writeLatexTable(TableDocument* doc, const char* path, const ExportOptions& options) {
    const ExportArea area = exportedArea(doc, options);
    if (area.dataLines == 0 || area.dataColumns == 0) return 0;
    ExportFile file(doc, path, options, cellCount(area));
    if (!file.open) return 0;
    const std::string end = options.lineFeedOnly ? "\n" : "\r\n";
    const bool align = options.decimalAlignment && !options.centredColumns;
    const bool titles = !options.withoutTitles;
    const size_t firstData = titles ? 1 : 0;
    const auto columns = static_cast<int32_t>(area.columns.size());
    std::string out = "%" + end + "% @(#)created by Qavo 8" + end + "%" + end;
    out += "\\begin{tabular}{";
    if (options.frame) out += '|';
    if (titles) out += options.verticalRules ? "l|" : "l";
    for (int32_t c = static_cast<int32_t>(firstData); c < columns; ++c) {
        if (c > static_cast<int32_t>(firstData) && options.verticalRules) out += '|';
        // A split number's two halves meet without the space between columns.
        out += options.centredColumns ? "c" : align ? "r@{}l" : "r";
    }
    out += options.frame ? "|}" : "}";
    out += end;
    if (options.frame) out += "\\hline" + end;
    if (titles) {
        out += latexCellText(plainCellText(doc, 0, area.columns[0])) + end;
        for (int32_t c = 1; c < columns; ++c) {
            // A heading's own rule on its right only, as the column's: the
            // rule on its left belongs to the column before.
            const bool last = c == columns - 1;
            const bool rule = last ? options.frame != 0 : options.verticalRules != 0;
            out += "&\\multicolumn{";
            out += align ? '2' : '1';
            out += "}{";
            out += options.centredHeadings ? 'c' : 'r';
            if (rule) out += '|';
            out += "}{" + latexCellText(plainCellText(doc, 0, area.columns[static_cast<size_t>(c)])) + "}" + end;
        }
        out += "\\\\" + end;
    }
    for (size_t l = firstData; l < area.lines.size(); ++l) {
        const int32_t line = area.lines[l];
        if (options.horizontalRules && (titles || l > firstData)) out += "\\hline" + end;
        if (titles) out += latexCellText(plainCellText(doc, line, area.columns[0])) + end;
        for (size_t c = firstData; c < area.columns.size(); ++c) {
            if (titles || c > firstData) out += '&';
            std::string text = plainCellText(doc, line, area.columns[c]);
            const bool number = beginsWithNumber(text);
            if (number && options.decimalPoint) {
                const size_t comma = text.find(',');
                if (comma != std::string::npos) text[comma] = '.';
            }
            if (!align) {
                out += latexCellText(text);
            } else if (number) {
                size_t at = text.find('.');
                if (at == std::string::npos) at = text.find(',');
                if (at == std::string::npos)
                    out += latexCellText(text) + "&";
                else
                    out += latexCellText(text.substr(0, at + 1)) + "&" + latexCellText(text.substr(at + 1));
            } else {
                out += latexCellText(text) + "&";
            }
            out += end;
        }
        out += "\\\\" + end;
        if (out.size() > 65536) {
            if (!file.write(out)) return 0;
            out.clear();
        }
        if (!file.step(static_cast<int32_t>(l + 1), static_cast<int32_t>(area.lines.size()))) return 0;
    }
    if (options.frame) out += "\\hline" + end;
    out += "\\end{tabular}" + end;
    if (!file.write(out)) return 0;
    return file.finish();
}

int16_t writeTableExport(TableDocument* doc, const char* path, const ExportOptions& options) {
    switch (options.kind) {
        case ExportKind::csv: return writeDelimitedText(doc, path, options, 1);
        case ExportKind::dif: return writeDifFile(doc, path, options);
        case ExportKind::latex: return writeLatexTable(doc, path, options);
        default: return writeDelimitedText(doc, path, options, 0);
    }
}

namespace {

void* openWindowExportProgress(TableDocument* doc) {
    if (!doc->window) return nullptr;
    return openProgressBox(doc->window, getResString(ids::table::exportProgressTitle), 0);
}

int16_t updateWindowExportProgress(void* box, int16_t percent) {
    return updateProgressBox(static_cast<ProgressBox*>(box), percent, getResString(ids::table::exportProgressText));
}

void closeWindowExportProgress(void* box) { closeProgressBox(static_cast<ProgressBox*>(box)); }

} // namespace

const ExportProgressOps kWindowExportProgress{
    .open = openWindowExportProgress,
    .update = updateWindowExportProgress,
    .close = closeWindowExportProgress,
};
