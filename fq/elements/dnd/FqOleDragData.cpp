#include "FqOleDragData.h"

#include <shellapi.h>
#include <shlobj.h>
#include <stdlib.h>
#include <string.h>

#include "CFqCoOleDataObject.h"
#include "CFqCoOleDropSource.h"
#include "atl/ComObject.h"
#include "atl/ComPtr.h"

namespace {

// Kept in front of every record the reader hands out. Only this header, never the record's own
// words, says whether the record owns file names: a copied block is data from anywhere.
struct DragDataHeader {
    DWORD marker;
    DWORD ownsNames;
    DWORD nameCount;
    BSTR *names;
};

constexpr DWORD kRecordMarker = 0x44445146; // "FQDD"
constexpr DWORD kFreedMarker = 0x65657246;

static_assert(sizeof(DragDataHeader) % 8 == 0, "records stay 8-byte aligned");

tagFqDragData *NewRecord(SIZE_T size, DragDataHeader **header)
{
    auto *raw = static_cast<BYTE *>(calloc(1, sizeof(DragDataHeader) + size));
    if (!raw)
        return nullptr;
    *header = reinterpret_cast<DragDataHeader *>(raw);
    (*header)->marker = kRecordMarker;
    return reinterpret_cast<tagFqDragData *>(raw + sizeof(DragDataHeader));
}

DragDataHeader *HeaderOf(tagFqDragData *record)
{
    return reinterpret_cast<DragDataHeader *>(reinterpret_cast<BYTE *>(record) - sizeof(DragDataHeader));
}

// GetData for one clipboard format in a global block, the way every drag reader asks.
bool GetGlobal(IDataObject *data, CLIPFORMAT format, STGMEDIUM *medium)
{
    FORMATETC request = {format, nullptr, 0, 0, TYMED_HGLOBAL};
    memset(medium, 0, sizeof(*medium));
    medium->tymed = TYMED_HGLOBAL;
    if (FAILED(data->GetData(&request, medium)))
        return false;
    if (medium->tymed != TYMED_HGLOBAL || !medium->hGlobal) {
        ReleaseStgMedium(medium);
        return false;
    }
    return true;
}

// The private block as a record: a byte-for-byte copy, refused when it cannot hold the fixed words.
tagFqDragData *CopyPrivateBlock(HGLOBAL block, DWORD *length)
{
    SIZE_T size = GlobalSize(block);
    if (size < sizeof(tagFqDragData) || size > MAXDWORD)
        return nullptr;
    const void *bytes = GlobalLock(block);
    if (!bytes)
        return nullptr;
    DragDataHeader *header = nullptr;
    tagFqDragData *record = NewRecord(size, &header);
    if (record) {
        memcpy(record, bytes, size);
        *length = static_cast<DWORD>(size);
    }
    GlobalUnlock(block);
    return record;
}

// The number of names of a dropped file list, or -1 when the list does not lie inside its block or
// does not end with an empty name there. Counted here so that the system's reader is only ever asked
// for names that exist.
int CountFileList(HGLOBAL block)
{
    SIZE_T size = GlobalSize(block);
    if (size < sizeof(DROPFILES))
        return -1;
    const auto *files = static_cast<const DROPFILES *>(GlobalLock(block));
    if (!files)
        return -1;
    int count = -1;
    SIZE_T start = files->pFiles;
    if (start >= sizeof(DROPFILES) && start < size) {
        const BYTE *list = reinterpret_cast<const BYTE *>(files) + start;
        bool wide = files->fWide != FALSE;
        SIZE_T units = (size - start) / (wide ? sizeof(WCHAR) : 1);
        int names = 0;
        bool atNameStart = true;
        for (SIZE_T i = 0; i < units; ++i) {
            bool zero = wide ? reinterpret_cast<const WCHAR *>(list)[i] == 0 : list[i] == 0;
            if (zero && atNameStart) {
                count = names;
                break;
            }
            if (zero)
                ++names;
            atNameStart = zero;
        }
    }
    GlobalUnlock(block);
    return count;
}

BSTR ReadFileName(HDROP drop, UINT index)
{
    UINT wanted = DragQueryFileW(drop, index, nullptr, 0);
    if (wanted == 0)
        return nullptr;
    BSTR name = SysAllocStringLen(nullptr, wanted);
    if (!name)
        return nullptr;
    UINT got = DragQueryFileW(drop, index, name, wanted + 1);
    if (got == 0) {
        SysFreeString(name);
        return nullptr;
    }
    if (got < wanted && !SysReAllocStringLen(&name, name, got)) {
        SysFreeString(name);
        return nullptr;
    }
    return name;
}

tagFqDragData *BuildFileList(HDROP drop, UINT count)
{
    BSTR *names = nullptr;
    if (count) {
        names = static_cast<BSTR *>(calloc(count, sizeof(BSTR)));
        if (!names)
            return nullptr;
    }
    DragDataHeader *header = nullptr;
    tagFqDragData *record = NewRecord(sizeof(tagFqDragData), &header);
    if (!record) {
        free(names);
        return nullptr;
    }
    for (UINT i = 0; i < count; ++i)
        names[i] = ReadFileName(drop, i);
    header->ownsNames = TRUE;
    header->nameCount = count;
    header->names = names;
    record->dwKind = FQ_DRAGDATA_KIND_FILELIST;
    record->dwSize = FQ_DRAGDATA_FILELIST_SIZE;
    record->dwValue = FQ_DRAGDATA_FILELIST_VALUE;
    record->dwFileCount = count;
    record->pFileNames = names;
    return record;
}

template <class T>
HRESULT CreatePlain(REFIID iid, void **out)
{
    atl::CComObject<T> *made = nullptr; // no reference yet
    HRESULT hr = atl::CComObject<T>::CreateInstance(&made);
    if (FAILED(hr) || !made)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // Held through the query, so that a failed one frees the object.
    atl::CComPtr<atl::CComObject<T>> object(made);
    return object->QueryInterface(iid, out);
}

} // namespace

UINT FqOleDragFormat() { return RegisterClipboardFormatW(L"FQ_OLE_DRAG_DROP_FORMAT"); }

HGLOBAL GlobalFromBuffer(DWORD length, const void *bytes)
{
    if (!length || !bytes)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length);
    if (!block)
        return nullptr;
    void *target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(target, bytes, length);
    GlobalUnlock(block);
    return block;
}

BOOL CreateDragObjects(IDropSource **source, IDataObject **data, DWORD length, const void *bytes)
{
    if (source)
        *source = nullptr;
    if (data)
        *data = nullptr;

    atl::CComPtr<IDropSource> newSource;
    atl::CComPtr<IDataObject> newData;
    if (source && FAILED(CreatePlain<CFqCoOleDropSource>(IID_IDropSource, reinterpret_cast<void **>(&newSource))))
        return FALSE;
    if (data && FAILED(CreatePlain<CFqCoOleDataObject>(IID_IDataObject, reinterpret_cast<void **>(&newData))))
        return FALSE;

    if (newData && length && bytes) {
        // Never shorter than the fixed record words: a reader refuses shorter blocks. The padding is
        // zero, so the source's bytes come back first and unchanged.
        SIZE_T size = length < sizeof(tagFqDragData) ? sizeof(tagFqDragData) : length;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        void *target = block ? GlobalLock(block) : nullptr;
        if (!target) {
            if (block)
                GlobalFree(block);
            return FALSE;
        }
        memcpy(target, bytes, length);
        GlobalUnlock(block);

        FORMATETC format = {static_cast<CLIPFORMAT>(FqOleDragFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = block;
        if (FAILED(newData->SetData(&format, &medium, TRUE)))
            GlobalFree(block);
    }

    if (source)
        *source = newSource.Detach();
    if (data)
        *data = newData.Detach();
    return TRUE;
}

BOOL ReadDragData(IDataObject *data, DWORD *length, tagFqDragData **record)
{
    if (length)
        *length = 0;
    if (record)
        *record = nullptr;
    if (!data || !length || !record)
        return FALSE;

    STGMEDIUM medium;
    if (GetGlobal(data, static_cast<CLIPFORMAT>(FqOleDragFormat()), &medium)) {
        DWORD copied = 0;
        tagFqDragData *copy = CopyPrivateBlock(medium.hGlobal, &copied);
        ReleaseStgMedium(&medium);
        if (copy) {
            *length = copied;
            *record = copy;
            return TRUE;
        }
    }

    if (!GetGlobal(data, CF_HDROP, &medium))
        return FALSE;
    tagFqDragData *files = nullptr;
    int count = CountFileList(medium.hGlobal);
    if (count >= 0)
        files = BuildFileList(static_cast<HDROP>(medium.hGlobal), static_cast<UINT>(count));
    // Frees the list block (what DragFinish would do), or lets its owner free it.
    ReleaseStgMedium(&medium);
    if (!files)
        return FALSE;
    *length = FQ_DRAGDATA_FILELIST_SIZE;
    *record = files;
    return TRUE;
}

void FreeDragData(tagFqDragData **record)
{
    if (!record || !*record)
        return;
    DragDataHeader *header = HeaderOf(*record);
    *record = nullptr;
    if (header->marker != kRecordMarker)
        return; // not a record of the reader (or freed already): nothing here is ours to free
    if (header->ownsNames) {
        for (DWORD i = 0; i < header->nameCount; ++i)
            SysFreeString(header->names[i]);
        free(header->names);
    }
    header->marker = kFreedMarker;
    free(header);
}
