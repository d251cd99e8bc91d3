// The parent of a child workflow in the engine tests: records the exits its child posts.
#pragma once

#include "WorkFlowEngine.h"

#include <utility>
#include <vector>

class CParentDouble : public IWorkFlowBase
{
public:
    int Start(int, int) override { return 0; }
    int Next(int, int) override { return 0; }
    int OnResult(int, int) override { return 0; }
    int Exit(int, int) override { return 0; }
    int OnChildExit(int code, int value) override
    {
        exits.push_back({code, value});
        return 0;
    }
    std::vector<std::pair<int, int>> exits;
};
