#pragma once
// Stand-ins for what the frame's events reach but later work builds: document windows (real
// kit windows with the IChildFrame face), their views and documents, and a document manager
// over them. The application is the document manager tests' fake with a profile of its own.

#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IDocManager.h"
#include "Kit/MDIChildWnd.h"
#include "Quillmere/DocManager/HostFrameTemplate.h"
#include "tests/integration/host/DocFakes.h"
#include "Win/Path.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FrameFakes
{

using namespace QM::SDK;
using DocFakes::CFakeDocument;

class CTestView;

// A document window: a kit child of the frame that shows one document.
class CTestFrame : public Kit::CMDIChildWnd, public QM::Testing::CNullChildFrame
{
public:
    CTestFrame();
    ~CTestFrame() override;
    void RecalcLayout() override { ++m_nLayouts; }
    void ActivateFrame(int) override
    {
        sigBeforeActivation(m_nCtrlState);
        if (!IsHidden())
            MDIActivate();
    }
    IStandartView* GetActiveStandartView() override;
    IView* GetActiveView() override;
    IDocument* GetDocument() override { return m_pDocument; }

    IDocument* m_pDocument = nullptr;
    std::unique_ptr<CTestView> m_pView;
    int m_nCtrlState = 0;
    int m_nLayouts = 0;

protected:
    void OnMDIActivate(bool bActivate, CWnd*, CWnd*) override
    {
        if (bActivate)
            sigActivated(this);
        else
            sigDeactivated(this);
    }
};

class CTestView : public IStandartView
{
public:
    CTestView(IDocument* pDocument, CTestFrame* pFrame) : m_pDocument(pDocument), m_pFrame(pFrame) {}
    void Release() override {}
    IDocument* GetDocument() override { return m_pDocument; }
    void Activate(bool) override
    {
        ++m_nActivations;
        m_pFrame->ActivateFrame(-1);
    }
    void Close() override {}
    IChildFrame* GetChildFrame() override { return m_pFrame; }
    ICodeColapsingManager* GetCodeColapsingManager() override { return nullptr; }
    QM::Editor::IViewEdit* GetViewEdit() override { throw QM::Base::CAccessViolation(__LINE__, __FILE__); }
    IStandartDocument* GetStandartDocument() override
    {
        return dynamic_cast<IStandartDocument*>(m_pDocument);
    }

    IDocument* m_pDocument;
    CTestFrame* m_pFrame;
    int m_nActivations = 0;
    int m_nTabActivations = 0;
};

inline CTestFrame::CTestFrame() = default;
inline CTestFrame::~CTestFrame()
{
    sigDestroying(this);
    if (IsWindow())
        DestroyWindow();
    sigDestroyed(this);
}
inline IStandartView* CTestFrame::GetActiveStandartView()
{
    return m_pView.get();
}
inline IView* CTestFrame::GetActiveView()
{
    return m_pView.get();
}

// A text document with a remote location of its own; its active view is that of its first
// window.
class CTestDocument : public CFakeDocument
{
public:
    using CFakeDocument::CFakeDocument;
    std::wstring GetSourceAddress() override { return m_sRemote; }
    IStandartView* GetActiveView() override { return m_aViews.empty() ? nullptr : m_aViews.front(); }
    std::wstring m_sRemote;
    std::vector<CTestView*> m_aViews;
};

// Opens documents into windows of the frame; a path containing "broken" cannot be opened.
class CTestDocManager : public IDocManager, public IDocTemplate, public IHostFrameTemplate
{
public:
    struct SOpen
    {
        std::wstring sPath;
        int nCodePage; // of the encoding asked for; -1000 for detection
        bool bVisible;
    };

    explicit CTestDocManager(Kit::CMDIFrameWnd* pFrame) : m_pFrame(pFrame) {}
    ~CTestDocManager() override
    {
        m_aFrames.clear();
        for (CTestDocument* p : m_aDocuments)
            delete p;
    }

    // A document with one window (hidden documents get a hidden one).
    CTestDocument* Add(const std::wstring& sPath, bool bHidden = false)
    {
        auto* pDocument = new CTestDocument(sPath);
        pDocument->m_bHidden = bHidden;
        m_aDocuments.push_back(pDocument);
        NewFrame(pDocument, !bHidden);
        return pDocument;
    }
    CTestFrame* NewFrame(CTestDocument* pDocument, bool bVisible)
    {
        auto pFrame = std::make_unique<CTestFrame>();
        pFrame->m_pDocument = pDocument;
        pFrame->m_pView = std::make_unique<CTestView>(pDocument, pFrame.get());
        pDocument->m_aViews.push_back(pFrame->m_pView.get());
        pFrame->Create(m_pFrame, 0, Win::RECT{0, 0, 200, 100},
                       Win::WS_CHILD | (bVisible ? Win::WS_VISIBLE : 0),
                       Win::Path::FileName(pDocument->m_sPath));
        m_aFrames.push_back(std::move(pFrame));
        return m_aFrames.back().get();
    }

    // IDocManager
    void Release() override {}
    IDocument* OpenDocument(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding, bool bVisible) override
    {
        m_aOpens.push_back({sPath, pEncoding ? pEncoding->GetCodePage() : -1000, bVisible});
        if (sPath.find(L"broken") != std::wstring::npos)
            throw QM::Base::CWorkError(L"cannot open " + sPath, __LINE__, __FILE__);
        return Add(sPath);
    }
    IDocument* OpenAndShowDocument(const std::wstring&, QM::Encoding::IEnc*) override { Missing(); }
    IDocument* OpenWithSecondTemplate(const std::wstring&, int*) override { Missing(); }
    IDocument* FindDocument(const std::wstring& sPath) override
    {
        for (CTestDocument* p : m_aDocuments)
            if (Win::PathsEqual(p->m_sPath, sPath))
                return p;
        throw CNoSuchDocumentException(sPath, __LINE__, __FILE__);
    }
    IStandartDocument* FindStandartDocument(const std::wstring&) override { Missing(); }
    void SaveAllModified() override { Missing(); }
    void BeginOpening(const std::wstring&) override {}
    void EndOpening(const std::wstring&) override {}
    IDocument* NewDocument(IFileType*) override { Missing(); }
    void NewDocumentWithText(std::wstring, std::wstring) override { Missing(); }
    void AddFileType(IFileType*) override { Missing(); }
    const std::vector<IFileType*>& GetFileTypes() override { Missing(); }
    IFileType* AttachFileType(IDocument*) override { Missing(); }
    int GetOpenDocumentCount() override { return int(m_aDocuments.size()); }
    std::vector<std::wstring> GetDocumentPaths() override
    {
        std::vector<std::wstring> aPaths;
        for (CTestDocument* p : m_aDocuments)
            aPaths.push_back(p->m_sPath);
        return aPaths;
    }
    std::vector<IDocument*> GetDocuments() override { return {m_aDocuments.begin(), m_aDocuments.end()}; }
    std::vector<std::wstring> GetLastClosedPaths() override { Missing(); }
    IDocument* GetActiveDocument() override
    {
        auto* pFrame = dynamic_cast<CTestFrame*>(m_pFrame->ActiveChild());
        if (!pFrame)
            throw CNoSuchDocumentException(L"current doc", __LINE__, __FILE__);
        return pFrame->m_pDocument;
    }
    IStandartDocument* GetActiveStandartDocument() override { Missing(); }
    std::shared_ptr<ICloseDocumentsSession> CloseAllButActive() override { Missing(); }
    std::shared_ptr<ICloseDocumentsSession> CloseAll() override { Missing(); }
    std::shared_ptr<ICloseDocumentsSession> CloseDocument(const std::wstring&) override { Missing(); }
    std::shared_ptr<ICloseDocumentsSession> CreateCloseSession() override { Missing(); }
    std::wstring GetFileFilter() override { Missing(); }
    int WriteTextFile(const std::wstring&, const std::wstring&) override { Missing(); }

    // IDocTemplate: only as the application's host template.
    Win::POSITION GetFirstDocPosition() override { return nullptr; }
    IDocument* GetNextDoc(Win::POSITION&) override { Missing(); }
    void AddDocument(IDocument*) override {}
    void RemoveDocument(IDocument*) override {}
    IDocument* CreateNewDocument() override { Missing(); }
    void CloseAllDocuments(bool) override {}
    IDocument* OpenDocumentFile(const wchar_t*, bool) override { Missing(); }
    // IHostFrameTemplate
    IChildFrame* CreateFrameFor(IDocument* pDocument) override
    {
        return NewFrame(dynamic_cast<CTestDocument*>(pDocument), true);
    }

    Kit::CMDIFrameWnd* m_pFrame;
    std::vector<CTestDocument*> m_aDocuments;
    std::vector<std::unique_ptr<CTestFrame>> m_aFrames;
    std::vector<SOpen> m_aOpens;

private:
    [[noreturn]] static void Missing() { throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__); }
};

// The application: the document manager's fake, with a document manager, an active view, a
// profile in memory and the real encodings.
class CTestApp : public DocFakes::CFakeApplication
{
public:
    IDocManager* GetDocManager() override { return m_pDocManager; }
    IView* GetActiveView() override
    {
        if (m_pDocManager)
            if (auto* pFrame = dynamic_cast<CTestFrame*>(m_pDocManager->m_pFrame->ActiveChild()))
                return pFrame->m_pView.get();
        throw QM::Base::CWorkError(std::wstring(L"No active view"), __LINE__, __FILE__);
    }
    void WriteProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nValue) override
    {
        m_profile[sSection + L"\\" + sEntry] = nValue;
    }
    int GetProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nDefault) override
    {
        const auto it = m_profile.find(sSection + L"\\" + sEntry);
        return it == m_profile.end() ? nDefault : it->second;
    }

    CTestDocManager* m_pDocManager = nullptr;
    std::map<std::wstring, int> m_profile;
};

} // namespace FrameFakes
