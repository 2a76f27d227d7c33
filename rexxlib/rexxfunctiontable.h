// The 63 functions of the library by their REXX names, in the order in
// which QrLoadFuncs registers them.
#pragma once
#include <span>
#include <string_view>

#include "rexxlib/rexxinterpreter.h"

struct RexxFunctionEntry {
    std::string_view name;
    RexxFunctionHandler* function;
};

std::span<const RexxFunctionEntry> rexxFunctionTable();
