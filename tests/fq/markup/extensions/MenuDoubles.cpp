/*
 * Plugs the menu doubles into the framework's custom object factory: two creation keys yield new
 * doubles, and the factory returns false for other keys or an unsupported interface.
 */
#include "MenuDoubles.h"

#include "fq/FqObjectApi.h"
#include "FqMenu.h"

namespace {

BOOL MenuFactory(REFGUID key, REFIID iid, void **out)
{
    atl::CComPtr<IUnknown> made;
    if (IsEqualGUID(key, kIidFqMenuEx))
        made = NewDouble<TestMenuEx, IFqElement>();
    else if (IsEqualGUID(key, kIidFqMenuItemEx))
        made = NewDouble<TestMenuItemEx, IFqElement>();
    return made && SUCCEEDED(made->QueryInterface(iid, out));
}

} // namespace

void InstallMenuDoubles() { Util::Fq::SetCustomObjectFactory(&MenuFactory); }

void RemoveMenuDoubles() { Util::Fq::SetCustomObjectFactory(nullptr); }
