#pragma once
// The document manager: every component opens, finds, creates, saves and closes documents
// through it, registers its file types with it and gets the filter of the file dialogs from it.
//
// Opening a file always comes here: the application's sigFileOpening, the veto of
// sigPreOpenFile, the path made native, an open document reused, the size question, the
// file loaded with the chosen or detected encoding, its file type attached, sigFileOpened.
//
// Paths are native; "file://" URLs are accepted and decoded. Two paths name one document when
// the platform says so (Win::PathsEqual: case-sensitive here).
//
// User-interface thread only.

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"

#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace QM::Encoding
{
class IEnc;
}

namespace QM::SDK
{

class IDocument;
class IFileType;
class IStandartDocument;

// Closing a set of documents: each is asked whether to save its changes, then closed.
class ICloseDocumentsSession
{
public:
    // Adds the document open under the path; a path that is not open is ignored.
    virtual void AddPath(std::wstring sPath) = 0;
    // Adds the document unless it is in the session already.
    virtual void AddDocument(IDocument* pDocument) = 0;
    // AddPath for every open document; returns how many paths there were.
    virtual int AddAll() = 0;
    // Asks and closes in order; false at the first document whose question was cancelled (the
    // documents after it are not asked, those before stay closed). Hidden documents are left
    // open.
    virtual bool Close() = 0;
    virtual void Reserved() = 0;
    virtual ~ICloseDocumentsSession() = default;
};

namespace Detail
{
// The largest answer of the handlers, 0 when there is none.
struct MaxResult
{
    using result_type = int;
    template <class It> int operator()(It first, It last) const
    {
        int nResult = 0;
        for (; first != last; ++first)
            nResult = std::max(nResult, int(*first));
        return nResult;
    }
};
} // namespace Detail

class IDocManager : public QM::Base::IBase
{
public:
    // Before a file opens (not for OpenAndShowDocument): a handler that takes the file over
    // (the project manager with its project files) answers non-zero, and nothing is opened.
    boost::signals2::signal<int(const std::wstring&), Detail::MaxResult> sigPreOpenFile;
    // A file was opened into a new document.
    boost::signals2::signal<void(IDocument*)> sigFileOpened;

    // Opens the file, or brings up the document already open under that path. A null encoding
    // asks for detection. Not visible: opened (or kept) in the background. Null when the file
    // was taken over, does not exist, is a folder, was declined as too big or did not load.
    virtual IDocument* OpenDocument(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding,
                                    bool bVisible) = 0;
    // The same, always shown, without sigPreOpenFile.
    virtual IDocument* OpenAndShowDocument(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding) = 0;
    // An open document is activated and 1 stored through pAlreadyOpen; otherwise the file opens
    // through the second document template (null with fewer than two).
    virtual IDocument* OpenWithSecondTemplate(const std::wstring& sPath, int* pAlreadyOpen) = 0;
    // The first open document with that path; CNoSuchDocumentException when there is none.
    virtual IDocument* FindDocument(const std::wstring& sPath) = 0;
    virtual IStandartDocument* FindStandartDocument(const std::wstring& sPath) = 0;
    // Saves every modified document (an untitled one asks for a name).
    virtual void SaveAllModified() = 0;
    // While a path is listed, no open operation opens it.
    virtual void BeginOpening(const std::wstring& sPath) = 0;
    virtual void EndOpening(const std::wstring& sPath) = 0;
    // A new untitled document of that file type (none: the template's choice).
    virtual IDocument* NewDocument(IFileType* pFileType) = 0;
    // A new untitled document with that extension, holding the text.
    virtual void NewDocumentWithText(std::wstring sExtension, std::wstring sText) = 0;
    virtual void AddFileType(IFileType* pFileType) = 0;
    virtual const std::vector<IFileType*>& GetFileTypes() = 0;
    // A new file-type object for the document (claimed by path, else by content, else the last
    // registered type); the caller owns it. Null without registered types.
    virtual IFileType* AttachFileType(IDocument* pDocument) = 0;
    virtual int GetOpenDocumentCount() = 0;
    virtual std::vector<std::wstring> GetDocumentPaths() = 0;
    // The open documents, in the order of GetDocumentPaths: for going through all of them
    // without looking each one up by its path (which goes through all of them in turn).
    virtual std::vector<IDocument*> GetDocuments() = 0;
    // The paths that were open at the last CloseAll.
    virtual std::vector<std::wstring> GetLastClosedPaths() = 0;
    // The document of the active view of the active document window; CNoSuchDocumentException
    // "current doc" when there is none.
    virtual IDocument* GetActiveDocument() = 0;
    virtual IStandartDocument* GetActiveStandartDocument() = 0;
    virtual std::shared_ptr<ICloseDocumentsSession> CloseAllButActive() = 0;
    // Remembers the open paths, then a session holding every document.
    virtual std::shared_ptr<ICloseDocumentsSession> CloseAll() = 0;
    virtual std::shared_ptr<ICloseDocumentsSession> CloseDocument(const std::wstring& sPath) = 0;
    virtual std::shared_ptr<ICloseDocumentsSession> CreateCloseSession() = 0;
    // "All Files (*.*)|*.*|" and the filter of every registered file type.
    virtual std::wstring GetFileFilter() = 0;
    // Writes the text in the default encoding with the default line breaks; 0 on success, -1
    // when the file could not be written (the old file then stays as it was).
    virtual int WriteTextFile(const std::wstring& sPath, const std::wstring& sText) = 0;

protected:
    ~IDocManager() override = default;
};

// No open document has the path.
class CNoSuchDocumentException : public QM::Base::CException
{
public:
    CNoSuchDocumentException(const std::wstring& sPath, int nLine, const std::string& sFile)
    {
        Init(L"No Such Document: " + sPath, nLine, sFile);
    }
    CNoSuchDocumentException(const CNoSuchDocumentException&) = default;
};

} // namespace QM::SDK
