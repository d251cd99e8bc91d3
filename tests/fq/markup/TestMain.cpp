// The markup tests run in one apartment (MSXML and the window classes need COM on the test thread),
// with stand-ins of the theme and config-agent managers.
#include <gtest/gtest.h>

#include <windows.h>

#include "fq/FqObjectApi.h"
#include "runtime/FqRegistry.h"

#include "MarkupFakes.h"

namespace {

template <class T, class I> HRESULT MakeFake(void **out)
{
    *out = static_cast<I *>(new T());
    return S_OK;
}

void RegisterMarkupFakes()
{
    Util::Fq::RegisterService(IID_IFqThemeMgr, &MakeFake<ThemeMgrFake, IFqThemeMgr>);
    Util::Fq::RegisterService(IID_IFqConfigAgentMgr, &MakeFake<ConfigAgentMgrFake, IFqConfigAgentMgr>);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    OleInitialize(nullptr);
    // Before anything asks for the services, so that no real one is made first.
    RegisterMarkupFakes();
    int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
