#pragma once
// Numbers as the DirectX text mesh files carry them.
#include <string>

// The value rounded to 7 significant digits and written with exactly 5 decimals ("0.50000",
// "123.45680", "-0.50000"), always with "." whatever the user's locale; a value of 10 000 000 or
// more in magnitude (or not finite) in exponent form ("1.234568E+07"). A value that rounds to
// zero is written without a minus sign.
std::string FormatXFloat(float value);
