// Regina's REXX interface with the function, exit and memory calls.
#pragma once
#ifndef INCL_REXXSAA
#define INCL_REXXSAA
#endif
#include <rexxsaa.h>
