// Shared helpers of the drag-and-drop tests: a data object standing for another program's (the shell,
// another process of the framework, a hostile one), and builders of the blocks it serves.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

// An IUnknown that counts its releases; stands for the owner of a medium handed out with a releaser.
class CountingUnknown : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    ULONG refs = 1;
};

// Serves blocks by clipboard format the strict way: the format and the medium must both say
// TYMED_HGLOBAL. Every GetData hands out a fresh moveable block of exactly the stored size, unless a
// releaser is set: then the one kept block is lent out with the releaser.
class FakeDataObject : public IDataObject {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++m_ref; }
    STDMETHOD_(ULONG, Release)() override { return --m_ref; }
    STDMETHOD(GetData)(FORMATETC *format, STGMEDIUM *medium) override;
    STDMETHOD(GetDataHere)(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    STDMETHOD(QueryGetData)(FORMATETC *format) override;
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC *, FORMATETC *) override { return E_NOTIMPL; }
    STDMETHOD(SetData)(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(EnumFormatEtc)(DWORD, IEnumFORMATETC **) override { return E_NOTIMPL; }
    STDMETHOD(DAdvise)(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(DUnadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA **) override { return E_NOTIMPL; }

    ~FakeDataObject();

    std::map<CLIPFORMAT, Bytes> blocks;
    std::vector<CLIPFORMAT> asked;    // every format asked for, in order
    bool answerOtherMedium = false;   // succeeds with a TYMED_ISTREAM medium holding nothing
    CountingUnknown *releaser = nullptr;
    HGLOBAL lent = nullptr;           // the block lent with the releaser (freed by this object)

private:
    ULONG m_ref = 1;
};

// A DROPFILES block listing the names (wide, or narrow in the ANSI code page).
Bytes FileListBlock(const std::vector<std::wstring> &names, bool wide = true);

// A block with the given 32-bit words at the start, zero-padded to size bytes.
Bytes WordBlock(const std::vector<DWORD> &words, size_t size);

// The private drag format's id.
CLIPFORMAT DragFormat();

// The bytes of a global block.
Bytes ReadBlock(HGLOBAL block);
