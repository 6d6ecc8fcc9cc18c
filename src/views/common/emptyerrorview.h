#pragma once

#include "views/common/quickview.h"

// A busy indicator or a failure text with a "再試行" button, laid over the detail pages. The owner
// writes `err_string` and `showprogressBar` on the root object and shows or hides the whole widget;
// the retry button reaches the owner through signal_reload(). GUI thread.
class EmptyErrorView : public QuickView {
    Q_OBJECT
public:
    // The failure text of every list and detail page that failed to load.
    static const QString kFailureText;

    explicit EmptyErrorView(QWidget *parent = nullptr);

    // Convenience for owners: the two document properties.
    void setErrorString(const QString &text) { setRootProperty("err_string", text); }
    void setShowProgressBar(bool show) { setRootProperty("showprogressBar", show); }

Q_SIGNALS:
    void signal_reload();

public Q_SLOTS:
    void slot_reload_click();
};
