// The floating-point unit's precision control.
#pragma once

namespace Platform {

// Sets the x87 precision control to extended (64-bit significand); the rounding mode and the
// exception masks are left as they are. A no-op where there is no x87 unit.
void SetExtendedPrecision();

// The x87 precision-control field (0 single, 2 double, 3 extended); 3 where there is no x87.
int PrecisionControl();

}  // namespace Platform
