#pragma once

#include "views/common/quickview.h"

// A page of the popup window whose screen is not built yet: a document with the page's title.
class PlaceholderPage : public QuickView {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};
