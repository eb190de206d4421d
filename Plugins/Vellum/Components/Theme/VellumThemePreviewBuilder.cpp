#include "Plugins/Vellum/Components/Theme/VellumThemePreviewBuilder.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/PreviewSourceText.h"
#include "Lib/textfile/TextFile.h"
#include "Logger/Logger.h"
#include "Plugins/Vellum/Components/Theme/VellumPreviewConvertors.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/VellumLookups.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <algorithm>

namespace Vellum
{

using QM::PluginKit::CPreviewBufferText;
using QM::PluginKit::CPreviewSourceText;
using QM::PluginKit::CPreviewStringText;

std::vector<SPreviewRecord> MergeBlocksAndStatements(const std::vector<SPhpBlock>& aBlocks,
                                                     const std::vector<SJDocStatement>& aStatements)
{
    std::vector<SPreviewRecord> aOrder;
    aOrder.reserve(aBlocks.size() + aStatements.size());
    std::size_t nBlock = 0, nStatement = 0;
    while (nBlock < aBlocks.size() && nStatement < aStatements.size())
        if (aBlocks[nBlock].m_start < aStatements[nStatement].m_start)
            aOrder.push_back({&aBlocks[nBlock++], nullptr});
        else
            aOrder.push_back({nullptr, &aStatements[nStatement++]});
    for (; nBlock < aBlocks.size(); ++nBlock)
        aOrder.push_back({&aBlocks[nBlock], nullptr});
    for (; nStatement < aStatements.size(); ++nStatement)
        aOrder.push_back({nullptr, &aStatements[nStatement]});
    return aOrder;
}

CVellumThemePreviewBuilder::CVellumThemePreviewBuilder(QM::SDK::IApplication* pApp,
                                                       std::shared_ptr<CVellumPhpBlocksKeeper> pBlocks,
                                                       std::shared_ptr<CVellumJDocKeeper> pStatements)
    : m_pApp(pApp), m_pDocuments(ParserOf(pApp)->GetSynxDocManager()), m_pBlocks(std::move(pBlocks)),
      m_pStatements(std::move(pStatements))
{
    if (!m_pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_pJDocConvertor = std::make_unique<CVellumJDocConvertor>(this);
    m_pMemberConvertor = std::make_unique<CVellumEchoMemberConvertor>(this);
    m_pMethodConvertor = std::make_unique<CVellumEchoMethodConvertor>(this, pApp);
    m_aNodeStack.push_back(&m_tree);
}

CVellumThemePreviewBuilder::~CVellumThemePreviewBuilder() = default;

std::wstring CVellumThemePreviewBuilder::GetProjectFolder() const
{
    try
    {
        QM::Projectory::IProjectory* pProject = ProjectOf(m_pApp);
        return pProject->IsOpened() ? pProject->GetProjectFolder() : std::wstring();
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
}

std::wstring CVellumThemePreviewBuilder::GetBaseUrl() const
{
    std::wstring sFolder = Win::Path::Normalize(GetProjectFolder());
    if (sFolder.empty())
        return L"file://";
    std::wstring sUrl = Win::Path::FileUrlOfPath(sFolder);
    while (sUrl.size() > 7 && sUrl.back() == L'/')
        sUrl.pop_back();
    return sUrl;
}

void CVellumThemePreviewBuilder::ClearBuild()
{
    m_aMapEntries.clear();
    m_tree = SPreviewFileNode();
    m_aNodeStack.assign(1, &m_tree);
    m_aFileStack.clear();
    m_sTemplateFolder.clear();
    m_sTemplateUrl.clear();
    m_sTemplateName.clear();
    m_sLayout.clear();
}

std::wstring CVellumThemePreviewBuilder::LayoutOf(QM::SDK::IDocument* pDocument) const
{
    std::wstring sLayout;
    if (m_pLayoutSource)
        try
        {
            sLayout = m_pLayoutSource->GetLayoutOf(pDocument);
        }
        catch (const QM::Base::CCriticalError&)
        {
            sLayout.clear();
        }
    return sLayout.empty() ? std::wstring(L"frontpage") : sLayout;
}

void CVellumThemePreviewBuilder::SetTemplateOf(const std::wstring& sPath)
{
    m_sTemplateFolder = sPath;
    m_sTemplateName.clear();
    static const std::wstring kTemplates = L"/templates/";
    if (const std::size_t nAt = sPath.find(kTemplates); nAt != std::wstring::npos)
    {
        const std::size_t nNameStart = nAt + kTemplates.size();
        if (const std::size_t nNameEnd = sPath.find(L'/', nNameStart); nNameEnd != std::wstring::npos)
        {
            m_sTemplateName = sPath.substr(nNameStart, nNameEnd - nNameStart);
            m_sTemplateFolder = sPath.substr(0, nNameEnd);
        }
    }
    m_sTemplateUrl = m_sTemplateFolder.empty() ? std::wstring(L"file://") : Win::Path::FileUrlOfPath(m_sTemplateFolder);
}

CVellumThemePreviewBuilder::SRecords CVellumThemePreviewBuilder::RecordsOf(const std::wstring& sPath) const
{
    SRecords records;
    records.aBlocks = m_pBlocks ? m_pBlocks->GetBlocks(sPath) : std::vector<SPhpBlock>();
    records.aStatements = m_pStatements ? m_pStatements->GetStatements(sPath) : std::vector<SJDocStatement>();
    records.aOrder = MergeBlocksAndStatements(records.aBlocks, records.aStatements);
    return records;
}

QM::Editor::IDocBuffer* CVellumThemePreviewBuilder::OpenBufferOf(const std::wstring& sPath, QM::SDK::IDocument** ppHost) const
{
    try
    {
        const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = m_pDocuments->GetDocumentByName(sPath);
        QM::SDK::IDocument* pHost = pDocument ? pDocument->GetDocument() : nullptr;
        QM::SDK::IStandartView* pView = pHost ? pHost->GetActiveView() : nullptr;
        QM::Editor::IViewEdit* pEdit = pView ? pView->GetViewEdit() : nullptr;
        if (ppHost)
            *ppHost = pHost;
        return pEdit ? pEdit->GetDocBuffer() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

void CVellumThemePreviewBuilder::Build(std::wstring& sOut, const std::wstring& sPath)
{
    sOut.clear();
    QM::SDK::IDocument* pHost = nullptr;
    QM::Editor::IDocBuffer* pBuffer = OpenBufferOf(sPath, &pHost);
    if (!pBuffer)
    {
        // What the last build left describes another file: the page, the map and the include
        // tree of this one are empty.
        ClearBuild();
        sigBuilt();
        return;
    }
    m_sLayout = LayoutOf(pHost);
    m_tree = SPreviewFileNode();
    m_aNodeStack.assign(1, &m_tree);
    m_aMapEntries.clear();
    const SRecords records = RecordsOf(sPath);
    m_aFileStack.assign(1, sPath);
    SetTemplateOf(sPath);
    if (!records.aOrder.empty())
    {
        const CPreviewBufferText text(*pBuffer);
        TPoint position(0, 0);
        RenderText(sOut, text, records.aOrder, &position);
    }
    sigBuilt();
}

void CVellumThemePreviewBuilder::RenderFile(std::wstring& sOut, const std::wstring& sPath)
{
    for (const std::wstring& sRendering : m_aFileStack)
        if (Win::PathsEqual(sRendering, sPath))
            return;
    // Template text names the files rendered here, and the page runs scripts: only a file of the
    // project, links followed, is read.
    const std::wstring sProject = GetProjectFolder();
    const std::wstring sSite = sProject.empty() ? std::wstring() : Win::ResolvedPath(sProject);
    const std::wstring sResolved = Win::ResolvedPath(sPath);
    if (sSite.empty() || sResolved.empty() || !Win::PathIsInFolder(sResolved, sSite))
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"Vellum preview: not rendering " + sPath + L", outside the project folder");
        return;
    }
    // The text the records were made from: an open document's, with its unsaved changes, else
    // the file's on disk, parsed here when no consumer has read it yet.
    std::unique_ptr<CPreviewSourceText> pText;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsedHere;
    if (QM::Editor::IDocBuffer* pBuffer = OpenBufferOf(sPath, nullptr))
        pText = std::make_unique<CPreviewBufferText>(*pBuffer);
    else
    {
        int nCodePage = QM::TextFile::kUtf8NoBOM;
        std::wstring sText;
        {
            CTextFileRead reader(sPath, nCodePage);
            if (!reader.IsOpen() || !reader.Read(sText, L"\n"))
                return;
        }
        pText = std::make_unique<CPreviewStringText>(std::move(sText));
        if (!m_pBlocks->Has(sPath) && !m_pStatements->Has(sPath))
            pParsedHere = ParseFromDisk(sPath);
    }
    const SRecords records = RecordsOf(sPath);
    if (records.aOrder.empty())
        return;
    m_aFileStack.push_back(sPath);
    SPreviewFileNode* pParent = m_aNodeStack.empty() ? nullptr : m_aNodeStack.back();
    if (pParent)
    {
        pParent->m_aChildren.push_back(SPreviewFileNode{Win::Path::FileName(sPath), sPath, {}});
        m_aNodeStack.push_back(&pParent->m_aChildren.back());
    }
    struct SPop
    {
        CVellumThemePreviewBuilder& builder;
        bool bNode;
        ~SPop()
        {
            builder.m_aFileStack.pop_back();
            if (bNode)
                builder.m_aNodeStack.pop_back();
        }
    } pop{*this, pParent != nullptr};
    RenderText(sOut, *pText, records.aOrder, nullptr);
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> CVellumThemePreviewBuilder::ParseFromDisk(const std::wstring& sPath)
{
    // A document of the file, parsed once on this thread: the site's consumers join it as they
    // join every new document of the site and store its records before it is let go of.
    try
    {
        return m_pDocuments->GetFileDocument(sPath, nullptr);
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Vellum preview: cannot parse " + sPath + L": " + Win::FromUtf8(e.what()));
        return nullptr;
    }
}

void CVellumThemePreviewBuilder::RenderText(std::wstring& sOut, const CPreviewSourceText& text,
                                            const std::vector<SPreviewRecord>& aRecords, TPoint* pPosition)
{
    TPoint from(0, 0);
    for (const SPreviewRecord& record : aRecords)
    {
        const TPoint to = std::max(from, text.Clamp(record.Start()));
        Append(sOut, pPosition, text.Between(from, to), SPreviewMapEntry::Copied, from, to, from);
        RenderRecord(sOut, record, pPosition);
        from = std::max(to, text.Clamp(record.End()));
    }
    const TPoint end = text.End();
    Append(sOut, pPosition, text.Between(from, end), SPreviewMapEntry::Copied, from, end, from);
}

void CVellumThemePreviewBuilder::RenderRecord(std::wstring& sOut, const SPreviewRecord& record, TPoint* pPosition)
{
    constexpr int kGenerated = SPreviewMapEntry::Generated;
    if (const SJDocStatement* pStatement = record.pStatement)
    {
        std::wstring sText = m_pJDocConvertor->Convert(*pStatement);
        if (sText.empty())
            sText = L"<span>JDoc Statement</span>";
        Append(sOut, pPosition, sText, kGenerated, pStatement->m_start, pStatement->m_end, pStatement->m_nameEnd);
        return;
    }
    const SPhpBlock& block = *record.pBlock;
    bool bAny = false;
    for (const SPhpBlockItem& item : block.m_items)
    {
        std::wstring sText;
        TPoint anchor = block.m_start;
        switch (item.m_kind)
        {
        case SPhpBlockItem::Text:
            sText = item.m_text;
            break;
        case SPhpBlockItem::MemberChain:
            sText = m_pMemberConvertor->Convert(item.m_members);
            anchor = item.m_memberPos;
            break;
        case SPhpBlockItem::MethodCall:
            sText = m_pMethodConvertor->Convert(item.m_path, item.m_methodArgs);
            anchor = item.m_methodArgsStart;
            break;
        default:
            break;
        }
        if (sText.empty())
            continue;
        bAny = true;
        Append(sOut, pPosition, sText, kGenerated, block.m_start, block.m_end, anchor);
    }
    if (!bAny && !block.m_bSilent)
        Append(sOut, pPosition, block.m_bInTag ? L" PHP Block " : L"<span>PHP Block</span>", kGenerated, block.m_start,
               block.m_end, block.m_start);
}

void CVellumThemePreviewBuilder::Append(std::wstring& sOut, TPoint* pPosition, const std::wstring& sText, int nKind,
                                        const TPoint& sourceStart, const TPoint& sourceEnd, const TPoint& anchor)
{
    QM::PluginKit::AppendMapped(sOut, pPosition, m_aMapEntries, sText, nKind, sourceStart, sourceEnd, anchor);
}

} // namespace Vellum
