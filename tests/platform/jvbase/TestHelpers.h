// Small helpers shared by the jvbase tests.
#pragma once

#include <windows.h>
#include <string>

#include "jv/JvData.h"

// Holds one reference and releases it.
template <class T>
class Ref {
public:
    Ref() : p(nullptr) {}
    ~Ref() { if (p) p->Release(); }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }
    T* p;
};

// The source tree seen from Wine (Z: is the Unix root).
inline std::wstring SourcePath(const char* relative)
{
    std::string s = std::string("Z:") + FQ_SOURCE_DIR + "/" + relative;
    std::wstring w(s.begin(), s.end());
    for (auto& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

#define EXPECT_FAILED(expr) EXPECT_TRUE(FAILED(expr)) << #expr
