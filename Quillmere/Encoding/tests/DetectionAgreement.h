#pragma once
// Detection's answer against scoring every page it weighs: the service scores only the groups
// of pages that hold the ANSI or the OEM page (no other page can be chosen), and the pages of
// one byte per character from one count of the bytes, so it must answer what the whole
// scoring answers. Asked of bytes that are no UTF-8: random ones, Western, Cyrillic and
// Japanese text in their pages, and the files of WordPress that are not UTF-8 (images and
// fonts, most of what detection meets in a find in files).

#include "Quillmere/Encoding/Encoding.h"

#include "Lib/testing/WordPressKit.h"
#include "Lib/textfile/TextFile.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace QM::Encoding::Testing
{

// What detection answers when every page is scored, as it read before it skipped any.
inline int DetectedByWholeScoring(CEncoding& encoding, const std::string& bytes)
{
    const int nSample = std::min(int(bytes.size()), 4096);
    std::vector<SCodePageScore> aSingle;
    std::vector<SCodePageScore> aMulti;
    for (IEnc* pEnc : encoding.GetEncodings())
    {
        const int nCodePage = pEnc->GetCodePage();
        Win::SCodePageInfo info;
        if (nCodePage < 0 || nCodePage == 21027 || !Win::GetCodePageInfo(unsigned(nCodePage), info))
            continue;
        (info.nMaxCharSize == 1 ? aSingle : aMulti).push_back(CEncoding::Score(nCodePage, bytes.data(), nSample));
    }
    int nAnswer = CEncoding::ChooseAmong(aSingle);
    if (nAnswer == 0)
        nAnswer = CEncoding::ChooseAmong(aMulti);
    return nAnswer == 0 ? encoding.GetDefaultEncoding()->GetCodePage() : nAnswer;
}

// The samples, each of at least two bytes without a byte-order mark and no UTF-8.
inline std::vector<std::string> NonUtf8Samples()
{
    std::vector<std::string> aSamples = {
        Win::WideToMultiByte(1252, L"Cr\u00E8me br\u00FBl\u00E9e \u20AC 5,- \u00A9 2024\r\n"),
        Win::WideToMultiByte(1251, L"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440! \u2116 5\n"),
        Win::WideToMultiByte(866, L"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440!\n"),
        Win::WideToMultiByte(932, L"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3002\r\n"),
        Win::WideToMultiByte(936, L"\u4E2D\u6587\u6587\u672C\uFF0C\u6D4B\u8BD5\u3002\n"),
        std::string("a\x81\x82\x83 b\x9F\x8D", 8),
        std::string(5000, '\xE9') + std::string(100, '\x81'),
    };
    std::mt19937 random(4096);
    for (const int nLength : {2, 3, 17, 64, 600, 5000})
        for (int i = 0; i < 12; ++i)
        {
            std::string bytes(std::size_t(nLength), '\0');
            for (char& c : bytes)
                c = char(i % 3 == 0 ? 0x80 + int(random() % 128) : int(random() % 256));
            aSamples.push_back(bytes);
        }
    if (const std::filesystem::path folder = QM::SyntaxParser::Testing::WordPressFolder(); !folder.empty())
        for (const std::filesystem::path& path : QM::SyntaxParser::Testing::FilesEndingWith(
                 folder, {".png", ".gif", ".jpg", ".ico", ".woff", ".woff2", ".ttf", ".eot", ".otf"}))
        {
            std::ifstream in(path, std::ios::binary);
            aSamples.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    aSamples.erase(std::remove_if(aSamples.begin(), aSamples.end(),
                                  [](const std::string& s)
                                  {
                                      const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
                                      return s.size() < 2 || (b(0) == 0xFE && b(1) == 0xFF) ||
                                             (b(0) == 0xFF && b(1) == 0xFE) ||
                                             (s.size() > 2 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) ||
                                             CTextFileRead::IsUtf8(s.data(), int(s.size())) != 0;
                                  }),
                   aSamples.end());
    return aSamples;
}

// Every sample detected as the whole scoring detects it; the answers met, for the caller to
// check that the samples reached more than the default.
inline std::vector<int> ExpectDetectionAsWholeScoring()
{
    CEncoding encoding;
    std::vector<int> aAnswers;
    const std::vector<std::string> aSamples = NonUtf8Samples();
    EXPECT_GT(aSamples.size(), 60u);
    for (std::size_t i = 0; i < aSamples.size(); ++i)
    {
        const int nDetected = encoding.DetectEncoding(IEnc::StringBuffer(aSamples[i]))->GetCodePage();
        EXPECT_EQ(nDetected, DetectedByWholeScoring(encoding, aSamples[i])) << "sample " << i;
        if (std::find(aAnswers.begin(), aAnswers.end(), nDetected) == aAnswers.end())
            aAnswers.push_back(nDetected);
    }
    std::sort(aAnswers.begin(), aAnswers.end());
    return aAnswers;
}

} // namespace QM::Encoding::Testing
