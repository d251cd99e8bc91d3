// The manual update's query: "QUERY_MODE" 3 with the module tail; newer packages go to the data
// centre's package map.
#pragma once

#include "UpdateQueryBase.h"

class CMUQueryLogic : public CUpdateQueryBase
{
public:
    // owner: not owned. dataCenter: not owned; null takes the application's.
    explicit CMUQueryLogic(IUpdateQueryResult* owner, CUpdateDataCenter* dataCenter = nullptr);
    ~CMUQueryLogic() override;

    // A request that cannot be built or sent ends the query with result 3 (the workflow would
    // otherwise wait for a result that never comes).
    int QueryUpdate() override;
    void HandleQueryResult(int endCode) override;
};
