// Helpers of the draw-object tests: an offscreen canvas whose pixels are read back, data nodes for
// ParseAttributes, creation by creation key, and a fixture that puts the process-wide colorize triples
// back to zero.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "jv/JvData.h"
#include "pentrix/Pentrix.h"
#include "TestCanvas.h"
#include "FqDraw.h"


IJvData *NewNode();

HRESULT CreateByKey(REFGUID key, void **out);

// The object of a creation key as interface I, with one reference; null when it could not be made.
template <class I>
I *CreateDraw(REFGUID key)
{
    I *out = nullptr;
    if (FAILED(CreateByKey(key, reinterpret_cast<void **>(&out))))
        return nullptr;
    return out;
}

ULONG RefCountOf(IUnknown *object);

// Restores the user and skin colorize triples to zero around each test.
class ColorizeTest : public ::testing::Test {
protected:
    void TearDown() override;
};

// The ARGB colour shifted as a colorized draw object shifts it: skin triple first unless userOnly.
DWORD ExpectedColorized(DWORD argb, bool userOnly, const double user[3], const double skin[3]);
