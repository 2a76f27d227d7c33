// The box a projected text primitive covers on the page, as its text
// element will be made from it.
#pragma once

struct Chart;
struct ChartPrimitive;

// Drawing coordinates (y up), the sides parallel to the page's.
struct ProjectedTextBox {
    double minX, minY, maxX, maxY;
    double upX, upY; // the unit step across the baseline, towards the top of the text
    double height;   // of the text, without its margins
};

// The box of a projected text primitive: its anchor is the lower left
// corner of the text turned by the angle its element is given, the margins
// of a shown box lie outside it, and `clear` more is kept around it.
ProjectedTextBox projectedTextBox(const Chart* chart, const ChartPrimitive* primitive, double clear);

// Whether two boxes overlap (sides touching do not).
inline bool textBoxesMeet(const ProjectedTextBox& a, const ProjectedTextBox& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// The box moved by (dx, dy).
inline ProjectedTextBox shiftedTextBox(ProjectedTextBox box, double dx, double dy) {
    box.minX += dx;
    box.maxX += dx;
    box.minY += dy;
    box.maxY += dy;
    return box;
}
