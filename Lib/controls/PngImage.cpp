#include "Lib/controls/PngImage.h"

#include "Win/CodePage.h"
#include "Win/File.h"

#include <png.h>

#include <cstring>

namespace Controls
{

namespace
{

// What libpng reads from: the file's bytes.
struct SSource
{
    const std::string* pBytes;
    std::size_t nPos;
};

void ReadFromSource(png_structp pPng, png_bytep pOut, png_size_t nLength)
{
    auto* pSource = static_cast<SSource*>(png_get_io_ptr(pPng));
    if (pSource->pBytes->size() - pSource->nPos < nLength)
        png_error(pPng, "the file ends before the picture does");
    std::memcpy(pOut, pSource->pBytes->data() + pSource->nPos, nLength);
    pSource->nPos += nLength;
}

// libpng's errors end the decoding through the jump below; the message is kept for the caller.
struct SErrorSink
{
    char szMessage[200];
};

void OnPngError(png_structp pPng, png_const_charp szMessage)
{
    if (auto* pSink = static_cast<SErrorSink*>(png_get_error_ptr(pPng)))
    {
        std::strncpy(pSink->szMessage, szMessage ? szMessage : "unknown error", sizeof(pSink->szMessage) - 1);
        pSink->szMessage[sizeof(pSink->szMessage) - 1] = 0;
    }
    png_longjmp(pPng, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The decoding itself. Every object with a destructor lives in the caller: a libpng error jumps
// back into this function only, past no destructor. Returns 0 on success, else a reason code
// (1 libpng error, 2 too large, 3 unknown colour type).
int Decode(const std::string* pBytes, std::vector<std::uint8_t>* pRows, std::vector<png_bytep>* pRowPointers,
           std::vector<std::uint8_t>* pPixels, std::uint32_t* pWidth, std::uint32_t* pHeight,
           SErrorSink* pSink)
{
    png_structp pPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, pSink, OnPngError, OnPngWarning);
    if (!pPng)
        return 1;
    png_infop pInfo = png_create_info_struct(pPng);
    if (!pInfo)
    {
        png_destroy_read_struct(&pPng, nullptr, nullptr);
        return 1;
    }
    SSource source{pBytes, 0};
    volatile int nResult = 1;
    if (setjmp(png_jmpbuf(pPng)) == 0)
    {
        png_set_read_fn(pPng, &source, ReadFromSource);
        // Sizes past these are refused by libpng itself before a row is allocated.
        png_set_user_limits(pPng, PngImage::kMaxSide, PngImage::kMaxSide);
        png_read_info(pPng, pInfo);
        const std::uint32_t nWidth = png_get_image_width(pPng, pInfo);
        const std::uint32_t nHeight = png_get_image_height(pPng, pInfo);
        if (std::uint64_t(nWidth) * nHeight * 4 > PngImage::kMaxDecodedBytes)
            nResult = 2;
        else
        {
            // The expansion of the picture's own reader: palette to RGB, grey below 8 bits to
            // 8 bits, transparency to an alpha channel; and 16-bit samples cut to 8.
            png_set_expand(pPng);
            png_set_strip_16(pPng);
            png_set_interlace_handling(pPng);
            png_read_update_info(pPng, pInfo);
            const int nColorType = png_get_color_type(pPng, pInfo);
            const int nChannels = png_get_channels(pPng, pInfo);
            const std::size_t nRowBytes = png_get_rowbytes(pPng, pInfo);
            if (nColorType != PNG_COLOR_TYPE_GRAY && nColorType != PNG_COLOR_TYPE_RGB &&
                nColorType != PNG_COLOR_TYPE_GRAY_ALPHA && nColorType != PNG_COLOR_TYPE_RGB_ALPHA)
                nResult = 3;
            else
            {
                pRows->resize(nRowBytes * nHeight);
                // Row pointers into the one block.
                pRowPointers->resize(nHeight);
                for (std::uint32_t y = 0; y < nHeight; ++y)
                    (*pRowPointers)[y] = pRows->data() + std::size_t(y) * nRowBytes;
                png_read_image(pPng, pRowPointers->data());
                png_read_end(pPng, nullptr);
                pPixels->resize(std::size_t(nWidth) * nHeight * 4);
                std::uint8_t* pOut = pPixels->data();
                for (std::uint32_t y = 0; y < nHeight; ++y)
                {
                    const std::uint8_t* pIn = pRows->data() + std::size_t(y) * nRowBytes;
                    for (std::uint32_t x = 0; x < nWidth; ++x, pIn += nChannels, pOut += 4)
                    {
                        switch (nColorType)
                        {
                        case PNG_COLOR_TYPE_GRAY:
                            pOut[0] = pOut[1] = pOut[2] = pIn[0];
                            pOut[3] = 0;
                            break;
                        case PNG_COLOR_TYPE_GRAY_ALPHA:
                            pOut[0] = pOut[1] = pOut[2] = pIn[0];
                            pOut[3] = pIn[1];
                            break;
                        case PNG_COLOR_TYPE_RGB:
                            pOut[0] = pIn[2];
                            pOut[1] = pIn[1];
                            pOut[2] = pIn[0];
                            pOut[3] = 0;
                            break;
                        default:
                            pOut[0] = pIn[2];
                            pOut[1] = pIn[1];
                            pOut[2] = pIn[0];
                            pOut[3] = pIn[3];
                            break;
                        }
                    }
                }
                *pWidth = nWidth;
                *pHeight = nHeight;
                nResult = 0;
            }
        }
    }
    png_destroy_read_struct(&pPng, &pInfo, nullptr);
    return nResult;
}

} // namespace

void PngImage::Clear()
{
    m_bValid = false;
    m_nWidth = m_nHeight = 0;
    m_aPixels.clear();
    m_sError.clear();
}

bool PngImage::Load(const std::wstring& sPath)
{
    Clear();
    std::string bytes;
    try
    {
        if (Win::GetFileSize(sPath) > kMaxDecodedBytes)
        {
            m_sError = L"The file is too large to be a picture shown here: " + sPath;
            return false;
        }
        bytes = Win::ReadWholeFile(sPath);
    }
    catch (const std::exception&)
    {
        m_sError = L"The picture file cannot be read: " + sPath;
        return false;
    }
    const bool bOk = LoadFromMemory(bytes);
    if (!bOk)
        m_sError += L": " + sPath;
    return bOk;
}

bool PngImage::LoadFromMemory(const std::string& bytes)
{
    Clear();
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    {
        m_sError = L"Not a PNG file";
        return false;
    }
    std::vector<std::uint8_t> aRows;
    std::vector<png_bytep> aRowPointers;
    std::vector<std::uint8_t> aPixels;
    std::uint32_t nWidth = 0, nHeight = 0;
    SErrorSink sink{};
    switch (Decode(&bytes, &aRows, &aRowPointers, &aPixels, &nWidth, &nHeight, &sink))
    {
    case 0:
        break;
    case 2:
        m_sError = L"The picture is too large to be shown";
        return false;
    case 3:
        m_sError = L"The PNG file has an unknown colour type";
        return false;
    default:
        m_sError = L"The PNG file is damaged (" + Win::FromUtf8(sink.szMessage) + L")";
        return false;
    }
    m_aPixels = std::move(aPixels);
    m_nWidth = int(nWidth);
    m_nHeight = int(nHeight);
    m_bValid = true;
    return true;
}

} // namespace Controls
