// The graph editor's table operations as a recorder: the tables opened, the
// cells written, the column roles, the last selection and the size asked
// for. A test installs kTableRecorder and reads recordedTables().
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/rect.h"
#include "graph/editor/graphtableops.h"

struct TableRecorder {
    int opened = 0;
    bool gone = false; // the user closed the table window: no cell is written
    std::map<std::pair<int32_t, int32_t>, std::string> cells;
    std::map<int32_t, int16_t> roles;
    int32_t selLine = -1, selColumn = -1, selLines = 0, selColumns = 0;
    int32_t sizedLines = -1, sizedColumns = -1;
    std::vector<std::vector<int32_t>> deletions; // the line sets deleted, one edit each
    Rect placed{-1, -1, -1, -1};                 // where the window was placed
    // The text of a cell, "" when none was written.
    std::string at(int32_t line, int32_t column) const {
        const auto it = cells.find({line, column});
        return it == cells.end() ? "" : it->second;
    }
    // The texts written into column `c`, from line 0 down.
    std::vector<std::string> column(int32_t c) const {
        std::vector<std::string> out;
        for (const auto& [at, text] : cells)
            if (at.second == c) out.push_back(text);
        return out;
    }
};

inline TableRecorder& recordedTables() {
    static TableRecorder tables;
    return tables;
}

namespace tablerecorder {
inline int token = 0;
inline TableDocument* open() {
    ++recordedTables().opened;
    return reinterpret_cast<TableDocument*>(&token);
}
inline int16_t cell(TableDocument*, int32_t line, int32_t column, const char* text) {
    if (recordedTables().gone) return 0;
    recordedTables().cells[{line, column}] = text;
    return 1;
}
inline int16_t role(TableDocument*, int32_t column, int16_t role) {
    recordedTables().roles[column] = role;
    return 1;
}
inline int16_t select(TableDocument*, int32_t line, int32_t column, int32_t lines, int32_t columns) {
    TableRecorder& t = recordedTables();
    t.selLine = line;
    t.selColumn = column;
    t.selLines = lines;
    t.selColumns = columns;
    return 1;
}
inline int16_t size(TableDocument*, int32_t lines, int32_t columns) {
    recordedTables().sizedLines = lines;
    recordedTables().sizedColumns = columns;
    return 1;
}
inline int16_t isOpen(const TableDocument*) { return recordedTables().gone ? 0 : 1; }
// The lines below each deleted one move up, as the table does it.
inline int16_t deleteLines(TableDocument*, const int32_t* lines, int32_t count) {
    TableRecorder& t = recordedTables();
    if (t.gone) return 0;
    const std::vector<int32_t> deleted(lines, lines + count);
    t.deletions.push_back(deleted);
    std::map<std::pair<int32_t, int32_t>, std::string> moved;
    for (const auto& [at, text] : t.cells) {
        int32_t below = 0;
        bool gone = false;
        for (int32_t l : deleted) {
            if (l == at.first) gone = true;
            if (l < at.first) ++below;
        }
        if (!gone) moved[{at.first - below, at.second}] = text;
    }
    t.cells = moved;
    return 1;
}
inline void place(TableDocument*, const Rect* frame) { recordedTables().placed = *frame; }
} // namespace tablerecorder

inline constexpr GraphTableOps kTableRecorder{.openTableWindow = tablerecorder::open,
                                              .setTableCell = tablerecorder::cell,
                                              .setColumnRole = tablerecorder::role,
                                              .selectTableCells = tablerecorder::select,
                                              .sizeTable = tablerecorder::size,
                                              .isTableOpen = tablerecorder::isOpen,
                                              .deleteTableLines = tablerecorder::deleteLines,
                                              .placeTableWindow = tablerecorder::place};
