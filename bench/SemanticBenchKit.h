#pragma once
// What the semantic benchmarks share: the files of Debian's wordpress package (which
// tools/common.sh unpacks), their text as the editor holds it, and the region streams the real
// lexers make of them, recorded once so that only the semantic consumers are measured.

#include "bench/BenchSupport.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace QM::Bench
{

// UTF-8 text without carriage returns, as the reader holds it.
inline std::wstring ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::wstring s = Win::FromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    std::erase(s, L'\r');
    return s;
}

// Keeps every region of a pass.
class CRegionRecorder : public QM::SyntaxParser::IStateRegionHandler
{
public:
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        m_aRegions.clear();
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
    {
        m_aRegions.push_back(region);
        return false;
    }
    std::wstring GetHandlerName() override { return L"CRegionRecorder"; }

    std::vector<QM::SyntaxParser::SStateRegion> m_aRegions;
};

// The regions a whole pass of the parser delivers for the reader's text.
inline std::vector<QM::SyntaxParser::SStateRegion> RecordRegions(QM::SyntaxParser::CParserBase& parser)
{
    CRegionRecorder recorder;
    parser.AddBackgroundConsumer(&recorder);
    parser.Parse(true);
    parser.RemoveBackgroundConsumer(&recorder);
    return recorder.m_aRegions;
}

// The start of the text's middle line, and its character offset.
inline QM::Base::CTextPoint MiddleLineStart(const std::wstring& sText, std::size_t& nOffset)
{
    const QM::Base::CTextPoint at(0, static_cast<int>(std::count(sText.begin(), sText.end(), L'\n') / 2));
    nOffset = 0;
    for (int y = 0; y < at.y; ++y)
        nOffset = sText.find(L'\n', nOffset) + 1;
    return at;
}

} // namespace QM::Bench
