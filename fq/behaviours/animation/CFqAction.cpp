/*
 * Supplies default bodies for the three virtual controls that derived actions override.
 */
#include "CFqAction.h"

CFqAction::CFqAction() = default;

CFqAction::~CFqAction() = default;

HRESULT CFqAction::Start() { return E_NOTIMPL; }

HRESULT CFqAction::Stop() { return E_NOTIMPL; }

HRESULT CFqAction::Pause() { return E_NOTIMPL; }
