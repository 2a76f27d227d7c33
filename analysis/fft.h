// Complex and real fast Fourier transforms on 1-based arrays of doubles.
#pragma once

namespace analysis {

// Transforms count complex values (data[1..2·count], real and imaginary parts
// interleaved; count a power of two) in place: value k becomes
// sum over j of h_j·exp(±2πi·(j−1)(k−1)/count), + when forward is non-zero,
// − otherwise. No factor 1/count in either direction. Returns 1.
int complexFft(double* data, int count, int forward);

// Real transform of the 2·count samples data[1..2·count] (count a power of
// two). Forward: the non-negative-frequency half in packed form (data[1] the
// value at frequency 0, data[2] the one at frequency count, then real and
// imaginary parts of frequencies 1..count−1), sign as complexFft forward.
// Inverse: from that packed form back to the samples times count. Returns 1.
int realFft(double* data, int count, int forward);

} // namespace analysis
