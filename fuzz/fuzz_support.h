#pragma once
// What every fuzz target shares: a scratch folder of the process for the files a reader is
// handed, and a way to stop on a broken promise so the fuzzer keeps the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

// The process's own folder, made on first use and removed at exit (each worker has its own).
inline const std::filesystem::path& ScratchDir() {
    struct Folder {
        Folder() {
            // In memory where the machine has it: a file written per input must not wait on a
            // disk.
            std::error_code ec;
            const std::filesystem::path base =
                std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                    ? std::filesystem::path("/dev/shm")
                    : std::filesystem::temp_directory_path();
            std::string name = (base / "torus-fuzz-XXXXXX").string();
            if (!::mkdtemp(name.data())) {
                std::perror("torus-fuzz: no scratch folder");
                std::abort();
            }
            path = name;
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };
    static Folder folder;
    return folder.path;
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the bytes as they are (no atomic rename: only the reader looks at them).
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "torus-fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

// A reader broke one of its own promises: abort, so the fuzzer saves the input.
[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "torus-fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
