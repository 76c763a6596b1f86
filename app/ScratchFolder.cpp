/*
 * Makes a uniquely named folder in the constructor and deletes it with its contents in the
 * destructor, so the folder is tied to the object's lifetime.
 */
#include "app/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

ScratchFolder::ScratchFolder(const std::string& prefix) {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable copy that ends
    // in a zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::filesystem::filesystem_error("cannot make a scratch folder", pattern,
                                                std::error_code(errno, std::generic_category()));
    }
    path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    // With an error code, remove_all reports a failed removal instead of throwing, which in a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (ec)
        std::cerr << "vellamunt: cannot remove " << path_.string() << ": " << ec.message() << "\n";
}
