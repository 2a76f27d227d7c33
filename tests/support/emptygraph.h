// A graph file without elements, as the program writes one, for tests that
// open graph files without caring what they show (a file of no bytes is a
// damaged graph file).
#pragma once
#include <filesystem>

inline void writeEmptyGraphFile(const std::filesystem::path& path) {
    std::filesystem::copy_file(std::filesystem::path(QAVO_FIXTURES) / "graph" / "empty.qgf", path,
                               std::filesystem::copy_options::overwrite_existing);
}
