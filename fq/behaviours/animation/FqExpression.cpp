/*
 * Evaluates the text in one pass with a stack of values and a stack of operators. A character
 * extends a number, acts as a sign, opens a parenthesis, or is an operator that first reduces the
 * waiting operators of equal or higher priority. operandDue decides between sign and operator. The
 * end mark, fed in as one extra character, has the lowest priority and so reduces what is left,
 * after which exactly one value must remain.
 */
#include "FqExpression.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace {

const wchar_t kEnd = L'#';    // the end mark, an operator of the lowest priority
const wchar_t kNegate = 1;    // a sign before a parenthesis, applied to one value

// ")" ranks just above "(", so it reduces the operators inside a parenthesis and stops at its
// opening. Unknown characters share priority 0 with the end mark.
int Priority(wchar_t c)
{
    switch (c) {
    case kNegate:
        return 6;
    case L'*':
    case L'/':
        return 5;
    case L'+':
    case L'-':
        return 4;
    case L'%':
        return 3;
    case L')':
        return 2;
    case L'(':
        return 1;
    default:
        return 0;
    }
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int Apply(wchar_t op, int a, int b)
{
    // Unsigned arithmetic gives a defined wrap where signed overflow would be undefined:
    // 2147483647 + 1 becomes -2147483648.
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case L'+':
        return static_cast<int>(ua + ub);
    case L'-':
        return static_cast<int>(ua - ub);
    case L'*':
        return static_cast<int>(ua * ub);
    case L'/':
        return (b == 0 || (a == INT_MIN && b == -1)) ? 0 : a / b;
    case L'%':
        return (b == 0 || (a == INT_MIN && b == -1)) ? 0 : a % b;
    default:
        return 0;
    }
}

bool Fail(std::wstring *error, const std::wstring &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool EvaluateExpression(const std::wstring &text, int *result, std::wstring *error)
{
    std::vector<int> values;
    std::vector<wchar_t> ops;
    long long number = 0;
    bool inNumber = false, negative = false, operandDue = true;
    const size_t length = text.size();
    for (size_t i = 0; i <= length; ++i) {
        const wchar_t c = i < length ? text[i] : kEnd;
        if (IsDigit(c)) {
            number = number * 10 + (c - L'0');
            // One more than INT_MAX is let through because the sign is applied later: -2147483648
            // fits, while the same digits without a minus fail below. Checking at each digit also
            // keeps the accumulator from overflowing.
            if (number > static_cast<long long>(INT_MAX) + 1)
                return Fail(error, L"number out of range in \"" + text + L"\"");
            inNumber = true;
            continue;
        }
        if (inNumber) {
            long long value = negative ? -number : number;
            if (value > INT_MAX)
                return Fail(error, L"number out of range in \"" + text + L"\"");
            values.push_back(static_cast<int>(value));
            number = 0;
            inNumber = negative = false;
            operandDue = false;
        }
        if (i < length && operandDue && (c == L'-' || c == L'+')) {
            // A sign directly before a digit becomes part of the number; otherwise a minus waits
            // as kNegate for the value that follows, and a plus is dropped.
            if (i + 1 < length && IsDigit(text[i + 1]))
                negative = c == L'-';
            else if (c == L'-')
                ops.push_back(kNegate);
            continue;
        }
        if (c == L'(') {
            ops.push_back(c);
            operandDue = true;
            continue;
        }
        while (!ops.empty()) {
            const wchar_t top = ops.back();
            // Equal priority reduces as well, which makes operators group from the left: in 8-3-2
            // the second minus first turns 8-3 into 5, and the result is 3.
            if (Priority(top) < Priority(c))
                break;
            // Only a character of priority 0 gets this far, so an unclosed parenthesis is dropped
            // here: "(1+2" gives 3.
            if (top == L'(') {
                ops.pop_back();
                continue;
            }
            const size_t needed = top == kNegate ? 1 : 2;
            if (values.size() < needed)
                break;
            ops.pop_back();
            if (top == kNegate) {
                values.back() = static_cast<int>(0u - static_cast<uint32_t>(values.back()));
                continue;
            }
            const int b = values.back();
            values.pop_back();
            values.back() = Apply(top, values.back(), b);
        }
        if (c == L')') {
            if (!ops.empty())
                ops.pop_back();
            // A closed parenthesis is a finished operand, so the minus in (5)-2 subtracts instead
            // of being taken as a sign.
            operandDue = false;
        } else {
            ops.push_back(c);
            operandDue = true;
        }
    }
    // An empty text leaves no value, and "(1)(2)" leaves two because no operator joins them.
    if (values.size() != 1)
        return Fail(error, L"\"" + text + L"\" does not reduce to one value");
    *result = values.front();
    return true;
}
