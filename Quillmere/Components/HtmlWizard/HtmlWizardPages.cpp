// The HTML wizard's formats: reading the pages document, the five page files of each page with
// a body, and the result document.

#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"

#include "Interface/SDK/IApplication.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Win/CodePage.h"
#include "Win/File.h"

namespace
{

using QM::XML::EscapeXml;

std::wstring WithSlash(std::wstring sFolder)
{
    if (!sFolder.empty() && sFolder.back() != L'/' && sFolder.back() != L'\\')
        sFolder += L'/';
    return sFolder;
}

// Text that goes into an attribute value in double quotes, or into element content.
std::wstring Attr(const std::wstring& s)
{
    return EscapeXml(s);
}

// The address of a file on disk, its path as written ("file://" and the path, with the local
// host given or not), written for an attribute: the characters that end or change the meaning of
// a path in an address are encoded.
std::wstring FileUrl(const std::wstring& sPath, const std::wstring& sHost)
{
    std::wstring sUrl = L"file://" + sHost;
    for (const wchar_t c : sPath)
    {
        if (c == L'%' || c == L'#' || c == L'?' || c == L' ' || c < 0x20 || c == 0x7F)
        {
            wchar_t szCode[4];
            std::swprintf(szCode, 4, L"%%%02X", unsigned(c) & 0xFF);
            sUrl += szCode;
        }
        else
            sUrl += c;
    }
    return Attr(sUrl);
}

// Generated pages say their encoding; the body, which stays as the plug-in wrote it, is marked
// as UTF-8 by its byte-order mark instead.
const wchar_t* const kHead = L"<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n</HEAD>\n";

void WriteText(const std::wstring& sPath, const std::wstring& sText, bool bMark)
{
    std::string sBytes = bMark ? std::string("\xEF\xBB\xBF") : std::string();
    sBytes += Win::ToUtf8(sText);
    try
    {
        Win::WriteFileAtomic(sPath, sBytes);
    }
    catch (const std::exception&)
    {
        // A page file that cannot be written leaves its frame empty.
    }
}

// The files named by a page's file elements, read in the ANSI code page, each line ending in
// "\n"; a file that cannot be read adds nothing.
std::wstring ReadBodyFiles(const std::vector<std::wstring>& aPaths)
{
    std::wstring sBody;
    for (const std::wstring& sPath : aPaths)
    {
        std::string sBytes;
        try
        {
            sBytes = Win::ReadWholeFile(sPath);
        }
        catch (const std::exception&)
        {
            continue;
        }
        const std::wstring sText = Win::MultiByteToWide(Win::CP_ACP, sBytes);
        std::size_t nStart = 0;
        while (nStart < sText.size())
        {
            std::size_t nEnd = sText.find(L'\n', nStart);
            const bool bLast = nEnd == std::wstring::npos;
            if (bLast)
                nEnd = sText.size();
            std::size_t nLineEnd = nEnd;
            if (nLineEnd > nStart && sText[nLineEnd - 1] == L'\r')
                --nLineEnd;
            sBody.append(sText, nStart, nLineEnd - nStart);
            sBody += L'\n';
            nStart = nEnd + 1;
        }
    }
    return sBody;
}

} // namespace

CHtmlWizard::CHtmlWizard(QM::SDK::IApplication* pApp, const std::wstring& sWizard, QM::SDK::IWizardHandler* pHandler)
    : Win::CDialog(std::wstring(), Win::DluToPixelsX(kWidthDlu), Win::DluToPixelsY(kHeightDlu)),
      m_pApp(pApp),
      m_pHandler(pHandler),
      m_sWizard(sWizard),
      m_sDataFolder(WithSlash(pApp->GetDataFolder())),
      m_sPictures(WithSlash(pApp->GetProgramFolder()) + L"Data/Wizard/")
{
    m_sFooter = L"<HTML>\n" + std::wstring(kHead) +
                L"<BODY>\n"
                L"<TABLE BORDER=\"0\" ALIGN=\"right\" ID=\"Table1\" WIDTH=\"100%\" HEIGHT=\"100%\" BACKGROUND=\"" +
                Attr(m_sPictures + L"footer3.jpg") + L"\">\n<TR VALIGN=\"top\" ALIGN=\"right\">\n<TD></TD>\n";
    const std::pair<const wchar_t*, const wchar_t*> aButtons[] = {{L"cancel_btn.gif", L"ButtonCancel"},
                                                                  {L"prev_btn.gif", L"ButtonPrev"},
                                                                  {L"next_btn.gif", L"ButtonNext"},
                                                                  {L"fin_btn.gif", L"ButtonFinish"}};
    for (const auto& [pszPicture, pszId] : aButtons)
        m_sFooter += L"<TD WIDTH=\"75px\"><INPUT TYPE=\"image\" SRC=\"" + Attr(m_sPictures + pszPicture) +
                     L"\" ID=\"" + pszId + L"\"></TD>\n";
    m_sFooter += L"</TR>\n</TABLE>\n</BODY>\n</HTML>\n";

    m_aPrototypes = MakeControlPrototypes(this);
    try
    {
        ParsePages();
    }
    catch (...)
    {
        DeletePageFiles();
        throw;
    }
}

CHtmlWizard::~CHtmlWizard()
{
    if (IsWindow())
        DestroyWindow();
    DeletePageFiles();
}

std::wstring CHtmlWizard::GetPageBase(int nPage) const
{
    return m_sDataFolder + L"WizPage" + std::to_wstring(nPage);
}

const std::vector<std::unique_ptr<CDDXGetter>>& CHtmlWizard::GetPageControls(int nPage) const
{
    static const std::vector<std::unique_ptr<CDDXGetter>> s_none;
    const auto it = m_controls.find(nPage);
    return it == m_controls.end() ? s_none : it->second;
}

void CHtmlWizard::ParsePages()
{
    QM::XML::CXmlParser doc;
    doc.Load(m_sWizard, false);
    m_sTitle = doc.GetNodeText(L"/root/@name");
    std::vector<std::wstring> aPages;
    doc.GetNodeStrings(aPages, L"/root/page", false);
    // Every index the wizard shows or reports counts the pages with a body, so the bodies are
    // read first: a page's menu lists them all.
    for (const std::wstring& sPageXml : aPages)
    {
        QM::XML::CXmlParser page;
        page.Load(sPageXml, false);
        SPage text;
        text.sName = page.GetNodeText(L"/page/@name");
        text.sHeader = page.GetNodeText(L"/page/@header");
        text.sHeaderColor = page.GetNodeText(L"/page/@headercolor");
        text.sSubHeader = page.GetNodeText(L"/page/@subheader");
        text.sSubHeaderColor = page.GetNodeText(L"/page/@subheadercolor");
        text.sImg = page.GetNodeText(L"/page/@img");
        text.sBackground = page.GetNodeText(L"/page/@background");
        text.sBody = page.GetNodeText(L"/page/content");
        if (text.sBody.empty())
        {
            std::vector<std::wstring> aFiles;
            page.GetNodeStrings(aFiles, L"/page/file/@path", true);
            text.sBody = ReadBodyFiles(aFiles);
        }
        if (text.sBody.empty())
            continue;
        const int nPage = int(m_aPageTexts.size());
        m_aPageTexts.push_back(std::move(text));
        CreatePageControls(sPageXml, nPage);
    }
    for (int i = 0; i < int(m_aPageTexts.size()); ++i)
        BuildPage(i);
}

void CHtmlWizard::CreatePageControls(const std::wstring& sPageXml, int nPage)
{
    QM::XML::CXmlParser page;
    page.Load(sPageXml, false);
    std::vector<std::vector<std::wstring>> aControls;
    page.GetNodeFields(aControls, L"/page/control", {L"@type", L"@name", L"@value"});
    std::vector<std::unique_ptr<CDDXGetter>>& aPageControls = m_controls[nPage];
    for (const auto& aFields : aControls)
        if (auto pControl = CreateControl(m_aPrototypes, aFields[0], aFields[1], aFields[2], this))
            aPageControls.push_back(std::move(pControl));
}

void CHtmlWizard::BuildPage(int nPage)
{
    m_pageNames.emplace(m_aPageTexts[std::size_t(nPage)].sName, nPage);
    WritePageFiles(nPage);
}

std::wstring CHtmlWizard::BuildFramesetPage(int nPage) const
{
    const std::wstring sBase = GetPageBase(nPage);
    auto frame = [&](const wchar_t* pszFile, const wchar_t* pszName, const wchar_t* pszScrolling)
    {
        return L"<FRAME SRC=\"" + FileUrl(sBase + pszFile, L"") + L"\" NAME=\"" + pszName +
               L"\" MARGINHEIGHT=\"0\" MARGINWIDTH=\"0\" SCROLLING=\"" + pszScrolling + L"\" NORESIZE>\n";
    };
    return L"<HTML>\n" + std::wstring(kHead) +
           L"<FRAMESET FRAMEBORDER=\"0\" FRAMESPACING=\"0\" BORDER=\"0\" ROWS=\"90px,*,62px\">\n" +
           frame(L"frame1.html", L"headframe", L"no") + L"<FRAMESET Cols=\"115px,*\" framespacing=\"0\">\n" +
           frame(L"frame2.html", L"menuframe", L"no") + frame(L"frame3.html", L"bodyframe", L"auto") +
           L"</FRAMESET>\n" + frame(L"frame4.html", L"footerframe", L"no") +
           L"<NOFRAMES>Your browser does not support frames</NOFRAMES>\n</FRAMESET>\n</HTML>\n";
}

std::wstring CHtmlWizard::BuildHeaderPage(int nPage) const
{
    const SPage& page = m_aPageTexts[std::size_t(nPage)];
    return L"<HTML>\n" + std::wstring(kHead) +
           L"<BODY LEFTMARGIN=\"0\" TOPMARGIN=\"0\" RIGHTMARGIN=\"0\" BOTTOMMARGIN=\"0\">\n"
           L"<TABLE CELLPADDING=\"0\" CELLSPACING=\"0\" HEIGHT=\"90\" WIDTH=\"100%\">\n<TR>\n"
           L"<TD VALIGN=\"top\" BACKGROUND=\"" +
           Attr(page.sBackground) +
           L"\" HEIGHT=\"90\" WIDTH=\"60%\">\n<TABLE>\n<TR HEIGHT=\"7\"><TD></TD></TR>\n"
           // Each of the two lines stays one line: a third one falls below the header's 90
           // pixels, where nobody sees it.
           L"<TR><TD NOWRAP>"
           L"<FONT COLOR=\"" +
           Attr(page.sHeaderColor) + L"\" SIZE=\"5\"><B>&nbsp;&nbsp;&nbsp;" + EscapeXml(page.sHeader) +
           L"</B></FONT><BR>\n<FONT COLOR=\"" + Attr(page.sSubHeaderColor) + L"\" SIZE=\"5\">&nbsp;&nbsp;&nbsp;" +
           EscapeXml(page.sSubHeader) +
           L"</FONT></TD></TR>\n</TABLE>\n</TD>\n"
           L"<TD WIDTH=\"302\" VALIGN=\"top\" ALIGN=\"right\" HEIGHT=\"90\">" +
           // A plug-in that gives no picture gets an empty cell: an IMG without a source shows
           // the engine's broken-picture sign.
           (page.sImg.empty() ? std::wstring() : L"<IMG SRC=\"" + Attr(page.sImg) + L"\" HEIGHT=\"90\" WIDTH=\"302\">") +
           L"</TD>\n</TR>\n</TABLE>\n</BODY>\n</HTML>\n";
}

std::wstring CHtmlWizard::BuildMenuPage(int nPage) const
{
    std::wstring sMenu = L"<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n"
                         L"<STYLE TYPE=\"text/css\">\n"
                         L"a:link { text-decoration: underline; }\n"
                         L"a:hover { text-decoration: none; }\n"
                         // The names in the font of size 5 are wider than the menu: "Database"
                         // showed as "Databas". The desktop's serif font at 16 pixels fits them.
                         L"font { font-size: 16px; white-space: nowrap; }\n"
                         L"</STYLE>\n</HEAD>\n"
                         L"<BODY BGCOLOR=\"#FFFFFF\" LEFTMARGIN=\"6\">\n"
                         L"<TABLE HEIGHT=\"138\" WIDTH=\"102\" BGCOLOR=\"#CCEBFF\" CELLPADDING=\"0\" CELLSPACING=\"0\">\n"
                         L"<TR><TD ALIGN=\"center\">\n"
                         L"<TABLE HEIGHT=\"124\" WIDTH=\"94\" BGCOLOR=\"#1A3C63\">\n";
    const int nPages = int(m_aPageTexts.size());
    for (int k = 0; k < nPages; ++k)
    {
        const bool bCurrent = k == nPage;
        sMenu += L"<TR><TD><IMG SRC=\"" + Attr(m_sPictures + (bCurrent ? L"ms.gif" : L"m.gif")) + L"\"><A HREF=\"" +
                 FileUrl(GetPageBase(k) + L".html", L"localhost") + L"\"/><FONT ID=\"menuhref" + std::to_wstring(k) +
                 L"\" COLOR=\"" + (bCurrent ? L"#FFEA00" : L"#90AED0") + L"\" SIZE=\"5\">" +
                 EscapeXml(m_aPageTexts[std::size_t(k)].sName) + L"</FONT></TD></TR>\n";
        sMenu += L"<TR><TD BACKGROUND=\"" + Attr(m_sPictures + L"mb.gif") + L"\" HEIGHT=\"7\"></TD></TR>\n";
    }
    if (32 * nPages < 97)
        sMenu += L"<TR><TD HEIGHT=\"" + std::to_wstring(124 - 32 * nPages) + L"\"></TD></TR>\n";
    sMenu += L"</TABLE>\n</TD></TR>\n</TABLE>\n</BODY>\n</HTML>\n";
    return sMenu;
}

void CHtmlWizard::WritePageFiles(int nPage)
{
    const std::wstring sBase = GetPageBase(nPage);
    const std::wstring aFrames[] = {sBase + L"frame1.html", sBase + L"frame2.html", sBase + L"frame3.html",
                                    sBase + L"frame4.html"};
    WriteText(aFrames[0], BuildHeaderPage(nPage), false);
    WriteText(aFrames[1], BuildMenuPage(nPage), false);
    WriteText(aFrames[2], m_aPageTexts[std::size_t(nPage)].sBody, true);
    WriteText(aFrames[3], m_sFooter, false);
    WriteText(sBase + L".html", BuildFramesetPage(nPage), false);
    m_aPages.push_back(sBase + L".html");
    m_aFrameFiles.insert(m_aFrameFiles.end(), std::begin(aFrames), std::end(aFrames));
}

void CHtmlWizard::RewriteBodyFile(int nPage, const std::wstring& sBody)
{
    m_aPageTexts[std::size_t(nPage)].sBody = sBody;
    WriteText(GetPageBase(nPage) + L"frame3.html", sBody, true);
}

void CHtmlWizard::DeletePageFiles()
{
    for (const std::vector<std::wstring>* pList : {&m_aPages, &m_aFrameFiles})
        for (const std::wstring& sPath : *pList)
            try
            {
                if (Win::FileExists(sPath))
                    Win::RemoveFile(sPath);
            }
            catch (const std::exception&)
            {
            }
    m_aPages.clear();
    m_aFrameFiles.clear();
}

std::wstring CHtmlWizard::BuildResult() const
{
    std::wstring sResult = L"<root>\n";
    for (int i = 0; i < int(m_aPages.size()); ++i)
    {
        sResult += L"<page>\n";
        for (const auto& pControl : GetPageControls(i))
            sResult += pControl->Serialize();
        sResult += L"</page>\n";
    }
    return sResult + L"</root>";
}

void CHtmlWizard::ReplacePageControls(const std::wstring& sPageXml, int nPage)
{
    std::map<std::wstring, std::wstring> oldValues;
    for (const auto& pControl : GetPageControls(nPage))
        oldValues.emplace(pControl->GetName(), pControl->GetValue());
    QM::XML::CXmlParser page;
    page.Load(sPageXml, false);
    std::vector<std::vector<std::wstring>> aControls;
    page.GetNodeFields(aControls, L"/page/control", {L"@type", L"@name", L"@value"});
    std::vector<std::unique_ptr<CDDXGetter>> aNew;
    for (const auto& aFields : aControls)
    {
        std::wstring sValue = aFields[2];
        if (const auto it = oldValues.find(aFields[1]); sValue.empty() && it != oldValues.end())
            sValue = it->second;
        if (auto pControl = CreateControl(m_aPrototypes, aFields[0], aFields[1], sValue, this))
            aNew.push_back(std::move(pControl));
    }
    m_controls[nPage] = std::move(aNew);
}
