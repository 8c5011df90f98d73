/*
 * Gathers what a race needs before it starts: a recipe for each model, the parts made from those
 * recipes, and the lettering drawn over the view's font. makeRaceParts is the one pass that fills
 * a RaceParts, and RacePreload runs it on a worker thread, so it works from its arguments alone.
 * takeOrMakeParts lets parts made ahead be used only while their recipe still matches.
 */
#include "race/raceparts.h"

#include "world/trackinfo.h"
#include "overlay/racetexts.h"

RaceModelRecipes raceModelRecipes(const TrackInfo &track)
{
    return {
        {track.objPath, track.pngPath, 0, 10, ModelTriangles::InCells},
        {QStringLiteral(":/textures/truck.obj"), QStringLiteral(":/textures/kori.png"), 900, 1},
        {QStringLiteral(":/textures/rengas.obj"), QStringLiteral(":/textures/rengas.png"), 0, 10},
        {QStringLiteral(":/textures/cube.obj"), QStringLiteral(":/textures/cube.png"), 20, 1},
    };
}

QFont raceFigureFont(QFont base)
{
    base.setPixelSize(raceTextPixelSize);
    return base;
}

QFont raceCaptionFont(QFont base)
{
    base.setPixelSize(raceLabelPixelSize);
    return base;
}

RaceParts makeRaceParts(const TrackInfo &track, const QFont &viewFont, qreal pixelRatio)
{
    const RaceModelRecipes recipes = raceModelRecipes(track);
    RaceParts parts;
    parts.track = makeModelParts(recipes.track);
    parts.truck = makeModelParts(recipes.truck);
    parts.wheel = makeModelParts(recipes.wheel);
    parts.crate = makeModelParts(recipes.crate);
    parts.world = makeWorldParts();
    parts.figures = drawRimmedSheet(raceFigureFont(viewFont), Qt::black, pixelRatio);
    parts.captions = drawRimmedSheet(raceCaptionFont(viewFont), captionInk, pixelRatio);
    // For the handset's 480 design pixels; a view of another height draws its own.
    parts.count = drawCountWords(raceFigureFont(viewFont), 480, pixelRatio);
    return parts;
}

ModelParts takeOrMakeParts(ModelParts *made, const ModelRecipe &recipe)
{
    // An equal recipe is not enough: without a mesh the parts are made again. A hit moves them out
    // of *made, so they can be taken only once.
    if (made && made->mesh && made->recipe == recipe)
        return std::move(*made);
    return makeModelParts(recipe);
}
