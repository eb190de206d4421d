#pragma once
// The PNG reader of the shared controls' pictures: decodes a PNG file through libpng into
// 32-bit pixels, blue, green, red, alpha, rows from the top. Grey and RGB pictures without
// transparency get alpha 0; transparency (a tRNS chunk) becomes the alpha channel; 16-bit
// samples are cut to 8 bits. A file that is not a PNG, a damaged one, or one too large to
// decode safely is refused with the reason, never half read.

#include <cstdint>
#include <string>
#include <vector>

namespace Controls
{

class PngImage
{
public:
    // Pixels on a side and bytes of decoded pixels that are refused before any is decoded.
    static constexpr std::uint32_t kMaxSide = 10000;
    static constexpr std::uint64_t kMaxDecodedBytes = 100ull << 20;

    // False, with the reason in GetError and no pixels, when the file cannot be read as a PNG.
    bool Load(const std::wstring& sPath);
    // The same from the bytes of a file.
    bool LoadFromMemory(const std::string& bytes);

    bool IsValid() const { return m_bValid; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Width × height entries of four bytes: blue, green, red, alpha; rows from the top.
    const std::vector<std::uint8_t>& GetPixels() const { return m_aPixels; }
    const std::wstring& GetError() const { return m_sError; }

private:
    void Clear();

    bool m_bValid = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::uint8_t> m_aPixels;
    std::wstring m_sError;
};

} // namespace Controls
