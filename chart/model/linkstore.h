// The store side of the linked data sources: listing a chart's columns,
// merging them with their tables, ordering them by curve group and building
// a new data store from them. Used by the refresh, the links dialog and the
// removal and relinking of data sets.
#pragma once
#include <cstdint>
#include <vector>

#include "chart/model/linkset.h"

struct Chart;
struct ChartDataStore;
struct DataLink;
struct QplWindow;

// A copy of `count` links (file names duplicated), with or without those
// whose name is empty; null with *outCount 0 for none. *failed on lack of
// memory.
DataLink* copyDataLinks(const DataLink* links, int16_t count, bool skipEmpty, int16_t* outCount, bool* failed);
// Opens the table of every link (hidden) into set->sources. 1 all found, 0
// one was lost (its name became the default table name), -1 lack of memory.
int16_t collectLinkSources(QplWindow* graph, Chart* chart, int16_t commitEdits, LinkSet* set, int32_t* opened);
// The chart's columns from its store into set->columns.
void listChartColumns(Chart* chart, LinkSet* set);
// The merged columns of all data sets (group mode: roles afresh from the tables).
void mergeLinkColumns(Chart* chart, LinkSet* set, bool groupMode);
// The merged entries with a role, ordered by curve group.
std::vector<LinkColumn> orderColumnsByGroup(const std::vector<LinkColumn>& merged);
// Builds a new store from the ordered columns and installs it. 1, or 0 (the
// chart keeps its store).
int16_t rebuildChartDataStore(Chart* chart, LinkSet* set, const std::vector<LinkColumn>& ordered);
// The columns of a table window as LinkColumns of data set `dataSet`
// (group mode: by roles and ordinals, groups from groupBase + 1).
void listTableColumns(QplWindow* table, int16_t dataSet, bool groupMode, int32_t groupBase, LinkSource* source,
                      std::vector<LinkColumn>& out);
// Releases a store that was never installed (text or numeric cells).
void releaseBuiltStore(ChartDataStore* store, bool text);
// Installs `fresh` in place of the chart's store; resets the legend places
// when the column count changed.
void installDataStore(Chart* chart, ChartDataStore* fresh);
// The requests of the chart's options 0x0002, 0x0008, 0x0010 and 0x0020.
void setLinkRequests(Chart* chart);
// Whether the chart keeps its cells as texts (table charts).
bool isTextStoreChart(const Chart* chart);
