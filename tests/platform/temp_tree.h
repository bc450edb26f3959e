#pragma once
// A temporary folder removed at the end of a test, with helpers to lay out fake device trees.

#include <filesystem>
#include <string>

namespace hydrel::platform::testing {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Creates the folder `relative` (and its parents).
    std::filesystem::path Folder(const std::string& relative) const;
    // Creates the file `relative` with `text`.
    std::filesystem::path File(const std::string& relative, const std::string& text = "") const;
    // Creates the symbolic link `relative` pointing at `target` (as written).
    std::filesystem::path Link(const std::string& relative, const std::string& target) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path root_;
};

}  // namespace hydrel::platform::testing
