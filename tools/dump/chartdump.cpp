// The field-by-field text dump of a chart record.
#include "tools/dump/chartdump.h"

#include <cstdio>
#include <cstring>

#include "graphics/fontman.h"

namespace {

// Bytes of a chart's dump without its data: some 360 KB.
constexpr size_t kChartDumpReserve = 512 * 1024;

// Writes "prefix.name = value" lines.
struct Dump {
    // A reference, so a Dump and all those derived from it append to one string, which must
    // outlive them. Passing a Dump by value copies only the prefix.
    std::string& out;
    std::string prefix;

    // The value goes out as it is. Text that could hold line breaks must pass through quote first,
    // or one field would spread over several lines.
    void line(const char* name, const std::string& value) {
        out += prefix;
        out += name;
        out += " = ";
        out += value;
        out += '\n';
    }
    void integer(const char* name, long long value) { line(name, std::to_string(value)); }
    void real(const char* name, double value) {
        char text[40];
        // Seventeen significant digits are enough to read back the same double, at the price of
        // output such as 0.10000000000000001 for 0.1. The longest finite values take 24
        // characters, well within the buffer.
        std::snprintf(text, sizeof text, "%.17g", value);
        line(name, text);
    }
    // Takes an unsigned long, so signed fields should be cast to their own width first. Otherwise
    // a 16-bit -1 is widened with its sign and prints as a long row of F digits instead of 0xFFFF.
    void hex(const char* name, unsigned long value) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%lX", value);
        line(name, text);
    }
    // For zero-terminated strings, where a null pointer is allowed and prints as a bare null.
    void text(const char* name, const char* value) { line(name, quote(value)); }
    // For fixed-size character arrays, which may be full and have no terminator. The scan stops at
    // size, so a 4-byte field holding ABCD prints exactly those four characters.
    void field(const char* name, const char* value, size_t size) {
        line(name, quote(std::string(value, strnlen(value, size)).c_str()));
    }
    // Prefixes nest: sub("axes[0]") followed by sub("labels") makes lines that begin with
    // "axes[0].labels.".
    Dump sub(const std::string& name) const { return Dump{out, prefix + name + "."}; }

    static std::string quote(const char* value) {
        // Without quotes, so a missing string can be told from one that contains the word null,
        // and from an empty one, which prints as "".
        if (!value) return "null";
        std::string q = "\"";
        // Read as unsigned bytes, because a negative char would be widened to int and print as
        // eight hex digits instead of two.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
            // Quotes and backslashes are escaped so that the end of the string, and the \x escapes
            // below, stay unambiguous.
            if (*p == '"' || *p == '\\') {
                q += '\\';
                q += static_cast<char>(*p);
            } else if (*p >= 0x20 && *p < 0x7F) {
                q += static_cast<char>(*p);
            } else {
                // Control characters and bytes from 0x7F up come out as four characters, so a line
                // feed becomes \x0A and the value stays on its line. The text is shown byte by
                // byte, with no regard to its encoding.
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\x%02X", *p);
                q += esc;
            }
        }
        return q + "\"";
    }
};

// Gives names such as values[2]. Callers pass c_str() of the temporary result directly, which is
// valid because it lives until the call it is used in has ended.
std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

// Puts the four components on one line, in the order red, green, blue, black.
void dumpColour(Dump d, const char* name, const ColourRecord& c) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", c.red, c.green, c.blue, c.black);
    d.line(name, text);
}

// Shared by frames, axis lines, tick lines and curve lines, so a field added here shows up under
// each of those prefixes.
void dumpLine(Dump d, const LineStyleEntry& line) {
    dumpColour(d, "colour", line.colour);
    d.integer("width", line.width);
    d.hex("packed", line.packed);
}

// Writes all fields whatever kind holds, the hatch values included, so two fills of different
// kinds still give the same set of lines.
void dumpFill(Dump d, const FillStyleEntry& fill) {
    d.integer("kind", fill.kind);
    d.hex("style", fill.style);
    d.integer("spacing", fill.spacing);
    dumpColour(d, "colour", fill.colour);
    dumpColour(d, "background", fill.background);
    d.integer("angle", fill.angle);
    d.integer("hatchA", fill.hatchA);
    d.integer("hatchB", fill.hatchB);
    d.integer("hatchC", fill.hatchC);
    d.integer("hatchD", fill.hatchD);
}

// The font is shown by its face name, looked up through getFontName, and not by the number kept in
// the style. The code page comes back from the same call but is not printed.
void dumpTextStyle(Dump d, const ChartTextStyle& style) {
    char face[32] = {};
    int16_t codePage = -1;
    // A failed lookup clears whatever the call may have left in the buffer, so the face prints as
    // an empty string.
    if (!getFontName(style.charStyle.font, face, &codePage)) face[0] = '\0';
    d.field("face", face, sizeof face);
    d.integer("size", style.charStyle.size);
    // The cast keeps the value at 16 bits: a stored -1 prints as 0xFFFF.
    d.hex("charFlags", static_cast<uint16_t>(style.charStyle.charFlags));
    dumpColour(d, "colour", style.charStyle.colour);
    d.integer("alignment", style.charStyle.alignment);
    d.integer("lineSpacing", style.charStyle.lineSpacing);
    dumpLine(d.sub("frame"), style.frame);
    dumpFill(d.sub("background"), style.background);
    d.integer("margin", style.margin);
    d.integer("storedValue", style.storedValue);
    d.integer("angle", style.angle);
    d.hex("flags", static_cast<uint16_t>(style.flags));
}

// NumberLabelFormat and ChartValueBox each hold these fields as separate members, so they are
// passed one by one to get the same names and order in both. Many parameters share a type, so the
// compiler won't notice two swapped arguments.
void dumpNumberFields(Dump d, int16_t kept, int16_t decimals, int16_t digits, int16_t exponentForm, int16_t exponent,
                      char decimal, char spare1, int16_t value, char thousands, char spare2) {
    d.integer("kept", kept);
    d.integer("decimals", decimals);
    d.integer("digits", digits);
    d.integer("exponentForm", exponentForm);
    d.integer("exponent", exponent);
    // Joins two neighbouring bytes into one number, the separator low and the spare byte high: a
    // comma (0x2C) with spare 1 gives 0x12C. Each char is made unsigned first, as a negative one
    // would fill the upper bits.
    d.hex("decimalSeparator", static_cast<unsigned char>(decimal) | static_cast<unsigned char>(spare1) << 8);
    d.integer("value", value);
    d.hex("thousandsSeparator", static_cast<unsigned char>(thousands) | static_cast<unsigned char>(spare2) << 8);
}

// The number fields go directly under the caller's prefix, while the text style gets a "style."
// level of its own.
void dumpLabelFormat(Dump d, const NumberLabelFormat& f) {
    dumpNumberFields(d, f.kept, f.decimals, f.digits, f.exponentForm, f.exponent, f.decimalSeparator, f.spare1, f.value,
                     f.thousandsSeparator, f.spare2);
    d.text("prefix", f.prefix);
    d.text("suffix", f.suffix);
    dumpTextStyle(d.sub("style"), f.style);
}

void dumpValueBox(Dump d, const ChartValueBox& box) {
    for (int i = 0; i < 4; ++i) d.real(indexed("values", i).c_str(), box.values[i]);
    d.integer("mode", box.mode);
    // Cast to 32 bits unsigned, so a negative value prints as eight hex digits at most.
    d.hex("value1", static_cast<uint32_t>(box.value1));
    d.integer("value2", box.value2);
    d.real("values2[0]", box.values2[0]);
    d.real("values2[1]", box.values2[1]);
    for (int i = 0; i < 3; ++i) d.integer(indexed("words", i).c_str(), box.words[i]);
    // These names come from the shared helper, so a box has both "value" from there and "value1"
    // and "value2" from above.
    dumpNumberFields(d, box.kept, box.decimals, box.digits, box.exponentForm, box.exponent, box.decimalSeparator,
                     box.spare1, box.value, box.thousandsSeparator, box.spare2);
    d.integer("option", box.option);
    d.integer("option2", box.option2);
    dumpLine(d.sub("frame"), box.frame);
    dumpFill(d.sub("fill"), box.fill);
}

void dumpExtent(Dump d, const ExtentBox& box) {
    char text[96];
    // Six 32-bit integers of up to 11 characters, five spaces and the terminator need 72 bytes, so
    // the buffer cannot cut the line short.
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d", box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ);
    d.line("box", text);
}

// Covers the fields held by the chart itself. Axes, curves, table layout and data get their own
// prefixes from dumpChart. Lines appear in call order, so moving a call moves its line in the
// dump.
void dumpHeader(Dump d, const Chart& c) {
    d.integer("version", c.version);
    d.text("tableName", c.tableName);
    d.hex("creationOptions", c.creationOptions);
    d.integer("headerValue", c.headerValue);
    d.integer("groupSwitches", c.groupSwitches);
    d.integer("originX", c.originX);
    d.integer("originY", c.originY);
    d.integer("curveCount", c.curveCount);
    d.integer("checkValue", c.checkValue);
    // An array inside the record and not a pointer, hence the bounded form.
    d.field("rolePattern", c.rolePattern, sizeof c.rolePattern);
    d.hex("kindFlags", c.kindFlags);
    d.hex("previousKindFlags", c.previousKindFlags);
    d.hex("stateFlags", c.stateFlags);
    d.hex("previousStateFlags", c.previousStateFlags);
    d.integer("renderOption", c.renderOption);
    d.real("renderRatio", c.renderRatio);
    d.integer("renderOption2", c.renderOption2);
    dumpFill(d.sub("plotFill"), c.plotFill);
    dumpLine(d.sub("plotFrame"), c.plotFrame);
    d.integer("plotGroup", c.plotGroup);
    d.integer("plotGroup2", c.plotGroup2);
    dumpFill(d.sub("secondFill"), c.secondFill);
    dumpLine(d.sub("secondFrame"), c.secondFrame);
    d.integer("secondGroup", c.secondGroup);
    d.integer("secondGroup2", c.secondGroup2);
    d.text("statisticsText", c.statisticsText);
    d.integer("kind", c.kind);
    d.integer("subtype", c.subtype);
    d.integer("previousSubtype", c.previousSubtype);
    for (int i = 0; i < 7; ++i) d.real(indexed("surfaceValues", i).c_str(), c.surfaceValues[i]);
    d.integer("surfaceWords[0]", c.surfaceWords[0]);
    d.integer("surfaceWords[1]", c.surfaceWords[1]);
    // Places are described by two parallel arrays. If either is missing, the count is printed as 0
    // whatever placeCount says, and the loop below reads neither.
    const int places = c.places && c.placeOffsets ? c.placeCount : 0;
    d.integer("placeCount", places);
    // These three are part of the record, so they are written even when there are no variable
    // places.
    for (int i = 0; i < 3; ++i) {
        Dump f = d.sub(indexed("fixedPlaces", i));
        for (int k = 0; k < 4; ++k) f.real(indexed("values", k).c_str(), c.fixedPlaces[i].values[k]);
        f.integer("flags", c.fixedPlaces[i].flags);
    }
    // Entry i of placeOffsets belongs to entry i of places, and both are merged under one
    // places[i] prefix.
    for (int i = 0; i < places; ++i) {
        Dump p = d.sub(indexed("places", i));
        p.integer("offsetX", c.placeOffsets[i][0]);
        p.integer("offsetY", c.placeOffsets[i][1]);
        p.real("x", c.places[i].x);
        p.real("y", c.places[i].y);
        p.integer("flags", c.places[i].flags);
    }
    d.hex("layoutMode", static_cast<uint16_t>(c.layoutMode));
    d.hex("previousLayoutMode", static_cast<uint16_t>(c.previousLayoutMode));
    d.integer("sectorOption", c.sectorOption);
    d.integer("sectorOption2", c.sectorOption2);
    dumpValueBox(d.sub("valueBoxes[0]"), c.valueBoxes[0]);
    dumpValueBox(d.sub("valueBoxes[1]"), c.valueBoxes[1]);
    dumpTextStyle(d.sub("legendStyle"), c.legendStyle);
    for (int i = 0; i < 3; ++i) {
        // The title's text stands beside its style, as in titles[0].text and titles[0].style.size.
        Dump t = d.sub(indexed("titles", i));
        t.text("text", c.titles[i].text);
        dumpTextStyle(t.sub("style"), c.titles[i].style);
    }
    // The fields up to the angles carry the "view." prefix. The margins after them belong to the
    // chart and go back to d.
    Dump v = d.sub("view");
    v.integer("viewFlag", c.view.viewFlag);
    for (int i = 0; i < 3; ++i) v.real(indexed("extents", i).c_str(), c.view.extents[i]);
    for (int i = 0; i < 4; ++i) v.real(indexed("set1", i).c_str(), c.view.set1[i]);
    for (int i = 0; i < 4; ++i) v.real(indexed("set2", i).c_str(), c.view.set2[i]);
    for (int i = 0; i < 3; ++i) v.real(indexed("angles", i).c_str(), c.view.angles[i]);
    for (int i = 0; i < 6; ++i) d.integer(indexed("margins", i).c_str(), c.margins[i]);
    // The list is read as 16-bit integers, so its element size must be 2. A list without storage
    // or with another element size prints a count of 0 and no entries.
    const int words = c.wordList.data && c.wordList.elementSize == 2 ? c.wordList.count : 0;
    d.integer("wordList.count", words);
    for (int i = 0; i < words; ++i)
        d.integer(indexed("wordList", i).c_str(), *static_cast<const int16_t*>(getArrayItem(&c.wordList, i)));
    d.text("chartName", c.chartName);
    // Both extents use the same one-line form and end up as outputExtent.box and legendExtent.box.
    dumpExtent(d.sub("outputExtent"), c.outputExtent);
    dumpExtent(d.sub("legendExtent"), c.legendExtent);
    d.hex("layoutFlags", c.layoutFlags);
    d.integer("bottomXInUse", c.bottomXInUse);
    d.integer("topXInUse", c.topXInUse);
    d.integer("leftYInUse", c.leftYInUse);
    d.integer("rightYInUse", c.rightYInUse);
    d.integer("zInUse", c.zInUse);
    d.integer("z2InUse", c.z2InUse);
    d.integer("layoutCurveCount", c.layoutCurveCount);
    d.hex("legendFlags", static_cast<uint32_t>(c.legendFlags));
    dumpLine(d.sub("legendFrame"), c.legendFrame);
    dumpFill(d.sub("legendFill"), c.legendFill);
    d.integer("legendOption", c.legendOption);
}

// Writes how many tick values the set holds but not the values themselves, so sets with equal
// counts and different positions look alike here.
void dumpTickSet(Dump d, const AxisTickSet& set) {
    d.hex("flags", set.flags);
    d.integer("count", set.values.count);
    dumpLine(d.sub("line"), set.line);
    d.integer("length", set.length);
    d.integer("value", set.value);
}

// All fields are written whatever kind holds, so each mark has the same number of lines.
void dumpMark(Dump d, const AxisMark& mark) {
    d.integer("kind", mark.kind);
    d.real("position", mark.position);
    dumpLine(d.sub("line"), mark.line);
    d.integer("option", mark.option);
    dumpTextStyle(d.sub("style"), mark.style);
    d.text("text", mark.text);
    d.integer("size1", mark.size1);
    d.integer("size2", mark.size2);
}

// Runs once for each entry of the chart's axes array, in use or not. The blocks are therefore
// equally built, and the same field can be compared from one axis to the next.
void dumpAxis(Dump d, const ChartAxis& a) {
    d.real("originX", a.originX);
    d.real("originY", a.originY);
    d.real("offset", a.offset);
    d.real("length", a.length);
    d.real("minimum", a.minimum);
    d.real("maximum", a.maximum);
    for (int i = 0; i < 6; ++i) d.real(indexed("values", i).c_str(), a.values[i]);
    d.real("majorStep", a.majorStep);
    d.integer("placement", a.placement);
    d.integer("minorStep", a.minorStep);
    dumpLine(d.sub("axisLine"), a.axisLine);
    dumpLine(d.sub("tickLine"), a.tickLine);
    d.integer("tickLength", a.tickLength);
    dumpLine(d.sub("minorTickLine"), a.minorTickLine);
    d.integer("minorTickLength", a.minorTickLength);
    // The two sets differ in the dump only by the index in their prefix.
    dumpTickSet(d.sub("tickSets[0]"), a.tickSets[0]);
    dumpTickSet(d.sub("tickSets[1]"), a.tickSets[1]);
    d.real("labelDivisor", a.labelDivisor);
    // Each pair shares a line. Two 32-bit integers with a space and the terminator need at most 24
    // bytes.
    for (int i = 0; i < 10; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%d %d", a.offsets[i][0], a.offsets[i][1]);
        d.line(indexed("offsets", i).c_str(), text);
    }
    d.integer("offsetValue", a.offsetValue);
    d.integer("tickSize", a.tickSize);
    // Both label formats go through one helper, so only the prefix tells them apart:
    // axes[0].labels.decimals against axes[0].labels2.decimals.
    dumpLabelFormat(d.sub("labels"), a.labels);
    d.integer("labelDistance", a.labelDistance);
    d.integer("labelOption", a.labelOption);
    dumpLabelFormat(d.sub("labels2"), a.labels2);
    d.integer("labelDistance2", a.labelDistance2);
    d.integer("labelOption2", a.labelOption2);
    d.text("titleText", a.titleText);
    dumpTextStyle(d.sub("titleStyle"), a.titleStyle);
    d.integer("titleOption", a.titleOption);
    d.field("unitText", a.unitText, sizeof a.unitText);
    d.integer("scaleTransform", a.scaleTransform);
    // The marks are stored in the axis itself, so all three are written without a null test.
    for (int i = 0; i < 3; ++i) dumpMark(d.sub(indexed("marks", i)), a.marks[i]);
    d.integer("renderOption", a.renderOption);
    d.integer("renderOption2", a.renderOption2);
    d.hex("valueMode", static_cast<uint16_t>(a.valueMode));
    d.hex("dateFlags", static_cast<uint16_t>(a.dateFlags));
    std::string tokens;
    // A space follows each number, the last one too, so tokens 3 and 7 give "3 7 " with a trailing
    // blank. The whole array is written, with no stop at an end value.
    for (uint16_t t : a.labelTokens) tokens += std::to_string(t) + " ";
    d.line("labelTokens", tokens);
    // The string is used again for the second token array and has to be emptied, or the first
    // tokens would be repeated in it.
    tokens.clear();
    for (uint16_t t : a.dateTokens) tokens += std::to_string(t) + " ";
    d.line("dateTokens", tokens);
    d.text("tickListText", a.tickListText);
    d.integer("chainPrevious", a.chainPrevious);
    d.integer("chainNext", a.chainNext);
    d.real("chainGap", a.chainGap);
    d.hex("flags", a.flags);
    d.real("chainOffset", a.chainOffset);
    d.hex("flags2", a.flags2);
    dumpLine(d.sub("backgroundFrame"), a.backgroundFrame);
    dumpFill(d.sub("backgroundFill"), a.backgroundFill);
    d.text("backgroundText", a.backgroundText);
    d.integer("extraValue", a.extraValue);
    d.integer("halfTickLength", a.halfTickLength);
    d.text("extraText", a.extraText);
}

// Serves both stage arrays of a curve filter, each stage with its kind and four values.
void dumpStage(Dump d, const CurveFilterStage& stage) {
    d.integer("kind", stage.kind);
    for (int i = 0; i < 4; ++i) d.real(indexed("values", i).c_str(), stage.values[i]);
}

// Used for the template curve and for each slot. Fields stored in the curve are always written,
// while the filter and fit records behind pointers can shrink to a single line.
void dumpCurve(Dump d, const ChartCurve& c) {
    d.integer("yAxis", c.yAxis);
    d.integer("xAxis", c.xAxis);
    d.integer("zAxis", c.zAxis);
    d.integer("xColumn", c.xColumn);
    d.integer("yColumn", c.yColumn);
    d.integer("zColumn", c.zColumn);
    d.integer("devColumn", c.devColumn);
    d.integer("devMinusColumn", c.devMinusColumn);
    d.integer("devXColumn", c.devXColumn);
    d.integer("dataSet", c.dataSet);
    d.integer("workValue", c.workValue);
    for (int i = 0; i < 3; ++i) d.integer(indexed("shapeWords", i).c_str(), c.shapeWords[i]);
    d.hex("options", c.options);
    d.hex("options2", c.options2);
    d.hex("options3", c.options3);
    d.hex("options4", c.options4);
    d.hex("options5", c.options5);
    d.hex("filterFlags", c.filterFlags);
    d.hex("options6", c.options6);
    // The record is followed only if one of the low four flag bits is set and the pointer is not
    // null. With filterFlags 0x10 the low bits are clear, so a filter that exists is still left
    // out.
    if ((c.filterFlags & 0xF) && c.filter) {
        Dump f = d.sub("filter");
        for (int i = 0; i < 6; ++i) f.real(indexed("values", i).c_str(), c.filter->values[i]);
        for (int i = 0; i < 5; ++i) dumpStage(f.sub(indexed("stages", i)), c.filter->stages[i]);
        for (int i = 0; i < 5; ++i) dumpStage(f.sub(indexed("stages2", i)), c.filter->stages2[i]);
    } else {
        // "none" means the flags ask for no filter. "zero" means they do but the pointer is null,
        // so the two cases remain distinct in the dump.
        d.line("filter", (c.filterFlags & 0xF) ? "zero" : "none");
    }
    d.integer("curveWord1", c.curveWord1);
    d.integer("curveWord2", c.curveWord2);
    d.integer("curveValue", c.curveValue);
    d.integer("curveMode", c.curveMode);
    d.integer("hasFit", c.hasFit);
    dumpLabelFormat(d.sub("valueLabels"), c.valueLabels);
    d.integer("labelValue", c.labelValue);
    for (int i = 0; i < 13; ++i) d.real(indexed("shapeValues", i).c_str(), c.shapeValues[i]);
    d.integer("sectionShape", c.sectionShape);
    d.integer("cornerCount", c.cornerCount);
    d.real("inset", c.inset);
    d.real("depthOffset", c.depthOffset);
    d.hex("defaultFeatures", c.defaultFeatures);
    d.hex("allowedFeatures", c.allowedFeatures);
    d.integer("labelAngle", c.labelAngle);
    d.integer("labelSkip", c.labelSkip);
    d.integer("labelCountdown", c.labelCountdown);
    d.integer("labelOffset", c.labelOffset);
    d.text("legendText", c.legendText);
    d.field("sourceName", c.sourceName, sizeof c.sourceName);
    // Follows the same pattern as the filter: "none" without hasFit, "zero" when it is set but no
    // record is attached.
    if (c.hasFit && c.fit) {
        Dump f = d.sub("fit");
        f.integer("model", c.fit->model);
        f.integer("termCount", c.fit->termCount);
        // Coefficients and errors alternate, so each error stands right below its coefficient. All
        // eleven pairs are written even if termCount is smaller.
        for (int i = 0; i < 11; ++i) {
            f.real(indexed("coefficients", i).c_str(), c.fit->coefficients[i]);
            f.real(indexed("errors", i).c_str(), c.fit->errors[i]);
        }
        f.real("tolerance", c.fit->tolerance);
        f.integer("converged", c.fit->converged);
    } else {
        d.line("fit", c.hasFit ? "zero" : "none");
    }
    d.integer("styleValue", c.styleValue);
    d.integer("styleWord", c.styleWord);
    dumpFill(d.sub("fill1"), c.fill1);
    dumpLine(d.sub("line1"), c.line1);
    dumpLine(d.sub("line2"), c.line2);
    dumpLine(d.sub("line3"), c.line3);
    dumpLine(d.sub("line4"), c.line4);
    dumpFill(d.sub("fill2"), c.fill2);
    dumpFill(d.sub("fill3"), c.fill3);
    d.text("curveText", c.curveText);
}

// A plain record without pointers, so it is written without conditions.
void dumpTableLayout(Dump d, const TableChartLayout& t) {
    for (int i = 0; i < 4; ++i) d.real(indexed("values", i).c_str(), t.values[i]);
    d.integer("mode", t.mode);
    d.hex("flags", static_cast<uint32_t>(t.flags));
    for (int i = 0; i < 4; ++i) d.real(indexed("values2", i).c_str(), t.values2[i]);
    d.integer("index1", t.index1);
    d.integer("index2", t.index2);
    d.integer("word", t.word);
    d.integer("value", t.value);
}

// textCells decides which cell table is read, textCells or cells. It must agree with how the store
// was filled, and dumpChart takes it from the chart's flags.
void dumpStore(Dump d, const ChartDataStore& s, bool textCells) {
    d.integer("rows", s.rows);
    d.integer("columns", s.columns);
    // The pointer test is in the loop condition, so a store without column records skips them. The
    // printed index is one higher than the array index: columnInfo[1] is element 0, and the last
    // one is columns.
    for (int32_t c = 0; s.columnInfo && c < s.columns; ++c) {
        Dump i = d.sub(indexed("columnInfo", c + 1));
        const ChartColumnInfo& info = s.columnInfo[c];
        i.integer("sourceColumn", info.sourceColumn);
        i.integer("columnKind", info.columnKind);
        i.integer("curveGroup", info.curveGroup);
        i.integer("dataSet", info.dataSet);
        i.hex("flags", static_cast<uint16_t>(info.flags));
        i.field("displayFormat", info.displayFormat, sizeof info.displayFormat);
    }
    // Without a link array the count prints as 0, matching the loop below, which then writes
    // nothing.
    d.integer("linkCount", s.links ? s.linkCount : 0);
    for (int16_t k = 0; s.links && k < s.linkCount; ++k) {
        Dump l = d.sub(indexed("links", k));
        l.text("fileName", s.links[k].fileName);
        l.integer("firstLine", s.links[k].firstLine);
        l.integer("lastLine", s.links[k].lastLine);
    }
    // Both bounds are inclusive, so the tables must hold rows + 1 by columns + 1 entries. With 2
    // rows and 3 columns this writes row[0] to row[2], four cells each, and with 0 rows still
    // row[0].
    for (int32_t r = 0; r <= s.rows; ++r) {
        std::string row;
        for (int32_t c = 0; c <= s.columns; ++c) {
            // Goes before each cell but the first, so a row has no separator at its end.
            if (c) row += " | ";
            if (textCells) {
                // A missing table and a missing single string both print as null, so a row keeps
                // its number of cells either way.
                row += Dump::quote(s.textCells ? s.textCells[r][c] : nullptr);
            } else if (s.cells) {
                char text[40];
                std::snprintf(text, sizeof text, "%.17g", s.cells[r][c]);
                row += text;
            } else {
                // A dash marks a cell of a store that has no number table, which keeps it apart
                // from a stored 0.
                row += "-";
            }
        }
        d.line(indexed("row", r).c_str(), row);
    }
    // Names have index 0 too, like the cells. Without a name array each line is still written,
    // with null as its value.
    for (int32_t r = 0; r <= s.rows; ++r) d.text(indexed("rowNames", r).c_str(), s.rowNames ? s.rowNames[r] : nullptr);
    for (int32_t c = 0; c <= s.columns; ++c)
        d.text(indexed("columnNames", c).c_str(), s.columnNames ? s.columnNames[c] : nullptr);
}

void dumpMatrix(Dump d, const ValueMatrix& m) {
    d.integer("rows", m.rows);
    d.integer("columns", m.columns);
    // An empty matrix ends after its two sizes, and its titles are not written either.
    if (m.rows <= 0 || m.columns <= 0) return;
    // Rows and columns run from 0 to their count inclusive, as in the data store. If the cell
    // table is missing the rows are skipped, but the titles below still follow.
    for (int32_t r = 0; m.cells && r <= m.rows; ++r) {
        std::string row;
        for (int32_t c = 0; c <= m.columns; ++c) {
            char text[40];
            // The format is chosen by column: the first value has no leading space, later ones
            // have one. The row 1, 2.5 therefore reads "1 2.5".
            std::snprintf(text, sizeof text, c ? " %.17g" : "%.17g", m.cells[r][c]);
            row += text;
        }
        d.line(indexed("row", r).c_str(), row);
    }
    d.text("xTitle", m.xTitle);
    d.text("yTitle", m.yTitle);
    d.text("zTitle", m.zTitle);
}

} // namespace

// Appends to out and keeps what it already holds. The chart pointer is followed without a test, so
// it must not be null.
void dumpChart(const Chart* chart, std::string& out) {
    // A chart's dump is some ten thousand lines: room for them at once, not
    // in a score of copies as the text grows.
    out.reserve(out.size() + kChartDumpReserve);
    // The root prefix is empty, so header fields appear under their bare names, while nested ones
    // read like axes[0].length.
    Dump root{out, ""};
    dumpHeader(root, *chart);
    for (int i = 0; i < kChartAxisCount; ++i) dumpAxis(root.sub(indexed("axes", i)), chart->axes[i]);
    dumpCurve(root.sub("templateCurve"), chart->templateCurve);
    // Each slot is written, including those beyond curveCount, so the number of slot blocks does
    // not depend on how many curves are in use.
    for (int i = 0; i < kChartSlotCount; ++i) dumpCurve(root.sub(indexed("slots", i)), chart->slots[i]);
    dumpTableLayout(root.sub("tableLayout"), chart->tableLayout);
    // This bit of kindFlags means the store holds text cells. It selects the table dumpStore reads
    // and also leaves out the value matrix at the end.
    const bool textCells = (chart->kindFlags & 0x200) != 0;
    dumpStore(root.sub("dataStore"), chart->dataStore, textCells);
    if (!textCells) dumpMatrix(root.sub("valueMatrix"), chart->valueMatrix);
}

// Gives other code the quoting used in the dump, so strings formatted elsewhere can be compared
// with its lines directly.
std::string chartDumpQuote(const char* text) { return Dump::quote(text); }
