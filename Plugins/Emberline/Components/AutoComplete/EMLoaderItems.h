#pragma once
// The names a loader call's argument may take ($this->load->model('...'), ->helper('...'), ...):
// the PHP files of the site's framework folders of libraries, views, models, helpers, plug-ins
// and language files, each folder kind with its own rule for a file's name. The lists are made
// again at every project opening (emptied first, so a reopened project lists each name once and
// an earlier project's names go). The walk does not follow symbolic links and goes at most 16
// folders deep: a link back to a parent folder would otherwise never end it. User-interface
// thread.

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::Editor
{
class IACItem;
}
namespace QM::Projectory
{
class IProjectory;
}
namespace QM::SDK
{
class IApplication;
}

class CEMACItemFactory;

// The loader method of the call the caret's text ends in: for "$this->load->library(" it is
// "library"; empty when the text holds no "(" after its last ";" or no "->" before that "(".
std::wstring GetLoaderMethodName(const std::wstring& sText);

class CEMLoaderACItemsGetter
{
public:
    explicit CEMLoaderACItemsGetter(std::wstring sFolder) : m_sFolder(std::move(sFolder)) {}
    virtual ~CEMLoaderACItemsGetter();

    // Follows the project's openings.
    void Init(QM::SDK::IApplication* pApp);
    void Disconnect() { m_opened.disconnect(); }
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    // Fills the names from the site folder's "system/", "system/application/" and "application/"
    // folders of this kind, in that order.
    void ScanProject(const std::wstring& sProjectFolder);
    // The name a file in the folder relative to the kind's folder ("" at its top, "/"-separated)
    // is offered as; empty when it is not offered. Only ".php" files are.
    virtual std::wstring GetItemName(const std::wstring& sFileName, const std::wstring& sRelative) const;

    const std::vector<std::wstring>& GetItemNames() const { return m_aNames; }
    const std::wstring& GetFolderName() const { return m_sFolder; }

    static constexpr int kMaxDepth = 16;

protected:
    // The file name without ".php"; false when it does not end so.
    static bool Stem(const std::wstring& sFileName, std::wstring& sStem);

private:
    void ScanFolder(const std::wstring& sFolder, const std::wstring& sRelative, int nDepth);

    std::wstring m_sFolder;
    std::vector<std::wstring> m_aNames;
    boost::signals2::scoped_connection m_opened;
};

// Models: the stem with its first letter in upper case and the rest in lower case.
class CEMACModelsItemsGetter : public CEMLoaderACItemsGetter
{
public:
    using CEMLoaderACItemsGetter::CEMLoaderACItemsGetter;
    std::wstring GetItemName(const std::wstring& sFileName, const std::wstring& sRelative) const override;
};

// Helpers: "url_helper.php" is "url"; the folder is not part of the name.
class CEMACHelperItemsGetter : public CEMLoaderACItemsGetter
{
public:
    using CEMLoaderACItemsGetter::CEMLoaderACItemsGetter;
    std::wstring GetItemName(const std::wstring& sFileName, const std::wstring& sRelative) const override;
};

// Plug-ins: "captcha_pi.php" is "captcha"; the folder is not part of the name.
class CEMACPluginsItemsGetter : public CEMLoaderACItemsGetter
{
public:
    using CEMLoaderACItemsGetter::CEMLoaderACItemsGetter;
    std::wstring GetItemName(const std::wstring& sFileName, const std::wstring& sRelative) const override;
};

class CEMLoaderItemsProvider
{
public:
    // The six loader methods with their getters.
    CEMLoaderItemsProvider();
    ~CEMLoaderItemsProvider();

    void Init(QM::SDK::IApplication* pApp, CEMACItemFactory* pFactory);
    void Disconnect();
    // Whether the text before the caret ends in a call of a loader method, which then becomes the
    // current one; otherwise the current method stays.
    bool IsLoaderContext(const std::wstring& sTextBefore);
    // The current method's names as completion items, appended in list order.
    void CollectItems(std::vector<std::shared_ptr<QM::Editor::IACItem>>& aItems);

    const std::wstring& GetCurrentMethod() const { return m_sMethod; }
    CEMLoaderACItemsGetter* GetGetter(const std::wstring& sMethod) const;

private:
    std::wstring m_sMethod;
    std::map<std::wstring, std::shared_ptr<CEMLoaderACItemsGetter>> m_getters;
    CEMACItemFactory* m_pFactory = nullptr;
};
