/*
 * Answers requests for window markup, putting a skin's file in place of the platform's own where
 * one is set. m_platform leads from a platform file to its window, and m_skin from that window to
 * the skin's file. Loading and element creation go to the metadata manager of the core named by
 * SetCoreName, which therefore has to come first.
 */
#include "CFqCoXtmlMgr.h"

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoXtmlMgr, IFqXtmlMgr);

namespace {

std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

} // namespace

STDMETHODIMP CFqCoXtmlMgr::SetCoreName(LPCWSTR coreName)
{
    m_coreName = coreName;
    return S_OK;
}

HRESULT CFqCoXtmlMgr::GetMetadataMgr(IFqMetadataMgr **out)
{
    *out = nullptr;
    HRESULT hr = Util::Fq::GetService(IID_IFqMetadataMgr, m_coreName, reinterpret_cast<void **>(out));
    if (FAILED(hr) || !*out) {
        *out = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

STDMETHODIMP CFqCoXtmlMgr::GetXtmlMetadata(BSTR name, IJvData **metadata)
{
    if (!metadata)
        return E_FAIL;
    atl::CComPtr<IFqMetadataMgr> manager;
    if (FAILED(GetMetadataMgr(&manager)))
        return E_FAIL;
    auto window = m_platform.find(Text(name));
    if (window != m_platform.end()) {
        auto skinFile = m_skin.find(window->second);
        if (skinFile != m_skin.end()) {
            // A skin file that cannot be loaded is no error here: the request falls through to the
            // platform's own file below.
            atl::CComPtr<IJvData> tree;
            if (manager->GetMetadata(CJvBSTR(skinFile->second.c_str()), &tree) == S_OK && tree) {
                *metadata = tree.Detach();
                return S_OK;
            }
        }
    }
    return manager->GetMetadata(name, metadata);
}

STDMETHODIMP CFqCoXtmlMgr::CreateElement(IJvData *data, IFqElement **element)
{
    atl::CComPtr<IFqMetadataMgr> manager;
    if (FAILED(GetMetadataMgr(&manager)))
        return E_FAIL;
    return manager->CreateElement(data, element);
}

STDMETHODIMP CFqCoXtmlMgr::SetXtmlWindow(BSTR window, BSTR file)
{
    // Keyed by file, the other way round from m_skin, because requests arrive with a file; several
    // files may share one window.
    m_platform[Text(file)] = Text(window);
    return S_OK;
}

STDMETHODIMP CFqCoXtmlMgr::SetSkinWindow(BSTR window, BSTR file)
{
    m_skin[Text(window)] = Text(file);
    return S_OK;
}

STDMETHODIMP CFqCoXtmlMgr::ClearSkinWindows()
{
    // Only the skin's table is emptied; the platform's registrations outlast a skin change.
    m_skin.clear();
    return S_OK;
}
