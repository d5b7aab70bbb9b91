// SPDX-License-Identifier: MIT
#pragma once

// gzip-compressed input, told by its magic bytes (1f 8b) rather than by the
// file's name. Internal to the file module.

#include <cstddef>
#include <string>

#include <vz/base/vz_Export.h>
#include <vz/fileio/vz_ModelReadSupport.h>

namespace vz_modelread {

// True when the bytes begin with the gzip magic.
VZ_EXPORT bool isGzip(const char* data, std::size_t size);

// Inflates every gzip member of [data, data + size) into `out`. False, with
// `problem` saying why (without a full stop), for a damaged or cut-short
// stream, or when the result would exceed `limit` bytes.
VZ_EXPORT bool gunzip(const char* data, std::size_t size, std::size_t limit, FileBytes& out,
            std::string& problem);

}  // namespace vz_modelread
