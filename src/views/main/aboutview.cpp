#include "views/main/aboutview.h"

AboutView::AboutView(QWidget *parent) : QuickView(parent)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mAboutView"), QStringLiteral("aboutView.qml"));
    viewWillAppear();
}

void AboutView::viewWillAppear() {}
