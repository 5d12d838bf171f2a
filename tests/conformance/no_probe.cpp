// A driver with no probe of its own: every case that needs one is skipped by name.

#include "tests/conformance/probe.h"

const DriverProbe driver_probe = {};
