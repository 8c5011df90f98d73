// The race's engine sound as the view drives it: the rate every 2 s, stopped at Close.
#include "race/glwidget.h"

#include "world/raceworld.h"

#include <glib.h>

#include <QTimer>

int GLWidget::engineBusWatch(GstBus *bus, GstMessage *message, void *)
{
    if (activeGameWidget && activeGameWidget->engineSound)
        activeGameWidget->engineSound->takeMessages(bus, message);
    // Kept: the watch goes only with its sound.
    return TRUE;
}

void GLWidget::hideGame()
{
    // Its window hidden as it goes does not pause it.
    pause->end();
    reportLaps();
    if (audioEnabled && engineSound)
        engineSound->stop();
    if (QWidget *window = parentWidget())
        window->close();
    else
        close();
}

void GLWidget::updateRate()
{
    if (!audioEnabled || !world || !engineSound)
        return;
    engineSound->followSpeed(world->vehicle()->getCurrentSpeedKmHour());
}

// Nothing in the game calls it: the engine sound from its beginning again.
void GLWidget::replaySound()
{
    if (!audioEnabled || !engineSound)
        return;
    engineSound->replay();
}
