#include "Plugins/Blogstead/Components/Theme/BXThemePreviewBuilder.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/PreviewSourceText.h"
#include "Lib/textfile/TextFile.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <algorithm>

namespace Blogstead
{

using QM::PluginKit::CPreviewBufferText;
using QM::PluginKit::CPreviewSourceText;
using QM::PluginKit::CPreviewStringText;

namespace
{

QM::SyntaxParser::ISynxDocumentManager* DocumentsOf(QM::SDK::IApplication* pApp)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = pParser ? pParser->GetSynxDocManager() : nullptr;
    if (!pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    return pDocuments;
}

} // namespace

std::wstring ThemeFolderOf(const std::wstring& sPath)
{
    static const std::wstring kThemes = L"wp-content/themes/";
    const std::size_t nAt = sPath.find(kThemes);
    if (nAt == std::wstring::npos)
        return sPath;
    const std::size_t nEnd = sPath.find(L'/', nAt + kThemes.size());
    return nEnd == std::wstring::npos ? sPath : sPath.substr(0, nEnd);
}

CBXThemePreviewBuilder::CBXThemePreviewBuilder(QM::SDK::IApplication* pApp, std::shared_ptr<CBXPhpBlocksKeeper> pBlocks,
                                               FSiteFolder fnSiteFolder)
    : m_pApp(pApp), m_pDocuments(DocumentsOf(pApp)), m_pBlocks(std::move(pBlocks)), m_fnSiteFolder(std::move(fnSiteFolder))
{
    RegisterAllConvertors(m_registry, SBXConvertorContext{this, m_pBlocks});
}

CBXThemePreviewBuilder::~CBXThemePreviewBuilder() = default;

QM::Editor::IDocBuffer* CBXThemePreviewBuilder::OpenBufferOf(const std::wstring& sPath, bool* pOpen) const
{
    try
    {
        const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = m_pDocuments->GetDocumentByName(sPath);
        QM::SDK::IDocument* pHost = pDocument ? pDocument->GetDocument() : nullptr;
        if (pOpen)
            *pOpen = pHost != nullptr;
        QM::SDK::IStandartView* pView = pHost ? pHost->GetActiveView() : nullptr;
        QM::Editor::IViewEdit* pEdit = pView ? pView->GetViewEdit() : nullptr;
        return pEdit ? pEdit->GetDocBuffer() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

void CBXThemePreviewBuilder::SetThemeOf(const std::wstring& sPath)
{
    m_sThemeFolder = ThemeFolderOf(sPath);
    m_sThemeUrl = m_sThemeFolder.empty() ? std::wstring(L"file://") : Win::Path::FileUrlOfPath(m_sThemeFolder);
}

void CBXThemePreviewBuilder::Build(std::wstring& sOut, const std::wstring& sPath)
{
    sOut.clear();
    // A map of another build would tie this page's stretches to the wrong source: it goes in
    // every case, even when there is nothing to build.
    m_aMap.clear();
    QM::Editor::IDocBuffer* pBuffer = OpenBufferOf(sPath, nullptr);
    if (!pBuffer)
    {
        sigBuilt();
        return;
    }
    m_aIncludeStack.assign(1, sPath);
    SetThemeOf(sPath);
    // A file its last complete pass found no block in is plain markup: copied whole.
    const std::vector<SBXPhpBlock> aBlocks = m_pBlocks ? m_pBlocks->Get(sPath) : std::vector<SBXPhpBlock>();
    if (!aBlocks.empty() || (m_pBlocks && m_pBlocks->Has(sPath)))
    {
        const CPreviewBufferText text(*pBuffer);
        TPoint position(0, 0);
        RenderText(sOut, text, aBlocks, &position);
    }
    m_aIncludeStack.clear();
    sigBuilt();
}

void CBXThemePreviewBuilder::RenderInclude(std::wstring& sHtml, const std::wstring& sPath)
{
    for (const std::wstring& sRendering : m_aIncludeStack)
        if (Win::PathsEqual(sRendering, sPath))
            return;
    // The text the blocks were made from: an open document's, with its unsaved changes, else the
    // file's on disk, parsed here when no pass has stored its blocks yet. The document parsed here
    // is held until its blocks are copied: its parser's entry goes with it.
    std::unique_ptr<CPreviewSourceText> pText;
    std::vector<SBXPhpBlock> aBlocks;
    bool bOpen = false, bParsed = false;
    if (QM::Editor::IDocBuffer* pBuffer = OpenBufferOf(sPath, &bOpen))
    {
        pText = std::make_unique<CPreviewBufferText>(*pBuffer);
        aBlocks = m_pBlocks->Get(sPath);
        bParsed = m_pBlocks->Has(sPath);
    }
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
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsedHere;
        if (!bOpen && !m_pBlocks->Has(sPath))
            try
            {
                pParsedHere = m_pDocuments->GetFileDocument(sPath, nullptr);
            }
            catch (const std::exception& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__,
                                        L"Blogstead preview: cannot parse " + sPath + L": " + Win::FromUtf8(e.what()));
            }
        aBlocks = m_pBlocks->Get(sPath);
        bParsed = m_pBlocks->Has(sPath);
    }
    // Only a parsed file is rendered; one without blocks is plain markup and copied whole.
    if (!bParsed && aBlocks.empty())
        return;
    m_aIncludeStack.push_back(sPath);
    struct SPop
    {
        std::vector<std::wstring>& aStack;
        ~SPop() { aStack.pop_back(); }
    } pop{m_aIncludeStack};
    RenderText(sHtml, *pText, aBlocks, nullptr);
}

void CBXThemePreviewBuilder::RenderText(std::wstring& sOut, const CPreviewSourceText& text,
                                        const std::vector<SBXPhpBlock>& aBlocks, TPoint* pPosition)
{
    // The blocks come from the last complete parse, the text may be newer: cut points are
    // brought into the text and never run backwards, so the page shifts until the next parse
    // instead of losing a stretch.
    TPoint from(0, 0);
    for (const SBXPhpBlock& block : aBlocks)
    {
        const TPoint to = std::max(from, text.Clamp(block.m_start));
        Append(sOut, pPosition, text.Between(from, to), SPreviewMapEntry::Copied, from, to, from);
        RenderBlock(sOut, block, pPosition);
        from = std::max(to, text.Clamp(block.m_end));
    }
    const TPoint end = text.End();
    Append(sOut, pPosition, text.Between(from, end), SPreviewMapEntry::Copied, from, end, from);
}

void CBXThemePreviewBuilder::RenderBlock(std::wstring& sOut, const SBXPhpBlock& block, TPoint* pPosition)
{
    // A block without calls (an "endif;") vanishes from the page.
    if (block.m_calls.empty())
        return;
    constexpr int kGenerated = SPreviewMapEntry::Generated;
    bool bAny = false;
    for (const SBXFuncCall& call : block.m_calls)
    {
        std::wstring sText;
        if (call.m_nKind == SBXFuncCall::Call)
        {
            if (const std::shared_ptr<CBXFuncConvertor> pConvertor = m_registry.Find(call.m_sName))
                sText = pConvertor->Convert(call);
            if (sText.empty())
                continue;
            bAny = true;
            Append(sOut, pPosition, sText, kGenerated, call.m_start, call.m_end, call.m_argsStart);
        }
        else if (call.m_nKind == SBXFuncCall::Value && !call.m_sValue.empty())
        {
            bAny = true;
            Append(sOut, pPosition, call.m_sValue, kGenerated, block.m_start, block.m_end, block.m_start);
        }
    }
    if (!bAny)
        Append(sOut, pPosition, block.m_nInTag ? L" PHP Block " : L"<div>PHP Block</div>", kGenerated, block.m_start,
               block.m_end, block.m_start);
}

void CBXThemePreviewBuilder::Append(std::wstring& sOut, TPoint* pPosition, const std::wstring& sText, int nKind,
                                    const TPoint& sourceStart, const TPoint& sourceEnd, const TPoint& anchor)
{
    QM::PluginKit::AppendMapped(sOut, pPosition, m_aMap, sText, nKind, sourceStart, sourceEnd, anchor);
}

} // namespace Blogstead
