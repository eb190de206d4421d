#include "Synx/Components/AutoComplete/ACBackParser.h"

#include "Lib/SynxBase/Reader.h"

namespace QM::SyntaxParser
{

CPhpACBackParser::~CPhpACBackParser()
{
    m_nValid = 100;
}

CChainNames& CPhpACBackParser::ReadNameChain(CChainNames& aResult, CBackSimpleReader&, const std::wstring&,
                                             const std::wstring&, const std::wstring&)
{
    aResult.clear();
    return aResult;
}

CChainLinks& CPhpACBackParser::ReadAccessChain(CChainLinks& aResult, CBackSimpleReader&, const std::wstring&,
                                               const std::wstring&, const std::wstring&)
{
    aResult.clear();
    return aResult;
}

CChainLinks& CPhpACBackParser::ReadKindChain(CChainLinks& aResult, CBackSimpleReader&, const std::wstring&,
                                             const std::wstring&, const std::wstring&)
{
    aResult.clear();
    return aResult;
}

wchar_t CPhpACBackParser::SkipBlanksBack(CBackSimpleReader&) { return 0; }
wchar_t CPhpACBackParser::MatchBack(CBackSimpleReader&, const std::wstring&) { return 0; }
wchar_t CPhpACBackParser::SkipBracketsBack(CBackSimpleReader&, wchar_t) { return 0; }
bool CPhpACBackParser::FindOpenBracket(CBackSimpleReader&, wchar_t) { return false; }
wchar_t CPhpACBackParser::SkipWordBack(CBackSimpleReader&) { return 0; }
wchar_t CPhpACBackParser::ReadNameBack(CBackSimpleReader&, std::wstring& sName)
{
    sName.clear();
    return 0;
}

CChainLinks& CPhpACBackParser::ReadCallChain(CChainLinks& aResult, CBackSimpleReader&, const std::wstring&,
                                             const std::wstring&, const std::wstring&)
{
    aResult.clear();
    return aResult;
}

CChainLinks& CPhpACBackParser::ReadMemberChain(CChainLinks& aResult, CBackSimpleReader&, const std::wstring&)
{
    aResult.clear();
    return aResult;
}

std::wstring& CPhpACBackParser::ReadExpressionBack(std::wstring& sResult, CBackSimpleReader&, const std::wstring&)
{
    sResult.clear();
    return sResult;
}

CChainNames& CCSSACBackParser::ReadNameChain(CChainNames& aResult, CBackSimpleReader&, const std::wstring&,
                                             const std::wstring&, const std::wstring&)
{
    aResult.clear();
    return aResult;
}

std::vector<SSemanticTreeNode>& ScanWordsForward(std::vector<SSemanticTreeNode>& aOut, const QM::Base::CTextPoint&,
                                                 const QM::Base::CTextPoint&, QM::SDK::IDocument*,
                                                 const CDefRegions&)
{
    return aOut;
}

std::vector<SSemanticTreeNode> ScanWordsBackward(const QM::Base::CTextPoint&, const QM::Base::CTextPoint&,
                                                 QM::SDK::IDocument*, const CDefRegions&)
{
    return {};
}

void SkipBlanksForward(QM::Editor::CTextIterator&, const QM::Editor::CTextIterator&) {}

} // namespace QM::SyntaxParser
