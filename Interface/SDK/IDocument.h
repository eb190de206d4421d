#pragma once
// Documents as every component sees them. The host's text document implements
// IStandartDocument (which adds the editor controller, file type, encoding and line break and
// is a component store for per-document parts); other components may bring documents of
// their own that are only IDocument.
//
// Operations follow the documents' slot order; the reserved slots keep their places for
// components built against this layout.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/Component.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::Editor
{
class IController;
}
namespace QM::Encoding
{
class IEnc;
}

namespace QM::SDK
{

class IChildFrame;
class IFileType;
class IStandartDocument;
class IStandartView;
class IView;

class IDocument : public QM::Base::IBase
{
public:
    boost::signals2::signal<void(IDocument*)> sigReserved1; // never fired
    // First step of the document's destruction.
    boost::signals2::signal<void(IDocument*)> sigDestroying;
    boost::signals2::signal<void(IDocument*)> sigSaved;
    boost::signals2::signal<void(IDocument*)> sigBeforeSave;
    // The document was hidden (true) or shown again (false); fired only when the state changes.
    boost::signals2::signal<void(IDocument*, bool)> sigHiddenChanged;
    // The document's path changed; the argument is the old path.
    boost::signals2::signal<void(IDocument*, const std::wstring&)> sigPathChanged;
    boost::signals2::signal<void(IView*)> sigDocViewCreated;
    boost::signals2::signal<void(IDocument*)> sigReserved2; // never fired

    // The application's active view when it is one of this document's, else the first one;
    // QM::Base::CWorkError "No view" when there is none.
    virtual IStandartView* GetActiveView() = 0;
    virtual void Activate() = 0;
    // The path, or GetPathName for a document without one.
    virtual std::wstring GetTitle() = 0;
    // The path, or the title without '*' for a document without one.
    virtual std::wstring GetPathName() = 0;
    virtual void UpdateAllViews() = 0;
    // Asks whether to save a modified document and closes it; false when the user cancelled.
    virtual bool Close() = 0;
    virtual bool IsModified() = 0;
    virtual void Reserved9() = 0;
    // Saves to the document's path, asking for one when it has none.
    virtual void Save() = 0;
    // Writes the current text, encoded as the document is, to another file.
    virtual bool WriteToFile(const std::wstring& sPath) = 0;
    virtual bool Rename(const std::wstring& sNewPath) = 0;
    virtual void Reserved13(int) = 0;
    // True while the document is hidden (its frame closed while it is kept open, or opened
    // in the background).
    virtual bool IsHiddenClosed() = 0;
    virtual void HoldDocument(IStandartDocument* pDocument) = 0;
    virtual bool IsDirty(int nKey) = 0;
    virtual void SetDirty(int nKey, bool bDirty) = 0;
    // Another document saves for this one; such documents stay out of "close all but active".
    virtual bool IsDelegatedSave() = 0;
    virtual bool IsDirtyInHeld(int nKey) = 0;
    virtual void Reserved20(int) = 0;
    virtual void NotifyFrameCreating(IChildFrame* pFrame) = 0;
    virtual bool IsAuxiliary() = 0;
    // A document the preview and the inspector do not show (the database client's); false for
    // text documents.
    virtual bool IsSpecialDocument() = 0;
    // The text of the document's tab tool tip; empty by default.
    virtual std::wstring GetTabToolTip() = 0;
    // 1: the document is kept open in the background.
    virtual void SetBackground(int nMode) = 0;

protected:
    ~IDocument() override = default;
};

class IStandartDocument : public IDocument, public IComponentsStorage1<IStandartDocument>
{
public:
    boost::signals2::signal<void(IDocument*)> sigReloaded;

    virtual std::wstring GetSourceAddress() = 0;
    virtual QM::Editor::IController* GetController() = 0;
    // May be null.
    virtual IFileType* GetFileType() = 0;
    // The first file type given is kept (the document owns it); a later one is released.
    virtual void SetFileType(IFileType* pFileType) = 0;
    virtual QM::Encoding::IEnc* GetEncoding() = 0;
    virtual std::wstring GetLineBreak() = 0;
    virtual std::wstring GetExtraInfo() = 0;
    virtual void SetExtraInfo(const std::wstring& sInfo) = 0;
    // The break of lines that have none of their own; the document's file keeps every line's
    // own break otherwise. Setting it is the user's choice: every line then ends with it.
    virtual void SetLineBreak(const std::wstring& sLineBreak) = 0;
    virtual void ReloadFromDisk() = 0;
    // True when the lines of the document end with more than one kind of line break.
    virtual bool HasMixedLineBreaks() { return false; }

protected:
    ~IStandartDocument() override = default;
};

} // namespace QM::SDK
