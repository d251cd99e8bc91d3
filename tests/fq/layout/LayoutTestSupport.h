// Shared helpers of the layout tests: panels and plain child frames made through the object registry,
// attach parameters, and rectangle comparison.
#pragma once

#include <windows.h>

#include <ostream>
#include <vector>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "FqLayout.h"

HRESULT Util_CreateObject(REFIID key, REFIID iid, void **out);

// An object made through the object registry by its key, as I.
template <class I>
atl::CComPtr<I> Create(REFIID key)
{
    atl::CComPtr<I> object;
    Util_CreateObject(key, __uuidof(I), reinterpret_cast<void **>(&object));
    return object;
}
// A plain frame of the given rectangle and margins.
atl::CComPtr<IFqFrame> NewChild(RECT rect, RECT margin = {0, 0, 0, 0});
// A node with the named integer fields ("dock", "row", "column").
atl::CComPtr<IJvData> Params(std::initializer_list<std::pair<LPCWSTR, int>> fields);
RECT RectOf(IFqFrame *frame);

// Owns the frames of one test and detaches them at its end, children first.
struct FrameScope {
    std::vector<atl::CComPtr<IFqFrame>> frames;
    IFqFrame *Keep(IFqFrame *frame)
    {
        frames.push_back(atl::CComPtr<IFqFrame>(frame));
        return frame;
    }
    IFqFrame *Child(RECT rect, RECT margin = {0, 0, 0, 0}) { return Keep(NewChild(rect, margin)); }
    ~FrameScope()
    {
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            (*it)->Detach();
    }
};

inline bool operator==(const RECT &a, const RECT &b) { return EqualRect(&a, &b) != FALSE; }
inline std::ostream &operator<<(std::ostream &out, const RECT &r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
