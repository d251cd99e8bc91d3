// The application object of Solvane.exe over the update engine: it fills the engine's component
// factory with the real workflows and strategies and takes the wizard's creator from the program that
// links it, so the shipped program and a program with a scripted wizard share every other piece.
#pragma once

#include "NqUpdateApp.h"

typedef IUpdateWizard* (*PFNCREATEUPDATEWIZARD)();

class CSolvaneApp : public CNqUpdateApp
{
public:
    // createWizard may be null: the run then ends before any window with the "components missing" code.
    explicit CSolvaneApp(PFNCREATEUPDATEWIZARD createWizard);

    BOOL InitInstance() override;

private:
    PFNCREATEUPDATEWIZARD m_createWizard;
};
