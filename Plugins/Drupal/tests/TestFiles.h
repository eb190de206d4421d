#pragma once
// For the site tests: a file's bytes read whole, and a file written with its folders made.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Drupal::Testing
{

inline std::string Read(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Put(const std::string& sPath, const std::string& sBytes)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sBytes;
}

} // namespace Drupal::Testing
