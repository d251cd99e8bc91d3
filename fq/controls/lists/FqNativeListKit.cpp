/*
 * Registers common-control classes, makes event bags and splits cell texts for the native lists.
 */
#include "FqNativeListKit.h"

void FqRegisterCommonControls(DWORD classes)
{
    static DWORD done = 0;
    // done gathers the class bits of earlier calls; only a request with a new bit reaches the
    // system.
    if ((done & classes) == classes)
        return;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), classes};
    ::InitCommonControlsEx(&controls);
    done |= classes;
}

atl::CComPtr<IJvData> FqNewEventBag()
{
    atl::CComPtr<IJvData> bag;
    Util::Data::CreateJvData(&bag);
    return bag;
}

std::vector<std::wstring> FqSplitCells(const wchar_t *texts)
{
    std::vector<std::wstring> pieces;
    if (!texts)
        return pieces;
    const std::wstring all(texts);
    size_t start = 0;
    for (;;) {
        const size_t bar = all.find(L'|', start);
        // An empty piece is kept: "a||b" gives three pieces and "a|" gives two, so positions keep
        // matching columns.
        pieces.push_back(all.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            return pieces;
        start = bar + 1;
    }
}
