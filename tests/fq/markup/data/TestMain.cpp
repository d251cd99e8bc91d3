// The data tests run in one apartment: the type definitions and the theme documents are read with MSXML.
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
