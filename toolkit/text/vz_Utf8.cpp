// SPDX-License-Identifier: MIT
#include <vz/text/vz_Utf8.h>

#include <cstddef>

// Walks the bytes once, taking a length, payload bits and smallest allowed value from each lead
// byte, then folding in continuation bytes.
std::vector<std::uint32_t> decodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t cp = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacementCharacter);
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < length && i + taken < n &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        // Steps over accepted bytes only, so the byte that broke a sequence is read again as a
        // lead: E2 82 41 gives the replacement, then 'A'.
        i += taken;
        const bool whole = taken == length;
        // The minimum rejects overlong forms: C0 80 yields 0, below 0x80.
        const bool valid = whole && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(valid ? cp : kReplacementCharacter);
    }
    return out;
}
