// The table of help panels by command, kept sorted by command so that a
// lookup is a binary search.
#include "shell/helppanels.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// One row of the table: command is the sort key and must be unique, while a panel may occur in
// several rows, as 11002 does for commands 24, 160 and 164.
struct CommandPanel {
    int16_t command;
    int32_t panel;
};

// Commands that share a panel are listed once each.
constexpr CommandPanel kPanels[] = {
    {23, 11001},  {24, 11002},  {26, 11004},  {27, 11005},  {28, 11006},  {29, 11012},  {31, 11007},  {32, 11008},
    {33, 11009},  {34, 11016},  {36, 11018},  {38, 11019},  {39, 11010},  {40, 11011},  {41, 11021},  {49, 11013},
    {51, 11108},  {52, 11109},  {54, 11101},  {55, 11102},  {56, 11103},  {58, 11104},  {60, 11105},  {61, 11106},
    {62, 11107},  {64, 11113},  {65, 11114},  {67, 11211},  {68, 11212},  {69, 11214},  {71, 11203},  {72, 11204},
    {74, 11210},  {76, 11201},  {77, 11202},  {78, 11205},  {80, 11206},  {81, 11207},  {83, 11208},  {84, 11213},
    {85, 11209},  {87, 11301},  {88, 11314},  {90, 11302},  {91, 11303},  {92, 11304},  {93, 11305},  {94, 11306},
    {96, 11309},  {97, 11311},  {98, 11312},  {100, 11310}, {102, 11313}, {104, 11401}, {105, 11402}, {106, 11405},
    {107, 11406}, {109, 11403}, {110, 11404}, {112, 11407}, {113, 11408}, {116, 11409}, {118, 11412}, {119, 11413},
    {121, 11510}, {122, 11511}, {124, 11501}, {125, 11502}, {126, 11504}, {127, 11503}, {129, 11505}, {130, 11506},
    {133, 11507}, {134, 11508}, {135, 11509}, {137, 11602}, {139, 11603}, {140, 11620}, {141, 11604}, {142, 11605},
    {143, 11606}, {145, 11619}, {146, 11607}, {147, 11608}, {148, 11609}, {149, 11612}, {150, 11610}, {151, 21641},
    {153, 11613}, {154, 11617}, {155, 11614}, {156, 11615}, {158, 11618}, {160, 11002}, {161, 11014}, {163, 11014},
    {164, 11002}, {165, 11621}, {166, 11215}, {168, 11116}, {169, 11115}, {170, 11601}, {171, 11701}, {173, 11702},
    {174, 11703}, {175, 11704}, {177, 11705}, {178, 11706}, {179, 11707},
};

// Compares each row with the one before it; the >= rejects a repeated command as well as a
// descending one.
constexpr bool isSorted() {
    for (std::size_t i = 1; i < std::size(kPanels); ++i)
        if (kPanels[i - 1].command >= kPanels[i].command) return false;
    return true;
}
// The binary search could miss a listed command if the rows were out of order, so a row added in
// the wrong place stops the build.
static_assert(isSorted(), "the help panel table is sorted by command, each command once");

} // namespace

// Finds the first row whose command is not below the one asked for, then checks that it is an
// exact match. Command 24 gives 11002. Command 25 lands on the row of 26, which differs, so the
// default 10001 is returned. Command 200 runs past the last row, which is why the end is tested
// before the row is read.
int32_t getCommandHelpPanel(int16_t command) {
    const auto* end = std::end(kPanels);
    const auto* it = std::lower_bound(std::begin(kPanels), end, command,
                                      [](const CommandPanel& p, int16_t c) { return p.command < c; });
    return it != end && it->command == command ? it->panel : kDefaultHelpPanel;
}
