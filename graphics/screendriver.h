// The screen driver of device kind 0 as the driver table sees it.
#pragma once

struct VgcDriver;

// The screen driver (built on platform/gpi, above this library) sets this
// before initVgcDrivers registers it as kind 0; while it is null, kind 0 has
// no driver and opening it fails.
extern const VgcDriver* screenVgcDriver;
