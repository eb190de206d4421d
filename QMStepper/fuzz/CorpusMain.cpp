// Runs the fuzz target over the files of its corpus (the folders or files given), so that the
// usual build tests what the fuzzer found worth keeping.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize);

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> aFiles;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path))
        {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    aFiles.push_back(entry.path());
        }
        else
            aFiles.push_back(path);
    }
    if (aFiles.empty())
    {
        std::fprintf(stderr, "No corpus files.\n");
        return 1;
    }
    for (const auto& file : aFiles)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string sData((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(sData.data()), sData.size());
    }
    std::printf("Ran %zu corpus files.\n", aFiles.size());
    return 0;
}
