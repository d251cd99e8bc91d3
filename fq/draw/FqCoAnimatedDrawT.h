// IFqAnimatedDraw of an animated draw coclass (blend, GIF, Flash), forwarded to the implementation's
// members of the same names, on top of the IFqElement and IFqDraw forwarders. T provides GetImpl() (a
// CFqAnimateDraw or a class derived from it).
#pragma once

#include "FqCoDrawT.h"

template <class T, class Itf, const IID *piid>
class IFqAnimatedDrawImpl : public IFqDrawImpl<T, Itf, piid> {
public:
    STDMETHOD(Play)() override { return AnimImpl().Play(); }
    STDMETHOD(Stop)() override { return AnimImpl().Stop(); }
    STDMETHOD(Pause)() override { return AnimImpl().Pause(); }
    STDMETHOD(GetPlayedCount)(double *value) override { return AnimImpl().GetPlayedCount(value); }
    STDMETHOD(get_playCount)(double *value) override { return AnimImpl().get_playCount(value); }
    STDMETHOD(put_playCount)(double value) override { return AnimImpl().put_playCount(value); }
    STDMETHOD(get_play)(BOOL *value) override { return AnimImpl().get_play(value); }
    STDMETHOD(put_play)(BOOL value) override { return AnimImpl().put_play(value); }

protected:
    decltype(auto) AnimImpl() { return static_cast<T *>(this)->GetImpl(); }
};
