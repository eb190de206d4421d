#pragma once
// What the document manager needs of the host's own documents, document template and
// document windows beyond the shared interfaces: the parts the class library gave the
// original (hidden and background state, the document's frame, saving to its own path). The
// host's text document, its template and its child frame implement these faces; the document
// manager reaches them with dynamic_cast, and leaves documents without them alone.

#include <string>

namespace QM::SDK
{

class IFileType;

// The host's child frame.
class IHostChildFrame
{
public:
    // Shows or hides the frame (the document's hidden state follows); bRefreshTabs has the
    // main frame's document tabs laid out again.
    virtual void SetHidden(bool bHide, bool bRefreshTabs) = 0;

protected:
    virtual ~IHostChildFrame() = default;
};

// The host's document, as the class library's document and the host's own state.
class IHostDocument
{
public:
    // The frame the template made for the document; null when it has none.
    virtual IHostChildFrame* GetHostFrame() = 0;
    // Forgets the frame the template made, once that frame closes for good.
    virtual void ClearHostFrame() = 0;
    // Sets the hidden flag; fires sigHiddenChanged only when the flag changes.
    virtual void SetHiddenClosed(bool bHidden) = 0;
    // An open of the already open document in the background: one more background use, the
    // document is kept open, and closing its last view no longer destroys it.
    virtual void AddBackgroundOpen() = 0;
    // False for an untitled document.
    virtual bool HasPath() = 0;
    // The save question for a modified document (Yes, No, Cancel); false when cancelled.
    virtual bool SaveModified() = 0;
    // Only the question: IDYES, IDNO or IDCANCEL; IDNO without asking when nothing changed.
    virtual int AskSaveModified() = 0;
    // Acts on an answer of the question: IDYES saves (false when that failed or the user gave
    // no name), IDNO lets the changes go, IDCANCEL is false.
    virtual bool ApplySaveAnswer(int nAnswer) = 0;
    // Saves to the document's own path, asking for a name when it has none.
    virtual bool DoFileSave() = 0;
    // Saves to that path without asking.
    virtual bool OnSaveDocument(const std::wstring& sPath) = 0;

protected:
    virtual ~IHostDocument() = default;
};

// The host's document template.
class IHostDocTemplate
{
public:
    // The file type for the next new document; null when none.
    virtual void SetPendingFileType(IFileType* pFileType) = 0;

protected:
    virtual ~IHostDocTemplate() = default;
};

} // namespace QM::SDK
