// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A uniquely named file under /tmp, removed when the object goes away.
class TempFile {
public:
    explicit TempFile(const std::string& suffix = "");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return name; }
    std::string read() const;  // the whole file, or "" when it does not exist

private:
    std::string name;
};
