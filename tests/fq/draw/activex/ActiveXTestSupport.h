// The apartment, the test control classes and host windows of the site and Flash tests.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include "TestActiveXControl.h"

// A visible popup window to host controls in; its update region shows the repaints that reached it.
struct HostWindow {
    HWND hwnd = nullptr;
    HostWindow(int x = 40, int y = 40, int w = 320, int h = 240)
    {
        hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, x, y, w,
                               h, nullptr, nullptr, nullptr, nullptr);
        Validate();
    }
    ~HostWindow()
    {
        if (hwnd)
            DestroyWindow(hwnd);
    }
    void Validate()
    {
        UpdateWindow(hwnd);
        ValidateRect(hwnd, nullptr);
    }
    bool HasUpdate() const { return GetUpdateRect(hwnd, nullptr, FALSE) != FALSE; }
    COLORREF Pixel(int x, int y) const
    {
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    }
};

class ActiveXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        m_classes = new TestControlClasses();
        m_aliveBefore = TestControl::alive;
    }
    void TearDown() override
    {
        EXPECT_EQ(m_aliveBefore, TestControl::alive) << "every control was let go";
        delete m_classes;
        OleUninitialize();
    }

    TestControlClasses *m_classes = nullptr;
    int m_aliveBefore = 0;
};
