// The themed markup tests run in one apartment (MSXML and the window classes need COM on the test
// thread), with the real theme and config-agent managers.
#include <gtest/gtest.h>

#include <windows.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    OleInitialize(nullptr);
    int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
