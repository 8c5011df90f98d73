#pragma once

#include "meshdata.h"

#include <QImage>

// The models and textures the menu picture is made of.
struct MenuScene {
    const MeshData &track;
    const QImage &trackTexture;
    const MeshData &truck;
    const QImage &truckTexture;
    const MeshData &wheel;
    const QImage &wheelTexture;
    const MeshData &crate;
    const QImage &crateTexture;
};

// The main menu's 800 x 480 background: Track 1 under a summer sky with the truck on the
// road and the crate tower, and the game's name at the right, between the menu's buttons.
QImage paintMenuPicture(const MenuScene &scene);
