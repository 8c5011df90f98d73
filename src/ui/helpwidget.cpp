#include "ui/helpwidget.h"

helpWidget::helpWidget(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags())
{
    setupUi(this);
    connect(closeButton, SIGNAL(clicked()), this, SLOT(close()));
}
