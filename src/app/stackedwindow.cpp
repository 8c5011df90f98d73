#include "app/stackedwindow.h"

#include <QVariant>
#include <QWidget>

void setStackedWindow(QWidget *widget)
{
#ifdef Q_WS_MAEMO_5
    widget->setAttribute(Qt::WA_Maemo5StackedWindow);
#endif
    widget->setProperty("stackedWindow", true);
}
