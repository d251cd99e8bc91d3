// What the module update workflow needs of an update strategy: start it, save and restore where it
// stands, and hear how it ended. The strategies themselves register a creator with
// SetUpdateStrategyFactory; while none is registered no strategy can be created.
#pragma once

#include "EngineMfc.h"

// How a strategy reports its end: 0 complete, 1 stopped or postponed by the user, 2 failed.
class IUpdateStrategyExit
{
public:
    virtual void OnStrategyExit(int code, int value) = 0;

protected:
    ~IUpdateStrategyExit() {}
};

// "nServerUpdateStrategy" values.
enum
{
    UPDATESTRATEGY_MANUAL = 0,
    UPDATESTRATEGY_AU_PROMPT_DNP = 1,
    UPDATESTRATEGY_AU_PROMPT_DP = 2,
    UPDATESTRATEGY_AU_FORCE_DNP = 3,
    UPDATESTRATEGY_AU_FORCE_DP = 4,
    UPDATESTRATEGY_AU_FORCE_NP = 5,
    UPDATESTRATEGY_VERSION = 6,
};

class CUpdateStrategyBase
{
public:
    virtual ~CUpdateStrategyBase() {}
    virtual void Start() = 0;
    virtual BYTE GetActivity() const = 0;
    virtual void SetActivity(BYTE activity) = 0;
    // The GUIDs of the packages the user or the strategy chose.
    virtual void GetPackageList(CStringList& guids) const = 0;
    virtual void SetPackageList(const CStringList& guids) = 0;
};

// Creates the strategy of an "nServerUpdateStrategy" value (0 to 6) reporting to owner (not owned);
// null when it cannot.
typedef CUpdateStrategyBase* (*PFNCREATEUPDATESTRATEGY)(int strategy, IUpdateStrategyExit* owner);

void SetUpdateStrategyFactory(PFNCREATEUPDATESTRATEGY factory);
PFNCREATEUPDATESTRATEGY GetUpdateStrategyFactory();
