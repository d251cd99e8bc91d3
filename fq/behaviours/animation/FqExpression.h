// The integer expressions of formulas, evaluated by our own small operator-stack parser (no script
// engine): 32-bit signed values, + - * / % and parentheses, with the precedence formulas in markup are
// written for: "*" and "/" above "+" and "-", and "%" below them (7%3+1 is 7 % 4). A "-" or "+" where an
// operand is due is a sign (2*-3 is -6). Any other character acts as an operator whose result is 0, and
// one that never finds two values is ignored (2x3 gives 0, 12ab gives 12). Unbalanced parentheses are
// forgiven. Sums, differences and products wrap at 32 bits; division and remainder by zero, and the
// smallest value divided by -1, give 0.
#pragma once

#include <string>

// True with *result when the text reduces to one value. False, *result untouched and *error (when
// given) saying why, when it does not (an empty text, an operator without its operands) or a number
// does not fit in 32 bits.
bool EvaluateExpression(const std::wstring &text, int *result, std::wstring *error = nullptr);
