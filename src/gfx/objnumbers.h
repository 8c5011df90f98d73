#pragma once

// The two number readers of the OBJ loader. Each reads the number at the start of the text
// [begin, end) exactly as a std::istringstream holding that text reads it in the classic
// locale (libstdc++), and ignores whatever follows the number. They return where the number
// ends, or nullptr where the stream's read fails, and then leave `value` alone.

// As `stream >> value` for a float: optional sign, digits with an optional decimal point,
// optional exponent. "1.5abc" reads 1.5, "0x10" reads 0; "inf", "nan", "1e", "1e+" and values
// beyond the float range do not read, values too small for a float read as 0 or a denormal.
const char *readObjFloat(const char *begin, const char *end, float &value);

// As `stream >> std::dec >> value` for an int: optional sign, then decimal digits; a leading
// zero does not make the number octal ("010" is ten), "3x" reads 3, "0x5" reads 0, and values
// outside the int range do not read.
const char *readObjInt(const char *begin, const char *end, int &value);
