/*
 * Compares the column counts of a chart with the limits from getColumnRoleLimits and tells the
 * user about the first rule that is broken. The four public checks cover minimums and multiples,
 * maximums and forbidden roles, the pairing of X, Y and Z, and deviations, the last of them going
 * side by side through checkSideDeviations. Each returns 1 when its rules hold, or shows one
 * message and returns 0. The refuse helpers return that 0 themselves, so a check can return their
 * result directly. Nothing is stored between the checks.
 */
#include "chart/layout/rolerules.h"

#include <string>

#include "chart/layout/columncounts.h"
#include "chart/layout/rolelimits.h"
#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

// The group must not be 0; the caller asks only with a group above 1. A count of 0 is a multiple
// of each group, so a side without columns passes.
bool notMultiple(int32_t count, int32_t group) { return count % group != 0; }

// The deviation columns of a side ('L' or 'R'), in words.
std::string deviationRole(char side, bool xDeviation) {
    namespace a = ids::analysis;
    const StringId id = xDeviation ? (side == 'L' ? a::roleXDeviationLeft : a::roleXDeviationRight)
                                   : (side == 'L' ? a::roleDeviationLeft : a::roleDeviationRight);
    // Without the resource text the short English word is used, so the message still names a role.
    const char* words = getResString(id);
    return words ? words : (xDeviation ? "XDev" : "Dev");
}

// A role as the messages name it: the short names of the role line ("L Y",
// "U X") in words, which say the axis; "X", "Y" and "Z" as they are.
std::string inWords(const char* role) {
    namespace a = ids::analysis;
    constexpr struct {
        const char* code;
        StringId words;
    } kRoles[] = {{"L Y", a::roleYLeft},   {"R Y", a::roleYRight}, {"U X", a::roleXBottom}, {"O X", a::roleXTop},
                  {"L X", a::roleXBottom}, {"L Z", a::roleZFirst}, {"R Z", a::roleZSecond}};
    // The comparison goes through std::string because role is a plain pointer, and comparing
    // pointers would not compare the text.
    for (const auto& r : kRoles)
        if (std::string(role) == r.code) {
            const char* words = getResString(r.words);
            return words ? words : role;
        }
    // Text that is not a code passes unchanged, which lets the refuse helpers take the finished
    // words of deviationRole as well as codes.
    return role;
}

int16_t refuseGroup(const char* name, int32_t group, const char* role) {
    showMessage(ids::analysis::notColumnGroupMultiple, 1, name, group, inWords(role).c_str());
    return 0;
}

int16_t refuseTooFew(const char* name, int32_t minimum, const char* role) {
    showMessage(ids::analysis::tooFewRoleColumns, 1, name, minimum, inWords(role).c_str());
    return 0;
}

int16_t refuseTooMany(const char* name, int32_t maximum, const char* role) {
    showMessage(ids::analysis::tooManyRoleColumns, 1, name, maximum, inWords(role).c_str());
    return 0;
}

// `need` follows the refusal: what the chart takes instead, or nothing.
int16_t refuseRole(const char* name, const char* role, const char* need = "") {
    showMessage(ids::analysis::roleNotAllowed, 1, name, inWords(role).c_str(), need);
    return 0;
}

// The bars drawn from one Y column of a pair to the other take no
// deviation columns: the ends of a bar are the pair.
bool takesYPairsForDeviations(const ColumnRoleLimits* l) {
    // Matches the bar branch for options 0x30. A line kind with option 0x20 also has group 2, but
    // its total minimum is 1 and its deviation maxima are not 0.
    return l->columnGroup == 2 && l->minYTotal == 2 && l->maxDevLeft == 0 && l->maxDevRight == 0;
}

// A deviation column given to such a chart is refused with what the chart
// takes instead, before its Y columns are counted in pairs (a value column
// and its deviation are one Y column short of a pair).
int16_t refuseDeviationsForYPairs(const char* name, const ColumnTypeCounts* c, const ColumnRoleLimits* l) {
    // Here 1 means that nothing was refused and the caller goes on.
    if (!takesYPairsForDeviations(l) || (c->dev == 0 && c->dev2 == 0)) return 1;
    const char* need = getResString(ids::analysis::yPairsNotDeviations);
    return refuseRole(name, deviationRole(c->dev > 0 ? 'L' : 'R', false).c_str(), need ? need : "");
}

int16_t refuseMismatch(const char* name, const char* more, const char* fewer) {
    showMessage(ids::analysis::roleCountMismatch, 1, name, inWords(more).c_str(), inWords(fewer).c_str());
    return 0;
}

} // namespace

int16_t checkRoleMinimums(const char* name, const ColumnTypeCounts* c, const ColumnRoleLimits* l) {
    if (!refuseDeviationsForYPairs(name, c, l)) return 0;
    const int32_t g = l->columnGroup;
    if (g > 1) {
        // Each side is tested alone, not the sum: with group 3, 3 left and 3 right pass, while 4
        // left and 2 right are refused although they make 6.
        if (l->minYTotal != 0 && notMultiple(c->y, g)) return refuseGroup(name, g, "L Y");
        if (l->minYTotal != 0 && notMultiple(c->y2, g)) return refuseGroup(name, g, "R Y");
        if ((l->minY != 0 && notMultiple(c->y, g)) || (l->minY2 != 0 && notMultiple(c->y2, g)))
            return refuseGroup(name, g, "Y");
        if ((l->minX != 0 && notMultiple(c->x, g)) || (l->minX2 != 0 && notMultiple(c->x2, g)))
            return refuseGroup(name, g, "X");
        // Z columns follow the same group as Y where the kind asks for them: a line kind with Z
        // columns and option 0x20 wants them in twos.
        if (l->minZTotal != 0 && notMultiple(c->z, g)) return refuseGroup(name, g, "L Z");
        if (l->minZTotal != 0 && notMultiple(c->z2, g)) return refuseGroup(name, g, "R Z");
        if ((l->minZ != 0 && notMultiple(c->z, g)) || (l->minZ2 != 0 && notMultiple(c->z2, g)))
            return refuseGroup(name, g, "Z");
    }
    // The total of each axis stands before its sides, so the more general shortage is reported
    // first. With minYTotal 3 and minY 2, one left and one right Y column give the message for "Y"
    // with 3, not the one for "L Y" with 2.
    const struct {
        int32_t minimum;
        int32_t count;
        const char* role;
    } minimums[] = {
        {l->minYTotal, c->yTotal, "Y"}, {l->minY, c->y, "L Y"}, {l->minY2, c->y2, "R Y"},
        {l->minXTotal, c->xTotal, "X"}, {l->minX, c->x, "U X"}, {l->minX2, c->x2, "O X"},
        {l->minZTotal, c->zTotal, "Z"}, {l->minZ, c->z, "L Z"}, {l->minZ2, c->z2, "R Z"},
    };
    for (const auto& m : minimums)
        if (m.minimum != 0 && m.count < m.minimum) return refuseTooFew(name, m.minimum, m.role);
    return 1;
}

int16_t checkRoleMaximums(const char* name, const ColumnTypeCounts* c, const ColumnRoleLimits* l) {
    // A maximum of 0 means that the role is forbidden, so these tests run before the table below,
    // which would otherwise speak of too many columns with a limit of 0.
    if (l->maxY == 0 && c->y > 0) return refuseRole(name, "L Y");
    if (l->maxY2 == 0 && c->y2 > 0) return refuseRole(name, "R Y");
    // Columns on both X axes, both forbidden, give one message for X as a whole; the next two
    // lines name the single side.
    if (l->maxX == 0 && c->x > 0 && l->maxX2 == 0 && c->x2 > 0) return refuseRole(name, "X");
    if (l->maxX == 0 && c->x > 0) return refuseRole(name, "U X");
    if (l->maxX2 == 0 && c->x2 > 0) return refuseRole(name, "O X");
    if (l->maxDevLeft == 0 && c->dev > 0) return refuseRole(name, deviationRole('L', false).c_str());
    if (l->maxDevRight == 0 && c->dev2 > 0) return refuseRole(name, deviationRole('R', false).c_str());
    if (l->maxXDevLeft == 0 && c->xDev > 0) return refuseRole(name, deviationRole('L', true).c_str());
    if (l->maxXDevRight == 0 && c->xDev2 > 0) return refuseRole(name, deviationRole('R', true).c_str());

    const struct {
        int32_t maximum;
        int32_t count;
        const char* role;
    } maximums[] = {
        {l->maxY, c->y, "L Y"},   {l->maxY2, c->y2, "R Y"}, {l->maxX, c->x, "U X"},
        {l->maxX2, c->x2, "O X"}, {l->maxZ, c->z, "L Z"},   {l->maxZ2, c->z2, "R Z"},
    };
    // Nonzero deviation maxima are not in this table; checkDeviationColumns compares them.
    for (const auto& m : maximums)
        if (m.count > m.maximum) return refuseTooMany(name, m.maximum, m.role);

    if (l->bothZ == 0 && c->zBothSides) {
        showMessage(ids::analysis::bothSidesNotAllowed, 1, name, "Z");
        return 0;
    }
    // Needed besides the maxima: a line kind with option 0x20 allows 2 left and also 2 right Y
    // columns by number, but not both sides together.
    if (l->bothY == 0 && c->yBothSides) {
        showMessage(ids::analysis::bothSidesNotAllowed, 1, name, "Y");
        return 0;
    }
    if (l->bothX == 0 && c->xBothSides) {
        showMessage(ids::analysis::xBothSidesNotAllowed, 1, name, "X");
        return 0;
    }
    return 1;
}

int16_t checkPairedColumns(const char* name, const ColumnTypeCounts* c, const ColumnRoleLimits* l, int16_t pairedXY) {
    if (l->bothX) {
        // One X column serves all Y columns; from two on, the totals must agree. 1 X with 4 Y
        // passes, 3 X with 4 Y is refused with Y as the role that has more. With bothX on, the
        // tests further down are not reached.
        if (l->bothY && c->xTotal > 1 && c->xTotal != c->yTotal)
            return c->xTotal < c->yTotal ? refuseMismatch(name, "Y", "X") : refuseMismatch(name, "X", "Y");
        return 1;
    }
    if (l->pairBottomX && l->pairLeftY && l->maxX && c->x > 0) {
        // Without pairedXY and without top X columns, the bottom X columns are measured against
        // the Y columns of both sides, otherwise against the left ones alone. Take 2 X, 2 left Y
        // and 1 right Y: the first way compares 2 with 3 and refuses, the second compares 2 with 2
        // and passes.
        if (!pairedXY && c->x2 == 0) {
            if (c->x > c->yTotal) return refuseMismatch(name, "U X", "Y");
            if (c->x > 1 && c->x < c->yTotal) return refuseMismatch(name, "Y", "U X");
        } else if (c->x == 1) {
            if (c->y <= 0) return refuseMismatch(name, "U X", "L Y");
        } else {
            if (c->x > c->y) return refuseMismatch(name, "U X", "L Y");
            if (c->x < c->y) return refuseMismatch(name, "L Y", "U X");
        }
    }
    // A single top X column is shared by the right Y columns, so the counts must be equal only
    // from two on.
    if (l->pairTopX && l->pairRightY && l->maxX2 && c->x2 > 1) {
        if (c->x2 > c->y2) return refuseMismatch(name, "O X", "R Y");
        if (c->x2 < c->y2) return refuseMismatch(name, "R Y", "O X");
    }
    if (l->pairZ && l->pairAllY && l->pairAllX && l->keepZ && c->zTotal > 0) {
        // Z columns are accepted if they match the Y columns in number, or if the Y columns match
        // the bottom X columns. 1 Z, 2 Y and 2 X pass; 1 Z, 2 Y and 1 X are refused, and the
        // message asks for 2.
        if (c->zTotal != c->yTotal && c->yTotal != c->x) {
            // Every Y column wants a Z column of its own: the Z columns
            // needed are as many as the Y columns.
            showMessage(ids::analysis::zColumnsDoNotPair, 1, name, c->yTotal);
            return 0;
        }
    }
    return 1;
}

int16_t checkDeviationColumns(const char* name, const ColumnTypeCounts* c, const ColumnRoleLimits* l) {
    // Used only to choose the side named in the message about the total; the right side is named
    // as soon as it has a deviation column of some form.
    const bool right = c->dev2 || c->devMinus2 || c->devPlus2;
    if (l->checkDevTotal && c->devTotal > l->maxDevTotal)
        return refuseTooMany(name, l->maxDevTotal, deviationRole(right ? 'R' : 'L', false).c_str());
    if (l->checkXDevTotal && c->xDevTotal > l->maxXDevTotal)
        return refuseTooMany(name, l->maxXDevTotal, deviationRole(c->xDev2 > 0 ? 'R' : 'L', true).c_str());
    // A side is examined only if it has Y or X columns and the matching check switch is on. A
    // minimum such as minDevLeft therefore has no effect unless the limits also set a switch, as
    // the kind rows that raise it do.
    if ((c->y > 0 && (l->checkDevLeft || l->checkDevTotal)) || (c->x > 0 && (l->checkXDevLeft || l->checkXDevTotal))) {
        if (!checkSideDeviations(name, 'L', l->minDevLeft, l->maxDevLeft, l->minXDevLeft, l->maxXDevLeft, c->dev,
                                 c->devMinus, c->devPlus, c->xDev, c->y))
            return 0;
    }
    if ((c->y2 > 0 && (l->checkDevRight || l->checkDevTotal)) ||
        (c->x2 > 0 && (l->checkXDevRight || l->checkXDevTotal))) {
        if (!checkSideDeviations(name, 'R', l->minDevRight, l->maxDevRight, l->minXDevRight, l->maxXDevRight, c->dev2,
                                 c->devMinus2, c->devPlus2, c->xDev2, c->y2))
            return 0;
    }
    return 1;
}

int16_t checkSideDeviations(const char* name, char side, int32_t minDev, int32_t maxDev, int32_t minXDev,
                            int32_t maxXDev, int32_t dev, int32_t devMinus, int32_t devPlus, int32_t xDev,
                            int32_t yCount) {
    const std::string d = deviationRole(side, false);
    const std::string e = deviationRole(side, true);
    // This is a role code such as "L Y", which refuseMismatch turns into words.
    const std::string y = std::string(1, side) + " Y";
    const bool any = dev || devMinus || devPlus;
    // Symmetric columns count as the series; without them the minus columns do. Plus columns alone
    // give 0, so with minDev 1 they get past the next test and are refused as too few.
    const int32_t series = dev ? dev : devMinus;
    if ((minDev != 0 && !any) || (minXDev != 0 && xDev == 0)) {
        showMessage(ids::analysis::noDeviationColumns, 1, name);
        return 0;
    }
    // With a minimum of 0, the tests run only if there are deviation columns and the side allows
    // them.
    if (minDev != 0 || (maxDev != 0 && any)) {
        if (series < minDev) return refuseTooFew(name, minDev, d.c_str());
        if (dev && (devMinus || devPlus)) {
            showMessage(ids::analysis::deviationsBesideSymmetric, 1, name);
            return 0;
        }
        if (dev > maxDev) return refuseTooMany(name, maxDev, d.c_str());
        // Each symmetric deviation column needs a Y column on its side: 3 deviations with 2 Y
        // columns are refused.
        if (dev > yCount) return refuseMismatch(name, d.c_str(), y.c_str());
    }
    if (minXDev != 0 || (maxXDev != 0 && xDev > 0)) {
        if (xDev > maxXDev) return refuseTooMany(name, maxXDev, e.c_str());
        // X deviations too are measured against the Y columns of the side, not against its X
        // columns.
        if (xDev > yCount) return refuseMismatch(name, e.c_str(), y.c_str());
        if (xDev < minXDev) return refuseTooFew(name, minXDev, e.c_str());
    }
    return 1;
}
