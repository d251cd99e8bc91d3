#pragma once

// The hidden dialog's template.
#define IDD_VELKIN_HOST 101
