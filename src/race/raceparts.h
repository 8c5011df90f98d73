#pragma once

#include "overlay/countsign.h"
#include "overlay/rimmedglyphs.h"
#include "gfx/modelparts.h"
#include "world/worldparts.h"

#include <QFont>

#include <memory>

struct TrackInfo;

// The race's four models as recipes: the track of the record, the truck, its wheel and the
// crate of the tower.
struct RaceModelRecipes
{
    ModelRecipe track, truck, wheel, crate;
};
RaceModelRecipes raceModelRecipes(const TrackInfo &track);

// The race's two letterings over a view's own font: the figures, and the captions smaller.
QFont raceFigureFont(QFont base);
QFont raceCaptionFont(QFont base);

// Everything of a race that can be made before its window opens: the four models' parts, the
// world's machinery, the two sheets of the texts' letters and the count's words for the
// handset's height.
struct RaceParts
{
    ModelParts track, truck, wheel, crate;
    WorldParts world;
    RimmedSheet figures, captions;
    CountWords count;
};
RaceParts makeRaceParts(const TrackInfo &track, const QFont &viewFont, qreal pixelRatio);

// The parts made for `recipe`, if they are there and made by it, else made now.
ModelParts takeOrMakeParts(ModelParts *made, const ModelRecipe &recipe);
