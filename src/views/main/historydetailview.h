#pragma once

#include <QWidget>

class EmptyErrorView;

// The right pane showing the details of one call.
// The page itself comes from the account server; until it is shown here the pane holds the
// busy/error overlay on its own. GUI thread.
class HistoryDetailView : public QWidget {
    Q_OBJECT
public:
    explicit HistoryDetailView(QWidget *parent = nullptr);

    void load(int id);

    int itemId() const { return m_itemId; }

private:
    EmptyErrorView *m_overlay;
    int m_itemId = -1;
};
