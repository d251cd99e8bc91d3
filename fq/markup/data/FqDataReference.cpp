/*
 * Helpers that take a source.path reference apart, copy the value it names out of a provider's
 * data and turn a value into text. The split yields the path that FqCopyProviderField expects, and
 * a copied value can be read back from its destination with FqDataValueText.
 */
#include "FqDataReference.h"

#include "atl/ComPtr.h"

const wchar_t kFqDataTempField[] = L"temp";

namespace {

const wchar_t kErrorText[] = L"error!";

} // namespace

bool FqSplitDataReference(LPCWSTR reference, CJvStringW &source, CJvStringW &path)
{
    if (!reference)
        return false;
    LPCWSTR dot = wcschr(reference, L'.');
    if (!dot || dot == reference)
        return false;
    // For "user.name.first" the dot is at offset 4, so source is "user" and path is "name.first".
    source = CJvStringW(reference, static_cast<int>(dot - reference));
    path = CJvStringW(dot + 1);
    return true;
}

HRESULT FqDataValueText(IJvData *node, LPCWSTR name, CJvStringW &text)
{
    DWORD type = 0;
    if (node && SUCCEEDED(node->GetType(name, &type))) {
        if (type == JVDT_STRING) {
            CJvBSTR value;
            if (SUCCEEDED(node->GetString(name, &value))) {
                text = value.GetString();
                return S_OK;
            }
        } else if (type == JVDT_INT) {
            int value = 0;
            if (SUCCEEDED(node->GetInt(name, &value))) {
                text.Format(L"%d", value);
                return S_OK;
            }
        } else if (type == JVDT_DWORD) {
            DWORD value = 0;
            if (SUCCEEDED(node->GetDWORD(name, &value))) {
                text.Format(L"%u", static_cast<unsigned>(value));
                return S_OK;
            }
        }
    }
    // Also reached when the getter fails for the type the node reported, so text is set on every
    // way out.
    text = kErrorText;
    return E_FAIL;
}

HRESULT FqCopyProviderField(IFqDataProvider *provider, LPCWSTR path, LPCWSTR field, IJvData *destination)
{
    IJvDataRead *data = nullptr;
    if (!provider || FAILED(provider->GetData(&data)) || !data)
        return E_FAIL;
    atl::CComPtr<IJvDataRead> held;
    // Attach takes over the reference from GetData without adding one, so held releases it on
    // return.
    held.Attach(data);
    return Util::Data::CopyJvDataField(held, destination, path, field ? field : L"") ? S_OK : E_FAIL;
}
