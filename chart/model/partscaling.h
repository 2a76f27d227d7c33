// The stored positions and sizes of a chart scaled by a resize of its part
// elements: offset pairs, places, title frames, text styles, value boxes and
// curve sizes. The transform is the one the resize hands to every element
// (flags = mode bits 0x1 scale and 0x2 move, scaleSizes = scale the texts
// and line widths too, origin = the anchor that stays in place); its scale
// factors are finite and above 0 (the caller checks).
#pragma once
#include <cstdint>

#include "graph/model/elementtransform.h"
#include "graphics/point.h"

struct Chart;
struct ChartCurve;
struct ChartTextStyle;
struct ChartValueBox;
struct FixedPlace;
struct Vgc;

using PartTransform = ElementTransform;

// A drawing point mapped about the anchor: anchor + round((p - anchor) x s).
Point scaleAboutAnchor(Point p, const PartTransform& t);
// The offset pair (x, y upward) that places a point relative to the
// reference point, scaled about the anchor.
void scaleOffsetPair(int32_t pair[2], Point reference, const PartTransform& t);
// A chart position (cm) scaled through its drawing point.
void scalePlace(const Chart* chart, double* x, double* y, const PartTransform& t);
// A title frame: its corner through its page drawing point, width x sx,
// height x sy; marked as scaled (flag word 1).
void scaleFixedPlace(FixedPlace* place, const PartTransform& t);
// With scaleSizes the character size, line spacing and second int32 x sy;
// always the frame width x sx and the margin x sx.
void scaleTextStyle(ChartTextStyle* style, const PartTransform& t);
// Width x sx, height x sy; with scaleSizes value2 x sx and the frame width
// x sy; mode gains 0x2 / 0x4 when sx / sy is not 1.
void scaleValueBox(ChartValueBox* box, const PartTransform& t);
// The sizes of a curve's markers, labels, lines and shapes.
void scaleCurveSizes(Vgc* vgc, const Chart* chart, ChartCurve* curve, const PartTransform& t);
// A markup text (owned, may be null) and the text style it is written
// against, scaled by the factor: the markup through the text engine on the
// context (its first character's format becomes the style), the style alone
// when there is no text or no context. 1, or 0 when the markup could not
// be rewritten (it stays; the style is scaled alone).
int16_t scaleMarkupText(Vgc* vgc, char** text, ChartTextStyle* style, double factor);
// The sizes inside a prefix or suffix markup (owned, may be null) written
// against the style, by the factor; an empty text stays.
void scaleAffixMarkup(Vgc* vgc, char** text, const ChartTextStyle& style, double factor);
