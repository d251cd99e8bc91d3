/*
 * Cuts a template into literal and reference segments in one pass with a three-state scan. Each
 * "$" ends the segment being collected and switches between literal and reference; what is left at
 * the end is added as a literal.
 */
#include "FqDataTemplate.h"

namespace {

enum class ScanState { Literal, Escaped, Reference };

const wchar_t kReferenceMark = L'$';
const wchar_t kEscapeMark = L'^';

} // namespace

std::vector<FqTemplateSegment> FqSplitTemplate(LPCWSTR text)
{
    std::vector<FqTemplateSegment> segments;
    CJvStringW current;
    ScanState state = ScanState::Literal;
    for (LPCWSTR p = text ? text : L""; *p; ++p) {
        const wchar_t c = *p;
        switch (state) {
        case ScanState::Literal:
            if (c == kEscapeMark) {
                state = ScanState::Escaped;
            } else if (c == kReferenceMark) {
                // Added even when empty: "$a.b$" gives an empty literal, the reference "a.b" and a
                // last empty literal.
                segments.push_back(FqTemplateSegment{false, current});
                current.Empty();
                state = ScanState::Reference;
            } else {
                current += c;
            }
            break;
        case ScanState::Escaped:
            // Taken as it is, so "^$5" gives the literal "$5"; a "^" that ends the text adds
            // nothing.
            current += c;
            state = ScanState::Literal;
            break;
        case ScanState::Reference:
            if (c == kReferenceMark) {
                segments.push_back(FqTemplateSegment{true, current});
                current.Empty();
                state = ScanState::Literal;
            } else {
                current += c;
            }
            break;
        }
    }
    segments.push_back(FqTemplateSegment{false, current});
    return segments;
}
