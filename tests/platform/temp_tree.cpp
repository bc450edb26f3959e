/*
 * Makes a uniquely named folder under the system temporary directory for one test and deletes it,
 * with everything inside, when the object is destroyed. Folder, File and Link join a relative path
 * onto that root and create any missing parent folders first, and Read returns a file's bytes
 * unchanged.
 */
#include "temp_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace hydrel::platform::testing {

TempTree::TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hydrel-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX of pattern in place, so the real folder name is in
    // pattern afterwards. On failure the test is marked failed but construction goes on, and root_
    // is still assigned.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    root_ = pattern;
}

TempTree::~TempTree() {
    // Errors are swallowed so the destructor never throws, for example when creating the folder
    // failed.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempTree::Folder(const std::string& relative) const {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path);
    return path;
}

std::filesystem::path TempTree::File(const std::string& relative, const std::string& text) const {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes text byte for byte. The temporary stream is flushed and closed at the end
    // of the statement, so Read sees the content at once.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::filesystem::path TempTree::Link(const std::string& relative, const std::string& target) const {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The target is stored exactly as given, so it may be relative to the link's own folder or
    // point at nothing.
    std::filesystem::create_symlink(target, path);
    return path;
}

std::string TempTree::Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::ostringstream text;
    // A missing file inserts nothing, so Read returns an empty string.
    text << in.rdbuf();
    return text.str();
}

}  // namespace hydrel::platform::testing
