// The chart record under other names. The layout, the number formats and the
// analyses often speak of a chart field by the name of their own job (a
// "result number format", a "font block"); the record keeps one name per
// field. This table gives, for each such name, the field that holds it, so
// that the code can use the record's names and a reader can find the field.
// Nothing here adds to the saved record.
//
// Records
//   ChartTextStyle of the number routines   NumberLabelFormat: the number and
//     (number and text style of tick        text style of a numeric chart text
//     labels, value labels)                 (chart/model/chartparts.h)
//   FontBlock                               ChartTextStyle: character style,
//                                           frame, background; its `flags`
//                                           hold the override bits 0x20 font,
//                                           0x40 size, 0x80 colour
//   ShortNumberFormat (result texts)        the number fields of
//                                           Chart::valueBoxes[0], copied into
//                                           a ShortNumberFormat record by
//                                           readResultNumberFormat
//                                           (chart/layout/numbertext.h)
//
// Fields of a number format (NumberLabelFormat / ChartValueBox)
//   decimals                                decimals
//   exponentLimit                           digits
//   forceExponent                           exponentForm
//   exponentShift (label formats)           exponent
//   exponentMarkup (result format)          exponent
//   decimalChar                             decimalSeparator (+ spare1)
//   stripZeros                              value
//   groupChar                               thousandsSeparator (+ spare2)
//   prefixText, suffixText                  prefix, suffix
//   fontBlock                               style
//   signMode (0x1 always a sign,            kept (0, 1 or 2)
//     0x2 no sign)
//
// Fields of Chart
//   chartStatus                             stateFlags
//   resultWriteFailed (status 0x800)        chartstate::resultWriteFailed
//   writeResultTable (status 0x800000)      chartstate::writeResultTable
//   resultTable                             resultTable: the result table's
//                                           document (TableDocument*), not
//                                           owned
//   nextResultColumn                        resultColumn
//   resultNumberFormat                      valueBoxes[0] (number fields)
//   legendFont                              legendStyle
//   legendBox                               valueBoxes[0]: x, y = values[0],
//                                           [1]; userPlaced = mode;
//                                           legendFlags = value1;
//                                           frameMargin = value2;
//                                           gapPercent1, gapPercent2 =
//                                           values2[0], [1]; frameMode =
//                                           option; lineSpacingPercent =
//                                           option2; boxOutline, boxFill =
//                                           frame, fill; legendLayoutReset =
//                                           workWord
//   resultBox                               valueBoxes[1]
//   the chart's two option bytes            the low 16 bits of
//                                           valueBoxes[0].value1
//   chartLayoutFlags 0x4 (autoLegendLayout) groupSwitches 0x04 (the legend
//                                           is laid out as one group)
//   chartTextBoxes (count, entries with a   placeCount, places (flags)
//     placement mark)
//   colourScaleBox (colourScaleFlags,       legendFlags, legendFrame,
//     boxOutline, boxFill, layoutReset)     legendFill, legendOption
//   axis 21 startX, startY, endX, endY      axes[20].originX, originY,
//                                           values[2], values[3]
//
// Fields of ChartCurve
//   labelStyle                              valueLabels
//   memOrder, memSteps                      curveWord1, curveWord2
//                                           (getMemOrder, getMemSteps)
//   periodogram: highest frequency,         shapeValues[5], shapeValues[12],
//     oversampling factor, half the           inset (getLombHighest,
//     valid rows                              getLombOversampling,
//                                             setLombHalfCount)
//   smoothingWidth                          curveValue
//   polynomialDegree (0..26, 0 no fit)      curveMode
//   nonlinearFitOn                          hasFit
//   statsForceExponent (r and the           valueLabels.exponentForm
//     coefficients of determination         (nonzero: exponent form)
//     in exponent form)
//
// Fields of ChartAxis
//   valueDateFormat                         dateTokens
//   labelDateFormat                         labelTokens
//   dateFlags                               dateFlags
//   transform                               scaleTransform
//   segmentLength                           length
//   origin (x, y, z)                        originX, originY, offset
//   axisKind                                placement
//   polarMode (0x1FE polar angle axis)      valueMode
//   clipBox (left, right, top, bottom and   endPoints[0..5]
//     two depth values)
//   axisFlags, axisFlags2                   flags, flags2
//   axisShift                               offsetValue
//   previousAxis, nextAxis                  chainPrevious, chainNext
//   markers (switch, value, line style)     marks (kind, position, line)
//   marker rotateText, textGap, overhang    marks option, size1, size2
//   title, titlePosition                    titleText, titleOption
//   titleOffset                             not held by the record: 0
//                                           (chart/layout/axistitle.cpp)
//   majorTickLength                         tickLength
//   tickOrigin                              values[5] (getTickOrigin,
//                                           setTickOrigin)
//   powerReference                          not held by the record: its
//                                           default 1.0 (getPowerReference)
//   minorCount                              minorStep
//   majorLabels, minorLabels                labels, labels2
//   powerNotation (label record)            NumberLabelFormat::exponentForm
//   angleOffset, angleDirection (polar      renderOption, renderOption2
//     angle axes)
//   farCorner (x, y, z)                     ChartLayoutWork::farCorner
//                                           (work, per axis)
//   majorGrid, minorGrid                    tickSets[0], tickSets[1]
//   gridFlags, positions, gridStyle         flags, values, line
//   grid interval, overhang                 length, value
//   majorLabels/minorLabels distance        labelDistance, labelDistance2
//   majorLabels/minorLabels interval        labelOption, labelOption2
//   majorTickStyle, minorTickStyle          tickLine, minorTickLine
//   axisLineStyle                           axisLine
//   wallThickness                           tickSize
//   breakWidth                              halfTickLength
//   dataMinimum, dataMaximum                values[0], values[1]
//   groupSeparator (category labels)        unitText[0] ('\0' none)
//   hiddenLabels (category labels)          extraText
//   textOptions of a label record           style.flags
//   referenceLines                          marks
//   ReferenceLine: shown, value, line,      AxisMark: kind, position, line,
//     labelShown (the label turned by its     option, style, text, size1,
//     angle), label (FontBlock),              size2
//     labelText, labelDistance,
//     labelOffset
//   axisTitle, axisTitleStyle               titleText, titleStyle
//   titleDistance                           extraValue
//   labelFactor                             labelDivisor
//   labelPrefix (char[6])                   unitText
//
// Bar shapes: fields of ChartCurve
//   barShape, shapeFacets                   sectionShape, cornerCount
//
// Curve data, polylines: fields of ChartCurve
//   optionFlags                             options
//   optionFlags2 (0x08 curveDrawn,          options5
//     0x100000 only rows in the X range)
//   filterKind (low 4 bits)                 filterFlags
//   fitOptions (0x800 pairedErrors, 0x10    options6
//     fit uses deviations)
//   smoothWindow                            curveValue
//   smoothOptions (8-bit)                   low byte of options4
//   polyDegree                              curveMode
//   modelNumber                             fit->model (0 without a fit)
//   model.parameterCount                    fit->termCount
//   fitFrom, fitTo                          shapeValues[6], shapeValues[7]
//   pointCount (written by the loaders)     workValue
//   errorColumn, errorColumn2, xErrorColumn devColumn, devMinusColumn,
//                                           devXColumn
//   legendFlags                             legendSymbolWord
//   lineAttr, fillAttr                      line2, fill2
//   markerAttr, markerAttrData              line1, fill1 (marker outline
//                                           and fill)
//   errorBarAttr (element id curve + 1021)  line3
//   barSeriesAttr (element id curve + 2021) line4, also the fit line
//   alternateFill                           fill3
//
// Curve data: fields of Chart
//   contentFlags (0x200000 rowCategories)   layoutFlags
//
// The nonlinear fit: levMarc is the curve's CurveFit (ChartCurve::fit)
//   maxIterations                           model
//   paramCount                              termCount
//   startParams, paramSteps                 coefficients, errors
//   fittedParams (0..10), chiSquare         work1[0..10], work1[11]
//   paramErrors                             work2
//   tolerance                               tolerance
//   resultValid                             workWord
//   formulaNo                               converged
//   iterations                              not stored: the run's own
//                                           record (FitRunResult)
//   modelText                               ChartCurve::curveText
//   fitOptions                              ChartCurve::options6
//   fitRangeStart, fitRangeEnd              ChartCurve::shapeValues[6], [7]
//
// The output layer: fields of Chart
//   calcStatus                              stateFlags (bit 0x400
//                                           outputSuppressed =
//                                           chartstate::measuring)
//   partFlags                               groupSwitches
//   coordinateMode                          layoutMode
//   currentAttrRecord                       currentAttributes (a
//                                           LineStyleEntry)
//   currentAttrData                         currentAttributeData (a
//                                           FillStyleEntry; null = no fill)
//   currentOverrideColour                   overrideColour (the four
//                                           components of a ColourRecord)
//   currentLevel                            level
//   currentDrawFlags                        drawFlags
//   currentMarkerSymbol                     ChartLayoutWork::markerSymbol
//                                           (chart/layout/layoutwork.h; the
//                                           record's markerSymbol pointer
//                                           stays unused)
//   currentElementId                        currentElementId
//   currentLineValue                        lineSegmentValue
//   pointBuffer, bufferPointCount,          points, pointCount,
//     bufferCapacity                          pointCapacity
//   elementRegistry, registryCapacity,      registry, registryCapacity,
//     registryCount                           registryCount
//   primitives                              primitives
//
// The output layer: fields of records it reads
//   line style of a line style record       LineStyleEntry::width (0 or
//     (0 no line)                           less: not drawn)
//   fill kind of a fill style record        FillStyleEntry::kind
//   FillAttr flags, hatch angle             FillStyleEntry::style, angle
//
// Projection, extents and texts: fields of Chart
//   viewAngles                              view.angles
//   viewEyeX, viewEyeY, viewDistance        view.extents[0..2]
//   projection                              view.viewFlag
//   horizontalLayout                        stateFlags 0x8000
//                                           (chartstate::turned)
//   chartExtent                             textExtent
//   plotFrame (extent box)                  plotExtent
//   axisFrameExtent                         depthExtent
//   savedChartExtent                        outputExtent
//   entryPositions, entryPositionCount      places, placeCount
//   entryAnchors                            placeOffsets
//   graphWindow                             owner
//   optionFlags of the 3-D scene (0x1000    stateFlags
//     overflow, 0x800 out of memory)
//   sceneBox (the 3-D scene's box, which    depthExtent
//     the axis frame extent widens)
//   sceneCentre                             depthWork[0..2]
//   the scene's view fields (light,         view (scene3dview.h lists
//     shading, oblique factors, ...)          them)
//   savedExtent of the scene                SceneWork::savedExtent on
//                                           workPointer2 (scene3dwork.h)
//   pieOptions                              low 16 bits of
//                                           valueBoxes[0].value1
//
// Projection, extents and texts: fields of ChartAxis and ChartTextStyle
//   axisExtent                              axisExtent
//   axisLineExtent                          itemExtent
//   axisShift                               offsetValue
//   textOptions                             ChartTextStyle::flags
//
// Value labels: fields of ChartCurve
//   labelFormat                             valueLabels.decimals
//   prefix, suffix                          valueLabels.prefix, .suffix
//   labelStyle (the text style)             valueLabels.style
//   labelOptions                            options3
//   labelInterval                           labelSkip
//   labelGap                                labelOffset
//
// Fields of ChartDataStore and ChartColumnInfo
//   rowCount, columnCount                   rows, columns
//   valueKind (1 date/time)                 columnInfo[].columnKind
//   dateFormatText                          columnInfo[].displayFormat
//
// Layout passes: fields and routines under the names of the passes
//   barWidth, barGap (percent, 0.3..100)    ChartCurve::shapeValues[3], [4]
//   meanReference (bar zero line)           ChartCurve::shapeValues[5]
//   barSectionPercent                       ChartCurve::shapeValues[10]
//   third mask word (cleared with the       ChartCurve::labelAngle
//     default feature 0x200)
//   label position code of an axis          ChartAxis::labels.style.charStyle
//                                           .alignment and the same of
//                                           labels2 (not the label intervals
//                                           labelOption, labelOption2)
//   scaled-automatically flag               ChartAxis::flags 0x8
//                                           (axislabel::scaledAutomatically)
//   date axis                               ChartAxis::dateFlags 0x1
//   axis out of use                         ChartAxis::placement 0
//   resetUnusedAxis                         resetMarkedAxes (axischain.h)
//   findAxisChainHead                       findAxisChainStart
//   listFurtherAxes                         listExtraAxisNumbers
//   countJoinedFurtherAxes                  countMarkedExtraAxes
//   default entry of curve k                curveStyleSets entry k - 1:
//                                           line1 markerLineSet, fill1
//                                           markerFillSet, line2 and line3
//                                           curveLineSet, fill2
//                                           curveFillSet
//   program default background colour       chartPreferences.plotAreaColour
//
// Column lists and deviations of the chart kinds
//   collectColumnsOfType                    listColumnsOfType
//   findErrorColumns (set: value type 1,    collectYDeviationColumns (set 8
//     3, 8 or 10)                           or 10 takes the types 11, 13,
//                                           12; any other 4, 6, 5)
//   extendRangeByErrors                     widenRangeByDeviations
//
// Renderers of the chart kinds (ChartKindOps, chart/layout/chartkinds.h)
//   drawScatterChart3D (kind bit 0x1000)    renderMeshChart
//                                           (chart/render/scatter3d.h)
//
// Bubble, star and ternary charts (chart/render/bubblechart.h, starchart.h,
// ternarychart.h)
//   drawStarChart, drawBubbleChart,         the ChartKindOps slots
//     drawTernaryChart                        renderMultiColumnChart (0x80),
//                                             renderXYPairChart (0x100),
//                                             renderSpecialChart (0x20)
//   markerSize, markerSymbol of a curve     styleValue, styleWord
//   areaProportional (template)             options5 0x800000
//   sortStars (template)                    options5 0x100000
//   spokesFirst (template)                  options 0x8000
//   showScale, percentMode, plainSpokes     stateFlags 0x01, 0x04, 0x400000
//   referenceLinesOn                        stateFlags 0x08
//   pieStartAngle, pieDirection             renderOption, renderOption2
//   planeLineStyle                          secondFrame
//   referenceLineCount, its first value     marks[0].kind, .position,
//     and flag word                           .option
//   legendRows, legendLastEntry             valueBoxes[0].words[0], [2]
//   the caption's position record           places[rows] (kept only when
//                                           placeCount is above rows)
//   rotatePoint of the ternary chart        turnTernaryPoint, local to
//     (each product rounded on its own)       chart/render/ternarychart.cpp
//   hideAxisTitle, restoreAxisTitle         HiddenTitle (ternarychart.cpp)
//   viewMode, projection                    view.workWords[0], view.viewFlag
//
// Settings pages of the special charts (chart/dialogs/special4page.h to
// special7page.h)
//   specialLength (the largest bubble, in   the template's styleValue (the
//     hundredths of a centimetre)             marker size)
//   referenceCross                          stateFlags 0x08
//   specialStyle (the angle unit of a       layoutMode (0x02 degrees, 0x08
//     frequency chart)                        radians, 0x10 grads)
//   specialCount (its sectors)              sectorOption2
//   pieSecondAngle (its axial switch)       sectorOption
//   angleUnit of axis 20                    ChartAxis::valueMode
//
// Axis layout and plot frame: fields of Chart
//   wallLineStyle                           plotFrame
//   verticalPartFill                        plotFill
//   horizontalPartFill                      secondFill
//   frameStyle                              plotGroup
//
// Table charts: fields of Chart (chart/render/tablecontext.h)
//   planeLineStyle (the lines between rows) secondFrame
//   rowMargin, columnMargin, tableX, tableY tableLayout.values[0..3]
//   tableFlags                              tableLayout.flags
//   tableWidth, tableHeight, laidOutWidth,  tableLayout.values2[0..3]
//     laidOutHeight
//   layoutRows, layoutColumns               tableLayout.index1, index2
//   previousTableFlags                      tableLayout.value
//   fitTolerance                            tableLayout.word
//   the width and the height follow the     stateFlags 0x100, 0x80000
//     texts (kind flag bytes 9 and 10)
// Table charts: fields of ChartCurve
//   columnWidth (cm)                        shapeValues[11]
//   textPadX, textPadY of a text style      ChartTextStyle::margin,
//                                           storedValue
// The table chart page and the surface settings: the same fields under
// the names of the dialogs
//   minRowHeight, minColumnWidth            tableLayout.values[0], [1]
//   totalWidth, totalHeight                 tableLayout.values2[0], [1]
//   tableNumber (the fit tolerance, 0..99)  tableLayout.word
//   cellFont of a column                    ChartCurve::valueLabels.style
//   curveExtent (column width, negated      ChartCurve::shapeValues[11]
//     when the widths are coupled)
//   specialStyle 0x200 of surface charts    layoutMode 0x200 (the value
//     (the value axis is axis 20)             and column axes exchanged)
//   chartStatus 0x40: the level lines of    stateFlags 0x40; on contour and
//     matrix surfaces and object charts,      cell maps read only with
//     the equal scaling of contour and        layoutMode 0x01 (a Cartesian
//     cell maps                               chart) as equal scaling
//   auxLength2                              ChartCurve::shapeValues[9]
//
// Object maps (chart/render/objectmap.h, objectclasses.h)
//   drawObjectMapChart                      the ChartKindOps slot
//                                             renderFileObjectChart
//   referenceValue (a class limit)          ChartCurve::shapeValues[5]
//                                             (getClassLimit, the level
//                                             value of matrix surfaces)
//   the class-legend builder of the         buildLevelLegend
//     matrix surface                          (chart/render/levellegend.h)
//                                             over the class limits
//   lineAttr, fillAttr of a class           line2, fill2
//   hatchDistance, hatchLineWidth           FillStyleEntry::spacing, hatchA
//   labelOptions, labelFormat               options3, valueLabels.decimals
//   legendFlags of a slot                   legendSymbolWord
//   legendArrange, legendOptions,           bytes 0, 1 and 2 of
//     legendTextOptions                       valueBoxes[0].value1
//                                             (legendflag)
//   legendColumnGap, legendRowGap           valueBoxes[0].values2[0], [1]
//   legendFrame, legendRelayout             valueBoxes[0].option, workWord
//   boxOn, boxColour, textPadX, textPadY    background.kind, background
//     of a ChartTextStyle                     .colour, margin, storedValue
//   gradingOn, discreteClasses              stateFlags 0x20, 0x40
//   activeCurveCount                        curveCount
//
// The fit, linear prediction, interpolation and smoothing panels
// (chart/dialogs/curveanalysisfields.h): fields of ChartCurve
//   fitOptions                              options6
//   leastSquaresMerit, absoluteMerit        options6 0x1, 0x2
//   errorsInBothFit                         options6 0x800 (pairedErrors)
//   lineFitUncertaintiesAlt                 options6 0x20000
//   fitRangeStart, fitRangeEnd              shapeValues[6], [7] (fitFrom,
//                                           fitTo)
//   predictionEnd                           shapeValues[11]
//   smoothingParameter (factor, or the      shapeValues[8]
//     Savitzky-Golay order)
//   smoothingWidth                          curveValue
//   polynomialDegree                        curveMode
//   nonlinearFitOn, levMarc                 hasFit, fit (set together)
//   modelText                               curveText
//   curveState                              options5
//   computedCurveOptions                    options2
//   smoothOptions (movingAverage 0x1)       options4
//   legendSampleFlags                       legendSymbolWord
//   lineStyle1, lineStyle3, fillStyle1      line2, line4, fill2
#pragma once
#include <cstdint>

#include "chart/model/chart.h"

// Bits of Chart::stateFlags under the names of the result writers.
namespace chartstate {
constexpr uint32_t resultWriteFailed = error;
constexpr uint32_t writeResultTable = resultsToTable;
} // namespace chartstate

// Override bits of a FontBlock (ChartTextStyle::flags): the block's font,
// size or colour applies to the whole text.
namespace fontblock {
constexpr int16_t font = 0x20;
constexpr int16_t size = 0x40;
constexpr int16_t colour = 0x80;
} // namespace fontblock

// The degree of the curve's polynomial fit (0: none).
inline int16_t getPolynomialDegree(const ChartCurve* curve) { return curve->curveMode; }
// The order and the frequency steps of the maximum-entropy spectrum.
inline int16_t getMemOrder(const ChartCurve* curve) { return curve->curveWord1; }
inline void setMemOrder(ChartCurve* curve, int16_t order) { curve->curveWord1 = order; }
inline int16_t getMemSteps(const ChartCurve* curve) { return curve->curveWord2; }
inline void setMemSteps(ChartCurve* curve, int16_t steps) { curve->curveWord2 = steps; }
// The periodogram's settings in the template curve: its highest frequency
// (baseValue), its oversampling factor (barFactor) and, for the error
// probability column, half the number of valid rows (barStyleLength).
inline double getLombHighest(const ChartCurve* curve) { return curve->shapeValues[5]; }
inline void setLombHighest(ChartCurve* curve, double highest) { curve->shapeValues[5] = highest; }
inline double getLombOversampling(const ChartCurve* curve) { return curve->shapeValues[12]; }
inline void setLombOversampling(ChartCurve* curve, double ofac) { curve->shapeValues[12] = ofac; }
inline void setLombHalfCount(ChartCurve* curve, double half) { curve->inset = half; }
// Nonzero when the statistics block writes r and the coefficients of
// determination in exponent form.
inline int16_t getStatsForceExponent(const ChartCurve* curve) { return curve->valueLabels.exponentForm != 0 ? 1 : 0; }

// The value through which the ticks of an axis with a user step pass.
inline double getTickOrigin(const ChartAxis* axis) { return axis->values[5]; }
inline void setTickOrigin(ChartAxis* axis, double value) { axis->values[5] = value; }
// The reference value of power labels: the exponent shown is the tick index
// minus the nearest integer to T(reference). The stored record has no field
// for it, so every axis has the default 1.0.
inline double getPowerReference(const ChartAxis*) { return 1.0; }

// The per-curve analysis (analysis/chart): routines under the names of its
// steps
//   drawCurveLine                           drawCurvePolyline
//                                           (chart/render/curvepolyline.h)
//   drawCurveAltLine                        drawCurveBand
//                                           (chart/render/curveband.h)
//   drawCurveBand (band of curve 1 to the   drawBandToNextColumn
//     columns that follow it)                 (analysis/chart/bandtonext.h)
//   drawFittedCurve                         drawFitCurve
//                                           (chart/render/fitcurve.h)
//   loadColumnValues                        loadColumnArray
//   findVisibleRows                         findCurveRowRange
//                                           (chart/layout/curvedata.h)
//   mapPolarCurvePoint                      mapPolarPoint
//                                           (chart/layout/valuemapping.h)
//   formatDateText, formatDurationText      formatCalendarValue,
//                                           formatDurationValue
//                                           (framework/resources/dateformat.h)
//   legendResultText                        Chart::statisticsText
// and fields of ChartCurve
//   curveState                              options5
//   valueLabelFlags (0x1 on, 0x2 at the     options3 (labelOptions)
//     plot bottom, 0x4 at the top, 0x40
//     half way down)
//   legendSampleFlags                       legendSymbolWord
//   userSymbol                              shapeWords[2]
//   markerShape: size, symbol               low 16 bits of styleValue,
//                                           styleWord
//   markerInterval                          labelValue (the whole of
//                                           styleValue is the marker size,
//                                           scaled with the chart)
//   errorBarCapWidth (cm)                   shapeValues[0]
//   smoothingParameter                      shapeValues[8]
//   predictionEnd (the x up to which a      shapeValues[11] (getPredictionEnd,
//     linear prediction runs)                 analysis/chart/curveprediction.h)
//   the interpolation line's attributes     line2 (the curve's line)
//   barFactor, barStyleLength               shapeValues[12], inset
// of Chart
//   chartFlags                              kindFlags
//   plotFlags                               layoutFlags
//   outer top and bottom of the chart       textExtent.maxY, .minY
//   colour scale of axis 21: mode and       legendFill: kind, colour,
//     its two end colours                     background
//   pieStartAngle, pieDirection             renderOption, renderOption2
// and of ChartAxis
//   angleUnit                               valueMode

// The interval of a curve's point decorations (decorated points 1,
// 2 + interval, ...) and its marker size.
inline int32_t getMarkerInterval(const ChartCurve* curve) { return curve->labelValue > 0 ? curve->labelValue : 0; }
inline void setMarkerInterval(ChartCurve* curve, int32_t interval) { curve->labelValue = interval > 0 ? interval : 0; }
inline int32_t getMarkerSize(const ChartCurve* curve) { return curve->styleValue & 0xFFFF; }
inline int16_t getUserSymbol(const ChartCurve* curve) { return curve->shapeWords[2]; }
// The Savitzky-Golay order, also the smoothing spline's factor.
inline double getSmoothingParameter(const ChartCurve* curve) { return curve->shapeValues[8]; }
inline void setSmoothingParameter(ChartCurve* curve, double value) { curve->shapeValues[8] = value; }
inline double getErrorBarCapWidth(const ChartCurve* curve) { return curve->shapeValues[0]; }
inline double getLombHalfCount(const ChartCurve* curve) { return curve->inset; }
