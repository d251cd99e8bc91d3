// The version update's query: "QUERY_MODE" 1 without the module tail; only packages of the main
// module that are not assist packages are taken.
#pragma once

#include "UpdateQueryBase.h"

class CVUQueryLogic : public CUpdateQueryBase
{
public:
    // owner: not owned. dataCenter: not owned; null takes the application's.
    explicit CVUQueryLogic(IUpdateQueryResult* owner, CUpdateDataCenter* dataCenter = nullptr);
    ~CVUQueryLogic() override;

    // Result 3 when not ready or when the request cannot be built or sent.
    int QueryUpdate() override;
    void HandleQueryResult(int endCode) override;
};
