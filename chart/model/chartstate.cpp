// Derivation of the chain and joined-axes state bits.
#include "chart/model/chartstate.h"

// Clears the two derived bits and rebuilds them from kind and subtype, so a repeated call gives
// the same result and the other bits of stateFlags stay as they were.
void deriveStateFlags(Chart* chart) {
    constexpr uint32_t chains = chartstate::axisChains;
    constexpr uint32_t joined = chartstate::joinedFurtherAxes;
    uint32_t& state = chart->stateFlags;
    const int16_t subtype = chart->subtype;
    state &= ~(chains | joined);
    switch (chart->kind) {
        case chartKindLine2: state |= chains | joined; break;
        case chartKindLine:
            state |= (chart->templateCurve.options6 & 0x08) ? joined : chains | joined;
            if (subtype == 7 || subtype == 10) state &= ~chains;
            break;
        case chartKindBar:
            state |= joined;
            if (subtype != 14) state |= chains | joined;
            break;
        case chartKindSpecial:
            if ((subtype >= 3 && subtype <= 6) || subtype == 11) state |= chains | joined;
            if (subtype == 7 || subtype == 8 || (subtype >= 13 && subtype <= 16)) state |= joined;
            break;
        default: break;
    }
    // Comes after the switch because it overrides it: with this kind bit set, neither derived bit
    // survives, whatever the kind.
    if (chart->kindFlags & 0x1) state &= ~(chains | joined);
}
