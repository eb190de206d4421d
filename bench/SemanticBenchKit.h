#pragma once
// What the semantic benchmarks share: the files of Debian's wordpress package (which
// tools/common.sh unpacks), their text as the editor holds it, and the region streams the real
// lexers make of them, recorded once so that only the semantic consumers are measured.

#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace QM::Bench
{

// The package's folder: QM_WORDPRESS, /usr/share/wordpress or the unpacked copy; empty when none.
inline std::filesystem::path WordPressFolder()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> aFolders;
    if (const char* sz = std::getenv("QM_WORDPRESS"))
        aFolders.emplace_back(sz);
    aFolders.emplace_back("/usr/share/wordpress");
    if (const char* sz = std::getenv("HOME"))
        aFolders.push_back(fs::path(sz) / ".cache/quillmere/wordpress/usr/share/wordpress");
    for (const fs::path& folder : aFolders)
        if (fs::is_regular_file(folder / "wp-settings.php"))
            return folder;
    return {};
}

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

} // namespace QM::Bench
