// operator new of the analysis, wrapped (linker --wrap) so that a test can make
// the n-th allocation from now throw std::bad_alloc (tests/support/allocfail).
#include <cstddef>
#include <new>

#include "tests/support/allocfail.h"

extern "C" void* __real__Znwm(std::size_t size);

extern "C" void* __wrap__Znwm(std::size_t size) {
    if (shouldFailAllocation()) throw std::bad_alloc();
    return __real__Znwm(size);
}
