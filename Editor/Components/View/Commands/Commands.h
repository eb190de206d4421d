#pragma once
// The editing commands of an edit view: small objects the view makes once and
// keeps in one ordered list. Key commands answer the window's key-down signal,
// named commands the view's command signals (menu captions), typing commands
// the window's character signal. A comparer decides whether an event is the
// command's.

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <string>
#include <vector>

namespace Win
{
class CCmdUI;
}

namespace QM::Base
{
struct VK;
}

namespace QM::Editor
{

class IViewEdit;
class IURBase;
class CViewTextIterator;
struct SViewRange;

// Key comparers: key and modifier bits, and a condition on the selection.
class CKeySelComparer
{
public:
    CKeySelComparer(int nKey, int nMods) : m_nKey(nKey), m_nMods(nMods) {}
    virtual ~CKeySelComparer() { m_nValid = 100; }
    CKeySelComparer(const CKeySelComparer&) = delete;
    CKeySelComparer& operator=(const CKeySelComparer&) = delete;

    virtual void SetViewEdit(IViewEdit* pView);
    virtual bool Compare(int nKey, int nMods);

    int m_nValid = 10;
    int m_nKey;
    int m_nMods;
    IViewEdit* m_pView = nullptr;

protected:
    bool Same(int nKey, int nMods) const { return nKey == m_nKey && nMods == m_nMods; }
};

class CKeyWithSel : public CKeySelComparer
{
public:
    using CKeySelComparer::CKeySelComparer;
    bool Compare(int nKey, int nMods) override;
};

class CKeyWithoutSel : public CKeySelComparer
{
public:
    using CKeySelComparer::CKeySelComparer;
    bool Compare(int nKey, int nMods) override;
};

// Shift+key; an ordinary selection also takes Shift+Alt+key, a block none.
class CSelComparer : public CKeySelComparer
{
public:
    using CKeySelComparer::CKeySelComparer;
    bool Compare(int nKey, int nMods) override;
};

// Shift+Alt+key; a block selection also takes Shift+key, a stream selection none.
class CBlockSelComparer : public CKeySelComparer
{
public:
    using CKeySelComparer::CKeySelComparer;
    bool Compare(int nKey, int nMods) override;
};

class CSingleLineSelComparer : public CKeySelComparer
{
public:
    using CKeySelComparer::CKeySelComparer;
    bool Compare(int nKey, int nMods) override;
};

class CMultilineSelComparer : public CKeySelComparer
{
public:
    using CKeySelComparer::CKeySelComparer;
    bool Compare(int nKey, int nMods) override;
};

class CMultilineBlockSelComparer : public CMultilineSelComparer
{
public:
    using CMultilineSelComparer::CMultilineSelComparer;
    bool Compare(int nKey, int nMods) override;
};

// The key while word wrap is off.
class CDeleteKeyComparer : public CKeySelComparer
{
public:
    using CKeySelComparer::CKeySelComparer;
    bool Compare(int nKey, int nMods) override;
};

// The key while word wrap is on.
class CDeleteWWKeyComparer : public CKeySelComparer
{
public:
    using CKeySelComparer::CKeySelComparer;
    bool Compare(int nKey, int nMods) override;
};

// Name comparers: the exact caption, ampersand included.
class CNameSelComparer
{
public:
    explicit CNameSelComparer(std::wstring sName) : m_sName(std::move(sName)) {}
    virtual ~CNameSelComparer() { m_nValid = 100; }
    CNameSelComparer(const CNameSelComparer&) = delete;
    CNameSelComparer& operator=(const CNameSelComparer&) = delete;

    virtual void SetViewEdit(IViewEdit* pView);
    virtual bool Compare(const std::wstring& sName);

    int m_nValid = 10;
    std::wstring m_sName;
    IViewEdit* m_pView = nullptr;
};

class CNameSLSelComparer : public CNameSelComparer
{
public:
    using CNameSelComparer::CNameSelComparer;
    bool Compare(const std::wstring& sName) override;
};

class CNameMLSelComparer : public CNameSelComparer
{
public:
    using CNameSelComparer::CNameSelComparer;
    bool Compare(const std::wstring& sName) override;
};

class CBlockNameMLSelComparer : public CNameSelComparer
{
public:
    using CNameSelComparer::CNameSelComparer;
    bool Compare(const std::wstring& sName) override;
};

class CInternalCommand
{
public:
    explicit CInternalCommand(IViewEdit* pView);
    virtual ~CInternalCommand() { m_nValid = 100; }
    CInternalCommand(const CInternalCommand&) = delete;
    CInternalCommand& operator=(const CInternalCommand&) = delete;

    int m_nValid = 10;
    IViewEdit* m_pView;

protected:
    // Dropped with the command, so no signal reaches it afterwards.
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

class CEditCommand : public CInternalCommand, public boost::signals2::trackable
{
public:
    CEditCommand(IViewEdit* pView, const std::wstring& sName);
    CEditCommand(IViewEdit* pView, CNameSelComparer* pComparer);
    ~CEditCommand() override;

    virtual bool IsMine(const std::wstring& sName);
    virtual int OnCommand(const std::wstring& sName);
    virtual void OnUpdateCommand(const std::wstring& sName, Win::CCmdUI* pItem);
    virtual void Execute() = 0;
    virtual void UpdateUI(Win::CCmdUI* pItem) = 0;

    CNameSelComparer* m_pComparer;

private:
    void Connect();
};

class CKeySelCommand : public CInternalCommand, public boost::signals2::trackable
{
public:
    CKeySelCommand(IViewEdit* pView, CKeySelComparer* pComparer);
    CKeySelCommand(IViewEdit* pView, int nKey, int nMods);
    ~CKeySelCommand() override;

    virtual bool IsMine(QM::Base::VK key);
    virtual int OnKey(QM::Base::VK key);
    virtual void Execute() = 0;

    CKeySelComparer* m_pComparer;

private:
    void Connect();
};

// One user action that changes text, one undo step: the read-only check, the
// group, the records, the new selection, the group closed.
class CEditAction
{
public:
    explicit CEditAction(IViewEdit* pView);
    ~CEditAction();
    CEditAction(const CEditAction&) = delete;
    CEditAction& operator=(const CEditAction&) = delete;

    // The selection copy; false when the read-only ranges refuse it (then
    // nothing else may be called).
    bool Begin(SViewRange& range);
    // Opens the group without the read-only check, for a caller that made
    // its own.
    void Open();
    // Deletes the range (line by line for a block); the range becomes the
    // deletion point.
    void Delete(SViewRange& range);
    // Inserts sText at the range start; the range then covers the text.
    void Insert(SViewRange& range, const std::wstring& sText);
    // Inserts the lines of sText as a column at the (empty) range; the range
    // stays where it was.
    void InsertBlock(const SViewRange& range, const std::wstring& sText);
    // Inserts sText at a view position; the selection is not touched.
    void InsertAt(const CViewTextIterator& pos, const std::wstring& sText);
    // Sets the selection and closes the group (no step when nothing changed).
    void End(const SViewRange& range);
    // Closes the group, leaving the selection as the records left it.
    void Close();

private:
    IViewEdit* m_pView;
    IURBase* m_pGroup = nullptr;
};

// Makes the view's key and editing commands in their fixed order.
std::vector<CInternalCommand*> CreateViewCommands(IViewEdit* pView);
// Deletes the live ones, in order.
void DestroyViewCommands(std::vector<CInternalCommand*>& aCommands);

} // namespace QM::Editor
