#include "ui/translucentpanels.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

void keepButtonPanelsTranslucent(QWidget *screen)
{
    QStyle *style = QStyleFactory::create(QStringLiteral("Windows"));
    if (!style)
        return;
    style->setParent(screen);
    // The buttons keep their style sheets: the sheet's style wraps the one set here.
    for (QPushButton *button : screen->findChildren<QPushButton *>())
        button->setStyle(style);
}
