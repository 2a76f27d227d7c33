// Regina's interface for external functions: the function contract,
// result memory, the variable pool and the registration of functions.
#pragma once
#ifndef INCL_RXSHV
#define INCL_RXSHV
#endif
#ifndef INCL_RXFUNC
#define INCL_RXFUNC
#endif
#include <rexxsaa.h>
