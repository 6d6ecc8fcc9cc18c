#pragma once

#include "webpages/detailview.h"

// The right pane of the address book: a colleague's card, an outside contact's card, or (id 0) the
// form for a new contact. The address list calls showItem() through MainFrame::showContactDetail every
// time a contact is selected, also for the contact already shown. GUI thread.
class AddressDetailView : public DetailView {
    Q_OBJECT
public:
    AddressDetailView(SettingData *settings, PageLinkTarget *linkTarget, QWidget *parent = nullptr);

    void showItem(int id, bool isStaff) override;

    bool isStaff() const { return m_isStaff; }

protected:
    QUrl pageUrl(const QString &server) const override;
    void aboutToLoad(const QUrl &url) override;

private:
    bool m_isStaff = true;
};
