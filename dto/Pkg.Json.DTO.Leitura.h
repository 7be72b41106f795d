#pragma once

// What the reader and the layout of JSON text share.

#include "dto/Pkg.Json.DTO.h"

// Nesting deeper than this is refused as text that is not JSON.
constexpr int ProfundidadeMaximaJson = 512;
