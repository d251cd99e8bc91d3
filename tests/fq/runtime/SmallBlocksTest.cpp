// Fq's operator new and delete end in the module's small blocks.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "common/SmallBlocks.h"

TEST(SmallBlocks, TheModulesNewAndDeleteEndInThem)
{
    const size_t before = SmallBlocks::Live();
    auto *one = new int(7);
    auto *many = new char[100];
    std::unique_ptr<std::set<int>> tree(new std::set<int>{1, 2, 3});
    EXPECT_TRUE(SmallBlocks::Owns(one));
    EXPECT_TRUE(SmallBlocks::Owns(many));
    EXPECT_TRUE(SmallBlocks::Owns(tree.get()));
    EXPECT_EQ(before + 6, SmallBlocks::Live()); // the set's three nodes among them
    delete one;
    delete[] many;
    tree.reset();
    EXPECT_EQ(before, SmallBlocks::Live());
}
