#pragma once
// Decimal literals of the expression language, independent of the process locale.

#include <string_view>

namespace tavrolin {

// Converts a scanned decimal literal: optional "-", digits with at most one decimal
// point, optional exponent. The first "," counts as a decimal point. The whole text must
// convert; false otherwise (also when the value is out of the extended range).
bool ParseDecimalLiteral(std::string_view Text, long double& Value);

}  // namespace tavrolin
