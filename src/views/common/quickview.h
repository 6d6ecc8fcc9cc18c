#pragma once

#include <QQuickWidget>
#include <QString>
#include <QVariant>

class QQmlContext;

// The base of every screen controller: a QQuickWidget showing one document from the resources, in
// the engine all screens share (DocumentEngine) and a context of the screen's own. The controller
// publishes itself to its document as "m" + its class name (before the document is built, because the
// document binds to it while loading), follows the scheme's changes (Appearance) by setting the
// document's `darkMode`, and offers isDarkModeEnabled() for the document's first binding. GUI thread.
class QuickView : public QQuickWidget {
    Q_OBJECT
public:
    explicit QuickView(QWidget *parent = nullptr);

    // The system's dark-mode setting, read afresh.
    Q_INVOKABLE bool isDarkModeEnabled() const;
    // Always false in this build (the documents pick macOS font sizes with it).
    Q_INVOKABLE bool isMacOS() const { return false; }
    // The context the document is built in, holding what the screen published.
    QQmlContext *documentContext() const { return m_context; }

public Q_SLOTS:
    virtual void slot_update_ui_appearance(bool bDark);

protected:
    // Steps of the common construction: publish under contextName, then load "qrc:" + document.
    // Follows the scheme's changes from then on.
    void loadDocument(const QString &contextName, const QString &document);
    // Publishes another object (a model) to the document; call before loadDocument.
    void publish(const QString &name, QObject *object);

    // The document's root item, fetched afresh; null when the document failed to load.
    QObject *root() const;
    // Sets a property of the root item; nothing when there is no root.
    void setRootProperty(const char *name, const QVariant &value);
    QVariant rootProperty(const char *name) const;
    // A child item of the document by objectName; null when missing.
    QObject *child(const QString &objectName) const;
    // Calls a document function with one argument; false when there is no such function.
    bool invoke(const char *function, const QVariant &argument = QVariant());
    void setFixedScreenSize(int width, int height);
    void setMinimumAndInitialSize(int width, int height);

private:
    QQmlContext *m_context;
};
