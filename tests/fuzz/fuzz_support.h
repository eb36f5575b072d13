// What the fuzz targets share: a broken invariant stops the run loudly (libFuzzer keeps the
// input, the corpus replay fails), and each process gets a scratch folder of its own.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A target's own comparisons, untraced: libFuzzer would otherwise take each memcmp over a
// whole sheet as a comparison to trace byte by byte, at every step of a long input, and a
// check that holds is no path of the program worth steering towards.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((noinline, no_sanitize("coverage", "address", "undefined")))
#else
#define FUZZ_UNTRACED __attribute__((noinline))
#endif

namespace fuzz {

// Whether the `size` bytes at `a` and at `b` are the same. Every byte is read, eight at a
// time, with no branch on what they hold: the compiler makes it a vector loop.
FUZZ_UNTRACED inline bool same_bytes(const void* a, const void* b, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    uint64_t differ = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, q + i, 8);
        differ |= x ^ y;
    }
    for (; i < size; ++i) differ |= p[i] ^ q[i];
    return differ == 0;
}

// Removes every file in `dir` (the targets make no sub-folders).
inline void empty_dir(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((dir + "/" + name).c_str());
        }
        closedir(d);
    }
}

// A folder made once per process under the temporary folder, removed at a normal exit.
inline const std::string& scratch_dir() {
    static const std::string dir = [] {
        std::string path = (std::filesystem::temp_directory_path() / "flowe-fuzz-XXXXXX").string();
        if (!mkdtemp(path.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return path;
    }();
    static const bool cleanup_registered = [] {
        std::atexit([] {
            empty_dir(dir);
            rmdir(dir.c_str());
        });
        return true;
    }();
    (void)cleanup_registered;
    return dir;
}

inline void write_file(const std::string& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    FUZZ_CHECK(std::fclose(f) == 0);
}

// Reads a whole file; false when it cannot be opened.
inline bool read_file(const std::string& path, std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return true;
}

// Takes bytes off the front of a fuzz input; past its end, zeros and empty texts.
class Input {
  public:
    Input(const uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}
    bool empty() const { return bytes_.empty(); }
    uint8_t byte() {
        if (bytes_.empty()) return 0;
        uint8_t b = static_cast<uint8_t>(bytes_[0]);
        bytes_.remove_prefix(1);
        return b;
    }
    std::string_view take(std::size_t n) {
        std::string_view out = bytes_.substr(0, n);
        bytes_.remove_prefix(out.size());
        return out;
    }
    std::string_view rest() { return take(bytes_.size()); }

  private:
    std::string_view bytes_;
};

}  // namespace fuzz
