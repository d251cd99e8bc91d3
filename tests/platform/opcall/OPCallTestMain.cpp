// The channel tests; started with "--peer" this program is one of their peer processes instead.
#include <gtest/gtest.h>

#include <string.h>

#include "OPCallPeer.h"

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "--peer") == 0) return RunPeer(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
