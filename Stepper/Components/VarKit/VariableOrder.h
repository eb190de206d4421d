#pragma once
// The order the debugger's variable windows keep their rows in: names in natural order (runs of
// digits compare by their value, so [2] comes before [10]), and records of one name by the
// engine's id.

#include "Stepper/Components/VarsParser/PhpVariable.h"

#include <string_view>

namespace QM::Stepper
{

// Negative, zero or positive as a sorts before, together with or after b. Runs of digits
// compare by value however long they are (millisecond timestamps are common array keys);
// leading zeros do not count, so "a01" and "a1" are equal. Other characters compare by their
// UTF-16 code, and a text that ends first is the smaller.
int CompareNatural(std::wstring_view a, std::wstring_view b);

// The variable order: by name in natural order; records whose names are the same text by id.
bool operator<(const CPhpVariable& a, const CPhpVariable& b);

} // namespace QM::Stepper
