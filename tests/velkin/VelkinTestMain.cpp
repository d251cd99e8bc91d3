// Velkin's tests; started with "--helper" this program is one of their helper processes instead.
#include <gtest/gtest.h>

#include <string.h>

#include "VelkinTestSupport.h"

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "--helper") == 0) return RunHelper(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
