#include "FqDataSourceAgents.h"

#include <vector>

#include "jv/JvString.h"
#include "runtime/FqExtensionAgents.h"
#include "runtime/FqLog.h"

namespace {

const int kAssertLevel = 2;

} // namespace

HRESULT FqCreateProviderFromAgents(LPCWSTR type, IJvData *param, IJvExtensionAgentMatch *match,
                                   atl::CComPtr<IUnknown> &provider)
{
    provider = nullptr;
    std::vector<atl::CComPtr<IUnknown>> agents =
        FqCollectServiceAgents(IID_IFqDataSourceAgent, match, IID_IFqDataSourceAgent);
    CJvBSTR typeText(type ? type : L"");
    for (IUnknown *agent : agents) { // borrowed from the list
        IUnknown *made = nullptr;
        HRESULT hr = static_cast<IFqDataSourceAgent *>(agent)->CreateSource(typeText, param, &made);
        if (FAILED(hr)) {
            // Its out value is not trusted: a failing agent may leave anything there.
            LogPrintf(JV_LOG_HERE, kAssertLevel, L"DataSource",
                      L"data-source agent failed for \"%s\": 0x%.8X", typeText.GetString(), (unsigned)hr);
            continue;
        }
        if (made) {
            // The first provider made is the answer: asking on would lose it.
            provider.Attach(made);
            return S_OK;
        }
    }
    return E_FAIL;
}
