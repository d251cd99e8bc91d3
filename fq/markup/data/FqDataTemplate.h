// The text templates of the data setter: literal text with $source.path$ references; "^" escapes the
// next character outside a reference.
#pragma once

#include <vector>

#include "jv/JvString.h"

struct FqTemplateSegment {
    bool reference;
    CJvStringW text;
};

// The segments in order. An unclosed reference ends as literal text, without its "$".
std::vector<FqTemplateSegment> FqSplitTemplate(LPCWSTR text);
