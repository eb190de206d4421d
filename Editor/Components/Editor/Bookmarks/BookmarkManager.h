#pragma once
// The bookmarks of all files, kept sorted by (file, line). Bookmarks belong to
// paths, not to open documents: those of closed files stay and come back
// after a restart. Each followed document buffer shifts the bookmarks of its
// own document, once per edit, whatever view or command made the edit.
//
// What the user does to the bookmarks (toggle, rename, clear) is stored at
// once. What edits do to them (lines moving, lines deleted under them) is
// kept in memory and stored when a followed document is saved or closed, at
// exit and after a crash: storing on every line shift would make every Enter
// above a bookmark wait for the disk. A crash between edits may lose moves,
// never a bookmark.

#include "Interface/Editor/IBookmarkManager.h"
#include "Lib/helpers/ConnectionList.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IDocument;
class IQMRegistryManager;
} // namespace QM::SDK

namespace QM::Editor
{

class CBookmark;
class CBookmarkIcons;
class IDocBuffer;

class CBookmarkManager : public IBookmarkManager
{
public:
    // Asked before a named bookmark used elsewhere is moved; the text is the
    // question shown to the user, the answer true for Yes.
    using TAsk = std::function<bool(const std::wstring& sQuestion)>;

    CBookmarkManager();
    ~CBookmarkManager() override;
    CBookmarkManager(const CBookmarkManager&) = delete;
    CBookmarkManager& operator=(const CBookmarkManager&) = delete;

    boost::signals2::signal<void(CBookmark*)> sigBookmarkAdded;
    // Before the record is deleted.
    boost::signals2::signal<void(CBookmark*)> sigBookmarkRemoved;
    // After a jump to the bookmark (the tab selects its row).
    boost::signals2::signal<void(CBookmark*)> sigBookmarkShown;
    // After an edit moved bookmarks to other lines.
    boost::signals2::signal<void()> sigBookmarksMoved;

    // The full path of a document, or its title while it has none.
    static std::wstring DocumentKey(QM::SDK::IStandartDocument* pDoc);

    // IBookmarkManager
    void ToggleBookmark(QM::SDK::IStandartDocument* pDoc, int nLine) override;
    void RemoveBookmark(QM::SDK::IStandartDocument* pDoc, int nLine) override;
    Win::HICON GetBookmarkIcon(QM::SDK::IStandartDocument* pDoc, int nLine) override;
    bool HasBookmark(QM::SDK::IStandartDocument* pDoc, int nLine) override;
    void ToggleNamedBookmark(QM::SDK::IStandartDocument* pDoc, int nLine, int nNumber) override;
    void RemoveBookmarkAt(const std::wstring& sFile, int nLine) override;

    // The same by path.
    void ToggleBookmarkAt(const std::wstring& sFile, int nLine);
    bool HasBookmarkAt(const std::wstring& sFile, int nLine) const;
    Win::HICON GetBookmarkIconAt(const std::wstring& sFile, int nLine);
    // The plain bookmark (-1) or its digit; the document page for file rows.
    Win::HICON GetIconForNumber(int nNumber);
    Win::HICON GetFileIcon();
    // Bookmark, next, previous, delete, jump, rename, document page.
    Win::HICON GetToolIcon(int nTool);
    void ToggleNamedBookmarkAt(const std::wstring& sFile, int nLine, int nNumber);
    // Removes every bookmark of the file.
    void ClearFile(const std::wstring& sFile);
    // Drops the bookmarks of the file below nLastLine (after a rewrite made it shorter).
    void DropBeyond(const std::wstring& sFile, int nLastLine);

    // "Bookmark" and the next counter value.
    std::wstring GenerateName();
    // The next (forward) or previous bookmark from (file, line) through all
    // files, wrapping round; a file without bookmarks starts at the first or last.
    CBookmark* FindNeighbour(const std::wstring& sFile, int nLine, bool bForward) const;
    CBookmark* FindNamed(int nNumber) const;
    bool HasNamed(int nNumber) const { return FindNamed(nNumber) != nullptr; }
    bool HasAny() const { return !m_aBookmarks.empty(); }
    // Renames and saves.
    void Rename(CBookmark* pBookmark, const std::wstring& sName);
    // The bookmarks in order; owned by the manager.
    const std::vector<CBookmark*>& GetBookmarks() const { return m_aBookmarks; }

    void SetAsk(TAsk fnAsk) { m_fnAsk = std::move(fnAsk); }

    // Shifts the bookmarks of the document that fnPath names with every edit of
    // pBuffer. A buffer is followed once however many views show it; following
    // ends with the buffer.
    void FollowBuffer(IDocBuffer* pBuffer, std::function<std::wstring()> fnPath);
    // Stores what edits changed when the document is saved and when it closes. Once per
    // document, however many views show it; following ends when it closes.
    void FollowDocument(QM::SDK::IDocument* pDoc);
    // While a formatter rewrites a document edits are not tracked.
    void SetFormatting(bool bFormatting) { m_bFormatting = bFormatting; }

    // Reads the bookmarks stored under "Bookmarks"; from then on every change
    // is written back at once. Null: no store.
    void Load(QM::SDK::IQMRegistryManager* pStore);
    void Save();
    // Saves when edits changed the bookmarks since they were last stored.
    void SaveEdits();
    bool HasUnsavedEdits() const { return m_bEditsUnsaved; }
    // How many times the bookmarks were written to the store.
    int GetSaveCount() const { return m_nSaves; }

private:
    void Insert(CBookmark* pBookmark);
    void Erase(std::size_t nIndex);
    void Changed();
    void Edited();
    void OnDelete(const std::wstring& sFile, int nFrom, int nTo);
    void OnInsert(const std::wstring& sFile, int nFrom, int nTo);

    std::vector<CBookmark*> m_aBookmarks;
    std::unique_ptr<CBookmarkIcons> m_pIcons;
    int m_nNameCounter = 0;
    bool m_bFormatting = false;
    TAsk m_fnAsk;
    QM::SDK::IQMRegistryManager* m_pStore = nullptr;
    bool m_bEditsUnsaved = false;
    int m_nSaves = 0;
    struct SFollowed
    {
        boost::signals2::scoped_connection deleting;
        boost::signals2::scoped_connection inserted;
    };
    std::map<IDocBuffer*, std::unique_ptr<SFollowed>> m_aFollowed;
    std::size_t m_nSweepFollowedAt = QM::Helpers::kFirstConnectionSweep;
    struct SFollowedDocument
    {
        boost::signals2::scoped_connection saved;
        boost::signals2::scoped_connection destroying;
    };
    std::map<QM::SDK::IDocument*, std::unique_ptr<SFollowedDocument>> m_aFollowedDocuments;
};

} // namespace QM::Editor
