#pragma once

#include "views/common/quickview.h"

// The call history list of the main screen's left pane. GUI thread.
class HistoryView : public QuickView {
    Q_OBJECT
public:
    explicit HistoryView(QWidget *parent = nullptr);

    // Selects the call id (-1: none) and loads the first page when the history is not loaded.
    void viewWillAppear(int id);
    // Empties the history list (sign-out).
    void clearHistory();

    int selectedId() const { return m_selectedId; }

private:
    int m_selectedId = -1;
};
