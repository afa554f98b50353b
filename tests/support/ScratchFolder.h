#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

// A fresh folder under the system's temporary folder for one test, removed with everything
// in it when the test ends. Path() ends with a separator (the system's own, as the
// programs write it), as a scripts folder does.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "recovery-test-") {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            m_path = base / (prefix + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(m_path, error))
                break;
        }
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path() const {
        return m_path.string() + static_cast<char>(std::filesystem::path::preferred_separator);
    }
    // The folder's own path, without the trailing separator.
    std::string Folder() const { return m_path.string(); }

    // The full path of name inside the folder; nothing is created.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    // Writes a file (and the folders on its way) and returns its full path.
    std::string Write(const std::string& name, std::string_view content) const {
        const std::filesystem::path file = m_path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return file.string();
    }

    std::string Read(const std::string& name) const { return ReadFile(m_path / name); }

    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};
