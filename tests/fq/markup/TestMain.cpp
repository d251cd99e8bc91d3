// The markup tests run in one apartment (MSXML and the window classes need COM on the test thread),
// with stand-ins of the theme and config-agent managers.
#include <gtest/gtest.h>

#include <windows.h>

#include "MarkupFakes.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    OleInitialize(nullptr);
    // Before anything asks for the services, so that no real one is made first.
    RegisterMarkupFakes();
    int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
