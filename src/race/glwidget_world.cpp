// The race's models and its world, built once when the view first initialises GL: the four
// models from their parts, then the world (the truck on its four ray-cast wheels over the
// track's mesh, and the tower of thirty crates) from the tuning, the track and that mesh.
#include "race/glwidget.h"

#include "world/carsettings.h"
#include "world/raceworld.h"
#include "world/trackinfo.h"
#include "race/raceparts.h"
#include "gfx/objmodel.h"

// False when a model gave no triangles: without its track, or without the truck it drives,
// there is no race, and the world is not made. The models made so far go with the view.
bool GLWidget::buildWorld()
{
    // Each model from the parts made ahead where there are any; whatever is missing, or was
    // made for another track, is made here. The track's collision mesh goes to the world,
    // its picture to the model.
    const RaceModelRecipes recipes = raceModelRecipes(*trackInfo);
    RaceParts *made = setup.partsMadeAhead.get();
    TrackCollision trackCollision;
    const struct {
        ObjModel *GLWidget::*model;
        ModelParts RaceParts::*parts;
        const ModelRecipe &recipe;
    } models[] = {
        {&GLWidget::trackModel, &RaceParts::track, recipes.track},
        {&GLWidget::truckModel, &RaceParts::truck, recipes.truck},
        {&GLWidget::wheelModel, &RaceParts::wheel, recipes.wheel},
        {&GLWidget::crateModel, &RaceParts::crate, recipes.crate},
    };
    for (const auto &one : models) {
        ModelParts parts = takeOrMakeParts(made ? &(made->*one.parts) : nullptr, one.recipe);
        const bool track = one.model == &GLWidget::trackModel;
        if (track)
            trackCollision = takeTrackCollision(parts);
        ObjModel *model = new ObjModel(std::move(parts), track ? trackPlace() : btTransform::getIdentity());
        this->*one.model = model;
        if (!model->hasTriangles()) {
            failToStart(track ? tr("the track %1 could not be loaded.").arg(one.recipe.objPath)
                              : tr("the model %1 could not be loaded.").arg(one.recipe.objPath));
            return false;
        }
    }

    WorldParts machinery = made ? std::move(made->world) : WorldParts();
    setup.partsMadeAhead.reset();
    world = std::make_unique<RaceWorld>(*carSettings, *trackInfo, std::move(trackCollision),
                                        std::move(machinery));
    return true;
}
