#pragma once

// The QuickBooks errors that the crash reporter leaves to the main window:
// a wrong company file (602), the user account control (606), a failed
// automatic login (851) and an item in use (809). Each filter posts its
// message; the main window hands it back here to show the matching dialog.

#include <exception>
#include <vector>

namespace korv {

class ISchedulingPrompts;
class TkxApplicationContext;
class TQuickBooksConnection;

class TQuickBooksErrorFilters {
public:
    // prompts is the owner's, which may change it later.
    TQuickBooksErrorFilters(TkxApplicationContext &context, TQuickBooksConnection &connection,
                            ISchedulingPrompts *const &prompts);
    // The filters are registered with the crash reporter until the unit ends.
    void Register();
    ~TQuickBooksErrorFilters();
    TQuickBooksErrorFilters(const TQuickBooksErrorFilters &) = delete;
    TQuickBooksErrorFilters &operator=(const TQuickBooksErrorFilters &) = delete;

    bool FilterWrongCompanyFile(const std::exception &error);
    bool FilterEnableUAC(const std::exception &error);
    bool FilterAutoLogin(const std::exception &error);
    bool FilterItemInUse(const std::exception &error);

    // 0x802 to 0x805: one busy level ends, then the matching dialog.
    void HandleQuickBooksError(int message);

private:
    TkxApplicationContext &m_context;
    TQuickBooksConnection &m_connection;
    ISchedulingPrompts *const &m_prompts;
    std::vector<int> m_filterIds;
};

} // namespace korv
