#include "core/config_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

namespace {

constexpr off_t kMaxDocumentBytes = 64 * 1024 * 1024;

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool SaveDocumentAtomically(const TiXmlDocument& document, const std::string& path, std::string& error) {
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    document.Print(file);
    bool ok = !std::ferror(file) && std::fflush(file) == 0;
    if (ok && fsync(fileno(file)) != 0) ok = false;
    if (!ok) error = "cannot write " + temporary + ": " + std::strerror(errno);
    if (std::fclose(file) != 0 && ok) {
        error = "cannot close " + temporary + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    int directory = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

bool LoadDocument(TiXmlDocument& document, const std::string& path) {
    // Only regular files of a sane size: a directory or a device of that
    // name must not be read as a document.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxDocumentBytes) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = document.LoadFile(file, TIXML_ENCODING_UNKNOWN);
    std::fclose(file);
    return ok && !document.Error() && document.RootElement() != nullptr;
}
