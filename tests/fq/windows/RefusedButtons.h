// While a RefusedButtons lives, IFqButton cannot be created: the registry's creator is replaced by one
// that fails, and the button's own creator is put back afterwards.
#pragma once

#include "controls/basic/CFqCoButton.h"
#include "runtime/FqComClass.h"
#include "runtime/FqRegistry.h"

class RefusedButtons {
public:
    RefusedButtons() { Util::Fq::RegisterObjectCreator(IID_IFqButton, &Refuse); }
    ~RefusedButtons() { Util::Fq::RegisterObjectCreator(IID_IFqButton, &FqCreateAs<CFqCoButton, IFqButton>); }
    RefusedButtons(const RefusedButtons &) = delete;
    RefusedButtons &operator=(const RefusedButtons &) = delete;

private:
    static HRESULT Refuse(void **) { return E_FAIL; }
};
