#pragma once

// What the account server's pages can ask of the program through the "devizo" scheme: reload the
// lists. The main window implements it (emitting its reload signals); GUI thread only.
class PageLinkTarget {
public:
    virtual ~PageLinkTarget() = default;

    virtual void reloadHistoryFromPage() = 0;
    // id -1: no contact to select afterwards.
    virtual void reloadContactsFromPage(int id, bool isStaff) = 0;
    // The main screen's tab (0 address book, 1 history, 2 settings); -1 without a main screen.
    virtual int currentTab() const = 0;
};
