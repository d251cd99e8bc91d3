/*
 * Serves prepared clipboard blocks through a fake COM data object and builds the byte blocks the
 * drag tests put into it. A test fills the blocks map, and GetData notes the requested format and
 * copies the matching entry into global memory. Without a releaser the receiver owns that memory;
 * with one, the object keeps it in lent so the test can inspect it afterwards.
 */
#include "DndTestSupport.h"

#include <shlobj.h>
#include <string.h>

STDMETHODIMP CountingUnknown::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown)
        return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
}

STDMETHODIMP FakeDataObject::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDataObject)
        return E_NOINTERFACE;
    *out = static_cast<IDataObject *>(this);
    AddRef();
    return S_OK;
}

FakeDataObject::~FakeDataObject()
{
    // Only a block handed out with a releaser is kept here; other blocks belong to whoever
    // received the medium.
    if (lent)
        GlobalFree(lent);
}

STDMETHODIMP FakeDataObject::GetData(FORMATETC *format, STGMEDIUM *medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    // Noted before the lookup, so formats that are then refused count as well.
    asked.push_back(format->cfFormat);
    auto found = blocks.find(format->cfFormat);
    if (found == blocks.end())
        return DV_E_FORMATETC;
    // The incoming medium->tymed is checked too, so a caller has to set it to TYMED_HGLOBAL before
    // the call.
    if (!(format->tymed & TYMED_HGLOBAL) || medium->tymed != TYMED_HGLOBAL)
        return DV_E_TYMED;
    if (answerOtherMedium) {
        memset(medium, 0, sizeof(*medium));
        medium->tymed = TYMED_ISTREAM;
        return S_OK;
    }
    const Bytes &bytes = found->second;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block)
        return E_OUTOFMEMORY;
    // A moveable block of size zero has no memory to lock, so the copy is skipped for empty data.
    if (!bytes.empty()) {
        memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    if (releaser) {
        // Lending again frees the block lent before, so only the latest one can be inspected.
        if (lent)
            GlobalFree(lent);
        lent = block;
        // ReleaseStgMedium calls Release on pUnkForRelease and leaves the memory alone, which
        // balances this AddRef.
        releaser->AddRef();
        medium->pUnkForRelease = releaser;
    }
    return S_OK;
}

STDMETHODIMP FakeDataObject::QueryGetData(FORMATETC *format)
{
    return format && blocks.count(format->cfFormat) ? S_OK : DV_E_FORMATETC;
}

Bytes FileListBlock(const std::vector<std::wstring> &names, bool wide)
{
    Bytes list;
    for (const auto &name : names) {
        if (wide) {
            const BYTE *p = reinterpret_cast<const BYTE *>(name.c_str());
            list.insert(list.end(), p, p + (name.size() + 1) * sizeof(WCHAR));
        } else {
            int n = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string narrow(n, '\0');
            WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, &narrow[0], n, nullptr, nullptr);
            list.insert(list.end(), narrow.begin(), narrow.end()); // n counts the null
        }
    }
    // An empty name ends the list: one more null, two bytes wide or one byte narrow. For the wide
    // name C:\a.txt that makes 18 + 2 = 20 bytes after the 20-byte header, 40 in total.
    list.insert(list.end(), wide ? 2 : 1, 0);

    Bytes block(sizeof(DROPFILES) + list.size(), 0);
    DROPFILES head = {};
    head.pFiles = sizeof(DROPFILES);
    head.fWide = wide ? TRUE : FALSE;
    memcpy(block.data(), &head, sizeof(head));
    memcpy(block.data() + sizeof(DROPFILES), list.data(), list.size());
    return block;
}

Bytes WordBlock(const std::vector<DWORD> &words, size_t size)
{
    Bytes block(size, 0);
    // The smaller length wins, so size can also cut the words short. Seven words in a block of 31
    // bytes fill 28 and leave 3 zero bytes.
    memcpy(block.data(), words.data(), std::min(size, words.size() * sizeof(DWORD)));
    return block;
}

// Windows returns the same id for the same format name throughout a session, so registering it
// again here is harmless.
CLIPFORMAT DragFormat() { return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"FQ_OLE_DRAG_DROP_FORMAT")); }

Bytes ReadBlock(HGLOBAL block)
{
    SIZE_T size = GlobalSize(block);
    const BYTE *p = static_cast<const BYTE *>(GlobalLock(block));
    Bytes bytes(p, p + size);
    GlobalUnlock(block);
    return bytes;
}
