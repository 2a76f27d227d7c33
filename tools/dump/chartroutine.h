// The routine mode of chartdump: a small text fixture sets up a chart (data
// store cells, chart, axis and curve fields by name over the defaults of
// initChart, line, fill and text styles), a layout routine runs on it, and
// the dump lists the primitives, the element registry, the fields that
// changed and the message boxes shown.
//
// Fixture lines ('#' starts a comment):
//   store ROWS COLUMNS          a numeric data store, every cell missing
//   texts ROWS COLUMNS          a store of texts (table charts), every cell empty
//   cell ROW COLUMN "TEXT"      a text of a store of texts
//   type COLUMN CODE            ColumnType of a column (row 0)
//   row ROW V1 V2 ...           the cells of a row ('-' missing)
//   date COLUMN FORMAT          a date/time column with its display format
//   groups                      curve groups: each column's ordinal among
//                               the columns of its role on either side
//   line NAME R G B WIDTH [PACKED]            a line style record
//   fill NAME KIND R G B [R2 G2 B2 [STYLE ANGLE]]  a fill style record
//   text NAME FACE SIZE [R G B [ALIGNMENT]]   a character style
//   PATH = VALUE                a field: stateFlags, axes[3].minimum,
//                               slots[1].options, templateCurve.yAxis, ...
//   call ROUTINE ARG...         a routine run while setting up
// Arguments are numbers (0x.. for hex), quoted texts ("a\xE9"), the names
// of the fixture's styles, or "null".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Chart;

// The chart of a routine run and the named styles it points at.
struct RoutineSetup;

// Reads the fixture into a fresh chart whose output has begun, with texts
// measured on the measuring screen (measuringscreen.h), which stays open
// until endRoutineMeasuring or freeRoutineSetup. Null with a message in
// *error when the fixture cannot be read.
RoutineSetup* readRoutineFixture(const char* path, std::string* error);
Chart* getSetupChart(RoutineSetup* setup);
// Closes the measuring screen (before other contexts are opened).
void endRoutineMeasuring(RoutineSetup* setup);
// The face name of font id `font` of the fixture's text styles (numbered
// from 1 in their order of appearance); empty for other ids.
std::string getRoutineFace(const RoutineSetup* setup, int16_t font);
// Runs the routine with its arguments and appends the dump to out. 1 when
// it ran, 0 with a message in out for an unknown routine or bad arguments.
int runChartRoutine(RoutineSetup* setup, const std::string& routine, const std::vector<std::string>& args,
                    std::string& out);
// Ends the output, releases the chart and the styles.
void freeRoutineSetup(RoutineSetup* setup);
// The names of the routines, one a line.
std::string listChartRoutines();
