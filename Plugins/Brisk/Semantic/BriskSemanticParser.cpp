#include "Plugins/Brisk/Semantic/BriskSemanticParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/pluginkit/SemanticTreeSearch.h"
#include "Win/CharType.h"

#include <algorithm>
#include <cstdint>

namespace Brisk
{

using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;
namespace Tree = QM::PluginKit::SemanticTree;

namespace
{

// Unicode white space, whatever the process locale.
bool IsSpace(wchar_t ch)
{
    return (Win::GetCharType(Win::CT_CTYPE1, ch) & Win::C1_SPACE) != 0;
}

std::wstring Trim(std::wstring_view s)
{
    std::size_t nFrom = 0, nTo = s.size();
    while (nFrom < nTo && IsSpace(s[nFrom]))
        ++nFrom;
    while (nTo > nFrom && IsSpace(s[nTo - 1]))
        --nTo;
    return std::wstring(s.substr(nFrom, nTo - nFrom));
}

// The text after its last ".": "zii.widgets.Menu" names the class Menu.
std::wstring AfterLastDot(const std::wstring& s)
{
    const std::size_t nDot = s.rfind(L'.');
    return nDot == std::wstring::npos ? s : s.substr(nDot + 1);
}

std::wstring ReadRange(QM::SyntaxParser::IReader* pReader, int x1, int y1, int x2, int y2)
{
    if (!pReader)
        return {};
    try
    {
        return pReader->GetTextRange(x1, y1, x2, y2);
    }
    catch (const QM::Base::CException&)
    {
        // A range the text does not hold reads as nothing, which matches no word.
        return {};
    }
}

} // namespace

CBriskSemanticParser::CBriskSemanticParser(QM::SyntaxParser::CDefRegions* pDefRegions,
                                           CBriskBehaviorsKeeper* pBehaviorsKeeper, CBriskViewsKeeper* pViewsKeeper)
    : m_pDefRegions(pDefRegions), m_pBehaviorsKeeper(pBehaviorsKeeper), m_pViewsKeeper(pViewsKeeper)
{
    if (!pDefRegions || !pDefRegions->m_pPhp)
        return;
    const QM::SyntaxParser::SPhpRegions& php = *pDefRegions->m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    m_pFunctionNameKind = php.m_pFunction->m_pName;
    m_pGlobalFunctionNameKind = php.m_pGlobal->m_pFuncName;
    m_pVarNameKind = php.m_pVar->m_pName;
    m_pGlobalVarNameKind = php.m_pGlobal->m_pVarName;
    // The global set carries a variable and a function name of the same names as those of the
    // variable and function sets.
    const std::pair<const QM::SyntaxParser::ISynRegion*, EKind> aKinds[] = {
        {php.m_pClass->m_pName, ClassName},
        {m_pVarNameKind, VarName},
        {m_pGlobalVarNameKind, VarName},
        {php.m_pVar->m_pDollar, VarDollar},
        {m_pFunctionNameKind, FunctionName},
        {m_pGlobalFunctionNameKind, FunctionName},
        {php.m_pFunction->m_pCall, FunctionCall},
        {base.m_pWord, Word},
        {base.m_pKeyword, Keyword},
        {base.m_pString, String},
        {base.m_pStringBegin, StringStart},
        {base.m_pOpenBracket, OpenBracket},
        {base.m_pCloseBracket, CloseBracket},
        {base.m_pComma, Comma},
        {base.m_pSemicolon, Semicolon},
        {base.m_pEqualMore, DoubleArrow},
        {base.m_pAssign, Assignment},
        {base.m_pNew, New},
    };
    const QM::SyntaxParser::SPhpCommentSet& comments = *php.m_pComment;
    m_aComments.assign(std::begin(comments.m_aComment), std::end(comments.m_aComment));
    for (const QM::SyntaxParser::ISynRegion* p :
         {comments.m_pDocContent, comments.m_pDocCommand, comments.m_pDocParamType, comments.m_pDocParamName,
          comments.m_pDocReturn, comments.m_pDocVarType, comments.m_pDocParamType2, comments.m_pDocParamName2})
        m_aComments.push_back(p);
    for (const auto& [pKind, kind] : aKinds)
    {
        if (!pKind)
            continue;
        std::size_t n = SlotOf(pKind);
        while (m_kinds[n].first && m_kinds[n].first != pKind)
            n = (n + 1) & (kKindSlots - 1);
        m_kinds[n] = {pKind, kind};
    }
}

std::size_t CBriskSemanticParser::SlotOf(const QM::SyntaxParser::ISynRegion* pKind)
{
    // The kinds are objects of a few sizes, laid out alike: their addresses' high bits spread them.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(pKind) * 0x9E3779B97F4A7C15ull) >> 58);
}

CBriskSemanticParser::~CBriskSemanticParser()
{
    m_path.Stop();
    m_treeChanged.disconnect();
    m_link.Leave(this);
    m_pReader.reset();
}

void CBriskSemanticParser::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    if (!pDocument || m_pDocument)
        return;
    m_pDocument = pDocument;
    m_path.Follow(pDocument);
    // The document keeps its PHP parser alive for as long as it keeps this one.
    m_pPhpParser = pDocument->GetSemanticParser(L"PHP").get();
    m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
    if (m_pPhpParser)
        m_treeChanged = m_pPhpParser->m_sigTreeChanged.connect([this](QM::SyntaxParser::ISemanticParserBase*)
                                                               { m_bTreeOfThisPass = true; });
    m_link.Join(pParser, this);
}

void CBriskSemanticParser::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
}

bool CBriskSemanticParser::MayAccept(const SChangedRange&)
{
    // Every pass, the ones after an edit too: a background pass hands this consumer the whole
    // document from its start, so what it gathers is the file as it now stands. Taking only the
    // opening parse would keep what the user types (a behaviour, a layout) out of the keepers
    // until the file was opened again.
    return true;
}

bool CBriskSemanticParser::OnParseBegin(const SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (!MayAccept(range))
        return false;
    if (pReader)
        m_pReader = std::move(pReader);
    ResetPass();
    return true;
}

void CBriskSemanticParser::ResetPass()
{
    m_nState = Idle;
    m_sClass.clear();
    m_sAttachTarget.clear();
    m_sBehaviorName.clear();
    m_sAssignedVar.clear();
    m_mapClassBehaviors.clear();
    m_mapTargetBehaviors.clear();
    m_aRenderNames.clear();
    m_mapLayouts.clear();
    m_aClasses.clear();
}

CBriskSemanticParser::EKind CBriskSemanticParser::KindOf(const QM::SyntaxParser::ISynRegion* pRegion) const
{
    if (!pRegion)
        return Other;
    for (std::size_t n = SlotOf(pRegion);; n = (n + 1) & (kKindSlots - 1))
    {
        if (m_kinds[n].first == pRegion)
            return m_kinds[n].second;
        if (!m_kinds[n].first)
            return Other;
    }
}

bool CBriskSemanticParser::IsFunctionNode(const QM::SyntaxParser::ISynRegion* pRegion) const
{
    return pRegion && (pRegion == m_pFunctionNameKind || pRegion == m_pGlobalFunctionNameKind);
}

bool CBriskSemanticParser::IsVarNode(const QM::SyntaxParser::ISynRegion* pRegion) const
{
    return pRegion && (pRegion == m_pVarNameKind || pRegion == m_pGlobalVarNameKind);
}

std::wstring CBriskSemanticParser::RawText(const SStateRegion& region) const
{
    return ReadRange(m_pReader.get(), region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
}

std::wstring CBriskSemanticParser::Trimmed(const SStateRegion& region) const
{
    return Trim(RawText(region));
}

bool CBriskSemanticParser::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    if (!pRegion || std::find(m_aComments.begin(), m_aComments.end(), pRegion) != m_aComments.end())
        return false;
    return const_cast<QM::SyntaxParser::ISynRegion*>(pRegion)->GetLanguage() == L"PHP";
}

bool CBriskSemanticParser::MayHold(const SStateRegion& region, std::size_t nChars) const
{
    return region.m_ptStart.y != region.m_ptEnd.y ||
           region.m_ptEnd.x - region.m_ptStart.x >= static_cast<int>(nChars);
}

bool CBriskSemanticParser::TrimmedIs(const SStateRegion& region, std::wstring_view sWord) const
{
    return MayHold(region, sWord.size()) && Trimmed(region) == sWord;
}

wchar_t CBriskSemanticParser::LastChar(const SStateRegion& region) const
{
    const int x = region.m_ptEnd.x;
    const std::wstring s = ReadRange(m_pReader.get(), std::max(x - 1, 0), region.m_ptEnd.y, x, region.m_ptEnd.y);
    return s.empty() ? 0 : s.front();
}

bool CBriskSemanticParser::OnRegion(const SStateRegion& region)
{
    const EKind kind = KindOf(region.m_pRegion);
    switch (m_nState)
    {
    case Idle:
        switch (kind)
        {
        case ClassName:
            m_sClass = Trimmed(region);
            m_aClasses.push_back(m_sClass);
            break;
        case VarName:
            if (MayHold(region, 6) && RawText(region) == L"layout")
                m_nState = LayoutName;
            else
            {
                m_rcVariable = {region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y};
                m_nState = AfterVariable;
            }
            break;
        case Word:
            if (MayHold(region, 6) && RawText(region) == L"layout")
                m_nState = LayoutName;
            break;
        case Semicolon:
            m_sAssignedVar.clear();
            break;
        case FunctionCall:
        {
            // The shortest of the names looked for has six letters.
            const std::wstring sName = MayHold(region, 6) ? Trimmed(region) : std::wstring();
            if (sName == L"attachBehavior")
            {
                m_sAttachTarget =
                    m_pReader ? ExtractReceiver(*m_pReader, region.m_ptStart.x, region.m_ptStart.y) : std::wstring();
                m_sBehaviorName.clear();
                m_nState = AttachName;
            }
            else if (sName == L"widget" || sName == L"beginWidget")
                m_nState = WidgetArgument;
            else if (sName == L"render" || sName == L"setPathOfAlias")
                m_nState = RenderArgument;
            break;
        }
        case FunctionName:
            if (TrimmedIs(region, L"behaviors"))
                m_nState = BehaviorsMethod;
            break;
        default:
            break;
        }
        break;
    case AfterVariable:
        if (kind == Assignment)
            m_sAssignedVar = Trim(ReadRange(m_pReader.get(), m_rcVariable[0], m_rcVariable[1], m_rcVariable[2], m_rcVariable[3]));
        m_nState = Idle;
        break;
    case AttachName:
        if (kind == Comma)
            m_nState = AttachClass;
        else if (kind == String)
            m_sBehaviorName = Trimmed(region);
        else if (kind == CloseBracket || kind == Semicolon)
            m_nState = Idle;
        break;
    case AttachClass:
        if (kind == VarName)
        {
            AddVariableBehavior(region);
            m_nState = Idle;
        }
        else if (kind == New)
            m_nState = AttachNew;
        else if (kind != VarDollar)
            m_nState = Idle;
        break;
    case AttachNew:
        if (kind == Word || kind == FunctionCall)
            AddBehavior(Trimmed(region));
        m_nState = Idle;
        break;
    case WidgetArgument:
        if (kind == String)
        {
            SetWidgetClass(region);
            m_nState = Idle;
        }
        else if (kind == CloseBracket || kind == Semicolon)
            m_nState = Idle;
        break;
    case RenderArgument:
        if (kind == String)
        {
            m_aRenderNames.push_back(Trimmed(region));
            m_nState = Idle;
        }
        else if (kind == CloseBracket || kind == Semicolon)
            m_nState = Idle;
        break;
    case BehaviorsMethod:
        if (kind == Keyword && TrimmedIs(region, L"array"))
            m_nState = BehaviorsArray;
        else if (kind == CloseBracket && LastChar(region) == L'}')
            m_nState = Idle;
        break;
    case BehaviorsArray:
        if (kind == String)
            m_sBehaviorKey = Trimmed(region);
        else if (kind == DoubleArrow)
            m_nState = BehaviorValue;
        else if (kind == CloseBracket)
            m_nState = Idle;
        break;
    case BehaviorValue:
        if (kind == Keyword)
        {
            if (TrimmedIs(region, L"array"))
                m_nState = BehaviorOptions;
        }
        else if (kind == Comma)
            m_nState = BehaviorsArray;
        else if (kind == CloseBracket)
            m_nState = Idle;
        else if (kind == OpenBracket && LastChar(region) == L'(')
        {
            m_nDepth = 1;
            m_nState = BehaviorValueCall;
        }
        break;
    case BehaviorValueCall:
    case BehaviorOptionCall:
        if (kind == CloseBracket)
        {
            const wchar_t ch = LastChar(region);
            if (ch == L')')
            {
                if (--m_nDepth < 1)
                    m_nState = m_nState == BehaviorValueCall ? BehaviorValue : BehaviorOptionValue;
            }
            else if (ch == L'}')
                m_nState = Idle;
        }
        else if (kind == OpenBracket && LastChar(region) == L'(')
            ++m_nDepth;
        break;
    case BehaviorOptions:
        if (kind == String)
            m_nState = Trimmed(region) == L"class" ? BehaviorClassValue : BehaviorOptionValue;
        else if (kind == CloseBracket)
            m_nState = BehaviorValue;
        break;
    case BehaviorOptionValue:
    case BehaviorClassValue:
        if (kind == String && m_nState == BehaviorClassValue)
            AddClassBehavior(m_sBehaviorKey, AfterLastDot(Trimmed(region)));
        else if (kind == Comma)
            m_nState = BehaviorOptions;
        else if (kind == CloseBracket)
            m_nState = BehaviorValue;
        else if (kind == OpenBracket && LastChar(region) == L'(')
        {
            m_nDepth = 1;
            m_nState = BehaviorOptionCall;
        }
        break;
    case LayoutName:
        m_nState = kind == Assignment ? LayoutValue : Idle;
        break;
    case LayoutValue:
        if (kind == String)
        {
            const std::wstring sLayout = Trimmed(region);
            if (!m_sClass.empty() && !sLayout.empty())
                m_mapLayouts[m_sClass] = sLayout;
            m_nState = Idle;
        }
        else if (kind != StringStart)
            m_nState = Idle;
        break;
    default:
        m_nState = Idle;
        break;
    }
    return false;
}

std::wstring CBriskSemanticParser::ExtractReceiver(QM::SyntaxParser::IReader& reader, int x, int y)
{
    const std::wstring sText = ReadRange(&reader, 0, std::max(y - 2, 0), x, y);
    const std::size_t nDollar = sText.rfind(L'$');
    if (nDollar == std::wstring::npos)
        return {};
    std::wstring s = sText.substr(nDollar);
    if (s.size() < 2)
        return {};
    for (std::size_t n = s.size() - 1; n >= 1; --n)
    {
        const wchar_t ch = s[n];
        if (ch == L' ' || ch == L'\t')
            continue;
        if (ch == L'>')
        {
            if (n >= 1 && s[n - 1] == L'-')
            {
                s.erase(n - 1);
                return Trim(s);
            }
            continue;
        }
        return {};
    }
    return {};
}

void CBriskSemanticParser::AddClassBehavior(const std::wstring& sName, const std::wstring& sClass)
{
    m_mapClassBehaviors[m_sClass].push_back(SBriskBehavior{sName, sClass});
}

void CBriskSemanticParser::AddBehavior(const std::wstring& sClass)
{
    if (m_sAttachTarget.empty())
        return;
    if (m_sAttachTarget.starts_with(L"$this"))
        AddClassBehavior(m_sBehaviorName, sClass);
    else
        m_mapTargetBehaviors[m_sAttachTarget].push_back(SBriskBehavior{m_sBehaviorName, sClass});
}

void CBriskSemanticParser::AddVariableBehavior(const SStateRegion& region)
{
    Tree::TTree* pTree = m_bTreeOfThisPass.load() && m_pPhpParser ? m_pPhpParser->GetSemanticTree() : nullptr;
    if (!pTree)
        return;
    // From the innermost node holding the variable outwards, to the function it is used in.
    Tree::TTree::iterator node = Tree::InnermostAt(*pTree, region.m_ptStart);
    while (node && !IsFunctionNode(node->data.m_pRegion))
        node = node->parent;
    if (!node)
        return;
    const std::wstring sName = Trimmed(region);
    for (Tree::TTree::iterator child = node->first_child; child; child = child->next_sibling)
        if (IsVarNode(child->data.m_pRegion) && child->data.m_sName == sName)
        {
            if (!child->data.m_Info->m_sType.empty())
                AddBehavior(child->data.m_Info->m_sType);
            return;
        }
}

void CBriskSemanticParser::SetWidgetClass(const SStateRegion& region)
{
    const std::wstring sClass = AfterLastDot(RawText(region));
    if (m_sAssignedVar.empty() || sClass.empty())
        return;
    Tree::TTree* pTree = m_bTreeOfThisPass.load() && m_pPhpParser ? m_pPhpParser->GetSemanticTree() : nullptr;
    if (!pTree)
        return;
    Tree::TTree::iterator node = Tree::InnermostAt(*pTree, region.m_ptStart);
    if (!node)
        node = pTree->begin();
    if (!node)
        return;
    for (Tree::TTree::iterator child = node->first_child; child; child = child->next_sibling)
        if (IsVarNode(child->data.m_pRegion) && child->data.m_sName == m_sAssignedVar)
        {
            child->data.m_Info.Set(&QM::SyntaxParser::SPhpMemberInfo::m_sType, sClass);
            return;
        }
}

void CBriskSemanticParser::OnParseEnd()
{
    m_bTreeOfThisPass = false;
    // Copies: the keeper's lock is held only while it replaces the lists.
    const TBriskBehaviorMap byClass = m_mapClassBehaviors;
    const TBriskBehaviorMap byTarget = m_mapTargetBehaviors;
    if (m_pBehaviorsKeeper)
        m_pBehaviorsKeeper->Merge(byClass, byTarget);
    if (!m_pViewsKeeper)
        return;
    if (!m_aRenderNames.empty())
        m_pViewsKeeper->SetFileRenderName(m_path.Get(), m_aRenderNames.back());
    m_pViewsKeeper->SetFileClasses(m_aClasses, m_mapLayouts);
}

} // namespace Brisk
