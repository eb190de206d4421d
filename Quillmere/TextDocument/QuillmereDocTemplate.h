#pragma once
// The host's document template: it makes a document, its child frame and its view, shown as a
// document tab or in the background (a hidden frame), gives a new document the file type chosen
// for it, announces a frame before its window exists, remembers each document's frame, and lets
// go of the holding relations of text documents before it closes them all. Components reach it
// as QM::SDK::IDocTemplate; the document manager and the main frame through their host faces.

#include "Interface/SDK/IDocTemplate.h"
#include "Quillmere/DocManager/HostDocument.h"
#include "Quillmere/DocManager/HostFrameTemplate.h"
#include "Win/Gui/DocView.h"

namespace QM::SDK
{
class IApplication;
class IFileType;
} // namespace QM::SDK
class CChildFrame;

class CQuillmereDocTemplate : public QM::SDK::IDocTemplate,
                              public Win::CDocTemplate,
                              public QM::SDK::IHostDocTemplate,
                              public QM::SDK::IHostFrameTemplate
{
public:
    // The document strings of the main template.
    static constexpr const wchar_t* kMainDocStrings =
        L"\nQuillmere\nQmStudio\n\n\nQmStudio.Document\nQmStudio.Document";

    CQuillmereDocTemplate(QM::SDK::IApplication* pApp, int nIDResource, Win::CRuntimeClass* pDocClass,
                          Win::CRuntimeClass* pViewClass);
    ~CQuillmereDocTemplate() override;

    // IDocTemplate
    Win::POSITION GetFirstDocPosition() override;
    QM::SDK::IDocument* GetNextDoc(Win::POSITION& pos) override;
    void AddDocument(QM::SDK::IDocument* pDocument) override;
    void RemoveDocument(QM::SDK::IDocument* pDocument) override;
    QM::SDK::IDocument* CreateNewDocument() override;
    void CloseAllDocuments(bool bEndSession) override;
    QM::SDK::IDocument* OpenDocumentFile(const wchar_t* pszPath, bool bMakeVisible) override;

    // IHostDocTemplate
    void SetPendingFileType(QM::SDK::IFileType* pFileType) override { m_pPendingFileType = pFileType; }
    // IHostFrameTemplate
    QM::SDK::IChildFrame* CreateFrameFor(QM::SDK::IDocument* pDocument) override;
    QM::SDK::IStandartView* CreateAuxiliaryView(QM::SDK::IChildFrame* pFrame, Win::CWnd* pParent) override;

    // A new document of the document class, in the template's list; null without a class.
    Win::CDocument* CreateDocumentObject();
    // The frame with its view for the document; the application hears of it before its window
    // exists. Null when the frame could not be made.
    CChildFrame* CreateNewFrame(Win::CDocument* pDocument, bool bVisible);
    int GetResourceId() const { return m_nIDResource; }

private:
    // The view's initial update, then the frame shown and activated (or left hidden).
    void InitialUpdateFrame(CChildFrame* pFrame, bool bMakeVisible);
    void ReportCreateFailure();

    QM::SDK::IApplication* m_pApp;
    int m_nIDResource;
    QM::SDK::IFileType* m_pPendingFileType = nullptr;
};
