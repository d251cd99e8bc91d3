// What a tree keeps per native item that the native control cannot hold: the image and the selected
// image (draw objects), the item's data tree and a property bag ("bGray", "clrText"). Keyed by the
// item handle; a deleted item's entries go with it (the window erases them as the control reports each
// item it deletes, whoever asked for the delete), so a new item that gets the same handle starts empty.
#pragma once

#include <windows.h>

#include <unordered_map>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "FqDraw.h"

class CFqTreeStores {
public:
    enum Store { kImage, kSelImage };

    // A put with a null handle does nothing (S_FALSE); a null object clears the entry.
    HRESULT PutDraw(Store store, DWORD item, IFqDraw *draw);
    // The stored object with a reference, or null and S_FALSE.
    HRESULT GetDraw(Store store, DWORD item, IFqDraw **draw) const;
    IFqDraw *PeekDraw(Store store, DWORD item) const; // borrowed
    HRESULT PutData(DWORD item, IJvData *data);
    HRESULT GetData(DWORD item, IJvData **data) const;

    HRESULT PutGray(DWORD item, BOOL gray);
    // The value, or 0 and S_FALSE when never set.
    HRESULT GetGray(DWORD item, BOOL *gray) const;
    // Stored with alpha 0xFF.
    HRESULT PutTextColor(DWORD item, DWORD argb);
    // E_FAIL when never set.
    HRESULT GetTextColor(DWORD item, DWORD *argb) const;

    // Every entry of the item.
    void Erase(DWORD item);
    void Clear();

private:
    struct Props {
        bool hasGray = false, hasColor = false;
        BOOL gray = FALSE;
        DWORD color = 0;
    };
    std::unordered_map<DWORD, atl::CComPtr<IFqDraw>> m_draws[2];
    std::unordered_map<DWORD, atl::CComPtr<IJvData>> m_data;
    std::unordered_map<DWORD, Props> m_props;
};
