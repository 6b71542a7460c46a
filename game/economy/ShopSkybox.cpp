#include "game/economy/ShopSkybox.h"

#include "engine/render/render_world.h"

void ShopSkybox::EnterSky(bool open) {
    eng::SharedMaterial& sky = eng::RenderWorld::Of(engine()).settings.skybox;
    // The world picks its sky after the scene is built, so the sky to return to is the one
    // showing when the shop opens.
    if (open && sky != newSky) actualSky = sky;
    if (open) {
        if (newSky) sky = newSky;
    } else if (actualSky) {
        sky = actualSky;
    }
}

eng::Json ShopSkybox::Describe() const {
    eng::SharedMaterial sky = eng::RenderWorld::Of(engine()).settings.skybox;
    return {{"showingNewSky", newSky && sky == newSky}};
}
