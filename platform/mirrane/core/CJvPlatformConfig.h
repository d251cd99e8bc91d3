// Reading the platform configuration file into the platform core and applying its entries.
#pragma once

#include <windows.h>

class CJvPlatformConfig {
public:
    // Loads the file into the platform core's configuration and mounts its file systems.
    static BOOL Load(LPCWSTR configFile);
    // Applies the log and bundle entries of the loaded configuration.
    static BOOL ApplyCoreConfig();
};
