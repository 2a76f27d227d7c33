// The rule every chart dialog keeps, as a check that a dialog's test runs:
// all effects of OK lie inside its one undo step (copies to other curves
// too: one undo gives the chart back byte for byte), and Cancel or Esc
// write nothing (the chart and the undo list as they were).
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/model/recordio.h"

// `cancel` runs the dialog and leaves it with Cancel or Esc; `confirm` runs
// it again and confirms. Both answer as the dialog does.
inline void expectDialogRule(QplWindow* frame, Chart* chart, const std::function<int16_t()>& cancel,
                             const std::function<int16_t()>& confirm) {
    // Undo computes the chart it gives back: the state it is compared with
    // is the chart as its window shows it, a computed one.
    computeAsShown(frame, chart);
    const Bytes before = writeChartBytes(chart);
    const int32_t entries = frame->undoList.count;
    const int32_t total = frame->undoBytes;
    EXPECT_EQ(cancel(), 0) << "a cancelled dialog answers 0";
    EXPECT_EQ(firstDifference(writeChartBytes(chart), before), -1) << "Cancel wrote into the chart";
    EXPECT_EQ(frame->undoList.count, entries) << "Cancel recorded a step";
    EXPECT_EQ(frame->undoBytes, total);

    EXPECT_NE(confirm(), 0) << "a confirmed dialog answers nonzero";
    EXPECT_EQ(frame->undoList.count, entries + 1) << "OK must be exactly one step";
    EXPECT_NE(firstDifference(writeChartBytes(chart), before), -1) << "OK changed nothing";
    undoStep(frame);
    EXPECT_EQ(firstDifference(writeChartBytes(chart), before), -1) << "an effect of OK lies outside its undo step";
}
