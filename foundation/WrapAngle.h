#pragma once
// Angles in degrees brought back into 0..360 by one turn either way, as the aspect bands of the
// texture layers and of the object placement store them: below 0 gains 360, then 360 or more
// loses 360 (so 360 becomes 0 and 720 becomes 360).
inline float WrapAngle360(float degrees) {
  if (degrees < 0) degrees += 360.0f;
  if (degrees >= 360.0f) degrees -= 360.0f;
  return degrees;
}
