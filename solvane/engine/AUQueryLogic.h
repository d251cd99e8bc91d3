// The automatic update's query: "QUERY_MODE" 0 with the module tail. The answer is kept in
// "pkginfo.db" and "Flag2" of AUStat.ini says what the next run does: 2 ask the server, 1 evaluate
// the stored answer, 0 nothing to do. The evaluation chooses the packages of the highest strategy
// group and the run's update strategy ("nServerUpdateStrategy").
#pragma once

#include "UpdateQueryBase.h"

// "Flag2" of AUStat.ini.
enum
{
    AUFLAG2_NOTHING = 0,
    AUFLAG2_STORED = 1,
    AUFLAG2_ASK_SERVER = 2,
};

// Answers of CAUQueryLogic::EvaluateStoredPackages.
enum
{
    AUEVAL_TAKEN = 0,
    AUEVAL_NOTHING = 1,
    AUEVAL_FAILED = -1,
};

// Package strategy codes the automatic logic rewrites.
enum
{
    PKGSTRATEGY_PROMPT_DOWNLOADNOPROMPT = 1,
    PKGSTRATEGY_PROMPT_DOWNLOADPROMPT = 2,
    PKGSTRATEGY_FORCE_DOWNLOADNOPROMPT = 3,
    PKGSTRATEGY_FORCE_DOWNLOADPROMPT = 4,
};

class CAUQueryLogic : public CUpdateQueryBase
{
public:
    // owner: not owned. dataCenter: not owned; null takes the application's.
    explicit CAUQueryLogic(IUpdateQueryResult* owner, CUpdateDataCenter* dataCenter = nullptr);
    ~CAUQueryLogic() override;

    int QueryUpdate() override;
    void HandleQueryResult(int endCode) override;

    // 0 when the download started, non-zero otherwise.
    int DoRealQueryUpdate();
    // AUEVAL_*: packages were put into the data centre, nothing to offer, or failure.
    int EvaluateStoredPackages();

private:
    typedef CList<tagUPDATEPKGINFO*, tagUPDATEPKGINFO*> CPkgList;

    BOOL LoadStoredPackages(CUpdatePkgInfoMap& map, BYTE& updateFirst, int& group);
    BOOL TakeVersionPackage(CPkgList& versions, CUpdatePkgInfoMap& map, BOOL& prompt);
    BOOL TakeUpdatePackages(CPkgList& others, CPkgList& mainPackages, BOOL takeMain, CUpdatePkgInfoMap& map,
                            BOOL& prompt);
    void ChooseServerStrategy(int group, BOOL prompt);
    static void FreePackageMap(CUpdatePkgInfoMap& map);
    // Moves a record of the map into the data centre unless it holds one of that GUID.
    void MoveToDataCenter(tagUPDATEPKGINFO* pkg, BOOL& prompt);
};
