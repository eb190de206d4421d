#include "tools/preparse/Preparse.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/IRegionRunConsumer.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/helpers/InOrderOnThreads.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/xml/XmlEscape.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/LocalCSKeeper.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Path.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <ostream>
#include <tuple>

namespace QM::Preparse
{

namespace
{

using QM::SyntaxParser::CDefRegions;
using QM::SyntaxParser::ISynRegion;
using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;
using CNode = CTree::node;

// Top-level members written at a time by one thread.
constexpr std::size_t kMembersPerRange = 64;

constexpr const char* kUsage = "usage: qm-preparse [--name NAME] [--workers N] FOLDER OUTPUT\n";

// What a member is written as, in the order the kinds are written at one level.
enum class EKind
{
    Class,
    Interface,
    Function,
    Const,
    Var,
    None,
};

struct SKinds
{
    explicit SKinds(const CDefRegions& regions)
    {
        const QM::SyntaxParser::SPhpRegions& php = *regions.m_pPhp;
        pClass = php.m_pClass->m_pName;
        pInterface = php.m_pInterface->m_pName;
        pFunction = php.m_pFunction->m_pName;
        pConst = php.m_pBase->m_pWord;
        pVar = php.m_pVar->m_pName;
    }
    EKind Of(const ISynRegion* pRegion, bool bInClass) const
    {
        if (pRegion == pClass)
            return EKind::Class;
        if (pRegion == pInterface)
            return EKind::Interface;
        if (pRegion == pFunction)
            return EKind::Function;
        if (pRegion == pConst)
            return EKind::Const;
        // Variables outside classes are a script's globals, not its interface.
        if (pRegion == pVar && bInClass)
            return EKind::Var;
        return EKind::None;
    }
    const ISynRegion *pClass, *pInterface, *pFunction, *pConst, *pVar;
};

const char* ElementOf(EKind eKind)
{
    switch (eKind)
    {
    case EKind::Class:
        return "class";
    case EKind::Interface:
        return "interface";
    case EKind::Function:
        return "function";
    case EKind::Const:
        return "const";
    default:
        return "var";
    }
}

void Attribute(std::string& sOut, const char* szName, std::wstring_view sValue)
{
    sOut += ' ';
    sOut += szName;
    sOut += "=\"";
    QM::XML::AppendEscapedXmlAttribute(sOut, sValue);
    sOut += '"';
}

void Attribute(std::string& sOut, const char* szName, int nValue)
{
    sOut += ' ';
    sOut += szName;
    sOut += "=\"";
    char aDigits[12];
    sOut.append(aDigits, std::to_chars(aDigits, aDigits + sizeof aDigits, nValue).ptr);
    sOut += '"';
}

void Indent(std::string& sOut, int nDepth)
{
    sOut.append(std::size_t(nDepth) * 2, ' ');
}

class CWriter
{
public:
    CWriter(const CDefRegions& regions, std::string& sOut) : m_kinds(regions), m_sOut(sOut) {}

    using TMembers = std::vector<std::pair<EKind, const CNode*>>;
    // The members below the node that are written, sorted by kind and name.
    TMembers Members(const CNode* pParent, bool bInClass) const
    {
        TMembers aChildren;
        for (const CNode* c = pParent->first_child; c; c = c->next_sibling)
            if (const EKind eKind = m_kinds.Of(c->data.m_pRegion, bInClass); eKind != EKind::None && !c->data.m_sName.empty())
                aChildren.emplace_back(eKind, c);
        std::stable_sort(aChildren.begin(), aChildren.end(),
                         [](const auto& a, const auto& b)
                         { return std::tie(a.first, a.second->data.m_sName) < std::tie(b.first, b.second->data.m_sName); });
        return aChildren;
    }
    void WriteChildren(const CNode* pParent, int nDepth, bool bInClass)
    {
        for (const auto& [eKind, pNode] : Members(pParent, bInClass))
            WriteMember(eKind, *pNode, nDepth);
    }
    void WriteMember(EKind eKind, const CNode& node, int nDepth)
    {
        const QM::SyntaxParser::SPhpMemberInfo info = node.data.m_Info.Unpacked();
        Indent(m_sOut, nDepth);
        m_sOut += '<';
        m_sOut += ElementOf(eKind);
        Attribute(m_sOut, "name", node.data.m_sName);
        if (eKind == EKind::Var)
        {
            Attribute(m_sOut, "type", info.m_sType);
            Attribute(m_sOut, "visibility", info.m_nVisibility);
            Attribute(m_sOut, "static", info.m_nStatic);
        }
        if (eKind == EKind::Const || eKind == EKind::Var)
        {
            m_sOut += "/>\n";
            return;
        }
        m_sOut += ">\n";
        for (const std::wstring& sBase : info.m_aBases)
        {
            Indent(m_sOut, nDepth + 1);
            m_sOut += "<parent";
            Attribute(m_sOut, "name", sBase);
            m_sOut += "/>\n";
        }
        if (eKind == EKind::Function)
        {
            std::wstring sSignature = node.data.m_sName + L"(";
            for (std::size_t n = 0; n < info.m_aParams.size(); ++n)
                sSignature += (n ? L", " : L"") + info.m_aParams[n];
            sSignature += L")";
            Indent(m_sOut, nDepth + 1);
            m_sOut += "<info";
            Attribute(m_sOut, "descr", sSignature);
            Attribute(m_sOut, "return", info.m_sReturnType);
            Attribute(m_sOut, "visibility", info.m_nVisibility);
            Attribute(m_sOut, "static", info.m_nStatic);
            m_sOut += "/>\n";
            for (const std::wstring& sParam : info.m_aParams)
            {
                Indent(m_sOut, nDepth + 1);
                m_sOut += "<param";
                Attribute(m_sOut, "name", sParam);
                m_sOut += "/>\n";
            }
        }
        else
            WriteChildren(&node, nDepth + 1, true);
        Indent(m_sOut, nDepth);
        m_sOut += "</";
        m_sOut += ElementOf(eKind);
        m_sOut += ">\n";
    }

private:
    const SKinds m_kinds;
    std::string& m_sOut;
};

std::wstring LineAndColumn(const QM::Base::CTextPoint& at)
{
    return L"line " + std::to_wstring(at.y + 1) + L", column " + std::to_wstring(at.x + 1);
}

// Pairs the PHP brackets of a document's pass ("(", "[" and "{" alike: the lexer gives them one
// kind) and tells where the first one without its partner stands. A background consumer of the
// document's parser of its own, which a file's parse (made once) hands its regions a run at a
// time: it picks out the brackets by two comparisons a region. Behind a plug-ins' dispatcher,
// which looks every region's kind up, the check cost twice as much.
class CBracketBalance final : public QM::SyntaxParser::IStateRegionHandler,
                              public QM::SyntaxParser::IRegionRunConsumer,
                              public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    explicit CBracketBalance(const CDefRegions& regions)
        : m_pOpen(regions.m_pPhp->m_pBase->m_pOpenBracket), m_pClose(regions.m_pPhp->m_pBase->m_pCloseBracket)
    {
    }
    ~CBracketBalance() override
    {
        if (const auto pParser = m_pParser.lock())
            pParser->RemoveBackgroundConsumer(this);
    }
    CBracketBalance(const CBracketBalance&) = delete;
    CBracketBalance& operator=(const CBracketBalance&) = delete;

    void Join(const std::shared_ptr<QM::SyntaxParser::IParser>& pParser)
    {
        m_pParser = pParser;
        if (pParser)
            pParser->AddBackgroundConsumer(this);
    }
    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"CBracketBalance"; }
    std::wstring GetHandlerName() override { return GetComponentName(); }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
    {
        m_pReader = std::move(pReader);
        m_aOpen.clear();
        m_sStray.clear();
        return true;
    }
    bool ReadsRegion(const ISynRegion* pRegion) override { return pRegion == m_pOpen || pRegion == m_pClose; }
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
    {
        if (region.m_pRegion == m_pOpen)
        {
            // An attribute's "#[" comes as two opening regions and one closing one: its "#"
            // pairs with nothing, and the "[" right after it takes its place. Only an opening
            // bracket straight after another is looked at: reading the text at every one was
            // more than a quarter of the check's work.
            if (!m_aOpen.empty() && m_aOpen.back() == region.m_ptStart && IsHashBefore(m_aOpen.back()))
                m_aOpen.back() = region.m_ptEnd;
            else
                m_aOpen.push_back(region.m_ptEnd);
        }
        else if (m_aOpen.empty())
        {
            if (m_sStray.empty())
                m_sStray = L"a closing bracket on " + LineAndColumn(region.m_ptStart) + L" closes nothing";
        }
        else
            m_aOpen.pop_back();
        return false;
    }
    void OnRegionRun(const QM::SyntaxParser::SStateRegion* pFirst, std::size_t nCount) override
    {
        for (const QM::SyntaxParser::SStateRegion* const pEnd = pFirst + nCount; pFirst != pEnd; ++pFirst)
            if (pFirst->m_pRegion == m_pOpen || pFirst->m_pRegion == m_pClose)
                OnRegion(*pFirst);
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    // Why the pass does not parse; empty when every bracket has its partner.
    std::wstring WhyNot() const
    {
        if (!m_sStray.empty())
            return m_sStray;
        if (m_aOpen.empty())
            return {};
        QM::Base::CTextPoint at = m_aOpen.front();
        // The region holds the blanks before the bracket: its end is one past the bracket.
        at.x = std::max(at.x - 1, 0);
        return L"the bracket on " + LineAndColumn(at) + L" is never closed";
    }

private:
    // Whether the character before the point is a "#".
    bool IsHashBefore(const QM::Base::CTextPoint& end) const
    {
        return m_pReader && end.x > 0 && m_pReader->GetTextRange(end.x - 1, end.y, end.x, end.y) == L"#";
    }

    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    const ISynRegion* m_pOpen;
    const ISynRegion* m_pClose;
    std::vector<QM::Base::CTextPoint> m_aOpen;
    std::wstring m_sStray;
    std::weak_ptr<QM::SyntaxParser::IParser> m_pParser;
};

// Why the document does not parse; empty when it does.
std::wstring WhyNot(QM::SyntaxParser::ISynxDocument& document)
{
    for (const auto& pComponent : document.GetComponents(L"CBracketBalance"))
        if (const auto pBalance = std::dynamic_pointer_cast<CBracketBalance>(pComponent))
            return pBalance->WhyNot();
    return {};
}

} // namespace

std::optional<SOptions> ReadArguments(const std::vector<std::string>& aArgs, std::ostream& errs)
{
    SOptions options;
    std::vector<std::string> aPlain;
    for (std::size_t i = 0; i < aArgs.size(); ++i)
    {
        const std::string& sArg = aArgs[i];
        if (sArg == "--name" || sArg == "--workers")
        {
            if (i + 1 == aArgs.size())
            {
                errs << "qm-preparse: " << sArg << " needs a value\n" << kUsage;
                return std::nullopt;
            }
            const std::string& sValue = aArgs[++i];
            if (sArg == "--name")
                options.sName = Win::FromUtf8(sValue);
            else if (!QM::SyntaxParser::Index::ReadWorkerCount(sValue, options.nWorkers))
            {
                errs << "qm-preparse: --workers takes a whole number from 1 to 256, not \"" << sValue << "\"\n";
                return std::nullopt;
            }
        }
        else if (sArg.size() > 1 && sArg[0] == '-')
        {
            errs << "qm-preparse: unknown option " << sArg << '\n' << kUsage;
            return std::nullopt;
        }
        else
            aPlain.push_back(sArg);
    }
    if (aPlain.size() != 2)
    {
        errs << "qm-preparse: a folder and an output file are needed\n" << kUsage;
        return std::nullopt;
    }
    options.sFolder = Win::FromUtf8(aPlain[0]);
    while (options.sFolder.size() > 1 && options.sFolder.back() == L'/')
        options.sFolder.pop_back();
    if (!Win::IsDirectory(options.sFolder))
    {
        errs << "qm-preparse: no such folder: " << aPlain[0] << '\n';
        return std::nullopt;
    }
    options.sOutput = Win::FromUtf8(aPlain[1]);
    if (options.sName.empty())
        options.sName = Win::Path::FileName(options.sFolder);
    if (options.nWorkers == 0)
        options.nWorkers = QM::SyntaxParser::Index::DefaultWorkers();
    return options;
}

std::string WriteLibrary(const CTree& tree, const CDefRegions& regions, const std::wstring& sName,
                         std::size_t* pTopMembers, unsigned nThreads)
{
    std::string sOut = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<library";
    Attribute(sOut, "name", sName);
    sOut += ">\n";
    const CWriter::TMembers aTop = CWriter(regions, sOut).Members(tree.GetRoot(), false);
    // The top-level members are written a range at a time, the ranges side by side: on one
    // thread the write came after the parse with every worker idle (over WordPress's
    // wp-includes some 85 million instructions).
    QM::Helpers::MakeInOrderOnThreads((aTop.size() + kMembersPerRange - 1) / kMembersPerRange, nThreads,
                                      [&](std::size_t i)
                                      {
                                          std::string sPart;
                                          CWriter writer(regions, sPart);
                                          for (std::size_t n = i * kMembersPerRange;
                                               n < std::min(aTop.size(), (i + 1) * kMembersPerRange); ++n)
                                              writer.WriteMember(aTop[n].first, *aTop[n].second, 1);
                                          return sPart;
                                      },
                                      [&](std::string&& sPart) { sOut += sPart; });
    if (pTopMembers)
        *pTopMembers = aTop.size();
    sOut += "</library>\n";
    return sOut;
}

namespace
{
struct SRunState
{
    QM::SyntaxParser::CParserComponent component;
    // After the component: the keeper goes first.
    QM::SyntaxParser::CLocalCSKeeper keeper;
};
} // namespace

SResult Run(const SOptions& options, std::shared_ptr<void>* pKeep)
{
    SResult result;
    const auto pState = std::make_shared<SRunState>();
    if (pKeep)
        *pKeep = pState;
    QM::SyntaxParser::ISynxDocumentManager* pManager =
        &QM::SyntaxParser::Index::StartFileDocumentManager(pState->component);
    const CDefRegions& regions = *pState->component.GetDefRegions();
    // Each file's document gets its bracket check before its parse, on the worker that parses it,
    // and loses its task-marker collector (which a project's file feeds to the TODO list, and
    // which here nothing reads) before it joins the parser: over WordPress's wp-includes it cost
    // some 47 million instructions.
    pManager->AddFactory(std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
        [&regions](QM::SyntaxParser::ISynxDocument& document)
        {
            for (std::size_t n = document.GetComponents(L"ITodoHandler").size(); n > 0; --n)
                document.RemoveComponent(L"ITodoHandler");
            auto pBalance = std::make_shared<CBracketBalance>(regions);
            pBalance->Join(std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser")));
            document.AddComponent(pBalance);
        },
        L"qm-preparse"));
    const std::vector<std::wstring> aFiles = QM::SyntaxParser::CollectFolderFiles(
        options.sFolder, [](const std::wstring& sPath) { return sPath.ends_with(L".php"); },
        QM::SyntaxParser::Index::IsIgnoredFolder);
    result.nFiles = aFiles.size();
    std::mutex lock;
    const QM::SyntaxParser::FParseFile fnParse = [&](const std::wstring& sPath, QM::SyntaxParser::ICodeStructureTrees& trees)
    {
        std::wstring sWhy = L"it cannot be read";
        const bool bParsed = QM::SyntaxParser::ParseFileForCodeModel(pManager, sPath, trees,
                                                                     [&](QM::SyntaxParser::ISynxDocument& document)
                                                                     {
                                                                         sWhy = WhyNot(document);
                                                                         return sWhy.empty();
                                                                     });
        if (!bParsed)
        {
            std::lock_guard guard(lock);
            result.aSkipped.emplace_back(sPath, sWhy);
        }
        return bParsed;
    };
    QM::SyntaxParser::CLocalCSKeeper& keeper = pState->keeper;
    // The workers parse while this thread hears the documents' notices, which hold each
    // document until they are heard.
    Win::CApp::RunWhileResponsive([&](const Win::CStopFlag&)
                                  { QM::SyntaxParser::ParseFilesInto(keeper, aFiles, options.nWorkers, fnParse); });
    Win::CApp::PumpMessages();
    std::sort(result.aSkipped.begin(), result.aSkipped.end());
    std::lock_guard guard(keeper.GetPhpTree()->m_cs);
    result.sLibrary =
        WriteLibrary(*keeper.GetPhpTree(), regions, options.sName, &result.nTopMembers, options.nWorkers);
    return result;
}

} // namespace QM::Preparse
