#pragma once
// The text sources over files that may not be open: a closed file edited in memory and written
// back (CClosedFileFindText), and a file searched in its open document or a disk copy, opened in
// the editor as soon as a match in it is shown or replaced (CAppFromDiskFindText).

#include "Quillmere/Components/FindReplComponent/Finder/FindText/AppFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditTextStore.h"

#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Editor
{
class IURBase;
}
namespace QM::Encoding
{
class IEnc;
class IEncoding;
}

namespace QM::Find
{

// The store of a file's source, made with the application's default encoding.
CEditTextStore MakeStore(QM::SDK::IApplication* pApplication);

class CClosedFileFindText : public CFindText
{
public:
    // Reads the file; one that cannot be read has an empty text and is never written.
    CClosedFileFindText(QM::SDK::IApplication* pApplication, const std::wstring& sPath);
    // A file that is only searched: its text as CEditTextStore::ReadForSearch gives it (empty
    // when the filter finds no match possible); it is never written. With bKeepBytes, a file
    // the filter can search in its bytes keeps them instead (SearchBytes) and has no text; so
    // does one read as UTF-8 with bytes that are no UTF-8, searched with escapes (BytesHaveEscapes).
    // Its store is made with pEncoding when given (the default encoding, found once for a run).
    CClosedFileFindText(QM::SDK::IApplication* pApplication, const std::wstring& sPath, const CFilePrefilter& filter,
                        bool bKeepBytes = false, QM::Encoding::IEnc* pEncoding = nullptr);
    // Writes the file back when it was read and changed and WriteBack was not called since; a
    // failure here has nobody to go to, so owners call WriteBack first.
    ~CClosedFileFindText() override;

    void Select(int nStart, int nEnd) override;
    void GetSelection(int& nStart, int& nEnd) override;
    // The selection covers the new text afterwards.
    void Replace(const std::wstring& sText) override;
    void EndEdit() override {}
    void ReplaceWholeText(const std::wstring& sText) override;
    // The replacements of a run (in text order, not overlapping) as edits of the store, so that
    // every line break outside them keeps its kind. The text becomes what ReplaceWholeText with
    // the replaced text would give.
    void ReplaceRanges(const std::vector<SReplacement>& aReplacements);
    // Writes the file when it was read and changed. CWriteBackError when it was not written;
    // the file is then as it was.
    void WriteBack();

    bool IsLoaded() const { return m_bLoaded; }
    // The file's bytes kept for a search in them; null when it has its text instead.
    const std::string* SearchBytes() const { return m_bBytes ? &m_sBytes : nullptr; }
    // Whether those bytes are read with escapes (else they are strictly valid UTF-8).
    bool BytesHaveEscapes() const { return m_bBytes && m_bEscapes; }
    // The kept bytes decoded into the text, for a search that cannot go through the bytes.
    void DecodeKeptBytes();
    bool IsModified() const { return m_bModified; }
    const std::wstring& GetPath() const { return m_sPath; }
    const CEditTextStore& GetStore() const { return m_store; }

private:
    int m_nStart = 0;
    int m_nEnd = 0;
    std::wstring m_sPath;
    CEditTextStore m_store;
    bool m_bLoaded = true;
    bool m_bModified = false;
    std::string m_sBytes;
    bool m_bBytes = false;
    bool m_bEscapes = false;
    QM::Encoding::IEncoding* m_pService = nullptr;
};

class CAppFromDiskFindText : public CAppFindTextBase
{
public:
    // The open document of the path, else a copy read from disk.
    CAppFromDiskFindText(QM::SDK::IApplication* pApplication, const std::wstring& sPath);
    // Ends a group still open, so the replacements made stay one undo step.
    ~CAppFromDiskFindText() override;

    // Opens the file (with the encoding it was read in), selects in its view and brings it up.
    void Select(int nStart, int nEnd) override;
    // (0, 0) while the file is not open; never opens it.
    void GetSelection(int& nStart, int& nEnd) override;
    // Into one edit group per file until EndEdit; the selection ends empty after the new text.
    void Replace(const std::wstring& sText) override;
    void EndEdit() override;
    void ReplaceWholeText(const std::wstring& sText) override;
    // The document, opening the file when needed; null when it cannot be opened.
    QM::SDK::IStandartDocument* GetDocument() override;

    const std::wstring& GetPath() const { return m_sPath; }
    const CEditTextStore& GetStore() const { return m_store; }

private:
    // The open document's edit view for a replacement; null when the file cannot be opened.
    QM::Editor::IViewEdit* EditForReplace();

    QM::Editor::IURBase* m_pGroup = nullptr;
    QM::Editor::IViewEdit* m_pGroupEdit = nullptr;
    QM::SDK::IApplication* m_pApplication;
    std::wstring m_sPath;
    CEditTextStore m_store;
};

} // namespace QM::Find
