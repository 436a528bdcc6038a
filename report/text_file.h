#pragma once

// Checked text files: every operation that fails raises a FileError at once.

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace morvane {

/// A failed file operation. Its message is UTF-8: a file's path and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// "<action> file \"<path>\". <reason>", the reason being the text of `errorNumber`.
FileError fileError(std::string_view action, const std::filesystem::path& path, int errorNumber);

/// Opens a file with a C stdio mode ("rb", "wb", "ab"); nullptr on failure, with errno set.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

/// A page being written: lines go out as they are, each followed by CR LF.
class TextFile {
public:
    /// `create` empties an existing file; `createNew` refuses any existing name, a link
    /// included, so that nothing is ever written through a name someone else made.
    enum class Mode { create, createNew, append };

    TextFile(std::filesystem::path path, Mode mode);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    /// Writes bytes as they are; `writeLine` adds the CR LF.
    void write(std::string_view bytes);
    void writeLine(std::string_view line);
    /// Hands what is buffered to the system.
    void flush();
    /// Closes the file, raising an error if what was buffered cannot be written.
    void close();

private:
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
};

} // namespace morvane
