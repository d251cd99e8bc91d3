// The wizard's banner: a child window that shows one bitmap at its own size.
#pragma once

#include "mfc/CWnd.h"

class CNqUpdateADWnd : public CWnd
{
public:
    CNqUpdateADWnd() : m_bitmap(nullptr) {}
    ~CNqUpdateADWnd() override;

    BOOL Create(const RECT& rc, CWnd* parent, UINT id);
    // FALSE when the bitmap resource cannot be loaded.
    BOOL LoadBitmap(UINT id);

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    HBITMAP m_bitmap;
};
