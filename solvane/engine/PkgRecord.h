// The stored form of a package record: one data-tree node with the record's 31 keys.
#pragma once

#include "UpdatePkgInfo.h"

#include "jv/JvData.h"

// A key that is missing or of another type leaves its field as it was. FALSE only for null arguments.
BOOL ReadPkgRecord(IJvDataRead* node, tagUPDATEPKGINFO* record);
// Writes every key. FALSE only for null arguments.
BOOL WritePkgRecord(const tagUPDATEPKGINFO* record, IJvData* node);
