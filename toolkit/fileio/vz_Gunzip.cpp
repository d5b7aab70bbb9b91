// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_Gunzip.h>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace vz_modelread {

// Recognises gzip data and inflates it in memory through zlib. The decoder loop in gunzip feeds
// input and output in chunks, doubles the output buffer up to the limit when it is full, and
// restarts the decoder for each further member. Errors inside the loop set the problem text and
// break out, so that the zlib state is released in one place; the caller's output is assigned only
// after success.
bool isGzip(const char* data, std::size_t size) {
    return size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

bool gunzip(const char* data, std::size_t size, std::size_t limit, FileBytes& out,
            std::string& problem) {
    z_stream z;
    // Zeroed allocator fields make zlib use its default allocation functions.
    std::memset(&z, 0, sizeof z);
    // 16 + MAX_WBITS: a gzip wrapper, not a raw or zlib one.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        problem = "cannot start the gzip decoder";
        return false;
    }
    // The first guess is four times the input, at least 4096 bytes and at most the limit: 500
    // bytes of input start with 4096, 20000 with 80000.
    std::size_t capacity = std::min(limit, std::max<std::size_t>(size * 4, 4096));
    std::size_t used = 0;
    std::unique_ptr<char[]> buffer;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
    std::size_t inLeft = size;
    bool ok = true;
    try {
        buffer.reset(new char[capacity + 1]);
        for (;;) {
            if (used == capacity) {
                if (capacity >= limit) {
                    problem = "the decompressed file would be larger than the limit";
                    ok = false;
                    break;
                }
                const std::size_t grown = std::min(limit, capacity * 2);
                std::unique_ptr<char[]> bigger(new char[grown + 1]);
                std::memcpy(bigger.get(), buffer.get(), used);
                buffer = std::move(bigger);
                capacity = grown;
            }
            // zlib counts bytes in uInt, so longer buffers are passed on in several rounds.
            const uInt inChunk = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
            const uInt outChunk = static_cast<uInt>(std::min<std::size_t>(capacity - used, UINT_MAX));
            z.next_in = const_cast<unsigned char*>(in);
            z.avail_in = inChunk;
            z.next_out = reinterpret_cast<unsigned char*>(buffer.get() + used);
            z.avail_out = outChunk;
            const int r = inflate(&z, Z_NO_FLUSH);
            in += inChunk - z.avail_in;
            inLeft -= inChunk - z.avail_in;
            used += outChunk - z.avail_out;
            if (r == Z_STREAM_END) {
                // Concatenated members form one file; trailing zero padding is allowed.
                while (inLeft > 0 && *in == 0) {
                    ++in;
                    --inLeft;
                }
                // Bytes left after the padding must begin another member, whose output is appended
                // behind the first.
                if (inLeft == 0) break;
                if (inflateReset(&z) != Z_OK) {
                    problem = "damaged gzip data";
                    ok = false;
                    break;
                }
                continue;
            }
            // No progress with the input used up and output room left means the stream's end is
            // missing.
            if (r == Z_BUF_ERROR && inLeft == 0 && z.avail_out > 0) {
                problem = "the gzip data is cut short";
                ok = false;
                break;
            }
            // The remaining Z_BUF_ERROR case is not damage: with the output full, the next round
            // enlarges the buffer and goes on.
            if (r != Z_OK && r != Z_BUF_ERROR) {
                problem = "damaged gzip data";
                ok = false;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        problem = "out of memory";
        ok = false;
    }
    // Reached after success, a decoding error and a failed allocation alike.
    inflateEnd(&z);
    if (!ok) return false;
    out.data = std::move(buffer);
    out.size = used;
    return true;
}

}  // namespace vz_modelread
