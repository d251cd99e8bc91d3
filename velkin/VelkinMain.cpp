// Velkin.exe: the hidden host of web browser controls for Fq. It takes no command line.
#include <windows.h>

#include "CVelkinApp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CVelkinApp app;
    return app.Run();
}
