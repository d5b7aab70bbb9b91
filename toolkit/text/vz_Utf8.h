// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>

// Code point drawn for bytes that are not well-formed UTF-8.
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// The code points of a UTF-8 string. Malformed sequences (stray continuation
// bytes, truncated or overlong sequences, surrogates, values above U+10FFFF)
// become one kReplacementCharacter each, so every input decodes.
VZ_EXPORT std::vector<std::uint32_t> decodeUtf8(const std::string& text);
