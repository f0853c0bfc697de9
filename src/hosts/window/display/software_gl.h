// Telling a GL driver that draws on the processor (llvmpipe, softpipe and their like) from a
// GPU by the name it gives as its renderer: such a driver costs whole cores to present with.
#pragma once

#include <string_view>

bool NamesSoftwareRasteriser(std::string_view glRenderer);
