#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/vz_Export.h"

// Whole-file input for the readers. Both tell why a file cannot be read in
// `problem`, a short sentence ending in a full stop ("No Such File.",
// "Is A Directory.", "Cannot Open File.", "Read Error.", "File Too Large.").

// True when path names an existing regular file that can be opened for reading.
VZ_EXPORT bool checkReadableFile(const std::string& path, std::string& problem);

// Reads the whole file into bytes (replaced only on success). Files larger
// than maxBytes are refused without being read.
VZ_EXPORT bool readFileBytes(const std::string& path, std::size_t maxBytes,
                   std::vector<std::uint8_t>& bytes, std::string& problem);
