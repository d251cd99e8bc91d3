// The shared base of the platform libraries in one include: strings, data trees and their binary form,
// XML conversion, GUID text and UTF-8, named-parameter formatting.
#pragma once

#include "jv/JvApi.h"
#include "jv/JvString.h"
#include "jv/JvData.h"
#include "jv/JvDataBinary.h"
#include "jv/JvUtil.h"
#include "jv/JvFmtString.h"
#include "jv/JvXml.h"
